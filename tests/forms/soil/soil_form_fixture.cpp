#include "soil_form_fixture.h"

#include "app/Wiring.h"
#include "forms/site/TerrainBuilder.h"
#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace kalto::test {

void SoilFormTest::SetUp()
{
    FrameTest::SetUp();
    if (HasFatalFailure())
        return;
    app::ConnectSoilWindows(*main);
    // Found before any form has a switch button of that name.
    mainSoilButton = main->cmdSoil();
    mainSoilButton->setEnabled(true);
    gUserDatabase->execute(
        "UPDATE tblPlotData SET BedrockGeology = 'GR', SoilSurveyor = 'Cal', WaterSource = 'G', SeepageDepth = '40', "
        "RootingDepth = 35, FloodingRegime = 'Z1', pHMethodCodeMineral = 'C', SoilNotes = 'wet', "
        "TerrainSurficial = 'sF', TerrainMoreGeoInNotesFlag = -1 WHERE PlotNumber = 'P01'");
    const qint64 p01 = plotId(QStringLiteral("P01"));
    gUserDatabase->execute("INSERT INTO tblOrganicHorizons (PlotID, Horizon, DepthUpper, Comment) VALUES (?, 'Ln', 4, 'fresh')",
                           {p01});
    gUserDatabase->execute("INSERT INTO tblMineralHorizons (PlotID, Horizon, DepthUpper, PercentCoarseFragsGravel) "
                           "VALUES (?, 'Ae', 0, 20), (?, 'Bf', 8, 30)",
                           {p01, p01});
}

void SoilFormTest::TearDown()
{
    site::terrainOpener(site::TerrainCaller::FullPlot) = {};
    gCurrentFormName.clear();
    gCurrentPlotID = 0;
    FrameTest::TearDown();
}

soil::SoilForm* SoilFormTest::openSoil()
{
    click(mainSoilButton);
    soil = soil::LoadedSoilForm();
    if (soil)
        letTimerRun(soil);
    return soil;
}

void SoilFormTest::showPlot(const QString& plotNumber)
{
    ui::TestScript script;
    script.answerInput(plotNumber);
    click(soil->cmdFind());
    ASSERT_EQ(soil->Text1(7)->text(), plotNumber);
}

void SoilFormTest::clickGroupHeader(ui::DataGrid* grid, int group)
{
    auto* header = static_cast<QHeaderView*>(grid->header());
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->column(c)->group() == group && grid->column(c)->visible()) {
            grid->view()->scrollTo(grid->view()->model()->index(0, c));
            break;
        }
    }
    const QRect at = grid->groupHeaderRect(group);
    ASSERT_TRUE(at.isValid());
    // A quarter into the group: clear of the edges, which resize columns.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(at.left() + at.width() / 4, at.center().y()));
}

void SoilFormTest::clickColumnHeader(ui::DataGrid* grid, int col)
{
    auto* header = static_cast<QHeaderView*>(grid->header());
    grid->view()->scrollTo(grid->view()->model()->index(0, col));
    const int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() * 3 / 4));
}

QVariant SoilFormTest::horizon(const QString& table, const QString& plotNumber, const QString& name, const QString& field)
{
    return gUserDatabase->scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE PlotID = ? AND Horizon = ?").arg(db::Database::quoteName(field), table),
        {plotId(plotNumber), name});
}

int SoilFormTest::horizonCount(const QString& table, const QString& plotNumber)
{
    return gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE PlotID = ?").arg(table), {plotId(plotNumber)})
        .toInt();
}

void SoilFormTest::countWrites()
{
    gUserDatabase->execute(QStringLiteral("CREATE TABLE testWrites (PlotID INTEGER)"));
    gUserDatabase->execute(QStringLiteral(
        "CREATE TRIGGER testWritesLog AFTER UPDATE ON tblPlotData BEGIN INSERT INTO testWrites VALUES (NEW.PlotID); END"));
}

int SoilFormTest::writes()
{
    return gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM testWrites")).toInt();
}

}  // namespace kalto::test
