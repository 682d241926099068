// A crew's steps over a project of many plots, through the windows' own
// code (the Site form on the main window, the Table Entry Tool), each beside
// the least plain SQLite work for what the step shows, in the same run,
// medians of the runs, elapsed and processor time:
//
// - the project's plots opened again after a walk (as opening the project
//   does) and the Site form showing its first plot: plain SQLite reads the
//   full plots' keys from their index and the first plot's row;
// - the first '>' after that: plain SQLite reads the next plot's row;
// - 200 '>' in a row: plain SQLite reads the 200 rows by key;
// - '>|' to the last plot: plain SQLite reads the last plot's row;
// - Find of a plot number: plain SQLite finds the plot by its number and
//   reads its row;
// - the Table Entry Tool shown again ("&Table Entry Tool") after the Site
//   form moved through plots: plain SQLite reads the full plots' keys.
//
//   bench_plot_steps [plots] [repetitions]
//   bench_plot_steps 100000 5
#include "BenchDatabase.h"
#include "BenchProjects.h"
#include "BenchTiming.h"
#include "forms/PlotForm.h"
#include "forms/site/SiteForm.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "projects/ProjectPlots.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/ValidationSwitches.h"
#include "tools/TableEntryTool.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using bench::die;
using bench::seconds;
using bench::Time;

namespace {

using Stmt = bench::PlainStatement;

// Every column of one plot's row, each read as text.
qint64 plainRow(sqlite3* db, qint64 plotId)
{
    Stmt s(db, QStringLiteral("SELECT * FROM tblPlotData WHERE PlotID = ?1"));
    sqlite3_bind_int64(s.s, 1, plotId);
    qint64 bytes = 0;
    if (sqlite3_step(s.s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s.s); ++c)
            bytes += (sqlite3_column_text(s.s, c) != nullptr) + sqlite3_column_bytes(s.s, c);
    return bytes;
}

// The project's full plots' keys, in their order, from their index.
std::vector<qint64> plainKeys(sqlite3* db, qint64 project)
{
    Stmt s(db, QStringLiteral("SELECT PlotID FROM tblPlotData WHERE ProjectID = ?1 AND Orlanti = 0 ORDER BY PlotID"));
    sqlite3_bind_int64(s.s, 1, project);
    std::vector<qint64> keys;
    while (sqlite3_step(s.s) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(s.s, 0));
    return keys;
}

void click(QPushButton* button)
{
    button->click();
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    const int plots = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    const int repetitions = std::max(5, argc > 2 ? std::atoi(argv[2]) : 5);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        die(nullptr, "temporary folder");
    qputenv("KALTO5_REGISTRY", dir.filePath(QStringLiteral("registry.ini")).toUtf8());
    registry::RegistryCreateKey(registry::kValidationKey);
    for (const QString& key : ValidationFormKeys(0))
        registry::RegistryWrite(registry::kValidationKey, key, QStringLiteral("0"), registry::kRegSz);

    const QString systemPath = bench::LinkSystemDatabase(dir);
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("steps.mdb"));
    std::printf("Building %d plots (a quarter of them ground inspection plots) ...\n", plots);
    std::fflush(stdout);
    {
        const db::DatabasePtr db = db::Database::open(path);
        bench::FillProjects(*db, 1, plots);
    }
    sqlite3* plain = bench::OpenPlain(path, SQLITE_OPEN_READWRITE);
    const qint64 project = 1;

    gSystemDatabase = db::Database::open(systemPath);
    LoadSiteLists();
    gUserDatabase = db::Database::open(path);
    gUserDatabasePath = path;
    gCurrentProjectID = project;
    gCurrentProjectName = QStringLiteral("Project 1");
    gCurrentProjectType = 0;
    gFullPlots = OpenFullPlots(gUserDatabase, project);
    gFullPlotCount = gFullPlots->recordCount();
    gFullPlots->moveFirst();

    auto main = std::make_unique<MdiForm>();
    main->resize(1200, 800);
    main->show();
    mainWindowTargets().showTableEntryTool = [] { tools::TableEntryTool()->showTool(); };
    site::RegisterSiteForm();
    if (!OpenPlotForm(QStringLiteral("frmSite1")))
        die(nullptr, "the Site form");
    auto* form = qobject_cast<site::SiteForm*>(LoadedPlotForm(QStringLiteral("frmSite1")));
    if (!form)
        die(nullptr, "the Site form");
    QCoreApplication::processEvents();
    // A walk first, as a crew's session has one: the plots are then read
    // with the fields the form showed.
    for (int i = 0; i < 3; ++i)
        click(form->cmdMoveNext());

    const std::vector<qint64> keys = plainKeys(plain, project);
    const QString last = QStringLiteral("   Plot %1 of %1").arg(keys.size());
    const QString found = QStringLiteral("P%1").arg(plots / 2 - 1);
    qint64 sink = 0;
    std::vector<Time> opened, plainOpened, next, plainNext, walk, plainWalk, toLast, plainLast, find, plainFind, tool,
        plainTool;
    for (int r = 0; r < repetitions; ++r) {
        // Opening the project again (Main Menu, then the project list) after
        // a walk: its plots, then the Site form on the first of them.
        opened.push_back(seconds([&] {
            gFullPlots = OpenFullPlots(gUserDatabase, project);
            gFullPlotCount = gFullPlots->recordCount();
            gFullPlots->moveFirst();
            form->ReadGlobalRec();
        }));
        if (form->lblDataNavigator()->text() != QStringLiteral("   Plot 1 of %1").arg(keys.size()))
            die(nullptr, "the first plot shown");
        plainOpened.push_back(seconds([&] {
            const std::vector<qint64> k = plainKeys(plain, project);
            sink += qint64(k.size()) + plainRow(plain, k.front());
        }));

        next.push_back(seconds([&] { click(form->cmdMoveNext()); }));
        if (form->lblDataNavigator()->text() != QStringLiteral("   Plot 2 of %1").arg(keys.size()))
            die(nullptr, "the second plot shown");
        plainNext.push_back(seconds([&] { sink += plainRow(plain, keys[1]); }));

        walk.push_back(seconds([&] {
            for (int i = 0; i < 200; ++i)
                click(form->cmdMoveNext());
        }));
        if (form->lblDataNavigator()->text() != QStringLiteral("   Plot 202 of %1").arg(keys.size()))
            die(nullptr, "the plot walked to");
        plainWalk.push_back(seconds([&] {
            for (size_t i = 2; i < 202; ++i)
                sink += plainRow(plain, keys[i]);
        }));

        toLast.push_back(seconds([&] { click(form->cmdMoveLast()); }));
        if (form->lblDataNavigator()->text() != last)
            die(nullptr, "the last plot shown");
        plainLast.push_back(seconds([&] { sink += plainRow(plain, keys.back()); }));

        find.push_back(seconds([&] {
            ui::TestScript script;
            script.answerInput(found);
            click(form->cmdFind());
        }));
        if (form->Text1(23)->text() != found)
            die(nullptr, "the plot found");
        plainFind.push_back(seconds([&] {
            Stmt s(plain, QStringLiteral("SELECT PlotID FROM tblPlotData WHERE ProjectID = ?1 AND PlotNumber = ?2 "
                                         "COLLATE NOCASE AND Orlanti = 0"));
            sqlite3_bind_int64(s.s, 1, project);
            const QByteArray number = found.toUtf8();
            sqlite3_bind_text(s.s, 2, number.constData(), int(number.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s.s) == SQLITE_ROW)
                sink += plainRow(plain, sqlite3_column_int64(s.s, 0));
        }));

        // The Table Entry Tool over the form that moved through plots: the
        // plots are read again under it (the forms may have added some).
        for (int i = 0; i < 20; ++i)
            click(form->cmdMoveNext());
        tool.push_back(seconds([&] {
            main->TableEntryTool();
            QCoreApplication::processEvents();
        }));
        if (!tools::TableEntryTool()->isVisible())
            die(nullptr, "the Table Entry Tool shown");
        plainTool.push_back(seconds([&] { sink += qint64(plainKeys(plain, project).size()); }));
        tools::TableEntryTool()->mainMenu();
        OpenPlotForm(QStringLiteral("frmSite1"));
        QCoreApplication::processEvents();
    }

    const QByteArray heading = QStringLiteral("%1 plots, %2 of them full plots").arg(plots).arg(keys.size()).toUtf8();
    bench::printMillisecondTables(heading.constData(),
                                  {{"the plots opened again and the Site form's first plot", &opened, &plainOpened},
                                   {"the first '>'", &next, &plainNext},
                                   {"200 '>' in a row", &walk, &plainWalk},
                                   {"'>|' to the last plot", &toLast, &plainLast},
                                   {"Find of a plot number", &find, &plainFind},
                                   {"the Table Entry Tool shown after the Site form moved", &tool, &plainTool}});
    std::printf("\n(%lld)\n", sink % 7);
    std::fflush(stdout);
    tools::UnloadTableEntryTool();
    main.reset();
    gFullPlots.reset();
    sqlite3_close_v2(plain);
    gUserDatabase.reset();
    gSystemDatabase.reset();
    return 0;
}
