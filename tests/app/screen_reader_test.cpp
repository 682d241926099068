// What a screen reader hears on the program's own road, from the events the
// program sends it: where the focus is said to be after a refused entry and
// after the validation tool goes.
#include "app/ProgramOnNorth.h"
#include "forms/site/MapUnitBuilder.h"
#include "forms/site/SiteForm.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/Notice.h"
#include "projects/NewProjectDialog.h"
#include "validation/ValidationTool.h"
#include "support/CoveredForm.h"
#include "support/ModalDialog.h"
#include "support/AccessibleEvents.h"

#include <QAccessible>
#include <algorithm>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

class ScreenReader : public ProgramOnNorth {};

bool focusInside(const QWidget* control)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

}  // namespace

// A code the list lacks, typed with the Site form's validation on: Tab
// brings the validation tool's refusal, Return closes it, and the caret is
// back in the box. The last focus the reader heard is that box, not the
// one Tab was going to, for each way of leaving the box.
TEST_F(ScreenReader, AfterARefusedCodeTheLastFocusSaidIsTheRefusedBox)
{
    ASSERT_NO_FATAL_FAILURE(openNorth());
    site::SiteForm* site = openSiteForm(*main);
    ASSERT_NE(site, nullptr);
    ui::DataCombo* status = site->SSDBCombo1(10);
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->lineEdit()->accessibleName(), "Succ. Status");
    const struct {
        const char* how;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } ways[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        const int shown = validationTool.modalShowings();
        status->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focusInside(status));
        status->lineEdit()->selectAll();
        QTest::keyClicks(status->lineEdit(), QStringLiteral("ZZ"));
        AccessibleEvents heard;
        QTest::keyClick(QApplication::focusWidget(), way.key, way.modifiers);
        EXPECT_EQ(validationTool.modalShowings(), shown + 1) << "the validation tool refused the code";
        EXPECT_TRUE(waitFor([&] { return focusInside(status); }, QStringLiteral("the caret back in Succ. Status")));
        QApplication::processEvents();
        const HeardEvent last = heard.lastFocus();
        EXPECT_EQ(last.name.toStdString(), "Succ. Status");
        EXPECT_EQ(last.object, status->lineEdit()) << "the reader is left where the caret is";
        EXPECT_EQ(status->text(), "ZZ") << "the code typed stays for correction";
    }
}

// Opening a project shows the validation tool; once its Return closes it,
// the keys are on the main panel's first form button, and Tab goes on
// from there.
TEST_F(ScreenReader, AfterTheValidationToolClosesTheFocusIsOnTheFirstFormButton)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    manager->openProject(listed(manager).indexOf(QStringLiteral("North")));
    ASSERT_NE(gCurrentProjectID, 0);
    EXPECT_EQ(validationTool.modalShowings(), 1);
    QApplication::processEvents();  // the tool's going is handled
    // The window system hands the activation back to the main window (the
    // off-screen platform leaves that to the test).
    QApplication::setActiveWindow(main.get());
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == main->cmdSite(); },
                        QStringLiteral("the focus on \"Site\" once the validation tool is gone")))
        << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
        << " " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string());
    QTest::keyClick(main->cmdSite(), Qt::Key_Tab);
    const QWidget* next = QApplication::focusWidget();
    EXPECT_TRUE(next && next != main->cmdSite() && main->isAncestorOf(next)) << "Tab goes on in the main window";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), main->cmdSite()) << "and Shift+Tab comes back";
}

// A form's "Main Menu" takes it away; the keys land on the main panel's
// first form button, and the screen reader is told so.
TEST_F(ScreenReader, AfterAFormGoesTheFocusIsOnTheMainPanel)
{
    ASSERT_NO_FATAL_FAILURE(openNorth());
    site::SiteForm* site = openSiteForm(*main);
    ASSERT_NE(site, nullptr);
    auto* back = site->findChild<QPushButton*>(QStringLiteral("cmdMainMenu"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(waitFor([&] { return site->isAncestorOf(QApplication::focusWidget()); },
                        QStringLiteral("the keys in the Site form")));
    AccessibleEvents heard;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return !site->isVisible(); }, QStringLiteral("the Site form gone")));
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == main->cmdSite(); },
                        QStringLiteral("the focus on \"Site\" once the form is gone")))
        << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
    EXPECT_TRUE(waitFor([&] { return heard.lastFocus().name == QLatin1String("Site"); },
                        QStringLiteral("\"Site\" said")));
}

namespace {

// The windows the application offers a screen reader, by object name.
QStringList offeredWindows()
{
    QStringList names;
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    if (!application)
        return names;
    for (int i = 0; i < application->childCount(); ++i)
        if (QAccessibleInterface* window = application->child(i); window && window->object())
            names << window->object()->objectName();
    return names;
}

}  // namespace

// A window that stays alive hidden (the validation tool after its Return)
// is no window a screen reader is offered, nor is anything of it heard: a
// notice said in it while hidden is dropped, one said once it is back is
// heard.
TEST_F(ScreenReader, AHiddenWindowIsNeitherOfferedNorHeard)
{
    AccessibleEvents heard;
    ASSERT_NO_FATAL_FAILURE(openNorth());
    validation::frmValidation* tool = validation::LoadedValidationTool();
    ASSERT_NE(tool, nullptr) << "alive after its Return";
    ASSERT_FALSE(tool->isVisible());
    EXPECT_TRUE(offeredWindows().contains(main->objectName())) << offeredWindows().join(u',').toStdString();
    EXPECT_FALSE(offeredWindows().contains(tool->objectName())) << offeredWindows().join(u',').toStdString();
    for (int i = 0; i < QAccessible::queryAccessibleInterface(qApp)->childCount(); ++i)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(qApp)->indexOfChild(
                      QAccessible::queryAccessibleInterface(qApp)->child(i)),
                  i);

    heard.clear();
    ui::sayNotice(tool->Command1(), QStringLiteral("Said behind the user's back"));
    EXPECT_TRUE(heard.of(QStringLiteral("notice")).isEmpty()) << heard.heard().join(u'|').toStdString();

    tool->showBeside();
    ASSERT_TRUE(tool->isVisible());
    EXPECT_TRUE(offeredWindows().contains(tool->objectName())) << "shown, it is offered";
    ui::sayNotice(tool->Command1(), QStringLiteral("Said in front"));
    EXPECT_EQ(heard.of(QStringLiteral("notice")), QStringList{QStringLiteral("Said in front")});
    tool->Command1()->click();
}

namespace {

// The box a window coming up gives the keys to is said, and said before
// anything of its caret or text (a reader that hears those first moves
// onto the box without a word).
void expectFocusSaidFirst(const AccessibleEvents& heard, const QWidget* focus)
{
    const std::vector<HeardEvent> said = heard.of(QAccessible::Focus);
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [focus](const HeardEvent& e) { return e.object == focus; }))
        << "the box the keys are on is said";
    EXPECT_EQ(heard.caretBeforeFocus().join(u'|').toStdString(), "");
}

}  // namespace

// The new-project dialog and the Map Unit Builder say the box that has the
// keys when they come up.
TEST_F(ScreenReader, ADialogComingUpSaysTheBoxWithTheKeys)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    {
        AccessibleEvents heard;
        bool seen = false;
        whenModal<frmNewProject>([&](frmNewProject* dialog) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && dialog->isAncestorOf(focus));
            EXPECT_EQ(focus->objectName(), "Text1") << "the project name";
            expectFocusSaidFirst(heard, focus);
            seen = true;
            closeWindow(dialog);
        });
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : manager, Qt::Key_N,
                        Qt::AltModifier);
        EXPECT_TRUE(waitFor([&] { return seen; }, QStringLiteral("the new-project dialog")));
    }
    manager->openProject(listed(manager).indexOf(QStringLiteral("North")));
    ASSERT_NE(gCurrentProjectID, 0);
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(kalto::test::activateWindow(main.get()));
    site::SiteForm* site = openSiteForm(*main);
    ASSERT_NE(site, nullptr);
    AccessibleEvents heard;
    bool seen = false;
    whenModal<site::frmBuildMapUnit>([&](site::frmBuildMapUnit* builder) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && builder->isAncestorOf(focus));
        expectFocusSaidFirst(heard, focus);
        seen = true;
        builder->reject();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return seen; }, QStringLiteral("the Map Unit Builder")));
}
