// The Table Entry Tool's vegetation and code-list choices, beside plain
// SQLite on the same file in the same run: the "Vegetation" choice to its
// first screen over a project of 100,000 species rows (beside the same
// INSERT ... SELECT into a TEMP table and the grid's ordered key SELECT), the
// write-back of 100 edited covers (beside 100 one-row UPDATEs in one
// transaction), and "Provincal Species List" to its first screen (beside
// its key SELECT and one screen of rows; a bare grid bound to the same
// table shows the floor any window with a grid has). Medians of several runs.
//
//   bench_table_entry_veg [plots] [repetitions]
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "platform/db/Database.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/ValidationSwitches.h"
#include "tools/GridDefinitions.h"
#include "tools/TableEntryTool.h"
#include "tools/VegWorkTable.h"

#include <QApplication>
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

// Bounds both readers below, so the tool and plain SQLite are charged for the same number of whole
// rows.
constexpr int kScreenRows = 30;
// Also the count of layers per plot, since the build adds one species to each layer. It indexes
// kLayers, so it must not exceed that array's five entries. With the default 20000 plots it gives
// 100000 species rows.
constexpr int kSpeciesPerPlot = 5;
constexpr int kEdited = 100;

using Stmt = bench::PlainStatement;
using bench::Exec;

// Steps every row, reading the first column (the key); the first screen's
// rows whole.
qint64 keysAndScreen(Stmt& statement)
{
    sqlite3_stmt* s = statement.s;
    qint64 sum = 0;
    int row = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        sum += sqlite3_column_int64(s, 0);
        // The post-increment lets rows 0 to 29 be read whole; from row 30 on only the key is
        // taken, yet stepping goes on to the end because the grid's order needs every key.
        if (row++ < kScreenRows)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                sum += sqlite3_column_bytes(s, c);
    }
    // The callers keep one prepared statement for all repetitions; without the reset it would stay
    // at its end and hold its state into the next run.
    sqlite3_reset(s);
    return sum;
}

// Asks for the text of each cell on the first screen, so a timed pick includes producing the
// values and not just binding the grid. A list shorter than a screen ends at its last row.
qint64 readScreen(const ui::DataGrid* grid)
{
    qint64 sum = 0;
    for (int r = 0; r < grid->rows() && r < kScreenRows; ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            sum += grid->cellText(r, c).size();
    return sum;
}

// One code for each species of a plot. The CASE in kPlainFill turns them into A1, B1, C, D and
// Total_B, so the fill's mapping is exercised by numbered layers and by a lettered total.
const char* const kLayers[] = {"1", "4", "6", "7", "B"};

// The fill as plain SQLite runs it: the same INSERT ... SELECT.
const char* const kPlainFill =
    "INSERT INTO temp.PlainVeg (ProjectName, PlotID, PlotNumber, Layer, Species, Cover, VegSpeciesID) "
    "SELECT m.ProjectName, p.PlotID, p.PlotNumber, CASE l.Layer WHEN '1' THEN 'A1' WHEN '2' THEN 'A2' "
    "WHEN '3' THEN 'A3' WHEN 'A' THEN 'Total_A' WHEN '4' THEN 'B1' WHEN '5' THEN 'B2' WHEN 'B' THEN 'Total_B' "
    "WHEN '6' THEN 'C' WHEN '7' THEN 'D' ELSE l.Layer END, s.Species, s.Cover, s.VegSpeciesID "
    "FROM tblProjectManager m INNER JOIN tblPlotData p ON m.ProjectID = p.ProjectID "
    "INNER JOIN tblVegLayer l ON l.PlotID = p.PlotID INNER JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID "
    "WHERE p.ProjectID = ?1 AND coalesce(p.Orlanti, 0) = 0";

}  // namespace

int main(int argc, char** argv)
{
    const int plots = argc > 1 ? std::atoi(argv[1]) : 20000;
    // Fewer than five repetitions are raised to five, so an argument of 2, or one that is not a
    // number, still gives a median of five runs.
    const int repetitions = argc > 2 ? std::max(5, std::atoi(argv[2])) : 7;
    // Qt chooses its platform while QApplication is constructed, so this must come before it; the
    // bench then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("KALTO5_REGISTRY", dir.filePath(QStringLiteral("registry.ini")).toUtf8());
    registry::RegistryCreateKey(registry::kValidationKey);
    for (const QString& key : ValidationFormKeys(0))
        registry::RegistryWrite(registry::kValidationKey, key, QStringLiteral("0"), registry::kRegSz);

    bench::LinkSystemDatabase(dir);
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("veg.mdb"));
    sqlite3* plain = bench::OpenPlain(path, SQLITE_OPEN_READWRITE);
    std::printf("Building %d plots with %d species each ...\n", plots, kSpeciesPerPlot);
    std::fflush(stdout);
    qint64 project = 0;
    {
        // One transaction for the whole build; otherwise SQLite would commit each inserted row by
        // itself.
        Exec(plain, "BEGIN");
        Exec(plain, "INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Bench', 0)");
        project = sqlite3_last_insert_rowid(plain);
        Stmt plot(plain, "INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (?1, ?2, ?3, 0)");
        Stmt layer(plain, "INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?1, ?2)");
        Stmt species(plain, "INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?1, ?2, 10)");
        // The plot keys are given as 1 to plots rather than left to SQLite, so the layer rows can
        // name their plot without asking for it.
        for (qint64 p = 1; p <= plots; ++p) {
            const QByteArray number = "P" + QByteArray::number(p);
            sqlite3_bind_int64(plot.s, 1, p);
            sqlite3_bind_int64(plot.s, 2, project);
            sqlite3_bind_text(plot.s, 3, number.constData(), int(number.size()), SQLITE_TRANSIENT);
            plot.run();
            for (int l = 0; l < kSpeciesPerPlot; ++l) {
                sqlite3_bind_int64(layer.s, 1, p);
                sqlite3_bind_text(layer.s, 2, kLayers[l], -1, SQLITE_STATIC);
                layer.run();
                // Spreads the codes over the plots: plot 41 with l = 2 gives 2 + 41 % 40 = 3, so
                // SP3. The numbers run from 0 to 43, and the five codes within a plot differ.
                const QByteArray code = "SP" + QByteArray::number(l + p % 40);
                // This is the key of the layer row just inserted. It has to be bound before the
                // species row runs, as that insert replaces the connection's last row id.
                sqlite3_bind_int64(species.s, 1, sqlite3_last_insert_rowid(plain));
                sqlite3_bind_text(species.s, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
                species.run();
            }
        }
        // The tool reads through its own connection, which sees these rows only once they are
        // committed.
        Exec(plain, "COMMIT");
        Exec(plain, "ANALYZE main");  // the project database's own statistics only
        // A TEMP table belongs to the connection that made it, so the plain side's copy stays
        // apart from the tool's TableEntryVeg. It must exist before the statements below that name
        // it are prepared.
        Exec(plain, "CREATE TEMP TABLE PlainVeg (RowKey INTEGER PRIMARY KEY, ProjectName, PlotID, PlotNumber, Layer, "
                    "Species, Cover, VegSpeciesID)");
    }

    gUserDatabase = db::Database::open(path);
    gUserDatabasePath = path;
    gCurrentProjectID = project;
    gCurrentProjectName = QStringLiteral("Bench");
    gCurrentProjectType = 0;
    // Set before the tool is made and picks any table; the timed write-back further down calls the
    // same function directly.
    tools::frmTable::vegetationWriteBackHook() = tools::WriteBackVegetationRows;
    auto* tool = new tools::frmTable();
    tool->resize(1200, 800);
    tool->showTool();

    Stmt emptyPlain(plain, "DELETE FROM temp.PlainVeg");
    Stmt fillPlain(plain, kPlainFill);
    Stmt gridKeys(plain, "SELECT RowKey, PlotNumber, PlotID, Layer, Species, Cover FROM temp.PlainVeg ORDER BY PlotID, Layer");
    Stmt update(plain, "UPDATE tblVegSpecies SET Cover = ?1 WHERE VegSpeciesID = ?2");
    Stmt listKeys(plain, "SELECT * FROM USysAllSpecs ORDER BY ID");
    std::vector<Time> veg, plainVeg, writeBack, plainWrite, species, plainSpecies, bareGrid;
    // The floor of any window that shows the list in a grid: a bare grid
    // bound to the same table, to its first screen.
    ui::DataGrid bare;
    bare.resize(1200, 600);
    bare.show();
    ui::RecordSource speciesSource;
    speciesSource.database = gUserDatabase;
    speciesSource.baseTable = QStringLiteral("USysAllSpecs");
    // Collects something from each read so that the work has a use; it is printed at the end.
    qint64 sink = 0;
    for (int r = 0; r < repetitions; ++r) {
        veg.push_back(seconds([&] {
            tool->pickTable(QStringLiteral("Vegetation"));
            sink += readScreen(tool->SSDBGrid1(1));
        }));
        plainVeg.push_back(seconds([&] {
            // Emptying and refilling share one transaction. Without the delete, each repetition
            // would add another full set of rows to the table.
            Exec(plain, "BEGIN");
            emptyPlain.run();
            sqlite3_bind_int64(fillPlain.s, 1, project);
            fillPlain.run();
            Exec(plain, "COMMIT");
            sink += keysAndScreen(gridKeys);
        }));

        // 100 covers edited as the grid writes them (one row each), then stored.
        const auto rows = gUserDatabase->query(
            QStringLiteral("SELECT RowKey, VegSpeciesID FROM temp.TableEntryVeg ORDER BY RowKey LIMIT %1 OFFSET %2")
                .arg(kEdited)
                .arg(r * 97 % 1000));
        // Done outside the timing, so only the storing is measured. The block of rows moves with
        // r: it starts at offset 0, then 97, then 194, and the cover 20 + r differs from the 10
        // the build stored.
        for (const db::Row& row : rows)
            gUserDatabase->execute(QStringLiteral("UPDATE temp.TableEntryVeg SET Cover = ? WHERE RowKey = ?"),
                                   {QString::number(20 + r), row[0]});
        writeBack.push_back(seconds([&] {
            if (!tools::WriteBackVegetationRows(*tool))
                die(nullptr, "the write-back");
        }));
        plainWrite.push_back(seconds([&] {
            Exec(plain, "BEGIN");
            // Updates the same species rows the tool has just stored, with another value: in
            // repetition 2 the tool writes 22 and this writes 42, so both sides change the data.
            for (const db::Row& row : rows) {
                sqlite3_bind_int(update.s, 1, 40 + r);
                sqlite3_bind_int64(update.s, 2, row[1].toLongLong());
                update.run();
            }
            Exec(plain, "COMMIT");
        }));

        // Leaves the tool on another table, so the next repetition's "Vegetation" pick is again a
        // change of choice. This list is read from grid 0, the vegetation rows from grid 1.
        species.push_back(seconds([&] {
            tool->pickTable(QStringLiteral("Provincal Species List"));
            sink += readScreen(tool->SSDBGrid1(0));
        }));
        plainSpecies.push_back(seconds([&] { sink += keysAndScreen(listKeys); }));
        bareGrid.push_back(seconds([&] {
            bare.setRecordSource(speciesSource);
            sink += readScreen(&bare);
        }));
    }
    // Asked through the tool's connection, since its TEMP table is visible there alone. The count
    // must be plots times five, which shows that the timed fill was complete.
    const int vegRows = gUserDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM temp.TableEntryVeg")).toInt();
    if (vegRows != plots * kSpeciesPerPlot || tool->SSDBGrid1(0)->rows() == 0) {
        std::fprintf(stderr, "unexpected grids: %d vegetation rows\n", vegRows);
        return 1;
    }

    bench::printMillisecondTables(qPrintable(QStringLiteral("%1 species rows").arg(vegRows)), {
        {"picking \"Vegetation\" to its first screen", &veg, &plainVeg},
        {"the write-back of 100 edited rows", &writeBack, &plainWrite},
        {"picking \"Provincal Species List\" to its first screen", &species, &plainSpecies},
        {"a bare grid bound to that list, to its first screen (the floor)", &bareGrid, &plainSpecies},
    });
    std::printf("\n(%lld)\n", sink % 7);
    std::fflush(stdout);
    delete tool;
    // The statements prepared above still exist here. sqlite3_close_v2 accepts that and puts off
    // the real closing until they are finalized, where sqlite3_close would refuse with
    // SQLITE_BUSY.
    sqlite3_close_v2(plain);
    gUserDatabase.reset();
    return 0;
}
