/*
 * Keeps back requests to end or close while db::longWorkEndMustWait() holds, and carries them out
 * later from a timer. EndAfterTheWait answers false when the caller may go ahead at once, true
 * when the request is kept. The shared list has no lock, so its users belong on one thread.
 */
#include "platform/ui/EndsKept.h"

#include "platform/db/LongWork.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace kalto::ui {

namespace {

struct Kept {
    QPointer<QObject> context;
    KeptEnd kind;
    // The event loop's level where it was asked.
    int loopLevel;
    std::function<void()> carryOut;
};

struct Ends {
    std::vector<Kept> kept;
    bool looking = false;
};

Ends& ends()
{
    static Ends e;
    return e;
}

// How often the ends kept look again whether their time has come.
constexpr int kLookEveryMs = 20;

int loopLevel() { return QThread::currentThread()->loopLevel(); }

bool timeHasCome(const Kept& end)
{
    // A close asked at loop level 1 waits while a nested dialog runs at level 2; an unattended end
    // does not.
    return end.kind == KeptEnd::Unattended || loopLevel() <= end.loopLevel;
}

void lookAgain();

void lookLater()
{
    Ends& e = ends();
    // One timer at a time: the flag stays up until lookAgain runs.
    if (e.looking || e.kept.empty()) return;
    e.looking = true;
    QTimer::singleShot(kLookEveryMs, qApp, lookAgain);
}

void lookAgain()
{
    Ends& e = ends();
    e.looking = false;
    std::vector<Kept> due;
    if (!db::longWorkEndMustWait()) {
        // Ends still waiting move to the front in their order; the rest are due, or have lost
        // their context and are dropped unrun.
        const auto dueFrom = std::stable_partition(e.kept.begin(), e.kept.end(),
                                                   [](const Kept& end) { return end.context && !timeHasCome(end); });
        due.assign(std::make_move_iterator(dueFrom), std::make_move_iterator(e.kept.end()));
        e.kept.erase(dueFrom, e.kept.end());
    }
    // Carried out with the list as it is now: an end may ask for another.
    for (const Kept& end : due)
        if (end.context) end.carryOut();
    lookLater();
}

}  // namespace

bool EndAfterTheWait(QObject* context, KeptEnd kind, bool endsTheProgram, std::function<void()> carryOut)
{
    if (!context || !db::longWorkEndMustWait()) return false;
    if (endsTheProgram) db::longWorkEndAsked();
    Ends& e = ends();
    // Asking twice for the same context and kind keeps the first request, with its loop level and
    // action.
    const bool kept = std::any_of(e.kept.begin(), e.kept.end(),
                                  [&](const Kept& end) { return end.context == context && end.kind == kind; });
    if (!kept) e.kept.push_back({context, kind, loopLevel(), std::move(carryOut)});
    lookLater();
    return true;
}

bool CloseAfterTheWait(QWidget* window)
{
    if (!window) return false;
    const QPointer<QWidget> guarded(window);
    return EndAfterTheWait(window, KeptEnd::Close, qobject_cast<QMainWindow*>(window) != nullptr, [guarded] {
        // The window may have been deleted or hidden during the wait; then nothing is left to
        // close.
        if (guarded && guarded->isVisible()) guarded->close();
    });
}

}  // namespace kalto::ui
