// A release-2.2 file whose rows name their plots as crews wrote them:
// twins the file keeps apart ("P3" and "p3"), blanks, a character that shows
// nothing, project names spelled otherwise, numbers that fit two plots or
// none. Imported through "Import Kalto &2.2" and its wizard; every row is
// read back on its own plot, or found named in the question that ends the
// import.
#include "Release22Fixture.h"

#include "shell/Globals.h"
#include "shell/PlotKeys.h"

using namespace kalto;
using namespace kalto::test;
using exchange::frmUpgrade;

namespace {

// A row of the file for a plot, tagged, and the plot (as stored after the
// import) it is to reach; "" when it is to be named instead.
struct Placed {
    const char* project;
    QString plot;
    const char* tag;
    QString reaches;
};

const QString kZeroWidth = QStringLiteral(u"P\u200B5");

// The child rows, one of each in every child table of the file.
const std::vector<Placed> kChildren = {
    {"Case22", "P3", "a", "P3"},
    {"Case22", "p3", "b", "p3"},
    {"Case22", "P4 ", "c", "P4 "},
    {"Case22", "p4", "d", "p4"},
    {"Case22", QStringLiteral(u"Ä1"), "e", QStringLiteral(u"Ä1")},
    {"Case22", QStringLiteral(u"ä1"), "f", QStringLiteral(u"ä1")},
    {"Odd22", "p5 ", "g", "P5"},
    {"Odd22", kZeroWidth, "h", "P5"},
    {"odd22", "p5", "i", "P5"},
    {"Odd22 ", "P5", "j", "P5"},
    {"Odd22", "P6", "k", "P6"},  // the file's plot is "P6 "
    {"Odd22", "P8", "l", ""},    // "P8 " and "p8" both fit, neither is spelled so
    {"Odd22", "Z9", "m", ""},    // no such plot
    {"Nowhere", "P5", "n", ""},  // no such project in the file
    // Once what shows nothing is set aside, each spells one twin's number.
    {"Case22", QStringLiteral(u"P3\u200B"), "o", "P3"},
    {"Case22", " P3", "p", "P3"},
    {"Case22", QStringLiteral(u"A\u03081"), "q", QStringLiteral(u"\u00C41")},
    {"Case22", QStringLiteral(u"\u0001p3"), "r", "p3"},
};

// The header rows (woody debris, wildlife): one each for the twins and
// P6, as the child rows; P5 named by two; two that fit no plot.
const std::vector<Placed> kHeaders = [] {
    std::vector<Placed> rows(kChildren.begin(), kChildren.begin() + 6);
    rows.push_back(kChildren[10]);
    rows.push_back({"Odd22", "p5 ", "g", ""});
    rows.push_back({"Odd22 ", "P5", "j", ""});
    rows.push_back(kChildren[11]);
    rows.push_back(kChildren[12]);
    return rows;
}();

void fillKeys(db::Database& db)
{
    AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Case22"}});
    AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Odd22"}});
    for (const QString& plot : {QStringLiteral("P3"), QStringLiteral("p3"), QStringLiteral("P4 "), QStringLiteral("p4"),
                                QStringLiteral(u"Ä1"), QStringLiteral(u"ä1")})
        addRelease22Plot(db, "Case22", plot);
    for (const char* plot : {"P5", "P6 ", "P8 ", "p8"}) addRelease22Plot(db, "Odd22", plot);
    addRelease22Plot(db, "Elsewhere", "E1");  // a project the file's list lacks
    int tree = 0;
    for (const Placed& r : kChildren) {
        const QVariantMap at{{"ProjectName", r.project}, {"Plotnumber", r.plot}};
        const auto with = [&](QVariantMap more) {
            more.insert(at);
            return more;
        };
        AddRelease22Row(db, "EntryDat_Mensuration", with({{"TreeNUM", ++tree}, {"Species", r.tag}}));
        AddRelease22Row(db, "EntryDat_Mineral", with({{"Horizon", r.tag}, {"Depth", "0-10"}}));
        AddRelease22Row(db, "EntryDat_Humus", with({{"Horizon", r.tag}, {"Depth", "0-3"}}));
        AddRelease22Row(db, "EntryDat_CWD2", with({{"Species", r.tag}, {"DecayClass", "1"}}));
        AddRelease22Row(db, "EntryDat_WildlifeTree", with({{"TreeNum", tree}, {"Species", r.tag}}));
        AddRelease22Row(db, "EntryDat_Veg", with({{"Species", r.tag}, {"Cover", 5}, {"Layer", "A"}}));
        AddRelease22Row(db, "EntryDat_WildlifeData2", with({{"WildCode", r.tag}, {"SightCount", 1}}));
    }
    // A species without a layer code stays with its plot.
    AddRelease22Row(db, "EntryDat_Veg", {{"ProjectName", "Case22"}, {"Plotnumber", "P3"}, {"Species", "x"}, {"Cover", 1}});
    for (const Placed& r : kHeaders) {
        AddRelease22Row(db, "EntryDat_CWD", {{"ProjectName", r.project}, {"PlotNumber", r.plot}, {"CrewPerson1", r.tag}});
        AddRelease22Row(db, "EntryDat_WildlifeData",
                        {{"ProjectName", r.project}, {"Plotnumber", r.plot}, {"Surveyor", r.tag}, {"Comments", r.tag}});
    }
}

// "plot:tag" of the rows that are to arrive, in the file's order.
QStringList expected(const std::vector<Placed>& rows)
{
    QStringList out;
    for (const Placed& r : rows)
        if (!r.reaches.isEmpty()) out << r.reaches + QLatin1Char(':') + QLatin1String(r.tag);
    return out;
}

}  // namespace

class Release22PlotKeys : public Release22Test {
protected:
    // Imports the file that `fill` makes, answering Yes to the final question
    // and to the `questions` after it; the wizard's last line.
    QString importToTheEnd(const std::function<void(db::Database&)>& fill, int questions, ui::TestScript& script)
    {
        path = install.newUserDatabase("user.mdb");
        const QString file = makeRelease22("keys.mdb", fill);
        frmProjectManager* manager = startOnDatabase();
        if (!manager) return QStringLiteral("no project manager");
        script.answerMsgBox(ui::vbOK).answerFile(file);
        QString finalLabel;
        importThroughWizard(manager, script, [&](frmUpgrade& w) {
            for (int answer = 0; answer <= questions; ++answer) script.answerMsgBox(ui::vbYes);
            for (int press = 0; press < 6 && script.pendingAnswers() > 0; ++press) click(wizardButton(w, "cmdNext"));
            finalLabel = wizardLabel(w)->text();
            click(wizardButton(w, "cmdCancel"));
        });
        return finalLabel;
    }
};

TEST_F(Release22PlotKeys, EveryRowGoesToItsOwnPlotOrIsNamed)
{
    ui::TestScript script;
    // The question that names what is left out, after the final question.
    const QString finalLabel = importToTheEnd(fillKeys, 1, script);
    EXPECT_EQ(finalLabel, QStringLiteral("Import has ended with 30 rows of the file left out, as listed."))
        << "never \"complete\" while rows were left out";
    ASSERT_TRUE(gUserDatabase);
    db::Database& db = *gUserDatabase;
    const auto numbers = [&](const char* project) {
        return texts(db, QStringLiteral("SELECT d.PlotNumber FROM tblPlotData d JOIN tblProjectManager p USING (ProjectID) "
                                        "WHERE p.ProjectName = '%1' ORDER BY d.PlotID").arg(QLatin1String(project)));
    };
    EXPECT_EQ(numbers("Case22"), QStringList({"P3", "p3", "P4 ", "p4", QStringLiteral(u"Ä1"), QStringLiteral(u"ä1")}));
    EXPECT_EQ(numbers("Odd22"), QStringList({"P5", "P6", "P8 ", "p8"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblPlotData").toInt(), 10) << "E1's project is not in the file";

    // Row for row, each child table holds the rows of each plot, and no other.
    const QStringList children = expected(kChildren);
    const struct {
        const char* table;
        const char* tag;
    } childTables[] = {
        {"tblMensuration", "TreeSpp"},
        {"tblMineralHorizons", "Horizon"},
        {"tblOrganicHorizons", "Horizon"},
        {"tblCWDList", "TreeSpp"},
        {"tblTreeAttributesWildlife", "TreeSpp"},
        {"tblWildlifeHabitatList", "WildlifeSpecies"},
        {"tblWildlifeHabitatUse", "UseSpecies"},
    };
    for (const auto& t : childTables)
        EXPECT_EQ(texts(db, QStringLiteral("SELECT d.PlotNumber || ':' || c.%1 FROM %2 c JOIN tblPlotData d USING (PlotID) "
                                           "ORDER BY c.rowid").arg(QLatin1String(t.tag), QLatin1String(t.table))),
                  children)
            << t.table;
    QStringList species;
    for (const QString& row : children) species << row + QStringLiteral(":A");
    EXPECT_EQ(texts(db, "SELECT d.PlotNumber || ':' || s.Species || ':' || coalesce(l.Layer, 'none') FROM tblVegSpecies s "
                        "JOIN tblVegLayer l USING (VegLayerID) JOIN tblPlotData d USING (PlotID) ORDER BY s.rowid"),
              species << QStringLiteral("P3:x:none"));

    // The headers of twins kept apart; a plot two rows name takes neither.
    EXPECT_EQ(texts(db, "SELECT PlotNumber || ':' || coalesce(CWDSurveyor, '-') || ':' || coalesce(WildlifeHabitatSurveyor, "
                        "'-') || ':' || coalesce(WHAComments, '-') FROM tblPlotData ORDER BY PlotID"),
              QStringList({"P3:a:a:a", "p3:b:b:b", "P4 :c:c:c", "p4:d:d:d", QStringLiteral(u"Ä1:e:e:e"),
                           QStringLiteral(u"ä1:f:f:f"), "P5:-:-:-", "P6:k:k:k", "P8 :-:-:-", "p8:-:-:-"}));

    // Each row left out is named with its table and number, and why.
    const auto shown = messages(script);
    ASSERT_EQ(shown.size(), 3u);
    const QString text = shown[2].text;
    const QString fits = QStringLiteral("    plot \"P8\" of project \"Odd22\": 1 row, its number fits 2 plots of the project");
    const QString none = QStringLiteral("    plot \"Z9\" of project \"Odd22\": 1 row, the project has no plot of that number");
    const QString elsewhere =
        QStringLiteral("    plot \"P5\" of project \"Nowhere\": 1 row, its project is not one of the file's projects");
    QStringList parts{QStringLiteral("EntryDat_Env (in the file): 1 row left out\n    plot \"E1\" of project "
                                     "\"Elsewhere\": 1 row, its project is not one of the file's projects")};
    for (const char* table : {"EntryDat_Mensuration", "EntryDat_Mineral", "EntryDat_Humus", "EntryDat_CWD2",
                              "EntryDat_WildlifeTree", "EntryDat_ABCover and EntryDat_Veg"})
        parts << QStringLiteral("%1 (in the file): 3 rows left out\n%2\n%3\n%4").arg(QLatin1String(table), fits, none, elsewhere);
    parts << QStringLiteral("EntryDat_WildlifeData2 (in the file): 3 rows left out\n");
    // A header table is read in the order of the names.
    const QString shared = QStringLiteral("1 row, another row of the table names the same plot, which takes only one");
    for (const char* table : {"EntryDat_CWD", "EntryDat_WildlifeData"})
        parts << QStringLiteral("%1 (in the file): 4 rows left out\n%2\n%3\n    plot \"p5 \" of project \"Odd22\": %4\n"
                                "    plot \"P5\" of project \"Odd22 \": %4\n")
                     .arg(QLatin1String(table), fits, none, shared);
    parts << PlotNumberRuleWords();
    for (const QString& part : parts)
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\nin: " << text.toStdString();
}

// Rows that spell their project or plot otherwise than the file's plots,
// each fitting one plot, or one of twins exactly: nothing is left out, so
// "Import is complete." and nothing more is asked.
TEST_F(Release22PlotKeys, AFileWhoseRowsAllFindTheirPlotsSaysComplete)
{
    ui::TestScript script;
    const QString finalLabel = importToTheEnd([](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Twins"}});
        addRelease22Plot(db, "Twins", "T1");
        addRelease22Plot(db, "Twins", "t1");
        addRelease22Plot(db, "Twins", "T2 ");
        AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", "Twins"}, {"Plotnumber", "t1"}, {"TreeNUM", 1}});
        AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", "twins "}, {"Plotnumber", "T1"}, {"TreeNUM", 2}});
        AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", "Twins"}, {"Plotnumber", "t2"}, {"TreeNUM", 3}});
        AddRelease22Row(db, "EntryDat_CWD", {{"ProjectName", "Twins"}, {"PlotNumber", "T1"}, {"CrewPerson1", "Lee"}});
    }, 0, script);
    EXPECT_EQ(finalLabel, QStringLiteral("Import is complete."));
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(messages(script).size(), 2u) << "nothing to ask about";
    EXPECT_EQ(texts(*gUserDatabase, "SELECT d.PlotNumber || ':' || m.TreeNUM || ':' || coalesce(d.CWDSurveyor, '-') FROM "
                                    "tblMensuration m JOIN tblPlotData d USING (PlotID) ORDER BY m.TreeNUM"),
              QStringList({"t1:1:-", "T1:2:Lee", "T2:3:-"}));
}

// Every row finds its plot, but a value the load cannot carry (a date that
// is none) is left empty and named: the last caption says so, never
// "complete".
TEST_F(Release22PlotKeys, AValueLeftEmptyIsNotComplete)
{
    ui::TestScript script;
    const QString finalLabel = importToTheEnd([](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Dates"}});
        addRelease22Plot(db, "Dates", "D1", {{"Date", "31/31/99"}});
        addRelease22Plot(db, "Dates", "D2", {{"Date", "1998-12-25"}});
    }, 1, script);
    EXPECT_EQ(finalLabel, QStringLiteral("Import has ended with 1 value left empty, as listed."));
    const auto shown = messages(script);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[2].text.contains("1 value left empty")) << shown[2].text.toStdString();
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(texts(*gUserDatabase, "SELECT PlotNumber || ':' || coalesce(\"Date\", '-') FROM tblPlotData ORDER BY PlotID"),
              QStringList({"D1:-", "D2:1998-12-25"}));
}

// Twins the rule reads alike, a letter composed and written as its parts,
// arrive as two plots, each with its rows, kept apart as an older file's
// twins are; the question that ends the import names each with its place.
TEST_F(Release22PlotKeys, TwinsThatReadAlikeAreKeptApartAndNamedByTheirPlaces)
{
    const QString composed = QStringLiteral(u"\u00C41"), parts = QStringLiteral(u"A\u03081");
    ui::TestScript script;
    const QString finalLabel = importToTheEnd([&](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Alike22"}});
        addRelease22Plot(db, "Alike22", composed, {{"Elevation", "high"}});
        addRelease22Plot(db, "Alike22", parts, {{"Elevation", "low"}});
        addRelease22Plot(db, "Alike22", QStringLiteral(u"P\u00012"));
        int tree = 0;
        for (const QString& plot : {composed, parts, parts, QStringLiteral("P2")})
            AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", "Alike22"}, {"Plotnumber", plot}, {"TreeNUM", ++tree}});
    }, 1, script);
    EXPECT_EQ(finalLabel, QStringLiteral("Import has ended with 2 values left empty, as listed."));
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(texts(*gUserDatabase, "SELECT d.PlotNumber || ':' || group_concat(m.TreeNUM) FROM tblPlotData d LEFT JOIN "
                                    "tblMensuration m USING (PlotID) GROUP BY d.PlotID ORDER BY d.PlotID"),
              QStringList({composed + ":1", parts + ":2,3", "P2:4"}));
    const auto shown = messages(script);
    ASSERT_EQ(shown.size(), 3u);
    for (const QString& place : {QStringLiteral("plot \"%1\" (Long Form, Plot 1 of 3) of project \"Alike22\"").arg(composed),
                                 QStringLiteral("plot \"%1\" (Long Form, Plot 2 of 3) of project \"Alike22\"").arg(parts)})
        EXPECT_TRUE(shown[2].text.contains(place)) << place.toStdString() << "\nin: " << shown[2].text.toStdString();
}

// Rows of plots the file lacks, spelled alike to the eye (a composed letter
// and its parts, a character that shows nothing): each line of the question
// says how its number is spelled, so no two read the same.
TEST_F(Release22PlotKeys, RowsOfNoPlotSpelledAlikeAreToldApart)
{
    const QString composed = QStringLiteral(u"\u00D69"), parts = QStringLiteral(u"O\u03089"),
                  hidden = QStringLiteral(u"Z\u200B9");
    ui::TestScript script;
    importToTheEnd([&](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Gone22"}});
        addRelease22Plot(db, "Gone22", "Q1");
        int tree = 0;
        for (const QString& plot : {composed, parts, QStringLiteral("Z9"), hidden, QStringLiteral("Y9")})
            AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", "Gone22"}, {"Plotnumber", plot}, {"TreeNUM", ++tree}});
    }, 1, script);
    const auto shown = messages(script);
    ASSERT_EQ(shown.size(), 3u);
    const QString text = shown[2].text;
    const QString line = QStringLiteral("    plot \"%1\" of project \"Gone22\": 1 row, the project has no plot of that number");
    for (const QString& told : {line.arg(composed) + QStringLiteral(" (number spelled U+00D6 U+0039)"),
                                line.arg(parts) + QStringLiteral(" (number spelled U+004F U+0308 U+0039)"),
                                line.arg("Z9") + QStringLiteral(" (number spelled U+005A U+0039)"),
                                line.arg(hidden) + QStringLiteral(" (number spelled U+005A U+200B U+0039)"),
                                line.arg("Y9") + QLatin1Char('\n')})
        EXPECT_TRUE(text.contains(told)) << told.toStdString() << "\nin: " << text.toStdString();
}

// Plots whose numbers show nothing ("", blanks, a character that shows
// nothing) arrive apart, each with its rows: one stored empty, the others
// kept as stored, as an older file's twins are, and the import's question
// names each by its place.
TEST_F(Release22PlotKeys, PlotsWhoseNumbersShowNothingArriveApartWithTheirRows)
{
    const QStringList numbers = {QString(), QStringLiteral("  "), QStringLiteral(u"\u200B")};
    ui::TestScript script;
    const QString finalLabel = importToTheEnd([&](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Blank22"}});
        for (const QString& number : numbers) addRelease22Plot(db, "Blank22", number, {{"Elevation", "high"}});
        int tree = 0;
        for (const QString& number : numbers)
            AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", "Blank22"}, {"Plotnumber", number}, {"TreeNUM", ++tree}});
    }, 1, script);
    // An elevation in words is no number: left empty, and said.
    EXPECT_EQ(finalLabel, QStringLiteral("Import has ended with 3 values left empty, as listed."));
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(texts(*gUserDatabase, "SELECT '[' || d.PlotNumber || ']:' || group_concat(m.TreeNUM) FROM tblPlotData d LEFT JOIN "
                                    "tblMensuration m USING (PlotID) GROUP BY d.PlotID ORDER BY d.PlotID"),
              QStringList({"[]:1", "[  ]:2", QStringLiteral(u"[\u200B]:3")}));
    const auto shown = messages(script);
    ASSERT_EQ(shown.size(), 3u);
    for (int place = 1; place <= 3; ++place) {
        const QString named = QStringLiteral("plot \"%1\" (Long Form, Plot %2 of 3) of project \"Blank22\"")
                                  .arg(numbers[place - 1])
                                  .arg(place);
        EXPECT_TRUE(shown[2].text.contains(named)) << named.toStdString() << "\nin: " << shown[2].text.toStdString();
    }
}

// Twins the rule reads alike, "\u00C41" composed and written as its parts,
// and "P3" beside "p3": a child row spelled with a character that shows
// nothing (a zero-width space, a soft hyphen, ahead of it or inside) goes to
// the twin it spells once that character is set aside, its letters as
// written; a value it leaves empty is named with the plot the row reached,
// by its number and place.
TEST_F(Release22PlotKeys, AChildSpelledWithWhatShowsNothingGoesToTheTwinItSpells)
{
    const QString composed = QStringLiteral(u"\u00C41"), parts = QStringLiteral(u"A\u03081");
    const struct {
        QString spelled;
        QString reaches;  // "" where it is to be named instead
    } cases[] = {
        {QStringLiteral(u"A\u0308\u200B1"), parts},     {QStringLiteral(u"\u200BA\u03081"), parts},
        {QStringLiteral(u"A\u0308\u00AD1"), parts},     {QStringLiteral(u"A\u03081\u200B"), parts},
        {parts, parts},                                 {QStringLiteral(u"\u00C4\u200B1"), composed},
        {QStringLiteral(u"\u00AD\u00C41"), composed},   {composed, composed},
        {QStringLiteral(u"a\u0308\u200B1"), QString()},  // "\u00E41": both fit, neither is spelled so
        {QStringLiteral(u"P3\u200B"), QStringLiteral("P3")},
        {QStringLiteral(u"\u00ADp3"), QStringLiteral("p3")},
    };
    ui::TestScript script;
    const QString finalLabel = importToTheEnd([&](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Spell22"}});
        for (const QString& plot : {composed, parts, QStringLiteral("P3"), QStringLiteral("p3")})
            addRelease22Plot(db, "Spell22", plot);
        int tree = 0;
        for (const auto& c : cases)
            AddRelease22Row(db, "EntryDat_Mensuration",
                            {{"ProjectName", "Spell22"}, {"Plotnumber", c.spelled}, {"TreeNUM", ++tree}, {"DBH", 10}});
        // A diameter in words is none: left empty, each named by the plot
        // its row reached.
        for (const int c : {0, 6, 9})
            AddRelease22Row(db, "EntryDat_Mensuration",
                            {{"ProjectName", "Spell22"}, {"Plotnumber", cases[c].spelled}, {"TreeNUM", 100 + c}, {"DBH", "wide"}});
    }, 1, script);
    EXPECT_EQ(finalLabel, QStringLiteral("Import has ended with 1 row of the file left out and 3 values left empty, as listed."));
    ASSERT_TRUE(gUserDatabase);
    QStringList expected;
    int tree = 0;
    for (const auto& c : cases) {
        ++tree;
        if (!c.reaches.isEmpty()) expected << QStringLiteral("%1:%2").arg(c.reaches).arg(tree);
    }
    for (const int c : {0, 6, 9}) expected << QStringLiteral("%1:%2").arg(cases[c].reaches).arg(100 + c);
    QStringList arrived;
    for (const QString& row : texts(*gUserDatabase, "SELECT d.PlotNumber || ':' || m.TreeNUM FROM tblMensuration m JOIN "
                                                    "tblPlotData d USING (PlotID) ORDER BY m.TreeNUM"))
        arrived << row;
    for (qsizetype i = 0; i < std::max(arrived.size(), expected.size()); ++i)
        EXPECT_EQ(CodePoints(arrived.value(i)).toStdString(), CodePoints(expected.value(i)).toStdString())
            << "row " << i << ": " << arrived.value(i).toStdString();

    const auto shown = messages(script);
    ASSERT_EQ(shown.size(), 3u);
    const QString text = shown[2].text;
    const QString place = QStringLiteral("plot \"%1\" (Long Form, Plot %2 of 4) of project \"Spell22\"");
    EXPECT_TRUE(text.contains(QStringLiteral("    DBH: 3 (%1, %2, %3)")
                                  .arg(place.arg(parts).arg(2), place.arg(composed).arg(1), place.arg("P3").arg(3))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("    plot \"%1\" of project \"Spell22\": 1 row, its number fits 2 plots of the "
                                             "project\n")
                                  .arg(cases[8].spelled)))
        << text.toStdString();
}
