/*
 * Loads site records from a fixed-column card file, two or four lines to a record, into a
 * project's plots and their growth classes. Field tables say which columns of which card fill
 * which staged column; the staging pass reads the file by them, and the update statement uses them
 * to decide which plot columns it may touch. The run then goes in one transaction: stage, log the
 * repeated plot numbers, reject the rows that must not reach a plot, update known plots, mark
 * their rows, insert the rest, map the new plots and add growth classes. The staged rows, their
 * Flag and the temporary CardPlots mapping carry the state between these steps, so their order
 * matters. An error or a file of incomplete records ends the run before the commit.
 */
#include "exchange/siteindex/EnvCardImport.h"

#include "exchange/siteindex/FixedColumns.h"
#include "platform/files/UserFiles.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace kalto::exchange {

namespace {

using R = EnvField;

// A growth-class field of three columns from `first`.
EnvField growthClass(int card, const char* column, int first)
{
    // The third value is the length the line must have before the field is read at all. A field
    // starting at column 11 covers 11 to 13 and needs a line of 13 bytes; on a line of 12 it is
    // Null, not a shortened value.
    return {card, column, first + 2, R::Trimmed, {{first, first + 2}}};
}

// The fields of the two-card layout. The plot number is taken from card 1 alone: nothing here
// reads columns 1 to 7 of card 2, so a line belongs to its record by its position in the file and
// not by a number it repeats.
std::vector<EnvField> twoCardFields()
{
    // A field of several pieces has each piece trimmed on its own and the results joined, so
    // blanks between pieces vanish: a SubZone of "vm", blank, "a" in columns 8 to 11 becomes
    // "vma". A required length of 0, as for Plotnumber, reads the field from a line of any length.
    std::vector<EnvField> f = {
        {1, "Plotnumber", 0, R::Trimmed, {{1, 7}}},
        {1, "SubZone", 11, R::Trimmed, {{8, 9}, {10, 10}, {11, 11}}},
        {1, "Elevation", 15, R::Trimmed, {{12, 15}}},
        {1, "SlopeGradient", 18, R::Trimmed, {{16, 18}}},
        {1, "Aspect", 21, R::Trimmed, {{19, 21}}},
        {1, "SoilGroup", 25, R::Trimmed, {{22, 25}}},
        {1, "SoilSubGroup", 29, R::Trimmed, {{26, 29}}},
        {1, "FamilyParticleSize", 33, R::Trimmed, {{30, 33}}},
        {1, "RootRestrictingType", 34, R::Trimmed, {{34, 34}}},
        {1, "RootRestrictingDepth", 37, R::Trimmed, {{35, 37}}},
        {1, "CorsFragLith", 39, R::Trimmed, {{38, 39}}},
        {1, "MoistureRegime", 42, R::Trimmed, {{40, 42}}},
        {1, "NutrientRegime", 44, R::Trimmed, {{43, 44}}},
        {1, "RootingDepth", 55, R::Trimmed, {{53, 55}}},
        {1, "SeepageDepth", 58, R::Trimmed, {{56, 58}}},
        {1, "SoilDrainage", 60, R::Trimmed, {{59, 60}}},
        {1, "HumusThickness", 65, R::Trimmed, {{64, 65}}},
        {1, "HumusForm", 69, R::Trimmed, {{66, 69}}},
        {1, "HumusPH", 72, R::Trimmed, {{70, 72}}},
        {1, "MineralSoilPH", 79, R::Trimmed, {{77, 79}}},
        {1, "SlopePosition", 81, R::Trimmed, {{80, 81}}},
        {2, "Age", 10, R::Trimmed, {{8, 10}}},
    };
    // The order of the names is the order of the columns on the card. Eleven fields of three
    // columns starting at 11 end at column 43, and SPH follows at 44; adding, removing or moving a
    // name shifts the ones after it.
    int first = 11;
    for (const char* column : {"GCandSlofPL", "GCandSlofSX", "GCandSlofFD", "GCandSlofBL", "GCandSlofSE", "GCandSlofCW",
                               "GCandSlofHW", "GCandSlofSB", "GCandSlofAC", "GCandSlofAT", "GCandSlofEP"}) {
        f.push_back(growthClass(2, column, first));
        first += 3;
    }
    const std::vector<EnvField> rest = {
        {2, "SPH", 47, R::Trimmed, {{44, 47}}},
        {2, "BaHa", 51, R::Trimmed, {{48, 51}}},
        {2, "DBH", 54, R::Trimmed, {{52, 54}}},
        {2, "VolHa", 58, R::Trimmed, {{55, 58}}},
        {2, "MAI", 60, R::Trimmed, {{59, 60}}},
        {2, "StrataCoverTree", 62, R::Trimmed, {{61, 62}}},
        {2, "StrataCoverShrub", 64, R::Trimmed, {{63, 64}}},
        {2, "StrataCoverHerb", 66, R::Trimmed, {{65, 66}}},
        {2, "StrataCoverMoss", 68, R::Trimmed, {{67, 68}}},
        {2, "GroundCoverHumus", 70, R::Trimmed, {{69, 70}}},
        {2, "GroundCoverMineral", 72, R::Trimmed, {{71, 72}}},
        {2, "GroundCoverDeadwood", 74, R::Trimmed, {{73, 74}}},
        {2, "GroundCoverRocks", 76, R::Trimmed, {{75, 76}}},
    };
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

// The fields of the four-card layout. Longitude and Latitude have no required length and become
// "0" when blank, so a staged record has a value for both even when its first card is short. The
// NumberOrZero ground covers differ: a card too short to reach them leaves them Null.
std::vector<EnvField> fourCardFields()
{
    std::vector<EnvField> f = {
        {1, "Plotnumber", 0, R::Trimmed, {{1, 7}}},
        {1, "Biogeoclimatic", 11, R::Trimmed, {{8, 11}}},
        {1, "SubZone", 13, R::Trimmed, {{12, 13}, {14, 14}, {15, 15}}},
        {1, "Location", 23, R::Trimmed, {{16, 23}}},
        {1, "NtsMapSheet", 31, R::Trimmed, {{24, 31}}},
        {1, "Longitude", 0, R::ZeroWhenEmpty, {{32, 38}}},
        {1, "Latitude", 0, R::ZeroWhenEmpty, {{39, 44}}},
        {1, "Elevation", 48, R::Trimmed, {{45, 48}}},
        {1, "SlopeGradient", 51, R::Trimmed, {{49, 51}}},
        {1, "Aspect", 54, R::Trimmed, {{52, 54}}},
        {1, "SlopePosition", 56, R::Trimmed, {{55, 56}}},
        {1, "Exposure", 58, R::Trimmed, {{57, 58}}},
        {1, "SurfaceShape", 60, R::Trimmed, {{59, 60}}},
        {1, "MoistureRegime", 63, R::Trimmed, {{61, 63}}},
        {1, "NutrientRegime", 65, R::Trimmed, {{64, 65}}},
        {1, "Terrain", 73, R::Trimmed, {{66, 66}, {67, 67}, {68, 69}, {70, 70}, {71, 71}, {72, 73}}},
        {1, "BedrockGeology", 77, R::Trimmed, {{74, 75}, {76, 77}}},
        {1, "CorsFragLith", 80, R::Trimmed, {{78, 80}}},
        {2, "SoilGroup", 11, R::Trimmed, {{8, 11}}},
        {2, "SoilSubGroup", 15, R::Trimmed, {{8, 15}}},
        {2, "FamilyParticleSize", 21, R::Trimmed, {{16, 21}}},
        {2, "RootingDepth", 24, R::Trimmed, {{22, 24}}},
        {2, "RootRestrictingType", 25, R::Trimmed, {{25, 25}}},
        {2, "RootRestrictingDepth", 28, R::Trimmed, {{26, 28}}},
        {2, "SeepageDepth", 31, R::Trimmed, {{29, 31}}},
        {2, "SoilDrainage", 33, R::Trimmed, {{32, 33}}},
        {2, "MineralSoilPH", 36, R::Trimmed, {{34, 36}}},
        {2, "HumusForm", 40, R::Trimmed, {{37, 40}}},
        {2, "HumusThickness", 43, R::Trimmed, {{41, 43}}},
        {2, "HumusPH", 46, R::Trimmed, {{44, 46}}},
        {2, "SuccessionalStatus", 49, R::Trimmed, {{47, 49}}},
        {2, "GroundCoverDeadwood", 52, R::NumberOrZero, {{50, 52}}},
        {2, "GroundCoverBedrock", 55, R::NumberOrZero, {{53, 55}}},
        {2, "GroundCoverRocks", 58, R::NumberOrZero, {{56, 58}}},
        {2, "GroundCoverMineral", 61, R::NumberOrZero, {{59, 61}}},
        {2, "GroundCoverHumus", 64, R::NumberOrZero, {{62, 64}}},
        {2, "GroundCoverWater", 67, R::NumberOrZero, {{65, 67}}},
        {2, "StrataCoverTree", 70, R::Trimmed, {{68, 70}}},
        {2, "StrataCoverShrub", 73, R::Trimmed, {{71, 73}}},
        {2, "StrataCoverHerb", 76, R::Trimmed, {{74, 76}}},
        {2, "StrataCoverMoss", 78, R::Trimmed, {{77, 79}}},
        {3, "Age", 10, R::Trimmed, {{8, 10}}},
    };
    // Twenty-three fields of three columns from column 11: the last one starts at 77 and ends at
    // 79. As on the two-card layout, the order of the names alone decides which columns each gets.
    int first = 11;
    for (const char* column : {"GCandSlofCW", "GCandSlofYC", "GCandSlofHW", "GCandSlofHM", "GCandSlofFD",
                               "GCandSlofBA", "GCandSlofBG", "GCandSlofBL", "GCandSlofPL", "GCandSlofPW",
                               "GCandSlofPY", "GCandSlofPA", "GCandSlofPJ", "GCandSlofSB", "GCandSlofSE",
                               "GCandSlofSS", "GCandSlofSW", "GCandSlofSX", "GCandSlofLW", "GCandSlofLT",
                               "GCandSlofLA", "GCandSlofDR", "GCandSlofMB"}) {
        f.push_back(growthClass(3, column, first));
        first += 3;
    }
    // Card 4 goes on with the growth classes at column 8: four fields take 8 to 19, and SPH starts
    // at 20.
    first = 8;
    for (const char* column : {"GCandSlofEA", "GCandSlofEP", "GCandSlofAT", "GCandSlofAC"}) {
        f.push_back(growthClass(4, column, first));
        first += 3;
    }
    const std::vector<EnvField> rest = {
        {4, "SPH", 23, R::Trimmed, {{20, 23}}},
        {4, "BaHa", 27, R::Trimmed, {{24, 27}}},
        {4, "DBH", 30, R::Trimmed, {{28, 30}}},
        {4, "VolHa", 34, R::Trimmed, {{31, 34}}},
        {4, "MAI", 37, R::Trimmed, {{35, 37}}},
    };
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

// Degrees, minutes and seconds of a longitude or latitude: the trimmed text
// padded on the left with zeros to its field's width, then split 3/2/2
// (2/2/2), each part read as a whole number. No text, no parts.
QStringList angleParts(const QString& column, int width)
{
    // Minutes and seconds take the last four places, and what is left of the width is degrees: 3
    // for a width of 7, 2 for a width of 6. "1234530" at width 7 gives 123, 45 and 30; a short
    // "93005" is first padded to "0093005" and gives 9, 30 and 5. The seven zeros put in front are
    // enough for the wider field.
    const int degrees = width - 4;
    const QString padded = QStringLiteral("substr('0000000' || t.%1, -%2)").arg(column).arg(width);
    const auto part = [&](int first, int length) {
        return QStringLiteral("CASE WHEN t.%1 IS NULL THEN NULL ELSE CAST(substr(%2, %3, %4) AS INTEGER) END")
            .arg(column, padded)
            .arg(first)
            .arg(length);
    };
    return {part(1, degrees), part(degrees + 1, 2), part(degrees + 3, 2)};
}

// In the same order as the expressions of angleSources(): longitude's three parts, then
// latitude's. The statements pair the two lists by index, and the update takes the first three as
// longitude, so a change to one list must be made in the other.
const QStringList kAngleColumns = {QStringLiteral("LongitudeDegree"), QStringLiteral("LongitudeMinute"),
                                   QStringLiteral("LongitudeSecond"), QStringLiteral("LatitudeDegree"),
                                   QStringLiteral("LatitudeMinute"),  QStringLiteral("LatitudeSecond")};

QStringList angleSources()
{
    return angleParts(QStringLiteral("Longitude"), 7) + angleParts(QStringLiteral("Latitude"), 6);
}

// tblPlotData column = TmpEnvTable source, for the update of a plot an earlier
// card import made.
struct Assignment {
    // Both are pasted into the SQL as they stand. A target that clashes with a keyword therefore
    // carries its own quotes, and a source may be a constant or a whole expression instead of a
    // staged column, which is written with the alias t.
    const char* target;
    const char* source;
};
const Assignment kUpdate[] = {
    {"Zone", "t.Biogeoclimatic"},
    {"SubZone", "t.SubZone"},
    {"PlotRepresenting", "t.SiteType"},
    {"Location", "t.Location"},
    {"Region", "t.Region"},
    {"NtsMapSheet", "t.NtsMapSheet"},
    {"Elevation", "t.Elevation"},
    {"MesoSlopePosition", "t.SlopePosition"},
    {"SlopeGradient", "t.SlopeGradient"},
    {"Aspect", "t.Aspect"},
    {"Exposure", "t.Exposure"},
    {"SurfaceTopography", "t.SurfaceShape"},
    {"MoistureRegime", "t.MoistureRegime"},
    {"MoistureRegimeSub", "t.MoistureRegimeSub"},
    {"MoistureRegimeRange", "t.MoistureRegimeRange"},
    {"MoistureRegimeFlag", "t.MoistureRegimeFlag"},
    {"NutrientRegime", "t.NutrientRegime"},
    {"NutrientRegimeRange", "t.NutrientRegimeRange"},
    {"SuccessionalStatus", "t.SuccessionalStatus"},
    {"SubstrateDecWood", "t.GroundCoverDeadwood"},
    {"SubstrateBedrock", "t.GroundCoverBedrock"},
    {"SubstrateRocks", "t.GroundCoverRocks"},
    {"SubstrateMineralSoil", "t.GroundCoverMineral"},
    {"SubstrateOrganicMatter", "t.GroundCoverHumus"},
    {"SubstrateWater", "t.GroundCoverWater"},
    {"\"Date\"", "t.\"Date\""},
    {"Ecosection", "t.Ecosection"},
    {"AirPhotoNum", "t.AirPhotoNum"},
    {"SiteNotes", "t.Notes"},
    {"PhotoRollNum", "t.PhotoNum"},
    {"PhotoFrameNum", "t.PhotoFrameNum"},
    {"SiteSeries", "t.SiteSeries"},
    {"SiteSeries2", "t.SiteSeries2"},
    {"SiteSeries3", "t.SiteSeries3"},
    {"SiteSeriesRange", "t.SiteSeriesRange"},
    {"SiteSeriesFlag", "t.SiteSeriesFlag"},
    {"SiteSeriesPrcnt", "100"},
    {"SiteSeries2Prcnt", "t.SiteSeries2Prcnt"},
    {"SiteSeries3Prcnt", "t.SiteSeries3Prcnt"},
    {"SiteDisturbance1", "t.SiteDisturbance1"},
    {"SiteDisturbance2", "t.SiteDisturbance2"},
    {"StructuralStage", "t.StructuralStage"},
    {"UTMZone", "t.UTMZone"},
    {"UTMEasting", "t.UTMEasting"},
    {"UTMNorthing", "t.UTMNorthing"},
    {"FieldNumber", "t.SiteNumber"},
    {"MapUnit", "t.MapUnit"},
    {"XCoord", "t.XCoord"},
    {"YCoord", "t.YCoord"},
    {"ImportFlag", "-1"},
    {"QelUnitFlag", "t.QelUnitFlag"},
    {"RealmClass", "t.Realm"},
    {"TransDistrib", "t.TransDistrib"},
    {"SiteSurveyor", "t.Surveyor"},
    {"QELUnit",
     "CASE WHEN t.Biogeoclimatic IS NULL THEN NULL WHEN t.SiteSeries IS NULL THEN t.Biogeoclimatic || "
     "ifnull(t.SubZone, '') ELSE t.Biogeoclimatic || ifnull(t.SubZone, '') || ' / ' || t.SiteSeries END"},
};

// The new plots: the columns taken from the staged column of the same name
// or of the one named. tblPlotData keeps no humus thickness or humus pH, so
// those two staged fields go to the log only.
const Assignment kInsert[] = {
    {"PlotNumber", "t.Plotnumber"},
    {"Zone", "t.Biogeoclimatic"},
    {"SubZone", "t.SubZone"},
    {"PlotRepresenting", "t.SiteType"},
    {"Location", "t.Location"},
    {"Region", "t.Region"},
    {"NtsMapSheet", "t.NtsMapSheet"},
    {"Elevation", "t.Elevation"},
    {"SlopeGradient", "t.SlopeGradient"},
    {"Aspect", "t.Aspect"},
    {"Exposure", "t.Exposure"},
    {"MoistureRegime", "t.MoistureRegime"},
    {"MoistureRegimeSub", "t.MoistureRegimeSub"},
    {"MoistureRegimeRange", "t.MoistureRegimeRange"},
    {"MoistureRegimeFlag", "t.MoistureRegimeFlag"},
    {"NutrientRegime", "t.NutrientRegime"},
    {"NutrientRegimeRange", "t.NutrientRegimeRange"},
    {"BedrockGeology", "t.BedrockGeology"},
    {"RootingDepth", "t.RootingDepth"},
    {"RootRestrictingType", "t.RootRestrictingType"},
    {"RootRestrictingDepth", "t.RootRestrictingDepth"},
    {"SeepageDepth", "t.SeepageDepth"},
    {"SoilDrainage", "t.SoilDrainage"},
    {"HumusForm", "t.HumusForm"},
    {"SuccessionalStatus", "t.SuccessionalStatus"},
    {"StrataCoverTree", "t.StrataCoverTree"},
    {"StrataCoverShrub", "t.StrataCoverShrub"},
    {"StrataCoverHerb", "t.StrataCoverHerb"},
    {"StrataCoverMoss", "t.StrataCoverMoss"},
    {"\"Date\"", "t.\"Date\""},
    {"Ecosection", "t.Ecosection"},
    {"AirPhotoNum", "t.AirPhotoNum"},
    {"PhotoFrameNum", "t.PhotoFrameNum"},
    {"SiteSeries", "t.SiteSeries"},
    {"SiteSeries2", "t.SiteSeries2"},
    {"SiteSeries3", "t.SiteSeries3"},
    {"SiteSeriesRange", "t.SiteSeriesRange"},
    {"SiteSeriesFlag", "t.SiteSeriesFlag"},
    {"SiteSeriesPrcnt", "t.SiteSeriesPrcnt"},
    {"SiteSeries2Prcnt", "t.SiteSeries2Prcnt"},
    {"SiteSeries3Prcnt", "t.SiteSeries3Prcnt"},
    {"SiteDisturbance1", "t.SiteDisturbance1"},
    {"SiteDisturbance2", "t.SiteDisturbance2"},
    {"StructuralStage", "t.StructuralStage"},
    {"UTMZone", "t.UTMZone"},
    {"UTMEasting", "t.UTMEasting"},
    {"UTMNorthing", "t.UTMNorthing"},
    {"MapUnit", "t.MapUnit"},
    {"XCoord", "t.XCoord"},
    {"YCoord", "t.YCoord"},
    {"SoilNotes", "t.SoilNotes"},
    {"QelUnitFlag", "t.QelUnitFlag"},
    {"WaterSource", "t.WaterSource"},
    {"TransDistrib", "t.TransDistrib"},
    // A new plot is one a card import made: the next import may update it.
    {"ImportFlag", "-1"},
    {"Orlanti", "0"},
};

// For a read that breaks off after the file was opened. The exception passes through the run
// before its commit, so what was staged up to then goes no further.
[[noreturn]] void fileFailure(const QString& path, const QString& reason)
{
    // The old runtime's number for a file that cannot be read or written.
    throw db::DbError(75, QStringLiteral("The file %1 could not be read: %2").arg(path, reason));
}

// The rows of a repeated plot number that a later row of it replaces, put
// aside while the file is read: the log lists them after the rows without a
// plot number, each plot number's rows together in the order they were
// read, as a check over the whole staged file would. They wait in a
// database file of their own in a temporary folder, so that what is held
// stays bounded however many there are.
class RepeatedRows {
public:
    // The object owns a raw database handle that its destructor closes; a copy would close it a
    // second time, so copying is ruled out below.
    RepeatedRows() = default;
    RepeatedRows(const RepeatedRows&) = delete;
    RepeatedRows& operator=(const RepeatedRows&) = delete;
    ~RepeatedRows()
    {
        // The statement has to be finalised first: sqlite3_close refuses a connection that still
        // has statements and leaves it open. The folder member is destroyed after this body has
        // run, when the file in it is no longer in use.
        m_insert.reset();
        if (m_db)
            sqlite3_close(m_db);
    }

    // The database is made by the first row put aside, so a file without repeated plot numbers
    // creates no database file.
    void add(const QString& plotNumber, const QString& line)
    {
        if (!m_db)
            open();
        sqlite3_stmt* stmt = m_insert.get();
        // A statement that has been stepped takes no new bindings until it is reset; the previous
        // call left it finished but not reset.
        sqlite3_reset(stmt);
        const QByteArray plot = plotNumber.toUtf8();
        const QByteArray text = line.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since both byte arrays are gone when
        // the method returns while the bindings stay on the statement.
        sqlite3_bind_text(stmt, 1, plot.constData(), int(plot.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(stmt), SQLITE_DONE);
        ++m_count;
    }

    // Every row put aside, into the log.
    void writeTo(RejectLog& log, CardProgress& progress)
    {
        if (!m_db)
            return;
        progress.range(std::min(m_count, 32000));
        progress.text(QString());
        sqlite3_stmt* raw = nullptr;
        // A row is put aside when its successor arrives, so seq follows the reading order within
        // one plot number. With A1, B2 and A1 put aside in that order, the log gets both A1 rows
        // first and then B2. The index on plot ends in the rowid, which seq is, so it can supply
        // this order without a sort.
        check(sqlite3_prepare_v2(m_db, "SELECT line FROM repeated ORDER BY plot, seq", -1, &raw, nullptr), SQLITE_OK);
        const db::Database::Stmt stmt(raw);
        int done = 0;
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            log.writeLine(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                                            sqlite3_column_bytes(raw, 0)));
            progress.value(++done);
            progress.yield();
        }
        // The loop ends on anything but a row. Without this check a read error would pass for the
        // end of the rows, and the log would lack some of them without a word.
        check(rc, SQLITE_DONE);
    }

private:
    // Sets up the folder, the file, the table and the insert statement. A failure part of the way
    // can leave m_db set without a statement, so add() must not be called again after one; the
    // staging pass keeps to that by staging nothing more once an error has reached it.
    void open()
    {
        if (!m_folder.isValid())
            fail(QStringLiteral("no temporary folder could be made: %1").arg(m_folder.errorString()));
        const QByteArray path = QFile::encodeName(m_folder.filePath(QStringLiteral("repeated.sqlite")));
        check(sqlite3_open_v2(path.constData(), &m_db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
              SQLITE_OK);
        // Thrown away with its folder: nothing to recover after a crash,
        // and no other connection; one transaction, never committed.
        check(sqlite3_exec(m_db,
                           "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE; "
                           "CREATE TABLE repeated (seq INTEGER PRIMARY KEY, plot TEXT COLLATE NOCASE, line TEXT); "
                           "CREATE INDEX repeated_plot ON repeated (plot); BEGIN;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
        // Prepared after the table exists, since preparing against a missing table fails, and then
        // kept for all the add() calls.
        sqlite3_stmt* raw = nullptr;
        check(sqlite3_prepare_v2(m_db, "INSERT INTO repeated (plot, line) VALUES (?, ?)", -1, &raw, nullptr),
              SQLITE_OK);
        m_insert.reset(raw);
    }
    void check(int rc, int expected)
    {
        if (rc != expected)
            fail(rc == SQLITE_FULL ? QStringLiteral("the disk is full") : QStringLiteral("the temporary file failed"),
                 rc);
    }
    // A full disk keeps an error number of its own, apart from the generic one for other failures.
    // The SQLite code goes along as the last argument; it is 0 when the folder itself could not be
    // made and SQLite was not involved.
    [[noreturn]] void fail(const QString& reason, int rc = 0)
    {
        throw db::DbError(rc == SQLITE_FULL ? int(db::errDiskFull) : int(db::errGeneric),
                          QStringLiteral("The rows of repeated plot numbers could not be put aside: %1.").arg(reason),
                          rc);
    }

    files::TemporaryFolder m_folder;
    // Null until the first row is put aside; add(), writeTo() and the destructor take null to mean
    // that there is nothing here.
    sqlite3* m_db = nullptr;
    db::Database::Stmt m_insert;
    int m_count = 0;
};

// Reads the card file into TmpEnvTable in one pass, each record checked as
// it is staged: one without a plot number is logged and goes; one whose
// plot number a row staged before has takes that row's place (of a
// repeated plot number the row read last stays), the row it replaces put
// aside for the log. False when the file's lines make no whole records.
bool stage(db::Database& database, const QString& cardPath, EnvLayout layout, CardProgress& progress,
           const StagedColumns& logged, RejectLog& log, RepeatedRows& repeated, EnvImportOutcome& outcome)
{
    QFile file;
    QString refusal;  // why it cannot be read
    if (!files::OpenOrdinaryFile(file, cardPath, &refusal))
        throw db::DbError(75, refusal);
    // Fields that name the same column share one slot, so the INSERT names a column once and the
    // slots, the column names and the bound values stay in step. The parameter number of a slot is
    // its index plus 1.
    const std::vector<EnvField>& fields = EnvFields(layout);
    QStringList columns;
    std::vector<int> slot;  // the bound value each field fills
    for (const EnvField& f : fields) {
        const QString name = QLatin1String(f.column);
        int at = int(columns.indexOf(name));
        if (at < 0) {
            at = int(columns.size());
            columns << name;
        }
        slot.push_back(at);
    }
    // Each layout must have a Plotnumber field. Without one indexOf gives -1, and the cast would
    // turn that into an index far outside the values.
    const std::size_t plotSlot = std::size_t(columns.indexOf(QStringLiteral("Plotnumber")));
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Flag starts at 0, which means that no plot is known for the row. EnvMarkStatement later sets
    // it to -1 for the rows that have updated a plot, and EnvInsertStatement makes plots from
    // those still at 0.
    const auto insert = database.cached(QStringLiteral("INSERT INTO TmpEnvTable (%1, Flag) VALUES (%2, 0)")
                                            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    // The row staged before with the same plot number, found by its index.
    const QString earlierSql = QStringLiteral("SELECT u.rowid, u.Plotnumber FROM TmpEnvTable AS t, TmpEnvTable AS u "
                                              "WHERE t.rowid = ?1 AND u.Plotnumber = t.Plotnumber AND u.rowid <> ?1");
    const QString deleteSql = QStringLiteral("DELETE FROM TmpEnvTable WHERE rowid = ?1");
    // The logged text is read back from the staging table, not built from the card's bytes, so a
    // row must be logged before it is deleted. This holds for both kinds of rejection below.
    const QString rowSql = logged.select(QStringLiteral("t.rowid = ?1"), QStringLiteral("t.rowid"));
    const auto logRow = [&](qint64 row, const std::function<void(const QString&)>& each) {
        logged.forEachLine(database, rowSql, {row}, each);
    };
    std::vector<std::optional<QByteArray>> values(columns.size());

    const int cards = CardsPerRecord(layout);
    LineReader reader(file);
    QByteArray line;
    // The number of the line within the current record, back to 0 when the record is complete. At
    // the end of the file anything but 0 means that the last record was cut short.
    int card = 0;
    int records = 0;
    // A record the database refuses (a line missing in the middle puts the
    // cards out of step) stops the staging, but the lines are still counted
    // to the end: a file whose lines make no whole records is told as such,
    // never by the first value that did not convert.
    std::optional<db::DbError> refused;
    while (reader.next(line)) {
        ++card;
        progress.value(records);
        progress.yield();
        if (card == 1) {
            ++records;
            // Clears what the previous record left, so that a value can't be carried from one plot
            // to the next.
            std::fill(values.begin(), values.end(), std::nullopt);
        }
        if (!refused) {
            const QByteArray bytes = CardLineBytes(line);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].card == card)
                    values[slot[i]] = ReadEnvField(fields[i], bytes);
            }
        }
        if (card != cards)
            continue;
        card = 0;
        if (refused)
            continue;
        // Done before the row is inserted, because the search for an earlier row compares plot
        // numbers as the table's collation does. Two spellings of one key that the collation tells
        // apart would otherwise both stay staged.
        values[plotSlot] = StagedSpelling(database, QStringLiteral("TmpEnvTable"), QStringLiteral("Plotnumber"),
                                          CardPlotNumber(values[plotSlot]));
        try {
            {
                sqlite3_stmt* stmt = insert.get();
                sqlite3_reset(stmt);
                for (std::size_t i = 0; i < values.size(); ++i)
                    BindFileText(stmt, int(i) + 1, values[i]);
                const int rc = sqlite3_step(stmt);
                if (rc != SQLITE_DONE)
                    database.fail(rc, QStringLiteral("staged card record"));
                sqlite3_reset(stmt);
            }
            // Counts each record that was inserted, whatever becomes of it later; the rejected
            // count is kept beside it and not subtracted. Ten records, one without a number and
            // two replaced by later ones, give 10 staged and 3 rejected.
            ++outcome.staged;
            // Read at once, before another insert on this connection could change it; the log and
            // delete statements below find the row by it.
            const qint64 row = database.lastInsertId();
            if (!values[plotSlot]) {
                logRow(row, [&](const QString& text) { log.writeLine(text); });
                database.execute(deleteSql, {row});
                ++outcome.rejected;
                continue;
            }
            // Each new row clears away the earlier one of its number, so there is normally one to
            // find at most. If rows 1, 5 and 9 hold the same number, row 5 puts 1 aside, row 9
            // puts 5 aside, and 9 is the one loaded.
            for (const db::Row& earlier : database.query(earlierSql, {row})) {
                const qint64 earlierRow = earlier[0].toLongLong();
                const QString plotNumber = earlier[1].toString();
                logRow(earlierRow, [&](const QString& text) { repeated.add(plotNumber, text); });
                database.execute(deleteSql, {earlierRow});
                ++outcome.rejected;
            }
        } catch (const db::DbError& e) {
            // Errors from putting a row aside or deleting it arrive here too, not just refused
            // values. From then on no field is read and no row is staged.
            refused = e;
        }
    }
    // Tested before the line count: a read that broke off in the middle of a record would
    // otherwise be reported as a wrong format.
    if (reader.failed())
        fileFailure(cardPath, reader.errorString());
    // Lines left over after the last whole record: ten lines of a four-card file make two records
    // and leave two lines. An empty file passes, with nothing staged.
    if (card != 0)
        return false;
    if (refused)
        throw *refused;
    return true;
}

}  // namespace

QString EnvUpdateStatement(EnvLayout layout)
{
    // Only what the card layout gives: a column no card of it fills holds
    // what the user entered on the plot since the earlier import.
    QStringList given;
    // The staged columns that a card of this layout fills. A given column is written even when
    // this card left it blank, and a Null then replaces the plot's value; a column that is not
    // given keeps what the plot has.
    for (const EnvField& f : EnvFields(layout))
        given << QLatin1String(f.column);
    const auto isGiven = [&](const char* source) {
        const QString s = QLatin1String(source);
        return s.startsWith(QLatin1String("t.")) && given.contains(s.mid(2), Qt::CaseInsensitive);
    };
    QStringList sets;
    for (const Assignment& a : kUpdate) {
        const QString target = QLatin1String(a.target);
        if (target == u"QELUnit") {
            // From the zone and subzone the card gives; the site series is the
            // plot's own unless the card gives it too.
            if (!given.contains(QStringLiteral("Biogeoclimatic"))) continue;
            // With four cards the zone and subzone come from the card and the site series from the
            // plot, as it stood before this update. Zone "CWH", subzone "vm" and series "05" make
            // "CWHvm / 05"; without a series the result is "CWHvm". The two-card layout gives no
            // zone, so it leaves the unit as it is.
            QString source = QLatin1String(a.source);
            if (!given.contains(QStringLiteral("SiteSeries")))
                source.replace(QStringLiteral("t.SiteSeries"), QStringLiteral("tblPlotData.SiteSeries"));
            if (!given.contains(QStringLiteral("SubZone")))
                source.replace(QStringLiteral("t.SubZone"), QStringLiteral("tblPlotData.SubZone"));
            sets << QStringLiteral("%1 = %2").arg(target, source);
            continue;
        }
        if (target == u"ImportFlag" || isGiven(a.source))
            sets << QStringLiteral("%1 = %2").arg(target, QLatin1String(a.source));
    }
    // The two-card layout gives neither angle, so the degrees, minutes and seconds of its plots
    // stay as they are.
    const QStringList angles = angleSources();
    for (qsizetype i = 0; i < angles.size(); ++i)
        if (given.contains(i < 3 ? QStringLiteral("Longitude") : QStringLiteral("Latitude")))
            sets << QStringLiteral("%1 = %2").arg(kAngleColumns[i], angles[i]);
    // In SQLite, CROSS JOIN fixes the loop order: the mapping is read first and the staged row is
    // looked up by its number. The test on ImportFlag fails for Null as well as for 0, so a plot
    // that no card import made is not touched even if its row were still staged.
    return QStringLiteral("UPDATE tblPlotData SET %1 FROM temp.CardPlots AS m CROSS JOIN TmpEnvTable AS t "
                          "ON m.Number = t.Plotnumber WHERE tblPlotData.PlotID = m.PlotID AND tblPlotData.ProjectID = ?1 "
                          "AND tblPlotData.ImportFlag <> 0")
        .arg(sets.join(QStringLiteral(", ")));
}

QString EnvInsertStatement()
{
    // Targets and sources are matched by position and must grow together, here and in the loop
    // below. ?1 is the project that the new plots belong to.
    QStringList targets{QStringLiteral("ProjectID")};
    QStringList sources{QStringLiteral("?1")};
    for (const Assignment& a : kInsert) {
        targets << QLatin1String(a.target);
        sources << QLatin1String(a.source);
    }
    targets += kAngleColumns;
    sources += angleSources();
    // Takes the rows still at Flag 0, so the marking must have run first or known plots would be
    // inserted a second time. Ordering by rowid adds the plots in the order their rows were
    // staged.
    return QStringLiteral("INSERT INTO tblPlotData (%1) SELECT %2 FROM TmpEnvTable AS t WHERE t.Flag = 0 "
                          "ORDER BY t.rowid")
        .arg(targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")));
}

// Tells the rows that have updated a plot from those that still need one. It relies on CardPlots
// as it was mapped before the insert; once the new plots are mapped as well, their rows would
// match here too.
QString EnvMarkStatement()
{
    return QStringLiteral("UPDATE TmpEnvTable SET Flag = -1 WHERE EXISTS (SELECT 1 FROM temp.CardPlots AS m "
                          "CROSS JOIN tblPlotData AS p ON p.PlotID = m.PlotID WHERE m.Number = TmpEnvTable.Plotnumber "
                          "AND p.ProjectID = ?1 AND p.ImportFlag <> 0)");
}

QString EnvGrowthClassStatement(const QString& column)
{
    // The rows an earlier import gave stay; a row the plot already has, the
    // same species, growth class and site index, is not added again.
    const QString siteIndex = QStringLiteral("CASE length(t.%1) WHEN 1 THEN NULL WHEN 2 THEN substr(t.%1, 2, 1) "
                                             "ELSE substr(t.%1, -2, 2) END")
                                  .arg(db::Database::quoteName(column));
    // The species is the last two letters of the column name, PL for GCandSlofPL. The comparison
    // with existing rows uses IS, which holds between two Nulls; with = a row without a site index
    // would never match itself, and each import would add it again.
    return QStringLiteral("INSERT INTO tblGrowthClassSI (PlotID, Species, GrowthClass, SiteIndex) "
                          "SELECT p.PlotID, '%2', substr(t.%1, 1, 1), %3 "
                          "FROM TmpEnvTable AS t CROSS JOIN temp.CardPlots AS m ON m.Number = t.Plotnumber "
                          "CROSS JOIN tblPlotData AS p ON p.PlotID = m.PlotID "
                          "WHERE p.ProjectID = ?1 AND t.%1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblGrowthClassSI "
                          "AS g WHERE g.PlotID = p.PlotID AND g.Species = '%2' AND g.GrowthClass IS substr(t.%1, 1, 1) "
                          "AND g.SiteIndex IS %3) ORDER BY t.rowid")
        .arg(db::Database::quoteName(column), column.right(2).replace(u'\'', QStringLiteral("''")), siteIndex);
}

// Each table is built on the first call and lives as long as the program, so callers may keep the
// reference.
const std::vector<EnvField>& EnvFields(EnvLayout layout)
{
    static const std::vector<EnvField> two = twoCardFields();
    static const std::vector<EnvField> four = fourCardFields();
    return layout == EnvLayout::TwoCard ? two : four;
}

// Must equal the highest card number in the layout's field table. The staging pass closes a record
// after this many lines, so a field on a later card would never be filled.
int CardsPerRecord(EnvLayout layout)
{
    return layout == EnvLayout::TwoCard ? 2 : 4;
}

// Tells a line that ends before the field from a field left blank. Too short a line gives nullopt
// under all three rules. On a line that is long enough, a blank gives "0" under ZeroWhenEmpty and
// nullopt under Trimmed, and text that is no number gives "0" under NumberOrZero.
std::optional<QByteArray> ReadEnvField(const EnvField& field, QByteArrayView line)
{
    const bool reached = field.readFrom == 0 || line.size() >= field.readFrom;
    QByteArray text;
    if (reached) {
        for (const EnvField::Piece& piece : field.pieces)
            text += TrimBlanks(Columns(line, piece.first, piece.last)).toByteArray();
    }
    switch (field.rule) {
    case EnvField::ZeroWhenEmpty:
        if (reached && text.isEmpty())
            return QByteArray("0");
        break;
    case EnvField::NumberOrZero:
        if (reached && !ReadsAsNumber(text))
            return QByteArray("0");
        break;
    case EnvField::Trimmed:
        break;
    }
    if (!reached || text.isEmpty())
        return std::nullopt;
    return text;
}

// The rejections must all come before the update, because the later statements take whatever is
// still staged as fit to load. The rejected rows are added up over the three stages in the
// outcome, and returning without reaching the two commits at the end abandons the run.
EnvImportOutcome RunEnvironmentImport(db::Database& database, const QString& cardPath, EnvLayout layout,
                                      qint64 projectId, RejectLog& log, CardProgress& progress)
{
    EnvImportOutcome outcome;
    // Emptied before the transaction: a rollback leaves the table empty.
    database.execute(QStringLiteral("DELETE FROM TmpEnvTable"));
    progress.yield();
    db::Transaction transaction(database);
    const StagedColumns logged(database, QStringLiteral("TmpEnvTable"));
    {
        // The rows without a plot number are logged as the file is read,
        // then those of repeated plot numbers.
        StartCardCheck(progress, QStringLiteral("Testing for NULLs in the primary key."));
        // Lives just for this block: its temporary database is gone once its rows are in the log,
        // before the plots are touched.
        RepeatedRows repeated;
        if (!stage(database, cardPath, layout, progress, logged, log, repeated, outcome)) {
            // The counts made so far are dropped, so the caller sees the wrong format and no
            // numbers of a half-read file. Neither the log nor the transaction is committed on
            // this path.
            outcome = EnvImportOutcome();
            outcome.wrongFormat = true;
            return outcome;
        }
        StartCardCheck(progress, QStringLiteral("Testing for duplicates in the primary key."));
        repeated.writeTo(log, progress);
    }
    // Each card reaches the plots of its number by the key rule; one that
    // fits more than one goes to none of them.
    StartCardCheck(progress, kTwinCheckCaption);
    // Built after staging, since it maps the plot numbers that are staged at this moment. The
    // rejections, the update and the marking below all go through this mapping.
    CardPlots plots(database, QStringLiteral("TmpEnvTable"), projectId);
    outcome.twins =
        plots.rejectTwins(logged, QStringLiteral("rowid"), QStringLiteral("t.rowid"), log, progress, outcome.rejected);
    // Plots the project made itself are never overwritten.
    StartCardCheck(progress, QStringLiteral("Testing for duplicates in the primary key - second pass."));
    // A Null ImportFlag counts as 0 here, so a plot without the flag is treated as the project's
    // own and its card is rejected. What stays staged either belongs to a plot made by a card
    // import or has no plot yet.
    outcome.rejected +=
        RejectStagedRows(database, logged, QStringLiteral("rowid"),
                         QStringLiteral("EXISTS (SELECT 1 FROM temp.CardPlots AS m CROSS JOIN tblPlotData AS p "
                                        "ON p.PlotID = m.PlotID WHERE m.Number = t.Plotnumber AND p.ProjectID = ?1 "
                                        "AND ifnull(p.ImportFlag, 0) = 0)"),
                         QStringLiteral("t.rowid"), {projectId}, log, progress);

    progress.range(35);
    progress.caption(QStringLiteral("Updating Tables..."));
    progress.text(QString());
    progress.value(1);
    progress.yield();
    // The update, the mark and the insert must run in this order. Each row then goes one way: it
    // updates the plot it is mapped to, or it becomes a new plot.
    database.execute(EnvUpdateStatement(layout), {projectId});
    database.execute(EnvMarkStatement(), {projectId});
    progress.value(2);
    progress.yield();
    database.execute(EnvInsertStatement(), {projectId});
    // The plots just inserted are not in CardPlots yet. Without this step the growth class
    // statements, which reach plots through the mapping, would add nothing for new plots.
    database.execute(CardPlotsByNumberStatement(QStringLiteral("TmpEnvTable")), {projectId});

    int n = 0;
    // Goes by the columns of the staging table, not by the layout: a growth class column that this
    // layout doesn't fill is Null in all rows, and its statement adds nothing.
    for (const db::FieldInfo& field : database.fields(QStringLiteral("TmpEnvTable"))) {
        if (!field.name.startsWith(QLatin1String("GCand"), Qt::CaseSensitive))
            continue;
        database.execute(EnvGrowthClassStatement(field.name), {projectId});
        // The first growth class column moves the bar to 8, and from the 28th on it stays at 35,
        // the end of the range.
        progress.value(std::min(7 + ++n, 35));
        progress.yield();
    }
    // Part of the same transaction, so the status is reset only if the load itself is kept.
    database.execute(QStringLiteral("UPDATE tblValidation SET Status = 0 WHERE ProjectID = ?"), {projectId});
    // The log goes first because putting it in place can fail. The error then leaves the
    // transaction uncommitted, and no rows are loaded without the record of those that were
    // rejected.
    log.commit();
    transaction.commit();
    return outcome;
}

}  // namespace kalto::exchange
