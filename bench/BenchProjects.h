/*
 * Fills an open database with linked project data through SQL in one transaction. A recursive
 * counter makes the plots and deals them out to the projects in turn; the tables below are then
 * filled by joining stored rows with a second counter, so a step reads what an earlier one wrote.
 * Layers must therefore come before species, and species before their attributes. Plots name their
 * project by a computed number, not by a lookup, so the database must be one whose new projects
 * get the IDs 1, 2, 3 and on.
 */
#pragma once
// The project data the exchange benchmarks copy.
#include "platform/db/Database.h"

#include <QString>

namespace kalto::bench {

// `projects` projects sharing `plots` plots in turn, each plot with 10 rows
// below it and a tenth of them with a vegetation chain (2 layers, 3 species
// each, an attribute per species).
inline void FillProjects(db::Database& db, int projects, int plots)
{
    db::Transaction tx(db);
    for (int p = 1; p <= projects; ++p)
        db.execute("INSERT INTO tblProjectManager (ProjectName, ProjectType, Agency) VALUES (?, 0, 'Forests')",
                   {QStringLiteral("Project %1").arg(p)});
    // Counts from 1 to `plots`. The first row comes before the test, so 0 would still give one
    // plot.
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                                .arg(plots);
    // With 3 projects, plot 4 goes to project (4 - 1) % 3 + 1 = 1. The one arg call fills only the
    // lowest marker, %1, so the %02d of printf reaches SQLite as written.
    db.execute(numbers +
               QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Zone, SubZone, SiteSeries, "
                              "Elevation, SlopeGradient, Aspect, SiteNotes, Date, UTMZone, UTMNorthing, UTMEasting, "
                              "SiteSurveyor, MoistureRegime, NutrientRegime, TerrainSTexture1, TerrainSMaterial1, "
                              "TerrainSExpression1, TerrainUTexture1, TerrainUMaterial1, TerrainSGeo1, "
                              "TerrainPartialCoverFlag, SoilNotes, VegNotes) "
                              "SELECT (i - 1) % %1 + 1, 'P' || i, CASE WHEN i % 4 = 0 THEN -1 ELSE 0 END, 'IDF', 'dk', "
                              "printf('%02d', i % 9 + 1), i % 2000, i % 90, i % 360, 'Notes of plot ' || i, "
                              "'2004-06-30', 10, 5500000 + i, 600000 + i, 'A. Surveyor', '4', 'C', 'g', 'F', 'v', 's', "
                              "'M', 'R', CASE WHEN i % 3 = 0 THEN -1 ELSE 0 END, 'Soil notes', 'Vegetation notes' "
                              "FROM n")
                   .arg(projects));
    // Runs an insert whose SELECT crosses its source table with k, giving `perPlot` rows for each
    // source row that passes; where the source is tblVegLayer, that means per layer.
    const auto below = [&](const QString& insert, int perPlot) {
        db.execute(QStringLiteral("WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < %1) ")
                       .arg(perPlot) +
                   insert);
    };
    below("INSERT INTO tblMensuration (PlotID, TreeNUM, DBH, TreeSpp, Height) "
          "SELECT PlotID, j, 20.5 + j, 'FD', 15 + j FROM tblPlotData, k",
          3);
    below("INSERT INTO tblTreeAttributesWildlife (PlotID, TreeNum, TreeSpp, DBH) SELECT PlotID, j, 'PL', 30 + j "
          "FROM tblPlotData, k",
          1);
    below("INSERT INTO tblCWDList (PlotID, TreeSpp, Diameter, DecayClass, PieceNumber, TransectNum) "
          "SELECT PlotID, 'CW', 12.5 + j, 2, j, 1 FROM tblPlotData, k",
          2);
    below("INSERT INTO tblCWDPile (PlotID, PileNumber, PileSizeLength) SELECT PlotID, j, 4.5 FROM tblPlotData, k", 1);
    below("INSERT INTO tblMineralHorizons (PlotID, Horizon, DepthUpper, DepthLower) "
          "SELECT PlotID, 'Bm', 10 * j, 10 * j + 10 FROM tblPlotData, k",
          1);
    below("INSERT INTO tblOrganicHorizons (PlotID, Horizon, DepthUpper) SELECT PlotID, 'LF', 3 FROM tblPlotData, k", 1);
    below("INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies, Season) "
          "SELECT PlotID, 'M-ALAL', 'W' FROM tblPlotData, k",
          1);
    // For plot IDs 1 to 100 this picks 10 plots and makes 20 layers, from which the next two
    // statements make 60 species and 60 attributes.
    below("INSERT INTO tblVegLayer (PlotID, Layer) SELECT PlotID, CAST(j AS TEXT) FROM tblPlotData, k "
          "WHERE PlotID % 10 = 0",
          2);
    below("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) "
          "SELECT VegLayerID, CASE j WHEN 1 THEN 'PLI' WHEN 2 THEN 'FDI' ELSE 'ABIELAS' END, 10 * j FROM tblVegLayer, k",
          3);
    db.execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) "
               "SELECT VegSpeciesID, 'V', '1' FROM tblVegSpecies");
    tx.commit();
}

}  // namespace kalto::bench
