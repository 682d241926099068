#pragma once
// Work that may take long (a statement, the read of a file from elsewhere)
// is watched while it runs: past a threshold the wait window with its
// Cancel comes up, and a Cancel makes the work fail with errCancelled. The
// engine's progress handler watches every statement; a reader pings a
// LongWork guard as it goes. The window itself lives above this layer and
// is set here through setLongWorkWindow.
//
// An action is everything the program does between two idle moments of its
// event loop; the window shows when one runs past the threshold and closes
// when the loop is idle again (endLongWorkAction).

#include "platform/db/DbError.h"

#include <QString>

#include <functional>

struct sqlite3;

namespace kalto::db {

struct LongWorkWindow {
    std::function<void()> show;
    // Lets the window answer its Cancel (events processed, bounded); true
    // once the user cancelled.
    std::function<bool()> pump;
    std::function<void()> hide;
    // The action can no longer be cancelled: the window stops offering its
    // Cancel until it is shown for the next action.
    std::function<void()> withoutCancel = {};
    // What the work is, in the window's words (LongWorkTopic); empty for
    // its general words.
    std::function<void(const QString&)> say = {};
    // The user cancelled work that stops a moment later (LongWorkElsewhere):
    // the window stays up, says that the action is being stopped and offers
    // no Cancel, until it is hidden.
    std::function<void()> stopping = {};
    // The Cancel taken away for a while (longWorkWaitWithoutCancel) is
    // offered again.
    std::function<void()> withCancel = {};
    // The window goes while the action goes on (after such a wait): nothing
    // is said of an end. Unset: hide.
    std::function<void()> hideMidAction = {};
    // An end of the program was asked while a file is being written
    // (longWorkEndAsked): the window says that the program closes once the
    // file is on the disk.
    std::function<void()> endWaits = {};
};

// No window set: work is never cancelled and nothing shows.
void setLongWorkWindow(LongWorkWindow window);

// How long an action runs before the window shows (about 3 s); tests set 0.
inline constexpr int kLongWorkThresholdMs = 3000;
void setLongWorkThreshold(int ms);

// The event loop is idle: the action is over, its window closes and the
// next work starts a new action.
void endLongWorkAction();

// Called as work proceeds: starts the action's clock, shows the window past
// the threshold and lets it answer. True once the user cancelled: the work
// must stop. On another thread only the cancel is read.
bool longWorkCancelled();

// While the window answers from within a statement (its events pumped), no
// statement may start on the connection that runs it.
bool longWorkPumping();

// Asked by work at the point from which a Cancel could no longer undo it
// (a file about to take another's place). True when the user cancelled
// before: the work must stop there. Else nothing can cancel the action any
// more: the window no longer offers its Cancel, and longWorkCancelled()
// stays false to the action's end. On the windows' thread the window's
// events are looked at once more first, so that a Cancel clicked before is
// heard. Work on another thread waits for the answer of the windows'
// thread, given at its next look at the window (longWorkCancelled()), which
// the thread waiting for such work takes every few milliseconds.
bool longWorkPastCancel();

// Waits, on the windows' thread, for work on another thread that no Cancel
// can stop and beside which nothing may be done (a file being saved to the
// disk); `waitDone(ms)` waits at most `ms` milliseconds and says whether the
// work has ended. Work that ends within a moment shows nothing. Else the
// wait window comes up at once, whatever time the action has taken so far,
// saying `topic` and offering no Cancel, and answers while the work goes on:
// every window repaints, and nothing else can be started (the window is
// modal; an end of the program asked meanwhile waits for the work,
// longWorkEndMustWait). Afterwards the window is as it was: gone,
// or back to its words and its Cancel. Elsewhere than on the windows'
// thread, with no window set, or from within the window's own answering,
// it only waits.
void longWorkWaitWithoutCancel(const QString& topic, const std::function<bool(int ms)>& waitDone);
// The same for work whose words change as it goes (a file written, then
// saved to the disk): `topic()` is asked at each look, and said anew when
// it changed.
void longWorkWaitWithoutCancel(const std::function<QString()>& topic, const std::function<bool(int ms)>& waitDone);
// Whether the windows' thread is in such a wait now.
bool longWorkWaitingWithoutCancel();

// A file the user chose being written on another thread while the windows'
// thread waits for it, while this lives (made and ended on the windows'
// thread): an end of the program asked meanwhile waits for it too.
class LongWorkWritingFile {
public:
    LongWorkWritingFile();
    ~LongWorkWritingFile();
    LongWorkWritingFile(const LongWorkWritingFile&) = delete;
    LongWorkWritingFile& operator=(const LongWorkWritingFile&) = delete;

private:
    bool m_counted = false;
};

// Whether an end of the program asked now (the main window closed, a
// signal) must wait: a file is being saved to the disk or written
// (longWorkWaitingWithoutCancel, LongWorkWritingFile).
bool longWorkEndMustWait();
// Such an end was asked, and is kept to be carried out once the file is on
// the disk: the wait window, brought up at once where it was not up, says
// so for the rest of the action.
void longWorkEndAsked();

// What the wait window says the work is while this lives, such as "An
// unfinished change to X is being checked and undone": said at once when
// the window is up, and whenever it comes up meanwhile; the words before
// come back when it goes. Only work on the windows' thread says so.
class LongWorkTopic {
public:
    explicit LongWorkTopic(const QString& topic);
    ~LongWorkTopic();
    LongWorkTopic(const LongWorkTopic&) = delete;
    LongWorkTopic& operator=(const LongWorkTopic&) = delete;

private:
    bool m_said = false;
    QString m_before;
};

// Work on another thread that the windows' thread waits for, while this
// lives (made and ended on the windows' thread). Such work stops a moment
// after a Cancel, not at once: meanwhile the wait window stays up, saying
// that the action is being stopped, its Cancel disabled, and it goes when
// this does, before whatever the action says next.
class LongWorkElsewhere {
public:
    LongWorkElsewhere();
    ~LongWorkElsewhere();
    LongWorkElsewhere(const LongWorkElsewhere&) = delete;
    LongWorkElsewhere& operator=(const LongWorkElsewhere&) = delete;

private:
    bool m_counted = false;
};

// The failure a cancelled action ends with.
DbError cancelledError();

// A connection that works on another thread, stopped at once when the user
// cancels: the engine calls no progress handler while it checks a file's
// pages, so such work is interrupted (sqlite3_interrupt) as well, for as long
// as this object lives. Made once the action was cancelled, it throws
// cancelledError(): its work must not start.
class InterruptedOnCancel {
public:
    explicit InterruptedOnCancel(sqlite3* db);
    ~InterruptedOnCancel();
    InterruptedOnCancel(const InterruptedOnCancel&) = delete;
    InterruptedOnCancel& operator=(const InterruptedOnCancel&) = delete;

private:
    sqlite3* m_db;
};

// A reader's guard: ping() after each item; every `every` items it looks at
// the clock and the window, and throws cancelledError() once the user
// cancelled.
class LongWork {
public:
    explicit LongWork(int every = 1024) : m_every(every < 1 ? 1 : every) {}
    void ping()
    {
        if (++m_count < m_every) return;
        m_count = 0;
        check();
    }
    // Looks now, whatever the count.
    void check()
    {
        if (longWorkCancelled()) throw cancelledError();
    }

private:
    int m_every;
    int m_count = 0;
};

}  // namespace kalto::db
