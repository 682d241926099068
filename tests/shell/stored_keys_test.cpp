// Plot numbers and project names that earlier builds stored with blanks or
// format characters around them: opening the file stores them trimmed, as
// they are typed now, so that every lookup compares the stored column
// through its index. Twins (keys of one project and kind, or projects, that
// only those characters or letter case tell apart) stay as they are, but for
// one of them through which they are found.
#include "ShellFixture.h"
#include "shell/PlotKeys.h"
#include "shell/UserDatabase.h"
#include "support/OlderLayout.h"
#include "support/QueryPlans.h"

#include <QRegularExpression>

#include <optional>

using namespace kalto;
using namespace kalto::test;

namespace {

struct StoredPlot {
    std::optional<QString> number;  // nullopt: Null
    bool ground;
    std::optional<QString> opened;  // as stored after the opening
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
          {u("P\u200B4"), false, u("P\u200B4")}}},
        // One of each group stored trimmed: the others stay.
        {u("Twins"),
         u("Twins"),
         {{u("P1"), false, u("P1")}, {u("p1 "), false, u("p1 ")}, {u("P2\u200B"), false, u("P2\u200B")}, {u("P2"), false, u("P2")}}},
        // None of them stored trimmed: the first is.
        {u("Untrimmed twins"), u("Untrimmed twins"), {{u(" P1"), false, u("P1")}, {u("p1 "), false, u("p1 ")}, {u("P1\u200B"), false, u("P1\u200B")}}},
        // A long plot and a ground-inspection plot may share a number.
        {u("Both kinds"), u("Both kinds"), {{u("P1 "), false, u("P1")}, {u("P1\u200B"), true, u("P1")}, {u("\u00A0p2"), true, u("p2")}}},
        {u("No numbers"), u("No numbers"), {{std::nullopt, false, std::nullopt}, {u("  "), false, u("")}}},
        {u(" Gamma"), u(" Gamma"), {}},
        {u("gamma\u200B"), u("gamma\u200B"), {}},
        {u("GAMMA"), u("GAMMA"), {}},
        {u("Delta "), u("Delta"), {}},
        {u(" DELTA\u2060"), u(" DELTA\u2060"), {}},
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

TEST_F(ShellTest, OpeningAFileOfAnEarlierBuildTrimsItsKeysButForTwins)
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
            const QVariant number = db.scalar("SELECT PlotNumber FROM tblPlotData WHERE PlotID = ?", {plotIds[plot++]});
            EXPECT_EQ(shown(number.isNull() ? std::nullopt : std::optional<QString>(number.toString())), shown(expected.opened))
                << shown(expected.number).toStdString();
        }
    }

    // Opened again, the file is not written: it has nothing left to trim.
    ResetShellState();
    const QByteArray opened = fileHash(path);
    EXPECT_TRUE(openThroughTheMenu(w, path, 0).empty());
    EXPECT_EQ(fileHash(path), opened);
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
    ASSERT_TRUE(TrimKeysOnOpening(*db));
    int updates = 0;
    for (const QString& sql : statements.statements()) {
        if (!sql.startsWith(QLatin1String("UPDATE")))
            continue;
        ++updates;
        SCOPED_TRACE(sql.toStdString());
        const QStringList plan = PlanLines(*db, sql);
        for (const QString& line : plan)
            EXPECT_FALSE(line == u"SCAN t" || line.startsWith(QLatin1String("SCAN t "))) << plan.join(" / ").toStdString();
        EXPECT_TRUE(plan.join(' ').contains(QRegularExpression("SEARCH t USING .*INDEX idx_tbl\\w+ \\(.*(PlotNumber|ProjectName)=\\?")))
            << plan.join(" / ").toStdString();
    }
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(db->scalar("SELECT group_concat(PlotNumber, '|') FROM (SELECT PlotNumber FROM tblPlotData ORDER BY PlotID)")
                  .toString(),
              "P1 |p1|P2");
}
