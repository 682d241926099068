#include "support/ModalDialog.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace kalto::test {

namespace {

constexpr int kTickMs = 10;
// A window shown is handed the activation by the window system a moment
// later; after this long the test hands it over itself.
constexpr int kActivationGraceMs = 500;

std::string text(const QString& s) { return s.toStdString(); }

// A timer that ticks until its handler says it is done, then goes.
void everyTick(std::function<bool(qint64 elapsedMs)> tick)
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, tick = std::move(tick)] {
        if (!timer->isActive())
            return;
        if (tick(clock->elapsed())) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(kTickMs);
}

// Hands the keyboard to the window, as the window system does when it shows.
void activate(QWidget* window)
{
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

// Waits for the next showing of a window `matches` accepts, from an
// application-wide event filter. The act runs from the first round of the
// window's own events, while the code that showed it still waits on it.
class ShowWatch : public QObject {
public:
    ShowWatch(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act, const QString& what,
              int boundMs)
        : m_matches(std::move(matches)), m_act(std::move(act)), m_what(what), m_boundMs(boundMs)
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(boundMs, this, [this] {
            if (m_shown)
                return;
            qApp->removeEventFilter(this);
            ADD_FAILURE() << text(m_what) << " did not come up within " << m_boundMs << " ms";
            deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_shown || event->type() != QEvent::Show)
            return QObject::eventFilter(watched, event);
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !m_matches(window))
            return QObject::eventFilter(watched, event);
        m_shown = true;
        qApp->removeEventFilter(this);
        const QPointer<QWidget> shown(window);
        QTimer::singleShot(0, window, [act = m_act, shown, what = m_what, bound = m_boundMs] {
            if (!shown)
                return;
            activate(shown);
            act(shown);
            if (shown)
                closeIfStillUp(shown, what, bound);
        });
        deleteLater();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QWidget*)> m_matches;
    std::function<void(QWidget*)> m_act;
    QString m_what;
    int m_boundMs;
    bool m_shown = false;
};

}  // namespace

bool waitFor(const std::function<bool()>& done, const QString& what, int boundMs)
{
    if (QTest::qWaitFor(done, boundMs))
        return true;
    ADD_FAILURE() << "waited " << boundMs << " ms for " << text(what);
    return false;
}

bool activateWindow(QWidget* window, int boundMs)
{
    if (!window) {
        ADD_FAILURE() << "no window to make active";
        return false;
    }
    const QPointer<QWidget> top(window->window());
    const auto active = [top] {
        if (!top)
            return false;
        const QWindow* handle = top->windowHandle();
        return QApplication::activeWindow() == top && (!handle || handle->isActive());
    };
    if (active())
        return true;
    // Asked again on each pass: the window system may hand the activation
    // elsewhere (a window shown meanwhile) before it settles.
    return waitFor(
        [top, active] {
            if (!top)
                return false;
            if (active())
                return true;
            top->activateWindow();
            QApplication::setActiveWindow(top);
            return active();
        },
        QStringLiteral("the window %1 to be active").arg(top ? top->objectName() : QString()), boundMs);
}

bool waitExposed(QWidget* window, int boundMs)
{
    if (!window) {
        ADD_FAILURE() << "no window to wait for";
        return false;
    }
    const QPointer<QWidget> top(window->window());
    return waitFor(
        [top] { return top && top->isVisible() && top->windowHandle() && top->windowHandle()->isExposed(); },
        QStringLiteral("the window %1 to be shown").arg(top ? top->objectName() : QString()), boundMs);
}

void closeWindow(QWidget* window)
{
    if (!window)
        return;
    // Past the dialog's own reaction to a Cancel (some have none): the
    // exec() waiting on it must return.
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->QDialog::done(QDialog::Rejected);
    else
        window->close();
    if (window->isVisible())
        window->hide();
}

void closeIfStillUp(QWidget* window, const QString& what, int boundMs)
{
    const QPointer<QWidget> guarded(window);
    everyTick([guarded, what, boundMs](qint64 elapsed) {
        if (!guarded || !guarded->isVisible())
            return true;
        if (elapsed < boundMs)
            return false;
        ADD_FAILURE() << text(what) << " (" << guarded->metaObject()->className() << ") was still up after "
                      << boundMs << " ms; the test closed it";
        closeWindow(guarded);
        return true;
    });
}

void detail::whenModalWidget(std::function<QWidget*()> find, std::function<void(QWidget*)> act, const QString& what,
                             int boundMs)
{
    auto waitingSince = std::make_shared<qint64>(-1);
    everyTick([find = std::move(find), act = std::move(act), what, boundMs, waitingSince](qint64 elapsed) {
        if (QWidget* dialog = find(); dialog && dialog->isVisible()) {
            // Keys go to the active window: act once the dialog is it.
            if (QApplication::activeWindow() != dialog) {
                if (*waitingSince < 0)
                    *waitingSince = elapsed;
                if (elapsed - *waitingSince < kActivationGraceMs)
                    return false;
                activate(dialog);
            }
            const QPointer<QWidget> guarded(dialog);
            act(dialog);
            if (guarded)
                closeIfStillUp(guarded, QStringLiteral("the modal ") + what + QStringLiteral(" the test drove"),
                               boundMs);
            return true;
        }
        if (elapsed < boundMs)
            return false;
        QWidget* other = QApplication::activeModalWidget();
        ADD_FAILURE() << "no modal " << text(what) << " came up within " << boundMs << " ms"
                      << (other ? std::string(" (a ") + other->metaObject()->className() +
                                      " was up instead; the test closed it)"
                                : std::string());
        closeWindow(other);
        return true;
    });
}

void whenNextShown(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act, const QString& what,
                   int boundMs)
{
    new ShowWatch(std::move(matches), std::move(act), what, boundMs);
}

void whenNextModalShown(std::function<void(QWidget*)> act, int boundMs)
{
    whenNextShown([](QWidget* window) { return window->isWindow() && window->testAttribute(Qt::WA_ShowModal); },
                  std::move(act), QStringLiteral("a window shown modally"), boundMs);
}

}  // namespace kalto::test
