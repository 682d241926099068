// The nine data forms by keyboard and by ear, on the program's own wiring:
// every control a crew reaches has a name of its own, and F10 brings the
// menus from anywhere on a form, whatever letters the form's own access
// keys take: the first menu opens on its first item, Escape leaves the menu
// bar with the keys, a second Escape gives them back.
#include "copy_paste_fixture.h"

#include "forms/PlotForm.h"
#include "platform/ui/WindowRules.h"

#include <QAccessible>
#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>

using namespace kalto;
using namespace kalto::test;

namespace {

class FormKeyboardAccess : public CopyPasteTest {
protected:
    struct Form {
        const char* name;
        std::function<PlotForm*()> open;
    };
    // The nine forms, each opened as the user opens it.
    std::vector<Form> nineForms()
    {
        return {
            {"frmSite1", [this] { return open(w->cmdSite(), "frmSite1"); }},
            {"frmSoil", [this] { return open(w->cmdSoil(), "frmSoil"); }},
            {"frmVeg1", [this] { return open(w->cmdVeg(), "frmVeg1"); }},
            {"frmMensuration", [this] { return open(w->cmdMensuration(), "frmMensuration"); }},
            {"frmTreeAttributes", [this] { return open(w->cmdTreeAttributes(), "frmTreeAttributes"); }},
            {"frmCoarseWoody", [this] { return open(w->cmdCWD(), "frmCoarseWoody"); }},
            {"frmWild1998", [this] { return open(w->cmdWildlifeHabitat(), "frmWild1998"); }},
            {"frmORLANTI", [this] { return m_page1 = openGroundInspection(); }},
            {"frmOrlanti2", [this] { return openPage2(m_page1); }},
        };
    }

private:
    PlotForm* m_page1 = nullptr;
};

bool focusInside(const QWidget* control)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// What a screen reader calls a control: the name of the part that takes
// the keys (a combo's box), else of the control.
QString spokenName(QWidget* control)
{
    QWidget* target = control->focusProxy() ? control->focusProxy() : control;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target);
    return iface ? iface->text(QAccessible::Name).simplified() : QString();
}

}  // namespace

TEST_F(FormKeyboardAccess, EveryControlOfTheNineFormsHasANameOfItsOwn)
{
    setPlot("GA", "GroundVisual", "0");  // page 2 opens only on a plot marked G or V
    for (const Form& form : nineForms()) {
        SCOPED_TRACE(form.name);
        PlotForm* shown = form.open();
        ASSERT_NE(shown, nullptr);
        activate(shown);
        QMap<QString, QStringList> controlsByName;
        for (QWidget* control : ui::layoutTabOrder(shown)) {
            if (!control->isVisible() || !control->isEnabled())
                continue;  // what the keys cannot reach
            const QString name = spokenName(control);
            if (!name.isEmpty())  // the layout check reports a control without one
                controlsByName[name.toCaseFolded()] << control->objectName();
        }
        EXPECT_GT(controlsByName.size(), 3) << "the form's controls were found";
        for (auto it = controlsByName.cbegin(); it != controlsByName.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << form.name << ": \"" << it.key().toStdString() << "\" names "
                                            << it.value().join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(FormKeyboardAccess, F10FromEveryFormBringsTheMenuBarAndEscapeGivesTheKeysBack)
{
    setPlot("GA", "GroundVisual", "0");
    for (const Form& form : nineForms()) {
        SCOPED_TRACE(form.name);
        PlotForm* shown = form.open();
        ASSERT_NE(shown, nullptr);
        activate(shown);
        ASSERT_TRUE(waitFor([&] { return focusInside(shown); }, QStringLiteral("the focus on the form")));
        QWidget* where = QApplication::focusWidget();
        QTest::keyClick(where, Qt::Key_F10);
        auto* file = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(file, nullptr) << "the first menu is open";
        EXPECT_EQ(file->objectName(), "mnuFile");
        ASSERT_NE(file->activeAction(), nullptr) << "on its first item";
        EXPECT_EQ(file->activeAction()->objectName(), "mnuCreateNewDatabase");
        QTest::keyClick(file, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(w->menuBar()->hasFocus()) << "Escape closes the menu, the bar keeps the keys";
        QTest::keyClick(w->menuBar(), Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), where) << "a second Escape gives them back where they were";
    }
}
