#pragma once
// The system interpreter (/usr/bin/python3, which Debian's packages of
// openpyxl and xlrd serve) run on a script with arguments, as readers we
// did not write read back what the program writes.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kalto::test {

// Runs the script's text with `arguments` after it and waits at most
// `timeoutMs` for it to end. Returns what it printed; when it did not start,
// did not end in time or ended in failure, records a test failure that
// names `waitedFor` ("openpyxl reading /tmp/a.xlsx") with what the script
// said, and returns nothing.
[[nodiscard]] std::optional<QByteArray> RunPython(const QString& script, const QStringList& arguments,
                                                  const QString& waitedFor, int timeoutMs = 60000);
// The same for a script file.
[[nodiscard]] std::optional<QByteArray> RunPythonFile(const QString& scriptFile, const QStringList& arguments,
                                                      const QString& waitedFor, int timeoutMs = 60000);

}  // namespace kalto::test
