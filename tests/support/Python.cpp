/*
 * Starts the interpreter, waits for it and sorts the outcome into printed output or a recorded
 * test failure. Both public functions only build the argument list and share runInterpreter. The
 * script's error output is shown in failures alone and is never mixed into the result.
 */
#include "support/Python.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace kalto::test {

namespace {

std::optional<QByteArray> runInterpreter(const QStringList& arguments, const QString& waitedFor, int timeoutMs)
{
    QProcess python;
    // The arguments go as a list with no shell between, so scripts and paths need no quoting.
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!python.waitForStarted(timeoutMs)) {
        ADD_FAILURE() << waitedFor.toStdString() << ": python3 did not start: " << python.errorString().toStdString();
        return std::nullopt;
    }
    // The bound starts afresh here: starting and running may each take up to timeoutMs.
    if (!python.waitForFinished(timeoutMs)) {
        // The killed process is waited for so that it has ended before its error output is read
        // and the QProcess is destroyed.
        python.kill();
        (void)python.waitForFinished(30000);
        ADD_FAILURE() << waitedFor.toStdString() << ": python3 did not end within " << timeoutMs / 1000 << " s: "
                      << python.readAllStandardError().toStdString();
        return std::nullopt;
    }
    // The exit code means something only after a normal exit, so a crash is tested for as well.
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << waitedFor.toStdString() << " failed, python3 ended with code " << python.exitCode() << ": "
                      << python.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return python.readAllStandardOutput();
}

}  // namespace

std::optional<QByteArray> RunPython(const QString& script, const QStringList& arguments, const QString& waitedFor,
                                    int timeoutMs)
{
    // With "-c" Python puts the first of `arguments` in sys.argv[1], the same place as for a
    // script file.
    return runInterpreter(QStringList{QStringLiteral("-c"), script} + arguments, waitedFor, timeoutMs);
}

std::optional<QByteArray> RunPythonFile(const QString& scriptFile, const QStringList& arguments,
                                        const QString& waitedFor, int timeoutMs)
{
    return runInterpreter(QStringList{scriptFile} + arguments, waitedFor, timeoutMs);
}

}  // namespace kalto::test
