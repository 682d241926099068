// Long lists, each beside plain SQLite's reading of the same rows, in the
// same run, medians of the runs:
//
// - Utilities > Delete Plot on an older file whose project keeps twin pairs
//   (beside each "P1" a "p1 ", as an earlier build left them) among its
//   plots, a fifth of the others ground inspection plots: the list filled
//   as a click on "Long Form" fills it, the list dropped down, and the list
//   filled as a click on "GIF Form" fills it; plain SQLite reads the plot
//   numbers of the kind in the list's order, from the kind's index.
// - A drop-down of many rows (a code and its description) dropped down;
//   plain SQLite reads the same rows from a table.
//
//   bench_long_lists [twin pairs] [drop-down rows] [repetitions] [plots]
//   bench_long_lists 10000 100000 5 100000
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "platform/ui/DataCombo.h"
#include "projects/ProjectEditing.h"
#include "shell/Globals.h"
#include "shell/PlotKeys.h"

#include <QApplication>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using bench::die;
using bench::seconds;
using bench::Time;

namespace {

sqlite3* openPlain(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(db, "open");
    return db;
}

// Every row of a statement stepped through, each text read.
void readAll(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) die(db, sql);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) sqlite3_column_text(stmt, c);
    sqlite3_finalize(stmt);
}

Time plainReading(const QString& path, const char* sql)
{
    sqlite3* db = openPlain(path);
    const Time t = seconds([&] { readAll(db, sql); });
    sqlite3_close(db);
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen unless a display is named (to measure under a desktop's
    // fonts and accessibility bus).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int dropRows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    const int repetitions = std::max(5, argc > 3 ? std::atoi(argv[3]) : 5);
    const int plots = std::max(2 * pairs, argc > 4 ? std::atoi(argv[4]) : 10 * pairs);

    QTemporaryDir dir;
    if (!dir.isValid()) die(nullptr, "temporary folder");
    bench::LinkSystemDatabase(dir);
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("twins.mdb"));
    {
        sqlite3* db = openPlain(path);
        const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(pairs);
        bench::Exec(db, QStringLiteral("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (1, 'North', 0)"));
        bench::Exec(db, n + QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) SELECT 1, 'P' || i, 0 FROM n"));
        bench::Exec(db, n + QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) SELECT 1, 'p' || i || ' ', 0 FROM n"));
        bench::Exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) "
                                       "SELECT 1, 'Q' || i, CASE WHEN i % 5 = 0 THEN -1 ELSE 0 END FROM n")
                            .arg(plots - 2 * pairs));
        bench::Exec(db, QStringLiteral("CREATE TABLE Codes (Code VARCHAR(8), Description VARCHAR(80))"));
        bench::Exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT INTO "
                                       "Codes SELECT 'C' || i, 'Description of the code number ' || i FROM n")
                            .arg(dropRows));
        sqlite3_close(db);
    }
    gUserDatabase = db::Database::open(path);
    // The twins found as an opening finds them.
    ReadKeysStoredOtherwise(*gUserDatabase);
    gCurrentProjectID = 1;

    const int ground = (plots - 2 * pairs) / 5;
    const int full = plots - ground;
    std::vector<Time> filled, dropped, plainPlots, filledGround, plainGround, drop, plainCodes;
    for (int r = 0; r < repetitions; ++r) {
        plainPlots.push_back(
            plainReading(path, "SELECT PlotID, PlotNumber FROM tblPlotData WHERE ProjectID = 1 AND Orlanti = 0 ORDER BY PlotID"));
        plainGround.push_back(
            plainReading(path, "SELECT PlotID, PlotNumber FROM tblPlotData WHERE ProjectID = 1 AND Orlanti <> 0 ORDER BY PlotID"));
        frmProjectEditing dialog;
        dialog.setUpPlotMode(frmProjectEditing::Mode::DeletePlot);
        dialog.show();
        filled.push_back(seconds([&] { dialog.optLongForm()->click(); }));
        if (dialog.SSDBCombo1()->rows() != full) die(nullptr, "the plots listed");
        dropped.push_back(seconds([&] { dialog.SSDBCombo1()->dropDown(); }));
        if (!dialog.SSDBCombo1()->isDroppedDown()) die(nullptr, "the list dropped down");
        dialog.SSDBCombo1()->closeUp();
        filledGround.push_back(seconds([&] { dialog.optGIF()->click(); }));
        if (dialog.SSDBCombo1()->rows() != ground) die(nullptr, "the ground inspection plots listed");
        dialog.hide();

        plainCodes.push_back(plainReading(path, "SELECT Code, Description FROM Codes ORDER BY rowid"));
        ui::DataCombo combo;
        combo.setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
        combo.setColumnWidth(0, 734);
        combo.setColumnWidth(1, 2745);
        for (int i = 1; i <= dropRows; ++i)
            combo.addRow({QStringLiteral("C%1").arg(i), QStringLiteral("Description of the code number %1").arg(i)});
        combo.show();
        drop.push_back(seconds([&] { combo.dropDown(); }));
        if (!combo.isDroppedDown()) die(nullptr, "the drop-down dropped down");
        combo.closeUp();
    }
    const QByteArray heading = QStringLiteral("Delete Plot, %1 plots (%2 full, %3 in twin pairs)")
                                   .arg(plots)
                                   .arg(full)
                                   .arg(2 * pairs)
                                   .toUtf8();
    bench::printMillisecondTables(heading.constData(), {{"the list filled (Long Form)", &filled, &plainPlots},
                                                        {"the list dropped down", &dropped, &plainPlots},
                                                        {"the list filled (GIF Form)", &filledGround, &plainGround}});
    const QByteArray codes = QStringLiteral("A drop-down of %1 rows").arg(dropRows).toUtf8();
    bench::printMillisecondTables(codes.constData(), {{"dropped down", &drop, &plainCodes}});
    gUserDatabase.reset();
    return 0;
}
