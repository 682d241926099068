// The split window inside the real program: opened with the project
// manager's "&Split Project" on the chosen project, driven with keys, menus
// and clicks, its messages scripted, the database read back afterwards.
#include "ManagerFixture.h"
#include "support/ModalDialog.h"
#include "ProjectTreeFixture.h"
#include "platform/ui/DataGrid.h"
#include "projects/Split.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/QueryPlans.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

// "Src O'Brien" (site-index, stem analysis): full plots F1, F2 and ground
// inspection plots G1, G2, classified in several ways; "Existing" has one plot.
class SplitWindow : public ProgramOnDatabase {
protected:
    // The database is filled before the program opens it, so each test starts from the same six
    // stored facts: two projects, their plots, and the source's agency, subtype lists and
    // validation rows. The ids are kept in members because the later queries need them.
    void SetUp() override
    {
        ProgramOnDatabase::SetUp();
        path = install.newUserDatabase(QStringLiteral("split.mdb"));
        const db::DatabasePtr db = db::Database::open(path);
        existing = addProject(*db, "Existing");
        addPlot(*db, existing, "E1", false, 5, {{"Zone", "IDF"}, {"SubZone", "dk"}, {"SiteSeries", "03"}});
        source = addProject(*db, "Src O'Brien", 1, true, "2017-08-09");
        // These three fields are given values here so that the split test can find the same values
        // in the rows of the new projects.
        db->execute("UPDATE tblProjectManager SET Agency = 'MOF', TerrainSubTypeList = '1~Gullies', "
                    "TerrainSubTypeListNonGeo = '2~Boulders' WHERE ProjectID = ?",
                    {source});
        // The four plots cover the ways a unit can be put together: complete (F1), site series
        // empty (F2), site series null (G1) and zone null (G2). The boolean decides the side that
        // auto-separate gives a plot: false goes left, true goes right.
        addPlot(*db, source, "F1", false, 10, {{"Zone", "ABC"}, {"SubZone", "xy1"}, {"SiteSeries", "01"}});
        addPlot(*db, source, "F2", false, 20, {{"Zone", "ABC"}, {"SubZone", "xy1"}, {"SiteSeries", ""}});
        addPlot(*db, source, "G1", true, 30, {{"Zone", "ABC"}, {"SubZone", "xy2"}, {"SiteSeries", QVariant()}});
        addPlot(*db, source, "G2", true, 40, {{"Zone", QVariant()}, {"SubZone", "mk"}, {"SiteSeries", "02"}});
        // One status is 1 and the other 0, so a copy that lost or levelled the status would not
        // read back as "Site=1,Soil=0".
        addValidation(*db, source, "Site", 1);
        addValidation(*db, source, "Soil", 0);
    }
    // Chooses the source in the list and runs `drive` on the split window.
    void inSplitWindow(frmProjectManager* manager, std::function<void(frmSplit&)> drive)
    {
        // The list shows the project type behind the name, so the match is on the complete line,
        // suffix included.
        const auto found = projectList(manager)->findItems("Src O'Brien (Stem Analysis)", Qt::MatchExactly);
        // A failed ASSERT returns from this helper alone: `drive` is not run, but the calling test
        // carries on. What a test collects inside `drive` may therefore be empty and has to be
        // checked before it is indexed.
        ASSERT_EQ(found.size(), 1);
        projectList(manager)->setCurrentItem(found.first());
        inModalWindow<frmSplit>(manager, Qt::Key_S, std::move(drive));  // "&Split Project"
    }

    qint64 existing = 0;
    qint64 source = 0;
};

// Reads the numbers in the order the rows are displayed, so comparing the result checks both which
// plots a list holds and how they are sorted.
QStringList plotNumbers(const ui::DataGrid* grid)
{
    QStringList numbers;
    for (int r = 0; r < grid->rows(); ++r)
        numbers << grid->column("PlotNumber")->cellText(r);
    return numbers;
}

// A menu of the window's menu bar opened by its access key, then an item by its own.
void chooseFromMenu(frmSplit& w, Qt::Key menu, std::initializer_list<Qt::Key> items)
{
    // The access key goes to the window and opens the menu; the item keys after it go to whichever
    // popup is active at that moment.
    pressAccessKey(&w, menu);
    for (Qt::Key item : items) {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, kalto::test::kStateBoundMs));
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClick(popup, item);
        // An item before the last one opens a submenu. The next key must wait until another popup
        // has become active, or it would be sent to the parent menu. After the last item there is
        // nothing more to wait for.
        if (item != *(items.end() - 1)) {
            ASSERT_TRUE(QTest::qWaitFor([popup] { return QApplication::activePopupWidget() != popup; }, kalto::test::kStateBoundMs));
        }
    }
}

// A click on a row's record selector, with the keys held.
void clickSelector(ui::DataGrid* grid, int row, Qt::KeyboardModifiers keys = {})
{
    // The record selectors are the table's vertical header, and the click position is in that
    // header's viewport. The section position already allows for scrolling: with rows 20 pixels
    // high and no scrolling, row 1 is clicked at y = 20 + 10 = 30.
    QHeaderView* selectors = grid->view()->verticalHeader();
    const QPoint at(selectors->width() / 2, selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2);
    QTest::mouseClick(selectors->viewport(), Qt::LeftButton, keys, at);
}

}  // namespace

TEST_F(SplitWindow, OpeningListsEveryPlotLeftWithItsUnitAndThePlotsCanBeSharedOut)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    ui::TestScript script;
    // The answers are used in order: No refuses the first auto-separate, Yes accepts the second,
    // and the last Yes confirms the reload.
    script.answerMsgBox(ui::vbNo).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes);
    inSplitWindow(manager, [&](frmSplit& w) {
        EXPECT_EQ(w.windowTitle(), "Split a Project");
        EXPECT_TRUE(LayoutFits(&w));
        saveScreenshot(&w, "frmSplit");
        EXPECT_EQ(w.lblProjectName()->text(), "Src O'Brien");
        // The units sort as "ABCxy1" (F2), "ABCxy1/01" (F1), "ABCxy2" (G1), "mk/02" (G2), which is
        // why F2 comes before F1.
        EXPECT_EQ(plotNumbers(w.SSDBGrid1(0)), QStringList({"F2", "F1", "G1", "G2"})) << "by unit, every plot";
        EXPECT_EQ(w.SSDBGrid1(1)->rows(), 0);
        EXPECT_EQ(w.SSDBGrid1(0)->caption(), "Delete all unwanted Plots ( 4 Plots )");
        EXPECT_EQ(w.SSDBGrid1(1)->caption(), "Delete all unwanted Plots ( 0 Plots )");
        EXPECT_FALSE(w.SSDBGrid1(0)->column("PlotID")->visible());

        // Tools > Auto-separate, refused, then accepted.
        chooseFromMenu(w, Qt::Key_T, {Qt::Key_A});
        EXPECT_EQ(plotNumbers(w.SSDBGrid1(1)), QStringList());
        chooseFromMenu(w, Qt::Key_T, {Qt::Key_A});
        // Both boxes must be there before they are indexed. The refused attempt counts as well,
        // since it was asked the same question.
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].title, "Auto-Separate KALTO & ORLANTI");
        EXPECT_EQ(script.shown()[0].text,
                  "This action will repopulate both grids.  The left grid will contain KALTO plots and the right grid "
                  "will contain ORLANTI plots.  Any changes made to the contents of either grid will be lost.\n\n"
                  "Are you sure you wish to continue?");
        EXPECT_EQ(script.shown()[0].buttons, ui::vbYesNo);
        EXPECT_EQ(plotNumbers(w.SSDBGrid1(0)), QStringList({"F2", "F1"}));
        EXPECT_EQ(plotNumbers(w.SSDBGrid1(1)), QStringList({"G1", "G2"}));
        // Auto-separate also fills in both project names, replacing the need to type them, and
        // leaves the focus in the first name box.
        EXPECT_EQ(w.Text1(0)->text(), "KALTO_Plots");
        EXPECT_EQ(w.Text1(1)->text(), "ORLANTI_Plots");
        EXPECT_EQ(QApplication::focusWidget(), w.Text1(0));

        // Sorted descending by plot number, both lists.
        chooseFromMenu(w, Qt::Key_T, {Qt::Key_S, Qt::Key_D, Qt::Key_P});
        EXPECT_TRUE(w.sortItem(true, 1)->isChecked());
        EXPECT_FALSE(w.sortItem(false, 0)->isChecked());
        // F2 before F1 is also the order by unit, so the left list would look the same unsorted.
        // The right list, turned from G1, G2 to G2, G1, is what proves the sort.
        EXPECT_EQ(plotNumbers(w.SSDBGrid1(0)), QStringList({"F2", "F1"}));
        EXPECT_EQ(plotNumbers(w.SSDBGrid1(1)), QStringList({"G2", "G1"}));

        // "=>" with nothing chosen moves nothing; two rows chosen with Shift go over.
        QTest::mouseClick(w.Command2(), Qt::LeftButton);
        EXPECT_EQ(w.SSDBGrid1(1)->rows(), 2);
        clickSelector(w.SSDBGrid1(0), 0);
        clickSelector(w.SSDBGrid1(0), 1, Qt::ShiftModifier);
        QTest::mouseClick(w.Command2(), Qt::LeftButton);
        EXPECT_EQ(plotNumbers(w.SSDBGrid1(1)), QStringList({"G2", "G1", "F2", "F1"}));
        EXPECT_EQ(w.SSDBGrid1(0)->caption(), "Delete all unwanted Plots ( 0 Plots )");
        // Row 1 of the right list is G1 under the descending order, so that is the plot which goes
        // back.
        clickSelector(w.SSDBGrid1(1), 1);
        QTest::mouseClick(w.Command1(), Qt::LeftButton);
        EXPECT_EQ(plotNumbers(w.SSDBGrid1(0)), QStringList({"G1"}));
        EXPECT_EQ(plotNumbers(w.SSDBGrid1(1)), QStringList({"G2", "F2", "F1"}));

        // Tools > Reload: every plot back to the left, the names stay.
        chooseFromMenu(w, Qt::Key_T, {Qt::Key_L});
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(script.shown()[2].title, "Reload Grids");
        EXPECT_EQ(script.shown()[2].text,
                  "This action will repopulate the left grid and clear the right grid.\n\nAre you sure you wish to continue?");
        // The chosen order outlasts the reload: by unit the list would read F2, F1, G1, G2 again,
        // as it did on opening.
        EXPECT_EQ(plotNumbers(w.SSDBGrid1(0)), QStringList({"G2", "G1", "F2", "F1"}));
        EXPECT_EQ(w.SSDBGrid1(1)->rows(), 0);
        EXPECT_EQ(w.Text1(0)->text(), "KALTO_Plots");
        // Return ends the modal window without splitting; until it closes, control does not come
        // back to the test.
        pressReturn(&w);
    });
    EXPECT_EQ(script.failures(), 0);

    struct Unit {
        const char* plot;
        const char* unit;
    };
    // A unit is zone and subzone joined, followed by a slash and the site series when there is
    // one. F2's empty and G1's null series both leave the slash out, and G2's null zone leaves
    // just "mk/02". E1 belongs to the other project, and its stored unit must be right too.
    const Unit units[] = {{"F1", "ABCxy1/01"}, {"F2", "ABCxy1"}, {"G1", "ABCxy2"}, {"G2", "mk/02"}, {"E1", "IDFdk/03"}};
    for (const Unit& u : units)
        EXPECT_EQ(gUserDatabase->scalar("SELECT QELUnit FROM tblPlotData WHERE PlotNumber = ?", {u.plot}).toString(), u.unit)
            << u.plot;
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 2) << "nothing split";
}

// Each list reads the rows it shows by their plots: what the engine does to
// show a row far down a list, in the order of units or of plot numbers, stays
// what a screen needs when the project holds four times the plots.
TEST_F(SplitWindow, ARowFarDownAListCostsAScreenWhateverThePlots)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    const auto grow = [&](int plots) {
        db::Transaction t(*gUserDatabase);
        // Taking the next free PlotID as the start of the numbering keeps the plot numbers of a
        // second call apart from those of the first.
        const qint64 first = gUserDatabase->scalar("SELECT max(PlotID) + 1 FROM tblPlotData").toLongLong();
        // The recursion yields i from 0 to plots - 1. Each third row gets Orlanti = -1 and the
        // others 0. Seven zones and five subzones make 35 different pairs, so many plots share a
        // unit and sorting by unit has long runs of ties.
        gUserDatabase->execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                               "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Zone, SubZone) "
                               "SELECT ?, 'N' || (? + i), -(i % 3 = 0), 'Z' || (i % 7), 'x' || (i % 5) FROM n",
                               {plots, source, first});
        t.commit();
    };
    // The engine's steps for a row far down the list, by unit, then by plot
    // number downwards.
    const auto stepsFarDown = [&] {
        std::vector<qint64> steps;
        const auto farDown = [&](ui::DataGrid* grid) {
            // The first run has 1004 plots in the list and reads row 904; the second has 4004 and
            // reads row 3904. A list that walked through the rows before its target would show it
            // in the step count.
            const int far = grid->rows() - 100;
            // The row count and the column index are fetched before counting starts, so that the
            // steps measured are those of reading the cell.
            const int number = grid->column("PlotNumber")->index();
            const StatementSteps counted(*gUserDatabase);
            EXPECT_FALSE(grid->cellText(far, number).isEmpty());
            steps.push_back(counted.total());
        };
        // This runs twice, the second time after a modal window has closed. The main window is
        // made active first because the split window is opened with an access key.
        EXPECT_TRUE(kalto::test::activateWindow(main.get()));
        // A new window is opened for each measurement, so its lists are built with the plots added
        // by then.
        inSplitWindow(manager, [&](frmSplit& w) {
            farDown(w.SSDBGrid1(0));
            chooseFromMenu(w, Qt::Key_T, {Qt::Key_S, Qt::Key_D, Qt::Key_P});
            farDown(w.SSDBGrid1(0));
            pressReturn(&w);
        });
        return steps;
    };
    grow(1000);
    const std::vector<qint64> before = stepsFarDown();
    grow(3000);  // four times the plots
    const std::vector<qint64> after = stepsFarDown();
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    // The limit is one and a half times the earlier count, in whole numbers: 1001 steps would
    // allow 1001 + 500 = 1501. A cost growing with the plots would come out near four times and
    // fail.
    for (size_t order = 0; order < 2; ++order)
        EXPECT_LE(after[order], before[order] + before[order] / 2)
            << (order == 0 ? "by unit: " : "by plot number: ") << before[order] << " steps for a quarter of the plots";
}

TEST_F(SplitWindow, NamesAreCheckedThenEachNewProjectGetsACompleteCopyOfItsPlots)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    // One pair of names that must be turned down, with the box expected for it; `box` is the index
    // of the name field that has to receive the focus afterwards.
    struct Refusal {
        QString left, right;
        QString message;
        int icon;
        QString title;
        int box;
    };
    const QString information = "Information Required";
    const QString used = "Project Name Already Used";
    // The cases also fix the limits of each check: a name of blanks counts as missing, the long
    // name has 21 letters against a maximum of 20, and letter case makes no difference. The
    // message quotes the name in the case it was typed, but stripped of surrounding blanks and
    // format characters.
    const Refusal refusals[] = {
        {"", "S2", "Please make sure that both projects are given a name.", ui::vbInformation, information, 0},
        {"S1", "   ", "Please make sure that both projects are given a name.", ui::vbInformation, information, 1},
        {"S1", "ABCDEFGHIJKLMNOPQRSTU", "Please limit your Project Name to a maximum of 20 characters.", 0, ui::kAppTitle, 1},
        {"existing", "S2",
         "The project name \"existing\" already exist.  Please make sure that both project names are new.",
         ui::vbInformation, used, 0},
        {"S1", "SRC O'BRIEN",
         "The project name \"SRC O'BRIEN\" already exist.  Please make sure that both project names are new.",
         ui::vbInformation, used, 1},
        {"S1", "s1", "Please give the two new projects different names.", ui::vbInformation, used, 1},
        // The blanks around a name are no part of it.
        {" existing ", "S2",
         "The project name \"existing\" already exist.  Please make sure that both project names are new.",
         ui::vbInformation, used, 0},
        {"S1", " s1  ", "Please give the two new projects different names.", ui::vbInformation, used, 1},
        // Nor are the format characters a paste brings along.
        {"S1", "\u200BExisting\uFEFF",
         "The project name \"Existing\" already exist.  Please make sure that both project names are new.",
         ui::vbInformation, used, 1},
        {"S1\u2060", "s1\u200B", "Please give the two new projects different names.", ui::vbInformation, used, 1},
    };
    QStringList sourceContent, full, ground;
    ui::TestScript script;
    script.answerMsgBox(ui::vbYes);
    // After the Yes for auto-separate comes one OK for each of the ten refusals and one for the
    // success message, twelve answers in total.
    for (std::size_t i = 0; i < std::size(refusals) + 1; ++i)
        script.answerMsgBox(ui::vbOK);
    inSplitWindow(manager, [&](frmSplit& w) {
        // The units are rewritten on opening; the content is compared from here.
        sourceContent = projectContent(*gUserDatabase, source);
        full = projectContent(*gUserDatabase, source, {"F1", "F2"});
        ground = projectContent(*gUserDatabase, source, {"G1", "G2"});
        // This puts F1 and F2 on the left and G1 and G2 on the right. The names it fills in are
        // then overwritten by the ones under test.
        chooseFromMenu(w, Qt::Key_T, {Qt::Key_A});
        // The log begins after the auto-separate, so the index check below looks at statements
        // from the refused attempts.
        const StatementLog statements(*gUserDatabase);
        for (const Refusal& r : refusals) {
            SCOPED_TRACE((r.left + "/" + r.right).toStdString());
            typeInto(w.Text1(0), r.left);
            typeInto(w.Text1(1), r.right);
            // Comparing with the count from before shows that a refusal raises exactly one box,
            // and that the box examined is a new one.
            const std::size_t before = script.shown().size();
            pressAccessKey(&w, Qt::Key_S);
            ASSERT_EQ(script.shown().size(), before + 1);
            EXPECT_EQ(script.shown().back().text, r.message);
            EXPECT_EQ(script.shown().back().icon, r.icon);
            EXPECT_EQ(script.shown().back().title, r.title);
            EXPECT_EQ(QApplication::focusWidget(), w.Text1(r.box));
        }
        EXPECT_EQ(KeyLookupsNotIndexed(*gUserDatabase, statements.statements()).join("\n").toStdString(), "");
        typeInto(w.Text1(0), "S1");
        // The blanks typed around S2 must not reach the database: the project is later looked up
        // by the bare name.
        typeInto(w.Text1(1), "  S2 ");
        chooseFromMenu(w, Qt::Key_F, {Qt::Key_S});
        EXPECT_FALSE(w.isVisible()) << "the window closes after the split";
        // The gauge can still be read although the window is hidden. A failed split leaves it at 0
        // instead.
        EXPECT_EQ(w.Gauge1()->value(), 24);
    });
    EXPECT_EQ(script.failures(), 0);
    ASSERT_EQ(script.shown().size(), std::size(refusals) + 2);
    const ui::ShownBox& done = script.shown().back();
    EXPECT_EQ(done.text, "Project was successfully split.");
    EXPECT_EQ(done.icon, ui::vbInformation);
    EXPECT_EQ(done.title, "Splitting a Project");
    EXPECT_EQ(listed(manager), QStringList({"Existing", "Src O'Brien (Stem Analysis)", "S1 (Stem Analysis)",
                                            "S2 (Stem Analysis)"}));

    db::Database& db = *gUserDatabase;
    struct Made {
        const char* name;
        QStringList content;
    };
    // The left list becomes the first named project and the right list the second, so S1 is
    // compared with the full plots and S2 with the ground inspection plots.
    for (const Made& m : {Made{"S1", full}, Made{"S2", ground}}) {
        SCOPED_TRACE(m.name);
        const auto row = db.query("SELECT ProjectID, ProjectType, StemAnalysis, ProjectDate, Agency, TerrainSubTypeList, "
                                  "TerrainSubTypeListNonGeo FROM tblProjectManager WHERE ProjectName = ?", {m.name});
        ASSERT_EQ(row.size(), 1u);
        // The plots' terrain subtype codes keep the meaning the source's lists gave them.
        EXPECT_EQ(row[0][4].toString(), "MOF");
        EXPECT_EQ(row[0][5].toString(), "1~Gullies");
        EXPECT_EQ(row[0][6].toString(), "2~Boulders");
        EXPECT_EQ(row[0][1].toInt(), 1);
        // The flag was passed as true when the source was added; the database holds true as -1,
        // and the copy must keep that form.
        EXPECT_EQ(row[0][2].toInt(), -1);
        EXPECT_EQ(row[0][3].toString(), "2017-08-09");
        EXPECT_EQ(projectContent(db, row[0][0].toLongLong()), m.content);
        EXPECT_EQ(db.query("SELECT Form, Status FROM tblValidation WHERE ProjectID = ? ORDER BY ValidationID",
                           {row[0][0]}).size(), 2u);
        EXPECT_EQ(db.scalar("SELECT group_concat(Form || '=' || Status) FROM tblValidation WHERE ProjectID = ?",
                            {row[0][0]}).toString(), "Site=1,Soil=0");
    }
    EXPECT_EQ(projectContent(db, source), sourceContent) << "the source keeps everything";
}

TEST_F(SplitWindow, ASplitWhoseRowIsRefusedLeavesTheFileAsItWasAndNamesTheTable)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    {
        // The attributes of one value, copied, are refused (a rule of the
        // open connection: a file holding it would not be opened).
        const QString value =
            gUserDatabase->scalar("SELECT ValueCode FROM tblVegExtraInfo ORDER BY VegExtraInfoID DESC").toString();
        // The value is written into the statement's text because SQLite does not accept bound
        // parameters inside a trigger. The trigger lives in the temporary schema, hence the
        // explicit `main.` in front of the table.
        gUserDatabase->execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.tblVegExtraInfo WHEN "
                                              "NEW.ValueCode = '%1' BEGIN SELECT RAISE(ABORT, 'This attribute is refused.'); END")
                                   .arg(value));
    }
    QByteArray before;
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    inSplitWindow(manager, [&](frmSplit& w) {
        typeInto(w.Text1(0), "S1");
        typeInto(w.Text1(1), "S2");
        // The hash is taken with the window already open, because opening it rewrites the units
        // and would change the file by itself.
        before = fileHash(path);
        QTest::mouseClick(w.cmdSplit(), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible()) << "the window stays for another try";
        // The gauge is back at its start, so a second attempt would not begin from a half-filled
        // bar.
        EXPECT_EQ(w.Gauge1()->value(), 0);
        pressReturn(&w);
    });
    ASSERT_EQ(script.shown().size(), 1u);
    // The message joins two parts: the program's own sentence, naming the table whose rows failed,
    // and the text raised by the trigger.
    EXPECT_EQ(script.shown()[0].text, "The project could not be split: the rows for tblVegExtraInfo could not be copied. "
                                      "Nothing was changed.\n\nThis attribute is refused.");
    EXPECT_EQ(fileHash(path), before) << "the file is byte for byte as it was";
    // The project list must not show S1 or S2 either, so the undone split leaves no trace in the
    // manager.
    EXPECT_EQ(listed(manager), QStringList({"Existing", "Src O'Brien (Stem Analysis)"}));
}
