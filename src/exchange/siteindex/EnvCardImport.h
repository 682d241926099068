#pragma once
// The environment card file read into TmpEnvTable, checked and loaded into
// the plots of a project: the two-card and four-card layouts as tables of
// fields, the three checks of the staged plot numbers with their log, and
// the load into tblPlotData and tblGrowthClassSI.

#include "exchange/siteindex/CardImport.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kalto::exchange {

enum class EnvLayout { TwoCard, FourCard };

// One field of a card: the column it fills, the line length from which it
// is read, and how. A field with several pieces joins them, each trimmed.
struct EnvField {
    enum Rule { Trimmed, ZeroWhenEmpty, NumberOrZero };
    int card;              // 1 to 4
    const char* column;    // of TmpEnvTable
    int readFrom;          // 0: from every line
    Rule rule;
    struct Piece { int first, last; };
    std::vector<Piece> pieces;
};
const std::vector<EnvField>& EnvFields(EnvLayout layout);
int CardsPerRecord(EnvLayout layout);

// The value a field takes from its line: nullopt when the line is too short
// to reach it or the field is blank (staged as Null).
std::optional<QByteArray> ReadEnvField(const EnvField& field, QByteArrayView line);

struct EnvImportOutcome {
    bool wrongFormat = false;  // the lines do not make whole records: nothing changed
    int staged = 0;
    int rejected = 0;          // rows written to the log
    CardTwins twins;           // numbers among them that fit more than one plot
};

// The load's set statements, the project's key bound as ?1 (the benchmark
// runs them beside plain SQLite too), each reaching the plots of the staged
// numbers through the mapping CardPlots: the update of the project's card
// plots (the columns the layout's cards give only), the marking of the
// staged rows it used, the insert of the others as new card plots (mapped
// then by CardPlotsByNumberStatement), and the growth classes of one staged
// column.
QString EnvUpdateStatement(EnvLayout layout = EnvLayout::FourCard);
QString EnvMarkStatement();
QString EnvInsertStatement();
QString EnvGrowthClassStatement(const QString& column);

// The whole import of one card file into the project: TmpEnvTable emptied,
// then staging, checks and load in one transaction, committed at the end.
// Throws db::DbError (also for a file that cannot be read or a log that
// cannot be written); the project is then as it was.
EnvImportOutcome RunEnvironmentImport(db::Database& database, const QString& cardPath, EnvLayout layout,
                                      qint64 projectId, RejectLog& log, CardProgress& progress);

}  // namespace kalto::exchange
