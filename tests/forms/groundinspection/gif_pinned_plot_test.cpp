// A builder opened from page 1 writes into the plot it was opened for: the
// page cannot move to another plot while the builder is up (its moves, Find
// and Add are off), and the builder writes by the plot's key even when the
// plots are moved under it all the same.

#include "gif_fixture.h"

#include "forms/site/MapUnitBuilder.h"
#include "forms/site/MultiSiteDialog.h"
#include "forms/site/TerrainBuilder.h"
#include "platform/ui/DataCombo.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

// The page's controls that would take it to another plot.
void expectPageHeld(gif::GroundInspectionForm* page, bool held)
{
    for (QPushButton* b : {page->cmdMoveFirst(), page->cmdMovePrevious(), page->cmdMoveNext(), page->cmdMoveLast(),
                           page->cmdFind(), page->cmdAddNew()})
        EXPECT_EQ(b->isEnabled(), !held) << b->objectName().toStdString();
}

}  // namespace

TEST_F(GifTest, TheTerrainBuilderWritesIntoThePlotItWasOpenedFor)
{
    ASSERT_TRUE(openGif());
    ASSERT_EQ(page->Text1(7)->text(), "P1");
    click(page->cmdBuildTerrain());
    QPointer<site::TerrainBuilder> builder = site::LoadedTerrainBuilder();
    ASSERT_TRUE(builder);
    QMdiArea* area = main->mdiArea();
    ASSERT_TRUE(waitFor([&] { return area->activeSubWindow() && area->activeSubWindow()->widget() == builder; },
                        QStringLiteral("the builder in front")));

    // Ctrl+Tab: page 1 comes in front; its ">" cannot take it to P2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    if (area->activeSubWindow() != page->subWindow())
        area->activateNextSubWindow();  // as Ctrl+Tab does where the key is not handed on
    ASSERT_EQ(area->activeSubWindow(), page->subWindow());
    expectPageHeld(page, true);
    click(page->cmdMoveNext());
    page->moveNext();
    page->findPlot();
    EXPECT_EQ(page->Text1(7)->text(), "P1") << "the page stays on the builder's plot";
    // Another window moving the plots all the same changes nothing either.
    gGroundInspectionPlots->moveNext();

    // Back to the builder: a texture, then "&Return".
    area->setActiveSubWindow(builder->parentWidget() ? qobject_cast<QMdiSubWindow*>(builder->parentWidget()) : nullptr);
    ui::DataCombo* texture = builder->SSDBCombo1(0);
    typeInto(texture, "s");
    key(Qt::Key_Tab);
    QTest::keyClick(builder, Qt::Key_R, Qt::AltModifier);  // "&Return"
    ASSERT_TRUE(waitFor([&] { return builder.isNull() || !builder->isVisible(); }, QStringLiteral("the builder gone")));

    EXPECT_EQ(stored("TerrainSTexture1", "P1").toString(), "s");
    EXPECT_EQ(stored("TerrainSurficial", "P1").toString().left(1), "s");
    EXPECT_TRUE(stored("TerrainSTexture1", "P2").isNull());
    EXPECT_TRUE(stored("TerrainSurficial", "P2").isNull());
    expectPageHeld(page, false);
}

TEST_F(GifTest, TheMapUnitBuilderAndTheSiteSeriesDialogWriteIntoThePlotTheyWereOpenedFor)
{
    ASSERT_TRUE(openGif());
    ASSERT_EQ(page->Text1(7)->text(), "P1");
    struct Case {
        const char* name;
        std::function<void()> open;
        QString field;
    };
    const Case cases[] = {
        {"map unit builder", [this] { click(page->cmdMapUnitBuilder()); }, "MapUnit"},
        {"multiple site series", [this] { click(page->cmdMoreSiteSeries()); }, "SiteSeriesRange"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool acted = false;
        whenModal<QDialog>([&](QDialog* d) {
            acted = true;
            expectPageHeld(page, true);
            click(page->cmdMoveNext());
            page->moveNext();
            EXPECT_EQ(page->Text1(7)->text(), "P1");
            // Moved under the dialog all the same: it still writes P1.
            gGroundInspectionPlots->moveNext();
            if (auto* builder = qobject_cast<site::frmBuildMapUnit*>(d)) {
                typeInto(builder->Text1(3), "MU1");
                click(builder->cmdOK());
            } else if (auto* more = qobject_cast<site::frmMultiSite*>(d)) {
                typeInto(more->Text(4), "MU1");
                click(more->cmdReturn());
            }
        });
        c.open();
        EXPECT_TRUE(acted);
        EXPECT_EQ(stored(c.field, "P1").toString(), "MU1");
        EXPECT_TRUE(stored(c.field, "P2").isNull());
        expectPageHeld(page, false);
        gGroundInspectionPlots->moveFirst();
    }
}
