#pragma once
// Databases of this release that lack tables or columns the windows read,
// as File > Open Database and Compact a Database meet them: how each is made
// from a new user database, and what Open Database names it as lacking.
#include "platform/db/Database.h"
#include "support/OlderLayout.h"
#include "support/TestInstall.h"

#include <QString>

#include <functional>
#include <vector>

namespace kalto::test {

struct ShortLayout {
    const char* what;
    std::function<void(db::Database&)> make;
    QString lacks;
};

inline std::vector<ShortLayout> ShortLayouts()
{
    return {
        {"a plot table of three columns",
         [](db::Database& db) {
             db.dropTable(QStringLiteral("tblPlotData"));
             db.execute(QStringLiteral("CREATE TABLE tblPlotData (PlotID INTEGER PRIMARY KEY, ProjectID INTEGER, "
                                       "PlotNumber VARCHAR(15))"));
             db.dropTable(QStringLiteral("tmpObjectDefinition"));
             db.dropTable(QStringLiteral("tblValidation"));
         },
         QStringLiteral("the columns TMP, PSPRegion, PSPCompartment, PSPCompartmentLetter, PSPInstallation and 202 "
                        "more of the table tblPlotData")},
        {"a project table without StemAnalysis",
         [](db::Database& db) { db.dropColumn(QStringLiteral("tblProjectManager"), QStringLiteral("StemAnalysis")); },
         QStringLiteral("the column StemAnalysis of the table tblProjectManager")},
        {"an older layout without its mineral horizons",
         [](db::Database& db) {
             MakeOlderLayout(db);
             db.dropTable(QStringLiteral("tblMineralHorizons"));
             db.dropTable(QStringLiteral("tblCWDPile"));
             db.dropColumn(QStringLiteral("tblVegLayer"), QStringLiteral("Layer"));
         },
         QStringLiteral("the tables tblCWDPile and tblMineralHorizons and the column Layer of the table tblVegLayer")},
    };
}

// A new user database of the installation made short as `layout` says; its path.
inline QString MakeShortDatabase(const TestInstall& install, const QString& name, const ShortLayout& layout)
{
    const QString file = install.newUserDatabase(name);
    const db::DatabasePtr db = db::Database::open(file);
    layout.make(*db);
    db->close();
    return file;
}

}  // namespace kalto::test
