/*
 * Turns a database of the current layout into an older one in place. The second list is built from
 * the first when the program starts, and MakeOlderLayout walks it to drop columns, so a column
 * added to either list is dropped as well. What the dropped columns held is lost, apart from the
 * partial-cover flag, which is copied first. A database can go through this once: afterwards the
 * column the copy reads is gone.
 */
#include "support/OlderLayout.h"

namespace kalto::test {

using db::ColumnDef;

const QStringList kCurrentTerrainColumns = {
    QStringLiteral("TerrainSMaterialQualifier"), QStringLiteral("TerrainSMaterialSubtype"),
    QStringLiteral("TerrainUMaterialQualifier"), QStringLiteral("TerrainUMaterialSubtype"),
    QStringLiteral("TerrainSGeo1Qualifier"),     QStringLiteral("TerrainSGeo1Subtype"),
    QStringLiteral("TerrainSGeo1Subclass1"),     QStringLiteral("TerrainSGeo1Subclass2"),
    QStringLiteral("TerrainSGeo1Subclass3"),     QStringLiteral("TerrainSGeo2Qualifier"),
    QStringLiteral("TerrainSGeo2Subtype"),       QStringLiteral("TerrainSGeo2Subclass1"),
    QStringLiteral("TerrainSGeo2Subclass2"),     QStringLiteral("TerrainSGeo2Subclass3"),
    QStringLiteral("TerrainSGeo3Qualifier"),     QStringLiteral("TerrainSGeo3Subtype"),
    QStringLiteral("TerrainSGeo3Subclass1"),     QStringLiteral("TerrainSGeo3Subclass2"),
    QStringLiteral("TerrainSGeo3Subclass3"),     QStringLiteral("TerrainPartialCoverFlag"),
    QStringLiteral("TerrainProcess")};

// Built from kCurrentTerrainColumns, which must stay defined above it: objects at namespace scope
// in one source file are initialised from top to bottom.
const std::vector<std::pair<QString, QString>> kCurrentLayoutOnlyColumns = [] {
    std::vector<std::pair<QString, QString>> columns;
    for (const QString& c : kCurrentTerrainColumns) columns.emplace_back(QStringLiteral("tblPlotData"), c);
    columns.emplace_back(QStringLiteral("tblPlotData"), QStringLiteral("WhaCWDNotes"));
    columns.emplace_back(QStringLiteral("tblMineralHorizons"), QStringLiteral("pHMineral"));
    columns.emplace_back(QStringLiteral("tblProjectManager"), QStringLiteral("TerrainSubTypeList"));
    columns.emplace_back(QStringLiteral("tblProjectManager"), QStringLiteral("TerrainSubTypeListNonGeo"));
    return columns;
}();

void MakeOlderLayout(db::Database& db)
{
    db.addColumn(QStringLiteral("tblPlotData"), ColumnDef(QStringLiteral("TerrainParticalCoverFlag"), QStringLiteral("YESNO")));
    // Must come before the loop below, since TerrainPartialCoverFlag is itself among the terrain
    // columns dropped there.
    db.execute(QStringLiteral("UPDATE tblPlotData SET TerrainParticalCoverFlag = TerrainPartialCoverFlag"));
    for (const auto& [table, column] : kCurrentLayoutOnlyColumns) db.dropColumn(table, column);
    db.execute(QStringLiteral("UPDATE UsysVersion SET Version = 5.001"));
    // The definitions table names fields as text, so dropping the column does not change it; its
    // rows have to be pointed at the old name separately.
    db.execute(QStringLiteral("UPDATE tmpObjectDefinition SET Field = 'TerrainParticalCoverFlag' "
                              "WHERE Field = 'TerrainPartialCoverFlag'"));
}

}  // namespace kalto::test
