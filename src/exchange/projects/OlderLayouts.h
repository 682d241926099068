#pragma once
// The layouts of releases 3.0 and 4.2 beside the current one: which columns
// each of their tables holds and which current column each becomes. The
// imports of both releases read them one way, the export to 4.2 the other.
//
// Those layouts keep a plot's one-per-form data in one table per form
// (tblEnv the plot itself, tblSoil, tblVegMain, tblCWD, tblWildlifeHabitat);
// the current one keeps all of it in tblPlotData. A column becomes the
// current column of the same name, except:
//   - the renames: tblSoil.PartialCoverFlag (TerrainPartialCoverFlag),
//     tblCWD and tblWildlifeHabitat Date and Comments (CWDDate, CWDComments,
//     WHADate, WHAComments), tblMensuration.Path (Pathogen),
//     tblMineralHorizons.ASP (ColourAspect), tblVegExtraInfo.ExtraVegCode
//     (VegExtraInfoCode);
//   - tblEnv.SiteSeries followed by tblEnv.SeralCode, a Null side read as
//     empty, is the current SiteSeries;
//   - 4.2 holds the third surficial process and the third underlying
//     material crosswise: its TerrainUMaterial3 (and status) is the current
//     TerrainSGeo3 (and status), its TerrainSGeo3 the current
//     TerrainUMaterial3. 4.2 files were written so, and are read so.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace kalto::exchange {

enum class OlderRelease { Release30, Release42 };

// The current column an older column becomes.
QString CurrentColumn(const QString& olderTable, const QString& olderColumn);

// The columns of an older table that an import reads and an export writes
// (keys and parent links not included), in their order.
QStringList OlderColumns(OlderRelease release, const QString& olderTable);

// The older tables below the plot, each copied into the current table of
// the same name, in the order an import fills them.
extern const QStringList kOlderPlotChildTables;
// The one-per-plot tables merged into the plot by an update.
extern const QStringList kOlderPlotHeaderTables;

// One column of a copy: the column written and the SQL that gives its value.
struct MappedColumn {
    QString target;
    QString value;
};

// An older table read into its current table: each current column with its
// value, read from the older table under `alias`. tblEnv gives SiteSeries
// joined with SeralCode.
std::vector<MappedColumn> ImportColumns(OlderRelease release, const QString& olderTable, const QString& alias);

// A 4.2 table written from the current layout: each 4.2 column with its
// value, read from the current table under `alias`. The same mapping the
// other way, but that the 4.2 status columns take the current qualifiers
// (each material qualifier also into the underlying-process status of its
// number, as 4.2 files were made and the import reads them), and that
// TerrainSMaterial3 and TerrainSGeoStatus3 are not written. tblSoil's
// SoilNotes is given by the caller (the notes fold).
std::vector<MappedColumn> Export42Columns(const QString& olderTable, const QString& alias);

// The terrain columns the current terrain builder does not show, in the
// order the 4.2 import carries them into the soil notes.
extern const QStringList kSoilNotesTerrainColumns;
// The 4.2 import's soil notes of a plot from its own columns (SoilNotes and
// kSoilNotesTerrainColumns): "Soil Notes: " and the old notes, then a piece
// " Column: value," for each terrain value (a material's status piece also
// when the status is empty), the last comma left off. Returns the notes
// unchanged when nothing is to be added.
QVariant SoilNotesWithTerrain(const QVariantMap& plot);

// The columns the export to 4.2 folds into the 4.2 SoilNotes, in order.
extern const QStringList kFoldedNotesColumns;
// " Column :value," for each of them that holds a value, the last comma
// left off; Null when none does.
QVariant FoldedSoilNotes(const QVariantMap& plot);

// Gives `db` every table of the template file whose name begins with "tbl"
// and every column of those tables that it lacks, as text; nothing else is
// changed. One transaction.
void CompleteFromTemplate(db::Database& db, const QString& templateFile);

}  // namespace kalto::exchange
