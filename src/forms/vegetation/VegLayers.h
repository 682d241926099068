#pragma once
// The vegetation layers of a plot in the database: one tblVegLayer row per
// plot and layer code, made when first needed and never deleted here, and
// under it one tblVegSpecies row per species with its cover. The attribute
// rows of a species row (tblVegExtraInfo) go with it when it is deleted.
//
// Layer codes: "1", "2", "3" the tree sublayers A1 to A3, "A" the tree layer
// total, "4", "5" the shrub sublayers B1 and B2, "B" the shrub layer total
// (the totals are typed, never computed), "6" the herb layer, "7" the moss
// layer.
//
// Every function throws db::DbError when the database refuses; those that
// change several rows do it in one transaction.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace kalto::veg {

inline constexpr int kTreeShrubLayerCount = 7;
// The tree and shrub layers in the order of the grid's columns A1 ... B.
inline const std::array<QString, kTreeShrubLayerCount> kTreeShrubLayers = {
    QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("A"),
    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("B")};
inline const QString kHerbLayer = QStringLiteral("6");
inline const QString kMossLayer = QStringLiteral("7");
// The field of a species' cover, a percentage: every grid that takes one
// refuses what lies outside its range (RefuseImpossibleValue) by this name.
inline const QString kCoverField = QStringLiteral("Cover");

// One species of the plot's tree and shrub layers.
struct TreeShrubRow {
    QString species;
    std::array<QVariant, kTreeShrubLayerCount> covers;  // Null: no row (or no cover) in that layer
    bool hasAttributes = false;
};

// The plot's tree and shrub species in code order, each with its cover in
// every layer: one query.
std::vector<TreeShrubRow> ReadTreeShrubRows(db::Database& db, qint64 plotId);
// A row as the tree and shrub grid takes it: the species and the seven
// covers separated by ":", then ":Y" when the species has attributes.
QString TreeShrubRowText(const TreeShrubRow& row);
// A stored cover as a cell shows it (empty for Null).
QString CoverText(const QVariant& cover);

// The plot's row of a layer (the first when there are several); 0 when it
// has none.
qint64 FindLayer(db::Database& db, qint64 plotId, const QString& layer);
// The same, made now when the plot has none.
qint64 EnsureLayer(db::Database& db, qint64 plotId, const QString& layer);

// A species code as it is stored, whoever takes it: without blanks around
// it, in capitals.
QString SpeciesCodeAsStored(const QString& typed);

// Whether the species stands in one of the plot's tree and shrub layers.
bool SpeciesInTreeShrubLayers(db::Database& db, qint64 plotId, const QString& species);
// Whether the species stands in the plot's layer in a row other than
// exceptRow (a tblVegSpecies key; 0 for none).
bool SpeciesInLayer(db::Database& db, qint64 plotId, const QString& layer, const QString& species,
                    qint64 exceptRow = 0);
// Whether one of the species' rows in the plot's tree and shrub layers has
// attributes.
bool TreeShrubSpeciesHasAttributes(db::Database& db, qint64 plotId, const QString& species);

// A row of the tree and shrub grid to store for a plot. A cover left out
// leaves its layer alone; 0 takes the species out of that layer; any other
// number is its cover there (the layer row is made when the plot lacks it).
// A changed species code (oldSpecies set and different) renames the stored
// rows in place first (RenameSpeciesInLayer), so that they keep their
// attributes.
struct TreeShrubEntry {
    QString oldSpecies;
    QString species;
    std::array<std::optional<double>, kTreeShrubLayerCount> covers;
};
void SaveTreeShrubRow(db::Database& db, qint64 plotId, const TreeShrubEntry& entry);

// Takes species out of every tree and shrub layer of the plot; its herb and
// moss rows and the layer rows stay.
void DeleteTreeShrubSpecies(db::Database& db, qint64 plotId, const QStringList& species);

}  // namespace kalto::veg
