// Where the paste window opens: beside the form it serves where the screen
// has room for it, else beside it once the main window has moved aside, and
// where no screen is wide enough for both at the screen's edge, never over
// the box the user is in nor the boxes a crew keys first on a new plot,
// which clicks meant for them would otherwise reach in its place.

#include "copy_paste_fixture.h"

#include "forms/PlotForm.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "support/ScreenOfSize.h"

#include <QPushButton>
#include <QTableView>
#include <QScreen>

using namespace kalto;
using namespace kalto::test;

namespace {

struct FormCase {
    const char* formName;
    QPushButton* (MdiForm::*button)() const;
};

// Every form that copies, as the main window opens it.
const FormCase kForms[] = {
    {"frmSite1", &MdiForm::cmdSite},
    {"frmSoil", &MdiForm::cmdSoil},
    {"frmVeg1", &MdiForm::cmdVeg},
    {"frmMensuration", &MdiForm::cmdMensuration},
    {"frmTreeAttributes", &MdiForm::cmdTreeAttributes},
    {"frmCoarseWoody", &MdiForm::cmdCWD},
    {"frmWild1998", &MdiForm::cmdWildlifeHabitat},
    {"frmORLANTI", &MdiForm::cmdOrlanti},
};

QRect onScreen(const QWidget* w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

class PasteWindowPlace : public CopyPasteTest {
protected:
    // Something on every form of S1 and GA, for the copies to list.
    void fill()
    {
        setPlot("S1", "SiteSurveyor", "Ann");
        setPlot("S1", "Location", "Creek bend");
        setPlot("S1", "MoistureRegime", "4");
        setPlot("GA", "SiteSurveyor", "Bo");
    }

    PlotForm* openForm(const FormCase& form)
    {
        return open((w->*form.button)(), QString::fromLatin1(form.formName));
    }

    // The paste window, shown, on the screen.
    QRect pasteWindowOnScreen()
    {
        copypaste::frmCopyPaste* pasteWindow = window();
        EXPECT_TRUE(pasteWindow && pasteWindow->isVisible()) << "the paste window is open";
        if (!pasteWindow || !pasteWindow->isVisible())
            return {};
        const QRect frame = pasteWindow->frameGeometry();
        EXPECT_TRUE(pasteWindow->screen()->availableGeometry().contains(frame)) << "the paste window is on the screen";
        return frame;
    }

    // The boxes the paste window covers of those it must leave clear: those
    // keyed first and the one the user is in.
    static QStringList keptBoxesCovered(const PlotForm* form, const QRect& pasteWindow)
    {
        std::vector<const QWidget*> kept;
        for (const QString& name : form->definition().keyedFirst) {
            kept.push_back(ui::findControl<QWidget>(form, name));
            EXPECT_NE(kept.back(), nullptr) << name.toStdString();
        }
        if (const QWidget* focus = form->window()->focusWidget(); focus && form->isAncestorOf(focus))
            kept.push_back(focus);
        QStringList covered;
        for (const QWidget* box : kept)
            if (box && box->isVisible() && onScreen(box).intersects(pasteWindow))
                covered << box->objectName() + u' ' + QString::fromLatin1(box->metaObject()->className());
        return covered;
    }
};

// With the main window in the middle of a wide screen the window stands
// right beside the form, over none of it.
TEST_F(PasteWindowPlace, OnAWideScreenItStandsBesideEachForm)
{
    if (!RunOnScreenOfSize({1920, 1080})) return;
    fill();
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.formName);
        PlotForm* form = openForm(c);
        ASSERT_NE(form, nullptr);
        copy(form);
        const QRect pasteWindow = pasteWindowOnScreen();
        const QRect mainWindow = w->frameGeometry();
        EXPECT_FALSE(pasteWindow.intersects(mainWindow)) << "over the main window, where the form is";
        EXPECT_TRUE(pasteWindow.left() == mainWindow.right() + 1 || pasteWindow.right() + 1 == mainWindow.left())
            << "beside it, at " << pasteWindow.left() << " with the main window from " << mainWindow.left() << " to "
            << mainWindow.right();
        EXPECT_EQ(pasteWindow.top(), onScreen(form).top()) << "level with the form's top";
        copypaste::UnloadPasteWindow();
    }
}

// On a 1366 x 768 screen, with the main window in its middle, neither side
// has room for the window, but the screen has room for both: the main
// window moves aside as far as it must, no further, and the window stands
// beside the form, over none of it (on the site form the last boxes of each
// row, Site Disturbance 3, Frame Numbers, Rocks, Mineral Soil and Water,
// and Main Menu), on every form; the main window goes back once the window
// closes, unless the user moved it meanwhile.
TEST_F(PasteWindowPlace, OnA1366By768ScreenTheMainWindowMovesAsideAndTheWindowCoversNoneOfTheForm)
{
    if (!RunOnScreenOfSize({1366, 768})) return;
    fill();
    const QRect screen = w->screen()->availableGeometry();
    const QRect mainBefore = w->frameGeometry();
    ASSERT_LT(screen.right() - mainBefore.right(), ui::twipsToPixels(5835)) << "no room to the right before";
    ASSERT_LT(mainBefore.left() - screen.left(), ui::twipsToPixels(5835)) << "nor to the left";
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.formName);
        PlotForm* form = openForm(c);
        ASSERT_NE(form, nullptr);
        copy(form);
        const QRect pasteWindow = pasteWindowOnScreen();
        const QRect mainWindow = w->frameGeometry();
        EXPECT_FALSE(pasteWindow.intersects(mainWindow)) << "over the main window, where the form is";
        EXPECT_EQ(pasteWindow.left(), mainWindow.right() + 1) << "beside it";
        EXPECT_EQ(pasteWindow.right(), screen.right()) << "the main window moved no further than it must";
        EXPECT_EQ(mainWindow.size(), mainBefore.size());
        EXPECT_EQ(mainWindow.top(), mainBefore.top());
        EXPECT_TRUE(screen.contains(mainWindow)) << "the main window stays on the screen";
        EXPECT_EQ(pasteWindow.top(), onScreen(form).top()) << "level with the form's top";
        copypaste::UnloadPasteWindow();
        EXPECT_EQ(w->frameGeometry(), mainBefore) << "back where it stood once the window closed";
    }
    // Moved by the user meanwhile, it stays where the user put it.
    PlotForm* form = openForm(kForms[0]);
    ASSERT_NE(form, nullptr);
    copy(form);
    const QPoint usersPlace = w->pos() + QPoint(0, 10);
    w->move(usersPlace);
    copypaste::UnloadPasteWindow();
    EXPECT_EQ(w->pos(), usersPlace);
}

// On a 1024 x 768 screen, with the main window in its middle, the screen
// has no room for the window beside the form even with the main window
// moved: the window stands at the screen's edge, clear of the boxes keyed
// first and of the one the user is in, on every form; and it moves when
// the user goes into a box it covers and copies again.
TEST_F(PasteWindowPlace, OnASmallScreenItLeavesTheBoxesKeyedFirstAndTheFocusedOneClear)
{
    if (!RunOnScreenOfSize({1024, 768})) return;
    fill();
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.formName);
        PlotForm* form = openForm(c);
        ASSERT_NE(form, nullptr);
        ASSERT_FALSE(form->definition().keyedFirst.isEmpty()) << "the form names the boxes keyed first";
        copy(form);
        const QRect pasteWindow = pasteWindowOnScreen();
        EXPECT_EQ(keptBoxesCovered(form, pasteWindow), QStringList());
        const QRect screen = w->screen()->availableGeometry();
        EXPECT_TRUE(pasteWindow.left() == screen.left() || pasteWindow.right() == screen.right()) << "at an edge";

        // The first box it covers that a window at the edge can leave clear,
        // the user in it, and the Edit menu's copy.
        const auto clearOfIt = [&](const QRect& box) {
            return box.left() - screen.left() >= pasteWindow.width() || screen.right() - box.right() >= pasteWindow.width() ||
                   box.top() - screen.top() >= pasteWindow.height() || screen.bottom() - box.bottom() >= pasteWindow.height();
        };
        QWidget* coveredBox = nullptr;
        for (QWidget* box : ui::layoutTabOrder(form))
            if (!coveredBox && box->isVisible() && box->isEnabled() && !qobject_cast<QPushButton*>(box) &&
                onScreen(box).intersects(pasteWindow) && clearOfIt(onScreen(box)))
                coveredBox = box;
        if (coveredBox) {
            SCOPED_TRACE(coveredBox->objectName().toStdString());
            activate(coveredBox);
            coveredBox->setFocus(Qt::MouseFocusReason);
            copyFromEditMenu(form);
            const QRect moved = pasteWindowOnScreen();
            EXPECT_FALSE(moved.intersects(onScreen(coveredBox))) << "the box the user is in";
            EXPECT_EQ(keptBoxesCovered(form, moved), QStringList());
        }
        copypaste::UnloadPasteWindow();
    }
}

// With the main window maximised on a 1366 x 768 screen, the forms whose
// grids fill the window (the woody debris form, the second ground
// inspection page) leave room only at the screen's corners: the window
// stands where it covers none of the rows a grid shows (by their cells,
// not the grid's empty room beside them) nor any box the crew keys, where
// such a corner is, as the bottom right one is on both.
TEST_F(PasteWindowPlace, OverAMaximisedFormItCoversNoGridRowWhereACornerCoversNone)
{
    if (!RunOnScreenOfSize({1366, 768})) return;
    fill();
    setPlot("GA", "GroundVisual", "0");  // page 2 opens only on a plot marked G or V
    for (int n = 1; n <= 20; ++n) {
        rows("INSERT INTO tblCWDList (PlotID, TransectNum, PieceNumber, TreeSpp) VALUES (?, 1, ?, 'FD')", {plot("S1"), n});
        rows("INSERT INTO tblCWDList (PlotID, TransectNum, PieceNumber, TreeSpp) VALUES (?, 1, ?, 'FD')", {plot("GA"), n});
        rows("INSERT INTO tblMensuration (PlotID, TreeNUM, TreeSpp) VALUES (?, ?, 'FD')", {plot("GA"), n});
        rows("INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies) VALUES (?, 'M-URAM')", {plot("GA")});
        rows("INSERT INTO tblWildlifeHabitatUse (PlotID, UseSpecies) VALUES (?, 'M-URAM')", {plot("GA")});
    }
    w->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isMaximized(); }, kalto::test::kStateBoundMs)) << "the main window maximised";
    PlotForm* page1 = nullptr;
    const struct {
        const char* name;
        std::function<PlotForm*()> open;
    } cases[] = {
        {"frmCoarseWoody", [&] { return openForm(kForms[5]); }},
        {"frmOrlanti2", [&] { return openPage2(page1 = openGroundInspection()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlotForm* form = c.open();
        ASSERT_NE(form, nullptr);
        copy(form);
        const QRect pasteWindow = pasteWindowOnScreen();
        QStringList covered;
        for (QWidget* box : ui::layoutTabOrder(form)) {
            if (!box->isVisible() || qobject_cast<QPushButton*>(box))
                continue;
            auto* grid = qobject_cast<ui::DataGrid*>(box);
            if (!grid) {
                if (onScreen(box).intersects(pasteWindow))
                    covered << box->objectName();
                continue;
            }
            const QWidget* viewport = grid->view()->viewport();
            const QRect room(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
            for (int r = 0; r < grid->rows(); ++r) {
                QRect cells;
                for (int col = 0; col < grid->view()->model()->columnCount(); ++col)
                    cells |= grid->cellRect(r, col);
                const QRect row = QRect(viewport->mapToGlobal(cells.topLeft()), cells.size()) & room;
                if (row.intersects(pasteWindow))
                    covered << QStringLiteral("%1 row %2").arg(grid->objectName()).arg(r + 1);
            }
        }
        EXPECT_EQ(covered, QStringList()) << "the window at " << pasteWindow.left() << ", " << pasteWindow.top();
        EXPECT_EQ(keptBoxesCovered(form, pasteWindow), QStringList());
        copypaste::UnloadPasteWindow();
    }
}

}  // namespace
