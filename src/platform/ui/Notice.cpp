#include "platform/ui/Notice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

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

}  // namespace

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
