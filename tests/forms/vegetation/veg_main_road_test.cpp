// The Vegetation form through the real windows: start the program, open a
// database, double-click its project, press "&Veg": the form names the
// project, takes the main window's room and the focus in the tree cover; a
// species typed in the tree and shrub grid is in the database file. The
// site form's "&Veg" and the form's own "&Site" switch between the two on
// the same plot.

#include "forms/PlotForm.h"
#include "support/ModalDialog.h"
#include "forms/site/SiteForm.h"
#include "forms/vegetation/VegForm.h"
#include "platform/ui/DataGrid.h"
#include "projects/PlotNumberDialog.h"
#include "forms/main_road_fixture.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

using VegMainRoad = MainRoadTest;

namespace {

void typeKeys(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

}  // namespace

TEST_F(VegMainRoad, VegButtonOpensTheFormAndATypedSpeciesIsInTheFile)
{
    const QString path = databaseWithTwelvePlots();
    registry::RegistryWrite(registry::kValidationKey, QStringLiteral("Vegetation"), QStringLiteral("1"), registry::kRegSz);
    MdiForm& w = startWithProject(path);  // the code and species lists loaded
    ASSERT_FALSE(HasFatalFailure());

    QTest::keyClick(&w, Qt::Key_V, Qt::AltModifier);  // "&Veg"
    veg::VegForm* form = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&form] {
        form = veg::LoadedVegForm();
        return form && form->isVisible();
    }, kalto::test::kStateBoundMs));
    ASSERT_TRUE(QTest::qWaitFor([form] { return !form->Timer1()->isActive(); }, kalto::test::kStateBoundMs));
    EXPECT_EQ(form->windowTitle(), "Vegetation Form . Project = Road");
    EXPECT_EQ(gCurrentFormName, "frmVeg1");
    for (int picture = 1; picture <= 3; ++picture)
        EXPECT_FALSE(w.Picture(picture)->isVisible()) << picture;
    EXPECT_FALSE(w.mnuPaste()->isEnabled());
    EXPECT_FALSE(w.mnuUtilities()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form->txtTree());
    EXPECT_EQ(form->txtPlotNumber()->text(), "R01");
    EXPECT_EQ(form->txtPlotNumber()->accessibleName(), "Plot Number") << "read by its caption";
    EXPECT_EQ(form->lblValidation()->text(), "ON");
    // At the window's opening size the form shows whole.
    EXPECT_TRUE(LayoutFits(form));
    EXPECT_FALSE(w.mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(w.mdiArea()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(saveScreenshot(&w, QStringLiteral("vegetation_form")).isEmpty());

    // A shrub with its cover in B1, typed as a user does.
    ui::DataGrid* grid = form->grdTreeShrub();
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(0, 0).center());
    typeKeys(QStringLiteral("acercir"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int col = 1; col < 5; ++col)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeKeys(QStringLiteral("35"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    {
        ui::TestScript quiet;
        QTest::mouseClick(form->txtSurveyor(), Qt::LeftButton);
    }

    const db::DatabasePtr file = db::Database::open(path);
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT s.Species || '=' || s.Cover || ' in ' || l.Layer FROM tblVegSpecies s"
                                          " JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID"))
                  .toString(),
              "ACERCIR=35 in 4");

    // "&Site" shows the same plot on the site form, whose "&Veg" comes back.
    QTest::mouseClick(form->switchButton(site::kSiteFormName), Qt::LeftButton);
    auto* siteForm = qobject_cast<site::SiteForm*>(LoadedPlotForm(site::kSiteFormName));
    ASSERT_NE(siteForm, nullptr);
    EXPECT_TRUE(siteForm->isVisible());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(siteForm->Text1(23)->text(), "R01");
    QTest::mouseClick(siteForm->switchButton(veg::kVegFormName), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(gCurrentFormName, "frmVeg1");
    EXPECT_EQ(QApplication::focusWidget(), form->txtTree());
}
