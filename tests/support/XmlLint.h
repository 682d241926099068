#pragma once
// xmllint, a checker we did not write, on a document the program wrote.

#include <QString>

namespace kalto::test {

// xmllint's verdict on `document`: well-formed, and valid against `schema`
// where one is given. Empty when it passes; otherwise what xmllint said, or
// that it did not start or did not end within `timeoutMs`.
QString XmlLintProblems(const QString& document, const QString& schema = {}, int timeoutMs = 30000);

}  // namespace kalto::test
