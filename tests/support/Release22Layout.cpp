/*
 * Builds an empty database with the tables of an old release and lets tests fill it row by row.
 * layout() is the one source of tables and columns: the list of names, the column lookup and the
 * creation all read it, so a change there reaches all three. Column types are kept apart, by
 * column name, in kNumbers and kDates. The tables can be made with one table or one column
 * missing. Rows are added afterwards through AddRelease22Row, which leaves it to the database to
 * refuse unknown names.
 */
#include "support/Release22Layout.h"

namespace kalto::test {

namespace {

// Splits a list written as one literal. Adjacent literals are joined with nothing between them, so
// each line of a list needs its closing space, or the last name of one line and the first of the
// next become one word.
QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Must stay above kRelease22TableNames, whose initialiser calls layout() and so copies this list.
// For the same reason nothing here may be called from another source file's static initialiser,
// which could run before this list is built. The names become column names exactly as spelled,
// "TransDistrub" included.
const QStringList kEnv = words(
    "ProjectName Plotnumber Biogeoclimatic subzone SiteType Location Region NtsMapSheet Longitude Latitude "
    "Elevation SlopeGradient Aspect SlopePosition Exposure SurfaceShape MoistureRegime MoistureRegimeSub "
    "MoistureRegimeRange MoistureRegimeFlag NutrientRegime NutrientRegimeRange Terrain BedrockGeology CorsFragLith "
    "SoilGroup SoilSubGroup FamilyParticleSize RootingDepth RootRestrictingType RootRestrictingDepth SeepageDepth "
    "SoilDrainage MineralSoilPH HumusForm HumusThickness HumusPH SuccessionalStatus GroundCoverDeadwood "
    "GroundCoverBedrock GroundCoverRocks GroundCoverMineral GroundCoverHumus GroundCoverWater StrataCoverTree "
    "StrataCoverShrub StrataCoverHerb StrataCoverMoss Age SPH BaHa DBH VolHa MAI Date Surveyor EcoSystemAssoc "
    "Ecosection AirPhotoNum PhotoNum Notes PhotoFrameNum SiteSeries SiteSeries2 SiteSeries3 SiteSeriesRange "
    "SiteSeriesFlag SiteSeriesPrcnt SiteSeries2Prcnt SiteSeries3Prcnt SiteDisturbance1 SiteDisturbance2 "
    "StructuralStage UTMZone UTMEasting UTMNorthing SiteNumber MapUnit XCoord YCoord SiteHistory SoilNotes Transect "
    "HumusPHCode Flag QelUnitFlag Meso Page3Notes RangeRemarks WildLifeLargeCapability WildLifeRemarks System "
    "SubSystem Element Feature UnitPercent Position Microtopo FloodDuration SaturationDuration depthOrganic "
    "TextureVonPost WaterTable ApproxHa DataType Realm Group Class Conductivity SurfacePattern WaterSource Agency "
    "PlotQuality Complete VegNote TransDistrub");

// Columns the old release kept as numbers or dates; every other one is text.
const QStringList kNumbers = words(
    "Elevation SlopeGradient Aspect MoistureRegimeFlag RootingDepth RootRestrictingDepth SeepageDepth MineralSoilPH "
    "HumusThickness HumusPH GroundCoverDeadwood GroundCoverBedrock GroundCoverRocks GroundCoverMineral "
    "GroundCoverHumus GroundCoverWater StrataCoverTree StrataCoverShrub StrataCoverHerb StrataCoverMoss Age SPH DBH "
    "VolHa MAI SiteSeriesFlag SiteSeriesPrcnt SiteSeries2Prcnt SiteSeries3Prcnt UTMZone UTMEasting UTMNorthing XCoord "
    "YCoord Flag QelUnitFlag UnitPercent depthOrganic WaterTable ApproxHa Conductivity PercentCoarseFragsG "
    "PercentCoarseFragsC PercentCoarseFragsS PercentcoarseFragsTot TransectNum Diameter Angle Length DiaSquared "
    "SecAngle ProductToRemove TreeNUM Distance Bearing Top Bot SD HD Height HtToDBH TotalHtCalc BHage SiteIndex BAF "
    "RemBArk TreeLength HtToLiveCrn A_Cover B_Cover Cover T1Azimuth T2Azimuth T1LineLengthObserved1 "
    "T1LineLengthObserved2 T2LineLengthObserved1 T2LineLengthObserved2 TotalLineLengthObserved HA_Distance "
    "SightCount");
// A column's type goes by its name alone, whichever table it is in: adding a name to either list
// changes that column in every table that has it.
const QStringList kDates = words("Date MeasDate");

// A vector keeps the tables in the order written, which the name list and the creation both
// follow. It is built at the first call and lives to the end of the program, so references into it
// stay valid.
const std::vector<std::pair<QString, QStringList>>& layout()
{
    static const std::vector<std::pair<QString, QStringList>> tables = {
        {"ProjectManager", words("ProjectName")},
        {"EntryDat_Env", kEnv},
        {"EntryDat_Mineral", words("ProjectName Plotnumber Horizon Depth Colour ASP Texture PercentCoarseFragsG "
                                   "PercentCoarseFragsC PercentCoarseFragsS PercentcoarseFragsTot RootsAB RootsSize "
                                   "StructureClass StructureKind Comments Surveyor Misc")},
        {"EntryDat_Humus", words("ProjectName Plotnumber Horizon Depth Structure Consist Char MycelAB FecalAB RootsAB "
                                 "RootsSize Comment Surveyor Fabric")},
        {"EntryDat_CWD2", words("ProjectName PlotNumber TransectNum Species Diameter DecayClass Angle Length DiaSquared "
                                "SecAngle ProductToRemove")},
        {"EntryDat_Mensuration",
         words("ProjectName Plotnumber TreeNUM Species DBH Distance Bearing Top Bot SD HD Height HtToDBH TotalHtCalc "
               "BHage SiteIndex Conk BlConk Scar ForC FCrack Mistle RBran DorBTop PestCode PestSever SiteSeries "
               "Surveyor")},
        {"EntryDat_WildlifeTree",
         words("ProjectName Plotnumber TreeNum BAF Species LiveDead StandFall DBH MorE1 RemBArk TreeLength MorE2 "
               "CrCIDCIS HtToLiveCrn Appear Crown Bark Wood Lichen WildLifeUse Surveyor")},
        {"EntryDat_ABCover", words("ProjectName PlotNumber Species A_Cover B_Cover")},
        {"EntryDat_Veg", words("ProjectName PlotNumber Species Cover Layer")},
        {"EntryDat_CWD", words("ProjectName PlotNumber CrewPerson1 MeasDate Comments T1Azimuth T2Azimuth "
                               "T1LineLengthObserved1 T1LineLengthObserved2 T2LineLengthObserved1 "
                               "T2LineLengthObserved2 TotalLineLengthObserved")},
        {"EntryDat_WildlifeData", words("ProjectName Plotnumber HA_Distance HA_type Surveyor Comments")},
        {"EntryDat_WildlifeData2",
         words("ProjectName Plotnumber WildCode HabitatUse SightCount SightSex SifghtActivity Comments")},
    };
    return tables;
}

}  // namespace

const QStringList kRelease22TableNames = [] {
    QStringList names;
    for (const auto& [name, columns] : layout()) names << name;
    return names;
}();

// Table names match here whatever their case, so "entrydat_veg" finds EntryDat_Veg. An unknown
// table gives an empty list, not a failure.
const QStringList& Release22Columns(const QString& table)
{
    for (const auto& [name, columns] : layout())
        if (name.compare(table, Qt::CaseInsensitive) == 0) return columns;
    // The result is a reference, so the empty list has to outlive the call.
    static const QStringList none;
    return none;
}

// Both names to leave out are compared exactly, case included, unlike in Release22Columns; one
// that matches nothing leaves the layout whole. `withoutColumn` takes the table as well:
// "EntryDat_Veg.Layer" drops Layer from that table only. ProjectManager has a single column, so
// leaving that one out would give CREATE TABLE an empty list, which SQL does not accept.
db::DatabasePtr MakeRelease22Database(const QString& path, const QString& without, const QString& withoutColumn)
{
    const db::DatabasePtr db = db::Database::open(path, true);
    for (const auto& [name, columns] : layout()) {
        if (name == without) continue;
        QStringList defs;
        for (const QString& c : columns) {
            if (name + QLatin1Char('.') + c == withoutColumn) continue;
            // Dates are tried first and must match in case; numbers match in any case, so
            // "TreeNUM" in kNumbers also covers TreeNum of EntryDat_WildlifeTree. Date thus
            // becomes DATETIME, Elevation SINGLE and Location VARCHAR(50).
            const QString type = kDates.contains(c) ? QStringLiteral("DATETIME")
                                 : kNumbers.contains(c, Qt::CaseInsensitive) ? QStringLiteral("SINGLE")
                                                                             : QStringLiteral("VARCHAR(50)");
            // Quoting is needed, not just tidy: one of the columns is called Group, a word of SQL
            // itself.
            defs << db::Database::quoteName(c) + QLatin1Char(' ') + type;
        }
        // Both texts go into one arg() call, which fills the places in a single pass; a "%1"
        // inside a name would not be filled in again.
        db->execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(db::Database::quoteName(name), defs.join(", ")));
    }
    return db;
}

// The three lists grow together, so each mark stands for the value of the name at the same place.
// A QVariantMap is walked in key order: values for Species and Cover give the columns (Cover,
// Species) with two marks and Cover's value first. Columns not named are left NULL, as the tables
// have no defaults. The map must hold at least one value, since an empty column list is not valid
// SQL.
void AddRelease22Row(db::Database& db, const QString& table, const QVariantMap& values)
{
    QStringList names, marks;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << db::Database::quoteName(it.key());
        marks << QStringLiteral("?");
        params << it.value();
    }
    // Only the names are written into the statement; the values are passed as parameters, so a
    // quote inside a text needs no escaping.
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(db::Database::quoteName(table), names.join(", "), marks.join(", ")),
               params);
}

}  // namespace kalto::test
