#pragma once
// The program's wait window for work that takes long, for a test: installed
// as the program installs it, but shown from the first moment of each action
// so that no test waits seconds for it; and a Cancel pressed on it as soon
// as it is up.

#include "support/ModalDialog.h"

#include <QStringList>

namespace kalto::test {

// The window as a script, for the layers below the windows (they know it
// only by its hooks), shown from the first moment of each action: its
// showings, rounds of events and hidings are counted, and `answer` says at
// each round whether the user has pressed Cancel (at once, unless set).
struct ScriptedLongWorkWindow {
    int shown = 0;
    int pumped = 0;
    int hidden = 0;
    // What the window was told the work is, each time (empty: its general words).
    QStringList said;
    std::function<bool()> answer = [] { return true; };

    explicit ScriptedLongWorkWindow(int thresholdMs = 0);
    ~ScriptedLongWorkWindow();
    ScriptedLongWorkWindow(const ScriptedLongWorkWindow&) = delete;
    ScriptedLongWorkWindow& operator=(const ScriptedLongWorkWindow&) = delete;
};

// The program's own window, for as long as it lives.
class LongWorkWindowInstalled {
public:
    LongWorkWindowInstalled();
    ~LongWorkWindowInstalled();
    LongWorkWindowInstalled(const LongWorkWindowInstalled&) = delete;
    LongWorkWindowInstalled& operator=(const LongWorkWindowInstalled&) = delete;
};

// Runs `act` on the wait window (frmStatementWait) the next time it comes
// up, made active, while the work waits on it; not up within the bound: the
// test fails naming it. A window `act` leaves up is closed (a Cancel) after
// the bound, failing the test.
void whenLongWorkWindowUp(std::function<void(QWidget*)> act, int boundMs = kModalBoundMs);
// Clicks its Cancel once it is up.
void cancelLongWorkWhenUp(int boundMs = kModalBoundMs);

}  // namespace kalto::test
