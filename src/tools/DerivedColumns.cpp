#include "tools/DerivedColumns.h"

#include "forms/site/TerrainCodes.h"
#include "forms/soil/SoilRules.h"
#include "forms/trees/WoodyDebrisVolume.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "shell/Globals.h"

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
    namespace terrain = site::terrain;
    const QString field = editedField(grid, col);
    const auto& columns = terrain::partColumns();
    int part = -1;
    for (int i = 0; i < terrain::kPartCount && part < 0; ++i)
        if (columns[size_t(i)].compare(field, Qt::CaseInsensitive) == 0)
            part = i;
    if (part < 0)
        return;
    // The part in the letter case the terrain builder gives it.
    if (ui::GridColumn* edited = grid.column(col)) {
        const QString cased = terrain::applyCase(part, edited->text());
        if (cased != edited->text())
            edited->setValue(cased);
    }
    // The row's parts, and those the grid does not show as the plot stores
    // them: the string is the builder's own of the plot's parts.
    terrain::PartTexts parts;
    QStringList unshown;
    for (int i = 0; i < terrain::kPartCount; ++i) {
        if (grid.column(columns[size_t(i)]))
            parts[size_t(i)] = cellText(grid, columns[size_t(i)]);
        else
            unshown << columns[size_t(i)];
    }
    const QString partialColumn = QStringLiteral("TerrainPartialCoverFlag");
    bool partialCover = false;
    if (grid.column(partialColumn))
        partialCover = ui::isChecked(cellValue(grid, partialColumn));
    else
        unshown << partialColumn;
    const QVariant plotId = cellValue(grid, QStringLiteral("PlotID"));
    if (gUserDatabase && !plotId.isNull()) {
        try {
            for (const QString& column : unshown) {
                if (!gUserDatabase->field(QStringLiteral("tblPlotData"), column))
                    continue;  // an older layout without the column: nothing to add
                const QVariant stored = gUserDatabase->scalar(
                    QStringLiteral("SELECT %1 FROM tblPlotData WHERE PlotID = ?").arg(db::Database::quoteName(column)),
                    {plotId});
                if (column == partialColumn)
                    partialCover = ui::isChecked(stored);
                else
                    for (int i = 0; i < terrain::kPartCount; ++i)
                        if (columns[size_t(i)] == column)
                            parts[size_t(i)] = stored.isNull() ? QString() : stored.toString();
            }
        } catch (const db::DbError& e) {
            ui::ShowDbError(e, QStringLiteral("The plot's terrain could not be read."));
            return;
        }
    }
    switch (terrain::groupOf(part)) {
    case terrain::Group::Surficial:
        setCell(grid, QStringLiteral("TerrainSurficial"), terrain::surficialString(parts, partialCover));
        break;
    case terrain::Group::Subsurface:
        setCell(grid, QStringLiteral("TerrainUnderlying"), terrain::subsurfaceString(parts));
        break;
    case terrain::Group::Process:
        setCell(grid, QStringLiteral("TerrainProcess"), terrain::processString(parts));
        break;
    }
}

void DeriveObservedLineLength(frmTable&, ui::DataGrid& grid, int col)
{
    const QString field = editedField(grid, col);
    if (field.compare(u"T1LineLengthObserved1", Qt::CaseInsensitive) != 0
        && field.compare(u"T2LineLengthObserved1", Qt::CaseInsensitive) != 0)
        return;
    if (const std::optional<QString> total = trees::ObservedLineLengthTotal(
            cellText(grid, QStringLiteral("T1LineLengthObserved1")), cellText(grid, QStringLiteral("T2LineLengthObserved1"))))
        setCell(grid, QStringLiteral("TotalLineLengthObserved"), *total);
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
