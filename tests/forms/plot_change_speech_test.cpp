// A plot change as a screen reader's user meets it, through the real
// program, on every data form and both ground inspection pages: the keys and
// the focus the reader is told of stay on the form (no hidden window and no
// form frame says it has them), the reader hears one word of each box whose
// text changed and nothing of the others, and the plot is said once.

#include "copypaste/PasteWindow.h"
#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "forms/groundinspection/GroundInspectionLayout.h"
#include "forms/groundinspection/GroundInspectionPage2.h"
#include "forms/every_data_form.h"
#include "forms/main_road_fixture.h"
#include "forms/site/SiteForm.h"
#include "forms/site/SiteFormLayout.h"
#include "forms/soil/SoilFormLayout.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/MensurationForm.h"
#include "forms/trees/TreeAttributesForm.h"
#include "forms/vegetation/VegForm.h"
#include "forms/wildlife/WildlifeForm.h"
#include "platform/db/Database.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/OptionSet.h"
#include "platform/ui/Ui.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectEditing.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/MdiForm.h"
#include "support/AccessibleEvents.h"
#include "support/AccessibleTree.h"
#include "support/LongWorkWindow.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <map>
#include <set>

using namespace kalto;
using namespace kalto::test;

namespace {

using FormCase = DataFormCase;
constexpr const auto& kForms = kEveryDataForm;

// What every visible box of the form shows.
std::map<const QObject*, QString> boxTexts(const PlotForm* form)
{
    std::map<const QObject*, QString> texts;
    for (const QLineEdit* box : form->findChildren<QLineEdit*>())
        if (box->isVisible())
            texts[box] = box->text();
    for (const QPlainTextEdit* box : form->findChildren<QPlainTextEdit*>())
        if (box->isVisible())
            texts[box] = box->toPlainText();
    return texts;
}

bool aboutText(QAccessible::Event type)
{
    return type == QAccessible::TextCaretMoved || type == QAccessible::TextInserted ||
           type == QAccessible::TextRemoved || type == QAccessible::TextUpdated ||
           type == QAccessible::TextSelectionChanged;
}

class PlotChangeSpeech : public MainRoadTest {
protected:
    void TearDown() override
    {
        UnregisterPlotForm(trees::kCoarseWoodyFormName);
        UnregisterPlotForm(gif::kPage1Name);
        UnregisterPlotForm(gif::kPage2Name);
        MainRoadTest::TearDown();
    }

    // Twelve full plots, the second with a few values; two ground
    // inspection plots, G or V chosen on each.
    QString database()
    {
        const QString path = databaseWithTwelvePlots();
        const db::DatabasePtr db = db::Database::open(path);
        db->execute(QStringLiteral("UPDATE tblPlotData SET SiteSurveyor = 'Ann', Location = 'Creek', "
                                   "MensurationSurveyor = 'Bo' WHERE PlotNumber = 'R02'"));
        const qint64 project = db->scalar(QStringLiteral("SELECT ProjectID FROM tblProjectManager")).toLongLong();
        for (const char* number : {"G1", "G2"})
            db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, GroundVisual, "
                                       "AirPhotoNum) VALUES (?, ?, -1, '0', ?)"),
                        {project, QString::fromLatin1(number), number == QByteArray("G2") ? QStringLiteral("AP-2") : QString()});
        return path;
    }

    PlotForm* open(MdiForm& w, const FormCase& c)
    {
        if (c.button)
            return openForm(w, c.button, c.formName);
        front(w);
        QTest::mouseClick(w.cmdOrlanti(), Qt::LeftButton);
        PlotForm* page1 = shownPlotForm(gif::kPage1Name);
        if (!page1 || c.formName == gif::kPage1Name)
            return page1;
        front(w);
        QTest::mouseClick(gif::LoadedGroundInspectionForm()->Command2(), Qt::LeftButton);
        return shownPlotForm(gif::kPage2Name);
    }
    // The form opened and its window in front.
    PlotForm* inFront(MdiForm& w, const FormCase& c)
    {
        PlotForm* form = open(w, c);
        if (form) front(w);
        return form;
    }

    // Runs `change` on the form and checks what the reader was told of it:
    // the keys end on `keys` (where the change leaves them when null), on
    // the form; every focus said is on a control of the form shown; nothing
    // else says it has the focus, the hidden project manager's entries
    // included; the boxes that changed say so once and no other box says
    // anything; the plot is said once, as `plotSaid` (as the form shows it
    // after the change when empty).
    void expectHeardOnForm(PlotForm* form, const std::function<void(AccessibleEvents&)>& change, const QString& plotSaid,
                           QWidget* keys = nullptr)
    {
        const std::map<const QObject*, QString> before = boxTexts(form);
        AccessibleEvents heard;
        change(heard);
        ASSERT_TRUE(waitFor([&] { return !heard.of(QStringLiteral("notice")).isEmpty(); },
                            QStringLiteral("the plot said")))
            << heard.heard().join(u'|').toStdString();
        QTest::qWait(50);  // anything said after the notice
        EXPECT_EQ(heard.of(QStringLiteral("notice")).join(u'|').toStdString(),
                  (plotSaid.isEmpty() ? form->plotShownWords() : plotSaid).toStdString());

        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && form->isAncestorOf(focus)) << "the keys are on " << named(focus).toStdString();
        if (keys) {
            EXPECT_EQ(focus, keys) << "the keys are on " << named(focus).toStdString();
        }
        for (const HeardEvent& e : heard.of(QAccessible::Focus)) {
            const auto* said = qobject_cast<const QWidget*>(e.object.data());
            EXPECT_TRUE(said && said->isVisible() && form->isAncestorOf(said))
                << "the focus was said to be on " << named(e.object).toStdString() << " \"" << e.name.toStdString() << '"'
                << " in " << heard.heard().join(u'|').toStdString();
        }
        if (!heard.of(QAccessible::Focus).empty()) {
            EXPECT_EQ(heard.lastFocus().object, focus) << "last said: " << heard.lastFocus().name.toStdString();
        }

        std::vector<QAccessibleInterface*> focused;
        saysFocused(application(), focused);
        if (frmProjectManager* manager = ProjectManagerWindow())
            saysFocused(QAccessible::queryAccessibleInterface(manager->findChild<QListWidget*>("List1")), focused);
        for (QAccessibleInterface* i : focused) {
            // The control with the keys, or one holding it (a combo its
            // box), or a cell of it; never a window or a form.
            const QObject* object = i->object() ? i->object() : (i->parent() ? i->parent()->object() : nullptr);
            const auto* control = qobject_cast<const QWidget*>(object);
            const bool holds = control && !control->isWindow() && !qobject_cast<const PlotForm*>(control) &&
                               !qobject_cast<const QMdiSubWindow*>(control) && control->isAncestorOf(focus);
            EXPECT_TRUE(object == focus || holds) << "says it has the focus: " << named(object).toStdString() << " \""
                                                  << i->text(QAccessible::Name).toStdString() << '"';
        }

        const std::map<const QObject*, QString> after = boxTexts(form);
        std::set<const QObject*> changed;
        for (const auto& [box, text] : after)
            if (box != focus && (!before.count(box) || before.at(box) != text))
                changed.insert(box);
        int said = 0;
        for (const HeardEvent& e : heard.events()) {
            if (!aboutText(e.type) || e.object == focus)
                continue;
            ++said;
            EXPECT_TRUE(changed.count(e.object.data())) << "said of a box that did not change: \"" << e.name.toStdString() << '"';
        }
        EXPECT_LE(said, int(changed.size())) << heard.heard().join(u'|').toStdString();
    }
};

// The navigator and Find, on every data form and both ground inspection
// pages; on the Site form and page 1, plots added through the plot number
// builder, the keys on the box the builder hands them to.
TEST_F(PlotChangeSpeech, EveryPlotChangeKeepsTheReaderOnTheForm)
{
    MdiForm& w = startWithProject(database());
    ASSERT_FALSE(HasFatalFailure());
    int fullPlots = 12;
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        const bool ground = !c.button;
        PlotForm* form = inFront(w, c);
        ASSERT_NE(form, nullptr) << "the form did not come up";
        {
            SCOPED_TRACE("Find");
            expectHeardOnForm(form, [form, ground](AccessibleEvents&) {
                ui::TestScript script;
                script.answerInput(ground ? QStringLiteral("G1") : QStringLiteral("R01"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
                EXPECT_EQ(script.shown().size(), 1u) << "Find asked for the number";
            }, ground ? QStringLiteral("Plot Number G1, Plot 1 of 2") : QStringLiteral("Plot Number R01, Plot 1 of %1").arg(fullPlots));
        }
        if (HasFatalFailure())
            return;
        {
            SCOPED_TRACE(">");
            expectHeardOnForm(form, [form](AccessibleEvents&) {
                form->cmdMoveNext()->setFocus(Qt::TabFocusReason);
                QTest::keyClick(form->cmdMoveNext(), Qt::Key_Space);
            }, ground ? QStringLiteral("Plot Number G2, Plot 2 of 2") : QStringLiteral("Plot Number R02, Plot 2 of %1").arg(fullPlots));
        }
        if (HasFatalFailure())
            return;
        QPushButton* add = c.formName == site::kSiteFormName
                               ? static_cast<site::SiteForm*>(form)->cmdNewPlot()
                               : (c.formName == gif::kPage1Name ? gif::LoadedGroundInspectionForm()->cmdAddNew() : nullptr);
        for (int n = 1; add && n <= 3; ++n) {
            const QString number = (ground ? QStringLiteral("G") : QStringLiteral("P")) + QString::number(10 + n);
            SCOPED_TRACE(number.toStdString());
            QWidget* keys = ground ? static_cast<QWidget*>(gif::LoadedGroundInspectionForm()->Text1(0))
                                   : static_cast<QWidget*>(static_cast<site::SiteForm*>(form)->Text1(23));
            expectHeardOnForm(form, [&](AccessibleEvents& heard) {
                whenModal<frmPlotNumber>([&](frmPlotNumber* dialog) {
                    auto* entry = dialog->findChild<QLineEdit*>(QStringLiteral("Text2"));
                    entry->setFocus(Qt::OtherFocusReason);
                    QTest::keyClicks(entry, number);
                    heard.clear();  // what follows the number typed
                    QTest::keyClick(entry, Qt::Key_A, Qt::AltModifier);  // "&Add/Edit"
                });
                add->setFocus(Qt::TabFocusReason);
                QTest::keyClick(add, Qt::Key_Space);
                // The window system gives the main window the keys back.
                front(w);
            }, QStringLiteral("Plot Number %1, Plot %2 of %3").arg(number).arg((ground ? 2 : 12) + n).arg((ground ? 2 : 12) + n),
                              keys);
            if (HasFatalFailure())
                return;
            if (!ground)
                ++fullPlots;
            else  // G or V, to leave the plot by
                QTest::mouseClick(static_cast<QWidget*>(gif::LoadedGroundInspectionForm()->SSDBOptSet1(0)->button(0)), Qt::LeftButton);
            // Typed into, the box with the keys is heard.
            if (ground) {
                AccessibleEvents typed;
                QTest::keyClicks(keys, QStringLiteral("A"));
                EXPECT_FALSE(typed.of(QStringLiteral("text")).isEmpty());
                QTest::keyClick(keys, Qt::Key_Backspace);
            }
        }
        if (c.formName == gif::kPage1Name)
            break;  // the last; its new plots have no G or V to leave by
        QTest::mouseClick(form->cmdMainMenu(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([form] { return !form->isVisible(); }, QStringLiteral("the form gone")));
    }
}

}  // namespace

namespace {

// Alt+< and Alt+>, which no control of these forms takes (the Site form's
// navigation does), pressed in the form's first box, and a keypad plus with
// Alt: every box shows what it showed, and nothing was stored.
TEST_F(PlotChangeSpeech, AnAltCombinationNoControlTakesTypesNothing)
{
    const QString path = database();
    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());
    for (const FormCase& c : kForms) {
        if (!c.button || c.formName == site::kSiteFormName)
            continue;
        SCOPED_TRACE(c.name);
        PlotForm* form = inFront(w, c);
        ASSERT_NE(form, nullptr) << "the form did not come up";
        QWidget* first = form->firstField();
        ASSERT_NE(first, nullptr);
        first->setFocus(Qt::TabFocusReason);
        QWidget* box = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(box)) << named(box).toStdString();
        const std::map<const QObject*, QString> before = boxTexts(form);
        QTest::keyClick(box, '<', Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(box, '>', Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(box, '+', Qt::AltModifier | Qt::KeypadModifier);
        QApplication::processEvents();
        EXPECT_TRUE(boxTexts(form) == before) << "a box took a character; the first now reads \""
                                              << qobject_cast<QLineEdit*>(box)->text().toStdString() << '"';
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::mouseClick(form->cmdMainMenu(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([form] { return !form->isVisible(); }, QStringLiteral("the form gone")));
    }
    EXPECT_EQ(db::Database::open(path)
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM tblPlotData WHERE MensurationSurveyor LIKE '%<%' OR "
                                          "SiteSurveyor LIKE '%<%'"))
                  .toInt(),
              0);
}

}  // namespace

namespace {

// A form that takes long to come up shows the wait window, saying so and
// offering no Cancel: the ground inspection form and its page 2 (the window
// shown here from the first moment of every action).
TEST_F(PlotChangeSpeech, AFormSlowToComeUpShowsTheWaitWindow)
{
    MdiForm& w = startWithProject(database());
    ASSERT_FALSE(HasFatalFailure());
    ScriptedLongWorkWindow wait;
    wait.answer = [] { return false; };
    for (const FormCase& c : kForms) {
        if (c.button && c.formName != trees::kMensurationFormName)
            continue;
        SCOPED_TRACE(c.name);
        wait.said.clear();
        PlotForm* form = open(w, c);
        ASSERT_NE(form, nullptr) << "the form did not come up";
        EXPECT_GT(wait.shown, 0);
        EXPECT_TRUE(wait.said.contains(QStringLiteral("The form is being loaded"))) << wait.said.join(u'|').toStdString();
        if (c.formName != gif::kPage1Name) {
            QTest::mouseClick(form->cmdMainMenu(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([form] { return !form->isVisible(); }, QStringLiteral("the form gone")));
        }
    }
}

}  // namespace

namespace {

// A paste and a delete change what the form shows under the reader: the
// paste into the plot shown, from the form's "Paste Form" or the paste
// window's "Paste", ends with the keys on the form's first box and says once
// what it pasted where; a plot deleted through Utilities, on every form,
// says the plot the form shows then, once, with the keys left on the form.
TEST_F(PlotChangeSpeech, APasteAndADeleteKeepTheReaderOnTheForm)
{
    const QString path = database();
    {
        const db::DatabasePtr db = db::Database::open(path);
        db->execute(QStringLiteral("UPDATE tblPlotData SET TreeAttributesWildlifeSurveyor = 'Cy' WHERE PlotNumber = 'R02'"));
        const qint64 project = db->scalar(QStringLiteral("SELECT ProjectID FROM tblProjectManager")).toLongLong();
        for (const char* number : {"G3", "G4"})
            db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, -1)"),
                        {project, QString::fromLatin1(number)});
    }
    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());

    const auto find = [](PlotForm* form, const QString& number) {
        ui::TestScript script;
        script.answerInput(number);
        form->cmdFind()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->cmdFind(), Qt::Key_Space);
    };
    struct PasteCase {
        const char* form;
        const char* from;
        const char* to;
        bool inWindow;   // "Paste" in the paste window, not the form's "Paste Form"
        bool closes;     // the paste window goes after the paste
        bool asks;       // the plot pasted into holds values of the form
    };
    const PasteCase pastes[] = {
        {"Site", "R02", "R03", false, true, false},
        {"Mensuration", "R02", "R04", true, false, false},
        {"Tree attributes", "R02", "R05", true, true, false},
        {"Ground inspection page 1", "G2", "G1", false, true, true},
    };
    int deleted = 6;  // full plots R06 on are deleted, one a form
    int groundDeleted = 3;
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        const bool ground = !c.button;
        PlotForm* form = inFront(w, c);
        ASSERT_NE(form, nullptr) << "the form did not come up";
        for (const PasteCase& p : pastes) {
            if (QLatin1String(p.form) != QLatin1String(c.name))
                continue;
            SCOPED_TRACE("paste");
            find(form, QString::fromLatin1(p.from));
            front(w);
            {
                ui::TestScript script;
                form->cmdCopy()->setFocus(Qt::TabFocusReason);
                QTest::keyClick(form->cmdCopy(), Qt::Key_Space);
            }
            copypaste::frmCopyPaste* window = copypaste::LoadedPasteWindow();
            ASSERT_TRUE(window && window->isVisible() && window->grd()->rows() > 0) << "nothing was copied";
            const int rows = window->grd()->rows();
            QTest::qWait(20);  // the paste window shown takes the keys
            front(w);
            find(form, QString::fromLatin1(p.to));
            front(w);
            const QString said = QStringLiteral("%1 pasted into %2.%3")
                                     .arg(rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows),
                                          form->plotShownWords(),
                                          p.closes ? QStringLiteral(" The Paste Form window is closed.") : QString());
            expectHeardOnForm(form, [&](AccessibleEvents& heard) {
                ui::TestScript script;
                if (p.asks)
                    script.answerMsgBox(ui::vbYes);
                QPushButton* paste = p.inWindow ? window->cmdPaste() : form->cmdPaste();
                if (p.inWindow) {
                    QApplication::setActiveWindow(window);
                    QTest::qWait(20);
                }
                paste->setFocus(Qt::TabFocusReason);
                heard.clear();  // what follows the press
                QTest::keyClick(paste, Qt::Key_Space);
                EXPECT_EQ(script.shown().size(), p.asks ? 1u : 0u);
            }, said, form->firstField());
            if (HasFatalFailure())
                return;
            if (copypaste::LoadedPasteWindow())
                QTest::mouseClick(copypaste::LoadedPasteWindow()->cmdClose(), Qt::LeftButton);
            front(w);
        }
        {
            SCOPED_TRACE("Delete Plot");
            const QString number = ground ? QStringLiteral("G%1").arg(groundDeleted++)
                                          : QStringLiteral("R%1").arg(deleted++, 2, 10, QLatin1Char('0'));
            SCOPED_TRACE(number.toStdString());
            expectHeardOnForm(form, [&](AccessibleEvents& heard) {
                ui::TestScript script;
                script.answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
                whenModal<frmProjectEditing>([&](frmProjectEditing* dialog) {
                    QApplication::setActiveWindow(dialog);
                    QTest::mouseClick(ground ? dialog->optGIF() : dialog->optLongForm(), Qt::LeftButton);
                    dialog->SSDBCombo1()->lineEdit()->setFocus(Qt::OtherFocusReason);
                    QTest::keyClicks(dialog->SSDBCombo1()->lineEdit(), number);
                    heard.clear();  // what follows the choice
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
                });
                w.mnuDeletePlot()->trigger();
                // The window system gives the main window the keys back.
                front(w);
                EXPECT_EQ(script.shown().size(), 2u) << "asked, and told it was done";
            }, QString());
            if (HasFatalFailure())
                return;
            EXPECT_EQ(db::Database::open(path)
                          ->scalar(QStringLiteral("SELECT COUNT(*) FROM tblPlotData WHERE PlotNumber = ?"), {number})
                          .toInt(),
                      0);
        }
        if (c.formName == gif::kPage1Name)
            break;
        QTest::mouseClick(form->cmdMainMenu(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([form] { return !form->isVisible(); }, QStringLiteral("the form gone")));
    }
}

}  // namespace
