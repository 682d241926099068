// A print into a file takes the file's name only once it is whole: on a disk
// that takes no more, in a folder marked read-only (whoever runs the
// program) and over a file marked read-only, it says why, names the file and
// leaves the folder as it was.
#include "platform/ui/PrintJob.h"
#include "support/FileSizeHeld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace kalto::test {
namespace {

QStringList contentsOf(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile f(dir.filePath(name));
        found << name + QStringLiteral(": ") + (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString());
    }
    return found;
}

}  // namespace

TEST(PrintIntoAFile, SaysWhyAndLeavesNothingWhereTheFileCannotBeWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString locked = folder + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString readOnly = folder + QStringLiteral("/kept.pdf");
    {
        QFile f(readOnly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the earlier print");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(locked).constData(), 0755); });
    const struct {
        const char* what;
        QString path;
        rlim_t fileSizeLimit;  // a disk that takes no more, when not 0
        QString reason;        // empty when the print goes out whole
    } cases[] = {
        {"a file written whole", folder + QStringLiteral("/plots.pdf"), 0, {}},
        {"a disk that takes no more", folder + QStringLiteral("/full.pdf"), 512,
         QStringLiteral("it would be larger than the largest file the program may write")},
        {"a folder marked read-only", locked + QStringLiteral("/plots.pdf"), 0,
         QStringLiteral("its folder %1 is marked read-only").arg(locked)},
        {"a file marked read-only", readOnly, 0, QStringLiteral("it is marked read-only")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = contentsOf(folder);
        const QStringList lockedBefore = contentsOf(locked);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(c.path);
        std::optional<QString> failure;
        {
            std::optional<FileSizeHeld> limit;
            if (c.fileSizeLimit) limit.emplace(c.fileSizeLimit);
            ui::PrintJob job(printer);
            if (job.isActive())
                for (int line = 0; line < 60; ++line)
                    job.painter().drawText(100, 200 + 150 * line, QStringLiteral("Plot %1 of the season's plots").arg(line));
            failure = job.finish();
        }
        if (c.reason.isEmpty()) {
            EXPECT_FALSE(failure) << failure->toStdString();
            QFile printed(c.path);
            ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
            const QByteArray bytes = printed.readAll();
            EXPECT_TRUE(bytes.startsWith("%PDF") && bytes.trimmed().endsWith("%%EOF")) << "the print is whole";
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->toStdString(),
                  QStringLiteral("the file %1 could not be written (%2)").arg(c.path, c.reason).toStdString());
        EXPECT_EQ(contentsOf(folder), before) << "nothing left, nothing replaced";
        EXPECT_EQ(contentsOf(locked), lockedBefore);
    }
}

}  // namespace kalto::test
