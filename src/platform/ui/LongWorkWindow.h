#pragma once
// The wait window of work that takes long (platform/db/LongWork.h): it comes
// up when an action has run for a while, says so, and offers a Cancel that
// stops the action. Modal to the whole program while it is up, so that
// nothing but its Cancel takes keys or clicks while the work waits.
//
// A screen reader reads the window through the event loop, which the work
// lets run only now and then: while one listens, each look at the window
// goes on as long as the reader keeps asking (a while longer when the window
// has just come up), so that the window and its Cancel are said as they
// appear. When the window goes, the window the user was in is active again
// with its focus, so that the end of the work is heard too.

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;

namespace kalto::ui {

class LongWorkWindow : public QFrame {
    Q_OBJECT
public:
    LongWorkWindow();
    QPushButton* cmdCancel() const { return m_cancel; }
    QLabel* lblCaption() const { return m_caption; }
    bool cancelled() const { return m_cancelled; }
    // Shown anew for the next action: nothing cancelled yet.
    void start();
    // The action can no longer be cancelled: its Cancel is gone. Escape and
    // the close box then cancel nothing.
    void withoutCancel();
    // The Cancel taken away for a while is offered again.
    void withCancel();
    // Shown again in front of a modal window shown after it (a progress
    // window), which would otherwise take its clicks and keys.
    void bringToFront();
    // Says what the work is ("An unfinished change to X is being checked
    // and undone"); empty for the general words.
    void say(const QString& topic);
    // The user cancelled work that stops a moment later: the window says
    // the action is being stopped, and its Cancel is disabled.
    void stopping();
    // An end of the program asked while a file is written waits for it: the
    // window says so until it goes.
    void endWaits();
    // One look at the window's events, within the work; true once the user
    // cancelled.
    bool answer();
    // How many looks the work has taken since the window was installed.
    int looks() const { return m_looks; }
    // The action is over: the window goes, and the window the user was in
    // takes the keys back; its end is said there. `ended` false: the window
    // goes while the action goes on, and nothing is said of an end.
    void finish(bool ended = true);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_caption;
    QPushButton* m_cancel;
    bool m_cancelled = false;
    bool m_stopping = false;
    bool m_endWaits = false;
    QString m_topic;
    // The window active when this one came up, and its focus.
    QPointer<QWidget> m_before;
    QPointer<QWidget> m_beforeFocus;
    // A screen reader has not yet had its look at the window shown.
    bool m_unread = false;
    int m_looks = 0;
    // Shows the caption for the topic, with or without the Cancel's words.
    void showCaption();
    // Whether the Cancel is offered: Escape and the close box cancel only then.
    bool cancelOffered() const;
};

// Makes this window the one long work shows, and ends an action each time
// the event loop waits for the user. The program does it at its start; a
// test that drives the window does it for its own time.
void InstallLongWorkWindow();
void RemoveLongWorkWindow();
// The window while it is installed (shown or not), else nullptr.
LongWorkWindow* longWorkWindow();

}  // namespace kalto::ui
