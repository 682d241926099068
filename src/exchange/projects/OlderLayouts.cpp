/*
 * Translates between the table layouts of two older releases and the current one, as pairs of a
 * column to write and the SQL expression to read for it. OlderColumns picks the columns a release
 * has and CurrentColumn names what each becomes; ImportColumns and Export42Columns combine the two
 * in opposite directions, with the special cases ahead of the general rule. Both draw on the same
 * column lists, so a change to a list reaches import and export alike. The soil notes functions
 * work on the values of one plot and turn them into labelled text. CompleteFromTemplate stands
 * apart: it alters a database until it has the template's tables and columns.
 */
#include "exchange/projects/OlderLayouts.h"

#include <QHash>

#include <algorithm>

namespace kalto::exchange {

using db::Database;

namespace {

// The lists below are adjacent literals that the compiler joins, so the space ending each line is
// what parts its last name from the first of the next. Without it two columns would fuse into one
// unknown name. Doubled spaces do no harm, as empty parts are skipped.
QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// The 4.2 tables' columns; 3.0 lacks those listed as 4.2's own.
const QStringList kEnv = words(
    "Date PlotNumber FieldNumber SiteSurveyor Location Region NtsMapSheet UTMZone UTMNorthing UTMEasting "
    "LatitudeDegree LatitudeMinute LatitudeSecond LongitudeDegree LongitudeMinute LongitudeSecond AirPhotoNum XCoord "
    "YCoord MapUnit PlotRepresenting Zone SubZone SiteSeries SeralCode SiteSeries2 SiteSeries3 SiteSeriesRange "
    "SiteSeriesFlag SiteSeriesPrcnt SiteSeries2Prcnt SiteSeries3Prcnt TransDistrib Ecosection MoistureRegime "
    "MoistureRegimeSub MoistureRegimeRange MoistureRegimeFlag NutrientRegime NutrientRegimeRange SuccessionalStatus "
    "StructuralStage RealmClass SiteDisturbance1 SiteDisturbance2 SiteDisturbance3 Elevation SlopeGradient Aspect "
    "MesoSlopePosition SurfaceTopography SurfaceSize SurfaceType Exposure PhotoRollNum PhotoFrameNum "
    "SubstrateDecWood SubstrateBedrock SubstrateRocks SubstrateMineralSoil SubstrateOrganicMatter SubstrateWater "
    "SiteNotes QelUnitFlag BasalAreaFactor TreeAttributesWildlifeSurveyor MensurationSurveyor QELUnit "
    "SiteSeriesSymbol SiteModifier1 SiteModifier2 PolygonMapUnit WildlifeTreeArea WildlifeTreeMinDBH "
    "WildlifeTreeNoTrees WildlifeTreeNoOfDead WildlifeTreeNoOfLive WildlifeTreeAvDBH WildlifeTreeAvLength "
    "WildlifeTreeAvLichenLoading WildlifeTreeComments TreeAttributesComments TreeAttributesDate MensurationComments "
    "CrownClosure GroundVisual PolygonNumber Orlanti");
// Names here must be spelled exactly as in kEnv: they are taken out by a case-sensitive
// comparison, and a misspelt one would stay among the 3.0 columns.
const QStringList kEnv42Only = words(
    "CrownClosure GroundVisual PolygonNumber Orlanti");
const QStringList kSoil = words(
    "BedrockGeology BedrockGeology2 BedrockGeology3 CoarseFragLith CoarseFragLith2 CoarseFragLith3 SoilSurveyor "
    "TerrainSurficial TerrainUnderlying SoilClassGroup SoilClassSubGroup HumusForm HydroGeo HydroGeoSub RootingDepth "
    "RootZoneParticleSize RootZoneParticleSize2 RootRestrictingDepth RootRestrictingType WaterSource SeepageDepth "
    "SoilDrainage FloodingRegime pHMethodCodeOrganic pHMethodCodeMineral SoilNotes TerrainMoreGeoInNotesFlag "
    "SoilMoistureSubClass TerrainComponent EcosystemComponent CoarseFragContent EC1PercentCover EC2PercentCover "
    "EC3PercentCover EC1SiteSeries EC2SiteSeries EC3SiteSeries EC1SiteModifier EC2SiteModifier EC3SiteModifier "
    "EC1StructuralStage EC2StructuralStage EC3StructuralStage TC1PercentCover TC2PercentCover TC3PercentCover "
    "TC1Classification TC2Classification TC3Classification MineralSoilTexture OrganicSoilTexture "
    "OrganicHorizonThickness PartialCoverFlag TerrainSTexture1 TerrainSTexture2 TerrainSTexture3 TerrainSMaterial1 "
    "TerrainSMaterial2 TerrainSMaterial3 TerrainSMaterialStatus1 TerrainSMaterialStatus2 TerrainSMaterialStatus3 "
    "TerrainSExpression1 TerrainSExpression2 TerrainSExpression3 TerrainSGeo1 TerrainSGeo2 TerrainSGeo3 "
    "TerrainSGeoStatus1 TerrainSGeoStatus2 TerrainSGeoStatus3 TerrainUTexture1 TerrainUTexture2 TerrainUTexture3 "
    "TerrainUMaterial1 TerrainUMaterial2 TerrainUMaterial3 TerrainUMaterialStatus1 TerrainUMaterialStatus2 "
    "TerrainUMaterialStatus3 TerrainUExpression1 TerrainUExpression2 TerrainUExpression3 TerrainUGeo1 TerrainUGeo2 "
    "TerrainUGeo3 TerrainUGeoStatus1 TerrainUGeoStatus2 TerrainUGeoStatus3");
// Both sides of the crosswise pairs (TerrainSGeo3 and TerrainUMaterial3, with their statuses) are
// in this list, so the swap in renames() touches no 3.0 column.
const QStringList kSoil42Only = words(
    "TerrainComponent EcosystemComponent CoarseFragContent EC1PercentCover EC2PercentCover EC3PercentCover "
    "EC1SiteSeries EC2SiteSeries EC3SiteSeries EC1SiteModifier EC2SiteModifier EC3SiteModifier EC1StructuralStage "
    "EC2StructuralStage EC3StructuralStage TC1PercentCover TC2PercentCover TC3PercentCover TC1Classification "
    "TC2Classification TC3Classification MineralSoilTexture OrganicSoilTexture OrganicHorizonThickness "
    "TerrainSMaterial3 TerrainSMaterialStatus3 TerrainSGeo3 TerrainSGeoStatus3 TerrainUMaterial3 "
    "TerrainUMaterialStatus3 TerrainUGeo3 TerrainUGeoStatus3");
const QStringList kVegMain = words(
    "StrataCoverHerb StrataCoverMoss StrataCoverShrub StrataCoverTree VegSurveyor VegNotes SppListing");
const QStringList kCwd = words(
    "CWDSurveyor Date Comments T1Azimuth T2Azimuth T1LineLengthObserved1 T1LineLengthObserved2 T2LineLengthObserved1 "
    "T2LineLengthObserved2 TotalLineLengthObserved");
const QStringList kHabitat = words(
    "SubPlot NonHabitatDistance1 NonHabitatDistance2 NonHabitatType1 NonHabitatType2 WildlifeHabitatSurveyor Date "
    "Comments");
const QStringList kMensuration = words(
    "TreeNUM Path TreeSpp DBH SlopeTop SlopeBottom SlopeDistance Slope HorizontalDistance Height Height2DBH "
    "TotalHtCalc AgeBH TreeSiteIndex Suppression Conks BlindConks Scars ForkOrCrook FrostCrack Mistletoe "
    "RottenBranch DeadOrBrokenTop DamageType DamageSeverity TreeSiteSeries");
const QStringList kMineral = words(
    "pHMineral Horizon Colour ASP Texture PercentCoarseFragsGravel PercentCoarseFragsCobbles "
    "PercentCoarseFragsStones PercentCoarseFragsTotal PercentCoarseFragsShape RootsAbundance RootsSize "
    "StructureClass StructureKind DepthUpper DepthLower StructureGrade Comments");
const QStringList kOrganic = words(
    "Horizon StructureKind StructureDegree vonPost MycelAbundance FecalAbundance RootsAbundance RootsSize pHOrganic "
    "DepthUpper DepthLower Comment");
const QStringList kCwdList = words(
    "TransectNum TreeSpp Diameter DecayClass Angle Length PieceNumber Volume AngleGround HeightOfEnd");
const QStringList kPile = words(
    "PileNumber PileSizeLength PileSizeWidth PileSizeHeight PileDiameter PileInterSpace");
const QStringList kHabitatList = words(
    "WildlifeSpecies HabitatUse Season PlotTypeFood PlotTypeSecurity PlotTypeThermal ContextHabitatFeature1 "
    "ContextConfidence1 ContextDistance1 ContextFC_LR1 ContextImpact1 ContextHabitatFeature2 ContextConfidence2 "
    "ContextDistance2 ContextFC_LR2 ContextImpact2 ContextFood ContextSecurity ContextThermal ContextSuitability "
    "CommentsFlag ContextComments PlotTypeComments");
const QStringList kHabitatUse = words(
    "UseSpecies PlotSex PlotLifeStage PlotActivity PlotDescriptor PlotNumberCount EUSex1 EULifeStage1 EUActivity1 "
    "EUDescriptor1 EUNumberCount1 EuSex2 EULifeStage2 EUActivity2 EUDescriptor2 EUNumberCount2 EUComments "
    "PlotUseComments");
const QStringList kManagement = words(
    "ManagementSpecies ManagementUse ManagementSeason ManagementFC_LR ManagementCapability ManagementTechniques "
    "ManagementFeasibility ManagementComments");
const QStringList kTreeAttributes = words(
    "TreeNum TreeSpp StandingFallen DBH MeasuredOrEstimatedDBH RemainingBark TopPercent BottomPercent BottomPosition "
    "SlopeDistance TreeLength CrownClass Ht2LiveCrown Appearance CrownCondition BarkRetention WoodCondition "
    "LichenLoading WildLifeUse");

// Keeps the order of the columns that stay. A name in `left` that is not in `columns` is passed
// over silently.
QStringList without(const QStringList& columns, const QStringList& left) {
    QStringList kept;
    for (const QString& c : columns)
        if (!left.contains(c)) kept << c;
    return kept;
}

// Keys carry the table because the same column name can lead to different places: Date becomes
// CWDDate from tblCWD, WHADate from tblWildlifeHabitat, and stays Date from tblEnv. A lookup takes
// one step and is not repeated on its result, which is what lets the two crosswise names point at
// each other without going round in a circle.
const QHash<QString, QString>& renames()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("tblSoil.PartialCoverFlag"), QStringLiteral("TerrainPartialCoverFlag")},
        {QStringLiteral("tblSoil.TerrainUMaterial3"), QStringLiteral("TerrainSGeo3")},
        {QStringLiteral("tblSoil.TerrainUMaterialStatus3"), QStringLiteral("TerrainSGeoStatus3")},
        {QStringLiteral("tblSoil.TerrainSGeo3"), QStringLiteral("TerrainUMaterial3")},
        {QStringLiteral("tblSoil.TerrainSGeoStatus3"), QStringLiteral("TerrainUMaterialStatus3")},
        {QStringLiteral("tblCWD.Date"), QStringLiteral("CWDDate")},
        {QStringLiteral("tblCWD.Comments"), QStringLiteral("CWDComments")},
        {QStringLiteral("tblWildlifeHabitat.Date"), QStringLiteral("WHADate")},
        {QStringLiteral("tblWildlifeHabitat.Comments"), QStringLiteral("WHAComments")},
        {QStringLiteral("tblMensuration.Path"), QStringLiteral("Pathogen")},
        {QStringLiteral("tblMineralHorizons.ASP"), QStringLiteral("ColourAspect")},
        {QStringLiteral("tblVegExtraInfo.ExtraVegCode"), QStringLiteral("VegExtraInfoCode")},
    };
    return map;
}

// What the export writes into 4.2 status columns instead of their
// namesakes: the current qualifiers.
const QHash<QString, QString>& exportedStatuses()
{
    // Keys are bare column names, unlike those of renames(), so this map may be consulted for
    // tblSoil only. TerrainUMaterialStatus3 takes the TerrainSGeo3 qualifier because its material
    // column carries the current TerrainSGeo3 in the crosswise layout.
    static const QHash<QString, QString> map = {
        {QStringLiteral("TerrainUMaterialStatus1"), QStringLiteral("TerrainUMaterialQualifier")},
        {QStringLiteral("TerrainSMaterialStatus1"), QStringLiteral("TerrainSMaterialQualifier")},
        {QStringLiteral("TerrainSGeoStatus1"), QStringLiteral("TerrainSGeo1Qualifier")},
        {QStringLiteral("TerrainSGeoStatus2"), QStringLiteral("TerrainSGeo2Qualifier")},
        {QStringLiteral("TerrainUGeoStatus1"), QStringLiteral("TerrainSMaterialQualifier")},
        {QStringLiteral("TerrainUGeoStatus2"), QStringLiteral("TerrainUMaterialQualifier")},
        {QStringLiteral("TerrainUMaterialStatus3"), QStringLiteral("TerrainSGeo3Qualifier")},
    };
    return map;
}

// Only the column name is quoted; the alias goes into the SQL as it stands and must be a plain
// identifier.
QString column(const QString& alias, const QString& name) { return alias + QLatin1Char('.') + Database::quoteName(name); }

// An empty string counts as no value, just like Null. A zero does count, since its text is "0",
// and so does text made of spaces.
bool holds(const QVariant& v) { return !v.isNull() && !v.toString().isEmpty(); }

}  // namespace

// tblVegLayer, tblVegSpecies and tblVegExtraInfo must keep this order: the rows of each are
// attached through the newly imported rows of the one before, so a child filled first would find
// no parent.
const QStringList kOlderPlotChildTables = {
    QStringLiteral("tblMensuration"),        QStringLiteral("tblMineralHorizons"),
    QStringLiteral("tblOrganicHorizons"),    QStringLiteral("tblVegLayer"),
    QStringLiteral("tblVegSpecies"),         QStringLiteral("tblVegExtraInfo"),
    QStringLiteral("tblCWDList"),            QStringLiteral("tblCWDPile"),
    QStringLiteral("tblWildlifeHabitatList"), QStringLiteral("tblWildlifeHabitatUse"),
    QStringLiteral("tblWildlifeManagement"), QStringLiteral("tblTreeAttributesWildlife"),
};

const QStringList kOlderPlotHeaderTables = {QStringLiteral("tblCWD"), QStringLiteral("tblWildlifeHabitat")};

QString CurrentColumn(const QString& olderTable, const QString& olderColumn)
{
    // A pair without an entry, an unknown table included, gives the column name back unchanged.
    // The lookup is case-sensitive, so callers pass the spelling of the lists above.
    return renames().value(olderTable + QLatin1Char('.') + olderColumn, olderColumn);
}

QStringList OlderColumns(OlderRelease release, const QString& olderTable)
{
    const bool r30 = release == OlderRelease::Release30;
    // Filled on the first call from the lists above, so that call must not come from another
    // file's static initialiser, which may run before they are built. A table that is not listed
    // here yields an empty list rather than an error, and a copy of it would then map no columns.
    static const QHash<QString, QStringList> tables = {
        {QStringLiteral("tblEnv"), kEnv},
        {QStringLiteral("tblSoil"), kSoil},
        {QStringLiteral("tblVegMain"), kVegMain},
        {QStringLiteral("tblCWD"), kCwd},
        {QStringLiteral("tblWildlifeHabitat"), kHabitat},
        {QStringLiteral("tblMensuration"), kMensuration},
        {QStringLiteral("tblMineralHorizons"), kMineral},
        {QStringLiteral("tblOrganicHorizons"), kOrganic},
        {QStringLiteral("tblVegLayer"), {QStringLiteral("Layer")}},
        {QStringLiteral("tblVegSpecies"), {QStringLiteral("Species"), QStringLiteral("Cover")}},
        {QStringLiteral("tblVegExtraInfo"), {QStringLiteral("ExtraVegCode"), QStringLiteral("ValueCode")}},
        {QStringLiteral("tblCWDList"), kCwdList},
        {QStringLiteral("tblCWDPile"), kPile},
        {QStringLiteral("tblWildlifeHabitatList"), kHabitatList},
        {QStringLiteral("tblWildlifeHabitatUse"), kHabitatUse},
        {QStringLiteral("tblWildlifeManagement"), kManagement},
        {QStringLiteral("tblTreeAttributesWildlife"), kTreeAttributes},
    };
    const QStringList columns = tables.value(olderTable);
    if (!r30) return columns;
    if (olderTable == u"tblEnv") return without(columns, kEnv42Only);
    if (olderTable == u"tblSoil") return without(columns, kSoil42Only);
    // tblMensuration differs between the releases by this one column, so it has no list of its
    // own.
    if (olderTable == u"tblMensuration") return without(columns, {QStringLiteral("Path")});
    return columns;
}

std::vector<MappedColumn> ImportColumns(OlderRelease release, const QString& olderTable, const QString& alias)
{
    std::vector<MappedColumn> mapped;
    for (const QString& c : OlderColumns(release, olderTable)) {
        // SeralCode has no target of its own; the SiteSeries entry below reads it.
        if (olderTable == u"tblEnv" && c == u"SeralCode") continue;
        if (olderTable == u"tblEnv" && c == u"SiteSeries") {
            // Joining with || gives Null as soon as one side is Null, so each side is first read
            // as empty: '01' and 'a' give '01a', and Null and 'a' give 'a'. With both empty the
            // result would be '', which the outer NULLIF turns back into Null.
            mapped.push_back({c, QStringLiteral("NULLIF(coalesce(%1, '') || coalesce(%2, ''), '')")
                                     .arg(column(alias, c), column(alias, QStringLiteral("SeralCode")))});
            continue;
        }
        // The target has the current name while the value reads the older one: for tblSoil under
        // alias so, TerrainUMaterial3 gives the target TerrainSGeo3 with the value
        // so.TerrainUMaterial3.
        mapped.push_back({CurrentColumn(olderTable, c), column(alias, c)});
    }
    return mapped;
}

// Here the target keeps the 4.2 name and the renaming applies to the column read, the reverse of
// ImportColumns.
std::vector<MappedColumn> Export42Columns(const QString& olderTable, const QString& alias)
{
    std::vector<MappedColumn> mapped;
    for (const QString& c : OlderColumns(OlderRelease::Release42, olderTable)) {
        // The current SiteSeries already holds both parts and goes out whole. With SeralCode left
        // empty, an import joins it with nothing and gets the same text back.
        if (olderTable == u"tblEnv" && c == u"SeralCode") continue;
        if (olderTable == u"tblSoil") {
            if (c == u"TerrainSMaterial3" || c == u"TerrainSGeoStatus3" || c == u"SoilNotes") continue;
            // Must come before the general rule, which would otherwise read a status from the
            // current column of the same or the crosswise name instead of from the qualifier.
            if (exportedStatuses().contains(c)) {
                mapped.push_back({c, column(alias, exportedStatuses().value(c))});
                continue;
            }
        }
        // The crosswise pair works in this direction too, because each name maps to the other:
        // TerrainSGeo3 is read from the current TerrainUMaterial3, and TerrainUMaterial3 from the
        // current TerrainSGeo3.
        mapped.push_back({c, column(alias, CurrentColumn(olderTable, c))});
    }
    return mapped;
}

// Positions matter: SoilNotesWithTerrain treats the first eight names as four pairs of a material
// and its status. Adding or removing a pair means changing the 8 there as well.
const QStringList kSoilNotesTerrainColumns = words(
    "TerrainSMaterial2 TerrainSMaterialStatus2 TerrainSMaterial3 TerrainSMaterialStatus3 TerrainUMaterial2 "
    "TerrainUMaterialStatus2 TerrainUMaterial3 TerrainUMaterialStatus3 TerrainUGeo1 TerrainUGeoStatus1 TerrainUGeo2 "
    "TerrainUGeoStatus2 TerrainUGeo3 TerrainUGeoStatus3");

QVariant SoilNotesWithTerrain(const QVariantMap& plot)
{
    const QVariant notes = plot.value(QStringLiteral("SoilNotes"));
    QString text = holds(notes) ? QStringLiteral("Soil Notes: ") + notes.toString() : QString();
    // Tells whether the text ends in a piece's comma. Notes standing alone do not, and taking off
    // their last character would damage them.
    bool added = false;
    const auto piece = [&](const QString& name) {
        text += QLatin1Char(' ') + name + QStringLiteral(": ") + plot.value(name).toString() + QLatin1Char(',');
        added = true;
    };
    // The first eight are material and status pairs, the status going with
    // its material; the rest stand each by itself.
    for (int i = 0; i < kSoilNotesTerrainColumns.size(); ++i) {
        const QString& name = kSoilNotesTerrainColumns[i];
        if (!holds(plot.value(name))) {
            // Steps over the status as well, so a status without its material is dropped even if
            // it holds a value. With i at 2 and that material empty, i becomes 3 here and the loop
            // goes on at 4, the next material.
            if (i < 8) ++i;
            continue;
        }
        piece(name);
        // The status follows without a check of its own. Notes "wet" with TerrainSMaterial2 "M"
        // and no status give "Soil Notes: wet TerrainSMaterial2: M, TerrainSMaterialStatus2: "
        // once the last comma is off.
        if (i < 8) piece(kSoilNotesTerrainColumns[++i]);
    }
    if (added) {
        text.chop(1);
        return text;
    }
    // Blank notes with nothing added are handed back as they came, so a Null stays Null instead of
    // becoming an empty string.
    return text.isEmpty() ? notes : QVariant(text);
}

// SoilNotes comes first in the list and is folded like the rest, under its own name as label.
const QStringList kFoldedNotesColumns = words(
    "SoilNotes TerrainSMaterialSubtype TerrainUMaterialSubtype TerrainSGeo1Subtype TerrainSGeo1Subclass1 "
    "TerrainSGeo1Subclass2 TerrainSGeo1Subclass3 TerrainSGeo2Subtype TerrainSGeo2Subclass1 TerrainSGeo2Subclass2 "
    "TerrainSGeo2Subclass3 TerrainSGeo3Subtype TerrainSGeo3Subclass1 TerrainSGeo3Subclass2 TerrainSGeo3Subclass3");

QVariant FoldedSoilNotes(const QVariantMap& plot)
{
    QString text;
    // SoilNotes "wet" and TerrainSGeo1Subtype "a" give " SoilNotes :wet, TerrainSGeo1Subtype :a".
    // The leading space stays, and the colon sits before the value with no space after it, unlike
    // in the text the import builds.
    for (const QString& name : kFoldedNotesColumns)
        if (holds(plot.value(name))) text += QLatin1Char(' ') + name + QStringLiteral(" :") + plot.value(name).toString() + QLatin1Char(',');
    // Past this point the text is known to end in a piece's comma, so the chop below cannot take a
    // character of a value.
    if (text.isEmpty()) return QVariant();
    text.chop(1);
    return text;
}

void CompleteFromTemplate(Database& db, const QString& templateFile)
{
    // The template's layout is read completely and the file closed before `db` is touched, so a
    // template that cannot be read leaves `db` as it was.
    const db::DatabasePtr source = Database::openReadOnly(templateFile);
    struct Table {
        QString name;
        QStringList columns;
    };
    std::vector<Table> tables;
    try {
        for (const QString& name : source->tableNames()) {
            // This test is case-sensitive, unlike the comparison of column names further down.
            if (!name.startsWith(QLatin1String("tbl"))) continue;
            Table t{name, {}};
            for (const db::FieldInfo& f : source->fields(name)) t.columns << f.name;
            tables.push_back(t);
        }
    } catch (const db::DbError&) {
        source->close();
        throw;
    }
    source->close();

    // The template's own column types are not carried over. NOCASE makes comparisons on the added
    // columns ignore the case of ASCII letters; SQLite does not enforce the length.
    const QString text = QStringLiteral("VARCHAR(255) COLLATE NOCASE");
    db::Transaction tx(db);
    for (const Table& t : tables) {
        // A table made here has columns only, without keys or indexes, and starts empty. It needs
        // no pass through the column check below, as it was created with the full set.
        if (!db.tableExists(t.name)) {
            QStringList defs;
            for (const QString& c : t.columns) defs << Database::quoteName(c) + QLatin1Char(' ') + text;
            db.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(Database::quoteName(t.name), defs.join(QStringLiteral(", "))));
            continue;
        }
        const std::vector<db::FieldInfo> held = db.fields(t.name);
        // SQLite treats column names that differ only in case as the same, so a case-sensitive
        // test would try to add a column the table already has, and the statement would fail. Rows
        // already in the table read Null in an added column.
        for (const QString& c : t.columns)
            if (std::none_of(held.begin(), held.end(),
                             [&](const db::FieldInfo& f) { return f.name.compare(c, Qt::CaseInsensitive) == 0; }))
                db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                               .arg(Database::quoteName(t.name), Database::quoteName(c), text));
    }
    // Reached only after the last table, so an exception from any statement above leaves without
    // committing.
    tx.commit();
}

}  // namespace kalto::exchange
