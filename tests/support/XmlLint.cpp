/*
 * Runs xmllint as a child process and turns its exit into an empty string for a pass or a text for
 * the failure.
 */
#include "support/XmlLint.h"

#include <QProcess>

namespace kalto::test {

QString XmlLintProblems(const QString& document, const QString& schema, int timeoutMs)
{
    QStringList arguments{QStringLiteral("--noout")};
    if (!schema.isEmpty())
        arguments << QStringLiteral("--schema") << schema;
    arguments << document;
    const QString waitedFor = QStringLiteral("xmllint checking ") + document;
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), arguments);
    // Start and end are waited for separately, each with the full `timeoutMs`.
    if (!lint.waitForStarted(timeoutMs))
        return waitedFor + QStringLiteral(": xmllint did not start: ") + lint.errorString();
    if (!lint.waitForFinished(timeoutMs)) {
        // The killed process is waited for, so that it is gone before its QProcess is destroyed.
        lint.kill();
        (void)lint.waitForFinished(30000);
        return waitedFor + QStringLiteral(": xmllint did not end within %1 s").arg(timeoutMs / 1000);
    }
    if (lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0)
        return QString();
    const QString said = QString::fromLocal8Bit(lint.readAllStandardError());
    // Where xmllint printed nothing, the exit code stands in, so a failure does not look like a
    // pass.
    return said.isEmpty() ? waitedFor + QStringLiteral(": xmllint ended with code %1").arg(lint.exitCode()) : said;
}

}  // namespace kalto::test
