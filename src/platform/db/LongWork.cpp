#include "platform/db/LongWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace kalto::db {

namespace {

// The least time between two rounds of the window's events: enough for a
// click to be seen, little against the work.
constexpr qint64 kPumpEveryMs = 30;

struct State {
    LongWorkWindow window;
    int thresholdMs = kLongWorkThresholdMs;
    QElapsedTimer actionClock;  // invalid: no action running
    QElapsedTimer sincePump;
    bool shown = false;
    bool pumping = false;
    // Past the point a Cancel could undo (longWorkPastCancel).
    bool pastCancel = false;
    // What the window says the work is (LongWorkTopic).
    QString topic;
    // Work on other threads being waited for (LongWorkElsewhere).
    int elsewhere = 0;
    // In a wait no Cancel can stop (longWorkWaitWithoutCancel).
    bool waitingWithoutCancel = false;
    // Files being written elsewhere (LongWorkWritingFile).
    int writing = 0;
    // An end of the program asked meanwhile waits (longWorkEndAsked).
    bool endAsked = false;
};

State& state()
{
    static State s;
    return s;
}

// Read by work on other threads (the check beside a compaction), which
// stops with the action the user cancelled.
std::atomic<bool>& cancelled()
{
    static std::atomic<bool> flag{false};
    return flag;
}

// The connections of work on other threads, interrupted at a Cancel. The
// lock keeps a connection from closing while it is being interrupted.
struct Interrupted {
    std::mutex mutex;
    std::vector<sqlite3*> connections;
};

Interrupted& interrupted()
{
    static Interrupted i;
    return i;
}

// The action is cancelled: work on other threads stops too.
void cancelWorkElsewhere()
{
    Interrupted& i = interrupted();
    const std::lock_guard<std::mutex> lock(i.mutex);
    cancelled() = true;
    for (sqlite3* db : i.connections) sqlite3_interrupt(db);
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Whether a window is set, for work on other threads.
std::atomic<bool>& windowSet()
{
    static std::atomic<bool> set{false};
    return set;
}

// The question of work on another thread whether it may go past the point
// a Cancel could undo, and the answer of the windows' thread.
struct PastCancelQuestion {
    std::mutex mutex;
    std::condition_variable answered;
    bool asked = false;
    bool answer = false;  // true: cancelled, the work stops
};

PastCancelQuestion& pastCancelQuestion()
{
    static PastCancelQuestion q;
    return q;
}

// A thread that waits for such work looks at the window far more often.
constexpr auto kAnswerBound = std::chrono::seconds(10);

// Lets the window shown answer, on the windows' thread; true once the user
// cancelled (past the point a Cancel could undo, none is taken).
bool letTheWindowAnswer(State& s)
{
    s.pumping = true;
    const bool stop = s.window.pump && s.window.pump() && !s.pastCancel;
    s.pumping = false;
    s.sincePump.start();
    if (stop) {
        cancelWorkElsewhere();
        if (s.elsewhere > 0 && s.window.stopping) {
            // Work elsewhere stops a moment later: the window says so meanwhile.
            s.window.stopping();
        } else {
            // The work ends now; its message comes next, not behind the window.
            if (s.window.hide) s.window.hide();
            s.shown = false;
        }
    }
    return stop;
}

// Shows the wait window, with the words of the work and of what it waits for.
void showWindow(State& s)
{
    s.shown = true;
    s.window.show();
    if (s.window.say) s.window.say(s.topic);
    if (s.endAsked && s.window.endWaits) s.window.endWaits();
}

// On the windows' thread: the window's events looked at now, then either
// the Cancel is heard (true) or the action goes past it (false).
bool decidePastCancel()
{
    State& s = state();
    if (cancelled()) return true;
    if (s.pastCancel) return false;
    if (s.shown && !s.pumping && letTheWindowAnswer(s)) return true;
    s.pastCancel = true;
    if (s.shown && s.window.withoutCancel) s.window.withoutCancel();
    return false;
}

// Answers the question of work on another thread, if one is asked.
void answerPastCancel()
{
    PastCancelQuestion& q = pastCancelQuestion();
    const std::lock_guard<std::mutex> lock(q.mutex);
    if (!q.asked) return;
    q.answer = decidePastCancel();
    q.asked = false;
    q.answered.notify_all();
}

}  // namespace

void setLongWorkWindow(LongWorkWindow window)
{
    endLongWorkAction();
    windowSet() = bool(window.show);
    state().window = std::move(window);
}

void setLongWorkThreshold(int ms) { state().thresholdMs = ms < 0 ? 0 : ms; }

void endLongWorkAction()
{
    State& s = state();
    if (s.pumping) return;
    if (s.shown && s.window.hide) s.window.hide();
    s.shown = false;
    s.pastCancel = false;
    s.endAsked = false;
    s.actionClock.invalidate();
    cancelled() = false;
}

bool longWorkCancelled()
{
    if (!onMainThread()) return cancelled();
    State& s = state();
    if (!s.pumping && s.window.show) answerPastCancel();
    if (cancelled()) return true;
    // Work run from within the window's events: the window answers already.
    if (s.pumping || !s.window.show) return false;
    if (!s.actionClock.isValid()) {
        s.actionClock.start();
        return false;
    }
    if (!s.shown) {
        // An end asked while a file is written is told at once.
        if (s.actionClock.elapsed() < s.thresholdMs && !(s.endAsked && s.writing > 0)) return false;
        showWindow(s);
        if (s.pastCancel && s.window.withoutCancel) s.window.withoutCancel();
        s.sincePump.invalidate();
    }
    if (s.sincePump.isValid() && s.sincePump.elapsed() < kPumpEveryMs) return false;
    return letTheWindowAnswer(s);
}

bool longWorkPumping() { return state().pumping; }

void longWorkWaitWithoutCancel(const QString& topic, const std::function<bool(int ms)>& waitDone)
{
    longWorkWaitWithoutCancel([&topic] { return topic; }, waitDone);
}

void longWorkWaitWithoutCancel(const std::function<QString()>& topicNow, const std::function<bool(int ms)>& waitDone)
{
    // Less than this is no wait a user sees.
    constexpr int kUnseenMs = 100;
    if (waitDone(kUnseenMs)) return;
    State& s = state();
    if (!onMainThread() || !s.window.show || s.pumping || s.waitingWithoutCancel) {
        while (!waitDone(1000)) {}
        return;
    }
    s.waitingWithoutCancel = true;
    const bool wasShown = s.shown;
    QString topic = topicNow();
    const QString before = std::exchange(s.topic, topic);
    if (!s.shown) showWindow(s);
    else if (s.window.say) s.window.say(topic);
    if (s.window.withoutCancel) s.window.withoutCancel();
    // The window's answer is no Cancel here: none is offered.
    while (!waitDone(int(kPumpEveryMs))) {
        if (QString now = topicNow(); now != topic) {
            topic = std::move(now);
            s.topic = topic;
            if (s.window.say) s.window.say(topic);
        }
        s.pumping = true;
        if (s.window.pump) s.window.pump();
        s.pumping = false;
    }
    s.sincePump.start();
    s.topic = before;
    s.waitingWithoutCancel = false;
    if (!wasShown) {
        if (s.window.hideMidAction) s.window.hideMidAction();
        else if (s.window.hide) s.window.hide();
        s.shown = false;
        return;
    }
    if (s.window.say) s.window.say(before);
    if (!s.pastCancel && s.window.withCancel) s.window.withCancel();
}

bool longWorkWaitingWithoutCancel() { return state().waitingWithoutCancel; }

LongWorkWritingFile::LongWorkWritingFile()
{
    if (!onMainThread()) return;
    m_counted = true;
    ++state().writing;
}

LongWorkWritingFile::~LongWorkWritingFile()
{
    if (m_counted) --state().writing;
}

bool longWorkEndMustWait()
{
    const State& s = state();
    return s.waitingWithoutCancel || s.writing > 0;
}

void longWorkEndAsked()
{
    State& s = state();
    if (!onMainThread() || s.endAsked) return;
    s.endAsked = true;
    // Up: said now; else the next look at the window brings it up.
    if (s.shown && s.window.endWaits) s.window.endWaits();
}

bool longWorkPastCancel()
{
    if (onMainThread()) return decidePastCancel();
    // Nothing can cancel work that no window watches.
    if (!windowSet()) return cancelled();
    PastCancelQuestion& q = pastCancelQuestion();
    std::unique_lock<std::mutex> lock(q.mutex);
    q.asked = true;
    // A windows' thread that does not look at the window meanwhile hears
    // no Cancel either: one heard before is all there is.
    if (!q.answered.wait_for(lock, kAnswerBound, [&] { return !q.asked; })) {
        q.asked = false;
        return cancelled();
    }
    return q.answer;
}

InterruptedOnCancel::InterruptedOnCancel(sqlite3* db) : m_db(db)
{
    Interrupted& i = interrupted();
    const std::lock_guard<std::mutex> lock(i.mutex);
    // A Cancel from now on reaches it; one before is seen here.
    if (cancelled()) throw cancelledError();
    i.connections.push_back(db);
}

InterruptedOnCancel::~InterruptedOnCancel()
{
    Interrupted& i = interrupted();
    const std::lock_guard<std::mutex> lock(i.mutex);
    i.connections.erase(std::remove(i.connections.begin(), i.connections.end(), m_db), i.connections.end());
}

LongWorkTopic::LongWorkTopic(const QString& topic)
{
    if (!onMainThread()) return;
    State& s = state();
    m_said = true;
    m_before = std::exchange(s.topic, topic);
    if (s.shown && s.window.say) s.window.say(s.topic);
}

LongWorkTopic::~LongWorkTopic()
{
    if (!m_said) return;
    State& s = state();
    s.topic = m_before;
    if (s.shown && s.window.say) s.window.say(s.topic);
}

LongWorkElsewhere::LongWorkElsewhere()
{
    if (!onMainThread()) return;
    m_counted = true;
    ++state().elsewhere;
}

LongWorkElsewhere::~LongWorkElsewhere()
{
    if (!m_counted) return;
    State& s = state();
    --s.elsewhere;
    // The work has stopped: what the action says next is not behind the window.
    if (s.elsewhere == 0 && cancelled() && s.shown && !s.pumping) {
        if (s.window.hide) s.window.hide();
        s.shown = false;
    }
}

DbError cancelledError()
{
    return DbError(errCancelled, QStringLiteral("The action was cancelled, and nothing of it was kept."),
                   SQLITE_INTERRUPT);
}

}  // namespace kalto::db
