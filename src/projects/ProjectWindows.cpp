#include "projects/ProjectWindows.h"

#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectPlots.h"
#include "shell/CleanMark.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/Program.h"
#include "shell/ValidationSwitches.h"
#include "shell/WaitWindows.h"

#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>

namespace kalto {

namespace {

const char* const kPlotFormButtons[] = {"cmdCWD", "cmdMensuration", "cmdSoil",
                                        "cmdTreeAttributes", "cmdVeg", "cmdWildlifeHabitat"};

class MainWindowHost : public ProjectManagerHost {
public:
    explicit MainWindowHost(MdiForm& main) : m_main(&main) {}
    void showMainPanel() override
    {
        if (m_main && m_main->Picture(1))
            m_main->Picture(1)->show();
    }
    void showMainButtons() override { if (m_main) m_main->ShowMainButtons(); }
    void hideMainButtons() override { if (m_main) m_main->HideMainButtons(); }
    void setPlotFormButtonsEnabled(bool enabled) override
    {
        if (!m_main)
            return;
        for (const char* name : kPlotFormButtons)
            if (auto* b = m_main->button(name))
                b->setEnabled(enabled);
    }
    void leaveOpenProject() override
    {
        if (m_main)
            m_main->leaveOpenProject();
    }
    void setMainPlotID(const QString& plotId) override
    {
        if (m_main)
            m_main->txtPlotID()->setText(plotId);
    }
    void showWait(const QString& caption) override { ShowWaitWindow(caption); }
    void closeWait() override { CloseWaitWindow(); }
    void showValidationTool() override
    {
        if (projectManagerTargets().showValidationTool)
            projectManagerTargets().showValidationTool();
    }
    void endProgram() override
    {
        // The user's leaving: an entry that cannot be stored is shown first.
        if (m_main)
            m_main->leaveProgram(false);
        else
            EndProgram(0);
    }

private:
    QPointer<MdiForm> m_main;
};

// The manager hides itself when a project opens; its frame must go with it,
// or the empty frame comes to the front over the forms the next time the
// main window is activated.
class HideFrameWithManager : public QObject {
public:
    HideFrameWithManager(QWidget* manager, QMdiSubWindow* frame) : QObject(manager), m_frame(frame)
    {
        manager->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::HideToParent && m_frame)
            m_frame->hide();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QMdiSubWindow> m_frame;
};

struct ProjectWindowsState {
    std::unique_ptr<MainWindowHost> host;
    QPointer<frmProjectManager> manager;
    QPointer<QMdiSubWindow> frame;
};

ProjectWindowsState& state()
{
    static ProjectWindowsState s;
    return s;
}

frmProjectManager* ensureProjectManager(MdiForm& main)
{
    auto& s = state();
    if (s.manager)
        return s.manager;
    auto* manager = new frmProjectManager(*s.host);
    s.frame = main.mdiArea()->addSubWindow(manager, Qt::FramelessWindowHint);
    s.frame->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(manager, &frmProjectManager::closed, s.frame.data(), &QMdiSubWindow::close);
    new HideFrameWithManager(manager, s.frame);
    s.manager = manager;
    return manager;
}

// afresh: the manager shows another database, and the keys go where its
// first showing puts them rather than staying on a command of the last.
void showProjectManager(MdiForm& main, bool afresh = false)
{
    auto* manager = ensureProjectManager(main);
    // The main panel goes first, so that the window area has the whole
    // client area when the manager is laid over it.
    if (main.Picture(1))
        main.Picture(1)->hide();
    manager->show();
    if (QMdiSubWindow* frame = state().frame) {
        frame->showMaximized();
        // A frame hidden while the main panel filled the client area kept
        // the height the window area had then, none, and is not laid out
        // again when maximised anew.
        const QRect room = main.mdiArea()->viewport()->rect();
        if (frame->geometry() != room)
            frame->setGeometry(room);
        frame->raise();
        main.mdiArea()->setActiveSubWindow(frame);
    }
    // The keyboard goes with it: to its first control unless it holds it.
    if (afresh || !manager->isAncestorOf(QApplication::focusWidget())) {
        const std::vector<QWidget*> order = ui::layoutTabOrder(manager);
        if (!order.empty())
            order.front()->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace

frmProjectManager* ProjectManagerWindow() { return state().manager; }

void SetPlotFormButtonsEnabled(bool enabled)
{
    if (state().host)
        state().host->setPlotFormButtonsEnabled(enabled);
}

void ConnectProjectWindows(MdiForm& main)
{
    auto& s = state();
    s.host = std::make_unique<MainWindowHost>(main);
    main.makeRoomFor({ui::twipsToPixels(kProjectManagerWidth), ui::twipsToPixels(kProjectManagerHeight)});
    gSaveValidationSettingsHook = [] { SaveValidationSettings(); };
    gProjectManagerHook = [&main](ProjectManagerRequest request) {
        auto& st = state();
        switch (request) {
        case ProjectManagerRequest::ClearList:
            if (st.manager)
                st.manager->clearList();
            break;
        case ProjectManagerRequest::ShowReloaded:
            // A plot the builder was adding when the program was stopped goes
            // before any list, export or report meets it. A file as the
            // program left it holds none.
            if (gUserDatabase && !OpenedAsLeft(*gUserDatabase)) {
                bool swept = false;
                try {
                    RemovePlotsLeftByBuilder(*gUserDatabase, &swept);
                } catch (const db::DbError&) {
                    // Cancelled at the wait window: removed at a later opening.
                }
                // A file that keeps such plots is not left marked clean:
                // the next opening sweeps it again.
                if (!swept)
                    NoteOpeningWhole(*gUserDatabase, false);
            }
            showProjectManager(main, true);
            if (st.manager)
                st.manager->LoadListBox();
            break;
        case ProjectManagerRequest::ShowEmpty:
            showProjectManager(main, true);
            if (st.manager)
                st.manager->clearList();
            break;
        case ProjectManagerRequest::Hide:
            if (st.manager)
                st.manager->hide();
            break;
        }
    };
    QObject::connect(main.cmdProjectManager(), &QPushButton::clicked, &main, [&main] {
        // The project's windows may be left for another project from the
        // manager: what they hold goes in first, or the user goes back to it.
        if (!main.commitPendingEntries(true))
            return;
        showProjectManager(main);
        try {
            SaveValidationSettings();
        } catch (const db::DbError& e) {
            ui::ShowDbError(e, SwitchesNotSavedMessage());
        }
    });
}

}  // namespace kalto
