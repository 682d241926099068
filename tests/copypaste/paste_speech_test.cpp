// Copy Form and Paste Form as a screen reader's user meets them: the paste
// window is a dialog on the bus, its rows name their fields by the captions
// the form shows them under, and a copy, a paste, a refusal and the
// window's closing are each said.

#include "copy_paste_fixture.h"

#include "forms/PlotForm.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"
#include "support/AccessibleEvents.h"
#include "support/ModalDialog.h"

#include <QAccessible>
#include <QPushButton>
#include <QTableView>

using namespace kalto;
using namespace kalto::test;

namespace {

using PasteSpeech = CopyPasteTest;

// The notices heard, once `count` of them are.
QStringList notices(const AccessibleEvents& heard, int count = 1)
{
    waitFor([&] { return heard.of(QStringLiteral("notice")).size() >= count; }, QStringLiteral("what was done said"));
    return heard.of(QStringLiteral("notice"));
}

// The name a screen reader hears of a cell of the paste window.
QString heardCell(copypaste::frmCopyPaste* window, int row, int col)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window->grd()->view());
    QAccessibleInterface* cell = table && table->tableInterface() ? table->tableInterface()->cellAt(row, col) : nullptr;
    return cell ? cell->text(QAccessible::Name) : QString();
}

// The caption the form names the box of a field by.
QString formCaption(const PlotForm* form, const QString& key)
{
    for (const QWidget* box : form->findChildren<QWidget*>())
        if ((ui::tag(box) == key || box->objectName() == key) && !box->accessibleName().isEmpty())
            return box->accessibleName();
    return {};
}

// The window is offered as a dialog named by its caption; each row's field
// is heard by the caption the form shows beside its box (its key stays on
// the screen), a group of rows by its caption without the "_".
TEST_F(PasteSpeech, TheWindowIsADialogWhoseRowsAreNamedByTheFormsCaptions)
{
    AccessibleEvents listening;  // a screen reader is there
    setPlot("S1", "SiteSurveyor", "Ann");
    setPlot("S1", "SubstrateWater", 5);
    setPlot("S1", "StrataCoverTree", 40);
    addSpecies("S1", "1", "FD", 10);
    struct Case {
        const char* form;
        QPushButton* (MdiForm::*button)() const;
        QString formName;
        QStringList keys;  // of the rows listed, at least these
        QStringList groups;  // of them, groups heard by their own caption
    };
    const Case cases[] = {
        {"Site", &MdiForm::cmdSite, QStringLiteral("frmSite1"), {"SubstrateWater", "SiteSurveyor"}, {}},
        {"Vegetation", &MdiForm::cmdVeg, QStringLiteral("frmVeg1"), {"Tree", "txtTree"}, {"Tree"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        PlotForm* form = open((w->*c.button)(), c.formName);
        ASSERT_NE(form, nullptr);
        copy(form);
        copypaste::frmCopyPaste* pasteWindow = window();
        ASSERT_NE(pasteWindow, nullptr);
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(pasteWindow);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->role(), QAccessible::Dialog) << "a window with a role of its own, no filler";
        EXPECT_EQ(dialog->text(QAccessible::Name), "Paste Form");

        ui::DataGrid* grid = pasteWindow->grd();
        QStringList keys;
        for (int row = 0; row < grid->rows(); ++row) {
            const QString key = grid->cellText(row, 1);
            SCOPED_TRACE(key.toStdString());
            keys << key;
            QString caption = formCaption(form, key);
            if (caption.isEmpty()) {
                EXPECT_TRUE(c.groups.contains(key) || !c.keys.contains(key)) << "a box of the form names it";
                caption = grid->cellText(row, 2);
                while (caption.startsWith(u'_'))
                    caption.remove(0, 1);
            }
            ASSERT_FALSE(caption.isEmpty());
            EXPECT_EQ(heardCell(pasteWindow, row, 1), QStringLiteral("Field, %1, row %2").arg(caption).arg(row + 1))
                << "heard by its caption; " << key.toStdString() << " stays on the screen";
        }
        for (const QString& key : c.keys) {
            EXPECT_TRUE(keys.contains(key)) << key.toStdString();
            if (!c.groups.contains(key)) {
                EXPECT_FALSE(heardCell(pasteWindow, int(keys.indexOf(key)), 1).contains(key))
                    << "the name the code knows it by is not heard";
            }
        }
        click(pasteWindow->cmdClose());
        ASSERT_EQ(window(), nullptr);
    }
}

// What each step of a copy and paste did is said: the copy and what it
// took, the plot moved to, the paste and where it went, a paste refused at
// the question, the window closed, and a copy of a plot that holds nothing.
TEST_F(PasteSpeech, ACopyAPasteARefusalAndTheClosingAreSaid)
{
    setPlot("S1", "SiteSurveyor", "Ann");
    setPlot("S1", "Zone", "CWH");
    setPlot("U1", "SubstrateRocks", 5);
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    ASSERT_NE(site, nullptr);
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* heard;
    };
    const Step steps[] = {
        {"copy", [&] { copy(site); },
         "Copied from Plot Number S1, Plot 1 of 4: 2 rows in the Paste Form window."},
        {"move", [&] { find(site, QStringLiteral("T1")); }, "Plot Number T1, Plot 2 of 4"},
        {"paste", [&] { EXPECT_TRUE(pasteOnForm(site).empty()); },
         "2 rows pasted into Plot Number T1, Plot 2 of 4. The Paste Form window is closed."},
        {"back", [&] { find(site, QStringLiteral("S1")); }, "Plot Number S1, Plot 1 of 4"},
        {"copy again", [&] { copy(site); },
         "Copied from Plot Number S1, Plot 1 of 4: 2 rows in the Paste Form window."},
        {"to a plot with data", [&] { find(site, QStringLiteral("U1")); }, "Plot Number U1, Plot 3 of 4"},
        {"refused at the question", [&] {
             const std::vector<ui::ShownBox> shown = pasteOnForm(site, {ui::vbNo});
             ASSERT_EQ(shown.size(), 1u);
             EXPECT_TRUE(isOverwriteQuestion(shown[0]));
         },
         "Nothing was pasted."},
        {"closed", [&] { click(window()->cmdClose()); }, "The Paste Form window is closed."},
        {"to an empty plot", [&] { find(site, QStringLiteral("E1")); }, "Plot Number E1, Plot 4 of 4"},
        {"nothing to copy", [&] { copy(site); }, "Nothing was copied from Plot Number E1, Plot 4 of 4."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        AccessibleEvents heard;
        step.act();
        const QStringList said = notices(heard);
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.last().toStdString(), step.heard) << said.join(u'|').toStdString();
    }
    EXPECT_EQ(stored("T1", "SiteSurveyor").toString(), "Ann");
    EXPECT_EQ(stored("U1", "SiteSurveyor").toString(), "") << "the refused paste wrote nothing";
}

}  // namespace
