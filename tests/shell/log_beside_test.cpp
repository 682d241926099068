// A write-ahead log beside a database holds changes that nothing ties to the
// file: one of another database that fits it (a copy of it that went on
// elsewhere: the same page size, the same count of pages) cannot be told from
// the file's own. File > Open Database reads the file with it and says that it
// may be another database's, wherever the file lies: where the file can be
// written, it writes the changes into it; where it cannot (in a folder marked
// read-only, on a disk that can only be read, marked read-only itself), the
// file, the log and the log index beside them stay byte for byte, and nothing
// is made beside them.
#include "ShellFixture.h"

#include "support/PlainConnection.h"
#include "support/ReadOnlyMount.h"

#include <QDir>
#include <QFileInfo>

#include <iostream>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace kalto;
using kalto::test::fileBytes;
using kalto::test::openThroughTheMenu;
using kalto::test::PlainConnection;
using kalto::test::ShellTest;

namespace {

QStringList lyingIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString mayBeAnotherDatabases(const QString& file)
{
    return QStringLiteral("The write-ahead log %1-wal beside the database %1 holds changes that are not yet written "
                          "into it, and nothing shows that they were made to it: the log may be another database's.")
        .arg(file);
}

// Runs `sql` on the file, in write-ahead mode, through a connection of
// another program that stops with the change still in the log beside it
// (and the log's index); false when it could not.
bool changedThroughALog(const QString& file, const char* sql)
{
    sqlite3* writer = nullptr;
    const bool changed = sqlite3_open(QFile::encodeName(file).constData(), &writer) == SQLITE_OK &&
                         sqlite3_exec(writer, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr) == SQLITE_OK &&
                         sqlite3_exec(writer, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(writer);
    return changed && QFileInfo(file + QStringLiteral("-wal")).size() > 32;
}

}  // namespace

TEST_F(ShellTest, ALogBesideADatabaseIsSaidToBeMaybeAnotherDatabasesWhereverItLies)
{
    MdiForm& w = start();
    enum class Place { Writable, FolderMarkedReadOnly, ReadOnlyDisk, FileMarkedReadOnly };
    struct Case {
        const char* what;
        Place place;
    };
    const Case cases[] = {
        {"where it can be written", Place::Writable},
        {"in a folder marked read-only", Place::FolderMarkedReadOnly},
        {"on a disk that can only be read", Place::ReadOnlyDisk},
        {"marked read-only itself", Place::FileMarkedReadOnly},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QStringLiteral("handed%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/season.mdb");
        ASSERT_TRUE(QFile::rename(install.newUserDatabase(QStringLiteral("made%1.mdb").arg(n)), file));
        {
            PlainConnection mine(file);
            ASSERT_EQ(mine.run(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Mine', "
                                              "0); PRAGMA journal_mode = WAL")),
                      SQLITE_OK);
        }
        // A copy that went on elsewhere through a log, left as a program
        // that stopped leaves it; its log and index then put beside the file.
        const QString other = folder + QStringLiteral("/other.mdb");
        ASSERT_TRUE(QFile::copy(file, other));
        ASSERT_TRUE(changedThroughALog(other, "UPDATE tblProjectManager SET ProjectName = 'Theirs'"));
        for (const char* suffix : {"-wal", "-shm"}) ASSERT_TRUE(QFile::rename(other + suffix, file + suffix));
        ASSERT_TRUE(QFile::remove(other));

        QString opened = file;
        std::optional<test::ReadOnlyMount> disk;
        switch (c.place) {
        case Place::Writable: break;
        case Place::FolderMarkedReadOnly: ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0); break;
        case Place::FileMarkedReadOnly: ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0); break;
        case Place::ReadOnlyDisk:
            disk.emplace(folder, dir.filePath(QStringLiteral("disk%1").arg(n)));
            if (!disk->held()) {
                std::cout << "[ SKIPPED  ] " << c.what << ": " << disk->reason().toStdString() << std::endl;
                continue;
            }
            opened = disk->path(QStringLiteral("season.mdb"));
            break;
        }
        QMap<QString, QByteArray> before;
        for (const QString& name : {opened, opened + "-wal", opened + "-shm"}) before.insert(name, fileBytes(name));
        const QStringList lying = lyingIn(folder);

        const std::vector<ui::ShownBox> shown = openThroughTheMenu(w, opened, 1);
        ASSERT_EQ(shown.size(), 1u);
        const QString said =
            c.place == Place::Writable
                ? mayBeAnotherDatabases(opened) + QStringLiteral(" Kalto reads %1 with them and writes them into it.").arg(opened)
                : mayBeAnotherDatabases(opened) +
                      QStringLiteral(" Kalto reads %1 with them, and leaves %1 and the log as they are.\n\nThe database "
                                     "%1 is read-only: changes cannot be saved.")
                          .arg(opened);
        EXPECT_EQ(shown[0].text.toStdString(), said.toStdString());
        ASSERT_TRUE(gUserDatabase);
        EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT group_concat(ProjectName) FROM tblProjectManager")).toString(),
                  QStringLiteral("Theirs"))
            << "the file is read with the log, which cannot be told from its own";
        if (c.place != Place::Writable) {
            for (auto it = before.constBegin(); it != before.constEnd(); ++it)
                EXPECT_TRUE(fileBytes(it.key()) == it.value()) << it.key().toStdString() << " byte for byte as it was";
            EXPECT_EQ(lyingIn(folder), lying) << "nothing made beside the file";
        }

        // Another file opened: the one read is let go.
        EXPECT_EQ(openThroughTheMenu(w, install.newUserDatabase(QStringLiteral("next%1.mdb").arg(n)), 0).size(), 0u);
        disk.reset();
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
}

// Another program's log beside the installation's system database, read
// with it at start-up: said there, in the same words, before anything else.
TEST_F(ShellTest, ALogBesideTheSystemDatabaseIsSaidAtStartUp)
{
    // An installation of its own, as on a computer of its own: what this
    // process keeps open from other starts is of other installations.
    const test::TestInstall here;
    const QString system = here.systemDatabasePath();
    {
        PlainConnection other(system);
        ASSERT_EQ(other.run(QStringLiteral("PRAGMA journal_mode = WAL")), SQLITE_OK);
    }
    ASSERT_TRUE(changedThroughALog(system, "UPDATE USysAllSpecs SET LatinName = upper(LatinName)"));
    ASSERT_TRUE(QFile::remove(system + QStringLiteral("-shm")));

    registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), here.folder(), registry::kRegSz);
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    {
        const test::Deadline bound("start-up", test::kStateBoundMs);
        main = StartProgram(options);
    }
    ASSERT_TRUE(main) << "the program starts";
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.toStdString(),
              (mayBeAnotherDatabases(system) + QStringLiteral(" Kalto reads %1 with them and writes them into it.").arg(system))
                  .toStdString());
}
