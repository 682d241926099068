#include "tools/GridDefinitions.h"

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

GridSource PlotLevelSource(const QString& columns)
{
    GridSource source;
    // The plot's key comes along (hidden): the grid writes by it.
    source.sql = QStringLiteral("SELECT ") + columns
        + QStringLiteral(", PlotID FROM tblPlotData WHERE ProjectID = ? AND Orlanti = 0 ORDER BY PlotID");
    source.baseTable = QStringLiteral("tblPlotData");
    source.keyColumn = QStringLiteral("PlotID");
    return source;
}

}  // namespace kalto::tools
