#include "platform/ui/LongWorkWindow.h"

#include "platform/db/LongWork.h"
#include "platform/ui/EndsKept.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Ui.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace kalto::ui {

namespace {

// The longest one round of the window's events may take.
constexpr int kPumpMs = 20;

// While a screen reader asks about the window, a round goes on until it has
// been quiet this long, and lasts at most the bound: longer for the round
// that follows the window's coming up, when the reader reads it whole.
constexpr int kReaderQuietMs = 15;
constexpr int kReaderBoundMs = 150;
constexpr int kFirstReadQuietMs = 150;
constexpr int kFirstReadBoundMs = 2000;

// What the work is, unless it says (LongWorkTopic).
const QString kGeneralTopic = QStringLiteral("This is taking longer than usual");
const QString kWait = QStringLiteral(" ... One moment, please.");
// Said while the Cancel is offered.
const QString kCancelStops = QStringLiteral(" Cancel stops it.");
const QString kCaption = kGeneralTopic + kWait + kCancelStops;
// Said once an end of the program waits for a file being written.
const QString kEndWaits = QStringLiteral(" Kalto will close once the file is on the disk.");
// Said from a Cancel until the work has stopped.
const QString kStopping = QStringLiteral("The action is being stopped");
// Said once the window has gone: the wait is over, which may have ended
// in a Cancel.
const QString kEnded = QStringLiteral("The action has ended.");
const QString kStopped = QStringLiteral("The action was stopped; nothing of it was kept.");

QPointer<LongWorkWindow>& installed()
{
    static QPointer<LongWorkWindow> window;
    return window;
}

QMetaObject::Connection& idleConnection()
{
    static QMetaObject::Connection connection;
    return connection;
}

}  // namespace

LongWorkWindow::LongWorkWindow()
    : QFrame(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmStatementWait"));
    // A notice said while it is up waits for the window the user goes back to.
    markPassingWindow(this);
    setWindowTitle(kCaption);
    // Named by its caption, as every window and control of the program is.
    setAccessibleName(kCaption);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(kCaption, this);
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    m_caption->setWordWrap(true);
    layout->addWidget(m_caption);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAccessibleDescription(QStringLiteral("Stops the action; nothing of it is kept."));
    m_cancel->setDefault(true);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    setFixedWidth(twipsToPixels(6255));
}

void LongWorkWindow::showCaption()
{
    const QString caption = (m_stopping ? kStopping + kWait
                                        : (m_topic.isEmpty() ? kGeneralTopic : m_topic) + kWait +
                                              (m_cancel->isVisibleTo(this) ? kCancelStops : QString())) +
                            (m_endWaits ? kEndWaits : QString());
    m_caption->setText(caption);
    setWindowTitle(caption);
    setAccessibleName(caption);
}

void LongWorkWindow::start()
{
    if (!isVisible()) {
        m_before = QApplication::activeWindow();
        m_beforeFocus = QApplication::focusWidget();
    }
    m_unread = true;
    m_cancelled = false;
    m_stopping = false;
    m_endWaits = false;
    m_cancel->setEnabled(true);
    m_cancel->show();
    showCaption();
    show();
    centreOnScreen(this);
    raise();
    activateWindow();
    m_cancel->setFocus();
    repaint();
}

void LongWorkWindow::bringToFront()
{
    // The last modal window shown is the one the user can reach.
    hide();
    show();
    raise();
    activateWindow();
    if (m_cancel->isVisible()) m_cancel->setFocus();
}

void LongWorkWindow::withoutCancel()
{
    m_cancel->hide();
    showCaption();
    repaint();
}

void LongWorkWindow::withCancel()
{
    m_cancel->show();
    showCaption();
    if (isActiveWindow()) m_cancel->setFocus();
    repaint();
}

bool LongWorkWindow::cancelOffered() const { return m_cancel->isVisibleTo(this); }

void LongWorkWindow::say(const QString& topic)
{
    m_topic = topic;
    showCaption();
    if (isVisible()) repaint();
}

void LongWorkWindow::stopping()
{
    m_stopping = true;
    m_cancel->setEnabled(false);
    showCaption();
    repaint();
}

void LongWorkWindow::endWaits()
{
    m_endWaits = true;
    showCaption();
    repaint();
}

bool LongWorkWindow::answer()
{
    const QPointer<LongWorkWindow> self(this);
    ++m_looks;
    if (isVisible() && QApplication::activeModalWidget() != this) bringToFront();
    if (!screenReaderListens()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPumpMs);
        return self && self->m_cancelled;
    }
    // A reader's questions come one after another, each answered here: the
    // round lasts while they come.
    const bool first = std::exchange(m_unread, false);
    const int quietMs = first ? kFirstReadQuietMs : kReaderQuietMs;
    const int boundMs = first ? kFirstReadBoundMs : kReaderBoundMs;
    QElapsedTimer round;
    round.start();
    QElapsedTimer quiet;
    quiet.start();
    while (self && !self->m_cancelled && round.elapsed() < boundMs) {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher)
            break;
        if (dispatcher->processEvents(QEventLoop::AllEvents))
            quiet.start();
        else if (quiet.elapsed() >= quietMs)
            break;
        else
            QThread::msleep(1);
    }
    return self && self->m_cancelled;
}

void LongWorkWindow::finish(bool ended)
{
    const bool wasUp = isVisible();
    hide();
    if (!wasUp)
        return;
    // The window the user was in comes back, unless a box shown at the end
    // of the work (its message) is the one in front now.
    QWidget* modal = QApplication::activeModalWidget();
    const bool messageInFront = modal && (!m_before || modal != m_before->window());
    if (m_before && m_before->isVisible() && !messageInFront) {
        m_before->activateWindow();
        if (m_beforeFocus && m_beforeFocus->isVisible() && m_beforeFocus->window() == m_before->window())
            m_beforeFocus->setFocus(Qt::ActiveWindowFocusReason);
        if (QWidget* focus = m_before->focusWidget()) announceFocus(focus);
    }
    // Then the end of the wait is said where the keys are, unless the
    // work's message or its own words (a notice it said meanwhile) say it.
    if (ended && !messageInFront && !noticeWaits()) {
        QWidget* back = m_before.data();
        if (back && !back->isVisible())
            back = back->parentWidget() ? back->parentWidget()->window() : nullptr;
        sayNoticeWhereKeysAre(back, m_cancelled ? kStopped : kEnded);
    }
}

void LongWorkWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (cancelOffered()) m_cancelled = true;
        return;
    }
    QFrame::keyPressEvent(event);
}

void LongWorkWindow::closeEvent(QCloseEvent* event)
{
    // Closing it is a Cancel, where one is offered; the window goes when
    // the action has ended. Where none is (a file being saved to the
    // disk), it is a close of the window the user was in, kept until the
    // file is there.
    if (cancelOffered()) m_cancelled = true;
    else if (m_before) CloseAfterTheWait(m_before->window());
    event->ignore();
}

void InstallLongWorkWindow()
{
    RemoveLongWorkWindow();
    auto* window = new LongWorkWindow;
    installed() = window;
    const QPointer<LongWorkWindow> guarded(window);
    db::setLongWorkWindow({
        [guarded] {
            if (guarded) guarded->start();
        },
        [guarded] {
            return guarded && guarded->answer();
        },
        [guarded] {
            if (guarded) guarded->finish();
        },
        [guarded] {
            if (guarded) guarded->withoutCancel();
        },
        [guarded](const QString& topic) {
            if (guarded) guarded->say(topic);
        },
        [guarded] {
            if (guarded) guarded->stopping();
        },
        [guarded] {
            if (guarded) guarded->withCancel();
        },
        [guarded] {
            if (guarded) guarded->finish(false);
        },
        [guarded] {
            if (guarded) guarded->endWaits();
        },
    });
    // The event loop waits for the user: whatever ran before has ended.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        idleConnection() = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, window,
                                            [] { db::endLongWorkAction(); });
}

void RemoveLongWorkWindow()
{
    QObject::disconnect(idleConnection());
    db::setLongWorkWindow({});
    delete installed().data();
    installed() = nullptr;
}

LongWorkWindow* longWorkWindow() { return installed().data(); }

}  // namespace kalto::ui
