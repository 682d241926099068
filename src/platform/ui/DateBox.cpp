/*
 * Converts between stored values and the text shown, in both directions through db::toIsoDate.
 * What is shown comes from format, and isoDate reads the text back. A value that is no date still
 * appears as its own text, so setStoredValue never fails and callers learn of it from isDate or
 * isoDate. Focus changes are reported by a FocusWatcher, whose two signals are passed on as the
 * box's own.
 */
#include "platform/ui/DateBox.h"

#include "platform/db/FieldTypes.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Ui.h"

#include <QDate>
#include <QFocusEvent>

namespace kalto::ui {

DateBox::DateBox(QWidget* parent) : QLineEdit(parent), m_focus(new FocusWatcher(this))
{
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_focus, &FocusWatcher::gotFocus, this, &DateBox::gotFocus);
    connect(m_focus, &FocusWatcher::lostFocus, this, &DateBox::lostFocus);
}

DateBox::~DateBox()
{
    // No focus events for a control half torn down.
    delete m_focus;
}

std::optional<QString> DateBox::format(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull() || stored.toString().trimmed().isEmpty())
        return QString();
    const std::optional<QString> iso = db::toIsoDate(stored);
    if (!iso)
        return std::nullopt;
    // The first ten characters are the yyyy-mm-dd part, so a time behind them is dropped:
    // "2024-03-05 10:30:00" shows as "03/05/2024".
    const QDate d = QDate::fromString(iso->left(10), Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    // Built by hand: a date format string would follow the locale's digits.
    return QStringLiteral("%1/%2/%3")
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

void DateBox::setStoredValue(const QVariant& value)
{
    const std::optional<QString> shown = format(value);
    setText(shown ? *shown : value.toString());
}

bool DateBox::isDate(const QString& text)
{
    return !text.trimmed().isEmpty() && db::toIsoDate(text).has_value();
}

std::optional<QString> DateBox::isoDate() const
{
    if (text().trimmed().isEmpty())
        return std::nullopt;
    return db::toIsoDate(text());
}

void DateBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // When the whole window becomes active again, the cursor and selection stay as the user left
    // them.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        selectAllForFocus(this, event->reason());
}

}  // namespace kalto::ui
