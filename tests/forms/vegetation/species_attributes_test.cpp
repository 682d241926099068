// The species attributes dialog as the vegetation form's Attr buttons open
// it: the type list by layer, the checks of a type and a value, the value
// lists, the layer choice of a tree and shrub row, and Return writing the
// row's Attr flag with the vegetation form enabled again however the dialog
// goes. Every change is read back from the database.

#include "veg_form_fixture.h"
#include "support/ModalDialog.h"

#include "forms/vegetation/SpeciesAttributes.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string str(const QString& s) { return s.toStdString(); }
std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

enum LayerCol { LayerAttr = 4 };
enum TreeCol { TreeA1 = 1, TreeAttr = 8 };
enum AttrCol { Type = 2, Value = 3 };

class SpeciesAttributesTest : public VegFormTest {
protected:
    // The dialog that the last click opened.
    veg::frmVegAttributes* dialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<veg::frmVegAttributes*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    veg::frmVegAttributes* openFrom(ui::DataGrid* grid, int row, int attrColumn)
    {
        clickCell(grid, row, attrColumn);
        veg::frmVegAttributes* d = dialog();
        if (d) {
            QApplication::setActiveWindow(d);
            EXPECT_TRUE(kalto::test::activateWindow(d));
        }
        return d;
    }
    static QStringList types(const veg::frmVegAttributes* d)
    {
        QStringList out;
        for (int r = 0; r < d->ddwnType()->rows(); ++r)
            out << d->ddwnType()->list().value(r);
        return out;
    }
    static QStringList values(const veg::frmVegAttributes* d)
    {
        QStringList out;
        for (int r = 0; r < d->ddwnValue()->rows(); ++r)
            out << d->ddwnValue()->list().cell(r, 0) + u'/' + d->ddwnValue()->list().cell(r, 1);
        return out;
    }
    // The stored attributes of a species row as "TYPE=value", in order.
    QStringList attributes(qint64 speciesRow)
    {
        QStringList out;
        for (const db::Row& r : gUserDatabase->query(
                 QStringLiteral("SELECT VegExtraInfoCode, ValueCode FROM tblVegExtraInfo WHERE VegSpeciesID = ? ORDER BY 1"),
                 {speciesRow}))
            out << r[0].toString() + u'=' + r[1].toString();
        return out;
    }
    // Opens the value list of the current row with Alt+Down.
    void dropValues(veg::frmVegAttributes* d, int row)
    {
        clickCell(d->SSDBGrid1(), row, Value);
        keyIn(Qt::Key_F2);
        keyIn(Qt::Key_Down, Qt::AltModifier);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
};

}  // namespace

TEST_F(SpeciesAttributesTest, HerbRowTypesAreCheckedAndReturnSetsItsAttrFlag)
{
    const qint64 cornus = addSpecies("P01", "6", "CORNCAN", 5);
    const qint64 calamagrostis = addSpecies("P01", "6", "CALARUB", 10);
    addAttribute(calamagrostis, "DS");
    ASSERT_TRUE(openVeg());
    ui::DataGrid* herb = veg->grdVeg(1);
    ASSERT_EQ(herb->cellText(1, 2), "CORNCAN");

    veg::frmVegAttributes* d = openFrom(herb, 1, LayerAttr);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(veg->isEnabled()) << "the form waits while the dialog is up";
    EXPECT_FALSE(d->Frame1()->isVisible());
    EXPECT_EQ(str(d->windowTitle()), "Vegetation Attributes");
    EXPECT_EQ(str(d->SSDBGrid1()->caption()), "Attributes for Species:  CORNCAN");
    EXPECT_EQ(joined(types(d)), "LL | AF | DC | UT | VI | PV | PG | SS");
    EXPECT_TRUE(LayoutFits(d));
    EXPECT_FALSE(saveScreenshot(d, QStringLiteral("frmVegAttributes-choose-layer")).isEmpty());

    ui::DataGrid* g = d->SSDBGrid1();
    struct Case {
        const char* type;
        const char* value;  // null: the type is refused or left
        QStringList messages;
    };
    const Case cases[] = {
        {"abc", nullptr, {"Please limit your entry to 2 characters."}},
        {" ll ", "3", {}},
        {"ll", nullptr,
         {"The attribute \"LL\" is already entered for this layer/species combination.\n\nOnly one instance of an attribute "
          "is allowed per species per layer."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ui::TestScript script;
        for (int i = 0; i < c.messages.size(); ++i)
            script.answerMsgBox(ui::vbOK);
        typeCell(g, g->rows(), Type, QString::fromLatin1(c.type));
        keyIn(Qt::Key_Tab);
        QStringList shown;
        for (const ui::ShownBox& box : script.shown()) {
            shown << box.text;
            EXPECT_EQ(str(box.title), "Invalid Data Entry");
            EXPECT_EQ(box.icon, ui::vbCritical);
        }
        EXPECT_EQ(joined(shown), joined(c.messages));
        if (c.value) {
            typeCell(g, g->row(), Value, QString::fromLatin1(c.value));
            keyIn(Qt::Key_Tab);
            ui::TestScript quiet;
            EXPECT_TRUE(g->updateRow());
        } else {
            // Esc undoes the cell, then the row (an Esc more would close the dialog).
            for (int i = 0; i < 2 && g->dataChanged(); ++i)
                keyIn(Qt::Key_Escape);
            EXPECT_FALSE(g->dataChanged());
            ASSERT_TRUE(d->isVisible());
        }
    }
    EXPECT_EQ(joined(attributes(cornus)), "LL=3");

    // A value must be a number; the refused one is not stored.
    for (const char* typed : {"abc", ""}) {
        SCOPED_TRACE(typed);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(g, 0, Value, QString::fromLatin1(typed));
        keyIn(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(str(script.shown()[0].text), "Please limit your entry to numeric characters.");
        keyIn(Qt::Key_Escape);
    }
    EXPECT_EQ(joined(attributes(cornus)), "LL=3");

    // The value list follows the row's type and the layer.
    dropValues(d, 0);
    EXPECT_EQ(values(d).size(), 6);
    EXPECT_EQ(str(values(d).first()), "0/No lichen");

    // Changing the type empties the value.
    typeCell(g, 0, Type, QStringLiteral("vi"));
    keyIn(Qt::Key_Tab);
    {
        ui::TestScript quiet;
        EXPECT_TRUE(g->updateRow());
    }
    EXPECT_EQ(joined(attributes(cornus)), "VI=");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog() == nullptr; }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(veg->isEnabled());
    EXPECT_EQ(herb->cellText(1, LayerAttr), "Y");

    // Return from a row whose attributes were all deleted clears the flag.
    ASSERT_EQ(herb->cellText(0, LayerAttr), "Y");
    d = openFrom(herb, 0, LayerAttr);
    ASSERT_NE(d, nullptr);
    QHeaderView* selectors = d->SSDBGrid1()->view()->verticalHeader();
    QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {},
                      QPoint(selectors->width() / 2, selectors->sectionViewportPosition(0) + selectors->sectionSize(0) / 2));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        keyIn(Qt::Key_Delete);
    }
    QTest::mouseClick(d->cmdReturn(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog() == nullptr; }, kalto::test::kStateBoundMs));
    EXPECT_EQ(herb->cellText(0, LayerAttr), "");
    EXPECT_TRUE(attributes(calamagrostis).isEmpty());
}

TEST_F(SpeciesAttributesTest, MossRowsHaveNoPhenologyAndTheFormComesBackHoweverTheDialogGoes)
{
    const qint64 moss = addSpecies("P01", "7", "PLEUSCH", 30);
    ASSERT_TRUE(openVeg());
    veg::frmVegAttributes* d = openFrom(veg->grdVeg(2), 0, LayerAttr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(joined(types(d)), "LL | AF | DC | UT | VI | SS");

    // A phenology type typed all the same has no codes for mosses; no type gives two messages.
    ui::DataGrid* g = d->SSDBGrid1();
    typeCell(g, 0, Type, QStringLiteral("pv"));
    keyIn(Qt::Key_Tab);
    dropValues(d, 0);
    EXPECT_EQ(joined(values(d)), "/(no codes available)");
    typeCell(g, 0, Type, QStringLiteral("af"));
    keyIn(Qt::Key_Tab);
    dropValues(d, 0);
    EXPECT_EQ(joined(values(d)), "/(enter the measurement of grams per metre squared)");
    typeCell(g, 0, Value, QStringLiteral("12"));
    keyIn(Qt::Key_Tab);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
        dropValues(d, 1);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(str(script.shown()[1].text), "Please choose an Attibute Type first.");
        EXPECT_EQ(script.shown()[0].icon, ui::vbInformation);
        keyIn(Qt::Key_Escape);
    }

    // Closed otherwise than by Return: the typed row is kept and the form is back.
    d->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog() == nullptr; }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(veg->isEnabled());
    EXPECT_EQ(joined(attributes(moss)), "AF=12");
    EXPECT_EQ(veg->grdVeg(2)->cellText(0, LayerAttr), "Y");
}

TEST_F(SpeciesAttributesTest, TreeShrubRowChoosesOneOfItsLayers)
{
    const qint64 a1 = addSpecies("P01", "1", "PINUCON", 20);
    addSpecies("P01", "4", "PINUCON", 5);
    ASSERT_TRUE(openVeg());
    ui::DataGrid* tree = veg->grdTreeShrub();
    ASSERT_EQ(tree->cellText(0, 0), "PINUCON");
    veg::frmVegAttributes* d = openFrom(tree, 0, TreeAttr);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Frame1()->isVisible());
    EXPECT_FALSE(d->SSDBGrid1()->isVisible()) << "until a layer is chosen";
    QStringList shown;
    for (int i = 0; i <= 5; ++i)
        if (d->Option1(i)->isVisible())
            shown << d->Option1(i)->text();
    EXPECT_EQ(joined(shown), "A1 | B1");
    EXPECT_EQ(joined(types(d)), "LL | AF | DC | UT | VI | PV | PG | SS");
    EXPECT_TRUE(LayoutFits(d));
    EXPECT_FALSE(saveScreenshot(d, QStringLiteral("frmVegAttributes-choose-layer")).isEmpty());

    QTest::mouseClick(d->Option1(1), Qt::LeftButton);
    EXPECT_TRUE(d->SSDBGrid1()->isVisible());
    EXPECT_EQ(d->attributeLayer(), 1);
    typeCell(d->SSDBGrid1(), 0, Type, QStringLiteral("pg"));
    keyIn(Qt::Key_Tab);
    dropValues(d, 0);
    EXPECT_EQ(str(values(d).first()), "1/Flower buds visible");
    EXPECT_EQ(values(d).size(), 5) << "the tree and shrub phenology codes";
    typeCell(d->SSDBGrid1(), 0, Value, QStringLiteral("2"));
    keyIn(Qt::Key_Tab);
    QTest::mouseClick(d->cmdReturn(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog() == nullptr; }, kalto::test::kStateBoundMs));
    EXPECT_EQ(joined(attributes(a1)), "PG=2");
    EXPECT_EQ(tree->cellText(0, TreeAttr), "Y");
    EXPECT_TRUE(veg->isEnabled());
}

// The "AF" attribute is a measurement in grams per square metre: "150" and
// "2.5" are stored and shown again. A value the column cannot hold is refused
// once, in its cell; a row the database refuses keeps the dialog open with it.
TEST_F(SpeciesAttributesTest, MeasuredValuesAreStoredAndARefusedRowKeepsTheDialogOpen)
{
    const qint64 cornus = addSpecies("P01", "6", "CORNCAN", 5);
    ASSERT_TRUE(openVeg());
    ui::DataGrid* herb = veg->grdVeg(1);
    veg::frmVegAttributes* d = openFrom(herb, 0, LayerAttr);
    ASSERT_NE(d, nullptr);
    ui::DataGrid* g = d->SSDBGrid1();

    for (const char* value : {"150", "2.5"}) {
        SCOPED_TRACE(value);
        ui::TestScript quiet;
        typeCell(g, g->rows(), Type, g->rows() == 0 ? QStringLiteral("AF") : QStringLiteral("LL"));
        keyIn(Qt::Key_Tab);
        typeCell(g, g->row(), Value, QString::fromLatin1(value));
        keyIn(Qt::Key_Tab);
        EXPECT_TRUE(g->updateRow());
        EXPECT_EQ(quiet.shown().size(), 0u);
    }
    EXPECT_EQ(joined(attributes(cornus)), "AF=150 | LL=2.5");
    EXPECT_EQ(str(g->cellText(0, Value)), "150");

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(g, 0, Value, QStringLiteral("12345678901"));
        keyIn(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u) << "said once";
        EXPECT_EQ(str(script.shown()[0].text), "Please limit your entry for ValueCode to 10 characters.");
        EXPECT_EQ(str(script.shown()[0].title), "Invalid Data Entry");
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }
    EXPECT_EQ(joined(attributes(cornus)), "AF=150 | LL=2.5");

    // The database refuses the row: Return says so once and the dialog
    // stays with the typed row; once it can be written, Return writes it.
    gUserDatabase->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tblVegExtraInfo WHEN NEW.ValueCode = '7' "
                                          "BEGIN SELECT RAISE(ABORT, 'This attribute is refused.'); END"));
    {
        ui::TestScript quiet;
        typeCell(g, g->rows(), Type, QStringLiteral("DC"));
        keyIn(Qt::Key_Tab);
        typeCell(g, g->row(), Value, QStringLiteral("7"));
        EXPECT_EQ(quiet.shown().size(), 0u);
    }
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::mouseClick(d->cmdReturn(), Qt::LeftButton);
        EXPECT_EQ(script.shown().size(), 1u) << "said once";
    }
    {
        // Asked again with nothing changed, it stays without saying it twice.
        ui::TestScript quiet;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        EXPECT_EQ(quiet.shown().size(), 0u);
    }
    ASSERT_EQ(dialog(), d) << "the dialog stays open with the row";
    EXPECT_EQ(str(g->column(Type)->text()), "DC");
    EXPECT_EQ(str(g->column(Value)->text()), "7");
    gUserDatabase->execute(QStringLiteral("DROP TRIGGER refuse"));
    {
        ui::TestScript quiet;
        QTest::mouseClick(d->cmdReturn(), Qt::LeftButton);
        EXPECT_EQ(quiet.shown().size(), 0u);
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog() == nullptr; }, kalto::test::kStateBoundMs)) << "the dialog closes";
    EXPECT_EQ(joined(attributes(cornus)), "AF=150 | DC=7 | LL=2.5");
    EXPECT_TRUE(veg->isEnabled());
}
