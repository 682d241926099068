// Plot numbers in a merge, its test and a split: B's plots whose numbers A
// holds (trimmed, whatever their letter case, of either kind) stay behind,
// found through the index on A's numbers; twins an earlier build stored
// come across as they are and are found by their number in the new projects.
#include "ProjectRows.h"
#include "projects/Merge.h"
#include "projects/Split.h"
#include "shell/PlotKeys.h"
#include "shell/UserDatabase.h"
#include "support/QueryPlans.h"
#include "support/TestInstall.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kalto;
using namespace kalto::test;

namespace {

struct Plot {
    const char* number;  // nullptr: Null
    bool ground = false;
};

QString shown(const QVariant& number) { return number.isNull() ? QStringLiteral("Null") : '[' + number.toString() + ']'; }

QStringList numbersOf(db::Database& db, qint64 project)
{
    QStringList numbers;
    for (const db::Row& row : db.query("SELECT PlotNumber FROM tblPlotData WHERE ProjectID = ? ORDER BY PlotID", {project}))
        numbers << shown(row[0]);
    return numbers;
}

qint64 projectOf(db::Database& db, const char* name, const std::vector<Plot>& plots)
{
    const qint64 project = addProject(db, QString::fromUtf8(name));
    for (const Plot& p : plots)
        addPlot(db, project, p.number ? QString::fromUtf8(p.number) : QString(), p.ground);
    if (std::any_of(plots.begin(), plots.end(), [](const Plot& p) { return !p.number; }))
        db.execute("UPDATE tblPlotData SET PlotNumber = NULL WHERE ProjectID = ? AND PlotNumber = ''", {project});
    return project;
}

}  // namespace

TEST(MergeKeys, BsPlotsWhoseNumbersAHoldsStayBehindAndTheTestListsThem)
{
    const struct {
        const char* name;
        std::vector<Plot> a, b;
        QStringList merged, duplicates;
    } cases[] = {
        {"letter case", {{"P1"}, {"P2"}}, {{"p1"}, {"P3"}}, {"[P1]", "[P2]", "[P3]"}, {"P1"}},
        {"stored with blanks by an earlier build", {{"P1 "}}, {{" p1"}, {"P2\u200B"}}, {"[P1]", "[P2]"}, {"P1"}},
        {"of the other kind", {{"P1", true}}, {{"P1\u2060", false}}, {"[P1]"}, {"P1"}},
        // Twins of B each stay behind; twins of A come across as they are.
        {"B's twins", {{"P1"}}, {{"P1 "}, {"p1"}, {" P1\u200B"}}, {"[P1]"}, {"P1", "P1", "P1"}},
        {"A's twins", {{" P1"}, {"p1 "}}, {{"P1"}, {"P2"}}, {"[P1]", "[p1 ]", "[P2]"}, {"P1", "p1 "}},
        // A plot without a number matches one without a number.
        {"without numbers", {{nullptr}, {"  "}}, {{nullptr}, {"\u200B"}, {"P9"}}, {"Null", "[]", "[P9]"}, {"", ""}},
        // Format characters anywhere, letters beyond A to Z.
        {"written otherwise", {{"P\u200B1"}, {"\u00C42"}, {"\u03943"}}, {{"p1\u200E"}, {"\u00E4\u00AD2"}, {"\u03B43"}, {"\u00E44"}},
         {"[P1]", "[\u00C42]", "[\u03943]", "[\u00E44]"}, {"P1", "\u00C42", "\u03943"}},
        {"A's twins written otherwise", {{"P1"}, {"P\u200B1"}}, {{"p1"}}, {"[P1]", "[P\u200B1]"}, {"P1", "P\u200B1"}},
        // Characters that show nothing beyond the format characters; a
        // blank of another kind between characters.
        {"default-ignorable", {{"Q\u034F1"}, {"Q2\uFE0F"}, {"Q\u00A03"}}, {{"q1"}, {"Q2"}, {"q 3"}, {"Q3"}},
         {"[Q1]", "[Q2]", "[Q 3]", "[Q3]"}, {"Q1", "Q2", "Q 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestInstall install;
        const db::DatabasePtr db = install.openNewUserDatabase();
        const qint64 a = projectOf(*db, "A", c.a);
        const qint64 b = projectOf(*db, "B", c.b);
        TrimKeysOnOpening(*db);  // as opening the file does
        // In the order the engine reads them.
        QStringList duplicates = DuplicatePlotNumbers(*db, a, b), expected = c.duplicates;
        duplicates.sort();
        expected.sort();
        EXPECT_EQ(duplicates, expected);
        const qint64 merged = MergeProjects(*db, a, b, QStringLiteral("AB"));
        EXPECT_EQ(numbersOf(*db, merged), c.merged);
    }
}

// A file another program held when it was opened keeps the keys it stored
// otherwise; the merge and its test store them as typed first, and compare
// them so.
TEST(MergeKeys, KeysAnOpeningCouldNotStoreAreStoredFirst)
{
    TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    const qint64 a = projectOf(*db, "A", {{" P1\u200B"}, {"\u00C4\u200B2"}});
    const qint64 b = projectOf(*db, "B", {{"p1"}, {"\u00E42"}, {"P3"}});
    ReadKeysStoredOtherwise(*db);  // as an opening that could not write leaves it
    EXPECT_EQ(DuplicatePlotNumbers(*db, a, b), (QStringList{"P1", "\u00C42"}));
    EXPECT_TRUE(StoredKeysClean(*db));
    EXPECT_EQ(numbersOf(*db, MergeProjects(*db, a, b, QStringLiteral("AB"))), (QStringList{"[P1]", "[\u00C42]", "[P3]"}));
}

// A plot number in the new projects of a split is found by its number, also
// where an earlier build's twins were split apart.
TEST(MergeKeys, TwinsSplitApartAreFoundByTheirNumbers)
{
    TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    const qint64 source = projectOf(*db, "S", {{"P1"}, {"p1 "}, {" P1\u200B"}, {"P2 "}});
    EXPECT_FALSE(TrimKeysOnOpening(*db)) << "twins kept as they were";
    EXPECT_EQ(numbersOf(*db, source), (QStringList{"[P1]", "[p1 ]", "[ P1\u200B]", "[P2]"}));
    for (const char* table : {"TmpSplit1", "TmpSplit2"})
        db->createTable(QLatin1String(table), {{"PlotID", "LONG"}, {"PlotNumber", "VARCHAR(15)"}});
    // The first and third plot to the left, the others to the right.
    const auto plots = db->query("SELECT PlotID FROM tblPlotData WHERE ProjectID = ? ORDER BY PlotID", {source});
    ASSERT_EQ(plots.size(), 4u);
    for (size_t i = 0; i < plots.size(); ++i)
        db->execute(QStringLiteral("INSERT INTO TmpSplit%1 (PlotID) VALUES (?)").arg(i % 2 + 1), {plots[i][0]});
    const auto [left, right] = SplitProject(*db, source, QStringLiteral("Left"), QStringLiteral("Right"));
    EXPECT_EQ(numbersOf(*db, left), (QStringList{"[P1]", "[ P1\u200B]"}));
    EXPECT_EQ(numbersOf(*db, right), (QStringList{"[p1]", "[P2]"}));
    EXPECT_EQ(numbersOf(*db, source), (QStringList{"[P1]", "[p1 ]", "[ P1\u200B]", "[P2]"})) << "the source as it was";
}

// The merge's copy of B and its test look each of B's numbers up among A's
// through the index on project and number: never a read of A's plots per
// plot of B.
TEST(MergeKeys, TheMergeAndItsTestSearchAsNumbersThroughTheIndex)
{
    TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    const qint64 a = projectOf(*db, "A", {{"P1"}, {"P2"}});
    const qint64 b = projectOf(*db, "B", {{"p2"}, {"P3"}});
    const StatementLog statements(*db);
    EXPECT_EQ(DuplicatePlotNumbers(*db, a, b), QStringList{"P2"});
    MergeProjects(*db, a, b, QStringLiteral("AB"));
    QStringList compared;
    for (const QString& sql : statements.statements()) {
        if (!sql.contains(QLatin1String("kalto_key_low(")) || compared.contains(sql))
            continue;
        compared << sql;
        SCOPED_TRACE(sql.toStdString());
        const QStringList plan = PlanLines(*db, sql);
        EXPECT_TRUE(plan.join(" / ").contains(QLatin1String("(ProjectID=? AND PlotNumber>? AND PlotNumber<?)")))
            << plan.join(" / ").toStdString();
        EXPECT_EQ(WholeReads(*db, sql).join(" / ").toStdString(), "");
    }
    EXPECT_EQ(compared.size(), 2) << "the test and the copy of B's plots";
}
