#include "tools/GridDefinitions.h"

#include "platform/db/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace kalto::tools {

const QStringList& ChooserEntries()
{
    static const QStringList entries{
        QStringLiteral("Site"),
        QStringLiteral("Soil"),
        QStringLiteral("Mineral Horizons"),
        QStringLiteral("Organic Horizons"),
        QStringLiteral("Mensuration"),
        QStringLiteral("Tree Attributes for Wildlife"),
        QStringLiteral("Vegetation"),
        QStringLiteral("Wildlife"),
        QStringLiteral("Wildlife Use"),
        QStringLiteral("Wildlife Management"),
        QStringLiteral("CWD"),
        QStringLiteral("CWD Pile"),
        QStringLiteral("System tables"),
        QStringLiteral("Provincal Species List"),
        QStringLiteral("Map Unit List"),
        QStringLiteral("Table Of Lists Environment"),
        QStringLiteral("Table Of Lists Mensuration"),
        QStringLiteral("Table Of Lists Soil"),
        QStringLiteral("Table Of Lists Vegetation Attributes"),
        QStringLiteral("Table Of Lists Wildlife Habitat"),
        QStringLiteral("Wildlife Species Codes"),
    };
    return entries;
}

const std::vector<GridDefinition>& TableChoices()
{
    static const std::vector<GridDefinition> list = [] {
        std::vector<GridDefinition> all;
        AddSiteAndSoilGrids(all);
        AddTreeAndDebrisGrids(all);
        AddVegetationGrid(all);
        AddWildlifeGrids(all);
        AddSystemTableGrids(all);
        return all;
    }();
    return list;
}

const GridDefinition* FindTableChoice(const QString& choice)
{
    for (const GridDefinition& def : TableChoices())
        if (def.choice == choice)
            return &def;
    return nullptr;
}

namespace {

const QString kFullPlotsOfProject = QStringLiteral("tblPlotData.ProjectID = ? AND tblPlotData.Orlanti = 0");

// Steps a statement to its end, handing each row on.
template <typename Row>
void stepAll(const db::Database& database, sqlite3_stmt* stmt, const QString& sql, Row&& row)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row();
    if (rc != SQLITE_DONE)
        database.fail(rc, sql);
}

}  // namespace

GridSource PlotLevelSource(const QString& columns)
{
    GridSource source;
    // The plot's key comes along (hidden): the grid writes by it.
    source.sql = QStringLiteral("SELECT ") + columns + QStringLiteral(", PlotID FROM tblPlotData WHERE ")
        + kFullPlotsOfProject + QStringLiteral(" ORDER BY PlotID");
    source.baseTable = QStringLiteral("tblPlotData");
    source.keyColumn = QStringLiteral("PlotID");
    return source;
}

GridSource PlotChildSource(const QString& select, const QString& table, const QString& key, const QString& order)
{
    const QString qualifiedKey = table + QLatin1Char('.') + key;
    const QString then = order.isEmpty() ? qualifiedKey : order + QStringLiteral(", ") + qualifiedKey;
    GridSource source;
    source.sql = QStringLiteral("SELECT ") + select + QStringLiteral(" FROM tblPlotData INNER JOIN ") + table
        + QStringLiteral(" ON tblPlotData.PlotID = ") + table + QStringLiteral(".PlotID WHERE ") + kFullPlotsOfProject
        + QStringLiteral(" ORDER BY tblPlotData.PlotID, ") + then;
    source.baseTable = table;
    source.keyColumn = key;
    // The same keys in the same order without the join, which would search
    // the child rows once per plot: the project's full plots and the child
    // rows in their grid order each come from one index in plot order, and
    // are matched here. A stretch of keys is the rows of a stretch of plots,
    // so the next goes on after the last plot read.
    const QString plotsSql = QStringLiteral("SELECT PlotID FROM tblPlotData WHERE ") + kFullPlotsOfProject
        + QStringLiteral(" AND PlotID > ? ORDER BY PlotID LIMIT ?");
    const QString childrenSql = QStringLiteral("SELECT ") + qualifiedKey + QStringLiteral(", ") + table
        + QStringLiteral(".PlotID FROM ") + table + QStringLiteral(" WHERE ") + table + QStringLiteral(".PlotID > ? AND ")
        + table + QStringLiteral(".PlotID <= ? ORDER BY ") + table + QStringLiteral(".PlotID, ") + then;
    source.readKeys = [plotsSql, childrenSql](const db::Database& database, const QVariantList& params,
                                              std::optional<qint64> from, int wanted) {
        ui::KeySlice slice;
        slice.last = false;
        qint64 after = from.value_or(std::numeric_limits<qint64>::min());
        // Plots a stretch at a time (all that are left when all are wanted)
        // until enough rows are found; a plot may have none.
        int plotsAsked = wanted > 0 ? std::max(wanted / 2, 1) : -1;
        while (!slice.last && (wanted <= 0 || slice.keys.size() < size_t(wanted))) {
            std::vector<qint64> plots;
            {
                auto stmt = database.prepare(plotsSql);
                database.bindAll(stmt.get(), QVariantList(params) << after << plotsAsked);
                stepAll(database, stmt.get(), plotsSql, [&] { plots.push_back(sqlite3_column_int64(stmt.get(), 0)); });
            }
            slice.last = plotsAsked < 0 || plots.size() < size_t(plotsAsked);
            if (plots.empty())
                break;
            const qint64 through = slice.last ? std::numeric_limits<qint64>::max() : plots.back();
            slice.keys.reserve(slice.keys.size() + plots.size() * 2);  // room for a few rows a plot; untouched room costs nothing
            auto stmt = database.prepare(childrenSql);
            database.bindAll(stmt.get(), {after, through});
            size_t plot = 0;
            stepAll(database, stmt.get(), childrenSql, [&] {
                // Only a whole number equals a plot's key in the join (the
                // table's key, its integer primary key, is never Null).
                if (sqlite3_column_type(stmt.get(), 1) != SQLITE_INTEGER)
                    return;
                const qint64 parent = sqlite3_column_int64(stmt.get(), 1);
                while (plot < plots.size() && plots[plot] < parent)
                    ++plot;
                if (plot < plots.size() && plots[plot] == parent)
                    slice.keys.push_back(sqlite3_column_int64(stmt.get(), 0));
            });
            after = plots.back();
            if (plotsAsked > 0)
                plotsAsked = std::min(plotsAsked * 4, 1 << 16);
        }
        slice.next = after;
        return slice;
    };
    return source;
}

}  // namespace kalto::tools
