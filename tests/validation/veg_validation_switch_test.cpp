// The validation tool and the real Vegetation form: switching "Vegetation"
// OFF in the tool sets the form's label and turns off its species
// drop-downs' list check, so that a code outside the species list is taken.
#include "validation_tool_fixture.h"

#include "forms/vegetation/VegForm.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "shell/Globals.h"

#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

TEST_F(ValidationToolTest, VegetationSwitchedOffTakesCodesOutsideTheSpeciesList)
{
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(main->cmdVeg(), Qt::LeftButton);
    veg::VegForm* form = veg::LoadedVegForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([form] { return !form->Timer1()->isActive(); }, 5000));
    ASSERT_EQ(form->lblValidation()->text(), "ON");

    showTool();
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        clickStatus("Vegetation");
    }
    EXPECT_EQ(form->lblValidation()->text(), "OFF");
    for (ui::DropDown* dropDown : {form->ddwnShrub(), form->ddwnHerb(), form->ddwnMoss()})
        EXPECT_FALSE(dropDown->listAutoValidate()) << dropDown->objectName().toStdString();

    // A code no list has, typed into the herb grid with its cover.
    tool()->hide();
    QApplication::setActiveWindow(main.get());
    ui::DataGrid* herb = form->grdVeg(1);
    herb->view()->setFocus();
    const auto typeCell = [herb](int col, const char* text) {
        QTest::mouseClick(herb->view()->viewport(), Qt::LeftButton, {}, herb->cellRect(0, col).center());
        for (const char* c = text; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    };
    typeCell(2, "zzherb");
    typeCell(3, "4");
    {
        ui::TestScript quiet;
        form->txtTree()->setFocus();
    }
    EXPECT_EQ(gUserDatabase->scalar("SELECT Species || '=' || Cover FROM tblVegSpecies").toString(), "ZZHERB=4");
}
