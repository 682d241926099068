// Utilities > Delete Plot and Rename Plot over twins: two long-form plots
// whose numbers only letter case tells apart ("P1" and "p1"), and a long-form
// and a ground inspection plot of one number. Each command reaches the one
// plot picked from the list, or the one plot a number typed names; every
// other plot keeps every row, value for value.
#include "EditingDialogDriving.h"
#include "ProjectTreeFixture.h"

#include "forms/PlotForm.h"
#include "forms/site/SiteForm.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/ShellFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <map>

#include <sqlite3.h>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string str(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

const QString kPickTwin = QStringLiteral("More than one %1 plot of this project is numbered %2 (blanks around a "
                                         "number, characters that cannot be seen in it, the kind of blank between its "
                                         "characters and its letter case do not tell numbers apart). Please pick the plot from the list.");

// Project North: long-form plots P1, p1 and P2, ground inspection plots P1
// and G2; project Other: a long-form P1. Every plot holds a row in every
// table below it and a vegetation chain.
class PickedPlot : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        path = install.newUserDatabase(QStringLiteral("twins.mdb"));
        const db::DatabasePtr db = db::Database::open(path);
        north = addProject(*db, QStringLiteral("North"));
        longP1 = addPlot(*db, north, QStringLiteral("P1"), false, 10);
        longp1 = addPlot(*db, north, QStringLiteral("p1"), false, 20);
        longP2 = addPlot(*db, north, QStringLiteral("P2"), false, 30);
        groundP1 = addPlot(*db, north, QStringLiteral("P1"), true, 40);
        groundG2 = addPlot(*db, north, QStringLiteral("G2"), true, 50);
        const qint64 other = addProject(*db, QStringLiteral("Other"));
        otherP1 = addPlot(*db, other, QStringLiteral("P1"), false, 60);
    }
    void TearDown() override
    {
        main.reset();
        ForgetProjectWindows();
        ShellTest::TearDown();
    }

    // The program on the database, North open on its site form, as a user opens it.
    site::SiteForm* openNorthOnSite()
    {
        MdiForm& w = start();
        letTimerRun();
        openThroughTheMenu(w, path, 0);
        frmProjectManager* manager = ProjectManagerWindow();
        if (!manager)
            return nullptr;
        auto* list = manager->findChild<QListWidget*>(QStringLiteral("List1"));
        manager->openProject(list->row(list->findItems(QStringLiteral("North"), Qt::MatchExactly).value(0)));
        QApplication::setActiveWindow(main.get());
        QTest::mouseClick(main->cmdSite(), Qt::LeftButton);
        return qobject_cast<site::SiteForm*>(LoadedPlotForm(site::kSiteFormName));
    }

    // Everything each plot of the file holds, by its key.
    std::map<qint64, QString> everyPlot()
    {
        const db::DatabasePtr db = db::Database::open(path);
        std::map<qint64, QString> plots;
        for (const db::Row& row : db->query(QStringLiteral("SELECT PlotID FROM tblPlotData")))
            plots[row[0].toLongLong()] = plotContent(*db, row[0].toLongLong());
        return plots;
    }
    // The rows below a plot, whatever the table: none once it is deleted.
    int rowsBelow(qint64 plot)
    {
        const db::DatabasePtr db = db::Database::open(path);
        int rows = db->scalar(QStringLiteral("SELECT count(*) FROM tblVegLayer WHERE PlotID = ?"), {plot}).toInt();
        for (const QString& table : kPlotChildTables)
            rows += db->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE PlotID = ?").arg(table), {plot}).toInt();
        return rows;
    }
    QString numberOf(qint64 plot)
    {
        return db::Database::open(path)
            ->scalar(QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE PlotID = ?"), {plot})
            .toString();
    }

    // The list of a kind as the combo shows it: number and place, per row.
    static QStringList listed(const ui::DataCombo* combo)
    {
        QStringList rows;
        for (int r = 0; r < combo->rows(); ++r)
            rows << combo->list().cell(r, 0) + QStringLiteral(" / ") + combo->list().cell(r, 1);
        return rows;
    }

    QString path;
    qint64 north = 0, longP1 = 0, longp1 = 0, longP2 = 0, groundP1 = 0, groundG2 = 0, otherP1 = 0;
};

// One step of a case: the kind chosen, the number typed (when it fits
// twins, the user is asked to pick and picks `pickedRow`), or a row picked
// straight away.
struct Choice {
    bool ground = false;
    QString typed;      // empty: no number typed
    int pickedRow = -1;  // -1: none picked
};

void choose(frmProjectEditing& d, const Choice& c, const ui::TestScript& script, std::size_t boxesBefore,
            const std::function<void()>& press)
{
    QTest::mouseClick(c.ground ? d.optGIF() : d.optLongForm(), Qt::LeftButton);
    if (!c.typed.isEmpty()) {
        typeIntoCombo(d.SSDBCombo1(), c.typed);
        if (c.pickedRow < 0)
            return;
        // The number fits twins: the user is asked to pick, and the dialog stays for it.
        press();
        ASSERT_TRUE(d.isVisible()) << "the dialog closed instead of waiting for the pick";
        ASSERT_EQ(script.shown().size(), boxesBefore + 1);
    }
    if (c.pickedRow >= 0)
        pickComboRow(d.SSDBCombo1(), c.pickedRow);
}

}  // namespace

TEST_F(PickedPlot, DeletePlotRemovesTheOnePlotPickedWithOnlyItsRows)
{
    site::SiteForm* site = openNorthOnSite();
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(site->lblDataNavigator()->text(), "   Plot 1 of 3");
    const QString sure = QStringLiteral("Are you sure you want to delete Plot Number ");
    const struct {
        const char* name;
        Choice choice;
        QStringList listedBefore;  // the kind's list as the combo shows it
        QStringList boxes;
        qint64 deleted;
        QString navigator;
    } cases[] = {
        {"the long-form twin p1, typed and then picked", {false, "p1", 1},
         {"P1 / Plot 1 of 3", "p1 / Plot 2 of 3", "P2 / Plot 3 of 3"},
         {kPickTwin.arg("Long Form", "p1"), sure + "p1 (Long Form, Plot 2 of 3)?", "Plot number successfully deleted."},
         longp1, "   Plot 1 of 2"},
        {"the ground inspection P1, typed: its kind holds one, and the long-form P1 stays", {true, "P1", -1},
         {"P1 / Plot 1 of 2", "G2 / Plot 2 of 2"},
         {sure + "P1?", "Plot number successfully deleted."}, groundP1, "   Plot 1 of 2"},
        {"the long-form P1, picked straight away", {false, "", 0}, {"P1 / Plot 1 of 2", "P2 / Plot 2 of 2"},
         {sure + "P1?", "Plot number successfully deleted."}, longP1, "   Plot 1 of 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<qint64, QString> before = everyPlot();
        ASSERT_TRUE(before.count(c.deleted));
        ASSERT_GT(rowsBelow(c.deleted), 0);
        ui::TestScript script;
        if (!c.choice.typed.isEmpty() && c.choice.pickedRow >= 0)
            script.answerMsgBox(ui::vbOK);
        script.answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        inEditingDialog([&](frmProjectEditing& d) {
            const auto press = [&] { accessKey(&d, Qt::Key_D); };
            choose(d, c.choice, script, 0, press);
            EXPECT_EQ(str(listed(d.SSDBCombo1())), str(c.listedBefore));
            press();
        });
        chooseFromUtilities(*main, Qt::Key_D);  // "&Delete Plot"

        EXPECT_EQ(str(shownTexts(script)), str(c.boxes));
        std::map<qint64, QString> after = everyPlot();
        EXPECT_FALSE(after.count(c.deleted)) << "the plot picked is gone";
        EXPECT_EQ(rowsBelow(c.deleted), 0) << "and every row below it";
        before.erase(c.deleted);
        EXPECT_TRUE(after == before) << "every other plot keeps every row, value for value";
        EXPECT_EQ(site->lblDataNavigator()->text(), c.navigator);
    }
    EXPECT_EQ(numberOf(longP2), "P2");
    EXPECT_EQ(numberOf(otherP1), "P1");
    EXPECT_EQ(gFullPlotCount, 1);
}

TEST_F(PickedPlot, RenamePlotRenamesTheOnePlotPicked)
{
    site::SiteForm* site = openNorthOnSite();
    ASSERT_NE(site, nullptr);
    const QString sure = QStringLiteral("Are you sure you want to Rename Plot Number ");
    const QString exists = QStringLiteral("This PlotNumber already exists please choose a different PlotNumber.");
    const struct {
        const char* name;
        Choice choice;
        QString newNumber;
        QStringList boxes;
        qint64 renamed;  // 0: none
    } cases[] = {
        {"the long-form P1, typed and then picked", {false, "P1", 0}, "X1",
         {kPickTwin.arg("Long Form", "P1"), sure + "P1 (Long Form, Plot 1 of 3)?", "Plot number successfully renamed."},
         longP1},
        {"the ground inspection P1 picked, the twin of the long-form p1", {true, "", 0}, "Y1",
         {sure + "P1?", "Plot number successfully renamed."}, groundP1},
        // Refused before the question: the dialog stays with the number typed.
        {"the long-form p1 to a number another plot has in other letters", {false, "", 1}, "x1", {exists}, 0},
        {"the long-form p1, typed: no twin is left", {false, "p1", -1}, "Z1",
         {sure + "p1?", "Plot number successfully renamed."}, longp1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<qint64, QString> before = everyPlot();
        ui::TestScript script;
        if (!c.choice.typed.isEmpty() && c.choice.pickedRow >= 0)
            script.answerMsgBox(ui::vbOK);
        if (c.renamed != 0)
            script.answerMsgBox(ui::vbYes);
        script.answerMsgBox(ui::vbOK);
        inEditingDialog([&](frmProjectEditing& d) {
            typeInto(d.Text1(), c.newNumber);
            choose(d, c.choice, script, 0, [&] { QTest::mouseClick(d.Command1(), Qt::LeftButton); });
            QTest::mouseClick(d.Command1(), Qt::LeftButton);
            if (c.renamed == 0) {
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(d.Text1()->text(), c.newNumber);
                QTest::mouseClick(d.cmdReturn(), Qt::LeftButton);
            }
        });
        chooseFromUtilities(*main, Qt::Key_R);  // "&Rename Plot"

        EXPECT_EQ(str(shownTexts(script)), str(c.boxes));
        const std::map<qint64, QString> after = everyPlot();
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [plot, content] : before) {
            if (plot != c.renamed) {
                EXPECT_EQ(after.at(plot).toStdString(), content.toStdString()) << "plot " << plot << " is as it was";
                continue;
            }
            EXPECT_EQ(numberOf(plot), c.newNumber);
            // Its rows below stay; only its row's number (and the parts of a number it no longer has) change.
            EXPECT_EQ(after.at(plot).section(u'\n', 1).toStdString(), content.section(u'\n', 1).toStdString());
        }
    }
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 1 of 3");
    EXPECT_EQ(numberOf(otherP1), "P1");
}

// Delete Plot's list over a project of many plots: dropped down it reads
// the rows it shows, a screen reader hears the whole count, what is typed
// into it is found over the whole list, and the last row, reached by the
// keys and picked, is the plot deleted.
TEST_F(PickedPlot, ALongPlotListReadsTheRowsItShowsAndItsLastRowIsDeleted)
{
    constexpr int kAdded = 2000;
    {
        const db::DatabasePtr db = db::Database::open(path);
        db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) SELECT %2, 'Q' || "
                                   "substr('0000' || i, -4), 0 FROM n")
                        .arg(kAdded)
                        .arg(north));
    }
    const qint64 last = db::Database::open(path)->scalar(QStringLiteral("SELECT max(PlotID) FROM tblPlotData")).toLongLong();
    ASSERT_NE(openNorthOnSite(), nullptr);
    const int rows = kAdded + 3;  // P1, p1 and P2 before them
    ui::TestScript script;
    script.answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    inEditingDialog([&](frmProjectEditing& d) {
        ui::DataCombo* combo = d.SSDBCombo1();
        int returned = 0;
        sqlite3_trace_v2(
            gUserDatabase->handle(), SQLITE_TRACE_ROW,
            [](unsigned, void* count, void*, void*) {
                ++*static_cast<int*>(count);
                return 0;
            },
            &returned);
        QTest::mouseClick(d.optLongForm(), Qt::LeftButton);
        combo->lineEdit()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(combo->lineEdit(), Qt::Key_F4);
        ASSERT_TRUE(combo->isDroppedDown());
        QTableView* view = combo->popup()->view();
        EXPECT_LE(returned, 200) << "the rows shown read, not the list whole";
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
        ASSERT_TRUE(table && table->tableInterface());
        EXPECT_EQ(table->tableInterface()->rowCount(), rows) << "the count a screen reader hears is whole";
        QTest::keyClicks(view, QStringLiteral("q15"));
        EXPECT_EQ(view->currentIndex().row(), 3 + 1499);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(view->currentIndex().row(), rows - 1);
        EXPECT_EQ(view->model()->index(rows - 1, 1).data().toString(), QStringLiteral("Plot %1 of %1").arg(rows));
        QTest::keyClick(view, Qt::Key_Return);
        sqlite3_trace_v2(gUserDatabase->handle(), 0, nullptr, nullptr);
        EXPECT_LE(returned, 600) << "the rows passed by the keys read, not the list whole";
        EXPECT_EQ(combo->text(), QStringLiteral("Q%1").arg(kAdded));
        accessKey(&d, Qt::Key_D);
    });
    chooseFromUtilities(*main, Qt::Key_D);  // "&Delete Plot"
    EXPECT_EQ(str(shownTexts(script)),
              str({QStringLiteral("Are you sure you want to delete Plot Number Q%1?").arg(kAdded),
                   "Plot number successfully deleted."}));
    EXPECT_EQ(db::Database::open(path)->scalar(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE PlotID = ?"), {last}).toInt(),
              0);
}
