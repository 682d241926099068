// Long lists, each beside plain SQLite's reading of the same rows, in the
// same run, medians of the runs, at two sizes (a quarter of the plots, then
// all of them), each timed until the list has painted:
//
// - Utilities > Delete Plot (Rename Plot fills the same list) on a file
//   whose project keeps twin pairs (beside each "P1" a "p1 ", as an earlier
//   build left them) among its plots, a fifth of the others ground
//   inspection plots: the list filled as a click on "Long Form" fills it and
//   dropped down, and the list filled as a click on "GIF Form" fills it and
//   dropped down; plain SQLite reads the plot numbers of the kind in the
//   list's order, from the kind's index.
// - The Table Entry Tool's plot list, as the first F4 in the trees' "Plot
//   Number" column reads and drops it (three trees a plot); plain SQLite
//   reads the list's three columns in its order.
// - A drop-down of as many rows as plots (a code and its description)
//   dropped down; plain SQLite reads the same rows from a table.
//
//   bench_long_lists [plots] [repetitions]
//   bench_long_lists 100000 5
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "projects/ProjectEditing.h"
#include "shell/Globals.h"
#include "shell/PlotKeys.h"
#include "shell/ValidationSwitches.h"
#include "tools/TableEntryTool.h"

#include <QApplication>
#include <QElapsedTimer>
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
    readAll(db, "SELECT count(*) FROM sqlite_master");  // the schema read, as the program's connection has it
    const Time t = seconds([&] { readAll(db, sql); });
    sqlite3_close(db);
    return t;
}

// Sees the first painting of an open list (a popup window's), or of the
// widgets inside `within`.
class ListPainted : public QObject {
public:
    explicit ListPainted(QWidget* within = nullptr) : m_within(within) { qApp->installEventFilter(this); }
    ~ListPainted() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (m_within ? m_within->isAncestorOf(widget) : qobject_cast<ui::ListPopup*>(widget->window()) != nullptr)
                m_painted = true;
        }
        return false;
    }
    // Until it has painted, within a bound.
    void wait()
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_painted && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!m_painted) die(nullptr, "nothing painted within 10 s");
    }

private:
    QWidget* m_within;
    bool m_painted = false;
};

// `work`, timed until the list it opens has painted.
Time untilPainted(const std::function<void()>& work)
{
    ListPainted painted;
    return seconds([&] {
        work();
        painted.wait();
    });
}

struct Figures {
    std::vector<Time> longForm, plainLong, ground, plainGround, table, plainTable, codes, plainCodes;
};

Figures measure(const QTemporaryDir& dir, int plots, int repetitions)
{
    const int pairs = plots / 10;
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("lists %1.mdb").arg(plots));
    {
        sqlite3* db = openPlain(path);
        const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
        bench::Exec(db, QStringLiteral("BEGIN"));
        bench::Exec(db, QStringLiteral("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (1, 'North', 0)"));
        bench::Exec(db, n.arg(pairs) + QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) SELECT 1, 'P' || i, 0 FROM n"));
        bench::Exec(db, n.arg(pairs) +
                            QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) SELECT 1, 'p' || i || ' ', 0 FROM n"));
        bench::Exec(db, n.arg(plots - 2 * pairs) + QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) "
                                                                  "SELECT 1, 'Q' || i, CASE WHEN i % 5 = 0 THEN -1 ELSE 0 END FROM n"));
        bench::Exec(db, QStringLiteral("INSERT INTO tblMensuration (PlotID, TreeNUM, DBH, TreeSpp) SELECT p.PlotID, t.i, 20, 'FD' "
                                       "FROM tblPlotData AS p, (SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3) AS t"));
        bench::Exec(db, QStringLiteral("CREATE TABLE Codes (Code VARCHAR(8), Description VARCHAR(80))"));
        bench::Exec(db, n.arg(plots) + QStringLiteral("INSERT INTO Codes SELECT 'C' || i, 'Description of the code number ' || i FROM n"));
        bench::Exec(db, QStringLiteral("COMMIT"));
        sqlite3_close(db);
    }
    gUserDatabase = db::Database::open(path);
    gUserDatabasePath = path;
    // The twins found as an opening finds them.
    ReadKeysStoredOtherwise(*gUserDatabase);
    gCurrentProjectID = 1;
    gCurrentProjectName = QStringLiteral("North");
    gCurrentProjectType = 0;

    const int ground = (plots - 2 * pairs) / 5;
    const int full = plots - ground;
    Figures f;
    for (int r = 0; r < repetitions; ++r) {
        f.plainLong.push_back(
            plainReading(path, "SELECT PlotID, PlotNumber FROM tblPlotData WHERE ProjectID = 1 AND Orlanti = 0 ORDER BY PlotID"));
        f.plainGround.push_back(
            plainReading(path, "SELECT PlotID, PlotNumber FROM tblPlotData WHERE ProjectID = 1 AND Orlanti <> 0 ORDER BY PlotID"));
        {
            frmProjectEditing dialog;
            dialog.setUpPlotMode(frmProjectEditing::Mode::DeletePlot);
            dialog.show();
            f.longForm.push_back(untilPainted([&] {
                dialog.optLongForm()->click();
                dialog.SSDBCombo1()->dropDown();
            }));
            if (dialog.SSDBCombo1()->rows() != full || !dialog.SSDBCombo1()->isDroppedDown()) die(nullptr, "the plots listed");
            dialog.SSDBCombo1()->closeUp();
            f.ground.push_back(untilPainted([&] {
                dialog.optGIF()->click();
                dialog.SSDBCombo1()->dropDown();
            }));
            if (dialog.SSDBCombo1()->rows() != ground || !dialog.SSDBCombo1()->isDroppedDown())
                die(nullptr, "the ground inspection plots listed");
            dialog.SSDBCombo1()->closeUp();
            dialog.hide();
        }

        f.plainTable.push_back(plainReading(
            path, "SELECT PlotNumber, PlotID, Orlanti FROM tblPlotData WHERE ProjectID = 1 ORDER BY PlotNumber, Orlanti, PlotID"));
        {
            tools::frmTable tool;
            tool.resize(1200, 800);
            tool.showTool();
            {
                // The trees shown first, as the user sees them before the F4.
                ListPainted shown(tool.SSDBGrid1(1));
                tool.pickTable(QStringLiteral("Mensuration"));
                shown.wait();
            }
            ui::DataGrid* trees = tool.SSDBGrid1(1);
            trees->setFocus();
            trees->setCol(0);
            f.table.push_back(untilPainted([&] { trees->dropDownCell(); }));
            if (tool.SSDBDropDown1()->rows() != plots || !QApplication::activePopupWidget()) die(nullptr, "the plot list");
            QApplication::activePopupWidget()->hide();
        }

        f.plainCodes.push_back(plainReading(path, "SELECT Code, Description FROM Codes ORDER BY rowid"));
        {
            ui::DataCombo combo;
            combo.setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
            combo.setColumnWidth(0, 734);
            combo.setColumnWidth(1, 2745);
            for (int i = 1; i <= plots; ++i)
                combo.addRow({QStringLiteral("C%1").arg(i), QStringLiteral("Description of the code number %1").arg(i)});
            combo.show();
            f.codes.push_back(untilPainted([&] { combo.dropDown(); }));
            if (!combo.isDroppedDown()) die(nullptr, "the drop-down dropped down");
            combo.closeUp();
        }
    }
    gUserDatabase.reset();
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen unless a display is named (to measure under a desktop's
    // fonts and accessibility bus).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int plots = std::max(100, argc > 1 ? std::atoi(argv[1]) : 100000);
    const int repetitions = std::max(5, argc > 2 ? std::atoi(argv[2]) : 5);

    QTemporaryDir dir;
    if (!dir.isValid()) die(nullptr, "temporary folder");
    qputenv("KALTO5_REGISTRY", dir.filePath(QStringLiteral("registry.ini")).toUtf8());
    registry::RegistryCreateKey(registry::kValidationKey);
    for (const QString& key : ValidationFormKeys(0))
        registry::RegistryWrite(registry::kValidationKey, key, QStringLiteral("0"), registry::kRegSz);
    bench::LinkSystemDatabase(dir);

    for (const int size : {plots / 4, plots}) {
        const Figures f = measure(dir, size, repetitions);
        const QByteArray heading = QStringLiteral("%1 plots (a tenth in twin pairs), %2 trees, until painted")
                                       .arg(size)
                                       .arg(3 * size)
                                       .toUtf8();
        bench::printMillisecondTables(heading.constData(),
                                      {{"Delete Plot: Long Form's list filled and dropped", &f.longForm, &f.plainLong},
                                       {"Delete Plot: GIF Form's list filled and dropped", &f.ground, &f.plainGround},
                                       {"Table Entry Tool: the plot list at the first F4", &f.table, &f.plainTable},
                                       {"a drop-down of as many codes dropped", &f.codes, &f.plainCodes}});
    }
    return 0;
}
