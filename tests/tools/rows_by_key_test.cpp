// Every grid of the Table Entry Tool reads the rows it shows by their keys:
// what the engine does to show a row far down a grid stays what a screen
// needs when the project holds four times the plots, each with its rows.
#include "TableEntryFixture.h"

#include "platform/ui/DataGrid.h"
#include "support/QueryPlans.h"
#include "tools/GridDefinitions.h"
#include "tools/TableEntryTool.h"

namespace kalto::test {

namespace {

// The tables of a plot's rows, each given rows with the columns named.
struct ChildTable {
    const char* table;
    const char* columns;
    const char* values;
};
const ChildTable kChildTables[] = {
    {"tblMensuration", "TreeNUM, DBH", "n.i, 20"},
    {"tblTreeAttributesWildlife", "TreeNum", "n.i"},
    {"tblCWDList", "TransectNum, TreeSpp, PieceNumber", "1, 'FD', n.i"},
    {"tblCWDPile", "PileNumber", "n.i"},
    {"tblMineralHorizons", "MinHrzID", "NULL"},
    {"tblOrganicHorizons", "OrgHrzID", "NULL"},
    {"tblWildlifeHabitatList", "WildlifeSpecies", "'M-' || n.i"},
    {"tblWildlifeHabitatUse", "UseSpecies", "'U-' || n.i"},
    {"tblWildlifeManagement", "ManagementSpecies", "'B-' || n.i"},
    {"tblVegLayer", "Layer", "char(64 + n.i)"},
};

class RowsByKey : public TableEntryTest {
protected:
    // `plots` full plots more in project "Alpha", each with three rows of
    // every table of a plot's rows, and two species a layer.
    void grow(int plots)
    {
        const db::DatabasePtr db = open();
        db::Transaction t(*db);
        const qint64 first = db->scalar("SELECT max(PlotID) + 1 FROM tblPlotData").toLongLong();
        db->execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                    "INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) "
                    "SELECT ? + i, 7, 'Q' || (? + i), 0 FROM n",
                    {plots, first, first});
        for (const ChildTable& child : kChildTables)
            db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                                       "INSERT INTO %1 (PlotID, %2) SELECT PlotID, %3 FROM tblPlotData, n "
                                       "WHERE PlotID >= ?")
                            .arg(QLatin1String(child.table), QLatin1String(child.columns), QLatin1String(child.values)),
                        {first});
        db->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2) "
                    "INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) SELECT VegLayerID, 'SP' || n.i, 5 "
                    "FROM tblVegLayer, n WHERE PlotID >= ?",
                    {first});
        t.commit();
    }

    // The engine's steps to show a row far down each grid the choice shows
    // (every key read first); none for a grid of few rows.
    std::vector<qint64> stepsFarDown(tools::frmTable* tool, const QString& choice)
    {
        tool->pickTable(choice);
        std::vector<qint64> steps;
        for (int index = 0; index < 2; ++index) {
            ui::DataGrid* grid = tool->SSDBGrid1(index);
            if (!grid->isVisible() || !grid->isBound() || grid->rows() < 600)
                continue;
            const int far = grid->rows() - 200;
            const StatementSteps counted(*grid->database());
            static_cast<void>(grid->cellValue(far, 0));
            steps.push_back(counted.total());
        }
        return steps;
    }
};

}  // namespace

TEST_F(RowsByKey, EveryGridOfTheToolReadsARowFarDownByItsKey)
{
    grow(700);
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    QStringList choices;
    for (const tools::GridDefinition& def : tools::TableChoices())
        if (def.source.sql.contains(u'?') || def.topSource.sql.contains(u'?'))
            choices << def.choice;
    std::vector<std::vector<qint64>> before;
    for (const QString& choice : choices)
        before.push_back(stepsFarDown(tool, choice));

    grow(2100);  // four times the plots
    for (int i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(choices[i].toStdString());
        const std::vector<qint64> after = stepsFarDown(tool, choices[i]);
        ASSERT_EQ(after.size(), before[size_t(i)].size()) << "the grids read";
        EXPECT_FALSE(after.empty()) << "no grid of many rows";
        for (size_t g = 0; g < after.size(); ++g)
            EXPECT_LE(after[g], before[size_t(i)][g] + before[size_t(i)][g] / 2)
                << "grid " << g << ": the engine's steps grew with the rows, " << before[size_t(i)][g]
                << " for a quarter of them";
    }
}

}  // namespace kalto::test
