#include "support/LayoutCheck.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ListData.h"
#include "platform/ui/WindowRules.h"
#include "shell/ShellWidgets.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace kalto::test {

namespace {

// Controls that stand over one another on purpose. "*" stands for any
// window or any control.
struct DeliberateOverlap {
    const char* window;
    const char* first;
    const char* second;
};
const DeliberateOverlap kDeliberateOverlaps[] = {
    // The main window's "Loading drop downs. Please wait" stands over its
    // client area while the code lists load.
    {"frmMdiForm", "Label1", "*"},
    // The map unit builder's help list stands over the top of the window
    // while it is shown.
    {"frmBuildMapUnit", "List1", "*"},
    // The upgrade wizard's "Auto Fix Date" sits in the free lower part of
    // its transparent step label, which holds one line in the date step.
    {"frmUpgrade", "Label1", "cmdFlipDate"},
};

bool matches(const char* pattern, const QString& name)
{
    return QLatin1String(pattern) == QLatin1String("*") || name == QLatin1String(pattern);
}

bool deliberate(const QWidget* root, const QWidget* a, const QWidget* b)
{
    for (const DeliberateOverlap& d : kDeliberateOverlaps) {
        if (!matches(d.window, root->objectName()))
            continue;
        if ((matches(d.first, a->objectName()) && matches(d.second, b->objectName())) ||
            (matches(d.first, b->objectName()) && matches(d.second, a->objectName())))
            return true;
    }
    return false;
}

// Controls whose inner parts are their own business.
bool isLeaf(const QWidget* w)
{
    if (qobject_cast<const QScrollArea*>(w))
        return false;
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QMenuBar*>(w) || qobject_cast<const ui::DataCombo*>(w) ||
           qobject_cast<const ui::DataGrid*>(w);
}

bool isCommandButton(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QCheckBox*>(w) &&
           !qobject_cast<const QRadioButton*>(w);
}

QString sizeText(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

class Checker {
public:
    explicit Checker(QWidget* root) : m_root(root) {}

    QStringList run()
    {
        if (m_root->windowTitle().isEmpty() && m_root->accessibleName().isEmpty())
            m_problems << QStringLiteral("%1: the window has no caption").arg(name(m_root));
        checkFont(m_root);
        if (auto* main = qobject_cast<QMainWindow*>(m_root)) {
            if (QWidget* central = main->centralWidget())
                walk(central);
            if (QMenuBar* bar = main->menuBar())
                checkMenuKeys(bar);
        } else {
            walk(m_root);
        }
        checkAccessKeys();
        // A list window that closes hands the activation on after the
        // check: the window and the focus go back where they were.
        if (m_listsOpened) {
            QCoreApplication::processEvents();
            if (m_active && QApplication::activeWindow() != m_active)
                QApplication::setActiveWindow(m_active);
            if (m_focus && QApplication::focusWidget() != m_focus)
                m_focus->setFocus(Qt::PopupFocusReason);
        }
        return m_problems;
    }

private:
    QString name(const QWidget* w) const
    {
        QStringList parts;
        for (const QWidget* p = w; p; p = p->parentWidget()) {
            parts.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                    : p->objectName());
            if (p == m_root)
                break;
        }
        return parts.join(u'/');
    }

    std::vector<QWidget*> shownChildren(QWidget* container) const
    {
        std::vector<QWidget*> out;
        for (QObject* o : container->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && !w->isHidden() && !w->geometry().isEmpty())
                out.push_back(w);
        }
        return out;
    }

    void walk(QWidget* container)
    {
        if (auto* scroll = qobject_cast<QScrollArea*>(container)) {
            checkControl(container);
            if (QWidget* inner = scroll->widget(); inner && !inner->isHidden())
                walk(inner);
            return;
        }
        const std::vector<QWidget*> children = shownChildren(container);
        const QRect inside = container->rect();
        for (QWidget* child : children)
            if (!inside.contains(child->geometry()))
                m_problems << QStringLiteral("%1: %2 at (%3,%4) is not inside its parent (%5)")
                                  .arg(name(child), sizeText(child->size()))
                                  .arg(child->x())
                                  .arg(child->y())
                                  .arg(sizeText(inside.size()));
        for (size_t i = 0; i < children.size(); ++i)
            for (size_t j = i + 1; j < children.size(); ++j)
                checkOverlap(children[i], children[j]);
        for (QWidget* child : children) {
            checkControl(child);
            if (!isLeaf(child))
                walk(child);
        }
    }

    // --- Overlaps ------------------------------------------------------------

    // Where a control puts its ink: a label its text, anything else itself.
    static QRect inkRect(QWidget* w)
    {
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            const QRect area = label->contentsRect();
            int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect text = label->fontMetrics().boundingRect(area, flags, label->text());
            return text.translated(label->pos());
        }
        return w->geometry();
    }

    void checkOverlap(QWidget* a, QWidget* b)
    {
        if (!a->geometry().intersects(b->geometry()) || deliberate(m_root, a, b))
            return;
        // An outline frames what lies within it: only a control crossing its
        // line clashes with it.
        for (auto [outline, other] : {std::pair{a, b}, std::pair{b, a}}) {
            if (!qobject_cast<ShapeBox*>(outline) || qobject_cast<ShapeBox*>(other))
                continue;
            const QRect frame = outline->geometry();
            const QRect ink = inkRect(other);
            constexpr int kLine = 2;
            if (!frame.intersects(ink) || frame.adjusted(kLine, kLine, -kLine, -kLine).contains(ink))
                return;
            m_problems << QStringLiteral("%1 crosses the line of %2").arg(name(other), name(outline));
            return;
        }
        m_problems << QStringLiteral("%1 and %2 overlap").arg(name(a), name(b));
    }

    // --- Captions ------------------------------------------------------------

    void cutShort(QWidget* w, const QString& text, const QSize& needed, const QSize& room)
    {
        m_problems << QStringLiteral("%1: \"%2\" needs %3 and has %4")
                          .arg(name(w), text, sizeText(needed), sizeText(room));
    }

    void fit(QWidget* w, const QString& text, const QRect& room, int flags)
    {
        const QRect needed = w->fontMetrics().boundingRect(room, flags, text);
        if (needed.width() > room.width() || needed.height() > room.height())
            cutShort(w, text, needed.size(), room.size());
    }

    void checkControl(QWidget* w)
    {
        checkFont(w);
        checkName(w);
        checkRole(w);
        if (auto* label = qobject_cast<QLabel*>(w))
            checkLabel(label);
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            checkIndicatorButton(box, QStyle::SE_CheckBoxContents, QStyle::SE_CheckBoxIndicator);
        else if (auto* option = qobject_cast<QRadioButton*>(w))
            checkIndicatorButton(option, QStyle::SE_RadioButtonContents, QStyle::SE_RadioButtonIndicator);
        else if (auto* button = qobject_cast<QPushButton*>(w))
            checkPushButton(button);
        else if (auto* tool = qobject_cast<QToolButton*>(w); tool && !tool->text().isEmpty())
            fit(tool, tool->text(), tool->rect().adjusted(3, 3, -3, -3), Qt::AlignCenter | Qt::TextShowMnemonic);
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            checkGroupBox(group);
        else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            checkBoxHeight(edit, edit);
            checkDisplayBox(edit);
        }
        else if (auto* combo = qobject_cast<ui::DataCombo*>(w))
            checkCombo(combo);
        else if (auto* grid = qobject_cast<ui::DataGrid*>(w))
            checkGridLists(grid);
        noteKey(w, ui::accessKeyCaption(w));
    }

    void checkLabel(QLabel* label)
    {
        const QString text = label->text();
        if (text.isEmpty() || !label->pixmap().isNull())
            return;
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return;  // no window uses rich text yet
        const int margin = label->margin();
        QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        if (label->frameWidth() > 0 && label->indent() < 0 && !(label->alignment() & Qt::AlignHCenter))
            room.setWidth(room.width() - label->fontMetrics().horizontalAdvance(u'x') / 2);
        int flags = int(label->alignment());
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        if (label->buddy())
            flags |= Qt::TextShowMnemonic;
        fit(label, text, room, flags);
    }

    void checkPushButton(QPushButton* button)
    {
        if (button->text().isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        QString caption = button->text();
        if (auto* wrapping = qobject_cast<WrapButton*>(button)) {
            room.adjust(2, 0, -2, 0);
            flags |= Qt::TextWordWrap;
            caption = wrapping->shownCaption();
        }
        fit(button, caption, room, flags);
    }

    void checkIndicatorButton(QAbstractButton* button, QStyle::SubElement contents, QStyle::SubElement indicator)
    {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect mark = button->style()->subElementRect(indicator, &option, button);
        if (!button->rect().contains(mark))
            m_problems << QStringLiteral("%1: its box (%2) does not fit in %3")
                              .arg(name(button), sizeText(mark.size()), sizeText(button->size()));
        if (button->text().isEmpty())
            return;
        QRect room = button->style()->subElementRect(contents, &option, button);
        room.setTop(0);
        room.setBottom(button->height() - 1);
        fit(button, button->text(), room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic);
    }

    void checkGroupBox(QGroupBox* group)
    {
        if (group->title().isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (group->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (group->isFlat())
            option.features |= QStyleOptionFrame::Flat;
        const QRect label =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        const int needed = group->fontMetrics().horizontalAdvance(ui::captionText(group->title()));
        if (!group->rect().contains(label) || needed > label.width())
            cutShort(group, group->title(), {needed, label.height()}, group->size());
    }

    // A box the user cannot type in shows its text once, as it is: a text
    // wider than the box is cut and the user cannot scroll to the rest.
    void checkDisplayBox(QLineEdit* edit)
    {
        if (!edit->isReadOnly() && edit->isEnabled())
            return;
        const QString text = edit->displayText();
        if (text.isEmpty())
            return;
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        if (edit->isReadOnly())
            option.state |= QStyle::State_ReadOnly;
        option.features = QStyleOptionFrame::None;
        QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        room = room.marginsRemoved(edit->textMargins());
        constexpr int kBoxMargin = 2;  // the box's own margin on either side of its text
        room.adjust(kBoxMargin, 0, -kBoxMargin, 0);
        const int needed = edit->fontMetrics().horizontalAdvance(text);
        if (needed > room.width())
            cutShort(edit, text, {needed, edit->fontMetrics().height()}, room.size());
    }

    void checkBoxHeight(QWidget* owner, QLineEdit* edit)
    {
        const int needed = edit->minimumSizeHint().height();
        if (edit->height() < needed)
            m_problems << QStringLiteral("%1: %2 high, its text needs %3").arg(name(owner)).arg(edit->height()).arg(needed);
    }

    void checkCombo(ui::DataCombo* combo)
    {
        checkBoxHeight(combo, combo->lineEdit());
        if (combo->lineEdit()->width() < combo->dropButton()->width())
            m_problems << QStringLiteral("%1: its box (%2 wide) is narrower than its drop button")
                              .arg(name(combo))
                              .arg(combo->lineEdit()->width());
        // The arrow is drawn in the button's window-text colour: it must
        // stand out from the button.
        const QToolButton* button = combo->dropButton();
        const QPalette& p = button->palette();
        if (button->arrowType() == Qt::NoArrow ||
            std::abs(p.color(QPalette::WindowText).lightness() - p.color(QPalette::Button).lightness()) < 96)
            m_problems << QStringLiteral("%1: its drop button shows no arrow").arg(name(combo));
        if (combo->isEnabled())
            checkListOpens(combo, combo->list(), QRect(combo->mapToGlobal(QPoint(0, 0)), combo->size()),
                           combo->listWidth());
    }

    // The lists of a grid's drop-down columns, as they open under its first row.
    void checkGridLists(ui::DataGrid* grid)
    {
        for (int c = 0; c < grid->columnCount(); ++c) {
            const ui::GridColumn* column = grid->column(c);
            if (!column->visible() || !column->dropDown())
                continue;
            const QRect cell = grid->cellRect(0, c);
            const QRect anchor(grid->view()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
            checkListOpens(grid, column->dropDown()->list(), anchor, column->dropDown()->listWidth(), column->name());
        }
    }

    // An opened list shows at least eight whole rows, or every row it holds.
    // It is opened as the combo and the grid open theirs, by a list window
    // of the window's own: one owned by the control would tell the window
    // that the control took the focus.
    void checkListOpens(QWidget* owner, const ui::ListData& list, const QRect& anchor, int listWidth,
                        const QString& what = {})
    {
        if (list.rows() == 0)
            return;
        int shown = 0;
        {
            ui::ListPopup popup(owner->window());
            popup.popup(list, anchor, listWidth);
            const QTableView* view = popup.view();
            const int rowHeight = std::max(view->rowHeight(0), 1);
            shown = std::min(view->viewport()->height() / rowHeight, list.rows());
            popup.hide();
        }
        m_listsOpened = true;
        const int wanted = std::min(8, list.rows());
        if (shown < wanted)
            m_problems << QStringLiteral("%1%2: its list opens %3 rows high, not %4")
                              .arg(name(owner), what.isEmpty() ? QString() : u' ' + what)
                              .arg(shown)
                              .arg(wanted);
    }

    // --- Fonts, names and keys -------------------------------------------------

    void checkFont(QWidget* w)
    {
        const QString wanted = w->font().family();
        if (m_fontsSeen.contains(wanted))
            return;
        m_fontsSeen.insert(wanted);
        const QString given = QFontInfo(w->font()).family();
        if (given != wanted)
            m_problems << QStringLiteral("%1: the font \"%2\" is not installed (\"%3\" is shown instead)")
                              .arg(name(w), wanted, given);
    }

    // A screen reader lands on what takes the keys: the control, or the part
    // of a compound control (a combo's box, a grid's table) that does.
    void checkName(QWidget* w)
    {
        std::vector<QWidget*> reached{w};
        if (isLeaf(w))
            for (QWidget* part : w->findChildren<QWidget*>())
                if (!part->isWindow() && part->isVisibleTo(w))
                    reached.push_back(part);
        for (QWidget* target : reached) {
            if ((target->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || isCommandButton(target) ||
                !target->isEnabled())
                continue;
            QString accessible;
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target))
                accessible = iface->text(QAccessible::Name);
            if (accessible.trimmed().isEmpty())
                m_problems << QStringLiteral("%1: no accessible name").arg(name(target));
        }
    }

    // Option buttons and check boxes are announced as what they are.
    void checkRole(QWidget* w)
    {
        const auto spoken = [](QAccessible::Role role) {
            switch (role) {
            case QAccessible::RadioButton: return QStringLiteral("an option button");
            case QAccessible::CheckBox: return QStringLiteral("a check box");
            default: return QStringLiteral("role %1").arg(int(role));
            }
        };
        QAccessible::Role wanted;
        if (qobject_cast<QRadioButton*>(w))
            wanted = QAccessible::RadioButton;
        else if (qobject_cast<QCheckBox*>(w))
            wanted = QAccessible::CheckBox;
        else
            return;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        const QAccessible::Role role = iface ? iface->role() : QAccessible::NoRole;
        if (role != wanted)
            m_problems << QStringLiteral("%1: announced as %2, not %3").arg(name(w), spoken(role), spoken(wanted));
    }

    void noteKey(QWidget* w, const QString& caption)
    {
        const QChar key = ui::accessKey(caption);
        if (!key.isNull())
            m_keys[key].append(name(w));
    }

    void checkAccessKeys()
    {
        for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
            if (it.value().size() > 1)
                m_problems << QStringLiteral("Alt+%1 is the access key of %2").arg(it.key(), it.value().join(u", "));
    }

    void checkMenuKeys(QWidget* menu)
    {
        QMap<QChar, QStringList> keys;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            if (const QChar key = ui::accessKey(a->text()); !key.isNull())
                keys[key].append(a->text());
            if (a->menu())
                checkMenuKeys(a->menu());
        }
        const QString where = menu->objectName().isEmpty() ? name(menu) : menu->objectName();
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            if (it.value().size() > 1)
                m_problems << QStringLiteral("%1: %2 is the access key of %3")
                                  .arg(where, it.key(), it.value().join(u", "));
    }

    QWidget* m_root;
    const QPointer<QWidget> m_active = QApplication::activeWindow();
    const QPointer<QWidget> m_focus = QApplication::focusWidget();
    bool m_listsOpened = false;
    QStringList m_problems;
    QSet<QString> m_fontsSeen;
    QMap<QChar, QStringList> m_keys;
};

}  // namespace

QStringList layoutProblems(QWidget* window)
{
    if (!window)
        return {QStringLiteral("no window")};
    return Checker(window).run();
}

::testing::AssertionResult LayoutFits(QWidget* window)
{
    const QStringList problems = layoutProblems(window);
    if (problems.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "layout check:\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
}

QString saveScreenshot(QWidget* window, const QString& name)
{
    const QString folder = QStringLiteral(KALTO5_BUILD_DIR "/screenshots");
    if (!window || !QDir().mkpath(folder))
        return {};
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    return window->grab().save(path) ? path : QString();
}

}  // namespace kalto::test
