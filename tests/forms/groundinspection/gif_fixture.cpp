/*
 * Builds the data and window wiring that the page 1 tests share, and takes them down again. SetUp
 * adds plots and species on top of the base fixture, loads the species lists and connects the
 * windows; the page itself stays closed until a test calls openGif. That call fills the page
 * pointer which the navigation and grid helpers use without a check, so it has to come first.
 * TearDown closes the windows and clears global state before the base fixture goes.
 */
#include "gif_fixture.h"
#include "support/ModalDialog.h"

#include "app/Wiring.h"
#include "forms/site/TerrainBuilder.h"
#include "platform/ui/DataGrid.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectPlots.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/SpeciesLists.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace kalto::test {

void GifTest::SetUp()
{
    FrameTest::SetUp();
    // A fatal failure in the base SetUp does not stop this function by itself, and the code below
    // needs the databases and the project.
    if (HasFatalFailure())
        return;
    // The values are joined into the UPDATE as SQL text, so they must be written as column
    // assignments; only the plot number is bound. An empty string skips the UPDATE.
    const auto ground = [this](const QString& number, const QString& values) {
        gUserDatabase->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, -1)"),
                               {projectId, number});
        if (!values.isEmpty())
            gUserDatabase->execute(QStringLiteral("UPDATE tblPlotData SET ") + values + QStringLiteral(" WHERE PlotNumber = ?"),
                                   {number});
    };
    ground(QStringLiteral("P1"),
           QStringLiteral("GroundVisual = '-1', Elevation = 500, MesoSlopePosition = 'CR', HumusForm = 'L', "
                          "\"Date\" = '2004-03-05', Zone = 'SBS', SubZone = 'mk1', SiteSeries = '05', "
                          "SiteSeriesPrcnt = 60, SiteSeriesFlag = 1, SppListing = -1"));
    ground(QStringLiteral("P2"), QStringLiteral("GroundVisual = '0', MesoSlopePosition = 'zz', SiteSeriesFlag = 255"));
    ground(QStringLiteral("P3"), QStringLiteral("SiteSeriesFlag = NULL"));
    gUserDatabase->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'P9', 0)"),
                           {projectId});
    // The species rows have to be in place before LoadSpeciesLists runs.
    gSystemDatabase->execute(QStringLiteral("INSERT INTO USysAllSpecs (Code, LatinName, CommonName, Lifeform, UserAdded)"
                                            " VALUES ('ABC', 'Arbor', 'a tree', 1, 0), ('TREE', 'Arbor alta', 'a tall tree', 1, 0),"
                                            " ('HERB', 'Herba', 'a herb', 6, 0), ('UHERB', 'Herba nova', 'a new herb', 6, -1)"));
    LoadSpeciesLists();
    setSwitch(QStringLiteral("Orlanti"), QStringLiteral("0"));
    // The page is looked up when the tool is shown, not now, as it is still null during SetUp.
    validationToolTargets().showModal = [this] {
        ++modalToolShown;
        if (toolSwitchesOff && page)
            page->validationSwitched(false);
    };
    // The plot number builder hands its plot to page 1 as the program does.
    plotNumberTargets().showSavedPlot = [this](const PlotHandOver& handOver) {
        app::ShowGroundInspectionPlot(*main, handOver.plotId);
    };
    plotNumberTargets().showPlotAfterCancel = [this](bool, qint64 plotId) { app::ShowGroundInspectionPlot(*main, plotId); };
    app::ConnectGroundInspectionWindows(*main);
    app::ConnectTerrainWindows(*main);
}

void GifTest::TearDown()
{
    // An open terrain builder is cancelled first, while the page and the main window still exist.
    if (site::TerrainBuilder* builder = site::LoadedTerrainBuilder())
        builder->cancel();
    // Inside the MDI area the subwindow owns the form, so deleting the subwindow takes the form
    // with it; a form without one is deleted directly.
    if (PlotForm* f = LoadedPlotForm(gif::kPage1Name))
        delete (f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f);
    UnregisterPlotForm(gif::kPage1Name);
    // These targets are global, so they are emptied before the main window they were connected to
    // goes away.
    mainWindowTargets() = {};
    gif::groundInspectionTargets() = {};
    gTreeShrubSpecies.reset();
    gHerbSpecies.reset();
    gMossSpecies.reset();
    FrameTest::TearDown();
}

gif::GroundInspectionForm* GifTest::openGif()
{
    main->Picture(1)->show();
    // Qt delivers the Alt+G shortcut only to an active window.
    QApplication::setActiveWindow(main.get());
    EXPECT_TRUE(kalto::test::activateWindow(main.get()));
    QTest::keyClick(main.get(), Qt::Key_G, Qt::AltModifier);  // "&GIF"
    // The pointer is set inside the wait and can still be null after a timeout. The checks here
    // are EXPECT because ASSERT cannot be used in a function that returns a value, so callers
    // assert the result.
    EXPECT_TRUE(QTest::qWaitFor([this] {
        page = gif::LoadedGroundInspectionForm();
        return page && page->isVisible();
    }, kalto::test::kStateBoundMs));
    if (page)
        letTimerRun(page);
    return page;
}

bool GifTest::showPlot(const QString& plotNumber)
{
    // The number is compared before each click and once more after the fourth. From P1, P3 is
    // reached in two clicks; a plot that does not exist ends in false rather than an endless loop.
    for (int i = 0; i < 4; ++i) {
        if (page->Text1(7)->text() == plotNumber)
            return true;
        click(page->cmdMoveNext());
    }
    return page->Text1(7)->text() == plotNumber;
}

QStringList GifTest::vegRows(const QString& plotNumber)
{
    QStringList out;
    // The inner join leaves out layers without species, and a NULL cover gives nothing after the
    // equals sign.
    for (const db::Row& r : gUserDatabase->query(
             QStringLiteral("SELECT l.Layer, s.Species, s.Cover FROM tblVegLayer l JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID"
                            " WHERE l.PlotID = ? ORDER BY s.VegSpeciesID"),
             {plotId(plotNumber)}))
        out << r[0].toString() + u'/' + r[1].toString() + u'=' + r[2].toString();
    return out;
}

QStringList GifTest::gridRows() const
{
    QStringList out;
    const ui::DataGrid* g = page->grdVeg();
    for (int r = 0; r < g->rows(); ++r)
        out << g->cellText(r, 3) + u'/' + g->cellText(r, 4);
    return out;
}

}  // namespace kalto::test
