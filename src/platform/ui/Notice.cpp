#include "platform/ui/Notice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace kalto::ui {

namespace {

const char* const kNoticeName = "kaltoNotice";

// The window's notice: a notification whose text is the last one said.
class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget* notice) : QAccessibleWidget(notice, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? widget()->accessibleName() : QString();
    }
};

QAccessibleInterface* makeNotice(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && object->objectName() == QLatin1String(kNoticeName))
        return new NoticeAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

const char* const kPassingWindow = "kaltoPassingWindow";
// How long a notice waits for a window to take the keys.
constexpr int kSettleBoundMs = 2000;

struct Waiting {
    QPointer<QWidget> where;
    QString text;
};

std::vector<Waiting>& waiting()
{
    static std::vector<Waiting> notices;
    return notices;
}

// The window the keys are in, when it stays: shown, active, no popup over
// it and not one that goes by itself.
QWidget* settledWindow()
{
    QWidget* active = QApplication::activeWindow();
    if (!active || !active->isVisible() || QApplication::activePopupWidget() || active->property(kPassingWindow).toBool())
        return nullptr;
    return active;
}

void sayWaiting(QWidget* window)
{
    QStringList texts;
    QWidget* fallback = nullptr;
    for (const Waiting& w : waiting()) {
        texts << w.text;
        if (!fallback && w.where && w.where->window()->isVisible())
            fallback = w.where;
    }
    waiting().clear();
    if (!window)
        window = fallback;
    if (window && !texts.isEmpty())
        sayNotice(window, texts.join(u' '));
}

void trySayingWaiting()
{
    if (QWidget* window = settledWindow())
        sayWaiting(window);
}

// Runs `act` once what the events being handled now have set off is over:
// the focus said again a moment after a window came up included.
void whenSettled(void (*act)())
{
    QTimer::singleShot(0, qApp, [act] { QTimer::singleShot(0, qApp, act); });
}

// Looks again once a window has become active, when the events of its
// coming (its name, the focus it gives) are over.
class ActivationWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && !waiting().empty() && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            whenSettled(trySayingWaiting);
        return false;
    }
};

}  // namespace

void sayNoticeWhereKeysAre(QWidget* where, const QString& text)
{
    if (text.isEmpty() || !screenReaderListens())
        return;
    static ActivationWatch* watch = nullptr;
    if (!watch) {
        watch = new ActivationWatch(qApp);
        qApp->installEventFilter(watch);
    }
    // A later word of the same place stands for the earlier one (a count
    // set twice in one action).
    std::erase_if(waiting(), [where](const Waiting& w) { return w.where == where; });
    waiting().push_back({where, text});
    whenSettled(trySayingWaiting);
    QTimer::singleShot(kSettleBoundMs, qApp, [] {
        if (!waiting().empty())
            sayWaiting(settledWindow());
    });
}

bool noticeWaits()
{
    return !waiting().empty();
}

void markPassingWindow(QWidget* window)
{
    if (window)
        window->setProperty(kPassingWindow, true);
}

bool screenReaderListens()
{
    return QAccessible::isActive();
}

void tellScreenReader(QAccessibleEvent* event)
{
    // A hidden window is not on the screen: nothing in it is heard.
    if (QObject* object = event ? event->object() : nullptr; object && object->isWidgetType())
        if (!static_cast<QWidget*>(object)->window()->isVisible())
            return;
    QAccessible::updateAccessibility(event);
}

void sayNotice(QWidget* where, const QString& text)
{
    if (!where || text.isEmpty())
        return;
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(makeNotice);
    }
    QWidget* window = where->window();
    auto* notice = window->findChild<QWidget*>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly);
    if (!notice) {
        // Never on the screen: it is there to be heard.
        notice = new QWidget(window);
        notice->setObjectName(QLatin1String(kNoticeName));
        notice->setFocusPolicy(Qt::NoFocus);
        notice->hide();
    }
    notice->setAccessibleName(text);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    tellScreenReader(&shown);
}

}  // namespace kalto::ui
