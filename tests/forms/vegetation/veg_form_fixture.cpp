#include "veg_form_fixture.h"

#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/SpeciesLists.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

namespace kalto::test {

void VegFormTest::SetUp()
{
    FrameTest::SetUp();
    if (HasFatalFailure())
        return;
    gSystemDatabase->execute(QStringLiteral("INSERT INTO USysAllSpecs (Code, LatinName, CommonName, Lifeform, UserAdded)"
                                            " VALUES ('PINUCON', 'Pinus contorta', 'lodgepole pine', 1, -1),"
                                            " ('AB''C', 'Herba quaedam', 'a herb', 6, -1)"));
    LoadSpeciesLists();
    setSwitch(QStringLiteral("Vegetation"), QStringLiteral("1"));
    veg::RegisterVegForm();
}

void VegFormTest::TearDown()
{
    if (PlotForm* f = LoadedPlotForm(veg::kVegFormName))
        delete (f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f);
    UnregisterPlotForm(veg::kVegFormName);
    gTreeShrubSpecies.reset();
    gHerbSpecies.reset();
    gMossSpecies.reset();
    FrameTest::TearDown();
}

veg::VegForm* VegFormTest::openVeg()
{
    EXPECT_TRUE(OpenPlotForm(veg::kVegFormName));
    veg = veg::LoadedVegForm();
    if (veg)
        letTimerRun(veg);
    return veg;
}

bool VegFormTest::showPlot(const QString& plotNumber)
{
    for (int i = 0; i < 13; ++i) {
        if (veg->txtPlotNumber()->text() == plotNumber)
            return true;
        click(veg->cmdMoveNext());
    }
    return veg->txtPlotNumber()->text() == plotNumber;
}

QStringList VegFormTest::layers(const QString& plotNumber)
{
    QStringList out;
    for (const db::Row& r : gUserDatabase->query(QStringLiteral("SELECT Layer FROM tblVegLayer WHERE PlotID = ? ORDER BY VegLayerID"),
                                                 {plotId(plotNumber)}))
        out << r[0].toString();
    return out;
}

QStringList VegFormTest::species(const QString& plotNumber, const QString& layer)
{
    QStringList out;
    for (const db::Row& r : gUserDatabase->query(
             QStringLiteral("SELECT s.Species, s.Cover FROM tblVegLayer l JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID"
                            " WHERE l.PlotID = ? AND l.Layer = ? ORDER BY s.Species"),
             {plotId(plotNumber), layer}))
        out << r[0].toString() + u'=' + r[1].toString();
    return out;
}

qint64 VegFormTest::addSpecies(const QString& plotNumber, const QString& layer, const QString& code, const QVariant& cover)
{
    const qint64 plot = plotId(plotNumber);
    QVariant layerId = gUserDatabase->scalar(QStringLiteral("SELECT VegLayerID FROM tblVegLayer WHERE PlotID = ? AND Layer = ?"),
                                             {plot, layer});
    if (layerId.isNull()) {
        gUserDatabase->execute(QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)"), {plot, layer});
        layerId = gUserDatabase->lastInsertId();
    }
    gUserDatabase->execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)"),
                           {layerId, code, cover});
    return gUserDatabase->lastInsertId();
}

void VegFormTest::addAttribute(qint64 speciesRow, const QString& code)
{
    gUserDatabase->execute(QStringLiteral("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, ?, '1')"),
                           {speciesRow, code});
}

QStringList VegFormTest::treeShrubRows() const
{
    QStringList out;
    const ui::DataGrid* g = veg->grdTreeShrub();
    for (int r = 0; r < g->rows(); ++r) {
        // As the grid's row text: the species and seven covers, ":Y" when
        // the species has attributes.
        QStringList cells;
        for (int c = 0; c < 8; ++c)
            cells << g->cellText(r, c);
        if (!g->cellText(r, 8).isEmpty())
            cells << g->cellText(r, 8);
        out << cells.join(u':');
    }
    return out;
}

QStringList VegFormTest::layerRows(int index) const
{
    QStringList out;
    const ui::DataGrid* g = veg->grdVeg(index);
    for (int r = 0; r < g->rows(); ++r)
        out << g->cellText(r, 2) + u'=' + g->cellText(r, 3) + u':' + g->cellText(r, 4);
    return out;
}

}  // namespace kalto::test
