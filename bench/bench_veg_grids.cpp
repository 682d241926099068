// The vegetation form's three grids for one plot, beside plain SQLite on the
// same file in the same run. The database holds 100,000 plots with 30
// species each (3,000,000 species rows under 900,000 layer rows); the plot
// shown has 60 species across all its layers, some with attributes.
//
// The form's figure is the real window's loaders (LoadTreeShrub, LoadHerb,
// LoadMoss) with every cell of the herb and moss grids read, as showing
// them does. The plain figure runs the same three statements through the
// SQLite C API, prepared once, stepping every row. Each figure is the
// median of several runs, in elapsed and in processor time.
//
//   bench_veg_grids [plots] [repetitions]
#include "BenchTiming.h"
#include "forms/vegetation/VegForm.h"
#include "platform/db/Database.h"
#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "BenchDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace kalto;

namespace {

using bench::die;
using bench::median;
using bench::seconds;
using bench::Time;

using Stmt = bench::PlainStatement;
using bench::Exec;

// Steps every row, touching each column as a grid shows it.
qint64 walk(Stmt& statement)
{
    sqlite3_stmt* s = statement.s;
    qint64 sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            sum += sqlite3_column_bytes(s, c);
    sqlite3_reset(s);
    return sum;
}

const char* const kLayers[] = {"1", "2", "3", "A", "4", "5", "B", "6", "7"};

// The plain statements the three grids stand on.
const char* const kPlainPivot =
    "SELECT s.Species,"
    " MAX(CASE WHEN l.Layer = '1' THEN s.Cover END), MAX(CASE WHEN l.Layer = '2' THEN s.Cover END),"
    " MAX(CASE WHEN l.Layer = '3' THEN s.Cover END), MAX(CASE WHEN l.Layer = 'A' THEN s.Cover END),"
    " MAX(CASE WHEN l.Layer = '4' THEN s.Cover END), MAX(CASE WHEN l.Layer = '5' THEN s.Cover END),"
    " MAX(CASE WHEN l.Layer = 'B' THEN s.Cover END),"
    " MAX(EXISTS (SELECT 1 FROM tblVegExtraInfo e WHERE e.VegSpeciesID = s.VegSpeciesID))"
    " FROM tblVegLayer l JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID"
    " WHERE l.PlotID = ?1 AND l.Layer IN ('1', '2', '3', 'A', '4', '5', 'B') GROUP BY s.Species ORDER BY s.Species";
const char* const kPlainLayer = "SELECT VegLayerID FROM tblVegLayer WHERE PlotID = ?1 AND Layer = ?2 ORDER BY VegLayerID LIMIT 1";
const char* const kPlainSpecies =
    "SELECT VegLayerID, VegSpeciesID, Species, Cover,"
    " CASE WHEN EXISTS (SELECT 1 FROM tblVegExtraInfo e WHERE e.VegSpeciesID = tblVegSpecies.VegSpeciesID)"
    " THEN 'Y' ELSE '' END FROM tblVegSpecies WHERE VegLayerID = ?1 ORDER BY Species";

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 31;

    QTemporaryDir dir;
    bench::LinkSystemDatabase(dir);
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("veg.mdb"));

    // The database, written through a plain connection: every plot has its
    // nine layer rows; 3 species in each tree and shrub layer, 5 herbs and
    // 4 mosses make 30. The plot shown (in the middle) has 30 tree and shrub
    // species in two layers each, 20 herbs and 10 mosses; every fifth has
    // an attribute.
    sqlite3* plain = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &plain, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(plain, "open");
    Exec(plain, "PRAGMA foreign_keys = ON; PRAGMA ignore_check_constraints = ON");
    sqlite3_db_config(plain, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    const qint64 shown = plots / 2;
    std::printf("Building %d plots with 30 species each ...\n", plots);
    std::fflush(stdout);
    {
        Exec(plain, "BEGIN");
        Exec(plain, "INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Bench', 0)");
        const qint64 project = sqlite3_last_insert_rowid(plain);
        Stmt plot(plain, "INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (?1, ?2, ?3, 0)");
        Stmt layer(plain, "INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?1, ?2)");
        Stmt species(plain, "INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?1, ?2, ?3)");
        Stmt attribute(plain, "INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?1, 'DS', '1')");
        const auto addSpecies = [&](qint64 layerId, const QByteArray& code, double cover, bool withAttribute) {
            sqlite3_bind_int64(species.s, 1, layerId);
            sqlite3_bind_text(species.s, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(species.s, 3, cover);
            species.run();
            if (withAttribute) {
                sqlite3_bind_int64(attribute.s, 1, sqlite3_last_insert_rowid(plain));
                attribute.run();
            }
        };
        for (qint64 p = 1; p <= plots; ++p) {
            const QByteArray number = QByteArray::number(p);
            sqlite3_bind_int64(plot.s, 1, p);
            sqlite3_bind_int64(plot.s, 2, project);
            sqlite3_bind_text(plot.s, 3, number.constData(), int(number.size()), SQLITE_TRANSIENT);
            plot.run();
            qint64 layerIds[9];
            for (int l = 0; l < 9; ++l) {
                sqlite3_bind_int64(layer.s, 1, p);
                sqlite3_bind_text(layer.s, 2, kLayers[l], -1, SQLITE_STATIC);
                layer.run();
                layerIds[l] = sqlite3_last_insert_rowid(plain);
            }
            if (p == shown) {
                for (int s = 0; s < 30; ++s)
                    for (int k = 0; k < 2; ++k)
                        addSpecies(layerIds[(s + 3 * k) % 7], "TS" + QByteArray::number(100 + s), 5 + s, s % 5 == 0 && k == 0);
                for (int s = 0; s < 20; ++s)
                    addSpecies(layerIds[7], "HB" + QByteArray::number(100 + s), 2 + s, s % 5 == 0);
                for (int s = 0; s < 10; ++s)
                    addSpecies(layerIds[8], "MS" + QByteArray::number(100 + s), 10 + s, s % 5 == 0);
                continue;
            }
            for (int l = 0; l < 7; ++l)
                for (int s = 0; s < 3; ++s)
                    addSpecies(layerIds[l], "SP" + QByteArray::number(l * 3 + s + (p % 50)), 10, false);
            for (int s = 0; s < 5; ++s)
                addSpecies(layerIds[7], "HB" + QByteArray::number(s + p % 40), 3, false);
            for (int s = 0; s < 4; ++s)
                addSpecies(layerIds[8], "MS" + QByteArray::number(s + p % 30), 4, false);
        }
        Exec(plain, "COMMIT");
        Exec(plain, "ANALYZE main");  // the project database's own statistics only
    }

    // The program's side: the form on the plot shown.
    gUserDatabase = db::Database::open(path);
    gUserDatabasePath = path;
    veg::VegForm form;
    form.txtPlotID()->setText(QString::number(shown));
    const auto readGrid = [](ui::DataGrid* grid) {
        qint64 sum = 0;
        for (int r = 0; r < grid->rows(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                sum += grid->cellText(r, c).size();
        return sum;
    };
    const int treeRows = form.grdTreeShrub()->rows();
    const qint64 cells = readGrid(form.grdVeg(1)) + readGrid(form.grdVeg(2));
    if (treeRows != 30 || form.grdVeg(1)->rows() != 20 || form.grdVeg(2)->rows() != 10 || cells == 0) {
        std::fprintf(stderr, "unexpected grids: %d tree and shrub, %d herb, %d moss rows\n", treeRows,
                     form.grdVeg(1)->rows(), form.grdVeg(2)->rows());
        return 1;
    }

    Stmt pivot(plain, kPlainPivot);
    Stmt layerOf(plain, kPlainLayer);
    Stmt speciesOf(plain, kPlainSpecies);
    const auto plainLayer = [&](const char* code) {
        sqlite3_bind_int64(layerOf.s, 1, shown);
        sqlite3_bind_text(layerOf.s, 2, code, -1, SQLITE_STATIC);
        qint64 id = 0;
        if (sqlite3_step(layerOf.s) == SQLITE_ROW)
            id = sqlite3_column_int64(layerOf.s, 0);
        sqlite3_reset(layerOf.s);
        sqlite3_bind_int64(speciesOf.s, 1, id);
        return walk(speciesOf);
    };

    std::vector<Time> engine, plainTimes, treeOnly, plainTree;
    for (int r = 0; r < repetitions; ++r) {
        engine.push_back(seconds([&] {
            form.LoadTreeShrub();
            form.LoadHerb();
            form.LoadMoss();
            readGrid(form.grdVeg(1));
            readGrid(form.grdVeg(2));
        }));
        plainTimes.push_back(seconds([&] {
            sqlite3_bind_int64(pivot.s, 1, shown);
            walk(pivot);
            plainLayer("6");
            plainLayer("7");
        }));
        treeOnly.push_back(seconds([&] { form.LoadTreeShrub(); }));
        plainTree.push_back(seconds([&] {
            sqlite3_bind_int64(pivot.s, 1, shown);
            walk(pivot);
        }));
    }
    const Time e = median(engine), p = median(plainTimes), et = median(treeOnly), pt = median(plainTree);
    for (const bool cpu : {false, true}) {
        const auto ms = [cpu](const Time& t) { return 1000.0 * (cpu ? t.cpu : t.elapsed); };
        std::printf("\n%s\n| %d plots, plot of 60 species | form | plain SQLite | ratio |\n|---|---|---|---|\n",
                    cpu ? "Processor time of every thread:" : "Elapsed time:", plots);
        std::printf("| tree/shrub pivot, herb and moss grids | %.3f ms | %.3f ms | %.1fx |\n", ms(e), ms(p), ms(e) / ms(p));
        std::printf("| tree/shrub pivot alone | %.3f ms | %.3f ms | %.1fx |\n", ms(et), ms(pt), ms(et) / ms(pt));
    }
    std::printf("\nGoal: the three grids under 16 ms: %s\n", e.elapsed < 0.016 ? "met" : "NOT met");
    std::fflush(stdout);
    sqlite3_close_v2(plain);
    gUserDatabase.reset();
    return 0;
}
