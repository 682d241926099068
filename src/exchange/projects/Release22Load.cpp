#include "exchange/projects/Release22Load.h"

#include "exchange/projects/ImportRunner.h"
#include "exchange/projects/ImportTally.h"
#include "exchange/projects/Release22Numbers.h"
#include "exchange/projects/Release22Places.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/JetFile.h"
#include "platform/ui/Ui.h"
#include "projects/Linking.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace kalto::exchange {

using db::Database;
using db::DbError;

const QStringList kRelease22LoadCaptions = {
    QStringLiteral("Importing ProjectManager"), QStringLiteral("Importing Env"),
    QStringLiteral("Importing CWD Main"),       QStringLiteral("Importing CWD2"),
    QStringLiteral("Importing Mensuration"),    QStringLiteral("Importing Mineral"),
    QStringLiteral("Importing Humus"),          QStringLiteral("Importing WildlifeTree"),
    QStringLiteral("Importing Veg Layer"),      QStringLiteral("Importing Veg Species"),
    QStringLiteral("Importing WildlifeData"),
};

namespace {

using Mapping = std::vector<std::pair<const char*, const char*>>;  // target column, source column

QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// The plot columns taken from TmpEnv columns of the same name.
const QStringList kPlotSameNames = words(
    "Location Region NtsMapSheet LongitudeDegree LongitudeMinute LongitudeSecond LatitudeDegree LatitudeMinute "
    "LatitudeSecond Elevation SlopeGradient Aspect Exposure MoistureRegime MoistureRegimeSub MoistureRegimeRange "
    "MoistureRegimeFlag NutrientRegime NutrientRegimeRange BedrockGeology RootingDepth RootRestrictingType "
    "RootRestrictingDepth SeepageDepth SoilDrainage HumusForm SuccessionalStatus StrataCoverTree StrataCoverShrub "
    "StrataCoverHerb StrataCoverMoss Date Ecosection AirPhotoNum PhotoFrameNum SiteSeries SiteSeries2 SiteSeries3 "
    "SiteSeriesRange SiteSeriesFlag SiteSeriesPrcnt SiteSeries2Prcnt SiteSeries3Prcnt SiteDisturbance1 "
    "SiteDisturbance2 StructuralStage UTMZone UTMEasting UTMNorthing MapUnit XCoord YCoord SoilNotes WaterSource");

const Mapping kPlotRenamed = {
    {"PlotNumber", "Plotnumber"},
    {"Zone", "Biogeoclimatic"},
    {"SubZone", "subzone"},
    {"PlotRepresenting", "SiteType"},
    {"MesoSlopePosition", "SlopePosition"},
    {"SurfaceTopography", "SurfaceShape"},
    {"TerrainSurficial", "Terrain"},
    {"CoarseFragLith", "CorsFragLith"},
    {"SoilClassGroup", "SoilGroup"},
    {"SoilClassSubGroup", "SoilSubGroup"},
    {"SubstrateDecWood", "GroundCoverDeadwood"},
    {"SubstrateBedrock", "GroundCoverBedrock"},
    {"SubstrateRocks", "GroundCoverRocks"},
    {"SubstrateMineralSoil", "GroundCoverMineral"},
    {"SubstrateOrganicMatter", "GroundCoverHumus"},
    {"SubstrateWater", "GroundCoverWater"},
    {"BasalAreaFactor", "BaHa"},
    {"SiteSurveyor", "Surveyor"},
    {"PhotoRollNum", "PhotoNum"},
    {"SiteNotes", "Notes"},
    {"FieldNumber", "SiteNumber"},
    {"FloodingRegime", "FloodDuration"},
    {"RealmClass", "Realm"},
    {"VegNotes", "VegNote"},
    {"TransDistrib", "TransDistrub"},
};

const Mapping kCwdHeader = {
    {"CWDSurveyor", "CrewPerson1"},
    {"CWDDate", "MeasDate"},
    {"CWDComments", "Comments"},
    {"T1Azimuth", "T1Azimuth"},
    {"T2Azimuth", "T2Azimuth"},
    {"T1LineLengthObserved1", "T1LineLengthObserved1"},
    {"T1LineLengthObserved2", "T1LineLengthObserved2"},
    {"T2LineLengthObserved1", "T2LineLengthObserved1"},
    {"T2LineLengthObserved2", "T2LineLengthObserved2"},
    {"TotalLineLengthObserved", "TotalLineLengthObserved"},
};

const Mapping kWildlifeHeader = {
    {"NonHabitatDistance1", "HA_Distance"},
    {"NonHabitatType1", "HA_type"},
    {"WildlifeHabitatSurveyor", "Surveyor"},
    {"WHAComments", "Comments"},
};

const Mapping kCwdPieces = {{"TreeSpp", "Species"},   {"Diameter", "Diameter"}, {"DecayClass", "DecayClass"},
                            {"Angle", "Angle"},       {"Length", "Length"},     {"Volume", "DiaSquared"},
                            {"AngleGround", "SecAngle"}};

const Mapping kTrees = {
    {"TreeNUM", "TreeNUM"},         {"TreeSpp", "Species"},           {"DBH", "DBH"},
    {"SlopeTop", "Top"},            {"SlopeBottom", "Bot"},           {"SlopeDistance", "SD"},
    {"HorizontalDistance", "HD"},   {"Height", "Height"},             {"Height2DBH", "HtToDBH"},
    {"TotalHtCalc", "TotalHtCalc"}, {"AgeBH", "BHage"},               {"TreeSiteIndex", "SiteIndex"},
    {"Conks", "Conk"},              {"BlindConks", "BlConk"},         {"Scars", "Scar"},
    {"ForkOrCrook", "ForC"},        {"FrostCrack", "FCrack"},         {"Mistletoe", "Mistle"},
    {"RottenBranch", "RBran"},      {"DeadOrBrokenTop", "DorBTop"},   {"TreeSiteSeries", "SiteSeries"},
};

const Mapping kMineral = {
    {"Horizon", "Horizon"},
    {"DepthUpper", "UpperDepth"},
    {"DepthLower", "LowerDepth"},
    {"Colour", "Colour"},
    {"ColourAspect", "ASP"},
    {"Texture", "Texture"},
    {"PercentCoarseFragsGravel", "PercentCoarseFragsG"},
    {"PercentCoarseFragsCobbles", "PercentCoarseFragsC"},
    {"PercentCoarseFragsStones", "PercentCoarseFragsS"},
    {"PercentCoarseFragsTotal", "PercentcoarseFragsTot"},
    {"RootsAbundance", "RootsAB"},
    {"RootsSize", "RootsSize"},
    {"StructureClass", "StructureClass"},
    {"StructureKind", "StructureKind"},
    {"Comments", "Comments"},
};

const Mapping kHumus = {
    {"Horizon", "Horizon"},           {"DepthUpper", "UpperDepth"},     {"DepthLower", "LowerDepth"},
    {"StructureKind", "Structure"},   {"MycelAbundance", "MycelAB"},    {"FecalAbundance", "FecalAB"},
    {"RootsAbundance", "RootsAB"},    {"RootsSize", "RootsSize"},       {"Comment", "Comment"},
};

const Mapping kWildlifeTrees = {
    {"TreeNum", "TreeNUM"},           {"TreeSpp", "Species"},          {"StandingFallen", "StandFall"},
    {"DBH", "DBH"},                   {"MeasuredOrEstimatedDBH", "MorE1"}, {"RemainingBark", "RemBArk"},
    {"TreeLength", "TreeLength"},     {"CrownCondition", "CrCIDCIS"},  {"Ht2LiveCrown", "HtToLiveCrn"},
    {"Appearance", "Appear"},         {"CrownClass", "Crown"},         {"BarkRetention", "Bark"},
    {"WoodCondition", "Wood"},        {"LichenLoading", "Lichen"},     {"WildLifeUse", "WildLifeUse"},
};

const Mapping kHabitatList = {{"WildlifeSpecies", "WildCode"}, {"HabitatUse", "HabitatUse"},
                              {"PlotTypeComments", "Comments"}};
const Mapping kHabitatUse = {{"UseSpecies", "WildCode"},
                             {"PlotNumberCount", "SightCount"},
                             {"PlotSex", "SightSex"},
                             {"PlotActivity", "SifghtActivity"},
                             {"PlotUseComments", "Comments"}};

QString q(const QString& name) { return Database::quoteName(name); }

// The file's table each source's rows come from (a staging table, a link
// or the file's own name), as the report names it.
QString fileTable(const QString& source)
{
    static const std::vector<std::pair<const char*, const char*>> tables = {
        {"TmpEnv", "EntryDat_Env"},
        {"TmpCWD2", "EntryDat_CWD2"},
        {"TmpMensuration", "EntryDat_Mensuration"},
        {"TmpMineral", "EntryDat_Mineral"},
        {"TmpHumus", "EntryDat_Humus"},
        {"TmpWildLifeTree", "EntryDat_WildlifeTree"},
        {"TmpVeg", "EntryDat_ABCover and EntryDat_Veg"},
    };
    QString table = source;
    if (table.startsWith(QLatin1String(kAttachPrefix), Qt::CaseInsensitive))
        table = table.mid(int(qstrlen(kAttachPrefix)));
    for (const auto& [staging, file] : tables)
        if (table.compare(QLatin1String(staging), Qt::CaseInsensitive) == 0) table = QLatin1String(file);
    return table + QStringLiteral(" (in the file)");
}

// The sources whose rows find their plots by project name and plot number.
const QStringList kPlacedSources = {
    QStringLiteral("TmpCWD2"),         QStringLiteral("TmpMensuration"),
    QStringLiteral("TmpMineral"),      QStringLiteral("TmpHumus"),
    QStringLiteral("TmpWildLifeTree"), QStringLiteral("TmpVeg"),
    QStringLiteral("AttachEntryDat_CWD"), QStringLiteral("AttachEntryDat_WildlifeData"),
    QStringLiteral("AttachEntryDat_WildlifeData2"),
};

class Load {
public:
    Load(Database& db) : m_db(db), m_tally(db), m_places(db)
    {
        InstallRelease22Numbers(db);
        m_tally.plotNamed = [this](qint64 plotId) { return m_places.plotNamed(plotId); };
        m_tally.noteTablesNamed(fileTable(QStringLiteral("TmpVeg")), 2);
    }

    // SQL selecting `value` as the target column takes it, under the one
    // number rule for number columns.
    // The place named for an emptied value is the plot the row reached
    // (`plotId`, SQL), or its project.
    QString into(const QString& table, const QString& column, const QString& value,
                 const QString& plotId = QStringLiteral("m.PlotID"))
    {
        const std::optional<db::FieldInfo> field = m_db.field(table, column);
        if (!field) throw DbError(db::errUnknownField, QStringLiteral("The table %1 has no column %2.").arg(table, column));
        const QString read = db::isNumericType(field->type) ? QStringLiteral("kalto_number(%1)").arg(value) : value;
        return m_tally.fitted(table, *field, read, plotId.isEmpty() ? QString() : QStringLiteral("s.Plotnumber"),
                              QStringLiteral("s.ProjectName"), plotId);
    }

    // One child row per source row that reaches a plot; the others named.
    void children(const QString& target, const QString& source, const Mapping& columns, bool nameLeftOut = true)
    {
        QStringList targets{QStringLiteral("PlotID")}, values{QStringLiteral("m.PlotID")};
        for (const auto& [to, from] : columns) {
            targets << q(QLatin1String(to));
            values << into(target, QLatin1String(to), QStringLiteral("s.") + q(QLatin1String(from)));
        }
        // The file's tables are reached through views, which have no rowid.
        const bool staged = !source.startsWith(QLatin1String(kAttachPrefix), Qt::CaseInsensitive);
        const qint64 written = m_db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 AS s %5%6")
                                                .arg(q(target), targets.join(QStringLiteral(", ")),
                                                     values.join(QStringLiteral(", ")), q(source),
                                                     Release22Places::plotJoin(),
                                                     staged ? QStringLiteral(" ORDER BY s.rowid") : QString()));
        if (nameLeftOut) leftOut(source, written);
    }

    // The header columns of the plot each row of a table of the file
    // reaches; a plot two rows reach takes neither, and both are named.
    void header(const QString& source, const Mapping& columns)
    {
        QStringList sets;
        for (const auto& [to, from] : columns)
            sets << QStringLiteral("%1 = %2").arg(
                q(QLatin1String(to)), into(QStringLiteral("tblPlotData"), QLatin1String(to),
                                           QStringLiteral("s.") + q(QLatin1String(from)), QStringLiteral("s.PlacedPlotID")));
        const qint64 written = m_db.execute(
            QStringLiteral("UPDATE tblPlotData SET %1 FROM (SELECT m.PlotID AS PlacedPlotID, s.* FROM %2 AS s %3 "
                           "GROUP BY m.PlotID HAVING count(*) = 1) AS s WHERE tblPlotData.PlotID = s.PlacedPlotID")
                .arg(sets.join(QStringLiteral(", ")), q(source), Release22Places::plotJoin()));
        leftOut(source, written, true);
    }

    void projects()
    {
        m_db.execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, TMP) SELECT %1, 1 "
                                    "FROM AttachProjectManager AS s")
                         .arg(into(QStringLiteral("tblProjectManager"), QStringLiteral("ProjectName"),
                                   QStringLiteral("s.ProjectName"), QString())));
        WriteImportedValidationRows(m_db);
    }

    // The plots of the projects the rows of TmpEnv name; then where every
    // other row of the file goes.
    void plots()
    {
        const QString table = QStringLiteral("tblPlotData");
        QStringList targets{QStringLiteral("ProjectID")}, values{QStringLiteral("n.ProjectID")};
        // The plot of an emptied value is not made yet: its row stands for it.
        for (const QString& c : kPlotSameNames) {
            targets << q(c);
            values << into(table, c, QStringLiteral("s.") + q(c), QStringLiteral("s.rowid"));
        }
        for (const auto& [to, from] : kPlotRenamed) {
            targets << q(QLatin1String(to));
            values << into(table, QLatin1String(to), QStringLiteral("s.") + q(QLatin1String(from)), QStringLiteral("s.rowid"));
        }
        m_places.settleProjects(QStringLiteral("TmpEnv"));
        const qint64 before = m_db.scalar(QStringLiteral("SELECT coalesce(max(PlotID), 0) FROM tblPlotData")).toLongLong();
        const qint64 written =
            m_db.execute(QStringLiteral("INSERT INTO tblPlotData (%1) SELECT %2 FROM TmpEnv AS s %3 ORDER BY s.rowid")
                             .arg(targets.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                                  Release22Places::projectJoin()));
        // The plots were made in the order of their rows, each under the
        // next PlotID: the plot of an emptied value is the one its row made,
        // the rows and the plots each counted in one pass.
        m_tally.placeRowsOnPlots(table, [&](const QList<qint64>& rows) {
            QStringList listed;
            for (const qint64 row : rows) listed << QString::number(row);
            QHash<qint64, qint64> rowOfPlace;  // the row's place among those made → the row
            m_db.forEachRow(QStringLiteral("SELECT r, n FROM (SELECT s.rowid AS r, row_number() OVER (ORDER BY s.rowid) "
                                           "AS n FROM TmpEnv AS s %1) WHERE r IN (%2)")
                                .arg(Release22Places::projectJoin(), listed.join(QLatin1Char(','))),
                            {}, [&](const db::Row& r) { rowOfPlace.insert(r[1].toLongLong(), r[0].toLongLong()); });
            QHash<qint64, qint64> plots;
            m_db.forEachRow(QStringLiteral("SELECT PlotID, row_number() OVER (ORDER BY PlotID) FROM tblPlotData WHERE "
                                           "PlotID > ?"),
                            {before}, [&](const db::Row& r) {
                                if (const auto row = rowOfPlace.find(r[1].toLongLong()); row != rowOfPlace.end())
                                    plots.insert(*row, r[0].toLongLong());
                            });
            return plots;
        });
        leftOut(QStringLiteral("TmpEnv"), written, false, true);
        // Stored as the rule stores them before any row looks its plot up,
        // so that a row finds the number the lists show.
        TrimImportedPlotNumbers(m_db);
        m_places.settlePlots(kPlacedSources);
    }

    void vegetation(const std::function<void(const QString&)>& caption)
    {
        caption(QStringLiteral("Importing Veg Layer"));
        m_db.execute(QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) SELECT m.PlotID, %1 FROM TmpVeg AS s %2 "
                                    "GROUP BY m.PlotID, s.Layer ORDER BY min(s.rowid)")
                         .arg(into(QStringLiteral("tblVegLayer"), QStringLiteral("Layer"), QStringLiteral("s.Layer")),
                              Release22Places::plotJoin()));
        caption(QStringLiteral("Importing Veg Species"));
        // A species without a layer code goes with its plot's layer of none.
        const qint64 written = m_db.execute(
            QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) SELECT l.VegLayerID, %1, %2 "
                           "FROM TmpVeg AS s %3 INNER JOIN tblVegLayer AS l ON l.PlotID = m.PlotID "
                           "AND l.Layer IS s.Layer ORDER BY s.rowid")
                .arg(into(QStringLiteral("tblVegSpecies"), QStringLiteral("Species"), QStringLiteral("s.Species")),
                     into(QStringLiteral("tblVegSpecies"), QStringLiteral("Cover"), QStringLiteral("s.Cover")),
                     Release22Places::plotJoin()));
        leftOut(QStringLiteral("TmpVeg"), written);
    }

    const ImportTally& tally() const { return m_tally; }
    void noteEmptied(const QString& table, int values) { m_tally.noteEmptied(table, values); }

private:
    // A step read `source` and wrote `written` rows: those it did not write
    // went nowhere, and are named.
    void leftOut(const QString& source, qint64 written, bool oneEach = false, bool plots = false)
    {
        const qint64 rows = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(q(source))).toLongLong() - written;
        if (rows > 0) m_places.nameLeftOut(m_tally, source, fileTable(source), rows, oneEach, plots);
    }

    Database& m_db;
    ImportTally m_tally;
    Release22Places m_places;
};

// A name or code the rows under it are matched by: a value its column
// cannot hold would be stored as Null and every row under it lost.
struct KeyColumn {
    const char* source;
    const char* column;
    const char* target;
    const char* targetColumn;
    const char* what;
    const char* where;  // SQL naming the row's place, or nullptr
};

const KeyColumn kKeyColumns[] = {
    {"AttachProjectManager", "ProjectName", "tblProjectManager", "ProjectName", "project name", nullptr},
    {"TmpEnv", "ProjectName", "tblProjectManager", "ProjectName", "project name", nullptr},
    {"TmpEnv", "Plotnumber", "tblPlotData", "PlotNumber", "plot number", "'project \"' || s.ProjectName || '\"'"},
    {"TmpVeg", "Layer", "tblVegLayer", "Layer", "layer code",
     "'plot \"' || s.Plotnumber || '\" of project \"' || s.ProjectName || '\"'"},
};

}  // namespace

QStringList Release22KeysThatDoNotFit(Database& db)
{
    QStringList faults;
    QStringList seen;
    for (const KeyColumn& k : kKeyColumns) {
        const std::optional<db::FieldInfo> field = db.field(QLatin1String(k.target), QLatin1String(k.targetColumn));
        if (!field) continue;
        const QString where = k.where ? QString::fromLatin1(k.where) : QStringLiteral("''");
        // One value at a time: every plot number of a large file is read.
        db.forEachRow(QStringLiteral("SELECT s.%1, min(%2) FROM %3 AS s WHERE s.%1 IS NOT NULL GROUP BY s.%1 ORDER BY 1")
                           .arg(q(QLatin1String(k.column)), where, q(QLatin1String(k.source))),
                   {}, [&](const db::Row& row) {
            const QString value = row[0].toString();
            bool fits = true;
            try {
                fits = !db::coerceForField(field->name, field->declared(), row[0]).isNull();
            } catch (const DbError&) {
                fits = false;
            }
            if (fits) return;
            QString line = QStringLiteral("the %1 \"%2\"").arg(QLatin1String(k.what), value);
            if (!row[1].toString().isEmpty()) line += QStringLiteral(" in the ") + row[1].toString();
            if (field->type == db::dbText && value.size() > field->size)
                line += QStringLiteral(": %1 characters, at most %2").arg(value.size()).arg(field->size);
            else
                line += QStringLiteral(": not a value of the %1 field").arg(QLatin1String(k.targetColumn));
            if (seen.contains(line)) return;
            seen << line;
            faults << line;
        });
    }
    return faults;
}

void ShowRelease22KeysRefused(const QString& file, const QStringList& unfit)
{
    const QString name = file.isEmpty() ? QStringLiteral("chosen") : file;
    ui::MsgBox(QStringLiteral("The file %1 cannot be imported: these names and codes do not fit Kalto 5.0, and every "
                              "plot, tree, horizon and species under them would be lost:\n\n")
                       .arg(name) +
                   unfit.mid(0, 10).join(QLatin1Char('\n')) +
                   (unfit.size() > 10 ? QStringLiteral("\n... and %1 more").arg(unfit.size() - 10) : QString()) +
                   QStringLiteral("\n\nCorrect them in Kalto 2.2 and import the file again. Nothing was added to the "
                                  "database."),
               ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Import Projects"));
}

bool LoadRelease22(Database& db, const std::function<void(const QString&)>& caption, const db::JetValuesEmptied& emptied,
                   const QString& file, qint64* rowsLeftOut, qint64* valuesLeftEmpty)
{
    db::Transaction tx(db);
    Load load(db);
    // Values the reader of the file could not read were emptied before the
    // staging: the user hears of them with the rest.
    for (const auto& [table, values] : emptied) load.noteEmptied(fileTable(table), values);
    caption(QStringLiteral("Importing ProjectManager"));
    load.projects();
    caption(QStringLiteral("Importing Env"));
    load.plots();
    caption(QStringLiteral("Importing CWD Main"));
    load.header(QStringLiteral("AttachEntryDat_CWD"), kCwdHeader);
    caption(QStringLiteral("Importing CWD2"));
    load.children(QStringLiteral("tblCWDList"), QStringLiteral("TmpCWD2"), kCwdPieces);
    caption(QStringLiteral("Importing Mensuration"));
    load.children(QStringLiteral("tblMensuration"), QStringLiteral("TmpMensuration"), kTrees);
    caption(QStringLiteral("Importing Mineral"));
    load.children(QStringLiteral("tblMineralHorizons"), QStringLiteral("TmpMineral"), kMineral);
    caption(QStringLiteral("Importing Humus"));
    load.children(QStringLiteral("tblOrganicHorizons"), QStringLiteral("TmpHumus"), kHumus);
    caption(QStringLiteral("Importing WildlifeTree"));
    load.children(QStringLiteral("tblTreeAttributesWildlife"), QStringLiteral("TmpWildLifeTree"), kWildlifeTrees);
    load.vegetation(caption);
    caption(QStringLiteral("Importing WildlifeData"));
    load.header(QStringLiteral("AttachEntryDat_WildlifeData"), kWildlifeHeader);
    // One row of the file, two rows here: named once.
    load.children(QStringLiteral("tblWildlifeHabitatList"), QStringLiteral("AttachEntryDat_WildlifeData2"), kHabitatList);
    load.children(QStringLiteral("tblWildlifeHabitatUse"), QStringLiteral("AttachEntryDat_WildlifeData2"), kHabitatUse,
                  false);
    // Last: every step above finds the projects by the names as the file has them.
    TrimImportedKeys(db);
    if (!KeepWhatWasImported(load.tally(), file)) return false;
    tx.commit();
    if (rowsLeftOut) *rowsLeftOut = load.tally().rowsLeftOut();
    if (valuesLeftEmpty) *valuesLeftEmpty = load.tally().valuesLeftEmpty();
    return true;
}

}  // namespace kalto::exchange
