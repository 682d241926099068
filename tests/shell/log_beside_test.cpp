// A write-ahead log beside a database holds changes that nothing ties to the
// file: one of another database that fits it (a copy of it that went on
// elsewhere: the same page size, the same count of pages) cannot be told from
// the file's own. File > Open Database reads the file with it and says that it
// may be another database's, wherever the file lies: where the file can be
// written, it writes the changes into it; where it cannot (in a folder marked
// read-only, on a disk that can only be read, marked read-only itself), the
// file, the log and the log index beside them stay byte for byte, and nothing
// is made beside them; Compact a Database, which refuses such a file, says so
// too.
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

enum class Place { Writable, FolderMarkedReadOnly, ReadOnlyDisk, FileMarkedReadOnly };

// A database in a folder of its own (`folder`), at `place`, beside which lies
// another database's log that fits it, with the log's index: a copy of it
// that went on elsewhere through a log, left as a program that stopped
// leaves it. The folder is writable again when it goes.
class BesideAnothersLog {
public:
    BesideAnothersLog(const test::TestInstall& install, const QString& folder, Place place) : m_folder(folder)
    {
        const QString file = folder + QStringLiteral("/season.mdb");
        EXPECT_TRUE(QDir().mkpath(folder) && QFile::rename(install.newUserDatabase(QFileInfo(folder).fileName() + ".mdb"), file));
        {
            PlainConnection mine(file);
            EXPECT_EQ(mine.run(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Mine', "
                                              "0); PRAGMA journal_mode = WAL")),
                      SQLITE_OK);
        }
        const QString other = folder + QStringLiteral("/other.mdb");
        bool made = QFile::copy(file, other) &&
                    changedThroughALog(other, "UPDATE tblProjectManager SET ProjectName = 'Theirs'");
        for (const char* suffix : {"-wal", "-shm"}) made = made && QFile::rename(other + suffix, file + suffix);
        made = made && QFile::remove(other);
        EXPECT_TRUE(made) << "the log laid beside " << file.toStdString();
        m_path = file;
        switch (place) {
        case Place::Writable: break;
        case Place::FolderMarkedReadOnly: made = made && ::chmod(QFile::encodeName(folder).constData(), 0555) == 0; break;
        case Place::FileMarkedReadOnly: made = made && ::chmod(QFile::encodeName(file).constData(), 0444) == 0; break;
        case Place::ReadOnlyDisk:
            m_disk.emplace(folder, folder + QStringLiteral(" disk"));
            if (!m_disk->held()) m_skipped = m_disk->reason();
            m_path = m_disk->path(QStringLiteral("season.mdb"));
            break;
        }
        m_made = made && m_skipped.isEmpty();
        for (const QString& name : {m_path, m_path + "-wal", m_path + "-shm"}) m_bytes.insert(name, fileBytes(name));
        m_lying = lyingIn(folder);
    }
    ~BesideAnothersLog()
    {
        m_disk.reset();
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
    }
    BesideAnothersLog(const BesideAnothersLog&) = delete;
    BesideAnothersLog& operator=(const BesideAnothersLog&) = delete;

    bool made() const { return m_made; }
    // Whether it could not be placed so here, where that is no fault: said
    // as a skipped case, `what`.
    bool skippedHere(const char* what) const
    {
        if (m_skipped.isEmpty()) return false;
        std::cout << "[ SKIPPED  ] " << what << ": " << m_skipped.toStdString() << std::endl;
        return true;
    }
    // The file, as the place shows it.
    const QString& path() const { return m_path; }

    // The file, the log and the index byte for byte as they were, and
    // nothing made beside them.
    void expectAsItWas() const
    {
        for (auto it = m_bytes.constBegin(); it != m_bytes.constEnd(); ++it)
            EXPECT_TRUE(fileBytes(it.key()) == it.value()) << it.key().toStdString() << " byte for byte as it was";
        EXPECT_EQ(lyingIn(m_folder), m_lying) << "nothing made beside the file";
    }

private:
    QString m_folder;
    QString m_path;
    QString m_skipped;
    bool m_made = false;
    std::optional<test::ReadOnlyMount> m_disk;
    QMap<QString, QByteArray> m_bytes;
    QStringList m_lying;
};

const struct {
    const char* what;
    Place place;
} kPlaces[] = {
    {"where it can be written", Place::Writable},
    {"in a folder marked read-only", Place::FolderMarkedReadOnly},
    {"on a disk that can only be read", Place::ReadOnlyDisk},
    {"marked read-only itself", Place::FileMarkedReadOnly},
};

}  // namespace

TEST_F(ShellTest, ALogBesideADatabaseIsSaidToBeMaybeAnotherDatabasesWhereverItLies)
{
    MdiForm& w = start();
    int n = 0;
    for (const auto& c : kPlaces) {
        SCOPED_TRACE(c.what);
        const BesideAnothersLog file(install, dir.filePath(QStringLiteral("handed%1").arg(++n)), c.place);
        if (file.skippedHere(c.what)) continue;
        ASSERT_TRUE(file.made());
        const QString opened = file.path();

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
        if (c.place != Place::Writable) file.expectAsItWas();
        // Another file opened: the one read is let go.
        EXPECT_EQ(openThroughTheMenu(w, install.newUserDatabase(QStringLiteral("next%1.mdb").arg(n)), 0).size(), 0u);
    }
}

// Compact a Database of such a file where it cannot be written reads it with
// the log before it is refused for where it lies, and says so in the box
// that ends it; the file, the log and the index stay byte for byte.
TEST_F(ShellTest, ACompactionOfADatabaseThatCannotBeWrittenSaysALogBesideItMayBeAnotherDatabases)
{
    MdiForm& w = start();
    int n = 0;
    for (const auto& c : kPlaces) {
        if (c.place == Place::Writable) continue;
        SCOPED_TRACE(c.what);
        const BesideAnothersLog file(install, dir.filePath(QStringLiteral("handed%1").arg(++n)), c.place);
        if (file.skippedHere(c.what)) continue;
        ASSERT_TRUE(file.made());
        ui::TestScript script;
        script.answerFile(file.path()).answerMsgBox(ui::vbOK);
        w.mnuCompactDatabase()->trigger();
        EXPECT_EQ(script.failures(), 0);
        ASSERT_EQ(script.shown().size(), 2u);
        const QString ended = script.shown().back().text;
        EXPECT_TRUE(ended.startsWith(mayBeAnotherDatabases(file.path()) +
                                     QStringLiteral(" Kalto reads %1 with them, and leaves %1 and the log as they are."
                                                    "\n\nAn error has occured and the database was not successfully "
                                                    "compacted.")
                                         .arg(file.path())))
            << ended.toStdString();
        file.expectAsItWas();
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
