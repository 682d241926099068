#include "app/Startup.h"

#include "app/Wiring.h"
#include "exchange/siteindex/CardImport.h"
#include "platform/files/UserFiles.h"
#include "platform/registry/Registry.h"
#include "platform/ui/EndSignals.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/LongWorkWindow.h"
#include "platform/ui/Ui.h"
#include "projects/ProjectWindows.h"
#include "shell/CleanMark.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/SettingsNotStored.h"
#include "shell/UserDatabase.h"

#include <QApplication>
#include <QScopeGuard>
#include <QSessionManager>

#include <csignal>

namespace kalto {

void ConnectWindows(MdiForm& main)
{
    ConnectProjectWindows(main);
    app::ConnectSiteWindows(main);
    app::ConnectSoilWindows(main);
    app::ConnectVegetationWindows(main);
    app::ConnectTreeWindows(main);
    app::ConnectCoarseWoodyWindows(main);
    app::ConnectWildlifeWindows(main);
    app::ConnectEditingWindows(main);
    app::ConnectSpeciesWindows(main);
    app::ConnectMergeWindows(main);
    app::ConnectExchangeWindows(main);
    app::ConnectXmlWindows(main);
    app::ConnectTerrainWindows(main);
    app::ConnectGroundInspectionWindows(main);
    app::ConnectValidationWindows(main);
    app::ConnectReportsWindows(main);
    app::ConnectSiteIndexWindows(main);
    app::ConnectCopyPasteWindows(main);
    app::ConnectToolsWindows(main);
}

std::unique_ptr<MdiForm> StartProgram(const StartupOptions& options)
{
    // A file grown past the size this system allows fails its write with an
    // error, which every writer reports, instead of ending the program with
    // whatever was typed.
    std::signal(SIGXFSZ, SIG_IGN);
    // A setting the settings file cannot take is kept for the run, and said.
    TellWhenSettingsAreNotStored();
    auto window = std::make_unique<MdiForm>();
    ConnectWindows(*window);
    if (!window->Load(options)) return nullptr;
    // What imports and exports of copies that were killed left behind.
    files::RemoveStaleTemporaryFolders();
    exchange::RemoveRejectLogLeftovers();
    // A log-out ends the program with nobody there to answer: the entry
    // being typed and the validation switches are kept where they can be.
    MdiForm* main = window.get();
    ui::onEndSignals(main, [main] { main->endUnattended(); });
    QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, main, [main](QSessionManager&) { main->endUnattended(); },
        Qt::DirectConnection);
    window->showAtOpeningSize();
    return window;
}

int RunProgram(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Kalto5"));
    ui::applyProgramLook(app);
    app.setQuitOnLastWindowClosed(false);  // the main window ends the program itself
    // Work that runs long shows the wait window with its Cancel.
    ui::InstallLongWorkWindow();
    const auto removeWindow = qScopeGuard([] { ui::RemoveLongWorkWindow(); });
    std::unique_ptr<MdiForm> window = StartProgram();
    if (!window) return ProgramExitCode();
    return RunMainWindow(std::move(window));
}

int RunMainWindow(std::unique_ptr<MdiForm> window)
{
    const int exitCode = QCoreApplication::exec();
    // The run ends with the database open: marked clean, where it can be, so
    // that the next opening reads only what changed since.
    if (gUserDatabase) KeepCleanMarked(*gUserDatabase);
    // The windows go after the event loop has ended, where a box would wait
    // for good: nobody answers one now.
    ui::UnattendedBoxes unattended;
    // A setting that waited for its turn goes into the settings file now.
    registry::RegistryFlush();
    window.reset();
    return exitCode;
}

}  // namespace kalto
