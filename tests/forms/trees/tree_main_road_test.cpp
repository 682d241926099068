// The tree forms through the real windows: the program started, a database
// and its project opened, "&Mensuration" pressed on the main window, a tree
// typed and left: it is in the database file with its heights. The two forms
// and the other forms reach each other by their switch buttons' access keys.

#include "forms/main_road_fixture.h"
#include "support/ModalDialog.h"
#include "forms/site/SiteForm.h"
#include "forms/soil/SoilForm.h"
#include "forms/trees/MensurationForm.h"
#include "forms/trees/TreeAttributesForm.h"
#include "forms/vegetation/VegForm.h"
#include "platform/ui/DataGrid.h"
#include "shell/MdiForm.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

class TreeMainRoad : public MainRoadTest {
protected:
    // The form of that name once it is shown, else nullptr.
    template <typename Form>
    static Form* shownForm(const QString& name)
    {
        Form* form = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            form = qobject_cast<Form*>(LoadedPlotForm(name));
            return form && form->isVisible();
        }, kalto::test::kStateBoundMs);
        return shown ? form : nullptr;
    }

    // A switch button's access key, pressed where the focus is.
    static void accessKey(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
    }

    static void typeCell(ui::DataGrid* grid, const QString& field, const QString& text)
    {
        const int column = grid->column(field)->index();
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(0, column).center());
        // Each key goes where the focus is: the first opens the cell's editor.
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

    MdiForm& openRoad()
    {
        const QString path = databaseWithTwelvePlots();
        MdiForm& w = start();
        letTimerRun();  // the code lists
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(kalto::test::activateWindow(&w));
        openProject(w, path);
        file = path;
        return w;
    }

    QString file;
};

}  // namespace

TEST_F(TreeMainRoad, TreeTypedOnTheMensurationFormIsInTheDatabase)
{
    MdiForm& w = openRoad();
    ASSERT_FALSE(HasFatalFailure());

    QTest::mouseClick(w.cmdMensuration(), Qt::LeftButton);
    auto* men = shownForm<trees::MensurationForm>(trees::kMensurationFormName);
    ASSERT_NE(men, nullptr) << "\"&Mensuration\" opens the mensuration form";
    EXPECT_EQ(men->windowTitle(), "Mensuration Form . Project = Road");
    EXPECT_EQ(gCurrentFormName, "frmMensuration");
    EXPECT_EQ(men->txtPlotNumber()->text(), "R01");
    EXPECT_EQ(QApplication::focusWidget(), men->txtMenSurveyor());
    EXPECT_FALSE(w.Picture(1)->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([men] { return !men->Label1()->isVisible(); }, kalto::test::kStateBoundMs)) << "the lists are filled";
    EXPECT_TRUE(LayoutFits(men));
    EXPECT_FALSE(w.mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(w.mdiArea()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(saveScreenshot(&w, QStringLiteral("mensuration_in_main_window")).isEmpty());

    QTest::keyClicks(men->txtMenSurveyor(), QStringLiteral("Kim"));
    QTest::keyClick(men->txtMenSurveyor(), Qt::Key_Tab);
    ui::DataGrid* grid = men->grid();
    for (const auto& [field, text] : std::initializer_list<std::pair<QString, QString>>{
             {"SlopeTop", "60"}, {"SlopeBottom", "-10"}, {"SlopeDistance", "20"}, {"Slope", "30"}, {"Height2DBH", "1.3"}})
        typeCell(grid, field, text);
    QTest::mouseClick(men->txtMenSurveyor(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), men->txtMenSurveyor());

    const db::DatabasePtr db = db::Database::open(file);
    const auto row = db->query(
        "SELECT p.PlotNumber, m.TreeNUM, round(m.HorizontalDistance, 4), m.Height, m.TotalHtCalc"
        " FROM tblMensuration m JOIN tblPlotData p ON p.PlotID = m.PlotID");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].values(), QVariantList({"R01", 1, 19.1565, 13.4, 14.7}));
    EXPECT_EQ(db->scalar("SELECT MensurationSurveyor FROM tblPlotData WHERE PlotNumber = 'R01'").toString(), "Kim");
}

// "&Tree" and "M&en" by their access keys; the forms show the plot the
// other showed; "&Main Menu" and the main window's button.
TEST_F(TreeMainRoad, TreeFormsSwitchToEachOtherOnThePlotShown)
{
    MdiForm& w = openRoad();
    ASSERT_FALSE(HasFatalFailure());
    QTest::mouseClick(w.cmdMensuration(), Qt::LeftButton);
    auto* men = shownForm<trees::MensurationForm>(trees::kMensurationFormName);
    ASSERT_NE(men, nullptr);

    accessKey(Qt::Key_T);  // "&Tree"
    auto* att = shownForm<trees::TreeAttributesForm>(trees::kTreeAttributesFormName);
    ASSERT_NE(att, nullptr);
    EXPECT_FALSE(men->isVisible());
    EXPECT_EQ(gCurrentFormName, "frmTreeAttributes");
    EXPECT_EQ(QApplication::focusWidget(), att->txtWildSurveyor());
    EXPECT_EQ(att->windowTitle(), "Tree Attributes for Wildlife");
    EXPECT_FALSE(att->switchButton(trees::kTreeAttributesFormName)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([att] { return !att->Label1()->isVisible(); }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(LayoutFits(att));
    EXPECT_FALSE(saveScreenshot(&w, QStringLiteral("tree_attributes_in_main_window")).isEmpty());

    QTest::mouseClick(att->cmdMoveNext(), Qt::LeftButton);
    ASSERT_EQ(att->txtPlotNumber()->text(), "R02");
    EXPECT_EQ(w.txtPlotID()->text(), att->txtPlotID()->text());
    accessKey(Qt::Key_E);  // "M&en"
    ASSERT_TRUE(QTest::qWaitFor([men] { return men->isVisible(); }, kalto::test::kStateBoundMs));
    EXPECT_FALSE(att->isVisible());
    EXPECT_EQ(gCurrentFormName, "frmMensuration");
    EXPECT_EQ(men->txtPlotNumber()->text(), "R02");
    EXPECT_EQ(QApplication::focusWidget(), men->txtMenSurveyor());

    accessKey(Qt::Key_M);  // "&Main Menu"
    EXPECT_FALSE(men->isVisible());
    EXPECT_TRUE(w.Picture(1)->isVisible());
    // The main window's "T&ree Attributes    for Wildlife" by its access key.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : static_cast<QWidget*>(&w), Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([att] { return att->isVisible(); }, kalto::test::kStateBoundMs));
    EXPECT_EQ(att->txtPlotNumber()->text(), "R02");
    for (int picture = 1; picture <= 3; ++picture)
        EXPECT_FALSE(w.Picture(picture)->isVisible()) << picture;
}

// The site, soil, vegetation, woody debris and wildlife forms reach the tree
// forms by their "M&en" and "&Tree" buttons' access keys, and the tree forms
// reach them by theirs.
TEST_F(TreeMainRoad, OtherFormsOpenTheTreeForms)
{
    MdiForm& w = openRoad();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* opener;
        Qt::Key key;
        const char* target;
    };
    const Case cases[] = {
        {"frmSite1", Qt::Key_E, "frmMensuration"},
        {"frmSite1", Qt::Key_T, "frmTreeAttributes"},
        {"frmSoil", Qt::Key_E, "frmMensuration"},
        {"frmSoil", Qt::Key_T, "frmTreeAttributes"},
        {"frmVeg1", Qt::Key_E, "frmMensuration"},
        {"frmVeg1", Qt::Key_T, "frmTreeAttributes"},
        {"frmCoarseWoody", Qt::Key_E, "frmMensuration"},
        {"frmCoarseWoody", Qt::Key_T, "frmTreeAttributes"},
        {"frmMensuration", Qt::Key_C, "frmCoarseWoody"},
        {"frmTreeAttributes", Qt::Key_C, "frmCoarseWoody"},
        {"frmMensuration", Qt::Key_S, "frmSite1"},
        {"frmTreeAttributes", Qt::Key_O, "frmSoil"},
        {"frmTreeAttributes", Qt::Key_V, "frmVeg1"},
        {"frmWild1998", Qt::Key_E, "frmMensuration"},
        {"frmWild1998", Qt::Key_T, "frmTreeAttributes"},
        {"frmMensuration", Qt::Key_W, "frmWild1998"},
        {"frmTreeAttributes", Qt::Key_W, "frmWild1998"},
    };
    // The forms are opened here without the main window's buttons: its
    // panels go out of sight as those buttons would have it.
    for (int picture = 1; picture <= 3; ++picture)
        w.Picture(picture)->hide();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opener) + " to " + c.target);
        const QString opener = QString::fromLatin1(c.opener);
        const QString target = QString::fromLatin1(c.target);
        ASSERT_TRUE(OpenPlotForm(opener));
        PlotForm* from = shownForm<PlotForm>(opener);
        ASSERT_NE(from, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([from] { return !from->Timer1()->isActive(); }, kalto::test::kStateBoundMs));
        accessKey(c.key);
        PlotForm* to = shownForm<PlotForm>(target);
        ASSERT_NE(to, nullptr);
        EXPECT_FALSE(from->isVisible());
        EXPECT_EQ(gCurrentFormName, target);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == to->firstField() || to->firstField()->isAncestorOf(focus));
        to->hideForm();
    }
}
