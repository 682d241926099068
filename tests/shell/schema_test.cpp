// The installation databases as the build makes them: the project tables,
// their cascades, the work tables, the field catalogue and the system tables.
#include "platform/db/Database.h"
#include "support/TestInstall.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kalto;
using namespace kalto::db;

namespace {

const QStringList kProjectTables = {
    QStringLiteral("tblProjectManager"), QStringLiteral("tblPlotData"), QStringLiteral("tblVegLayer"),
    QStringLiteral("tblVegSpecies"), QStringLiteral("tblVegExtraInfo"), QStringLiteral("tblOrganicHorizons"),
    QStringLiteral("tblMineralHorizons"), QStringLiteral("tblMensuration"), QStringLiteral("tblTreeAttributesWildlife"),
    QStringLiteral("tblCWDList"), QStringLiteral("tblCWDPile"), QStringLiteral("tblWildlifeHabitatList"),
    QStringLiteral("tblWildlifeHabitatUse"), QStringLiteral("tblWildlifeManagement"), QStringLiteral("tblValidation"),
    QStringLiteral("UsysVersion"), QStringLiteral("tmpObjectDefinition"), QStringLiteral("TmpVeg"),
    QStringLiteral("tmpBramtorExport"), QStringLiteral("TmpEnv"), QStringLiteral("TmpHumus"), QStringLiteral("TmpMineral"),
    QStringLiteral("TmpMensuration"), QStringLiteral("TmpWildLifeTree"), QStringLiteral("TmpCWD2")};

const QStringList kSystemTables = {
    QStringLiteral("USysAllSpecs"), QStringLiteral("USysAllSpecsOLD"), QStringLiteral("USysMapUnitList"),
    QStringLiteral("USysTableOfListsEnv"), QStringLiteral("USysTableOfListsSoil"), QStringLiteral("USysTableOfListsVegAtt"),
    QStringLiteral("USysTableOfListsMen"), QStringLiteral("USysTableOfListsWild"), QStringLiteral("USysWildlifeCode")};

const QStringList kPlotChildren = {
    QStringLiteral("tblVegLayer"), QStringLiteral("tblOrganicHorizons"), QStringLiteral("tblMineralHorizons"),
    QStringLiteral("tblMensuration"), QStringLiteral("tblTreeAttributesWildlife"), QStringLiteral("tblCWDList"),
    QStringLiteral("tblCWDPile"), QStringLiteral("tblWildlifeHabitatList"), QStringLiteral("tblWildlifeHabitatUse"),
    QStringLiteral("tblWildlifeManagement")};

int count(Database& db, const QString& table) { return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(); }

}  // namespace

TEST(Template, HoldsEveryProjectAndWorkTableAndNoSystemTable)
{
    test::TestInstall install;
    auto db = Database::open(install.templatePath());
    const QStringList tables = db->tableNames();
    for (const QString& t : kProjectTables) EXPECT_TRUE(tables.contains(t)) << t.toStdString();
    for (const QString& t : kSystemTables) {
        EXPECT_FALSE(tables.contains(t, Qt::CaseInsensitive)) << "a template table would hide the system's " << t.toStdString();
        EXPECT_TRUE(db->tableExists(t)) << "reached through the attached system database: " << t.toStdString();
    }
    EXPECT_EQ(count(*db, QStringLiteral("tblProjectManager")), 0);
    const auto version = db->query(QStringLiteral("SELECT ShortName, Version FROM UsysVersion"));
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0][0].toString(), QStringLiteral("Kalto"));
    EXPECT_FLOAT_EQ(version[0][1].toFloat(), 5.003f);
}

TEST(Template, EveryTextColumnComparesWithoutRegardToCase)
{
    test::TestInstall install;
    for (const QString& file : {install.templatePath(), install.systemDatabasePath()}) {
        auto db = Database::open(file);
        for (const QString& table : db->tableNames()) {
            for (const FieldInfo& f : db->fields(table)) {
                if (!isTextType(f.type)) continue;
                const char* collation = nullptr;
                ASSERT_EQ(sqlite3_table_column_metadata(db->handle(), "main", table.toUtf8().constData(), f.name.toUtf8().constData(),
                                                        nullptr, &collation, nullptr, nullptr, nullptr),
                          SQLITE_OK);
                EXPECT_STRCASEEQ(collation, "NOCASE") << table.toStdString() << "." << f.name.toStdString();
            }
        }
    }
}

TEST(Template, ColumnsTheProgramReliesOn)
{
    test::TestInstall install;
    auto db = Database::open(install.templatePath());
    struct Case { const char* table; const char* column; int type; int size; };
    const Case cases[] = {
        {"tblProjectManager", "ProjectName", dbText, 20},   {"tblProjectManager", "ProjectType", dbByte, 1},
        {"tblProjectManager", "StemAnalysis", dbBoolean, 1}, {"tblProjectManager", "TerrainSubTypeList", dbMemo, 0},
        {"tblPlotData", "PlotNumber", dbText, 15},          {"tblPlotData", "Orlanti", dbBoolean, 1},
        {"tblPlotData", "SiteSeries2", dbText, 5},          {"tblPlotData", "SiteSeriesRange", dbText, 10},
        {"tblPlotData", "MoistureRegimeSub", dbText, 3},    {"tblPlotData", "MoistureRegimeRange", dbText, 9},
        {"tblPlotData", "MensurationSurveyor", dbText, 30}, {"tblPlotData", "VegSurveyor", dbText, 30},
        {"tblPlotData", "SiteNotes", dbMemo, 0},            {"tblPlotData", "TerrainProcess", dbText, 40},
        {"tblPlotData", "TerrainSGeo3Subclass3", dbText, 2}, {"tblPlotData", "TerrainPartialCoverFlag", dbBoolean, 1},
        {"tblPlotData", "WhaCWDNotes", dbMemo, 0},          {"tblPlotData", "TMP", dbLong, 4},
        {"tblMineralHorizons", "pHMineral", dbSingle, 4},   {"tblValidation", "Form", dbText, -1},
        {"tmpObjectDefinition", "Field", dbText, -1},       {"UsysVersion", "Version", dbSingle, 4},
    };
    for (const Case& c : cases) {
        const auto f = db->field(QString::fromLatin1(c.table), QString::fromLatin1(c.column));
        ASSERT_TRUE(f) << c.table << "." << c.column;
        EXPECT_EQ(f->type, c.type) << c.table << "." << c.column;
        if (c.size >= 0) {
            EXPECT_EQ(f->size, c.size) << c.table << "." << c.column;
        }
    }
    EXPECT_FALSE(db->field(QStringLiteral("tblPlotData"), QStringLiteral("TerrainParticalCoverFlag")));
    EXPECT_FALSE(db->field(QStringLiteral("tblPlotData"), QStringLiteral("TmpSoilNotes")));
    for (const char* keyed : {"tblPlotData", "tblVegExtraInfo", "tblCWDPile", "tblValidation"}) {
        const auto fields = db->fields(QString::fromLatin1(keyed));
        EXPECT_TRUE(std::any_of(fields.begin(), fields.end(), [](const FieldInfo& f) { return f.autoIncrement; }))
            << keyed << " has an autonumber key";
    }
}

TEST(Template, FieldCatalogueNamesRealColumns)
{
    test::TestInstall install;
    auto db = Database::open(install.templatePath());
    const auto rows = db->query(QStringLiteral("SELECT Form, \"Table\", Field, Type FROM tmpObjectDefinition"));
    ASSERT_GT(rows.size(), 100u);
    QSet<QString> forms;
    for (const Row& r : rows) {
        forms.insert(r[0].toString());
        EXPECT_TRUE(db->field(r[1].toString(), r[2].toString())) << r[1].toString().toStdString() << "." << r[2].toString().toStdString();
    }
    for (const char* form : {"Site", "Soil", "Vegetation", "Mensuration", "TreeAttributes", "CWD", "Wildlife"})
        EXPECT_TRUE(forms.contains(QString::fromLatin1(form))) << form;
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Type FROM tmpObjectDefinition WHERE Field = 'TerrainPartialCoverFlag'")).toString(),
              QStringLiteral("Yes/No"));
}

class Cascades : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = install.openNewUserDatabase();
        db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Cascade', 0)"));
        const qint64 project = db->lastInsertId();
        for (int p = 0; p < 2; ++p) {
            db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, 0)"),
                        {project, QStringLiteral("ABC%1").arg(p)});
            plots.push_back(db->lastInsertId());
            for (const QString& child : kPlotChildren)
                db->execute(QStringLiteral("INSERT INTO %1 (PlotID) VALUES (?)").arg(child), {plots.back()});
            const qint64 layer = db->scalar(QStringLiteral("SELECT VegLayerID FROM tblVegLayer WHERE PlotID = ?"), {plots.back()}).toLongLong();
            db->execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, 'Fd', 5)"), {layer});
            db->execute(QStringLiteral("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, 'A', '1')"),
                        {db->lastInsertId()});
        }
    }
    test::TestInstall install;
    DatabasePtr db;
    std::vector<qint64> plots;
};

TEST_F(Cascades, DeletingAPlotRemovesEveryDependentRow)
{
    db->execute(QStringLiteral("DELETE FROM tblPlotData WHERE PlotID = ?"), {plots[0]});
    for (const QString& child : kPlotChildren) EXPECT_EQ(count(*db, child), 1) << child.toStdString();
    EXPECT_EQ(count(*db, QStringLiteral("tblVegSpecies")), 1);
    EXPECT_EQ(count(*db, QStringLiteral("tblVegExtraInfo")), 1);
}

TEST_F(Cascades, DeletingALayerRemovesItsSpeciesAndTheirAttributes)
{
    db->execute(QStringLiteral("DELETE FROM tblVegLayer WHERE PlotID = ?"), {plots[1]});
    EXPECT_EQ(count(*db, QStringLiteral("tblVegSpecies")), 1);
    EXPECT_EQ(count(*db, QStringLiteral("tblVegExtraInfo")), 1);
    EXPECT_EQ(count(*db, QStringLiteral("tblMensuration")), 2);
}

TEST_F(Cascades, ChildRowsNeedAnExistingParent)
{
    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO tblMensuration (PlotID) VALUES (99999)")), DbError);
    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species) VALUES (99999, 'Fd')")), DbError);
}

TEST_F(Cascades, NamesAndValuesMatchWithoutRegardToCase)
{
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM tblplotdata WHERE plotnumber = ?"), {QStringLiteral("abc0")}).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT PlotId FROM tblPlotData WHERE PlotNumber = 'abc1'")).toLongLong(), plots[1]);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE PlotNumber < 'abc1'")).toInt(), 1)
        << "ordering ignores case too";
}

TEST(SystemDatabase, HoldsTheNineSystemTables)
{
    test::TestInstall install;
    auto sys = Database::open(install.systemDatabasePath());
    const QStringList tables = sys->tableNames();
    for (const QString& t : kSystemTables) EXPECT_TRUE(tables.contains(t)) << t.toStdString();
    for (const char* col : {"Code", "LatinName", "CommonName", "Lifeform", "UserAdded"})
        EXPECT_TRUE(sys->field(QStringLiteral("USysAllSpecs"), QString::fromLatin1(col))) << col;
    for (const char* col : {"OldCode", "NewCode", "ScientificName", "CommonName"})
        EXPECT_TRUE(sys->field(QStringLiteral("USysAllSpecsOLD"), QString::fromLatin1(col))) << col;
    for (const char* col : {"WildCode", "ComName", "SciName"})
        EXPECT_TRUE(sys->field(QStringLiteral("USysWildlifeCode"), QString::fromLatin1(col))) << col;
}

TEST(OlderLayouts, TemplatesCarryTheirVersionRecords)
{
    test::TestInstall install;
    struct Case { const char* file; int version; int beta; };
    for (const Case& c : {Case{"Template3.mdb", 3, 10}, Case{"Template4.mdb", 4, 1}}) {
        auto db = Database::open(install.systemFolder() + QString::fromLatin1(c.file));
        const auto rows = db->query(QStringLiteral("SELECT ShortName, Version, Beta FROM UsysVersion"));
        ASSERT_EQ(rows.size(), 1u) << c.file;
        EXPECT_EQ(rows[0][0].toString(), QStringLiteral("KALTO"));
        EXPECT_EQ(rows[0][1].toInt(), c.version);
        EXPECT_EQ(rows[0][2].toInt(), c.beta);
    }
}
