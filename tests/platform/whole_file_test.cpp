// The one way the program writes a file for the user: whole or not at all.
// A failure at any step (a write, the last block held back, the sync, the
// rename) leaves the folder as it was, a file already there byte for byte,
// and says why naming the file; files that go together take their names
// together or not at all.
#include "platform/files/WholeFile.h"
#include "support/FileSizeHeld.h"
#include "JournalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace kalto::test {
namespace {

using files::WholeFile;
using files::WholeFileStep;
using journals::bytesOf;

// Every name in the folder, hidden ones too, with its bytes.
QStringList contentsOf(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        found << name + QStringLiteral(": ") + QString::fromLatin1(bytesOf(dir.filePath(name)).toHex());
    return found;
}

// Makes the step `step` fail with `error` for the targets whose name ends
// in `ending`, while it lives.
class StepFails {
public:
    StepFails(WholeFileStep step, int error, QString ending = {})
    {
        files::gWholeFileStepHook = [=](WholeFileStep at, const QString& target) {
            return at == step && target.endsWith(ending) ? error : 0;
        };
    }
    ~StepFails() { files::gWholeFileStepHook = nullptr; }
};

const QString kDiskFull = QStringLiteral("there is not enough space left on the disk");
const QString kTooLarge = QStringLiteral("it would be larger than the largest file the program may write");

}  // namespace

TEST(WholeFile, TakesItsNameOnlyWholeWithTheMarksAndOwnerOfTheFileItReplaces)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath("real.csv");
    ASSERT_TRUE(journals::writeBytes(real, "earlier"));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    // Through a link, as a file written in place would be: the link stays.
    const QString link = dir.filePath("link.csv");
    ASSERT_TRUE(QFile::link(real, link));
    WholeFile file(link);
    ASSERT_TRUE(file.open());
    // Lines and one write larger than the buffer.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(file.write("line\r\n"), 6);
    const QByteArray block(200000, 'x');
    ASSERT_EQ(file.write(block), block.size());
    EXPECT_EQ(bytesOf(real), "earlier") << "nothing is in place before the commit";
    ASSERT_TRUE(file.commit()) << file.failure().toStdString();
    EXPECT_EQ(bytesOf(real), QByteArray("line\r\n").repeated(1000) + block);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"link.csv", "real.csv"}));
}

// A disk that takes no more at any step: a file-size limit met by the last
// block held back or by one large write, a full disk told at a write or
// only at the sync, a rename refused. A writer that looks at no write's
// answer (as one writing through a stream may not) still gets no file.
TEST(WholeFile, AFailureAtAnyStepLeavesTheFolderAsItWasAndSaysWhy)
{
    // Lines, none of whose answers is looked at.
    const auto lines = [](WholeFile& file) {
        for (int i = 0; i < 10; ++i) file.write(QByteArray(50, 'a'));
    };
    const struct {
        const char* what;
        rlim_t limit;  // 0: none
        WholeFileStep step;
        int error;  // 0: no failure made at `step`
        std::function<void(WholeFile&)> write;
        QString reason;
    } cases[] = {
        {"a file-size limit met by the last block", 100, WholeFileStep::Write, 0, lines, kTooLarge},
        {"a file-size limit met by one large write", 100000, WholeFileStep::Write, 0,
         [&](WholeFile& file) {
             lines(file);
             file.write(QByteArray(200000, 'b'));
             lines(file);
         },
         kTooLarge},
        {"a full disk at a write", 0, WholeFileStep::Write, ENOSPC, lines, kDiskFull},
        {"a full disk told at the sync", 0, WholeFileStep::Sync, ENOSPC, lines, kDiskFull},
        {"a rename refused", 0, WholeFileStep::Place, EACCES, lines,
         QStringLiteral("you do not have permission to write in its folder")},
    };
    for (const auto& c : cases) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", over an earlier file" : ", a new file"));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString path = dir.filePath("trees.in");
            if (earlier) {
                ASSERT_TRUE(journals::writeBytes(path, "earlier"));
            }
            const QStringList before = contentsOf(dir.path());
            WholeFile file(path);
            ASSERT_TRUE(file.open());
            bool committed = true;
            {
                std::optional<FileSizeHeld> held;
                if (c.limit) held.emplace(c.limit);
                std::optional<StepFails> fails;
                if (c.error) fails.emplace(c.step, c.error);
                c.write(file);
                committed = file.commit();
            }
            EXPECT_FALSE(committed);
            EXPECT_EQ(file.failure().toStdString(),
                      QStringLiteral("The file %1 could not be written: %2.").arg(path, c.reason).toStdString());
            EXPECT_EQ(contentsOf(dir.path()), before);
            EXPECT_LT(file.write("more"), 0) << "a file given up takes nothing";
        }
    }
}

// A document and its schema: either both take their names or neither,
// whichever fails, and files already there stay as they were.
TEST(WholeFile, FilesCommittedTogetherTakeTheirNamesAllOrNone)
{
    const struct {
        const char* what;
        WholeFileStep step;
        QString ending;  // the target that fails
    } cases[] = {
        {"the second refused its name", WholeFileStep::Place, QStringLiteral(".xsd")},
        {"the first refused its name", WholeFileStep::Place, QStringLiteral(".xml")},
        {"the second not taken by the disk", WholeFileStep::Sync, QStringLiteral(".xsd")},
        {"the first not taken by the disk", WholeFileStep::Write, QStringLiteral(".xml")},
    };
    for (const auto& c : cases) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", over earlier files" : ", new files"));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString document = dir.filePath("plots.xml");
            const QString schema = dir.filePath("plots.xsd");
            if (earlier) {
                ASSERT_TRUE(journals::writeBytes(document, "earlier document"));
                ASSERT_TRUE(journals::writeBytes(schema, "earlier schema"));
            }
            const QStringList before = contentsOf(dir.path());
            WholeFile first(document), second(schema);
            ASSERT_TRUE(first.open() && second.open());
            first.write("new document");
            second.write("new schema");
            {
                const StepFails fails(c.step, ENOSPC, c.ending);
                EXPECT_FALSE(files::CommitTogether({&first, &second}));
            }
            EXPECT_EQ(contentsOf(dir.path()), before);
            EXPECT_TRUE((c.ending == ".xml" ? first : second).failed());
        }
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(journals::writeBytes(dir.filePath("plots.xml"), "earlier document"));
    WholeFile first(dir.filePath("plots.xml")), second(dir.filePath("plots.xsd"));
    ASSERT_TRUE(first.open() && second.open());
    first.write("new document");
    second.write("new schema");
    ASSERT_TRUE(files::CommitTogether({&first, &second}));
    EXPECT_EQ(contentsOf(dir.path()), QStringList({"plots.xml: " + QString::fromLatin1(QByteArray("new document").toHex()),
                                                   "plots.xsd: " + QString::fromLatin1(QByteArray("new schema").toHex())}));
}

// What may not be replaced is refused before anything is written.
TEST(WholeFile, ATargetItMayNotReplaceIsRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString readOnly = dir.filePath("kept.csv");
    ASSERT_TRUE(journals::writeBytes(readOnly, "kept"));
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.csv"));
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {readOnly, QStringLiteral("it is marked read-only")},
        {dir.filePath("folder.csv"), QStringLiteral("a folder of that name is in its place")},
        {dir.filePath("no such folder/a.csv"), QStringLiteral("its folder does not exist")},
    };
    const QStringList before = contentsOf(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        WholeFile file(c.path);
        EXPECT_FALSE(file.open());
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failure(), QStringLiteral("The file %1 could not be written: %2.").arg(c.path, c.reason));
    }
    EXPECT_EQ(contentsOf(dir.path()), before);
}

}  // namespace kalto::test
