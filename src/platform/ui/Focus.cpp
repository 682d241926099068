#include "platform/ui/Focus.h"

#include "platform/ui/Notice.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>

#include "platform/ui/WindowRules.h"

#include <algorithm>
#include <vector>

namespace kalto::ui {

// One listener to the application's focus changes for all watchers, so that
// the order of lost- and got-focus and the refusals are decided in one place.
// Each change is handled by comparing what every watcher believes with the
// widget that holds the focus now; a change that happens while a handler runs
// (a handler moving the focus, a box coming and going) only marks the state
// dirty and is handled when that handler returns.
class FocusHub : public QObject {
public:
    static FocusHub& instance()
    {
        static FocusHub* hub = new FocusHub;
        return *hub;
    }

    void add(FocusWatcher* w) { m_watchers.push_back(w); }
    void remove(FocusWatcher* w)
    {
        m_watchers.erase(std::remove(m_watchers.begin(), m_watchers.end(), w), m_watchers.end());
    }

    void refuse(QWidget* control)
    {
        if (!control || m_applying)
            return;
        if (m_dispatching) {
            if (!m_pending)
                m_pending = control;
            return;
        }
        // No change is being handled: the move happens now, as a plain
        // change of focus, and its lost- and got-focus follow as usual.
        control->setFocus(Qt::OtherFocusReason);
    }

    bool refusing() const { return m_pending || m_applying || m_suppressLost; }

private:
    FocusHub()
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) { reconcile(); });
    }

    // The watchers alive now; a handler may destroy a control.
    std::vector<QPointer<FocusWatcher>> snapshot() const
    {
        std::vector<QPointer<FocusWatcher>> out;
        out.reserve(m_watchers.size());
        for (FocusWatcher* w : m_watchers)
            out.emplace_back(w);
        return out;
    }

    void reconcile()
    {
        if (m_dispatching) {
            m_dirty = true;
            return;
        }
        m_dispatching = true;
        // Handlers that keep moving the focus between each other would spin
        // for ever; a few rounds settle every sane case.
        for (int round = 0; round < 16; ++round) {
            m_dirty = false;
            QWidget* now = QApplication::focusWidget();
            if (!now)
                break;
            // A menu bar takes the keyboard only while its menus are used
            // (Alt, F10, a menu's access key) and gives it back to the
            // control it came from, as a popup does: no control is left.
            // The command chosen there checks what it needs itself.
            if (qobject_cast<QMenuBar*>(now))
                break;
            QWidget* window = now->window();

            for (const QPointer<FocusWatcher>& w : snapshot()) {
                if (!w || !w->m_hasFocus || !w->m_control || w->contains(now))
                    continue;
                if (w->m_control->window() != window)
                    continue;  // the focus went to another window: no loss
                if (isCancelButton(now))
                    continue;  // a cancel runs no checks; moving on from it does
                if (m_suppressLost) {
                    w->m_hasFocus = false;
                    continue;
                }
                if (w->beforeLeave && !w->beforeLeave())
                    continue;  // the control keeps the focus and sends it back
                w->m_hasFocus = false;
                emit w->lostFocus();
            }
            m_suppressLost = false;

            if (m_pending) {
                QPointer<QWidget> target = m_pending;
                m_pending = nullptr;
                if (target && target->isEnabled() && target->isVisible()) {
                    // The widget the user went to never counts as having had
                    // the focus, so it neither gets nor loses it.
                    m_applying = true;
                    target->setFocus(Qt::OtherFocusReason);
                    m_applying = false;
                    m_suppressLost = true;
                    m_dirty = true;
                    // The move being handled announces the widget the user
                    // went to once this returns: the box sent back is said
                    // after it, so that a screen reader is left in the box
                    // that has the caret.
                    announceFocus(target);
                }
                if (m_dirty)
                    continue;
            }

            for (const QPointer<FocusWatcher>& w : snapshot()) {
                if (!w || w->m_hasFocus || !w->m_control || !w->contains(now))
                    continue;
                if (QApplication::focusWidget() != now)
                    break;  // a handler moved the focus on: handle that first
                w->m_hasFocus = true;
                emit w->gotFocus();
            }
            if (!m_dirty && !m_pending)
                break;
        }
        m_suppressLost = false;
        m_dispatching = false;
    }

    std::vector<FocusWatcher*> m_watchers;
    QPointer<QWidget> m_pending;
    bool m_dispatching = false;
    bool m_applying = false;
    bool m_suppressLost = false;
    bool m_dirty = false;
};

FocusWatcher::FocusWatcher(QWidget* control) : QObject(control), m_control(control)
{
    FocusHub::instance().add(this);
    m_hasFocus = contains(QApplication::focusWidget());
}

FocusWatcher::~FocusWatcher()
{
    FocusHub::instance().remove(this);
}

bool FocusWatcher::contains(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == m_control)
            return true;
    return false;
}

bool isCancelButton(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button || qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
        return false;
    if (const QVariant marked = button->property("cancelButton"); marked.isValid())
        return marked.toBool();
    const QString caption = QString(button->text()).remove(u'&').trimmed();
    return caption.compare(u"Cancel", Qt::CaseInsensitive) == 0 || caption.compare(u"Close", Qt::CaseInsensitive) == 0;
}

void markCancelButton(QWidget* button)
{
    if (button)
        button->setProperty("cancelButton", true);
}

void refuseFocus(QWidget* control)
{
    FocusHub::instance().refuse(control);
}

bool refusingFocus()
{
    return FocusHub::instance().refusing();
}

void announceFocus(QWidget* control)
{
    if (!control)
        return;
    QTimer::singleShot(0, control, [guarded = QPointer<QWidget>(control)] {
        QWidget* focus = QApplication::focusWidget();
        if (!guarded || !focus || !(focus == guarded || guarded->isAncestorOf(focus)))
            return;
        QAccessibleEvent focused(focus, QAccessible::Focus);
        tellScreenReader(&focused);
    });
}

namespace {

const char* const kFirstControl = "kaltoFirstControl";

using FirstControl = std::function<QWidget*()>;

bool canTakeFocus(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// The window the user meets once `gone` is hidden.
QWidget* frontWindow(const QWidget* gone)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != gone && modal->isVisible())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active != gone && active->isVisible())
        return active;
    if (gone && gone->parentWidget()) {
        QWidget* owner = gone->parentWidget()->window();
        if (owner && owner->isVisible())
            return owner;
    }
    return nullptr;
}

void giveFocusInFront(QPointer<QWidget> gone)
{
    if (QCoreApplication::closingDown() || QApplication::activePopupWidget())
        return;
    QWidget* front = frontWindow(gone);
    if (!front || (gone && gone->isVisible()))
        return;
    // Where the window system hands the activation to no window (or leaves
    // it with the one gone), the window in front takes it.
    if (QWidget* active = QApplication::activeWindow(); active != front && (!active || active == gone || !active->isVisible()))
        front->activateWindow();
    // A control the user can be on: shown, on, reached by Tab; the area
    // that holds the child windows is none.
    const QWidget* focus = front->focusWidget();
    if (focus && focus->window() == front && focus->isVisible() && focus->isEnabled() &&
        (focus->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !qobject_cast<const QMdiArea*>(focus))
        return;
    if (QWidget* first = firstControl(front)) {
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    // No control to be on (the main window once the project manager has
    // gone to choose another database): the keys are on the window itself,
    // as at start-up, and a screen reader is told so rather than left on
    // the control gone.
    front->setFocus(Qt::OtherFocusReason);
}

class FrontWindowKeeper : public QObject {
public:
    using QObject::QObject;

    // Once the events being handled now are over, the control with the keys
    // is said, when its window is the active one; several asks make one.
    void sayFocusAgain()
    {
        if (m_sayPending)
            return;
        m_sayPending = true;
        QTimer::singleShot(0, this, [this] {
            m_sayPending = false;
            QWidget* focus = QApplication::focusWidget();
            if (!focus || !focus->isVisible() || !focus->isActiveWindow())
                return;
            // A menu or a list that has popped up holds the keys (the window
            // system hands it them): the reader stays on its item.
            if (QApplication::activePopupWidget())
                return;
            QAccessibleEvent focused(focus, QAccessible::Focus);
            tellScreenReader(&focused);
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The frame of a form inside the main window takes a click, never
        // Tab: Tab coming round the form reaches its first control, which a
        // screen reader is then told of last, not the frame passing the keys
        // on to it.
        if (event->type() == QEvent::Polish)
            if (auto* frame = qobject_cast<QMdiSubWindow*>(watched))
                frame->setFocusPolicy(Qt::ClickFocus);
        // The window system hands a window the keys in its own time, often
        // after the program has put the focus back in it and said so (a
        // modal box closed, the window behind activated at once); the
        // toolkit then tells the bus the window is active once more, and a
        // reader left on the window's frame hears nothing of the box with
        // the keys until a key is pressed. The box is said again after it.
        if (watched->isWindowType() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            sayFocusAgain();
            return false;
        }
        if ((event->type() != QEvent::Hide && event->type() != QEvent::WindowActivate) || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        // A form inside the main window (the project manager, a data form)
        // goes as a window does, leaving the keys to the main window.
        if (event->type() == QEvent::Hide && qobject_cast<QMdiSubWindow*>(window)) {
            QTimer::singleShot(0, this, [gone = QPointer<QWidget>(window)] { giveFocusInFront(gone); });
            return false;
        }
        if (!window->isWindow() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            return false;
        if (event->type() == QEvent::WindowActivate) {
            // A window coming to the front says the control it puts the
            // keys on, after the window itself has been said: one saying
            // with that of the window system's focus-in that comes with it.
            if (window->focusWidget())
                sayFocusAgain();
            return false;
        }
        // Once the hiding is over and the window system has said which
        // window is active now.
        QTimer::singleShot(0, this, [gone = QPointer<QWidget>(window)] { giveFocusInFront(gone); });
        return false;
    }

private:
    bool m_sayPending = false;
};

}  // namespace

void keepFocusInFrontWindow()
{
    static FrontWindowKeeper* keeper = nullptr;
    if (keeper)
        return;
    keeper = new FrontWindowKeeper(qApp);
    qApp->installEventFilter(keeper);
}

void setFirstControl(QWidget* window, std::function<QWidget*()> first)
{
    if (window)
        window->setProperty(kFirstControl, QVariant::fromValue(FirstControl(std::move(first))));
}

QWidget* firstControl(QWidget* window)
{
    if (!window)
        return nullptr;
    if (const QVariant own = window->property(kFirstControl); own.isValid())
        if (const FirstControl first = own.value<FirstControl>())
            if (QWidget* control = first(); canTakeFocus(control))
                return control;
    for (QWidget* control : layoutTabOrder(window))
        if (canTakeFocus(control))
            return control;
    return nullptr;
}

}  // namespace kalto::ui
