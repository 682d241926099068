#include "platform/ui/OptionSet.h"

#include "platform/ui/Focus.h"
#include "platform/ui/Notice.h"
#include "platform/ui/WindowRules.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>

namespace kalto::ui {

namespace {

OptionSet* setOf(const QWidget* button)
{
    return button ? qobject_cast<OptionSet*>(button->parentWidget()) : nullptr;
}

// The set as a screen reader meets it: a group, named as the set, whose
// focus is on its chosen button.
class OptionGroup : public QAccessibleWidget {
public:
    explicit OptionGroup(OptionSet* set) : QAccessibleWidget(set, QAccessible::Grouping) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The button that stands for the set has the focus, not the group.
        if (static_cast<OptionSet*>(widget())->focusButton())
            s.focused = false;
        return s;
    }
    QAccessibleInterface* focusChild() const override
    {
        auto* set = static_cast<OptionSet*>(widget());
        QRadioButton* button = set->focusButton();
        return set->hasFocus() && button ? QAccessible::queryAccessibleInterface(button) : nullptr;
    }
};

// A button of the set: an option button, chosen or not, that has the focus
// while the set has it and it stands for the set.
class OptionButton : public QAccessibleWidget {
public:
    explicit OptionButton(QRadioButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QRadioButton* button() const { return static_cast<QRadioButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return captionText(button()->text()).trimmed();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        const OptionSet* set = setOf(button());
        s.focusable = set && set->isEnabled();
        s.focused = set && set->hasFocus() && set->focusButton() == button();
        return s;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override
    {
        OptionSet* set = setOf(button());
        if (!set || !button()->isEnabled())
            return;
        if (name == pressAction())
            button()->click();
        else if (name == setFocusAction())
            set->setFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* makeOptionParts(const QString&, QObject* object)
{
    if (auto* set = qobject_cast<OptionSet*>(object))
        return new OptionGroup(set);
    if (auto* button = qobject_cast<QRadioButton*>(object); button && setOf(button))
        return new OptionButton(button);
    return nullptr;
}

void exposeOptionSets()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(makeOptionParts);
}

}  // namespace

OptionSet::OptionSet(QWidget* parent) : QWidget(parent), m_layout(new QGridLayout(this)), m_focus(new FocusWatcher(this))
{
    exposeOptionSets();
    m_layout->setContentsMargins(2, 2, 2, 2);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_focus, &FocusWatcher::gotFocus, this, &OptionSet::gotFocus);
    connect(m_focus, &FocusWatcher::lostFocus, this, &OptionSet::lostFocus);
}

OptionSet::~OptionSet()
{
    // No focus events for a control half torn down.
    delete m_focus;
}

int OptionSet::addOption(const QString& code, const QString& caption)
{
    Option o{code, caption, new QRadioButton(caption, this)};
    // The set holds the focus itself; its buttons only show and take clicks.
    // Exclusive, so that a screen reader announces option buttons (a button
    // that is not is announced as a check box); choose() lifts that only
    // while it clears a choice, which an exclusive button refuses.
    o.button->setFocusPolicy(Qt::NoFocus);
    o.button->setAutoExclusive(true);
    o.button->setVisible(!code.isEmpty());
    const int position = count();
    connect(o.button, &QRadioButton::clicked, this, [this, position] {
        setFocus(Qt::MouseFocusReason);
        choose(position, true);
    });
    m_options.push_back(o);
    relayout();
    return position;
}

QString OptionSet::code(int position) const
{
    return position >= 0 && position < count() ? m_options[size_t(position)].code : QString();
}

QString OptionSet::caption(int position) const
{
    return position >= 0 && position < count() ? m_options[size_t(position)].caption : QString();
}

QRadioButton* OptionSet::button(int position) const
{
    return position >= 0 && position < count() ? m_options[size_t(position)].button : nullptr;
}

void OptionSet::setRows(int rows)
{
    m_rows = rows < 1 ? 1 : rows;
    relayout();
}

void OptionSet::relayout()
{
    for (const Option& o : m_options)
        m_layout->removeWidget(o.button);
    int shown = 0;
    for (const Option& o : m_options)
        if (!o.code.isEmpty())
            ++shown;
    const int perRow = (shown + m_rows - 1) / m_rows;
    int i = 0;
    for (const Option& o : m_options) {
        if (o.code.isEmpty())
            continue;
        m_layout->addWidget(o.button, perRow ? i / perRow : 0, perRow ? i % perRow : 0);
        ++i;
    }
}

QString OptionSet::value() const
{
    return code(m_selected);
}

void OptionSet::setValue(const QString& value)
{
    int position = -1;
    if (!value.isEmpty()) {
        for (int i = 0; i < count(); ++i)
            if (m_options[size_t(i)].code == value) {
                position = i;
                break;
            }
    }
    choose(position, false);
}

void OptionSet::setSelectedIndex(int position)
{
    choose(position >= 0 && position < count() ? position : -1, false);
}

bool OptionSet::choosable(int position) const
{
    return position >= 0 && position < count() && !m_options[size_t(position)].code.isEmpty()
        && m_options[size_t(position)].button->isEnabled();
}

void OptionSet::choose(int position, bool byUser)
{
    std::vector<bool> wasChecked;
    for (const Option& o : m_options)
        wasChecked.push_back(o.button->isChecked());
    m_selected = position;
    for (const Option& o : m_options)
        o.button->setAutoExclusive(false);
    for (int i = 0; i < count(); ++i)
        m_options[size_t(i)].button->setChecked(i == position);
    for (const Option& o : m_options)
        o.button->setAutoExclusive(true);
    if (screenReaderListens()) {
        for (int i = 0; i < count(); ++i) {
            if (m_options[size_t(i)].button->isChecked() == wasChecked[size_t(i)])
                continue;
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent ticked(m_options[size_t(i)].button, changed);
            tellScreenReader(&ticked);
        }
    }
    update();
    // The option chosen with the keys is said as it is chosen.
    if (byUser && hasFocus())
        announceFocusButton();
    if (byUser)
        emit clicked();
}

QRadioButton* OptionSet::focusButton() const
{
    if (m_selected >= 0 && m_selected < count() && !m_options[size_t(m_selected)].code.isEmpty())
        return m_options[size_t(m_selected)].button;
    for (int i = 0; i < count(); ++i)
        if (choosable(i))
            return m_options[size_t(i)].button;
    return nullptr;
}

void OptionSet::announceFocusButton()
{
    if (QRadioButton* button = focusButton()) {
        QAccessibleEvent focused(button, QAccessible::Focus);
        tellScreenReader(&focused);
    }
}

void OptionSet::keyPressEvent(QKeyEvent* event)
{
    QPointer<OptionSet> self(this);
    const int chosenBefore = m_selected;
    emit keyPressed(event->key(), event->modifiers());
    if (!self)
        return;
    // A key the form answered by emptying the set (Delete) leaves the keys
    // on the first option, none chosen: that is said, not only the tick
    // taken off.
    if (chosenBefore >= 0 && m_selected < 0 && hasFocus()) {
        announceFocusButton();
        event->accept();
        return;
    }
    // The keys work as on any row of option buttons: on the option that
    // has the focus (the chosen one, else the first that can be chosen),
    // Space chooses it and an arrow chooses the next one along.
    const int focused = focusPosition();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (focused >= 0 && focused != m_selected)
            choose(focused, true);
        event->accept();
        return;
    }
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: step = -1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: step = 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    int position = focused;
    for (int tries = 0; tries < count(); ++tries) {
        position = position < 0 ? (step > 0 ? 0 : count() - 1) : (position + step + count()) % count();
        if (choosable(position)) {
            choose(position, true);
            break;
        }
    }
    event->accept();
}

int OptionSet::focusPosition() const
{
    const QRadioButton* button = focusButton();
    for (int i = 0; i < count(); ++i)
        if (m_options[size_t(i)].button == button)
            return i;
    return -1;
}

void OptionSet::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Round the option the keys act on.
    const QRadioButton* button = focusButton();
    focus.rect = button ? button->geometry().adjusted(-1, -1, 1, 1) : rect().adjusted(0, 0, -1, -1);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

void OptionSet::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
    // After the set's own focus event, which the screen reader passes by
    // (the group has no focus of its own): the button that stands for it.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            announceFocusButton();
    });
}

void OptionSet::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace kalto::ui
