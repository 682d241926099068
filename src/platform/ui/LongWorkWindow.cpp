#include "platform/ui/LongWorkWindow.h"

#include "platform/db/LongWork.h"
#include "platform/ui/Ui.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalto::ui {

namespace {

// The longest one round of the window's events may take.
constexpr int kPumpMs = 20;

// What the work is, unless it says (LongWorkTopic).
const QString kGeneralTopic = QStringLiteral("This is taking longer than usual");
const QString kWait = QStringLiteral(" ... One moment, please.");
// Said while the Cancel is offered.
const QString kCancelStops = QStringLiteral(" Cancel stops it.");
const QString kCaption = kGeneralTopic + kWait + kCancelStops;
// Said from a Cancel until the work has stopped.
const QString kStopping = QStringLiteral("The action is being stopped");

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
    const QString caption = m_stopping ? kStopping + kWait
                                       : (m_topic.isEmpty() ? kGeneralTopic : m_topic) + kWait +
                                             (m_cancel->isVisibleTo(this) ? kCancelStops : QString());
    m_caption->setText(caption);
    setWindowTitle(caption);
    setAccessibleName(caption);
}

void LongWorkWindow::start()
{
    m_cancelled = false;
    m_stopping = false;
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

void LongWorkWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_cancelled = true;
        return;
    }
    QFrame::keyPressEvent(event);
}

void LongWorkWindow::closeEvent(QCloseEvent* event)
{
    // Closing it is a Cancel; the window goes when the action has ended.
    m_cancelled = true;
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
            if (!guarded) return false;
            if (guarded->isVisible() && QApplication::activeModalWidget() != guarded) guarded->bringToFront();
            QCoreApplication::processEvents(QEventLoop::AllEvents, kPumpMs);
            return guarded && guarded->cancelled();
        },
        [guarded] {
            if (guarded) guarded->hide();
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
