// Every file the program writes for the user, on a disk slow to take it and
// slow to sync it (a cheap USB stick): the windows' thread never writes to it
// nor syncs it and goes on answering, the wait window names the file while
// the user waits for it, the success comes once the file is whole there, and
// a close asked meanwhile comes once it is.
#include "ProgramOnNorth.h"
#include "exchange/projects/ProjectWorkbook.h"
#include "exchange/siteindex/CardImport.h"
#include "exchange/siteindex/TreeFile.h"
#include "exchange/xml/XmlExport.h"
#include "platform/db/LongWork.h"
#include "platform/files/WholeFile.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EndSignals.h"
#include "platform/ui/LongWorkWindow.h"
#include "projects/ProjectRows.h"
#include "shell/GridCommands.h"
#include "shell/Program.h"
#include "shell/ShellFixture.h"
#include "support/Deadline.h"
#include "support/HeldAddressSpace.h"
#include "support/LongWorkWindow.h"
#include "support/ModalDialog.h"
#include "support/SlowDisk.h"
#include "support/UserLeaving.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace kalto::test {
namespace {

// Each write to the disk takes as long as 16 KB a second take; each sync a second.
constexpr int kBytesPerSecond = 16 << 10;
constexpr int kSyncMs = 1000;

// What the windows' thread did while a writer ran: the turns of its event
// loop, and every caption the wait window showed.
class Watch {
public:
    Watch()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            ++ticks;
            if (ui::LongWorkWindow* wait = ui::longWorkWindow(); wait && wait->isVisible())
                captions.insert(wait->lblCaption()->text());
        });
        m_timer.start();
    }
    int ticks = 0;
    QSet<QString> captions;

private:
    QTimer m_timer;
};

QString waitCaption(const QString& target, const char* doing)
{
    return QStringLiteral("The file %1 is being %2 ... One moment, please.").arg(target, QLatin1String(doing));
}

// A grid of a few hundred rows, as a report shows.
std::unique_ptr<ui::DataGrid> reportGrid()
{
    auto grid = std::make_unique<ui::DataGrid>();
    grid->replaceColumns({{QStringLiteral("Plot"), 1000, {}}, {QStringLiteral("Species"), 1500, {}},
                          {QStringLiteral("Cover"), 800, {}}});
    for (int row = 0; row < 300; ++row)
        grid->addItem(QStringLiteral("P%1\tPSEUMEN\t%2").arg(row).arg(row % 90));
    return grid;
}

class SlowDiskTest : public ShellTest {
protected:
    // A project of one plot and its trees in a user database of its own.
    qint64 fillProject(db::Database& db)
    {
        const qint64 project = addProject(db, QStringLiteral("North"));
        const qint64 plot = addPlot(db, project, QStringLiteral("N1"), false);
        db.execute(QStringLiteral("UPDATE tblPlotData SET Zone = 'IDF', SiteNotes = ? WHERE PlotID = ?"),
                   {QString(2000, u'n'), plot});
        for (int tree = 1; tree <= 40; ++tree)
            db.execute(QStringLiteral("INSERT INTO tblMensuration (PlotID, TreeNUM, TreeSpp, DBH, AgeBH, TotalHtCalc) "
                                      "VALUES (?, ?, 'FD', ?, ?, ?)"),
                       {plot, tree, 10.5 + tree, 40 + tree, 12.25 + tree});
        return project;
    }
};

}  // namespace

// Each writer of a file the user chose, its target on the slow disk, run on
// the windows' thread as its window runs it.
TEST_F(SlowDiskTest, NoWriterWaitsForTheDiskOnTheWindowsThreadAndTheWaitWindowNamesTheFile)
{
    QTemporaryDir parentDisk;
    if (!RunInChildProcess(QStringLiteral("on a slow disk"), 600000,
                           SlowDisk(parentDisk.path(), parentDisk.filePath(QStringLiteral("calls.log")),
                                    {.bytesPerSecond = kBytesPerSecond, .syncMs = kSyncMs})))
        return;
    const QString disk = SlowDiskPath();
    const QString log = SlowDiskLog();
    const LongWorkWindowInstalled installed;
    db::setLongWorkThreshold(db::kLongWorkThresholdMs);
    const db::DatabasePtr database = install.openNewUserDatabase();
    const qint64 project = fillProject(*database);
    const std::unique_ptr<ui::DataGrid> grid = reportGrid();

    const struct {
        const char* what;
        QString target;
        // Runs the writer; false when it said it failed.
        std::function<bool(const QString& target)> write;
        // A file written with it, which the wait window may name too.
        QString with = {};
    } cases[] = {
        {"the XML document and its schema copy", disk + QStringLiteral("/north.xml"),
         [&](const QString& target) {
             xml::ExportRequest request;
             request.projectId = project;
             request.target = target;
             request.schemaTemplate = install.systemFolder() + QLatin1String(xml::kSchemaTemplate);
             request.sections.site = request.sections.mensuration = true;
             return xml::ExportProject(*database, request).isEmpty();
         },
         disk + QStringLiteral("/north.xsd")},
        {"the project's workbook", disk + QStringLiteral("/north.xlsx"),
         [&](const QString& target) {
             files::WholeFile file(target);
             return file.open() && !exchange::ExportProjectWorkbook(*database, project, file);
         }},
        {"a grid exported to a text file", disk + QStringLiteral("/grid.csv"),
         [&](const QString& target) {
             SetGridCommandTarget(grid.get(), {grid.get()});
             ui::TestScript script;
             script.answerFile(target);
             ExportGridToFile();
             return script.shown().size() == 1;
         }},
        {"a grid exported to a workbook", disk + QStringLiteral("/grid.xlsx"),
         [&](const QString& target) {
             SetGridCommandTarget(grid.get(), {grid.get()});
             ui::TestScript script;
             script.answerFile(target);
             ExportGridToExcel();
             return script.shown().size() == 1;
         }},
        {"a print into a file", disk + QStringLiteral("/grid.pdf"),
         [&](const QString& target) {
             ui::TestScript script;
             script.answerPrint(target);
             PrintGrids({grid.get()});
             return script.shown().size() == 1;
         }},
        {"the site-index tree file", disk + QStringLiteral("/trees.in"),
         [&](const QString& target) {
             exchange::FillTreeList(*database, project);
             QString error;
             return exchange::WriteTreeFile(*database, target, &error);
         }},
        {"a card import's log", disk + QStringLiteral("/TabInEnv.err"),
         [&](const QString& target) {
             exchange::RejectLog rejected(target, QStringLiteral("/cards/env.txt"), {QStringLiteral("Plotnumber")});
             for (int row = 0; row < 500; ++row)
                 rejected.write({QStringLiteral("P%1, rejected for a reason of some length").arg(row)});
             rejected.commit();
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log);
        bool written = false;
        Watch watch;
        {
            Deadline bound(std::string("the writing of ") + c.what, 120000);
            written = c.write(c.target);
        }
        EXPECT_TRUE(written);
        EXPECT_TRUE(QFileInfo(c.target).size() > 0) << "whole on the disk once said";
        bool wroteThere = false, syncedThere = false;
        for (const SlowDiskCall& call : SlowDiskCalls(log)) {
            EXPECT_FALSE(call.onWindowsThread) << "the windows' thread made a " << call.kind.toStdString() << " of "
                                               << call.path.toStdString();
            wroteThere = wroteThere || call.kind == QStringLiteral("write");
            syncedThere = syncedThere || call.kind == QStringLiteral("sync");
        }
        EXPECT_TRUE(wroteThere && syncedThere) << "the disk saw the file written and synced";
        // A second for each sync at least: the event loop turned throughout.
        EXPECT_GE(watch.ticks, 30) << "the windows answered while the disk took the file";
        EXPECT_TRUE(watch.captions.contains(waitCaption(c.target, "saved to the disk")))
            << QStringList(watch.captions.values()).join(u'|').toStdString();
        for (const QString& caption : watch.captions)
            EXPECT_TRUE(caption == waitCaption(c.target, "saved to the disk") ||
                        caption == waitCaption(c.target, "written to the disk") ||
                        (!c.with.isEmpty() && caption == waitCaption(c.with, "written to the disk")))
                << caption.toStdString();
        EXPECT_FALSE(ui::longWorkWindow()->isVisible());
        db::endLongWorkAction();
    }
}

// The settings file on the slow disk: a setting goes into it on a thread of
// the store's own while the windows go on, with no wait at all.
TEST_F(SlowDiskTest, TheSettingsFileIsWrittenWithoutTheWindowsWaiting)
{
    QTemporaryDir parentDisk;
    if (!RunInChildProcess(QStringLiteral("settings on a slow disk"), 300000,
                           SlowDisk(parentDisk.path(), parentDisk.filePath(QStringLiteral("calls.log")),
                                    {.bytesPerSecond = kBytesPerSecond, .syncMs = 2000})))
        return;
    const QString disk = SlowDiskPath();
    const QString log = SlowDiskLog();
    const LongWorkWindowInstalled installed;
    const QString settings = disk + QStringLiteral("/settings/registry.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    qputenv("KALTO5_REGISTRY", settings.toUtf8());
    ASSERT_TRUE(registry::RegistryCreateKey(registry::kKaltoKey));
    QFile::remove(log);

    Watch watch;
    QElapsedTimer clock;
    clock.start();
    registry::RegistryWriteSoon(registry::kKaltoKey, QStringLiteral("Startup"), disk + QStringLiteral("/a.mdb"),
                                registry::kRegSz);
    EXPECT_EQ(registry::RegistryRead(registry::kKaltoKey, QStringLiteral("Startup")), disk + QStringLiteral("/a.mdb"));
    // The longest the windows' thread waited between two turns of its loop.
    qint64 longestTurnMs = 0, last = 0;
    const bool inFile = QTest::qWaitFor(
        [&] {
            longestTurnMs = std::max(longestTurnMs, clock.elapsed() - last);
            last = clock.elapsed();
            QFile file(settings);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("Startup=sz:");
        },
        60000);
    EXPECT_TRUE(inFile);
    EXPECT_GE(clock.elapsed(), 2000) << "the disk took its time";
    EXPECT_LT(longestTurnMs, 1000) << "the windows never waited for the disk";
    EXPECT_TRUE(watch.captions.isEmpty()) << "nothing to wait for, nothing said";
    bool synced = false;
    for (const SlowDiskCall& call : SlowDiskCalls(log)) {
        EXPECT_FALSE(call.onWindowsThread) << call.kind.toStdString() << " " << call.path.toStdString();
        synced = synced || call.kind == QStringLiteral("sync");
    }
    EXPECT_TRUE(synced);
    registry::RegistryFlush();
}

}  // namespace kalto::test

namespace kalto::test {

namespace {

enum class CloseWay { WaitWindowClosed, WindowManager, CloseBox, Signal, SessionEnd };

class CloseDuringTheSave : public ProgramOnNorth, public ::testing::WithParamInterface<CloseWay> {};

}  // namespace

// The program closed while a file is being saved to the disk (Alt+F4 on the
// wait window in front, the main window's close, SIGTERM, the session's
// end): nothing ends the save half way; the end is kept, the wait window
// says so, and the program ends once the file is on the disk.
TEST_P(CloseDuringTheSave, TheProgramEndsOnceTheFileIsOnTheDisk)
{
    ASSERT_NO_FATAL_FAILURE(openNorth());
    const LongWorkWindowInstalled installed;
    db::setLongWorkThreshold(db::kLongWorkThresholdMs);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("grid.csv"));
    files::gWholeFileStepHook = [](files::WholeFileStep step, const QString&) {
        if (step == files::WholeFileStep::Sync) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return 0;
    };
    const auto noHook = qScopeGuard([] { files::gWholeFileStepHook = nullptr; });
    const std::unique_ptr<ui::DataGrid> grid = reportGrid();
    SetGridCommandTarget(grid.get(), {grid.get()});
    ASSERT_TRUE(ui::onEndSignals(main.get(), [&] { main->endUnattended(); }));

    bool asked = false, endedDuringTheWait = false;
    QString saidAfter;
    std::optional<bool> fileThereAtTheEnd;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ui::LongWorkWindow* wait = ui::longWorkWindow();
        const bool waiting = wait && wait->isVisible();
        if (ProgramEnding()) {
            endedDuringTheWait = endedDuringTheWait || waiting;
            if (!fileThereAtTheEnd) fileThereAtTheEnd = QFileInfo(target).size() > 0;
        }
        if (asked && waiting) saidAfter = wait->lblCaption()->text();
        if (asked || !waiting) return;
        asked = true;
        switch (GetParam()) {
        case CloseWay::WaitWindowClosed: wait->windowHandle()->close(); break;
        case CloseWay::WindowManager: EXPECT_FALSE(leaveBy(*main, UserWay::WindowManager)); break;
        case CloseWay::CloseBox: EXPECT_FALSE(leaveBy(*main, UserWay::CloseBox)); break;
        case CloseWay::Signal: std::raise(SIGTERM); break;
        // What the session manager's request to save the session runs.
        case CloseWay::SessionEnd: main->endUnattended(); break;
        }
    });
    watch.start();
    {
        ui::TestScript script;
        script.answerFile(target);
        Deadline bound("the export with a close asked during its save", 60000);
        ExportGridToFile();
    }
    EXPECT_TRUE(asked) << "the wait window came up for the save";
    EXPECT_EQ(saidAfter.toStdString(), (waitCaption(target, "saved to the disk") +
                                        QStringLiteral(" Kalto will close once the file is on the disk."))
                                           .toStdString());
    EXPECT_TRUE(waitFor([] { return ProgramEnding(); }, QStringLiteral("the program to end after the save")));
    EXPECT_TRUE(waitFor([&] { return fileThereAtTheEnd.has_value(); }, QStringLiteral("the end to be seen")));
    EXPECT_FALSE(endedDuringTheWait);
    EXPECT_EQ(fileThereAtTheEnd, std::optional<bool>(true)) << "the file was on the disk when the program ended";
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseDuringTheSave,
                         ::testing::Values(CloseWay::WaitWindowClosed, CloseWay::WindowManager, CloseWay::CloseBox,
                                           CloseWay::Signal, CloseWay::SessionEnd),
                         [](const ::testing::TestParamInfo<CloseWay>& info) {
                             switch (info.param) {
                             case CloseWay::WaitWindowClosed: return std::string("WaitWindowClosed");
                             case CloseWay::WindowManager: return std::string("WindowManager");
                             case CloseWay::CloseBox: return std::string("CloseBox");
                             case CloseWay::Signal: return std::string("Signal");
                             case CloseWay::SessionEnd: return std::string("SessionEnd");
                             }
                             return std::string();
                         });

}  // namespace kalto::test
