#include "forms/site/MapUnitList.h"

namespace kalto::site {

namespace {

QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

QStringList rowsOf(const std::vector<db::Row>& rows)
{
    QStringList out;
    out.reserve(int(rows.size()));
    for (const db::Row& row : rows) {
        QStringList cells;
        for (const QVariant& value : row.values())
            cells << textOf(value);
        out << cells.join(u'\t');
    }
    return out;
}

}  // namespace

QStringList zoneRows(db::Database& db, const QString& region)
{
    QStringList rows = rowsOf(db.query(QStringLiteral(
        "SELECT Zone, Max(ZoneDescription) AS MaxOfZoneDescription FROM USysMapUnitList "
        "WHERE Region = ? GROUP BY Zone ORDER BY Zone"), {region}));
    // Zone codes are listed in upper case.
    for (QString& row : rows) {
        const int tab = row.indexOf(u'\t');
        row = row.left(tab).toUpper() + row.mid(tab);
    }
    return rows;
}

QStringList subzoneRows(db::Database& db, const QString& region, const QString& zone)
{
    return rowsOf(db.query(QStringLiteral(
        "SELECT SubZone, Max(SubZoneDescription) AS MaxOfSubZoneDescription FROM USysMapUnitList "
        "WHERE Region = ? AND Zone = ? GROUP BY SubZone ORDER BY SubZone"), {region, zone}));
}

QStringList siteSeriesRows(db::Database& db, const MapUnitKey& unit)
{
    return rowsOf(db.query(QStringLiteral(
        "SELECT SiteSeries, SiteSeriesSymbol, Max(SiteSeriesDescription) AS MaxOfSiteSeriesDescription "
        "FROM USysMapUnitList WHERE Region = ? AND Zone = ? AND SubZone = ? "
        "GROUP BY SiteSeries, SiteSeriesSymbol ORDER BY SiteSeries"),
        {unit.region, unit.zone, unit.subzone}));
}

QStringList associationRows(db::Database& db, const MapUnitKey& unit)
{
    return rowsOf(db.query(QStringLiteral(
        "SELECT SiteSeriesDescription, SiteSeriesSymbol FROM USysMapUnitList "
        "WHERE Region = ? AND Zone = ? AND SubZone = ? AND UserAdded <> 0 AND SiteSeriesDescription IS NOT NULL "
        "ORDER BY SiteSeriesSymbol"),
        {unit.region, unit.zone, unit.subzone}));
}

std::optional<QString> unclassifiedSymbol(db::Database& db, const MapUnitKey& unit)
{
    const std::vector<db::Row> rows = db.query(QStringLiteral(
        "SELECT SiteSeriesSymbol FROM USysMapUnitList "
        "WHERE Region = ? AND Zone = ? AND SubZone = ? AND SiteSeries = ? ORDER BY ID LIMIT 1"),
        {unit.region, unit.zone, unit.subzone, kUnclassifiedSiteSeries});
    if (rows.empty())
        return std::nullopt;
    return textOf(rows.front()[0]);
}

std::optional<QString> unitSymbol(db::Database& db, const MapUnitKey& unit, const std::optional<QString>& association)
{
    QString sql = QStringLiteral(
        "SELECT SiteSeriesSymbol FROM USysMapUnitList "
        "WHERE Region = ? AND Zone = ? AND SubZone = ? AND SiteSeries = ?");
    QVariantList params{unit.region, unit.zone, unit.subzone, unit.siteSeries};
    if (association) {
        sql += QStringLiteral(" AND SiteSeriesDescription = ?");
        params << *association;
    }
    sql += QStringLiteral(" ORDER BY ID LIMIT 1");
    const std::vector<db::Row> rows = db.query(sql, params);
    if (rows.empty())
        return std::nullopt;
    return textOf(rows.front()[0]);
}

std::optional<UnitRow> unitRow(db::Database& db, const MapUnitKey& unit, const QString& symbol)
{
    const std::vector<db::Row> rows = db.query(QStringLiteral(
        "SELECT SiteSeriesDescription, UserAdded FROM USysMapUnitList "
        "WHERE Region = ? AND Zone = ? AND SubZone = ? AND SiteSeries = ? AND SiteSeriesSymbol = ? "
        "ORDER BY ID LIMIT 1"),
        {unit.region, unit.zone, unit.subzone, unit.siteSeries, symbol});
    if (rows.empty())
        return std::nullopt;
    return UnitRow{textOf(rows.front()[0]), rows.front()[1].toInt() != 0};
}

bool addAssociation(db::Database& db, const MapUnitKey& unit, const QString& symbol, const QString& description)
{
    // The test and the insert in one transaction: a row another user adds
    // between them makes the insert fail, to be reported, rather than
    // doubling the symbol.
    db::Transaction transaction(db);
    const QVariant existing = db.scalar(QStringLiteral(
        "SELECT count(*) FROM USysMapUnitList "
        "WHERE Region = ? AND Zone = ? AND SubZone = ? AND SiteSeries = ? AND SiteSeriesSymbol = ?"),
        {unit.region, unit.zone, unit.subzone, unit.siteSeries, symbol});
    if (existing.toInt() > 0)
        return false;
    db.execute(QStringLiteral(
        "INSERT INTO USysMapUnitList (Region, Zone, SubZone, SiteSeries, SiteSeriesSymbol, SiteSeriesDescription, UserAdded) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {unit.region, unit.zone, unit.subzone, unit.siteSeries, symbol, description, true});
    transaction.commit();
    return true;
}

}  // namespace kalto::site
