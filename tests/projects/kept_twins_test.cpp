// An older file, as another program (the sqlite3 shell) wrote it, whose
// twins the opening keeps as they were stored: project "Alpha " beside
// "alpha", and in "Alpha " the plots "P1 " and "p1", "R1 ", "r1" + a
// zero-width space and a no-break space + "R1"; and a project whose name is
// a lone zero-width space. Every window that looks a number or a name up
// finds every twin the lists show, and asks for the pick where what was
// typed fits more than one; the project without a name is listed in words
// that say so and is renamed and deleted like any other.
#include "EditingDialogDriving.h"

#include "forms/PlotForm.h"
#include "forms/site/SiteForm.h"
#include "platform/ui/DataGrid.h"
#include "projects/Merge.h"
#include "projects/PlotChoices.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/ShellFixture.h"
#include "support/ModalDialog.h"
#include "support/PlainConnection.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <sys/stat.h>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string str(const QString& s) { return s.toStdString(); }
std::string str(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

const QString kRule = QStringLiteral("blanks around a number, characters that cannot be seen in it, the kind of blank "
                                     "between its characters and its letter case do not tell numbers apart");

class KeptTwins : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        path = install.newUserDatabase(QStringLiteral("older.mdb"));
        PlainConnection other(path);
        ASSERT_EQ(other.run(QString::fromUtf8(
                      "INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (1, 'Alpha ', 0), "
                      "(2, 'alpha', 0), (3, '\u200B', 0);"
                      "INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (1, 1, 'P1 ', 0), "
                      "(2, 1, 'p1', 0), (3, 1, 'R1 ', 0), (4, 1, 'r1\u200B', 0), (5, 1, '\u00A0R1', 0), "
                      "(6, 1, 'P2', 0), (7, 2, 'P1', 0), (8, 3, 'N1', 0);"
                      "INSERT INTO tblMineralHorizons (PlotID, Horizon) VALUES (1, 'A'), (2, 'B'), (4, 'C'), (8, 'D');")),
                  SQLITE_OK)
            << other.error().toStdString();
    }
    void TearDown() override
    {
        main.reset();
        ForgetProjectWindows();
        ShellTest::TearDown();
    }

    frmProjectManager* startOnDatabase() { return startOn(false); }
    QListWidget* projectList(frmProjectManager* manager) { return manager->findChild<QListWidget*>(QStringLiteral("List1")); }
    QStringList listed(frmProjectManager* manager)
    {
        QStringList entries;
        for (int r = 0; r < projectList(manager)->count(); ++r)
            entries << projectList(manager)->item(r)->text();
        return entries;
    }
    site::SiteForm* openAlphaOnSite()
    {
        frmProjectManager* manager = startOnDatabase();
        if (!manager)
            return nullptr;
        manager->openProject(0);  // "Alpha ", the first in the list
        QApplication::setActiveWindow(main.get());
        QTest::mouseClick(main->cmdSite(), Qt::LeftButton);
        return qobject_cast<site::SiteForm*>(LoadedPlotForm(site::kSiteFormName));
    }
    QStringList column(const QString& sql)
    {
        QStringList values;
        for (const db::Row& row : db::Database::open(path)->query(sql))
            values << QLatin1Char('[') + row[0].toString() + QLatin1Char(']');
        return values;
    }
    QStringList plots() { return column("SELECT PlotNumber FROM tblPlotData ORDER BY PlotID"); }
    // The program started on the file, which can be written or not (it
    // then keeps its keys as stored); its project manager.
    frmProjectManager* startOn(bool readOnly)
    {
        if (::chmod(QFile::encodeName(path).constData(), readOnly ? 0444 : 0644) != 0)
            return nullptr;
        MdiForm& w = start();
        letTimerRun();
        EXPECT_EQ(openThroughTheMenu(w, path, readOnly ? 1 : 0).size(), readOnly ? 1u : 0u);
        return ProjectManagerWindow();
    }
    // The program left, to be started again.
    void leave()
    {
        main.reset();
        ForgetProjectWindows();
        ResetShellState();
    }
    QStringList projects() { return column("SELECT ProjectName FROM tblProjectManager ORDER BY ProjectID"); }

    QString path;
};

}  // namespace

// Delete Plot and Rename Plot: a number typed that fits kept twins, however
// it is typed, asks for the pick, the dialog stays and nothing changes; the
// pick then reaches the one plot.
TEST_F(KeptTwins, ANumberTypedThatFitsKeptTwinsAsksForThePick)
{
    site::SiteForm* site = openAlphaOnSite();
    ASSERT_NE(site, nullptr);
    const QStringList opened = {"[P1 ]", "[p1]", "[R1]", "[r1\u200B]", "[\u00A0R1]", "[P2]", "[P1]", "[N1]"};
    ASSERT_EQ(str(plots()), str(opened));
    const QString pick = QStringLiteral("More than one Long Form plot of this project is numbered %1 (") + kRule +
                         QStringLiteral("). Please pick the plot from the list.");
    const struct {
        const char* name;
        Qt::Key item;  // "&Delete Plot" or "&Rename Plot"
        QString typed;
        int pickedRow;  // after the request to pick
        QStringList boxes;
        QStringList after;
    } cases[] = {
        {"Delete Plot, P1", Qt::Key_D, "P1", 0,
         {pick.arg("p1"), "Are you sure you want to delete Plot Number P1  (Long Form, Plot 1 of 6)?",
          "Plot number successfully deleted."},
         {"[p1]", "[R1]", "[r1\u200B]", "[\u00A0R1]", "[P2]", "[P1]", "[N1]"}},
        {"Rename Plot, r1", Qt::Key_R, "r1", 3,
         {pick.arg("R1"), "Are you sure you want to Rename Plot Number \u00A0R1 (Long Form, Plot 4 of 5)?",
          "Plot number successfully renamed."},
         {"[p1]", "[R1]", "[r1\u200B]", "[X1]", "[P2]", "[P1]", "[N1]"}},
        {"Rename Plot, R1 with a blank of another kind", Qt::Key_R, "\u2007R\u20601 ", 1,
         {pick.arg("\u2007R\u20601 "), "Are you sure you want to Rename Plot Number R1 (Long Form, Plot 2 of 5)?",
          "Plot number successfully renamed."},
         // The twin left alone is stored as typed now.
         {"[p1]", "[X2]", "[r1]", "[X1]", "[P2]", "[P1]", "[N1]"}},
    };
    int renamed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = plots();
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        inEditingDialog([&](frmProjectEditing& d) {
            QTest::mouseClick(d.optLongForm(), Qt::LeftButton);
            typeIntoCombo(d.SSDBCombo1(), c.typed);
            if (c.item == Qt::Key_R)
                typeInto(d.Text1(), QStringLiteral("X%1").arg(++renamed));
            QTest::mouseClick(d.Command1(), Qt::LeftButton);
            ASSERT_TRUE(d.isVisible()) << "the dialog closed instead of waiting for the pick";
            EXPECT_EQ(str(plots()), str(before)) << "nothing changed yet";
            pickComboRow(d.SSDBCombo1(), c.pickedRow);
            QTest::mouseClick(d.Command1(), Qt::LeftButton);
        });
        chooseFromUtilities(*main, c.item);
        EXPECT_EQ(str(shownTexts(script)), str(c.boxes));
        EXPECT_EQ(str(plots()), str(c.after));
    }
    EXPECT_EQ(db::Database::open(path)->scalar("SELECT count(*) FROM tblMineralHorizons").toInt(), 3)
        << "the deleted plot's row went with it, and only that";
}

// Twins an older file keeps that a control character or a character drawn
// as a blank alone tells apart ("P1" and "P", U+0001, "1"; "P 2" and "P",
// braille pattern blank, "2"): Delete Plot of a number typed that fits
// them asks for the pick, and deletes the one picked alone.
TEST_F(KeptTwins, DeletePlotOfANumberThatControlCharactersTwinAsksForThePick)
{
    {
        PlainConnection other(path);
        ASSERT_EQ(other.run(QString::fromUtf8("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES "
                                              "(9, 2, 'P\u00011', 0), (10, 2, 'P 2', 0), (11, 2, 'P\u28002', 0);"
                                              "INSERT INTO tblMineralHorizons (PlotID, Horizon) VALUES (9, 'E')")),
                  SQLITE_OK);
    }
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    manager->openProject(1);  // "alpha"
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(main->cmdSite(), Qt::LeftButton);
    ASSERT_NE(LoadedPlotForm(site::kSiteFormName), nullptr);
    const auto alphaPlots = [&] { return column("SELECT PlotNumber FROM tblPlotData WHERE ProjectID = 2 ORDER BY PlotID"); };
    ASSERT_EQ(str(alphaPlots()), str(QStringList{"[P1]", "[P\u00011]", "[P 2]", "[P\u28002]"})) << "kept as stored";
    const QString pick = QStringLiteral("More than one Long Form plot of this project is numbered %1 (") + kRule +
                         QStringLiteral("). Please pick the plot from the list.");
    const struct {
        QString typed;
        int pickedRow;
        QStringList boxes, after;
    } cases[] = {
        {"P1", 1,
         {pick.arg("P1"), "Are you sure you want to delete Plot Number P\u00011 (Long Form, Plot 2 of 4)?",
          "Plot number successfully deleted."},
         {"[P1]", "[P 2]", "[P\u28002]"}},
        {"p\u28002", 2,
         // The list completes what was typed to the row it begins.
         {pick.arg("P\u28002"), "Are you sure you want to delete Plot Number P\u28002 (Long Form, Plot 3 of 3)?",
          "Plot number successfully deleted."},
         {"[P1]", "[P 2]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str(c.typed));
        const QStringList before = alphaPlots();
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        inEditingDialog([&](frmProjectEditing& d) {
            QTest::mouseClick(d.optLongForm(), Qt::LeftButton);
            typeIntoCombo(d.SSDBCombo1(), c.typed);
            QTest::mouseClick(d.Command1(), Qt::LeftButton);
            ASSERT_TRUE(d.isVisible()) << "the dialog closed instead of waiting for the pick";
            EXPECT_EQ(str(alphaPlots()), str(before)) << "nothing deleted yet";
            pickComboRow(d.SSDBCombo1(), c.pickedRow);
            QTest::mouseClick(d.Command1(), Qt::LeftButton);
        });
        chooseFromUtilities(*main, Qt::Key_D);
        EXPECT_EQ(str(shownTexts(script)), str(c.boxes));
        EXPECT_EQ(str(alphaPlots()), str(c.after));
    }
    EXPECT_EQ(str(column("SELECT Horizon FROM tblMineralHorizons ORDER BY PlotID")), str(QStringList{"[A]", "[B]", "[C]", "[D]"}))
        << "the horizon of the plot deleted went with it, and only that";
}

// The builder refuses a number a kept twin holds; Find asks which of the
// twins to go to, by its place on the form.
TEST_F(KeptTwins, TheBuilderAndFindMeetEveryTwin)
{
    site::SiteForm* site = openAlphaOnSite();
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(site->lblDataNavigator()->text(), "   Plot 1 of 6");
    {
        ui::TestScript script;
        script.answerInput(QStringLiteral("r1")).answerInput(QStringLiteral("9")).answerInput(QStringLiteral("4"));
        QTest::mouseClick(site->cmdFind(), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(str(script.shown()[1].text),
                  str("More than one Long Form plot of this project is numbered r1 (" + kRule +
                      "): Plots 3, 4, 5 of 6 on this form. Please enter the place of the one to go to (3, 4 or 5)."));
        EXPECT_EQ(script.shown()[1].defaultText, "3");
        EXPECT_EQ(script.shown()[2].text, script.shown()[1].text) << "a place not among them is asked again";
        EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 4 of 6");
    }
    {
        // Declined: the form stays where it was, without a word.
        ui::TestScript script;
        script.answerInput(QStringLiteral("P1")).cancelInput();
        QTest::mouseClick(site->cmdFind(), Qt::LeftButton);
        EXPECT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 4 of 6");
    }
    // A number only a kept twin held before, typed for a new plot.
    for (const QString& typed : {QStringLiteral("p1"), QStringLiteral("\u00A0r1"), QStringLiteral("R1\u3164")}) {
        SCOPED_TRACE(str(typed));
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        whenModal<frmPlotNumber>([&](frmPlotNumber* builder) {
            typeInto(builder->findChild<QLineEdit*>(QStringLiteral("Text2")), typed);
            QTest::mouseClick(builder->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
            EXPECT_TRUE(builder->isVisible());
            builder->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
        QTest::mouseClick(site->cmdNewPlot(), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.contains("already exists")) << str(script.shown()[0].text);
    }
    EXPECT_EQ(plots().size(), 8);
}

// Projects: the twins and the project without a name are each listed once,
// told apart; a name typed that fits twins asks for the pick; the one picked
// is deleted or renamed alone.
TEST_F(KeptTwins, ProjectTwinsArePickedAndAProjectWithoutANameIsListed)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(str(listed(manager)), str(QStringList{"Alpha  (Project 1 of 3)", "alpha (Project 2 of 3)", "(no name)"}));
    EXPECT_EQ(str(projects()), str(QStringList{"[Alpha ]", "[alpha]", "[]"}));
    const QString pick = QStringLiteral("More than one project of this database is named %1 (blanks around a name, "
                                        "characters that cannot be seen in it, the kind of blank between its characters "
                                        "and its letter case do not tell names apart). Please pick the project from the "
                                        "list.");
    // Rename: "ALPHA" typed fits both; the second picked, as the list shows it.
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
        inEditingDialog([&](frmProjectEditing& d) {
            QStringList rows;
            for (int r = 0; r < d.SSDBCombo1()->rows(); ++r)
                rows << d.SSDBCombo1()->list().cell(r, 0) + " / " + d.SSDBCombo1()->list().cell(r, 1);
            EXPECT_EQ(str(rows), str(QStringList{"Alpha  / Project 1 of 3", "alpha / Project 2 of 3",
                                                 "(no name) / Project 3 of 3"}));
            typeIntoCombo(d.SSDBCombo1(), QStringLiteral("ALPHA"));
            typeInto(d.Text1(), QStringLiteral("Beta"));
            accessKey(&d, Qt::Key_N);  // "Re&name"
            ASSERT_TRUE(d.isVisible());
            pickComboRow(d.SSDBCombo1(), 1);
            accessKey(&d, Qt::Key_N);
        });
        QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdRename")), Qt::LeftButton);
        EXPECT_EQ(str(shownTexts(script)), str(QStringList{pick.arg("alpha"), "Rename completed successfully."}));
        // The twin left alone is stored as typed now.
        EXPECT_EQ(str(projects()), str(QStringList{"[Alpha]", "[Beta]", "[]"}));
    }
    // The project without a name: picked in the manager's list, renamed.
    {
        projectList(manager)->setCurrentRow(2);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        inEditingDialog([&](frmProjectEditing& d) {
            EXPECT_EQ(str(d.SSDBCombo1()->text()), "(no name)");
            typeInto(d.Text1(), QStringLiteral("Gamma"));
            accessKey(&d, Qt::Key_N);
        });
        QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdRename")), Qt::LeftButton);
        EXPECT_EQ(str(shownTexts(script)), str(QStringList{"Rename completed successfully."}));
        EXPECT_EQ(str(projects()), str(QStringList{"[Alpha]", "[Beta]", "[Gamma]"}));
    }
    // Delete: "alpha" typed now fits "Alpha " alone.
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        inEditingDialog([&](frmProjectEditing& d) {
            typeIntoCombo(d.SSDBCombo1(), QStringLiteral("alpha"));
            accessKey(&d, Qt::Key_D);  // "&Delete"
        });
        projectList(manager)->clearSelection();
        QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdDeleteProject")), Qt::LeftButton);
        EXPECT_EQ(str(shownTexts(script)), str(QStringList{"Are you sure you want to delete project Alpha?"}));
        EXPECT_EQ(str(projects()), str(QStringList{"[Beta]", "[Gamma]"}));
        EXPECT_EQ(str(plots()), str(QStringList{"[P1]", "[N1]"}));
    }
}

// A project without a name deleted from the manager's list, and the merge's
// Test listing every pair of twins the merge treats as duplicates.
TEST_F(KeptTwins, TheMergeTestListsEveryPairTheMergeLeavesOut)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(gUserDatabase);
    // "Alpha " against "alpha": P1 of B is a duplicate of both of A's P1.
    QStringList duplicates = DuplicatePlotNumbers(*gUserDatabase, 1, 2);
    duplicates.sort();
    EXPECT_EQ(str(duplicates), str(QStringList{"P1 ", "p1"}));
    // "Alpha " merged with itself: every plot pairs with each of its twins.
    EXPECT_EQ(DuplicatePlotNumbers(*gUserDatabase, 1, 1).size(), 2 * 2 + 3 * 3 + 1);
    const qint64 merged = MergeProjects(*gUserDatabase, 2, 1, QStringLiteral("AB"));
    EXPECT_EQ(str(column(QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE ProjectID = %1 ORDER BY PlotID")
                             .arg(merged))),
              str(QStringList{"[P1]", "[R1]", "[r1\u200B]", "[\u00A0R1]", "[P2]"}))
        << "B's twins of A's P1 stay behind";

    projectList(manager)->setCurrentRow(2);
    ui::TestScript script;
    script.answerMsgBox(ui::vbYes);
    inEditingDialog([&](frmProjectEditing& d) {
        EXPECT_EQ(str(d.SSDBCombo1()->text()), "(no name)");
        accessKey(&d, Qt::Key_D);
    });
    QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdDeleteProject")), Qt::LeftButton);
    EXPECT_EQ(str(shownTexts(script)), str(QStringList{"Are you sure you want to delete project (no name)?"}));
    EXPECT_EQ(str(projects()), str(QStringList{"[Alpha ]", "[alpha]", "[AB]"}));
}

// Merge 2 Projects: each project listed once, twins told apart by their
// place and the project without a name in words that say so; a name typed
// that fits twins asks for the pick and tests nothing; a name typed finds
// the one project it fits however the file stores it (on a file that cannot
// be written, as stored); a pick reaches its project alone.
TEST_F(KeptTwins, MergeListsEveryProjectOnceAndAsksWhichTwinANameTypedMeans)
{
    {
        PlainConnection other(path);
        ASSERT_EQ(other.run(QString::fromUtf8("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES "
                                              "(4, 'Delta\u200B ', 0); INSERT INTO tblPlotData (PlotID, ProjectID, "
                                              "PlotNumber, Orlanti) VALUES (9, 4, 'p2', 0)")),
                  SQLITE_OK);
    }
    const QString pick = QStringLiteral("More than one project of this database is named %1 (blanks around a name, "
                                        "characters that cannot be seen in it, the kind of blank between its characters "
                                        "and its letter case do not tell names apart). Please pick the project from the "
                                        "list.");
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "a file that cannot be written" : "a file that can");
        // First as stored, then cleaned by the opening.
        frmProjectManager* manager = startOn(readOnly);
        ASSERT_NE(manager, nullptr);
        ui::TestScript script;
        for (int i = 0; i < 3; ++i)
            script.answerMsgBox(ui::vbOK);
        bool driven = false;
        whenModal<frmMerge>([&](frmMerge* merge) {
            QApplication::setActiveWindow(merge);
            (void)activateWindow(merge);
            driven = true;
            QStringList rows;
            for (int r = 0; r < merge->SSDBCombo1(0)->rows(); ++r)
                rows << merge->SSDBCombo1(0)->list().value(r);
            EXPECT_EQ(str(rows), str(QStringList{"Alpha  (Project 1 of 4)", "alpha (Project 2 of 4)", "(no name)",
                                                 readOnly ? "Delta\u200B " : "Delta"}));
            // "ALPHA" fits both twins: the pick is asked for.
            typeInto(merge->SSDBCombo1(0)->lineEdit(), QStringLiteral("ALPHA"));
            typeInto(merge->SSDBCombo1(1)->lineEdit(), QStringLiteral("delta"));
            QTest::mouseClick(merge->cmdTest(), Qt::LeftButton);
            EXPECT_FALSE(merge->cmdMerge()->isEnabled());
            // The first twin picked; "delta" typed is Delta however stored.
            pickComboRow(merge->SSDBCombo1(0), 0);
            QTest::mouseClick(merge->cmdTest(), Qt::LeftButton);
            EXPECT_EQ(merge->SSDBGrid1()->rows(), 1);
            EXPECT_EQ(str(merge->SSDBGrid1()->cellText(0, 0)), "P2");
            EXPECT_TRUE(merge->cmdMerge()->isEnabled());
            // The project without a name, picked.
            pickComboRow(merge->SSDBCombo1(1), 2);
            QTest::mouseClick(merge->cmdTest(), Qt::LeftButton);
            EXPECT_EQ(merge->SSDBGrid1()->rows(), 0);
            merge->close();
        });
        QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdMerge")), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return driven; }, kStateBoundMs)) << "the merge window did not come up";
        EXPECT_EQ(str(shownTexts(script)),
                  str(QStringList{pick.arg("ALPHA"), "There are duplicate Plot Numbers you may continue but the "
                                                     "duplicates will not be merged.",
                                  "There are no duplicate Plot Numbers."}));
        leave();
    }
}

// A plot numbered only by characters that show nothing has no number, on a
// file that cannot be written (which keeps them as stored) as on any other:
// Delete Plot's list leaves it out, never showing a row that looks empty.
TEST_F(KeptTwins, APlotNumberedOnlyByWhatShowsNothingIsListedAsNoNumberOnEveryFile)
{
    {
        PlainConnection other(path);
        ASSERT_EQ(other.run(QString::fromUtf8("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES "
                                              "(9, 1, '\u200B\u2060', 0); INSERT INTO tblMineralHorizons (PlotID, "
                                              "Horizon) VALUES (9, 'E')")),
                  SQLITE_OK);
    }
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "a file that cannot be written" : "a file that can");
        frmProjectManager* manager = startOn(readOnly);
        ASSERT_NE(manager, nullptr);
        manager->openProject(0);
        QApplication::setActiveWindow(main.get());
        QTest::mouseClick(main->cmdSite(), Qt::LeftButton);
        inEditingDialog([&](frmProjectEditing& d) {
            QTest::mouseClick(d.optLongForm(), Qt::LeftButton);
            EXPECT_EQ(str(comboValues(d.SSDBCombo1())),
                      str(QStringList{"P1 ", "p1", readOnly ? "R1 " : "R1", "r1\u200B", "\u00A0R1", "P2"}));
            d.reject();
        });
        chooseFromUtilities(*main, Qt::Key_D);
        EXPECT_EQ(db::Database::open(path)->scalar("SELECT count(*) FROM tblMineralHorizons WHERE PlotID = 9").toInt(), 1);
        leave();
    }
}
