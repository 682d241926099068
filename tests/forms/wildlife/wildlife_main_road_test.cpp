// The main road through the real windows: start the program, open a
// database and its project, press "&Wildlife   Habitat" on the main window,
// rate a species in the habitat ratings grid and leave it: the row is in the
// database file, on the plot shown. Pressing the unlisted code's way through
// the real validation tool: with validation left ON it is refused.

#include "forms/main_road_fixture.h"
#include "support/ModalDialog.h"
#include "forms/wildlife/WildlifeForm.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "support/LayoutCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

using WildlifeMainRoad = MainRoadTest;

TEST_F(WildlifeMainRoad, HabitatRatingTypedOnTheWildlifeFormIsInTheDatabase)
{
    const QString path = databaseWithTwelvePlots();
    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());

    QTest::mouseClick(w.cmdWildlifeHabitat(), Qt::LeftButton);
    wildlife::WildlifeForm* wild = wildlife::LoadedWildlifeForm();
    ASSERT_NE(wild, nullptr) << "\"&Wildlife   Habitat\" opens the wildlife habitat form";
    EXPECT_TRUE(wild->isVisible());
    EXPECT_EQ(wild->windowTitle(), "Wildlife Habitat Assessment");
    EXPECT_EQ(wild->txtPlotNumber()->text(), "R01");
    EXPECT_EQ(gCurrentFormName, "frmWild1998");
    ASSERT_TRUE(QTest::qWaitFor([wild] { return !wild->Label3()->isVisible() && !wild->Timer2()->isActive(); }, kalto::test::kStateBoundMs));
    EXPECT_EQ(wild->shownPage(), wildlife::RatingsPage);
    // At the window's opening size the form shows whole.
    EXPECT_TRUE(LayoutFits(wild));
    EXPECT_FALSE(w.mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(w.mdiArea()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(saveScreenshot(&w, QStringLiteral("wildlife_form")).isEmpty());

    ui::DataGrid* ratings = wild->SSDBGrid1(wildlife::kRatingsGrid);
    const auto typeIn = [ratings](const char* column, const char* keys) {
        const int col = ratings->column(QString::fromLatin1(column))->index();
        ratings->view()->scrollTo(ratings->view()->model()->index(0, col));
        QTest::mouseClick(ratings->view()->viewport(), Qt::LeftButton, {}, ratings->cellRect(0, col).center());
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    };
    typeIn("WildlifeSpecies", "M-ALAL");
    typeIn("Season", "W");
    typeIn("ContextFood", "3");
    // Leaving the grid for the surveyor writes the row.
    QTest::mouseClick(wild->Text1(0), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), wild->Text1(0));

    const db::DatabasePtr file = db::Database::open(path);
    const auto rows = file->query(QStringLiteral(
        "SELECT p.PlotNumber, l.WildlifeSpecies, l.Season, l.ContextFood FROM tblWildlifeHabitatList l "
        "JOIN tblPlotData p ON p.PlotID = l.PlotID"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), "R01");
    EXPECT_EQ(rows[0][1].toString(), "M-ALAL");
    EXPECT_EQ(rows[0][2].toString(), "W");
    EXPECT_EQ(rows[0][3].toString(), "3");

    // A non-habitat type outside its list, handed to the validation tool,
    // which the user leaves with the validation ON: the type is refused.
    ui::DataCombo* type = wild->SSDBCombo1(2);
    type->setFocus();
    type->setText(QStringLiteral("XX"));
    const int showings = validationTool.modalShowings();
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, "Data Validation");
    }
    EXPECT_EQ(validationTool.modalShowings(), showings + 1) << "the validation tool came up";
    EXPECT_EQ(wild->lblValidation()->text(), "ON");
    EXPECT_EQ(QApplication::focusWidget(), type->lineEdit()) << "the user stays in the combo";
    EXPECT_TRUE(file->scalar(QStringLiteral("SELECT NonHabitatType1 FROM tblPlotData WHERE PlotNumber = 'R01'")).isNull());
}
