#pragma once
// The vegetation card file read into TmpVegTable, cleaned of missing values
// and repeated rows (logged), its species codes optionally checked against
// the species list, and loaded into the plots, layers and species of a
// project.

#include "exchange/siteindex/CardImport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kalto::exchange {

// One species group of a line, its blank fields nullopt.
struct VegGroup {
    std::optional<QByteArray> species;
    std::optional<float> cover;
    std::optional<QByteArray> dist;
    std::optional<QByteArray> vig;
};
struct VegLine {
    std::optional<QByteArray> plotNumber;
    std::optional<QByteArray> layer;
    std::vector<VegGroup> groups;
};
// The groups start at column 9 and every 12 columns after it; a group all
// blank is no group (padding at a line's end).
VegLine ReadVegLine(QByteArrayView line);

struct VegImportOutcome {
    int staged = 0;
    int rejected = 0;  // rows written to the log
    CardTwins twins;   // numbers among them that fit more than one plot
    bool speciesLogWritten = false;
};

// The load's set statements in their order, the project's key bound as ?1,
// reaching the plots of the staged numbers through the mapping CardPlots:
// new card plots (then mapped), surveyors, layers, species rows, validation
// reset.
const QStringList& VegLoadStatements();

// The whole import: TmpVegTable emptied, then staging, the tests, the
// species check when asked for, and the load in one transaction. Throws
// db::DbError; the project is then as it was.
VegImportOutcome RunVegetationImport(db::Database& database, const QString& cardPath, qint64 projectId,
                                     RejectLog& log, const QString* speciesLogPath, CardProgress& progress);

}  // namespace kalto::exchange
