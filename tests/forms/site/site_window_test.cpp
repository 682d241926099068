// The Site form as a user meets it: every caption whole at the program's
// font, Tab in layout order, every control named by its caption, every
// access key doing what its caption says (the form's keys before the menu
// bar's), and every control within reach in a small main window.
#include "site_form_fixture.h"
#include "support/ModalDialog.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/WindowRules.h"
#include "projects/PlotNumberDialog.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/NotesForm.h"
#include "support/LayoutCheck.h"

#include <QAccessible>
#include <QScreen>
#include <QStyle>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace kalto::test {
namespace {

// The named control that holds the focus (a combo holds it in its box).
std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

class SiteWindow : public SiteFormTest {
protected:
    void SetUp() override
    {
        SiteFormTest::SetUp();
        // Stand-ins for the forms the switch buttons open.
        for (const char* name : {"frmVeg1", "frmMensuration", "frmTreeAttributes", "frmCoarseWoody", "frmWild1998"}) {
            RegisterPlotForm(QString::fromLatin1(name), [name] {
                PlotFormDefinition d = soilLikeDefinition();
                d.formName = QString::fromLatin1(name);
                return new FrameTestForm(d);
            });
        }
    }
    void TearDown() override
    {
        for (const char* name : {"frmVeg1", "frmMensuration", "frmTreeAttributes", "frmCoarseWoody", "frmWild1998"}) {
            if (PlotForm* f = LoadedPlotForm(QString::fromLatin1(name)))
                delete (f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f);
            UnregisterPlotForm(QString::fromLatin1(name));
        }
        SiteFormTest::TearDown();
    }
};

TEST_F(SiteWindow, EveryCaptionFitsAtTheProgramsFont)
{
    ASSERT_TRUE(openSite());
    EXPECT_TRUE(LayoutFits(site));
    // The two dialog combos are combos, not slivers.
    for (int i : {5, 8})
        EXPECT_GE(site->SSDBCombo1(i)->lineEdit()->width(), site->SSDBCombo1(i)->dropButton()->width());
}

// Tab runs through the fields row by row, left to right, then the commands,
// and back to the plot number.
TEST_F(SiteWindow, TabFollowsTheLayout)
{
    ASSERT_TRUE(openSite());
    const QStringList expected = {
        "Text1(23)",
        "MaskEdBox1", "Text1(3)", "Text1(10)", "Text1(1)",
        "Text1(28)", "Text1(4)", "Text1(7)", "Text1(9)", "Text1(8)", "Text1(5)", "Text1(32)", "Text1(33)",
        "Text1(6)", "Text1(34)", "Text1(35)",
        "Text1(11)", "Text1(12)", "Text1(13)", "Text1(14)", "Text1(2)", "Text1(16)", "Text1(30)",
        "Text1(15)",
        "Text1(25)", "Text1(26)", "chkBio", "Text1(27)", "chkSite", "SSDBCombo1(5)", "SSDBCombo1(17)",
        "SSDBCombo1(6)",
        "SSDBCombo1(7)", "chkMoisture", "SSDBCombo1(8)", "SSDBCombo1(9)", "Text1(17)", "SSDBCombo1(10)",
        "Text1(29)", "SSDBCombo1(12)", "SSDBCombo1(13)", "SSDBCombo1(14)", "SSDBCombo1(1)",
        "Text1(19)", "Text1(20)", "Text1(21)", "SSDBCombo1(15)", "SSDBCombo1(0)", "SSDBCombo1(18)",
        "SSDBCombo1(19)", "SSDBCombo1(16)", "Text1(18)", "Text1(24)",
        "txtSubstrate(0)", "txtSubstrate(1)", "txtSubstrate(2)", "txtSubstrate(3)", "txtSubstrate(4)",
        "txtSubstrate(5)",
        // "Paste Form" and "&Site" are disabled on this form.
        "cmdMapUnitBuilder", "cmdMoveFirst", "cmdMovePrevious", "cmdMoveNext", "cmdMoveLast", "cmdFind",
        "cmdNotes", "Command1", "cmdCopy", "cmdNewPlot", "cmdSoil", "cmdVeg", "cmdMW", "cmdTreeAttributes",
        "cmdCWD", "WHA", "cmdMainMenu",
        "Text1(23)",
    };
    focus(site->Text1(23));
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        visited << focusName();
        key(Qt::Key_Tab);
    }
    EXPECT_EQ(joined(visited), joined(expected));
}

// Each data control carries the caption the form shows for its field, as
// the control table names it; where one caption stands over several boxes,
// each carries the name of its own that the table gives it.
TEST_F(SiteWindow, EveryControlIsNamedByItsCaption)
{
    ASSERT_TRUE(openSite());
    int named = 0;
    for (const site::SiteControl& c : site::siteFormControls()) {
        if (c.fieldCaption.isEmpty() || !c.visible)
            continue;
        QWidget* w = site->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr) << c.name.toStdString();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(iface, nullptr);
        const QString expected = c.accessibleName.isEmpty() ? c.fieldCaption : c.accessibleName;
        EXPECT_EQ(iface->text(QAccessible::Name), expected.simplified()) << c.name.toStdString();
        ++named;
    }
    EXPECT_GT(named, 50);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(site);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Site"));
}

// Every access key of the form presses its own button, once, and nothing
// else: "&Find" has Alt+F although the File menu has it too.
TEST_F(SiteWindow, EveryAccessKeyDoesWhatItsCaptionSays)
{
    int builders = 0;
    site::siteFormTargets().mapUnitBuilder = [&builders] { ++builders; };
    struct Case {
        Qt::Key key;
        const char* button;
        std::function<void()> answer;  // for the dialog it opens
        std::function<void()> check;   // what the user sees after it
    };
    QString shownPlot;
    const std::vector<Case> cases = {
        {Qt::Key_F, "cmdFind", [] {}, [] {}},  // the input box below
        {Qt::Key_N, "cmdNotes",
         [] { whenModal<NotesForm>([](NotesForm* notes) { notes->close(); }); }, [] {}},
        {Qt::Key_A, "Command1", [] {}, [this] { EXPECT_EQ(toolMadeVisible, 1); }},
        {Qt::Key_Greater, "cmdMoveNext", [] {}, [this] { EXPECT_EQ(site->Text1(23)->text(), "P02"); }},
        {Qt::Key_Less, "cmdMovePrevious", [] {}, [this] { EXPECT_EQ(site->Text1(23)->text(), "P01"); }},
        {Qt::Key_P, "cmdNewPlot",
         [] { whenModal<frmPlotNumber>([](frmPlotNumber* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); }); }, [] {}},
        {Qt::Key_U, "cmdMapUnitBuilder", [] {}, [&builders] { EXPECT_EQ(builders, 1); }},
        {Qt::Key_O, "cmdSoil", [] {}, [] { EXPECT_EQ(gCurrentFormName, "frmSoil"); }},
        {Qt::Key_V, "cmdVeg", [] {}, [] { EXPECT_EQ(gCurrentFormName, "frmVeg1"); }},
        {Qt::Key_E, "cmdMW", [] {}, [] { EXPECT_EQ(gCurrentFormName, "frmMensuration"); }},
        {Qt::Key_T, "cmdTreeAttributes", [] {}, [] { EXPECT_EQ(gCurrentFormName, "frmTreeAttributes"); }},
        {Qt::Key_C, "cmdCWD", [] {}, [] { EXPECT_EQ(gCurrentFormName, "frmCoarseWoody"); }},
        {Qt::Key_W, "WHA", [] {}, [] { EXPECT_EQ(gCurrentFormName, "frmWild1998"); }},
        {Qt::Key_M, "cmdMainMenu", [] {}, [this] { EXPECT_TRUE(main->Picture(1)->isVisible()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(openSite());
        focus(site->Text1(19));
        std::map<QString, std::unique_ptr<QSignalSpy>> spies;
        for (QPushButton* b : site->findChildren<QPushButton*>())
            spies[b->objectName()] = std::make_unique<QSignalSpy>(b, &QPushButton::clicked);
        ui::TestScript script;
        if (c.key == Qt::Key_F)
            script.cancelInput();
        c.answer();
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opens";
        for (const auto& [name, spy] : spies)
            EXPECT_EQ(spy->count(), name == QLatin1String(c.button) ? 1 : 0) << name.toStdString();
        c.check();
        if (c.key == Qt::Key_F) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].title, "Find Plotnumber");
        }
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
    }

    // "&Site" is this form's own, disabled button: its key does nothing.
    ASSERT_TRUE(openSite());
    focus(site->Text1(19));
    gCurrentFormName = "frmSite1";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(site->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The menu bar yields the keys the form uses and keeps the others; F10
// reaches the menus.
TEST_F(SiteWindow, MenusStayReachableByF10AndTheirOtherKeys)
{
    ASSERT_TRUE(openSite());
    focus(site->Text1(19));
    QMenu* file = main->findChild<QMenu*>(QStringLiteral("mnuFile"));
    QMenu* help = main->findChild<QMenu*>(QStringLiteral("mnuHelp"));
    EXPECT_EQ(file->title(), QStringLiteral("File")) << "Alt+F is the form's";
    EXPECT_EQ(main->findChild<QMenu*>(QStringLiteral("mnuUtilities"))->title(), QStringLiteral("Utilities"))
        << "Alt+U is \"Map &Unit Builder\"'s";
    EXPECT_EQ(help->title(), QStringLiteral("&Help"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), help);
    QApplication::activePopupWidget()->close();
    focus(site->Text1(19));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), file);
    QApplication::activePopupWidget()->close();

    // Back on the main menu the File menu has its key again.
    click(site->cmdMainMenu());
    main->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->title() == QStringLiteral("&File"); }, kalto::test::kStateBoundMs));
}

// In a main window smaller than the form, scroll bars appear and the
// control that takes the focus is scrolled into view.
TEST_F(SiteWindow, EveryControlIsReachableInASmallWindow)
{
    main->resize(686, 485);  // the size the main window is drawn at
    ASSERT_TRUE(openSite());
    QMdiArea* area = main->mdiArea();
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->horizontalScrollBar()->isVisible(); }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    const std::vector<QWidget*> targets{site->txtSubstrate(5), site->cmdMainMenu(), site->Text1(24),
                                        site->MaskEdBox1()};
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->objectName().toStdString());
        focus(target);
        const QRect at(target->mapTo(area->viewport(), QPoint(0, 0)), target->size());
        EXPECT_TRUE(area->viewport()->rect().contains(at));
    }
}

}  // namespace
}  // namespace kalto::test

namespace kalto::test {
namespace {

// Every drop-down of the form shows its codes and descriptions whole.
TEST_F(SiteWindow, DropDownListsShowEveryDescriptionWhole)
{
    main->setGeometry(main->screen()->availableGeometry());
    ASSERT_TRUE(openSite());
    int checked = 0;
    for (int index : site::siteListComboOrder()) {
        ui::DataCombo* combo = site->SSDBCombo1(index);
        SCOPED_TRACE(combo->objectName().toStdString());
        focus(combo);
        combo->dropDown();
        ASSERT_TRUE(combo->isDroppedDown());
        QTableView* view = combo->popup()->view();
        const QFontMetrics fm(view->font());
        // The text margins the view draws a cell with.
        const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            for (int r = 0; r < view->model()->rowCount(); ++r) {
                const QString text = view->model()->index(r, c).data().toString();
                EXPECT_GE(view->columnWidth(c), fm.horizontalAdvance(text) + margins) << text.toStdString();
                ++checked;
            }
        }
        EXPECT_TRUE(combo->screen()->availableGeometry().contains(combo->popup()->geometry()));
        combo->closeUp();
    }
    EXPECT_GT(checked, 200);
}

}  // namespace
}  // namespace kalto::test
