// The one way the program writes a file for the user: whole or not at all.
// A failure at any step (a write, the last block held back, the sync, the
// rename) leaves the folder as it was, a file already there byte for byte,
// and says why naming the file; files that go together take their names
// together or not at all.
#include "platform/files/WholeFile.h"
#include "platform/files/UserFiles.h"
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
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <ctime>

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
// How a clause names the folder (the disk by the folder it holds).
const QString kItsFolder = QStringLiteral(" that holds its folder {folder}");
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
        {"a full disk at a write", 0, WholeFileStep::Write, ENOSPC, lines, kDiskFull + kItsFolder},
        {"a full disk told at the sync", 0, WholeFileStep::Sync, ENOSPC, lines, kDiskFull + kItsFolder},
        {"a rename refused", 0, WholeFileStep::Place, EACCES, lines,
         QStringLiteral("you do not have permission to write in its folder {folder}")},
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
                      QStringLiteral("The file %1 could not be written: %2.")
                          .arg(path, QString(c.reason).replace(QStringLiteral("{folder}"), dir.path()))
                          .toStdString());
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
    // A folder its owner marked read-only takes no file, from the superuser
    // either, whom permissions do not keep out.
    const QString lockedFolder = QFileInfo(dir.filePath("locked")).absoluteFilePath();
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    ASSERT_TRUE(journals::writeBytes(lockedFolder + "/kept.csv", "kept"));
    ASSERT_EQ(::chmod(QFile::encodeName(lockedFolder).constData(), 0555), 0);
    const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(lockedFolder).constData(), 0755); });
    const struct {
        QString path;
        QString reason;
        bool toldBeforeWork;  // by ReplacementRefusal, to writers that work long before they write
    } cases[] = {
        {readOnly, QStringLiteral("it is marked read-only"), true},
        {dir.filePath("folder.csv"), QStringLiteral("a folder of that name is in its place"), true},
        {dir.filePath("no such folder/a.csv"), QStringLiteral("its folder %1 does not exist").arg(dir.filePath("no such folder")), true},
        {lockedFolder + "/new.csv", QStringLiteral("its folder %1 is marked read-only").arg(lockedFolder), true},
        {lockedFolder + "/kept.csv", QStringLiteral("its folder %1 is marked read-only").arg(lockedFolder), true},
    };
    const QStringList before = contentsOf(dir.path());
    const QStringList lockedBefore = contentsOf(lockedFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        WholeFile file(c.path);
        EXPECT_FALSE(file.open());
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failure(), QStringLiteral("The file %1 could not be written: %2.").arg(c.path, c.reason));
        if (c.toldBeforeWork) {
            EXPECT_EQ(files::ReplacementRefusal(c.path), std::optional<QString>(c.reason));
        }
    }
    EXPECT_EQ(contentsOf(dir.path()), before);
    EXPECT_EQ(contentsOf(lockedFolder), lockedBefore);
}

// A write sweeps what a write of its file cut off long ago left (its own
// temporaries, ".<name>.<8 hex digits>.tmp"), and nothing else: a name only
// like a temporary's, another account's file, a link (followed by nothing)
// and a temporary a writer holds all stay as they were.
TEST(WholeFile, ItsSweepTakesOnlyTheProgramsOwnLeftovers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString notes = outside.filePath("notes.txt");
    ASSERT_TRUE(journals::writeBytes(notes, "notes"));
    enum class Kind { Own, AnotherAccounts, Link, Held };
    const struct {
        const char* name;
        Kind kind;
        qint64 age;
        bool kept;
    } cases[] = {
        {".plots.csv.1a2b3c4d.tmp", Kind::Own, 3600, false},  // a write cut off an hour ago
        {".plots.csv.0a2b3c4d.tmp", Kind::Own, 10, true},      // one at work, not holding it
        {".plots.csv.2a2b3c4d.tmp", Kind::Held, 3600, true},
        {".plots.csv.3a2b3c4d.tmp", Kind::AnotherAccounts, 3600, true},
        {".plots.csv.4a2b3c4d.tmp", Kind::Link, 3600, true},
        {".plots.csv.notes-01.tmp", Kind::Own, 3600, true},
        {".plots.csv.1A2B3C4D.tmp", Kind::Own, 3600, true},
        {".plots.csv.1a2b3c4d5.tmp", Kind::Own, 3600, true},
        {".plots.csv.1a2b3c4d.tmp.txt", Kind::Own, 3600, true},
        {"plots.csv.AbC123", Kind::Own, 3600, true},
        {".other.csv.1a2b3c4d.tmp", Kind::Own, 3600, true},
    };
    const bool superuser = ::geteuid() == 0;
    std::vector<files::FileDescriptor> holders;
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        if (c.kind == Kind::Link) {
            ASSERT_TRUE(QFile::link(notes, path));
            continue;
        }
        if (c.kind == Kind::AnotherAccounts && !superuser) continue;
        ASSERT_TRUE(journals::writeBytes(path, "left"));
        const time_t when = time(nullptr) - time_t(c.age);
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        if (c.kind == Kind::AnotherAccounts) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
        if (c.kind == Kind::Held) {
            holders.emplace_back(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(holders.back().fd(), LOCK_EX), 0);
        }
    }
    WholeFile file(dir.filePath("plots.csv"));
    ASSERT_TRUE(file.open()) << file.failure().toStdString();
    ASSERT_EQ(file.write("plot\r\n"), 6);
    ASSERT_TRUE(file.commit()) << file.failure().toStdString();
    for (const auto& c : cases) {
        if (c.kind == Kind::AnotherAccounts && !superuser) continue;
        const QFileInfo info(dir.filePath(c.name));
        EXPECT_EQ(info.exists() || info.isSymLink(), c.kept) << c.name;
        if (c.kept && c.kind != Kind::Link) {
            EXPECT_EQ(bytesOf(info.filePath()), "left") << c.name;
        }
    }
    EXPECT_TRUE(QFileInfo(dir.filePath(".plots.csv.4a2b3c4d.tmp")).isSymLink());
    EXPECT_EQ(bytesOf(notes), "notes");
    EXPECT_EQ(bytesOf(dir.filePath("plots.csv")), "plot\r\n");
}

}  // namespace kalto::test
