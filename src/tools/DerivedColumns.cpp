#include "tools/DerivedColumns.h"

#include "forms/site/TerrainCodes.h"
#include "forms/soil/SoilRules.h"
#include "platform/ui/DataGrid.h"

namespace kalto::tools {

namespace {

QString cellText(const ui::DataGrid& grid, const QString& name)
{
    const ui::GridColumn* c = grid.column(name);
    return c ? c->text() : QString();
}

QVariant cellValue(const ui::DataGrid& grid, const QString& name)
{
    const ui::GridColumn* c = grid.column(name);
    return c ? c->value() : QVariant();
}

void setCell(ui::DataGrid& grid, const QString& name, const QVariant& value)
{
    if (ui::GridColumn* c = grid.column(name))
        c->setValue(value);
}

// The field name of the edited column (case counts, as in the rules).
QString editedField(const ui::DataGrid& grid, int col)
{
    const ui::GridColumn* c = grid.column(col);
    return c && c->isBound() ? c->dataField() : QString();
}

}  // namespace

QString QelUnit(const QString& zone, const QString& subZone, const QString& siteSeries)
{
    return zone + subZone + QLatin1Char('/') + siteSeries;
}

QString MapUnit(const QString& symbol, const QString& modifier1, const QString& modifier2, const QString& stage)
{
    return symbol + modifier1 + modifier2 + stage;
}

void DeriveSiteUnits(frmTable&, ui::DataGrid& grid, int col)
{
    const QString field = editedField(grid, col);
    if (field == u"Zone" || field == u"SubZone" || field == u"SiteSeries")
        setCell(grid, QStringLiteral("QELUnit"),
                QelUnit(cellText(grid, QStringLiteral("Zone")), cellText(grid, QStringLiteral("SubZone")),
                        cellText(grid, QStringLiteral("SiteSeries"))));
    else if (field == u"SiteSeriesSymbol" || field == u"SiteModifier1" || field == u"SiteModifier2"
             || field == u"StructuralStage")
        setCell(grid, QStringLiteral("MapUnit"),
                MapUnit(cellText(grid, QStringLiteral("SiteSeriesSymbol")), cellText(grid, QStringLiteral("SiteModifier1")),
                        cellText(grid, QStringLiteral("SiteModifier2")), cellText(grid, QStringLiteral("StructuralStage"))));
}

void DeriveTerrainStrings(frmTable&, ui::DataGrid& grid, int col)
{
    const QString field = editedField(grid, col);
    for (const QChar layer : {QChar(u'S'), QChar(u'U')}) {
        if (!site::terrain::olderPartColumns(layer).contains(field))
            continue;
        setCell(grid, layer == u'S' ? QStringLiteral("TerrainSurficial") : QStringLiteral("TerrainUnderlying"),
                site::terrain::olderPartsString(layer, [&](const QString& column) { return cellText(grid, column); }));
    }
}

void DeriveCoarseFragmentTotal(frmTable&, ui::DataGrid& grid, int col)
{
    const QString field = editedField(grid, col);
    if (field != u"PercentCoarseFragsGravel" && field != u"PercentCoarseFragsCobbles"
        && field != u"PercentCoarseFragsStones")
        return;
    if (const std::optional<qint64> total = soil::coarseFragmentWholeTotal(
            cellValue(grid, QStringLiteral("PercentCoarseFragsGravel")),
            cellValue(grid, QStringLiteral("PercentCoarseFragsCobbles")),
            cellValue(grid, QStringLiteral("PercentCoarseFragsStones"))))
        setCell(grid, QStringLiteral("PercentCoarseFragsTotal"), *total);
}

}  // namespace kalto::tools
