// The merge dialog inside the real program: opened with the project
// manager's "&Merge 2 Projects", driven with keys, its messages scripted, the
// database read back afterwards.
#include "ManagerFixture.h"
#include "ProjectTreeFixture.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "projects/Merge.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/QueryPlans.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

using namespace kalto;
using namespace kalto::test;

namespace {

// Projects A ("Alpha", site-index, stem analysis, dated) and B ("B'eta")
// share the plot number P1 (in other letters, and with a blank after it in
// B as an earlier entry left it); "Gamma" shares none.
class MergeDialog : public ProgramOnDatabase {
protected:
    void SetUp() override
    {
        ProgramOnDatabase::SetUp();
        path = install.newUserDatabase(QStringLiteral("merge.mdb"));
        const db::DatabasePtr db = db::Database::open(path);
        a = addProject(*db, "Alpha", 1, true, "2018-05-06");
        addPlot(*db, a, "P1", false, 10);
        addPlot(*db, a, "P2", true, 20);
        addPlot(*db, a, "P4", false, 25);
        b = addProject(*db, "B'eta");
        addPlot(*db, b, "p1 ", false, 30);
        addPlot(*db, b, "P3", true, 40);
        gamma = addProject(*db, "Gamma");
        addPlot(*db, gamma, "G1", false, 50);
        for (const auto& [form, status] : std::vector<std::pair<QString, int>>{{"Site", 1}, {"Soil", 1}, {"CWD", 1}, {"Veg", 0}})
            addValidation(*db, a, form, status);
        for (const auto& [form, status] : std::vector<std::pair<QString, int>>{{"Site", 1}, {"Soil", 0}, {"Veg", 1}, {"WHA", 1}})
            addValidation(*db, b, form, status);
    }
    void inMergeDialog(frmProjectManager* manager, std::function<void(frmMerge&)> drive)
    {
        inModalWindow<frmMerge>(manager, Qt::Key_M, std::move(drive));  // "&Merge 2 Projects"
    }

    qint64 a = 0;
    qint64 b = 0;
    qint64 gamma = 0;
};

void choose(frmMerge& d, const QString& projectA, const QString& projectB)
{
    typeInto(d.SSDBCombo1(0)->lineEdit(), projectA);
    typeInto(d.SSDBCombo1(1)->lineEdit(), projectB);
}

QStringList gridRows(const ui::DataGrid* grid)
{
    QStringList rows;
    for (int r = 0; r < grid->rows(); ++r)
        rows << grid->cellText(r, 0);
    return rows;
}

QStringList validationRows(db::Database& db, qint64 project)
{
    QStringList rows;
    for (const auto& row : db.query("SELECT Form, Status FROM tblValidation WHERE ProjectID = ? ORDER BY Form", {project}))
        rows << row[0].toString() + "=" + row[1].toString();
    return rows;
}

const QString kDuplicates = "There are duplicate Plot Numbers you may continue but the duplicates will not be merged.";
const QString kNoDuplicates = "There are no duplicate Plot Numbers.";

}  // namespace

TEST_F(MergeDialog, TestThenMergeMakesANewProjectOfAllOfAAndTheRestOfB)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    const QStringList contentA = projectContent(*gUserDatabase, a);
    const QStringList contentB = projectContent(*gUserDatabase, b);
    const QString name = "Merged_O'Neil_20chrs";  // 20 characters, the most a name may have
    ASSERT_EQ(name.size(), 20);

    ui::TestScript script;
    for (int i = 0; i < 11; ++i)
        script.answerMsgBox(ui::vbOK);
    inMergeDialog(manager, [&](frmMerge& d) {
        EXPECT_EQ(d.windowTitle(), "Merge 2 Projects");
        EXPECT_TRUE(LayoutFits(&d));
        saveScreenshot(&d, "frmMerge");
        EXPECT_FALSE(d.cmdMerge()->isEnabled()) << "no merge before a test";
        QStringList listed;
        for (int r = 0; r < d.SSDBCombo1(0)->rows(); ++r)
            listed << d.SSDBCombo1(0)->list().value(r);
        EXPECT_EQ(listed, QStringList({"Alpha", "B'eta", "Gamma"}));

        pressAccessKey(&d, Qt::Key_T);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please choose both Project to be Merged.");
        EXPECT_FALSE(d.cmdMerge()->isEnabled());

        choose(d, "Alpha", "B'eta");
        pressAccessKey(&d, Qt::Key_T);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text, kDuplicates);
        EXPECT_EQ(script.shown()[1].icon, 0);
        EXPECT_EQ(gridRows(d.SSDBGrid1()), QStringList({"P1"}));
        EXPECT_TRUE(d.cmdMerge()->isEnabled());

        // Another B needs another test.
        typeInto(d.SSDBCombo1(1)->lineEdit(), "Gamma");
        EXPECT_FALSE(d.cmdMerge()->isEnabled());
        EXPECT_FALSE(d.SSDBGrid1()->isEnabled());
        EXPECT_EQ(d.SSDBGrid1()->rows(), 0);
        typeInto(d.SSDBCombo1(1)->lineEdit(), "B'eta");
        pressAccessKey(&d, Qt::Key_T);
        ASSERT_EQ(script.shown().size(), 3u);

        struct Refusal {
            QString typed;
            QString message;
        };
        const Refusal refusals[] = {
            {"", "Please choose a new Project Name."},
            {name + "X", "Please limit your Project Name to a maximum of 20 characters."},
            {"gAMMA", "Project Name already exists. Please choose a new Project Name."},
            // The blanks around a name are no part of it.
            {"   ", "Please choose a new Project Name."},
            {" gamma  ", "Project Name already exists. Please choose a new Project Name."},
            // Nor are the format characters a paste brings along.
            {"\u200BGamma\u2060", "Project Name already exists. Please choose a new Project Name."},
        };
        const StatementLog statements(*gUserDatabase);
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.typed.toStdString());
            const std::size_t before = script.shown().size();
            typeInto(d.Text1(), r.typed);
            pressAccessKey(&d, Qt::Key_M);
            ASSERT_EQ(script.shown().size(), before + 1);
            EXPECT_EQ(script.shown().back().text, r.message);
            EXPECT_EQ(QApplication::focusWidget(), d.Text1());
        }

        typeInto(d.Text1(), "  " + name + " ");
        pressAccessKey(&d, Qt::Key_M);
        ASSERT_EQ(script.shown().size(), 10u);
        EXPECT_EQ(script.shown()[9].text, "Merge complete.");
        EXPECT_TRUE(d.lblGauge()->text().isEmpty());
        // The same name again is a name in use.
        pressAccessKey(&d, Qt::Key_M);
        ASSERT_EQ(script.shown().size(), 11u);
        EXPECT_EQ(script.shown()[10].text, "Project Name already exists. Please choose a new Project Name.");
        EXPECT_EQ(KeyLookupsNotIndexed(*gUserDatabase, statements.statements()).join("\n").toStdString(), "");
        pressReturn(&d);
    });
    EXPECT_EQ(script.failures(), 0);
    EXPECT_EQ(listed(manager), QStringList({"Alpha (Stem Analysis)", "B'eta", "Gamma", name + " (Stem Analysis)"}));

    db::Database& db = *gUserDatabase;
    const auto made = db.query("SELECT ProjectID, ProjectType, StemAnalysis, ProjectDate FROM tblProjectManager "
                               "WHERE ProjectName = ?", {name});
    ASSERT_EQ(made.size(), 1u);
    const qint64 merged = made[0][0].toLongLong();
    EXPECT_EQ(made[0][1].toInt(), 0) << "an ordinary project";
    EXPECT_EQ(made[0][2].toInt(), -1) << "A's stem analysis";
    EXPECT_EQ(made[0][3].toString(), "2018-05-06") << "A's date";
    QStringList expected = contentA + projectContent(db, b, {"P3"});
    expected.sort();
    EXPECT_EQ(projectContent(db, merged), expected) << "A's plots and B's that A has no number of, whole";
    EXPECT_EQ(projectContent(db, a), contentA);
    EXPECT_EQ(projectContent(db, b), contentB);
    EXPECT_EQ(validationRows(db, merged), QStringList({"CWD=0", "Site=1", "Soil=0", "Veg=0", "WHA=0"}))
        << "ON only where ON in both";
}

TEST_F(MergeDialog, TheTestListsTheDuplicatesOfEachPairAndAProjectIsNeverMergedWithItself)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    // A plot without a number, with rows in every child table: a duplicate
    // of itself like any other where A is copied whole.
    const qint64 numberless = addPlot(*gUserDatabase, a, "N", false, 60);
    gUserDatabase->execute("UPDATE tblPlotData SET PlotNumber = NULL WHERE PlotID = ?", {numberless});
    const QStringList contentA = projectContent(*gUserDatabase, a);
    const auto rowCounts = [](qint64 project) {
        const QString plots = "SELECT PlotID FROM tblPlotData WHERE ProjectID = ?";
        const QString layers = "SELECT VegLayerID FROM tblVegLayer WHERE PlotID IN (" + plots + ")";
        const QString species = "SELECT VegSpeciesID FROM tblVegSpecies WHERE VegLayerID IN (" + layers + ")";
        std::vector<std::pair<QString, QString>> tables = {{"tblPlotData", "ProjectID = ?"},
                                                           {"tblVegLayer", "PlotID IN (" + plots + ")"},
                                                           {"tblVegSpecies", "VegLayerID IN (" + layers + ")"},
                                                           {"tblVegExtraInfo", "VegSpeciesID IN (" + species + ")"}};
        for (const QString& table : kPlotChildTables)
            tables.push_back({table, "PlotID IN (" + plots + ")"});
        QStringList counts;
        for (const auto& [table, where] : tables)
            counts << table + "=" +
                          gUserDatabase->scalar("SELECT count(*) FROM " + table + " WHERE " + where, {project}).toString();
        return counts;
    };
    const QStringList countsA = rowCounts(a);
    struct Case {
        QString projectA, projectB;
        QString message;
        QStringList duplicates;
        bool mayMerge = true;
    };
    const QString chooseBoth = "Please choose both Project to be Merged.";
    const Case cases[] = {
        // Typed text that only begins a listed name chooses no project.
        {"Alph", "B'eta", chooseBoth, {}, false},
        {"Alpha", "Gam", chooseBoth, {}, false},
        {"Gamma", "B'eta", kNoDuplicates, {}},
        {"Alpha", "alpha", "Project A and Project B are one project: Alpha, Project 1 of 3. A project cannot be "
                           "merged with itself: please choose two different projects.", {}, false},
        {"Alpha", "Gamma", kNoDuplicates, {}},
    };
    ui::TestScript script;
    for (std::size_t i = 0; i < std::size(cases) + 1; ++i)
        script.answerMsgBox(ui::vbOK);
    inMergeDialog(manager, [&](frmMerge& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE((c.projectA + "+" + c.projectB).toStdString());
            const std::size_t before = script.shown().size();
            choose(d, c.projectA, c.projectB);
            pressAccessKey(&d, Qt::Key_T);
            ASSERT_EQ(script.shown().size(), before + 1);
            EXPECT_EQ(script.shown().back().text, c.message);
            EXPECT_EQ(d.SSDBCombo1(0)->text(), c.projectA);
            QStringList duplicates = gridRows(d.SSDBGrid1());
            duplicates.sort();  // in the order the database reads them
            EXPECT_EQ(duplicates, c.duplicates);
            EXPECT_EQ(d.cmdMerge()->isEnabled(), c.mayMerge);
        }
        typeInto(d.Text1(), "AA");
        pressAccessKey(&d, Qt::Key_M);
        EXPECT_EQ(script.shown().back().text, "Merge complete.");
        d.close();
    });
    const qint64 merged = gUserDatabase->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'AA'").toLongLong();
    ASSERT_NE(merged, 0);
    QStringList expected = contentA + projectContent(*gUserDatabase, gamma);
    expected.sort();
    EXPECT_EQ(projectContent(*gUserDatabase, merged), expected);
    EXPECT_EQ(validationRows(*gUserDatabase, merged), QStringList({"CWD=0", "Site=0", "Soil=0", "Veg=0"}));
    EXPECT_TRUE(listed(manager).contains("AA (Stem Analysis)")) << "closing the window lists it too";

    // Beneath the window, A merged with itself is a copy of A (a bench grows
    // its files so): every plot of A once, with its rows.
    QStringList duplicates = DuplicatePlotNumbers(*gUserDatabase, a, a);
    duplicates.sort();
    EXPECT_EQ(duplicates, QStringList({"", "P1", "P2", "P4"}));
    const qint64 copy = MergeProjects(*gUserDatabase, a, a, "A2");
    EXPECT_EQ(projectContent(*gUserDatabase, copy), contentA);
    EXPECT_EQ(rowCounts(copy), countsA) << "every plot of A once, with its rows";
    EXPECT_EQ(validationRows(*gUserDatabase, copy), QStringList({"CWD=1", "Site=1", "Soil=1", "Veg=0"}));
}

TEST_F(MergeDialog, AMergeWhoseRowIsRefusedLeavesTheFileAsItWasAndNamesTheTable)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    // Every tree of a plot made from now on is refused (a rule of the open
    // connection: a file holding it would not be opened).
    gUserDatabase->execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.tblMensuration WHEN NEW.PlotID > %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'This tree is refused.'); END")
                               .arg(gUserDatabase->scalar("SELECT max(PlotID) FROM tblPlotData").toLongLong()));
    QByteArray before;
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    inMergeDialog(manager, [&](frmMerge& d) {
        choose(d, "Alpha", "B'eta");
        pressAccessKey(&d, Qt::Key_T);
        typeInto(d.Text1(), "AB");
        before = fileHash(path);
        pressAccessKey(&d, Qt::Key_M);
        EXPECT_TRUE(d.lblGauge()->text().isEmpty());
        pressReturn(&d);
    });
    ASSERT_EQ(script.shown().size(), 2u);
    const ui::ShownBox& failure = script.shown()[1];
    EXPECT_EQ(failure.text, "The projects could not be merged: the rows for tblMensuration could not be copied. "
                            "Nothing was changed.\n\nThis tree is refused.");
    EXPECT_EQ(failure.icon, ui::vbExclamation);
    EXPECT_EQ(fileHash(path), before) << "the file is byte for byte as it was";
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager WHERE ProjectName = 'AB'").toInt(), 0);
    EXPECT_FALSE(listed(manager).contains("AB"));
}

// The plots keep terrain subtype codes whose meaning is in their project's
// lists: the merged project carries A's lists and agency, and says so where
// B's differ.
TEST_F(MergeDialog, TheNewProjectCarriesTheSubtypeListsAndAgencyAndSaysWhereBDiffers)
{
    {
        const db::DatabasePtr db = db::Database::open(path);
        db->execute("UPDATE tblProjectManager SET Agency = 'MOF', TerrainSubTypeList = '1~Gullies', "
                    "TerrainSubTypeListNonGeo = '2~Boulders' WHERE ProjectID IN (?, ?)",
                    {a, b});
        db->execute("UPDATE tblProjectManager SET Agency = 'MOE', TerrainSubTypeList = '1~Rills' WHERE ProjectID = ?", {b});
    }
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    ui::TestScript script;
    for (int i = 0; i < 2; ++i)
        script.answerMsgBox(ui::vbOK);
    inMergeDialog(manager, [&](frmMerge& d) {
        choose(d, "Alpha", "B'eta");
        pressAccessKey(&d, Qt::Key_T);
        typeInto(d.Text1(), "Both");
        pressAccessKey(&d, Qt::Key_M);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text,
                  "Merge complete.\n\nThe two projects differ in their agency, process subtype list; the new project has "
                  "those of Project A.");
        pressReturn(&d);
    });
    const auto made = gUserDatabase->query("SELECT Agency, TerrainSubTypeList, TerrainSubTypeListNonGeo FROM tblProjectManager "
                                           "WHERE ProjectName = 'Both'");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0][0].toString(), "MOF");
    EXPECT_EQ(made[0][1].toString(), "1~Gullies");
    EXPECT_EQ(made[0][2].toString(), "2~Boulders") << "the same in both";

    // Where A and B agree nothing more is said.
    QStringList differing{"stale"};
    gUserDatabase->execute("UPDATE tblProjectManager SET Agency = 'MOF', TerrainSubTypeList = '1~Gullies' WHERE ProjectID = ?",
                           {b});
    const qint64 again = MergeProjects(*gUserDatabase, a, b, "Again", {}, &differing);
    EXPECT_TRUE(differing.isEmpty()) << differing.join(",").toStdString();
    EXPECT_EQ(gUserDatabase->scalar("SELECT Agency || TerrainSubTypeList FROM tblProjectManager WHERE ProjectID = ?", {again})
                  .toString(),
              "MOF1~Gullies");
}

// A file that cannot be written keeps its numbers as stored, A's twin of P1
// too: the Test lists every pair the merge would leave out, as on any file,
// writing nothing; the merge is refused in plain words, and nothing of the
// file changes.
TEST_F(MergeDialog, OnAFileThatCannotBeWrittenTheTestListsEveryPairAndTheMergeIsRefused)
{
    {
        const db::DatabasePtr db = db::Database::open(path);
        addPlot(*db, a, QStringLiteral("p1\u200B"), false, 60);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QByteArray before = fileHash(path);
    MdiForm& w = start();
    letTimerRun();
    const std::vector<ui::ShownBox> opening = openThroughTheMenu(w, path, 1);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_TRUE(opening[0].text.contains("is read-only")) << opening[0].text.toStdString();
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_TRUE(manager && manager->isVisible());
    QApplication::setActiveWindow(main.get());
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    inMergeDialog(manager, [&](frmMerge& d) {
        choose(d, "Alpha", "B'eta");
        pressAccessKey(&d, Qt::Key_T);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, kDuplicates);
        QStringList duplicates = gridRows(d.SSDBGrid1());
        duplicates.sort();
        EXPECT_EQ(duplicates, QStringList({"P1", "p1\u200B"}));
        typeInto(d.Text1(), "AB");
        pressAccessKey(&d, Qt::Key_M);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[1].text.startsWith("The projects could not be merged. Nothing was changed."))
            << script.shown()[1].text.toStdString();
        EXPECT_TRUE(script.shown()[1].text.contains("read-only")) << script.shown()[1].text.toStdString();
        d.close();
    });
    main.reset();
    EXPECT_EQ(fileHash(path), before) << "nothing of the file changed";
    ::chmod(QFile::encodeName(path).constData(), 0644);
}
