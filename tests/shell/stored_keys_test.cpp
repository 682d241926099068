// Plot numbers and project names that earlier builds stored with blanks or
// format characters in them: opening the file stores them as they are typed
// now, so that every lookup compares the stored column through its index.
// Twins (keys of one project and kind, or projects, that only those
// characters or letter case tell apart) stay as they are, but for one of
// them through which they are found. A file the program marked clean, but
// for the twins its mark lists, is not read again until another program
// writes it.
#include "ShellFixture.h"
#include "shell/Compaction.h"
#include "shell/PlotKeys.h"
#include "shell/UserDatabase.h"
#include "support/KeptFromWrites.h"
#include "support/OlderLayout.h"
#include "support/PlainConnection.h"
#include "support/Python.h"
#include "support/QueryPlans.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <optional>
#include <sys/stat.h>

using namespace kalto;
using namespace kalto::test;

namespace {

const QString kGone = QStringLiteral("<gone>");

struct StoredPlot {
    std::optional<QString> number;  // nullopt: Null
    bool ground;
    std::optional<QString> opened;  // as stored after the opening; kGone: removed
};

struct StoredProject {
    QString name, opened;
    std::vector<StoredPlot> plots;
};

QString shown(const std::optional<QString>& key) { return key ? QLatin1Char('[') + *key + QLatin1Char(']') : "Null"; }

std::vector<StoredProject> earlierKeys()
{
    const auto u = [](const char* utf8) { return QString::fromUtf8(utf8); };
    return {
        {u("Blanks "), u("Blanks"), {{u("P1 "), false, u("P1")}, {u("\tP2\r\n"), false, u("P2")}, {u("P 3"), false, u("P 3")}}},
        {u("\u200BFormat\uFEFF"),
         u("Format"),
         {{u("P1\u200B"), false, u("P1")},
          {u("\uFEFF\u2060P2\u200C\u200D"), false, u("P2")},
          {u("\u200B P3\u00A0\u3000"), false, u("P3")},
          {u("P\u200B4"), false, u("P4")},
          {u("P\u00AD5"), false, u("P5")},
          {u("\u200FP\u200E6"), false, u("P6")},
          {u("A\u0308\u202A7\u202C"), false, u("\u00C47")}}},
        // One of each group stored clean: the others stay.
        {u("Twins"),
         u("Twins"),
         {{u("P1"), false, u("P1")}, {u("p1 "), false, u("p1 ")}, {u("P2\u200B"), false, u("P2\u200B")}, {u("P2"), false, u("P2")},
          {u("P\u200B3"), false, u("P\u200B3")}, {u("p3"), false, u("p3")}, {u("\u00C44"), false, u("\u00C44")},
          {u("\u00E44"), false, u("\u00E44")}}},
        // None of them stored clean: the first is.
        {u("Untrimmed twins"), u("Untrimmed twins"),
         {{u(" P1"), false, u("P1")}, {u("p1 "), false, u("p1 ")}, {u("P1\u200B"), false, u("P1\u200B")},
          {u("\u00C4\u200B5"), false, u("\u00C45")}, {u("\u00E4\u00AD5"), false, u("\u00E4\u00AD5")}}},
        // A long plot and a ground-inspection plot may share a number.
        {u("Both kinds"), u("Both kinds"), {{u("P1 "), false, u("P1")}, {u("P\u200B1"), true, u("P1")}, {u("\u00A0p2"), true, u("p2")}}},
        // Numberless plots of the earlier layout hold what its upgrade gives
        // them: no plot the builder left, they stay, each with its rows.
        // Numbers that clean to nothing are twins: the first stored empty,
        // the others kept apart as stored; Null stays Null.
        {u("No numbers"), u("No numbers"),
         {{std::nullopt, false, std::nullopt}, {u("  "), false, u("")}, {u("\u200B"), false, u("\u200B")},
          {u("\u3164\uFE0F"), false, u("\u3164\uFE0F")}}},
        // One stored empty already: the others stay as stored.
        {u("One empty"), u("One empty"),
         {{u("\u200B"), false, u("\u200B")}, {u(""), false, u("")}, {u(" "), false, u(" ")}, {u("P1"), false, u("P1")}}},
        // What shows nothing is every default-ignorable character; a blank
        // between characters is a space.
        {u("Ze\u034Fta"),
         u("Zeta"),
         {{u("Q\u034F1"), false, u("Q1")}, {u("Q2\uFE0F"), false, u("Q2")}, {u("Q3\u3164"), false, u("Q3")},
          {u("Q\u00A04"), false, u("Q 4")}, {u("Q\u20005\u115F"), false, u("Q 5")}}},
        // A control character shows nothing and goes; a character drawn as
        // a blank is a blank. Twins stay.
        {u("Con\u0001trols"),
         u("Controls"),
         {{u("P\u00011"), false, u("P1")}, {u("\u007FP2\u009F"), false, u("P2")}, {u("P\u28003"), false, u("P 3")},
          {u("\u2800P4\u001B"), false, u("P4")}, {u("P5"), false, u("P5")}, {u("P\u00015"), false, u("P\u00015")},
          {u("P 6"), false, u("P 6")}, {u("p\u28006"), false, u("p\u28006")}, {u("\u0001\u2800"), false, u("")}}},
        {u("Gam ma"), u("Gam ma"), {}},
        {u("Gam\u2800ma"), u("Gam\u2800ma"), {}},
        // A name that cleans to nothing is no name, twins or not.
        {u("\u200B"), u(""), {}},
        {u("   "), u(""), {}},
        {u(" Gamma"), u(" Gamma"), {}},
        {u("gamma\u200B"), u("gamma\u200B"), {}},
        {u("GAMMA"), u("GAMMA"), {}},
        {u("Delta "), u("Delta"), {}},
        {u(" DELTA\u2060"), u(" DELTA\u2060"), {}},
        {u("Ep\u200Bsi\u00ADlon"), u("Epsilon"), {}},
    };
}

QStringList indexNames(db::Database& db)
{
    QStringList names;
    for (const db::Row& row : db.query("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx\\_%' ESCAPE '\\' "
                                       "ORDER BY name"))
        names << row[0].toString();
    return names;
}

}  // namespace

TEST_F(ShellTest, OpeningAFileOfAnEarlierBuildStoresItsKeysAsTypedButForTwins)
{
    MdiForm& w = start();
    const QString path = install.newUserDatabase(QStringLiteral("earlier.mdb"));
    const std::vector<StoredProject> projects = earlierKeys();
    std::vector<qint64> projectIds, plotIds;
    {
        const db::DatabasePtr db = db::Database::open(path);
        MakeOlderLayout(*db);
        db->execute("DROP INDEX idx_tblProjectManager_ProjectName");
        for (const StoredProject& p : projects) {
            db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES (?, 0)", {p.name});
            projectIds.push_back(db->lastInsertId());
            for (const StoredPlot& plot : p.plots) {
                db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, ?)",
                            {projectIds.back(), plot.number ? QVariant(*plot.number) : QVariant(), plot.ground ? -1 : 0});
                plotIds.push_back(db->lastInsertId());
                // A tree and a horizon under every plot that has a number,
                // one of what shows nothing too, told apart by the plot's key.
                if (plot.number) {
                    db->execute("INSERT INTO tblMensuration (PlotID, TreeNUM) VALUES (?, ?)", {plotIds.back(), plotIds.back()});
                    db->execute("INSERT INTO tblMineralHorizons (PlotID, Horizon) VALUES (?, ?)",
                                {plotIds.back(), QString::number(plotIds.back())});
                }
            }
        }
    }
    EXPECT_TRUE(openThroughTheMenu(w, path, 0).empty()) << "opened without a word";
    ASSERT_TRUE(gUserDatabase);
    db::Database& db = *gUserDatabase;
    EXPECT_FLOAT_EQ(ReadLayoutVersion(db).value_or(0), kCurrentLayoutVersion);
    EXPECT_TRUE(indexNames(db).contains("idx_tblProjectManager_ProjectName"));
    size_t plot = 0;
    for (size_t i = 0; i < projects.size(); ++i) {
        const StoredProject& p = projects[i];
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_EQ(shown(db.scalar("SELECT ProjectName FROM tblProjectManager WHERE ProjectID = ?", {projectIds[i]}).toString()),
                  shown(p.opened));
        for (const StoredPlot& expected : p.plots) {
            const qint64 id = plotIds[plot++];
            const std::vector<db::Row> row = db.query("SELECT PlotNumber FROM tblPlotData WHERE PlotID = ?", {id});
            const std::optional<QString> number =
                row.empty() ? std::optional<QString>(kGone)
                            : row[0][0].isNull() ? std::nullopt : std::optional<QString>(row[0][0].toString());
            EXPECT_EQ(shown(number), shown(expected.opened)) << shown(expected.number).toStdString();
            // Its rows are still its own.
            if (expected.number) {
                EXPECT_EQ(db.scalar("SELECT group_concat(m.TreeNUM || '/' || h.Horizon) FROM tblMensuration AS m JOIN "
                                    "tblMineralHorizons AS h ON h.PlotID = m.PlotID WHERE m.PlotID = ?",
                                    {id})
                              .toString(),
                          QStringLiteral("%1/%1").arg(id));
            }
        }
    }
    // No two plots of a project and kind, nor two projects, became alike
    // (numbers and names aside).
    EXPECT_EQ(db.scalar("SELECT count(*) FROM (SELECT 1 FROM tblPlotData WHERE PlotNumber <> '' GROUP BY ProjectID, "
                        "Orlanti, CAST(PlotNumber AS BLOB) HAVING count(*) > 1)")
                  .toInt(),
              0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM (SELECT 1 FROM tblProjectManager WHERE ProjectName <> '' GROUP BY "
                        "CAST(ProjectName AS BLOB) HAVING count(*) > 1)")
                  .toInt(),
              0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMensuration WHERE PlotID NOT IN (SELECT PlotID FROM tblPlotData)").toInt(), 0);

    // Opened again, the file is not written: it keeps its twins as they
    // were, and the opening finds them again through its clean mark.
    ResetShellState();
    const QByteArray opened = fileHash(path);
    {
        const db::DatabasePtr held = db::Database::open(path);
        const StatementLog statements(*held);
        EXPECT_TRUE(openThroughTheMenu(w, path, 0).empty());
    }
    EXPECT_EQ(fileHash(path), opened);
    EXPECT_FALSE(StoredKeysClean(*gUserDatabase));
}

// The opening reads the stored keys once, and each group of keys that needs
// trimming is searched through the index on them: never a read of the whole
// table per key.
TEST(StoredKeys, TheTrimOnOpeningReadsTheKeysOnceAndSearchesEachThroughItsIndex)
{
    TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North ', 0), ('north', 0)");
    db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (1, 'P1 '), (1, 'p1'), (2, ' P2')");
    StatementLog statements(*db);
    // Twins are kept as they were stored: the file is not clean.
    ASSERT_FALSE(TrimKeysOnOpening(*db));
    int updates = 0;
    for (const QString& sql : statements.statements()) {
        if (!sql.startsWith(QLatin1String("UPDATE")))
            continue;
        ++updates;
        SCOPED_TRACE(sql.toStdString());
        const QStringList plan = PlanLines(*db, sql);
        for (const QString& line : plan)
            EXPECT_FALSE(line == u"SCAN t" || line.startsWith(QLatin1String("SCAN t "))) << plan.join(" / ").toStdString();
        EXPECT_TRUE(plan.join(' ').contains(QRegularExpression("SEARCH t USING .*INDEX idx_tbl\\w+ \\(.*(PlotNumber|ProjectName)[=>]\\?")))
            << plan.join(" / ").toStdString();
    }
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(db->scalar("SELECT group_concat(PlotNumber, '|') FROM (SELECT PlotNumber FROM tblPlotData ORDER BY PlotID)")
                  .toString(),
              "P1 |p1|P2");
}

namespace {

// Whether the opening read every stored key: the statements the connection
// ran hold the key function over more than the rows the clean mark lists.
bool readEveryKey(const QStringList& statements)
{
    return std::any_of(statements.begin(), statements.end(), [](const QString& sql) {
        return sql.contains(QLatin1String("kalto_key(")) && !sql.contains(QLatin1String("UsysKeptKeys"));
    });
}

// Opens `path` through the menu, no message expected, and tells whether the
// opening read every key of the file (`held` is a connection of the test's
// own to it, whose statements the engine logs).
bool openingReadsEveryKey(MdiForm& w, db::Database& held, const QString& path, int boxes = 0)
{
    const StatementLog statements(held);
    EXPECT_EQ(openThroughTheMenu(w, path, boxes).size(), size_t(boxes));
    return readEveryKey(statements.statements());
}

// The file's change counter now, as another program would find it.
quint32 changeCounter(const QString& path)
{
    const db::DatabasePtr db = db::Database::open(path);
    db::Transaction tx(*db);
    db->scalar("SELECT count(*) FROM sqlite_master");
    return db->fileChangeCounter().value_or(0);
}

// How many plots of the project 1 a number typed finds.
int plotsFound(db::Database& db, const QString& typed)
{
    const KeyCondition same = SameKeyCondition(db, QStringLiteral("PlotNumber"), typed);
    return db.scalar("SELECT count(*) FROM tblPlotData WHERE ProjectID = 1 AND " + same.sql, same.params).toInt();
}

QStringList numbersOf(db::Database& db)
{
    QStringList numbers;
    for (const db::Row& row : db.query("SELECT PlotNumber FROM tblPlotData ORDER BY PlotID"))
        numbers << QLatin1Char('[') + row[0].toString() + QLatin1Char(']');
    return numbers;
}

}  // namespace

// A file whose keys the program found clean, and which only the program
// wrote since, is not read in full at its next opening; a file another
// program wrote is, and the keys it stored are stored as typed now.
TEST_F(ShellTest, AFileMarkedCleanIsReadInFullAgainOnlyAfterAnotherProgramWroteIt)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    const auto otherProgramWrites = [](const QString& path, const QString& number = QStringLiteral(" P9\u200B")) {
        PlainConnection other(path);
        EXPECT_EQ(other.run(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, '%1', 0)")
                                .arg(number)),
                  SQLITE_OK)
            << other.error().toStdString();
    };
    const auto programWrites = [] {
        gUserDatabase->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'P8', 0)");
    };
    const struct {
        const char* name;
        std::function<void(const QString& path)> between;  // with the file open in the program
        bool read;
        QStringList numbers;
    } cases[] = {
        {"nothing written", [](const QString&) {}, false, {"[P1]"}},
        {"written by the program", [&](const QString&) { programWrites(); }, false, {"[P1]", "[P8]"}},
        {"written by another program meanwhile",
         [&](const QString& path) {
             otherProgramWrites(path);
             programWrites();
         },
         true, {"[P1]", "[P9]", "[P8]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = install.newUserDatabase(QStringLiteral("marked %1.mdb").arg(c.name));
        {
            const db::DatabasePtr db = db::Database::open(path);
            db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0)");
            db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'P1 ', 0)");
        }
        EXPECT_TRUE(openThroughTheMenu(w, path, 0).empty());
        c.between(path);
        EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
        const db::DatabasePtr held = db::Database::open(path);
        EXPECT_EQ(openingReadsEveryKey(w, *held, path), c.read);
        EXPECT_EQ(numbersOf(*gUserDatabase), c.numbers);
        // Another program writes now: the next opening reads every key.
        EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
        otherProgramWrites(path, QStringLiteral("\u2060P10 "));
        EXPECT_TRUE(openingReadsEveryKey(w, *held, path)) << "after another program wrote";
        EXPECT_EQ(numbersOf(*gUserDatabase).last(), "[P10]");
        EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
    }
}

// A file in write-ahead mode is marked as any other: its first opening
// reads its keys, the next only what the mark lists. One that cannot be
// written is never marked: each opening reads its keys, and writes nothing.
TEST_F(ShellTest, AFileInWriteAheadModeIsMarkedAndAReadOnlyOneReadAtEveryOpening)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    for (const bool writeAhead : {true, false}) {
        SCOPED_TRACE(writeAhead ? "write-ahead" : "read-only");
        const QString path = install.newUserDatabase(writeAhead ? QStringLiteral("wal.mdb") : QStringLiteral("kept.mdb"));
        {
            PlainConnection other(path);
            ASSERT_EQ(other.run("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0); "
                                "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'P1', 0)"),
                      SQLITE_OK);
            if (writeAhead) {
                ASSERT_EQ(other.answer("PRAGMA journal_mode = WAL"), "wal");
            }
        }
        std::optional<KeptFromWrites> kept;
        if (!writeAhead) {
            kept.emplace(path);
            if (!kept->held()) {
                GTEST_SKIP() << "the file cannot be kept from writes here";
            }
        }
        for (int opening = 0; opening < 2; ++opening) {
            const db::DatabasePtr held = db::Database::open(path);
            const StatementLog statements(*held);
            openThroughTheMenu(w, path, writeAhead ? 0 : 1);
            EXPECT_EQ(readEveryKey(statements.statements()), !writeAhead || opening == 0) << "opening " << opening;
            EXPECT_EQ(gUserDatabase->scalar("PRAGMA user_version").toInt(), 0);
            openThroughTheMenu(w, elsewhere, 0);
        }
    }
}

// The header's user_version is another tool's: the program neither trusts
// nor writes it, whatever it holds (a value under the program's first
// byte, 0x4B, the marks earlier builds kept there among them), in a file it
// may write and in one it may not. Its clean mark lives in a table of its
// own: such a file is read in full at its first opening only, its keys
// stored by the rule of now.
TEST_F(ShellTest, TheHeadersUserVersionIsAnotherToolsAndKeptAsItIs)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    // The marks earlier builds wrote, for the count of changes their write leaves.
    const auto tagged = [](quint32 rule) {
        return std::function<qint64(quint32)>(
            [rule](quint32 counter) { return qint64(qint32(0x4B000000u | ((counter ^ rule) & 0xFFFFFFu))); });
    };
    const std::function<qint64(quint32)> firstRule = [](quint32 counter) { return qint64(qint32(counter ^ 0x4B4C5430u)); };
    const struct {
        const char* name;
        qint64 userVersion;
        std::function<qint64(quint32)> earlierMark = {};  // in place of userVersion
        // Clean by the rule of that build: a control character showed to it.
        const char* number = "Q\u034F1";
    } cases[] = {
        {"nothing there", 0},
        {"another tool's 7", 7},
        {"another tool's 0x4B000007", 0x4B000007},
        {"another tool's 0x4BFFFFFF", 0x4BFFFFFF},
        {"another tool's 2000000000", 2000000000},
        {"a negative one", -5},
        {"an earlier build's first mark", 0, firstRule},
        {"the mark of the rule before controls went", 0, tagged(0x2E3A51u), "Q\u00011"},
        {"the last mark kept in the header", 0, tagged(0x5C1B73u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = install.newUserDatabase(QStringLiteral("header %1.mdb").arg(c.name));
        {
            PlainConnection other(path);
            ASSERT_EQ(other.run(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0); "
                                               "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, "
                                               "'%1', 0)")
                                    .arg(QString::fromUtf8(c.number))),
                      SQLITE_OK);
            const qint64 value = c.earlierMark ? c.earlierMark(changeCounter(path) + 1) : c.userVersion;
            ASSERT_EQ(other.run(QStringLiteral("PRAGMA user_version = %1").arg(value)), SQLITE_OK);
        }
        const qint64 before = PlainConnection(path).answer("PRAGMA user_version").toLongLong();
        for (int opening = 0; opening < 3; ++opening) {
            SCOPED_TRACE(opening);
            // The last opening is of the file kept from writes.
            std::optional<KeptFromWrites> kept;
            if (opening == 2) {
                kept.emplace(path);
                if (!kept->held())
                    break;
            }
            const QByteArray bytes = fileHash(path);
            {
                const db::DatabasePtr held = db::Database::open(path);
                const StatementLog statements(*held);
                EXPECT_EQ(openThroughTheMenu(w, path, opening == 2 ? 1 : 0).size(), opening == 2 ? 1u : 0u);
                EXPECT_EQ(readEveryKey(statements.statements()), opening == 0);
            }
            EXPECT_EQ(numbersOf(*gUserDatabase), QStringList{"[Q1]"});
            EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
            EXPECT_EQ(PlainConnection(path).answer("PRAGMA user_version").toLongLong(), before) << "the tool's value, kept";
            if (opening > 0) {
                EXPECT_EQ(fileHash(path), bytes) << "nothing written";
            }
        }
    }
}

// A file that keeps twins as an earlier build stored them is marked clean
// but for them: its first opening reads every key and lists the twins'
// rows with the mark; the next openings read those rows alone and write
// nothing, in the file that can be written and in one that cannot, and a
// number typed finds every twin at each.
TEST_F(ShellTest, AFileThatKeepsTwinsIsMarkedCleanButForThem)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    const QString path = install.newUserDatabase(QStringLiteral("twins.mdb"));
    {
        PlainConnection other(path);
        ASSERT_EQ(other.run(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Alpha', 0), "
                                           "('alpha ', 0); INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES "
                                           "(1, 'P1 ', 0), (1, 'p1', 0), (1, 'R1 ', 0), (1, 'r1\u200B', 0), (1, '\u00A0R1', 0), "
                                           "(1, 'Q2', 0)")),
                  SQLITE_OK);
    }
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        std::optional<KeptFromWrites> kept;
        if (opening == 2) {
            kept.emplace(path);
            if (!kept->held())
                break;
        }
        const QByteArray bytes = fileHash(path);
        {
            const db::DatabasePtr held = db::Database::open(path);
            const StatementLog statements(*held);
            openThroughTheMenu(w, path, opening == 2 ? 1 : 0);
            EXPECT_EQ(readEveryKey(statements.statements()), opening == 0);
        }
        if (opening > 0) {
            EXPECT_EQ(fileHash(path), bytes) << "nothing written";
        }
        ASSERT_TRUE(gUserDatabase);
        for (const auto& [typed, twins] : std::vector<std::pair<QString, int>>{{"P1", 2}, {"r1", 3}, {"R\u200B1 ", 3}, {"q2", 1}})
            EXPECT_EQ(plotsFound(*gUserDatabase, typed), twins) << typed.toStdString();
        const KeyCondition alpha = SameKeyCondition(*gUserDatabase, QStringLiteral("ProjectName"), QStringLiteral("ALPHA"));
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager WHERE " + alpha.sql, alpha.params).toInt(), 2);
        openThroughTheMenu(w, elsewhere, 0);
    }
    // The twins as they were stored, but for one of each group, stored as typed.
    EXPECT_EQ(PlainConnection(path).answer("SELECT group_concat(PlotNumber, '|') FROM (SELECT PlotNumber FROM tblPlotData "
                                           "ORDER BY PlotID)"),
              QString::fromUtf8("P1 |p1|R1|r1\u200B|\u00A0R1|Q2"));
    EXPECT_EQ(PlainConnection(path).answer("PRAGMA user_version"), "0");
}

// A file another program changed since this program marked it clean is
// checked in full at its next opening, whatever the change: its keys read
// and stored as typed, a plot the builder left swept away, what its layout
// lost made again. So is a file marked under an earlier key rule. The
// opening after that finds it marked again.
TEST_F(ShellTest, AFileChangedSinceItWasMarkedIsCheckedInFullAgain)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    const auto indexes = [](db::Database& db) { return indexNames(db); };
    const struct {
        const char* name;
        QString change;  // run by another program; empty: the mark of an earlier key rule
        std::function<void(db::Database&)> found;
    } cases[] = {
        {"a twin inserted", QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'p1 ', 0)"),
         [](db::Database& db) {
             EXPECT_EQ(plotsFound(db, QStringLiteral("P1")), 2);
             EXPECT_EQ(numbersOf(db), (QStringList{"[P1]", "[P2]", "[p1 ]"}));
         }},
        {"a number stored otherwise", QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, "
                                                     "'\u2060P9 ', 0)"),
         [](db::Database& db) { EXPECT_EQ(numbersOf(db), (QStringList{"[P1]", "[P2]", "[P9]"})); }},
        {"a plot the builder left", QStringLiteral("INSERT INTO tblPlotData (ProjectID, Orlanti) VALUES (1, 0)"),
         [](db::Database& db) { EXPECT_EQ(numbersOf(db), (QStringList{"[P1]", "[P2]"})); }},
        {"an index dropped", QStringLiteral("DROP INDEX idx_tblPlotData_Project_PlotNumber"),
         [&](db::Database& db) { EXPECT_TRUE(indexes(db).contains("idx_tblPlotData_Project_PlotNumber")); }},
        {"a table of the layout dropped", QStringLiteral("DROP TABLE tblGrowthClassSI"),
         [](db::Database& db) { EXPECT_TRUE(db.tableExists(QStringLiteral("tblGrowthClassSI"))); }},
        {"marked under an earlier key rule", QString(),
         [](db::Database& db) { EXPECT_EQ(numbersOf(db), (QStringList{"[P1]", "[P2]"})); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = install.newUserDatabase(QStringLiteral("changed %1.mdb").arg(c.name));
        {
            PlainConnection other(path);
            ASSERT_EQ(other.run("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0); "
                                "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'P1', 0), (1, 'P2 ', 0)"),
                      SQLITE_OK);
        }
        EXPECT_TRUE(openThroughTheMenu(w, path, 0).empty());
        EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
        if (!c.change.isEmpty()) {
            PlainConnection other(path);
            ASSERT_EQ(other.run(c.change), SQLITE_OK) << other.error().toStdString();
        } else {
            // The mark as a build of the earlier rule wrote it, holding for the
            // count of changes its own write leaves.
            const db::DatabasePtr db = db::Database::open(path);
            db::Transaction tx(*db);
            db->execute("UPDATE UsysCleanMark SET KeyRule = KeyRule - 1, ChangeCount = ?",
                        {qint32(db->fileChangeCounter().value_or(0) + 1)});
            tx.commit();
        }
        const db::DatabasePtr held = db::Database::open(path);
        for (const bool changed : {true, false}) {
            SCOPED_TRACE(changed ? "after the change" : "the opening after");
            EXPECT_EQ(openingReadsEveryKey(w, *held, path), changed);
            c.found(*gUserDatabase);
            EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
        }
    }
}

// A file whose permissions let no one write it, or that stands in a folder
// that takes no new file, was marked read-only by its owner: it is opened
// for reading only by whoever runs the program, the superuser too, whom
// permissions do not keep out. Nothing of it is written, it opens with the
// one word that it is read-only, and a number typed finds every twin it
// keeps as stored.
TEST_F(ShellTest, AFileMarkedReadOnlyIsNeverWrittenWhoeverRunsTheProgram)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    const struct {
        const char* name;
        mode_t file, folder;
    } cases[] = {
        {"a read-only file", 0444, 0755},
        {"in a read-only folder", 0644, 0555},
        {"both", 0444, 0555},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = install.folder() + QStringLiteral("/kept %1").arg(c.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/older.mdb");
        ASSERT_TRUE(QFile::copy(install.newUserDatabase(QStringLiteral("%1.mdb").arg(c.name)), path));
        {
            PlainConnection other(path);
            ASSERT_EQ(other.run(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Alpha ', 0), "
                                               "('alpha', 0); INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) "
                                               "VALUES (1, 'P1 ', 0), (1, 'p1', 0), (1, 'R1 ', 0), (1, 'r1\u200B', 0), "
                                               "(1, '\u00A0R1', 0), (1, 'Q\u034F2', 0)")),
                      SQLITE_OK);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.file), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
        const QByteArray bytes = fileHash(path);
        const std::vector<ui::ShownBox> opening = openThroughTheMenu(w, path, 1);
        ASSERT_TRUE(gUserDatabase);
        EXPECT_TRUE(gUserDatabase->isReadOnly());
        ASSERT_EQ(opening.size(), 1u) << "the one word that the file is read-only";
        for (const auto& [typed, twins] : std::vector<std::pair<QString, int>>{{"P1", 2}, {"r1", 3}, {"q2", 1}})
            EXPECT_EQ(plotsFound(*gUserDatabase, typed), twins) << typed.toStdString();
        const KeyCondition alpha = SameKeyCondition(*gUserDatabase, QStringLiteral("ProjectName"), QStringLiteral("ALPHA"));
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager WHERE " + alpha.sql, alpha.params).toInt(), 2);
        EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
        EXPECT_EQ(fileHash(path), bytes) << "nothing was written";
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"older.mdb"}) << "nor put beside it";
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
}

namespace {

// `sql` run by a program of its own on the file: the sqlite3 shell, or
// Python's sqlite3 (which the system interpreter's Debian package serves).
void otherProgramRuns(bool shell, const QString& path, const QString& sql)
{
    if (!shell) {
        const std::optional<QByteArray> ran = RunPython(
            QStringLiteral("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                           "c.executescript(sys.argv[2])\nc.close()\n"),
            {path, sql}, QStringLiteral("python3 writing %1").arg(path));
        EXPECT_TRUE(ran.has_value());
        return;
    }
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path, sql});
    ASSERT_TRUE(sqlite.waitForFinished(30000)) << "the sqlite3 shell did not end within 30 s: " << sqlite.errorString().toStdString();
    EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
}

}  // namespace

// Another program's change between two openings, made by a program of its
// own in either journal mode, is seen: the next opening checks the file in
// full, also where the file was in write-ahead mode when the program marked
// it and the change writes no page the header is on. The opening after the
// change marks the file again, in either mode.
TEST_F(ShellTest, AnotherProgramsChangeInEitherJournalModeIsCheckedInFull)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    const QString third = install.newUserDatabase(QStringLiteral("third.mdb"));
    const struct {
        const char* name;
        QString sql;
        std::function<void(db::Database&)> found;
    } changes[] = {
        {"a twin inserted", QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'p1 ', 0);"),
         [](db::Database& db) { EXPECT_EQ(plotsFound(db, QStringLiteral("P1")), 2); }},
        {"a numberless plot inserted",
         QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, ' \u200B', 0);"),
         [](db::Database& db) { EXPECT_EQ(numbersOf(db), (QStringList{"[P1]", "[P2]"})) << "the builder's plot swept"; }},
        {"an index dropped", QStringLiteral("DROP INDEX idx_tblPlotData_Project_PlotNumber;"),
         [](db::Database& db) { EXPECT_TRUE(indexNames(db).contains("idx_tblPlotData_Project_PlotNumber")); }},
        {"a table added", QStringLiteral("CREATE TABLE CrewNotes (Note TEXT); INSERT INTO CrewNotes VALUES ('x');"),
         [](db::Database& db) { EXPECT_TRUE(db.tableExists(QStringLiteral("CrewNotes"))); }},
    };
    const struct {
        const char* name;
        QString before, after;
        bool markedAgain;
        // In that mode already when the program marked it.
        bool writeAheadThroughout = false;
    } modes[] = {
        {"rollback journal", QString(), QString(), true},
        {"write-ahead log, left so", QStringLiteral("PRAGMA journal_mode = WAL;"), QString(), true},
        {"write-ahead log, set back", QStringLiteral("PRAGMA journal_mode = WAL;"), QStringLiteral("PRAGMA journal_mode = DELETE;"),
         true},
        {"write-ahead log throughout", QString(), QString(), true, true},
    };
    int n = 0;
    for (const auto& mode : modes)
        for (const auto& change : changes) {
            const bool shell = ++n % 2 == 0;
            SCOPED_TRACE(QStringLiteral("%1, %2, by %3").arg(mode.name, change.name, shell ? "sqlite3" : "python3").toStdString());
            const QString path = install.newUserDatabase(QStringLiteral("other %1.mdb").arg(n));
            {
                PlainConnection other(path);
                ASSERT_EQ(other.run("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0); "
                                    "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'P1', 0), (1, 'P2', 0)"),
                          SQLITE_OK);
                if (mode.writeAheadThroughout) {
                    ASSERT_EQ(other.answer("PRAGMA journal_mode = WAL"), "wal");
                }
            }
            // Marked by an opening and a leaving, then changed.
            EXPECT_TRUE(openThroughTheMenu(w, path, 0).empty());
            EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
            // The connection the program let go last is kept open for a
            // while: let go of it, so that the other program is alone with
            // the file and takes its change into it as it closes it.
            { const db::DatabasePtr letGo = db::Database::open(third); }
            ASSERT_FALSE(db::Database::isOpenInProcess(path));
            otherProgramRuns(shell, path, mode.before + change.sql + mode.after);
            ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << "the change is in the file";
            const db::DatabasePtr held = db::Database::open(path);
            for (const bool changed : {true, false}) {
                SCOPED_TRACE(changed ? "after the change" : "the opening after");
                EXPECT_EQ(openingReadsEveryKey(w, *held, path), changed || !mode.markedAgain);
                change.found(*gUserDatabase);
                EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
            }
        }
}

// A compacted copy takes the file's place with its rows written anew: its
// next opening checks it in full, as the mark the copy carries no longer
// holds for it; the opening after finds it marked again.
TEST_F(ShellTest, ACompactedFileIsCheckedInFullAtItsNextOpening)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    const QString path = install.newUserDatabase(QStringLiteral("compacted.mdb"));
    {
        PlainConnection other(path);
        ASSERT_EQ(other.run("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0); "
                            "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'P1 ', 0), (1, 'p1', 0)"),
                  SQLITE_OK);
    }
    EXPECT_TRUE(openThroughTheMenu(w, path, 0).empty());
    EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
    ASSERT_TRUE(CompactDatabaseFile(path, install.path(QStringLiteral("compacted.bak"))).ok);
    const db::DatabasePtr held = db::Database::open(path);
    for (const bool compacted : {true, false}) {
        SCOPED_TRACE(compacted ? "after the compaction" : "the opening after");
        EXPECT_EQ(openingReadsEveryKey(w, *held, path), compacted);
        EXPECT_EQ(plotsFound(*gUserDatabase, QStringLiteral("p1")), 2);
        EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
    }
}

// Another program that writes a file the program marked clean through a
// write-ahead log and stops before the log is taken into the file leaves
// the change in the log beside it, which the engine reads through: the
// opening says so, naming the log, checks the file in full, finds what the
// log holds and takes it into the file.
TEST_F(ShellTest, AChangeLeftInALogBesideAMarkedFileIsCheckedInFull)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    const QString path = install.newUserDatabase(QStringLiteral("logged.mdb"));
    {
        PlainConnection other(path);
        ASSERT_EQ(other.run("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0); "
                            "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'P1', 0)"),
                  SQLITE_OK);
    }
    EXPECT_TRUE(openThroughTheMenu(w, path, 0).empty());
    EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
    ASSERT_TRUE(RunPython(QStringLiteral("import os, sqlite3, sys\n"
                                         "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                         "c.execute('PRAGMA journal_mode = WAL')\n"
                                         "c.execute('PRAGMA wal_autocheckpoint = 0')\n"
                                         "c.execute(\"INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'p1 ', 0)\")\n"
                                         "os._exit(0)\n"),
                          {path}, QStringLiteral("python3 leaving a log beside %1").arg(path)));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    const db::DatabasePtr held = db::Database::open(path);
    const StatementLog statements(*held);
    const std::vector<ui::ShownBox> shown = openThroughTheMenu(w, path, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.toStdString(),
              QStringLiteral("The write-ahead log %1-wal beside the database %1 holds changes that are not yet written "
                             "into it, and nothing shows that they were made to it: the log may be another database's. "
                             "Kalto reads %1 with them and writes them into it.")
                  .arg(path)
                  .toStdString());
    EXPECT_TRUE(readEveryKey(statements.statements()));
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(plotsFound(*gUserDatabase, QStringLiteral("P1")), 2) << "the log's twin found";
    EXPECT_LE(QFileInfo(path + QStringLiteral("-wal")).size(), 32) << "the log's change written into the file";
}


// A file the program marked that can no longer be written here (its owner
// made it read-only, or it lies in an archive) opens as a writable marked
// file does, in either journal mode: only what the mark lists is read. A
// file changed since its mark is checked whole, whatever changed it: another
// program's write (in write-ahead mode left in the log beside the file while
// the program still held it, and read with it), bytes the engine never wrote
// that grew the file, or damage to an index after a write. Nothing is
// written into the file, by the opening nor by the program's connection
// opened while the file could still be written, as it closes.
TEST_F(ShellTest, AReadOnlyFileIsTakenAsMarkedOnlyWhereNothingChangedItSince)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    const QString third = install.newUserDatabase(QStringLiteral("third.mdb"));
    const auto otherProgramWrites = [](const QString& path) {
        PlainConnection other(path);
        ASSERT_EQ(other.run("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'p1 ', 0)"), SQLITE_OK)
            << other.error().toStdString();
    };
    const struct {
        const char* name;
        std::function<void(const QString& path)> change;
        bool read;
        int twinsOfP1 = 0;  // found by "P1" once opened; 0: not looked for
    } cases[] = {
        {"nothing changed", [](const QString&) {}, false, 1},
        {"another program wrote", otherProgramWrites, true, 2},
        {"bytes added at its end",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             ASSERT_EQ(file.write(QByteArray(512, '\0')), 512);
         },
         true, 1},
        {"another program wrote, then an index was overwritten",
         [&](const QString& path) {
             // The program lets go of the file: the other program takes its
             // change into the file as it closes it.
             { const db::DatabasePtr letGo = db::Database::open(third); }
             otherProgramWrites(path);
             ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
             const int root = PlainConnection(path)
                                  .answer("SELECT rootpage FROM sqlite_master WHERE name = "
                                          "'idx_tblPlotData_Project_PlotNumber'")
                                  .toInt();
             const int pageSize = PlainConnection(path).answer("PRAGMA page_size").toInt();
             ASSERT_GT(root, 1);
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.seek(qint64(root - 1) * pageSize));
             ASSERT_EQ(file.write(QByteArray(pageSize, '\x5A')), pageSize);
             file.close();
             ASSERT_NE(PlainConnection(path).answer("PRAGMA integrity_check"), "ok");
         },
         true},
    };
    for (const bool writeAhead : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(writeAhead ? "write-ahead, " : "rollback journal, ") + c.name);
            const QString path =
                install.newUserDatabase(QStringLiteral("archived %1 %2.mdb").arg(writeAhead ? "wal" : "journal", c.name));
            {
                PlainConnection other(path);
                ASSERT_EQ(other.run("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0); "
                                    "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'P1', 0), "
                                    "(1, 'P2', 0)"),
                          SQLITE_OK);
                if (writeAhead) {
                    ASSERT_EQ(other.answer("PRAGMA journal_mode = WAL"), "wal");
                }
            }
            EXPECT_TRUE(openThroughTheMenu(w, path, 0).empty());
            EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
            c.change(path);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
            const QByteArray bytes = fileHash(path);
            const db::DatabasePtr held = db::Database::openReadOnly(path);
            EXPECT_EQ(openingReadsEveryKey(w, *held, path, 1), c.read);
            EXPECT_EQ(gUserDatabasePath, path);
            EXPECT_TRUE(gUserDatabase->isReadOnly());
            if (c.twinsOfP1 > 0) {
                EXPECT_EQ(plotsFound(*gUserDatabase, QStringLiteral("P1")), c.twinsOfP1);
            }
            EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
            // Let go of, the program's connections close.
            { const db::DatabasePtr letGo = db::Database::open(third); }
            EXPECT_EQ(fileHash(path), bytes) << "nothing was written";
            ::chmod(QFile::encodeName(path).constData(), 0644);
        }
    }
}

// A file its owner marks read-only while the program has it open for
// writing is not written at leaving: neither marked nor, in write-ahead
// mode, the program's own change taken from the log into it.
TEST_F(ShellTest, AFileMarkedReadOnlyWhileOpenIsNotWrittenAtLeaving)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    const QString third = install.newUserDatabase(QStringLiteral("third.mdb"));
    for (const bool writeAhead : {false, true}) {
        SCOPED_TRACE(writeAhead ? "write-ahead" : "rollback journal");
        const QString path = install.newUserDatabase(QStringLiteral("marked while open %1.mdb").arg(writeAhead));
        {
            PlainConnection other(path);
            ASSERT_EQ(other.run("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0)"), SQLITE_OK);
            if (writeAhead) {
                ASSERT_EQ(other.answer("PRAGMA journal_mode = WAL"), "wal");
            }
        }
        EXPECT_TRUE(openThroughTheMenu(w, path, 0).empty());
        // A change of the program's own: the mark no longer holds.
        gUserDatabase->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'P1', 0)");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        const QByteArray bytes = fileHash(path);
        EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
        { const db::DatabasePtr letGo = db::Database::open(third); }
        EXPECT_EQ(fileHash(path), bytes) << "nothing was written at leaving";
        EXPECT_EQ(PlainConnection(path).answer("SELECT PlotNumber FROM tblPlotData"), "P1") << "the change is kept";
        ::chmod(QFile::encodeName(path).constData(), 0644);
    }
}

// A file in write-ahead mode that another program wrote, read-only here
// (the superuser may still write it, but the program must not): opening it
// changes no byte of it nor of the log another program left beside it, and
// makes nothing beside it, whether the program marked it before or not,
// whether the writer left its change in the log (stopped before it closed)
// or in the file, with or without the log's index beside it.
TEST_F(ShellTest, OpeningAReadOnlyFileInWriteAheadModeWritesNothingOfOrBesideIt)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    const QString third = install.newUserDatabase(QStringLiteral("third.mdb"));
    const struct {
        const char* name;
        bool markedBefore;
        bool leftInLog;
        bool indexKept;
    } cases[] = {
        {"never opened here, change in the file", false, false, false},
        {"never opened here, change left in the log and its index", false, true, true},
        {"never opened here, change left in the log alone", false, true, false},
        {"marked here, change in the file", true, false, false},
        {"marked here, change left in the log and its index", true, true, true},
        {"marked here, change left in the log alone", true, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = install.folder() + QStringLiteral("/ro%1").arg(++n);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/archived.mdb");
        ASSERT_TRUE(QFile::copy(install.newUserDatabase(QStringLiteral("seed %1.mdb").arg(n)), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            PlainConnection other(path);
            ASSERT_EQ(other.run("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0); "
                                "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'P1', 0)"),
                      SQLITE_OK);
            ASSERT_EQ(other.answer("PRAGMA journal_mode = WAL"), "wal");
        }
        if (c.markedBefore) {
            EXPECT_TRUE(openThroughTheMenu(w, path, 0).empty());
            EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
            { const db::DatabasePtr letGo = db::Database::open(third); }
            ASSERT_FALSE(db::Database::isOpenInProcess(path));
        }
        // Another program's change: a python3 of its own, stopped before it
        // closed the file where the change is left in the log.
        const std::optional<QByteArray> ran = RunPython(
            QStringLiteral("import os, sqlite3, sys\nc = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                           "c.execute(\"INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, 'P2', 0)\")\n"
                           "if sys.argv[2] == '1':\n    os._exit(0)\nc.close()\n"),
            {path, c.leftInLog ? QStringLiteral("1") : QStringLiteral("0")}, QStringLiteral("python3 writing %1").arg(path));
        ASSERT_TRUE(ran.has_value());
        ASSERT_EQ(QFileInfo(path + QStringLiteral("-wal")).size() > 32, c.leftInLog);
        if (c.leftInLog && !c.indexKept) {
            ASSERT_TRUE(QFile::remove(path + QStringLiteral("-shm")));
        }
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            ASSERT_EQ(::chmod(QFile::encodeName(folder + u'/' + name).constData(), 0444), 0);
        const auto beside = [&] {
            std::vector<std::string> files;
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
                files.push_back((name + u' ' + QString::fromLatin1(fileHash(folder + u'/' + name).toHex().left(12))).toStdString());
            return files;
        };
        const std::vector<std::string> before = beside();
        // Said to be read-only.
        EXPECT_EQ(openThroughTheMenu(w, path, 1).size(), 1u);
        ASSERT_EQ(gUserDatabasePath, path);
        EXPECT_EQ(gUserDatabase->scalar("SELECT group_concat(PlotNumber) FROM tblPlotData").toString(), "P1,P2")
            << "the other program's change read";
        EXPECT_EQ(beside(), before) << "after the opening";
        EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
        { const db::DatabasePtr letGo = db::Database::open(third); }
        EXPECT_EQ(beside(), before) << "after the program let go of it";
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            ::chmod(QFile::encodeName(folder + u'/' + name).constData(), 0644);
    }
}
