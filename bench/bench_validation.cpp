// Validating each form of a project of 10,000 plots with full child data
// (horizons, trees, wildlife trees, woody debris pieces, vegetation species,
// habitat, evidence-of-use and management rows), each validator beside the
// same statements run on the same file through the SQLite C API as the
// sqlite3 shell runs them: each prepared, its rows stepped and every column
// read as text (the saved queries re-created as the validator does). The
// database also holds 500 ground-inspection plots with child data, which
// the "Orlanti" run reads, and a second project of 10,000 plots, so the
// project and plot-kind conditions have rows to pass over; about one row in
// a hundred carries a code that is not in its list.
//
// Prints the median of several runs, elapsed and processor time, and their
// ratio.
//
//   bench_validation [plots] [repetitions]
#include "validation/FormValidators.h"
#include "validation/SiteValidator.h"
#include "validation/ValidationRun.h"
#include "BenchDatabase.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <map>
#include <vector>

using namespace kalto;
using namespace kalto::bench;

namespace {

// A coded column and the list column its values come from.
struct Coded {
    // Name of the column in the plot or child table. It is pasted into the INSERT text, and it
    // also keys the cached number-or-text answer in unlisted().
    const char* column;
    // Table and column that codes() reads the listed values from. Several coded columns may share
    // one list, as MoistureRegime and MoistureRegimeSub do, and then share its cached values too.
    const char* listTable;
    const char* listColumn;
};

const char* const kEnv = "USysTableOfListsEnv";
const char* const kSoil = "USysTableOfListsSoil";
const char* const kMen = "USysTableOfListsMen";
const char* const kWild = "USysTableOfListsWild";

// The order matters twice. addPlots appends these names to its column list and appendCodes adds
// the values in the same order, and the position in this list also decides which column of a bad
// plot gets the unlisted code.
const std::vector<Coded> kPlotCodes = {
    {"TransDistrib", kEnv, "TransDistribCode"},        {"Ecosection", kEnv, "EcosectionCode"},
    {"MoistureRegime", kEnv, "MoistureCode"},          {"MoistureRegimeSub", kEnv, "MoistureCode"},
    {"NutrientRegime", kEnv, "NutrientCode"},          {"SuccessionalStatus", kEnv, "SuccessionalCode"},
    {"StructuralStage", kEnv, "StructuralStageCode"},  {"RealmClass", kEnv, "RealmCode"},
    {"SiteDisturbance1", kEnv, "SiteDisturbanceCode"}, {"SiteDisturbance2", kEnv, "SiteDisturbanceCode"},
    {"SiteDisturbance3", kEnv, "SiteDisturbanceCode"}, {"MesoSlopePosition", kEnv, "MesoCode"},
    {"SurfaceTopography", kEnv, "SurfaceShapeCode"},   {"SurfaceSize", kEnv, "SurfaceSizeCode"},
    {"SurfaceType", kEnv, "SurfaceTypeCode"},          {"Exposure", kEnv, "ExposureCode"},
    {"SiteModifier1", kEnv, "SiteModifiersCode"},      {"SiteModifier2", kEnv, "SiteModifiersCode"},
    {"SoilMoistureSubClass", kSoil, "SoilMoistureSubClassCode"},
    {"BedrockGeology", kSoil, "RockTypeCode"},         {"CoarseFragLith", kSoil, "RockTypeCode"},
    {"SoilClassGroup", kSoil, "SoilGroupCode"},        {"HumusForm", kSoil, "HumusCode"},
    {"HydroGeo", kSoil, "HydroGeoCode"},               {"RootZoneParticleSize", kSoil, "FamPartSizeCode"},
    {"SoilDrainage", kSoil, "SoilDrainCode"},          {"pHMethodCodeOrganic", kSoil, "HumuspHMethodCode"},
    {"NonHabitatDistance1", kWild, "NonHabitatDistanceCode"},
    {"NonHabitatType1", kWild, "NonHabitatTypeCode"},
};

// Child rows of every plot of the validated project: so many per plot, with
// these coded columns.
struct ChildTable {
    const char* table;
    // Rows added for one plot. The figures below add up to 27, so 10,000 plots get 270,000 child
    // rows besides their vegetation.
    int perPlot;
    std::vector<Coded> codes;
};

// addChildren fills these tables through a PlotID column, so a table added here needs one, and its
// remaining required columns must be among the codes listed.
const std::vector<ChildTable> kChildren = {
    {"tblOrganicHorizons", 2,
     {{"Horizon", kSoil, "OrgHorStructureKindCode"},  // any short text
      {"StructureKind", kSoil, "OrgHorStructureKindCode"},
      {"StructureDegree", kSoil, "StructureDegreeCode"},
      {"vonPost", kSoil, "vonPostCode"},
      {"MycelAbundance", kSoil, "MycelAbCode"},
      {"FecalAbundance", kSoil, "FecalAbCode"}}},
    {"tblMineralHorizons", 3,
     {{"Horizon", kSoil, "MinHorStructureKindCode"},
      {"PercentCoarseFragsShape", kSoil, "PCFShapeCode"},
      {"StructureKind", kSoil, "MinHorStructureKindCode"},
      {"StructureClass", kSoil, "StructureClassCode"},
      {"ColourAspect", kSoil, "AspectCode"}}},
    {"tblMensuration", 8,
     {{"TreeSpp", kMen, "SpeciesCode"},
      {"DamageSeverity", kMen, "DamageSeverityCode"},
      {"DamageType", kMen, "DamageTypeCode"},
      {"Conks", kMen, "DefectOccurrenceCode"},
      {"BlindConks", kMen, "DefectOccurrenceCode"},
      {"Scars", kMen, "DefectOccurrenceCode"},
      {"ForkOrCrook", kMen, "DefectOccurrenceCode"},
      {"FrostCrack", kMen, "DefectOccurrenceCode"},
      {"Mistletoe", kMen, "DefectOccurrenceCode"},
      {"RottenBranch", kMen, "DefectOccurrenceCode"},
      {"DeadOrBrokenTop", kMen, "DefectOccurrenceCode"}}},
    {"tblTreeAttributesWildlife", 3,
     {{"TreeSpp", kMen, "SpeciesCode"},
      {"CrownClass", kMen, "CrownClassCode"},
      {"Appearance", kMen, "AppearanceCode"},
      {"CrownCondition", kMen, "CrownConditionCode"},
      {"BarkRetention", kMen, "BarkRetentionCode"},
      {"WoodCondition", kMen, "WoodConditionCode"}}},
    {"tblCWDList", 6, {{"TreeSpp", kMen, "SpeciesCode"}}},
    {"tblWildlifeHabitatList", 2,
     {{"WildlifeSpecies", "USysWildlifeCode", "WildCode"},
      {"Season", kWild, "SeasonCode"},
      {"HabitatUse", kWild, "HabitatUseCode"},
      {"PlotTypeFood", kWild, "QualSuitCapCode"},
      {"PlotTypeSecurity", kWild, "QualSuitCapCode"},
      {"PlotTypeThermal", kWild, "QualSuitCapCode"},
      {"ContextFood", kWild, "QualSuitCapCode"},
      {"ContextThermal", kWild, "QualSuitCapCode"},
      {"ContextSecurity", kWild, "QualSuitCapCode"},
      {"ContextSuitability", kWild, "QualSuitCapCode"},
      {"ContextHabitatFeature1", kWild, "HabitatFeatureCode"},
      {"ContextImpact1", kWild, "ImpactCode"},
      {"ContextConfidence1", kWild, "ConfidenceCode"},
      {"ContextFC_LR1", kWild, "PrimeLifeReqCode"}}},
    {"tblWildlifeHabitatUse", 2,
     {{"UseSpecies", "USysWildlifeCode", "WildCode"},
      {"PlotLifeStage", kWild, "LifeStageCode"},
      {"PlotActivity", kWild, "ActivityCode"},
      {"PlotDescriptor", kWild, "DescriptorCode"},
      {"EULifeStage1", kWild, "LifeStageCode"},
      {"EUActivity1", kWild, "ActivityCode"},
      {"EUDescriptor1", kWild, "DescriptorCode"}}},
    {"tblWildlifeManagement", 1,
     {{"ManagementSpecies", "USysWildlifeCode", "WildCode"},
      {"ManagementUse", kWild, "HabitatUseCode"},
      {"ManagementSeason", kWild, "SeasonCode"},
      {"ManagementFC_LR", kWild, "PrimeLifeReqCode"},
      {"ManagementCapability", kWild, "QualSuitCapCode"},
      {"ManagementTechniques", kWild, "ManagementTechCode"},
      {"ManagementFeasibility", kWild, "ManagementFeasibilityCode"}}},
};

// Vegetation: every layer of the form with three species of life forms the
// layer takes.
struct Layer {
    const char* code;
    // Goes as it stands into the IN (...) of the species query and is also part of the cache key,
    // so layers with the same text, such as 1, 2 and A, draw from one list.
    const char* lifeforms;
};
const Layer kLayers[] = {{"1", "1, 2"}, {"2", "1, 2"}, {"3", "3, 4, 12"}, {"A", "1, 2"}, {"4", "3, 4"},
                         {"5", "3, 4"}, {"B", "3, 4"}, {"6", "5, 6, 7"},   {"7", "9, 10, 11"}};
// With nine layers this makes 27 species rows for a plot with children.
const int kSpeciesPerLayer = 3;

// Fills the tables through one database connection, taking codes at random from the program's own
// list tables. The lists and column types are cached, so a lookup costs a query on first use and
// not once per row. Since the generator has a fixed seed, the same calls on the same lists give
// the same rows; an added or removed draw changes the rows that follow it.
class Builder {
public:
    explicit Builder(db::Database& db) : m_db(db) {}

    // Plots with listed codes, every fourth value left empty, and about one
    // row in a hundred with a code that is in no list. With children, each
    // plot gets its child rows and vegetation.
    void addPlots(qint64 project, int count, bool groundInspection, const QString& prefix, bool children)
    {
        // These eight names must stay in step with the first eight entries of `values` below,
        // since the INSERT pairs names and values by position alone.
        QStringList columns{"ProjectID", "PlotNumber", "Orlanti", "Region", "Zone", "SubZone", "SiteSeries",
                            "SiteSeriesSymbol"};
        for (const Coded& c : kPlotCodes)
            columns << QString::fromLatin1(c.column);
        const QString insert = insertSql("tblPlotData", columns);
        // Whole map units are read and one row is picked for each plot, so region, zone, subzone
        // and site series fit together; picking them separately would give combinations that are
        // not listed. The table must hold at least one row.
        const std::vector<db::Row> units = m_db.query(
            QStringLiteral("SELECT Region, Zone, SubZone, SiteSeries, SiteSeriesSymbol FROM USysMapUnitList"));
        // One transaction covers the plots and the child rows that addChildren writes. Without it
        // each INSERT would commit by itself, and building the database would take far longer.
        db::Transaction tx(m_db);
        for (int i = 0; i < count; ++i) {
            const db::Row& unit = units[m_random.bounded(int(units.size()))];
            // Plots 7, 107, 207 and so on are the bad ones: 100 of 10,000, or 5 of 500.
            const bool odd = i % 100 == 7;
            // Orlanti holds -1 for a ground-inspection plot and 0 for another. A bad plot gets the
            // symbol ZZ here in addition to the unlisted code that appendCodes places.
            QVariantList values{project, prefix + QString::number(i), groundInspection ? -1 : 0,
                                unit[0], unit[1], unit[2], unit[3], odd ? QVariant("ZZ") : unit[4]};
            // The bad column moves on by one with each hundred plots: plot 7 gets column 0, plot
            // 107 column 1, and plot 2907 column 0 again, as 29 % 29 is 0. The -1 matches no
            // column, so the other plots get listed or empty values.
            appendCodes(values, QStringLiteral("tblPlotData"), kPlotCodes,
                        odd ? int(i / 100) % int(kPlotCodes.size()) : -1);
            m_db.execute(insert, values);
            // The plot's id is taken here, before a child row is inserted, because each further
            // insert replaces the last id.
            if (children)
                addChildren(m_db.lastInsertId());
        }
        tx.commit();
    }

private:
    // Builds one placeholder per column, for example INSERT INTO tblCWDList (PlotID, TreeSpp)
    // VALUES (?, ?). Table and column names are pasted in without quoting, so they must be plain
    // identifiers.
    static QString insertSql(const QString& table, const QStringList& columns)
    {
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")),
                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }

    // Returns the distinct non-empty codes of a list column, queried on first use and kept under
    // "table.column". The reference stays valid while other lists are added, because a std::map
    // does not move its entries. A list that turns out empty is queried again at the next call.
    const QStringList& codes(const QString& table, const QString& column)
    {
        QStringList& list = m_codes[table + u'.' + column];
        if (list.isEmpty())
            for (const db::Row& r : m_db.query(
                     QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL AND %1 <> ''").arg(column, table)))
                list << r[0].toString();
        return list;
    }

    // The list must not be empty, since the index is drawn from 0 to size - 1.
    QString pick(const QStringList& list) { return list[m_random.bounded(int(list.size()))]; }

    // A code that is not in the column's list, of the column's type: a
    // number column takes no letters.
    QVariant unlisted(const QString& table, const Coded& coded)
    {
        const QString column = QString::fromLatin1(coded.column);
        const QString key = table + u'.' + column;
        // The column's type is looked up once and kept. A column that is not found among the
        // table's fields counts as text.
        auto numeric = m_numeric.find(key);
        if (numeric == m_numeric.end()) {
            bool isNumber = false;
            for (const db::FieldInfo& f : m_db.fields(table))
                if (f.name.compare(column, Qt::CaseInsensitive) == 0)
                    isNumber = f.type != db::dbText && f.type != db::dbMemo;
            numeric = m_numeric.emplace(key, isNumber).first;
        }
        if (!numeric->second)
            return QStringLiteral("q9");
        const QStringList& listed = codes(QString::fromLatin1(coded.listTable), QString::fromLatin1(coded.listColumn));
        // Counts down from 99 to the first number that is not in the list: if 99 and 98 are
        // listed, the result is 97. The comparison is made on text because codes() keeps the codes
        // as strings.
        int number = 99;
        while (listed.contains(QString::number(number)))
            --number;
        return number;
    }

    // The values of the coded columns of `table`; the one at `odd` holds an
    // unlisted code.
    void appendCodes(QVariantList& values, const QString& table, const std::vector<Coded>& coded, int odd)
    {
        // Adds exactly one value per coded column, in list order, so that the values match the
        // placeholders of the INSERT. About a quarter of the ordinary values are null, decided by
        // a draw and not by position.
        for (int c = 0; c < int(coded.size()); ++c) {
            // Tested before the draw for an empty value, so the unlisted code cannot be dropped
            // from a row that was chosen to carry it.
            if (c == odd)
                values << unlisted(table, coded[size_t(c)]);
            else if (m_random.bounded(4) == 0)
                values << QVariant();
            else
                values << pick(codes(QString::fromLatin1(coded[c].listTable), QString::fromLatin1(coded[c].listColumn)));
        }
    }

    // Runs inside the transaction of addPlots. It first fills the tables of kChildren, then the
    // layers, whose species rows hang on the layer's id and not on the plot's.
    void addChildren(qint64 plotId)
    {
        for (const ChildTable& t : kChildren) {
            QStringList columns{"PlotID"};
            for (const Coded& c : t.codes)
                columns << QString::fromLatin1(c.column);
            const QString insert = insertSql(QString::fromLatin1(t.table), columns);
            for (int n = 0; n < t.perPlot; ++n) {
                QVariantList values{plotId};
                // Here the bad rows are drawn at random, and so is the column within the row. For
                // 10,500 plots with 27 rows each that is about 2,835 rows.
                const bool odd = m_random.bounded(100) == 0;
                appendCodes(values, QString::fromLatin1(t.table), t.codes,
                            odd ? int(m_random.bounded(int(t.codes.size()))) : -1);
                m_db.execute(insert, values);
            }
        }
        for (const Layer& layer : kLayers) {
            m_db.execute(QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)"),
                         {plotId, QString::fromLatin1(layer.code)});
            // Must be read before the species are inserted, as their INSERTs change the last id.
            const qint64 layerId = m_db.lastInsertId();
            // Shares the cache of codes(). The keys cannot clash: those of codes() contain a dot
            // between table and column, and these, such as "species 1, 2", do not.
            QStringList& species = m_codes[QStringLiteral("species ") + QString::fromLatin1(layer.lifeforms)];
            if (species.isEmpty())
                for (const db::Row& r : m_db.query(QStringLiteral("SELECT Code FROM USysAllSpecs WHERE Lifeform IN (%1)")
                                                       .arg(QString::fromLatin1(layer.lifeforms))))
                    species << r[0].toString();
            // The picks are independent, so a species may occur twice in the same layer.
            for (int n = 0; n < kSpeciesPerLayer; ++n)
                m_db.execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, 5)"),
                             {layerId, m_random.bounded(100) == 0 ? QStringLiteral("Q9") : pick(species)});
        }
    }

    db::Database& m_db;
    // The fixed seed keeps the data, and so the work measured, the same from run to run.
    QRandomGenerator m_random{42};
    std::map<QString, QStringList> m_codes;
    std::map<QString, bool> m_numeric;
};

// One line of the printed table: the name shown, the validator to call, and whether the run is
// made for ground-inspection plots.
struct Measured {
    const char* key;
    validation::Validator validator;
    bool groundInspection = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 11;

    QTemporaryDir dir;
    LinkSystemDatabase(dir);
    const QString path = NewUserDatabase(dir, QStringLiteral("validate.mdb"));
    db::DatabasePtr db = db::Database::open(path);
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Validated', 0)"));
    // Read before the second project is inserted, which would replace the last id.
    const qint64 project = db->lastInsertId();
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Other', 0)"));
    const qint64 other = db->lastInsertId();
    std::printf("Building %d plots with their child rows ...\n", plots);
    std::fflush(stdout);
    Builder build(*db);
    build.addPlots(project, plots, false, QStringLiteral("P"), true);
    // Integer division: 10,000 plots give 500 ground-inspection plots, and fewer than 20 give
    // none.
    build.addPlots(project, plots / 20, true, QStringLiteral("G"), true);
    // These plots get no child rows; they are there to be passed over by the project condition.
    build.addPlots(other, plots, false, QStringLiteral("O"), false);

    // The same statements on a plain connection to the same file.
    sqlite3* plain = OpenPlain(path);

    // Passes the same run to seven validators in turn, so main reads its lines and statements
    // once, after the last of them.
    const auto orlanti = [](validation::ValidationRun& run) {
        for (const validation::Validator v :
             {validation::ValidateSiteForm, validation::ValidateVegForm, validation::ValidateSoilForm,
              validation::ValidateMWForm, validation::ValidateCWDForm, validation::ValidateWHAForm,
              validation::ValidateTreeAttributesWildlife})
            v(run);
    };
    const Measured measured[] = {
        {"Site", validation::ValidateSiteForm},
        {"Vegetation", validation::ValidateVegForm},
        {"Soil", validation::ValidateSoilForm},
        {"Mensuration", validation::ValidateMWForm},
        {"CWD", validation::ValidateCWDForm},
        {"Wildlife", validation::ValidateWHAForm},
        {"TreeAttributesForWildlife", validation::ValidateTreeAttributesWildlife},
        {"Orlanti", orlanti, true},
    };

    std::printf("\nValidating a project of %d full plots and %d ground-inspection plots, median of %d runs:\n\n",
                plots, plots / 20, repetitions);
    std::printf("| switch | statements | rows | lines | validator elapsed | plain SQLite elapsed | ratio |"
                " validator processor | plain SQLite processor | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    // Sums of the medians of each line, for the closing "all" line.
    Time engineTotal, plainTotal;
    for (const Measured& m : measured) {
        // Declared outside the repetitions because the plain side replays what the validator's run
        // recorded. The validator must therefore go first in each repetition.
        std::vector<validation::RunStatement> statements;
        qsizetype lines = 0;
        qint64 rows = 0;
        std::vector<Time> engine, shell;
        // The two sides take turns, so that a slow spell of the machine falls on both instead of
        // on one.
        for (int r = 0; r < repetitions; ++r) {
            engine.push_back(seconds([&] {
                // Setting up the run is part of the validator's time, as is taking its statements
                // afterwards.
                validation::ValidationRun run(*db, project, m.groundInspection);
                m.validator(run);
                lines = run.lines().size();
                statements = run.statements();
            }));
            shell.push_back(seconds([&] {
                // Reset in each repetition, so the printed count is that of one pass and not the
                // sum of them.
                rows = 0;
                for (const validation::RunStatement& s : statements)
                    rows += RunPlain(plain, s.sql, s.params);
            }));
        }
        // Each side's median is taken by itself, so the printed ratio is a ratio of medians and
        // not the median of the ratios.
        const Time e = median(engine);
        const Time p = median(shell);
        engineTotal.elapsed += e.elapsed;
        engineTotal.cpu += e.cpu;
        plainTotal.elapsed += p.elapsed;
        plainTotal.cpu += p.cpu;
        // Times are held in seconds, so a median of 0.012 prints as 12.0 ms.
        std::printf("| %s | %d | %lld | %lld | %.1f ms | %.1f ms | %.2fx | %.1f ms | %.1f ms | %.2fx |\n", m.key,
                    int(statements.size()), rows, qint64(lines), e.elapsed * 1000, p.elapsed * 1000,
                    e.elapsed / p.elapsed, e.cpu * 1000, p.cpu * 1000, e.cpu / p.cpu);
        std::fflush(stdout);
    }
    std::printf("| all | | | | %.1f ms | %.1f ms | %.2fx | %.1f ms | %.1f ms | %.2fx |\n", engineTotal.elapsed * 1000,
                plainTotal.elapsed * 1000, engineTotal.elapsed / plainTotal.elapsed, engineTotal.cpu * 1000,
                plainTotal.cpu * 1000, engineTotal.cpu / plainTotal.cpu);
    sqlite3_close(plain);
    return 0;
}
