// Databases another tool put in write-ahead-log mode, handed on as a crew
// lead hands them on: in a folder no one may write, or on a disk that can
// only be read, with no log or log index beside them. Each is sound: File >
// Open Database opens it read-only, as any sound file it cannot write, after
// a start-up that last chose it; and every import reads it. None is called
// damaged, and nothing is written into it or left beside it. A source with
// another program's log beside it, wherever it lies, is imported with what
// the log holds, which is said (nothing shows the log is the file's own),
// the log neither taken into it nor any index of it written or left beside
// it.
#include "Release22Fixture.h"

#include "exchange/projects/ImportRunner.h"
#include "exchange/projects/Release5Import.h"
#include "platform/registry/Registry.h"
#include "shell/Compaction.h"
#include "support/KeptFromWrites.h"
#include "support/PlainConnection.h"
#include "support/ReadOnlyMount.h"

#include <QDir>

#include <memory>
#include <optional>

using namespace kalto;
using namespace kalto::test;

namespace {

QStringList besideIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The file put in write-ahead-log mode by another tool, which leaves no log
// or index beside it when it closes.
void inLogMode(const QString& file)
{
    PlainConnection other(file);
    ASSERT_EQ(other.answer("PRAGMA journal_mode = WAL"), "wal");
}

QStringList boxTexts(const std::vector<ui::ShownBox>& shown)
{
    QStringList all;
    for (const ui::ShownBox& box : shown) all << box.text;
    return all;
}

class WriteAheadSource : public Release22Test {
protected:
    // The three sources in `folder`, each in write-ahead-log mode.
    void makeSources(const QString& folder)
    {
        const QString k5 = makeSource("k5.mdb", [](db::Database& db) {
            db.execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0)");
            db.execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'P1', 0), (?, 'P2', 0)",
                       {db.lastInsertId(), db.lastInsertId()});
        });
        const QString k42 = makeOlder("Template4.mdb", "k42.mdb", [](db::Database& db) {
            db.execute("INSERT INTO tblProjectManager (ProjectID, ProjectName) VALUES (4, 'Forty')");
        });
        const QString k22 = makeRelease22("k22.mdb", [](db::Database& db) { addRelease22Plot(db, "Old", "P1"); });
        for (const QString& made : {k5, k42, k22}) {
            const QString moved = folder + QLatin1Char('/') + QFileInfo(made).fileName();
            ASSERT_TRUE(QFile::rename(made, moved));
            inLogMode(moved);
        }
        ASSERT_EQ(besideIn(folder), (QStringList{"k22.mdb", "k42.mdb", "k5.mdb"})) << "no log or index beside them";
    }

    // The user's database, and the three sources in the folder "handed".
    QString handedSources()
    {
        path = install.newUserDatabase("user.mdb");
        const QString folder = install.path("handed");
        EXPECT_TRUE(QDir().mkpath(folder));
        makeSources(folder);
        return folder;
    }

    // Another program's change through a log, left beside `file` with the
    // log's index as a program that stopped leaves them.
    static void leaveLog(const QString& file)
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "PRAGMA wal_autocheckpoint = 0; INSERT INTO tblPlotData (ProjectID, PlotNumber, "
                                      "Orlanti) VALUES (1, 'P3', 0)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(other);
        ASSERT_GT(QFileInfo(file + "-wal").size(), 32);
    }

    // What an import says of a log beside its source, which it reads with it.
    static QString logReadWith(const QString& file)
    {
        return QStringLiteral("The write-ahead log %1-wal beside the database %1 holds changes that are not yet written "
                              "into it, and nothing shows that they were made to it: the log may be another "
                              "database's. Kalto reads %1 with them, and leaves %1 and the log as they are.")
            .arg(file);
    }

    // Import Kalto 5.0 of `file`, answering the one box it shows; the
    // messages shown.
    QStringList importWithLog(frmProjectManager* manager, const QString& file)
    {
        ui::TestScript script;
        script.answerFile(file).answerMsgBox(ui::vbOK);
        importWith(manager, script);
        return boxTexts(messages(script));
    }

    // The imports of each source, and File > Open of the release 5 one, at
    // `place`: each reads the file, nothing is called damaged, nothing left.
    void readEverywhere(const QString& place)
    {
        const QString k5 = place + "/k5.mdb";
        const QString k42 = place + "/k42.mdb";
        const QString k22 = place + "/k22.mdb";
        QMap<QString, QByteArray> before;
        for (const QString& file : {k5, k42, k22}) before.insert(file, fileHash(file));
        const QStringList lying = besideIn(place);

        // The last run chose the release 5 file: start-up sweeps its folder.
        registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Startup"), k5, registry::kRegSz);
        frmProjectManager* manager = startOnDatabase();
        ASSERT_TRUE(manager);

        {
            SCOPED_TRACE("Import Kalto 5.0");
            ui::TestScript script;
            importFile(manager, k5, script);
            for (const ui::ShownBox& box : messages(script)) ADD_FAILURE() << "a box: " << box.text.toStdString();
            EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData d JOIN tblProjectManager p USING "
                                            "(ProjectID) WHERE p.ProjectName = 'North'").toInt(),
                      2);
        }
        {
            SCOPED_TRACE("Import Kalto 4.2");
            const auto shown = importOlder(manager, Qt::Key_4, k42);
            EXPECT_EQ(shown.size(), 1u) << "the notice alone: " << boxTexts(shown).join(u'\n').toStdString();
            EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager WHERE ProjectName = 'Forty'").toInt(), 1);
        }
        {
            SCOPED_TRACE("Import Kalto 2.2");
            ui::TestScript script;
            script.answerMsgBox(ui::vbOK).answerFile(k22);
            bool staged = false;
            importThroughWizard(manager, script, [&](exchange::frmUpgrade& w) {
                staged = true;
                click(wizardButton(w, "cmdCancel"));
            });
            EXPECT_TRUE(staged) << "the wizard shows the file's plots";
            EXPECT_EQ(messages(script).size(), 1u) << "the notice alone";
        }
        {
            SCOPED_TRACE("File > Open Database");
            const std::vector<ui::ShownBox> shown = openThroughTheMenu(*main, k5, 1);
            EXPECT_EQ(boxTexts(shown), QStringList{QStringLiteral("The database %1 is read-only: changes cannot be saved.").arg(k5)});
            ASSERT_TRUE(gUserDatabase);
            EXPECT_EQ(gUserDatabase->path(), QFileInfo(k5).canonicalFilePath());
            EXPECT_TRUE(gUserDatabase->isReadOnly());
            EXPECT_TRUE(main->windowTitle().endsWith(QStringLiteral(" (read-only)")));
            EXPECT_EQ(listed(ProjectManagerWindow()), QStringList{"North"});
        }
        // The program ends: every connection let go.
        main.reset();
        gUserDatabase.reset();
        { const db::DatabasePtr letGo = db::Database::open(path); }
        {
            SCOPED_TRACE("Compact a Database");
            // Refused for the place it lies in, never as damaged.
            const CompactOutcome compacted = CompactDatabaseFile(k5, install.path("backup.mdb"));
            EXPECT_FALSE(compacted.ok);
            EXPECT_FALSE(compacted.error.contains(QStringLiteral("damaged"))) << compacted.error.toStdString();
        }
        { const db::DatabasePtr letGo = db::Database::open(path); }
        for (const QString& file : {k5, k42, k22}) EXPECT_EQ(fileHash(file), before.value(file)) << file.toStdString();
        EXPECT_EQ(besideIn(place), lying) << "nothing left beside the files";
    }
};

}  // namespace

// In a folder no one may write (its permissions, or for the superuser its
// immutable flag).
TEST_F(WriteAheadSource, InAFolderThatCannotBeWrittenIsReadWhereverItIsChosen)
{
    const QString folder = handedSources();
    if (HasFatalFailure()) return;
    KeptFromWrites kept(folder);
    if (!kept.held()) GTEST_SKIP() << "nothing here keeps a folder from being written";
    readEverywhere(folder);
}

// On a disk that can only be read: a read-only bind mount of the folder.
TEST_F(WriteAheadSource, OnADiskThatCanOnlyBeReadIsReadWhereverItIsChosen)
{
    const QString folder = handedSources();
    if (HasFatalFailure()) return;
    ReadOnlyMount disk(folder, install.path("disk"));
    if (!disk.held()) GTEST_SKIP() << qPrintable(disk.reason()) << "; the folder case covers the reading";
    readEverywhere(install.path("disk"));
}

// Another program's log beside a source it may write, holding a change not
// yet taken into the file: the import brings what the log holds, and says
// that the log may be another database's; the source and its log stay byte
// for byte, and no index of the log is left beside it.
TEST_F(WriteAheadSource, ALogBesideASourceIsReadWithItAndNeverTakenIntoIt)
{
    const QString folder = handedSources();
    if (HasFatalFailure()) return;
    const QString k5 = folder + "/k5.mdb";
    leaveLog(k5);
    if (HasFatalFailure()) return;
    QFile::remove(k5 + "-shm");
    const QByteArray file = fileHash(k5);
    const QByteArray log = fileHash(k5 + "-wal");
    const QStringList lying = besideIn(folder);

    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    EXPECT_EQ(importWithLog(manager, k5), QStringList{logReadWith(k5)});
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData d JOIN tblProjectManager p USING (ProjectID) "
                                    "WHERE p.ProjectName = 'North'").toInt(),
              3)
        << "with the log's plot";
    main.reset();
    gUserDatabase.reset();
    { const db::DatabasePtr letGo = db::Database::open(path); }
    EXPECT_EQ(fileHash(k5), file) << "the log was not taken into the file";
    EXPECT_EQ(fileHash(k5 + "-wal"), log);
    EXPECT_EQ(besideIn(folder), lying) << "no index left beside it";
}

// Another program's log, and its index, beside a source that cannot be
// written (a folder no one may write, a disk that can only be read): the
// import reads the source with the log and says that the log may be another
// database's; the source, the log and the index stay byte for byte, and
// nothing is made beside them.
TEST_F(WriteAheadSource, ALogBesideASourceThatCannotBeWrittenIsSaidAndNothingBesideItWritten)
{
    const QString folder = handedSources();
    if (HasFatalFailure()) return;
    leaveLog(folder + "/k5.mdb");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QFileInfo::exists(folder + "/k5.mdb-shm"));
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    int imported = 0;
    const auto importFrom = [&](const QString& place) {
        const QString k5 = place + "/k5.mdb";
        QMap<QString, QByteArray> before;
        for (const QString& name : {k5, k5 + "-wal", k5 + "-shm"}) before.insert(name, fileHash(name));
        const QStringList lying = besideIn(place);
        // Each import of the project under a name of its own.
        if (imported++ > 0) gUserDatabase->execute("UPDATE tblProjectManager SET ProjectName = 'North' || ProjectID");
        EXPECT_EQ(importWithLog(manager, k5), QStringList{logReadWith(k5)});
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData d JOIN tblProjectManager p USING (ProjectID) "
                                        "WHERE p.ProjectName = 'North'").toInt(),
                  3)
            << "with the log's plot";
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            EXPECT_EQ(fileHash(it.key()), it.value()) << it.key().toStdString() << " byte for byte as it was";
        EXPECT_EQ(besideIn(place), lying) << "nothing made beside the source";
    };
    {
        SCOPED_TRACE("in a folder that cannot be written");
        KeptFromWrites kept(folder);
        if (kept.held()) importFrom(folder);
    }
    {
        SCOPED_TRACE("on a disk that can only be read");
        ReadOnlyMount disk(folder, install.path("disk"));
        if (disk.held()) importFrom(install.path("disk"));
    }
}

// Another database's log beside a source, of another page size (it cannot
// be the file's): the import reads the source without it and says so; the
// source and the log stay byte for byte, neither kept aside nor taken in.
TEST_F(WriteAheadSource, AnotherDatabasesLogBesideASourceIsLeftOutAndSaid)
{
    const QString folder = handedSources();
    if (HasFatalFailure()) return;
    const QString k5 = folder + "/k5.mdb";
    const QString other = install.path("other.mdb");
    {
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &writer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, "PRAGMA page_size = 8192; CREATE TABLE birds (name TEXT); PRAGMA journal_mode = WAL; "
                                       "PRAGMA wal_autocheckpoint = 0; INSERT INTO birds VALUES ('wren')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(writer);
    }
    ASSERT_TRUE(QFile::rename(other + "-wal", k5 + "-wal"));
    QMap<QString, QByteArray> before;
    for (const QString& name : {k5, k5 + "-wal"}) before.insert(name, fileHash(name));
    const QStringList lying = besideIn(folder);

    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    EXPECT_EQ(importWithLog(manager, k5),
              QStringList{QStringLiteral("The write-ahead log %1-wal beside the database %1 does not fit it: %1 was read "
                                         "without it, and %1 and the log were left as they were.")
                              .arg(k5)});
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData d JOIN tblProjectManager p USING (ProjectID) "
                                    "WHERE p.ProjectName = 'North'").toInt(),
              2);
    main.reset();
    gUserDatabase.reset();
    { const db::DatabasePtr letGo = db::Database::open(path); }
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        EXPECT_EQ(fileHash(it.key()), it.value()) << it.key().toStdString() << " byte for byte as it was";
    EXPECT_EQ(besideIn(folder), lying) << "nothing kept aside or made beside the source";
}
