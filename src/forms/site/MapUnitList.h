#pragma once
// The classification-unit list USysMapUnitList as the map unit builder reads
// and extends it: the lists of zones, subzones, site series and site
// associations under the levels chosen above them, the symbol lookups, and
// the site associations users add. The table lives in the system database
// and is reached through the open user database's link to it, so an added
// association is offered in every user database from then on. Every value
// is bound, so codes and descriptions may hold apostrophes.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kalto::site {

// The texts of the builder's combos: a unit of the list so far.
struct MapUnitKey {
    QString region;
    QString zone;
    QString subzone;
    QString siteSeries;
};

inline const QString kUnclassifiedSiteSeries = QStringLiteral("00");
inline const QString kUnclassifiedDescription = QStringLiteral("Unclassified site units");

// List rows, TAB-separated, in the order of the list: zone (upper case) and
// description; subzone and description; site series, symbol and
// description; association (description) and symbol.
QStringList zoneRows(db::Database& db, const QString& region);
QStringList subzoneRows(db::Database& db, const QString& region, const QString& zone);
QStringList siteSeriesRows(db::Database& db, const MapUnitKey& unit);
QStringList associationRows(db::Database& db, const MapUnitKey& unit);

// The symbol of the subzone's first unclassified ("00") row; nullopt when
// the subzone has none.
std::optional<QString> unclassifiedSymbol(db::Database& db, const MapUnitKey& unit);

// The symbol of the first row of the unit, or of the unit and association
// when one is given; nullopt when there is none.
std::optional<QString> unitSymbol(db::Database& db, const MapUnitKey& unit,
                                  const std::optional<QString>& association);

// The row of a unit with its symbol: its description and whether a user added it.
struct UnitRow {
    QString description;
    bool userAdded = false;
};
std::optional<UnitRow> unitRow(db::Database& db, const MapUnitKey& unit, const QString& symbol);

// Adds a site association under the unit in one transaction, unless the
// unit already has a row with the symbol. False for such a duplicate.
// Throws db::DbError when the database refuses; nothing is added then.
bool addAssociation(db::Database& db, const MapUnitKey& unit, const QString& symbol, const QString& description);

}  // namespace kalto::site
