// The shell's windows as a user first sees them: the main window opens large
// enough for its forms, its panel and menus fit and read at the program's
// font, every access key does what its caption says, and the small windows
// pass the layout check.
#include "ShellFixture.h"
#include "support/ModalDialog.h"

#include "platform/ui/Fonts.h"
#include "shell/AboutForm.h"
#include "shell/NotesForm.h"
#include "shell/WaitWindows.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

using namespace kalto;
using namespace kalto::test;

namespace {

int twips(int t) { return ui::twipsToPixels(t); }

void activate(QWidget* w)
{
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(kalto::test::activateWindow(w));
}

QMenu* menu(MdiForm& w, const char* name) { return w.findChild<QMenu*>(QString::fromLatin1(name)); }

// The popup up now, closed again.
QWidget* takePopup()
{
    QWidget* popup = QApplication::activePopupWidget();
    while (QWidget* p = QApplication::activePopupWidget())
        p->close();
    return popup;
}

}  // namespace

TEST_F(ShellTest, MainWindowOpensWithRoomForItsLargestFormAndItsPanelFits)
{
    MdiForm& w = start();
    letTimerRun();
    // The site form (11700 x 7620 twips) fits below the top band.
    const QSize client = w.centralWidget()->size();
    EXPECT_GE(client.width(), twips(11700));
    EXPECT_GE(client.height() - w.Picture(2)->height(), twips(7620));
    EXPECT_FALSE(w.isMaximized()) << "the test screen has room for it";
    EXPECT_TRUE(w.screen()->availableGeometry().contains(w.geometry()));

    // The main panel with an ordinary project's buttons, then a site-index one's.
    w.Picture(1)->show();
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        gCurrentProjectType = type;
        w.ShowMainButtons();
        EXPECT_TRUE(LayoutFits(&w));
    }
    gCurrentProjectType = 0;
    w.ShowMainButtons();
    QCoreApplication::processEvents();
    auto* scroll = qobject_cast<QAbstractScrollArea*>(w.Picture(1)->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "the panel needs no scrolling at this size";
    EXPECT_FALSE(saveScreenshot(&w, QStringLiteral("main_window")).isEmpty());
}

TEST_F(ShellTest, OnASmallScreenTheMainWindowOpensMaximised)
{
    MdiForm& w = start();
    // The same window on a screen too small for it.
    w.hide();
    w.makeRoomFor(w.screen()->availableGeometry().size());
    w.showAtOpeningSize();
    EXPECT_TRUE(w.isMaximized());
}

// The panel scrolls when the window is smaller than its buttons, and Tab
// brings each button into view.
TEST_F(ShellTest, TheMainPanelScrollsInASmallWindow)
{
    MdiForm& w = start();
    activate(&w);
    w.Picture(1)->show();
    gCurrentProjectType = 0;
    w.ShowMainButtons();
    w.resize(400, 300);
    QCoreApplication::processEvents();
    auto* scroll = qobject_cast<QAbstractScrollArea*>(w.Picture(1)->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    w.cmdSite()->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 9; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        reached << focus->objectName();
        const QRect shown(focus->mapTo(scroll->viewport(), QPoint(0, 0)), focus->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << focus->objectName().toStdString();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    reached.sort();
    EXPECT_EQ(reached.size(), 9);
    EXPECT_EQ(reached.removeDuplicates(), 0) << "Tab reaches every button once";
}

// Each button of the main panel answers to its access key.
TEST_F(ShellTest, EveryAccessKeyOfTheMainPanelPressesItsButton)
{
    MdiForm w;  // without the other windows behind its buttons
    w.show();
    activate(&w);
    w.Picture(1)->show();
    gCurrentProjectType = 0;
    w.ShowMainButtons();
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_P, "cmdProjectManager"}, {Qt::Key_S, "cmdSite"},  {Qt::Key_O, "cmdSoil"},
        {Qt::Key_V, "cmdVeg"},            {Qt::Key_M, "cmdMensuration"}, {Qt::Key_R, "cmdTreeAttributes"},
        {Qt::Key_C, "cmdCWD"},            {Qt::Key_W, "cmdWildlifeHabitat"}, {Qt::Key_G, "cmdOrlanti"},
    };
    for (const auto& [key, name] : keys) {
        SCOPED_TRACE(name);
        std::map<QString, std::unique_ptr<QSignalSpy>> spies;
        for (const auto& [k, n] : keys)
            spies[QString::fromLatin1(n)] = std::make_unique<QSignalSpy>(w.button(QString::fromLatin1(n)),
                                                                          &QPushButton::clicked);
        QTest::keyClick(&w, key, Qt::AltModifier);
        QSignalSpy& mine = *spies[QString::fromLatin1(name)];
        EXPECT_TRUE(QTest::qWaitFor([&] { return mine.count() == 1; }, kalto::test::kStateBoundMs));
        for (const auto& [n, spy] : spies)
            if (n != QString::fromLatin1(name)) {
                EXPECT_EQ(spy->count(), 0) << n.toStdString();
            }
    }
    EXPECT_TRUE(takePopup() == nullptr) << "no menu opened";
}

// Started, the main window has the keys, and no control to be on until a
// database is open: Tab and Shift+Tab reach its menus, as F10 does.
TEST_F(ShellTest, AtStartUpTabReachesTheMenus)
{
    MdiForm& w = start();
    letTimerRun();
    EXPECT_TRUE(waitFor([&w] { return QApplication::activeWindow() == &w; }, QStringLiteral("the main window active")))
        << "the program's first window takes the keys";
    ASSERT_TRUE(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == &w)
        << "no control is on the screen to be on";
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Tab, Qt::NoModifier},
                                                              {Qt::Key_Backtab, Qt::ShiftModifier}};
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        QTest::keyClick(&w, key, modifiers);
        QMenu* file = menu(w, "mnuFile");
        ASSERT_EQ(QApplication::activePopupWidget(), file) << "the File menu opens";
        ASSERT_NE(file->activeAction(), nullptr);
        EXPECT_EQ(file->activeAction()->text(), QStringLiteral("&Create a New Database")) << "on its first item";
        takePopup();
    }
}

// The menus by their access keys and F10, and the items of the File and
// Help menus by theirs; each does what its caption says.
TEST_F(ShellTest, MenusAnswerToTheirAccessKeysAndF10)
{
    MdiForm& w = start();
    letTimerRun();
    activate(&w);
    w.mnuUtilities()->setEnabled(true);
    const std::pair<Qt::Key, const char*> menus[] = {
        {Qt::Key_F, "mnuFile"}, {Qt::Key_U, "mnuUtilities"}, {Qt::Key_H, "mnuHelp"}};
    for (const auto& [key, name] : menus) {
        QTest::keyClick(&w, key, Qt::AltModifier);
        EXPECT_EQ(takePopup(), menu(w, name)) << name;
    }
    QTest::keyClick(&w, Qt::Key_F10);
    EXPECT_EQ(takePopup(), menu(w, "mnuFile")) << "F10 opens the first menu";

    // File: each item by its key, its dialog answered Cancel.
    struct Item {
        Qt::Key menuKey;
        Qt::Key key;
        const char* shows;  // the title of the dialog it shows
    };
    const Item items[] = {
        {Qt::Key_F, Qt::Key_C, "Enter Name of New Database to Create"},
        {Qt::Key_F, Qt::Key_O, ""},  // the open dialog has no title of its own
        {Qt::Key_F, Qt::Key_P, "Click on an Existing Database to Compact"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.shows);
        ui::TestScript script;
        script.cancelFile();
        QTest::keyClick(&w, item.menuKey, Qt::AltModifier);
        ASSERT_EQ(QApplication::activePopupWidget(), menu(w, "mnuFile"));
        QTest::keyClick(QApplication::activePopupWidget(), item.key);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, QString::fromLatin1(item.shows));
        takePopup();
    }

    // Help, "&About": the About box.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->objectName();
            dialog->accept();
        }
    });
    QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    EXPECT_EQ(shown, QStringLiteral("frmAbout"));
    takePopup();
    activate(&w);  // the offscreen platform does not hand the activation back

    // File, "E&xit": the program ends.
    QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), menu(w, "mnuFile"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_X);
    EXPECT_TRUE(ProgramEnding());
}

TEST_F(ShellTest, SmallWindowsPassTheLayoutCheck)
{
    MdiForm& w = start();
    activate(&w);

    AboutForm* about = frmAbout();
    about->show();
    EXPECT_TRUE(LayoutFits(about));
    about->close();

    auto* notes = new NotesForm(&w);
    notes->show();
    EXPECT_TRUE(LayoutFits(notes));
    notes->close();

    GaugeForm* gauge = frmGauge();
    gauge->setWindowTitle(QStringLiteral("Merging Projects"));
    gauge->Label1()->setText(QStringLiteral("Copying the vegetation layers"));
    gauge->show();
    EXPECT_TRUE(LayoutFits(gauge));
    gauge->close();

    ShowWaitWindow(QStringLiteral("Loading Project ... Please Wait"));
    EXPECT_TRUE(LayoutFits(frmSave()));
    CloseWaitWindow();
}
