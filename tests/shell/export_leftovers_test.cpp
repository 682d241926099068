// What an export cut off part way (a crash, a power cut) left beside its
// target, the hidden new file and its journal, goes at the next export to
// that target that makes such a file; nothing else of the folder is
// touched, however much it looks like a temporary of the program's (another
// writer's temporary included), and the start touches nothing there.
#include "ShellFixture.h"
#include "platform/files/UserFiles.h"
#include "shell/NewDatabaseFile.h"
#include "shell/UserDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace kalto;
using kalto::test::ShellTest;

namespace {

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

// A new database file as an export leaves it when cut off: a database with
// a journal beside it.
void leaveCutOffExport(const QString& folder, const QString& name)
{
    const QString path = folder + QStringLiteral("/.") + name + QStringLiteral(".kalto-new");
    {
        const db::DatabasePtr db = db::Database::open(path, true);
        db->execute(QStringLiteral("CREATE TABLE t (x)"));
        db->close();
    }
    writeFile(path + QStringLiteral("-journal"), QByteArray(512, '\x01'));
}

QStringList hiddenFiles(const QString& folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// Every name in the folder, links and hidden ones too, with what each holds
// or, for a link, where it leads.
QStringList contentsOf(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink()) {
            found << name + QStringLiteral(" -> ") + info.symLinkTarget();
            continue;
        }
        QFile f(info.filePath());
        found << name + QStringLiteral(": ") +
                     (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().left(32).toHex()) : QStringLiteral("?")) +
                     QStringLiteral(" owner %1").arg(info.ownerId());
    }
    return found;
}

// The file's last change `seconds` back, as a run killed that long ago left it.
void ageBy(const QString& path, qint64 seconds)
{
    const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - seconds);
    const utimbuf times{when, when};
    EXPECT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0) << path.toStdString();
}

}  // namespace

TEST(ExportLeftovers, TheNextExportOfAFileRemovesWhatACutOffExportOfItLeftAndNothingElse)
{
    test::TestInstall install;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto aged = [&](const QString& name, const QByteArray& bytes) {
        const QString path = writeFile(dir.filePath(name), bytes);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite) &&
                    f.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    };
    leaveCutOffExport(dir.path(), QStringLiteral("export.mdb"));
    leaveCutOffExport(dir.path(), QStringLiteral("other.mdb"));
    aged(QStringLiteral(".export.mdb.1a2b3c4d.tmp"), "PK\x03\x04");
    aged(QStringLiteral(".budget.deadbeef.tmp"), "PK\x03\x04");
    aged(QStringLiteral(".notes.kalto-new"), "mine");
    aged(QStringLiteral(".gone.mdb.kalto-new-journal"), QByteArray(512, '\x01'));
    aged(QStringLiteral(".notes"), "mine");

    NewDatabaseFile file(install.templatePath(), dir.filePath(QStringLiteral("export.mdb")));
    // Its temporary of another kind is a writer's of another kind (a
    // workbook's, an XML document's): not its to sweep.
    EXPECT_EQ(hiddenFiles(dir.path()),
              (QStringList{".budget.deadbeef.tmp", ".export.mdb.1a2b3c4d.tmp", ".export.mdb.kalto-new",
                           ".gone.mdb.kalto-new-journal", ".notes", ".notes.kalto-new", ".other.mdb.kalto-new",
                           ".other.mdb.kalto-new-journal"}));
    file.putInPlace();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("export.mdb"))));
}

TEST_F(ShellTest, TheStartLeavesTheHiddenFilesOfTheInstallFolderAlone)
{
    leaveCutOffExport(install.folder(), QStringLiteral("export.mdb"));
    writeFile(install.folder() + QStringLiteral("/.budget.deadbeef.tmp"), "PK\x03\x04");
    writeFile(install.folder() + QStringLiteral("/.notes.kalto-new"), "mine");
    const QStringList before = hiddenFiles(install.folder());
    ASSERT_EQ(before.size(), 4);
    start();
    EXPECT_EQ(hiddenFiles(install.folder()), before);
}

// Working folders of copies of the program that were killed during an
// import, and the unfinished reject logs of killed card imports, go at the
// next start once they are minutes old; a fresh one stays.
TEST_F(ShellTest, TheNextStartRemovesWorkingFoldersAndLogsOfKilledRuns)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto aged = [](const QString& path, qint64 seconds) {
        const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - seconds);
        const utimbuf times{when, when};
        EXPECT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0) << path.toStdString();
    };
    for (const char* name : {"Kalto5-aB3dE6", "Kalto5-fresh1"}) {
        ASSERT_TRUE(QDir(temp.path()).mkdir(name));
        writeFile(temp.filePath(QStringLiteral("%1/import.mdb").arg(name)), QByteArray(4096, 'x'));
        writeFile(temp.filePath(QStringLiteral("%1/%2").arg(name, files::kTemporaryFolderLock)), {});
    }
    aged(temp.filePath("Kalto5-aB3dE6"), 3600);
    const QString log = install.systemFolder() + QStringLiteral("TabInEnv.err");
    writeFile(log, "the last run's log");
    aged(log, 3600);
    const QString cutOff = install.systemFolder() + QStringLiteral(".TabInEnv.err.1a2b3c4d.tmp");
    writeFile(cutOff, "cut off");
    aged(cutOff, 600);
    const QString running = install.systemFolder() + QStringLiteral(".TabInVeg.err.0a1b2c3d.tmp");
    writeFile(running, "being written");
    // A name only like a temporary's is someone's file.
    const QString kept = log + QStringLiteral(".before");
    writeFile(kept, "the crew's copy");
    aged(kept, 3600);

    start();
    qputenv("TMPDIR", tmpBefore);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Kalto5-fresh1"});
    EXPECT_TRUE(QFile::exists(log)) << "the log itself stays";
    EXPECT_FALSE(QFile::exists(cutOff));
    EXPECT_TRUE(QFile::exists(running));
    EXPECT_TRUE(QFile::exists(kept));
}

// What lies under the names a new database file is written at (".<name>.kalto-new",
// and the journals the engine would open beside it) and is not the
// program's own (a link, another account's file, one a run at work holds)
// stays as it was and is named; nothing is written through a link. Names
// only like the program's temporaries stay too. A folder marked read-only
// takes nothing, whoever runs the program. Both writers of a new database
// file: an export's (NewDatabaseFile) and a new database's (CopyFileReplacing).
TEST(ExportLeftovers, WhatLiesUnderAWorkFilesNameAndIsNotTheProgramsOwnStaysAndIsNamed)
{
    test::TestInstall install;
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString notes = outside.filePath(QStringLiteral("notes.txt"));
    writeFile(notes, "the crew's notes");
    const QString inTheWay =
        QStringLiteral(" lies where Kalto writes it and is not one of Kalto's own files: move it out of that folder and try again");
    const bool superuser = ::geteuid() == 0;

    enum class Writer { Export, NewDatabase };
    using Lay = std::function<bool(const QString& folder)>;
    const auto link = [&](const char* name) {
        return Lay([=](const QString& folder) { return QFile::link(notes, folder + QLatin1Char('/') + QLatin1String(name)); });
    };
    const auto anotherAccounts = [&](const char* name) {
        return Lay([=](const QString& folder) {
            const QString at = writeFile(folder + QLatin1Char('/') + QLatin1String(name), "theirs");
            ageBy(at, 3600);
            return ::chown(QFile::encodeName(at).constData(), 65534, 65534) == 0;
        });
    };
    const auto aged = [&](const char* name) {
        return Lay([=](const QString& folder) {
            const QString at = writeFile(folder + QLatin1Char('/') + QLatin1String(name), "mine");
            ageBy(at, 3600);
            return true;
        });
    };
    std::vector<files::FileDescriptor> holders;
    const auto held = [&](const char* name) {
        return Lay([&, name](const QString& folder) {
            const QString at = writeFile(folder + QLatin1Char('/') + QLatin1String(name), "at work");
            holders.emplace_back(::open(QFile::encodeName(at).constData(), O_RDONLY | O_CLOEXEC));
            return ::flock(holders.back().fd(), LOCK_EX) == 0;
        });
    };
    struct Case {
        const char* what;
        Writer writer;
        std::vector<Lay> lay;
        bool anotherAccount = false;   // needs the superuser to lay
        bool readOnlyFolder = false;
        // The words of the refusal, {folder} and {new} for the folder and
        // the new file's name; empty when the file is written.
        QString refusal;
        QStringList gone;  // what the program removes as its own
    };
    const QString newFile = QStringLiteral("{folder}/.plots.mdb.kalto-new");
    const QString exportRefusal = QStringLiteral("The file {folder}/plots.mdb could not be written: ");
    std::vector<Case> cases = {
        {"a link under the new file's name", Writer::Export, {link(".plots.mdb.kalto-new")}, false, false,
         exportRefusal + QStringLiteral("the file ") + newFile + inTheWay + QStringLiteral(".")},
        {"a link under the new file's name, a new database", Writer::NewDatabase, {link(".plots.mdb.kalto-new")}, false,
         false, QStringLiteral("the file ") + newFile + inTheWay},
        {"another account's file under the new file's name", Writer::Export, {anotherAccounts(".plots.mdb.kalto-new")},
         true, false, exportRefusal + QStringLiteral("the file ") + newFile + inTheWay + QStringLiteral(".")},
        {"another account's file under the new file's name, a new database", Writer::NewDatabase,
         {anotherAccounts(".plots.mdb.kalto-new")}, true, false, QStringLiteral("the file ") + newFile + inTheWay},
        {"a link under the new file's journal's name", Writer::Export, {link(".plots.mdb.kalto-new-journal")}, false,
         false, exportRefusal + QStringLiteral("the file ") + newFile + QStringLiteral("-journal") + inTheWay + QStringLiteral(".")},
        {"another account's journal beside the new file", Writer::Export, {anotherAccounts(".plots.mdb.kalto-new-wal")},
         true, false, exportRefusal + QStringLiteral("the file ") + newFile + QStringLiteral("-wal") + inTheWay + QStringLiteral(".")},
        // The engine never opens a new database's copy: what lies beside it
        // is no matter, and stays.
        {"a link under the journal's name, a new database", Writer::NewDatabase, {link(".plots.mdb.kalto-new-journal")},
         false, false, {}},
        {"the new file of an export at work", Writer::Export, {held(".plots.mdb.kalto-new")}, false, false,
         exportRefusal + QStringLiteral("another copy of Kalto is writing it now.")},
        {"the new file of a new database at work", Writer::NewDatabase, {held(".plots.mdb.kalto-new")}, false, false,
         QStringLiteral("another copy of Kalto is writing it now")},
        {"a folder marked read-only", Writer::Export, {}, false, true,
         exportRefusal + QStringLiteral("its folder {folder} is marked read-only.")},
        {"a folder marked read-only, a new database", Writer::NewDatabase, {}, false, true,
         QStringLiteral("its folder {folder} is marked read-only")},
        // What a run killed long ago left of its own goes; what only looks
        // like it, or is another account's, stays.
        {"temporaries of the program's own and names only like theirs", Writer::Export,
         {aged(".plots.mdb.kalto-new"), aged(".plots.mdb.kalto-new-journal"), aged(".plots.mdb.1a2b3c4d.tmp"),
          aged(".plots.mdb.notes123.tmp"), aged(".plots.mdb.1A2B3C4D.tmp"), aged(".plots.mdb.1a2b3c4d5.tmp"),
          aged("plots.mdb.AbC123"), link(".plots.mdb.0a2b3c4d.tmp")},
         false, false, {},
         {".plots.mdb.kalto-new", ".plots.mdb.kalto-new-journal"}},
        {"another account's temporaries", Writer::Export,
         {anotherAccounts(".plots.mdb.1a2b3c4d.tmp"), anotherAccounts(".plots.mdb.kalto-new-shm")}, true, false,
         exportRefusal + QStringLiteral("the file ") + newFile + QStringLiteral("-shm") + inTheWay + QStringLiteral(".")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.anotherAccount && !superuser) continue;
        const QString made = outside.filePath(QStringLiteral("season%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(made));
        const QString folder = QFileInfo(made).canonicalFilePath();
        for (const Lay& lay : c.lay) ASSERT_TRUE(lay(folder));
        const QString target = folder + QStringLiteral("/plots.mdb");
        if (c.readOnlyFolder) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        }
        QStringList expected = contentsOf(folder);
        for (const QString& name : c.gone) {
            const auto at = std::find_if(expected.begin(), expected.end(), [&](const QString& e) { return e.startsWith(name + QLatin1Char(':')); });
            ASSERT_NE(at, expected.end()) << name.toStdString();
            expected.erase(at);
        }

        QString refusal;
        if (c.writer == Writer::Export) {
            try {
                NewDatabaseFile file(install.templatePath(), target);
                file.putInPlace();
            } catch (const db::DbError& e) {
                refusal = e.description();
            }
        } else if (!CopyFileReplacing(install.templatePath(), target, &refusal)) {
            EXPECT_FALSE(refusal.isEmpty());
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        holders.clear();

        EXPECT_EQ(refusal.toStdString(), QString(c.refusal).replace(QStringLiteral("{folder}"), folder).toStdString());
        QStringList now = contentsOf(folder);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(now.removeIf([](const QString& e) { return e.startsWith(QStringLiteral("plots.mdb: ")); }) == 1)
                << "the file is written";
        }
        EXPECT_EQ(now, expected) << "nothing else put there, nothing taken";
        EXPECT_EQ(test::fileBytes(notes), QByteArray("the crew's notes")) << "nothing written through a link";
    }
}
