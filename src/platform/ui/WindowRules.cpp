#include "platform/ui/WindowRules.h"
#include <QAbstractSpinBox>
#include <QTextEdit>
#include <QPlainTextEdit>

#include "platform/ui/ContextMenus.h"
#include "platform/ui/Focus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace kalto::ui {

namespace {

// Set on an accessible name this rule gave, so that a later application
// may give a better one once the layouts have placed the controls.
const char* const kNamedByCaption = "kaltoNamedByCaption";

bool isCommandButton(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QCheckBox*>(w) &&
           !qobject_cast<const QRadioButton*>(w);
}

bool takesTab(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

const char* const kTabBlock = "kaltoTabBlock";

bool isTabBlock(const QWidget* w)
{
    return w->property(kTabBlock).toBool();
}

// The controls of a window that take the focus as one: a compound control
// (a combo, a grid, an option set) counts once, its parts not at all. With
// keepBlocks a tab block stands for its controls.
void collectControls(QWidget* parent, std::vector<QWidget*>& out, bool keepBlocks = false)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || qobject_cast<QMdiArea*>(w))
            continue;  // other windows, and the main window's child windows, are windows of their own
        if (keepBlocks && isTabBlock(w)) {
            out.push_back(w);
            continue;
        }
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            if (scroll->widget())
                collectControls(scroll->widget(), out, keepBlocks);
            continue;
        }
        const auto* group = qobject_cast<QGroupBox*>(w);
        if (takesTab(w) && !(group && group->isCheckable()))
            out.push_back(w);
        else {
            if (group && group->isCheckable())
                out.push_back(w);
            collectControls(w, out, keepBlocks);
        }
    }
}

// The boxes that only show a value (read only, passed by Tab, such as a
// form's plot number): a screen reader reads them all the same.
void collectShownOnlyBoxes(QWidget* parent, std::vector<QWidget*>& out)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || qobject_cast<QMdiArea*>(w))
            continue;
        if (auto* box = qobject_cast<QLineEdit*>(w); box && box->isReadOnly() && !takesTab(box))
            out.push_back(box);
        else
            collectShownOnlyBoxes(w, out);
    }
}

struct Placed {
    QWidget* widget;
    QRect rect;  // in the window's coordinates
};

bool middleWithin(const QRect& a, const QRect& b)
{
    const int middle = a.top() + a.height() / 2;
    return middle >= b.top() && middle <= b.bottom();
}

// Row by row, each row left to right.
void appendInReadingOrder(std::vector<Placed> items, std::vector<QWidget*>& out)
{
    std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    while (!items.empty()) {
        const QRect anchor = items.front().rect;
        // The anchor starts its row even when it has no height to stand in.
        std::vector<Placed> row{items.front()};
        std::vector<Placed> rest;
        for (const Placed& p : std::vector<Placed>(items.begin() + 1, items.end())) {
            if (middleWithin(p.rect, anchor) || middleWithin(anchor, p.rect))
                row.push_back(p);
            else
                rest.push_back(p);
        }
        std::stable_sort(row.begin(), row.end(),
                         [](const Placed& a, const Placed& b) { return a.rect.left() < b.rect.left(); });
        for (const Placed& p : row)
            out.push_back(p.widget);
        items = std::move(rest);
    }
}

QRect rectIn(QWidget* window, QWidget* w)
{
    return {w->mapTo(window, QPoint(0, 0)), w->size()};
}

QString labelCaption(const QLabel* label)
{
    const QString text = label->buddy() ? captionText(label->text()) : label->text();
    return text.simplified();
}

// The caption that names a control: its buddy label, else the caption on
// its left (level with some part of it), else the caption right above it
// (over its left edge). A shown control is named only by a shown caption.
QString captionFor(QWidget* window, QWidget* control)
{
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == control && !label->text().isEmpty())
            return labelCaption(label);

    QWidget* parent = control->parentWidget();
    if (!parent)
        return {};
    constexpr int kSlack = 2;     // pixels a caption may reach into its control
    constexpr int kMaxGap = 24;   // pixels between a caption and its control
    const QRect c = control->geometry();
    const QLabel* beside = nullptr;
    const QLabel* above = nullptr;
    int besideGap = kMaxGap + 1;
    int aboveGap = kMaxGap + 1;
    for (QObject* child : parent->children()) {
        auto* label = qobject_cast<QLabel*>(child);
        if (!label || label->text().trimmed().isEmpty() || label->buddy())
            continue;
        if (!control->isHidden() && label->isHidden())
            continue;
        const QRect l = label->geometry();
        const bool sameState = label->isHidden() == control->isHidden();
        if (l.right() <= c.left() + kSlack && l.top() <= c.bottom() && c.top() <= l.bottom()) {
            const int gap = c.left() - l.right() + (sameState ? 0 : kMaxGap);
            if (gap < besideGap) {
                besideGap = gap;
                beside = label;
            }
        }
        if (l.bottom() <= c.top() + kSlack && l.left() - kSlack <= c.left() && c.left() < l.right()) {
            const int gap = c.top() - l.bottom() + (sameState ? 0 : kMaxGap);
            if (gap < aboveGap) {
                aboveGap = gap;
                above = label;
            }
        }
    }
    if (beside && besideGap <= kMaxGap)
        return labelCaption(beside);
    if (above && aboveGap <= kMaxGap)
        return labelCaption(above);
    if (beside)
        return labelCaption(beside);
    return above ? labelCaption(above) : QString();
}

// A name set again as it was tells a screen reader of a change all the
// same: each showing of a window would flood it with its names.
void nameByCaption(QWidget* control, const QString& name)
{
    if (control->accessibleName() != name)
        control->setAccessibleName(name);
    control->setProperty(kNamedByCaption, true);
}

bool isDialog(const QWidget* w)
{
    return w->isWindow() && w->windowType() == Qt::Dialog;
}

// A dialog's own border: a window manager frames a dialog, but nothing
// frames one where there is none, and a dialog of the form's colour would
// melt into the form behind it. Drawn over the dialog's own painting, in a
// colour that stands out from its background, which stays as it is.
void paintDialogBorder(QWidget* dialog)
{
    const QColor background = dialog->palette().color(dialog->backgroundRole());
    const QColor line = background.lightness() < 64 ? QColor(Qt::white) : QColor(Qt::black);
    QPainter painter(dialog);
    painter.setPen(Qt::NoPen);
    painter.setBrush(line);
    const QRect r = dialog->rect();
    painter.drawRect(QRect(r.left(), r.top(), r.width(), kDialogBorderWidth));
    painter.drawRect(QRect(r.left(), r.bottom() - kDialogBorderWidth + 1, r.width(), kDialogBorderWidth));
    painter.drawRect(QRect(r.left(), r.top(), kDialogBorderWidth, r.height()));
    painter.drawRect(QRect(r.right() - kDialogBorderWidth + 1, r.top(), kDialogBorderWidth, r.height()));
}

// Applies the rules each time the window is shown.
class WindowRulesFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            applyLayoutTabOrder(window);
            nameControlsByCaptions(window);
        } else if (event->type() == QEvent::WindowTitleChange && !window->isWindow() &&
                   window->property(kNamedByCaption).toBool()) {
            nameByCaption(window, window->windowTitle());
        } else if (event->type() == QEvent::Paint && isDialog(window) && !m_painting) {
            // The dialog paints itself first; the border goes over it.
            m_painting = true;
            static_cast<QObject*>(window)->event(event);
            m_painting = false;
            paintDialogBorder(window);
            return true;
        }
        return false;
    }

private:
    bool m_painting = false;
};

// Return or Enter on a command button that has the keys presses it, in a
// form as in a dialog: a button that is not a dialog's default would take
// only Space, and a keyboard user presses Return.
class ReturnPressesButton : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        // A dialog's own default buttons press themselves.
        if (!button || button->autoDefault() || !button->isEnabled() || !button->isVisible() || !button->hasFocus())
            return false;
        button->click();
        return true;
    }
};

}  // namespace

namespace {

// The data controls within `parent` in reading order, each tab block read
// whole where it stands; the command buttons go to `commands`.
void readDataControls(QWidget* window, QWidget* parent, std::vector<QWidget*>& order, std::vector<Placed>& commands)
{
    std::vector<QWidget*> controls;
    collectControls(parent, controls, true);
    std::vector<Placed> data;
    for (QWidget* w : controls)
        (isCommandButton(w) ? commands : data).push_back({w, rectIn(window, w)});
    std::vector<QWidget*> read;
    appendInReadingOrder(std::move(data), read);
    for (QWidget* w : read) {
        if (isTabBlock(w))
            readDataControls(window, w, order, commands);
        else
            order.push_back(w);
    }
}

}  // namespace

std::vector<QWidget*> layoutTabOrder(QWidget* window)
{
    std::vector<QWidget*> order;
    if (!window)
        return order;
    std::vector<Placed> commands;
    readDataControls(window, window, order, commands);
    appendInReadingOrder(std::move(commands), order);
    return order;
}

void setTabBlock(QWidget* container)
{
    container->setProperty(kTabBlock, true);
}

void applyLayoutTabOrder(QWidget* window)
{
    const std::vector<QWidget*> order = layoutTabOrder(window);
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void nameControlsByCaptions(QWidget* window)
{
    if (!window)
        return;
    // A child window (a form in the main window) is named by its caption as
    // a window of its own is, also after its caption has changed.
    if (!window->isWindow() && (window->accessibleName().isEmpty() || window->property(kNamedByCaption).toBool()))
        nameByCaption(window, window->windowTitle());
    std::vector<QWidget*> controls;
    collectControls(window, controls);
    collectShownOnlyBoxes(window, controls);
    for (QWidget* control : controls) {
        if (isCommandButton(control))
            continue;  // a button is named by its caption already
        if (auto* button = qobject_cast<QAbstractButton*>(control); button && !button->text().isEmpty())
            continue;
        if (!control->accessibleName().isEmpty() && !control->property(kNamedByCaption).toBool())
            continue;  // named by the window itself
        const QString caption = captionFor(window, control);
        if (caption.isEmpty())
            continue;
        nameByCaption(control, caption);
    }
    // A screen reader lands on the parts of a composite box (a combo's text
    // and drop button, a grid's table), not on the box: they carry the box's
    // name, also after its caption has changed.
    for (QWidget* control : controls) {
        const QString name = control->accessibleName();
        if (name.isEmpty())
            continue;
        for (QWidget* part : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const bool unnamedPart =
                (part->accessibleName().isEmpty() || part->property(kNamedByCaption).toBool()) &&
                (qobject_cast<QLineEdit*>(part) || qobject_cast<QAbstractItemView*>(part) ||
                 (qobject_cast<QAbstractButton*>(part) && static_cast<QAbstractButton*>(part)->text().isEmpty()));
            if (unnamedPart)
                nameByCaption(part, name);
        }
    }
}

namespace {

// A key combination no control takes (Alt+< where no caption has "<" as its
// access key, a screen reader's command key handed on) reaches the box with
// the keys, which would type its character: "<" written into a cover box
// in silence. A box takes only what is typed plainly, with Shift, or with
// the keys that make a character (AltGr, which the window system reports
// with Ctrl, or as a group switch).
class ChordsNeverType : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (!(mods & (Qt::AltModifier | Qt::MetaModifier)) || (mods & (Qt::ControlModifier | Qt::GroupSwitchModifier)))
            return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        return qobject_cast<QLineEdit*>(watched) || qobject_cast<QPlainTextEdit*>(watched) ||
               qobject_cast<QTextEdit*>(watched) || qobject_cast<QAbstractSpinBox*>(watched);
    }
};

}  // namespace

void applyWindowRules(QWidget* window)
{
    if (!window)
        return;
    applyLayoutTabOrder(window);
    nameControlsByCaptions(window);
    window->installEventFilter(new WindowRulesFilter(window));
    static const bool returnPresses = [] {
        qApp->installEventFilter(new ReturnPressesButton(qApp));
        qApp->installEventFilter(new ChordsNeverType(qApp));
        return true;
    }();
    (void)returnPresses;
}

QChar accessKey(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

QString captionText(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == u'&')
            continue;
        shown += caption[i];
    }
    return shown;
}

QString accessKeyCaption(const QWidget* control)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control); label && label->buddy())
        return label->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return {};
}

std::vector<QChar> windowAccessKeys(QWidget* window)
{
    std::vector<QChar> keys;
    if (!window)
        return keys;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window->window() || !w->isVisible())
            continue;
        if (const QChar key = accessKey(accessKeyCaption(w)); !key.isNull())
            keys.push_back(key);
    }
    return keys;
}

namespace {

// The menu titles as the program gave them, and the titles shown now.
const char* const kMenuTitle = "kaltoMenuTitle";
const char* const kShownTitle = "kaltoShownTitle";

class MenuAccessKeys : public QObject {
public:
    MenuAccessKeys(QMenuBar* bar, std::function<QWidget*(QWidget*)> formOf)
        : QObject(bar), m_bar(bar), m_formOf(std::move(formOf))
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
            if (now && now == m_bar && before && before != m_bar && before->window() == m_bar->window())
                m_cameFrom = before;
            // The titles follow the control with the keys, never the bar or
            // an open menu: a title changed while the bar holds the keys
            // leaves it on no menu, and Right, Left and Down then go nowhere
            // (a menu that takes the keys as it opens would so lose them at
            // once). The bar opens a menu by its letter all the same.
            if (now != m_bar && !barHoldsKeys())
                update(now);
            if (now == m_bar)
                checkBarLater();
        });
        auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
        f10->setContext(Qt::WindowShortcut);
        connect(f10, &QShortcut::activated, this, [this] { openFirstMenu(); });
        bar->window()->installEventFilter(this);
        bar->installEventFilter(this);
        for (QAction* a : bar->actions())
            if (QMenu* menu = a->menu())
                connect(menu, &QMenu::aboutToHide, this, &MenuAccessKeys::checkBarLater);
    }

    // Tab and Shift+Tab in the window while it has no control to be on (the
    // main window at start-up, before a database is open) reach the menus
    // as F10 does, rather than nothing.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_bar && watched == m_bar) {
            if (event->type() == QEvent::KeyPress && openMenuByLetter(static_cast<QKeyEvent*>(event)))
                return true;
            // Whatever the bar does with a key, it may be left with no menu.
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                checkBarLater();
            return false;
        }
        if (event->type() != QEvent::KeyPress || !m_bar || watched != m_bar->window())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
            (key->modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier)
            return false;
        QWidget* window = m_bar->window();
        if (QWidget* focus = QApplication::focusWidget(); focus && focus != window)
            return false;
        if (firstControl(window))
            return false;
        openFirstMenu();
        return true;
    }

private:
    // F10: the first menu opens on its first item, which a screen reader
    // says; Escape closes it and leaves the menu bar with the keyboard, a
    // second Escape gives the keyboard back to the form.
    void openFirstMenu()
    {
        if (!m_bar)
            return;
        for (QAction* a : m_bar->actions()) {
            if (!a->menu() || !a->isVisible() || !a->isEnabled())
                continue;
            m_bar->setActiveAction(a);
            highlightFirstItem(a->menu());
            return;
        }
    }

    // Whether the bar or one of its menus holds the keys.
    bool barHoldsKeys() const
    {
        return m_bar && (m_bar->hasFocus() || QApplication::activePopupWidget() ||
                         qobject_cast<QMenu*>(QApplication::focusWidget()));
    }

    // A letter typed while the bar holds the keys opens the menu it stands
    // for, on its first item, as the title's own access key does, also
    // where the form in front took that letter for a control of its own.
    bool openMenuByLetter(const QKeyEvent* key)
    {
        if (!m_bar->hasFocus() || QApplication::activePopupWidget() || key->text().size() != 1 ||
            (key->modifiers() & ~(Qt::AltModifier | Qt::ShiftModifier)) != Qt::NoModifier)
            return false;
        const QChar letter = key->text().at(0).toLower();
        for (QAction* a : m_bar->actions()) {
            const QVariant title = a->property(kMenuTitle);
            const QChar own = accessKey(title.isValid() ? title.toString() : a->text());
            if (own.isNull() || own.toLower() != letter || !a->menu() || !a->isVisible() || !a->isEnabled())
                continue;
            m_bar->setActiveAction(a);
            highlightFirstItem(a->menu());
            return true;
        }
        return false;
    }

    // The bar holds the keys only while a menu is open or its title
    // highlighted (after Alt, after Escape closed a menu): with neither, no
    // key would do anything there, so the keys go back to the control they
    // came from (else the window's first control, else the window).
    void checkBarLater()
    {
        if (!m_checkPending) {
            m_checkPending = true;
            QTimer::singleShot(0, this, [this] {
                m_checkPending = false;
                leaveBarWithNoMenu();
            });
        }
    }

    void leaveBarWithNoMenu()
    {
        if (!m_bar || !m_bar->hasFocus() || m_bar->activeAction() || QApplication::activePopupWidget())
            return;
        QWidget* window = m_bar->window();
        QWidget* back = m_cameFrom;
        if (!back || back->window() != window || !back->isVisible() || !back->isEnabled())
            back = firstControl(window);
        if (back)
            back->setFocus(Qt::MenuBarFocusReason);
        else
            m_bar->clearFocus();
    }

    void update(QWidget* focus)
    {
        if (!m_bar)
            return;
        std::vector<QChar> taken;
        if (QWidget* form = focus ? m_formOf(focus) : nullptr)
            taken = windowAccessKeys(form);
        for (QAction* a : m_bar->actions()) {
            // A title changed by the program since it was last shown is the new title.
            if (a->text() != a->property(kShownTitle).toString())
                a->setProperty(kMenuTitle, a->text());
            const QString title = a->property(kMenuTitle).toString();
            const QChar key = accessKey(title);
            const bool yields = !key.isNull() && std::find(taken.begin(), taken.end(), key) != taken.end();
            const QString shown = yields ? captionText(title) : title;
            a->setProperty(kShownTitle, shown);
            if (a->text() != shown)
                a->setText(shown);
        }
    }

    QPointer<QMenuBar> m_bar;
    std::function<QWidget*(QWidget*)> m_formOf;
    QPointer<QWidget> m_cameFrom;  // the control the bar took the keys from
    bool m_checkPending = false;
};

// A screen reader that listens to the keys holds each key press back and
// hands it to the program once it has had a look; Alt+letter runs its
// command at once all the same, through its shortcut, so the Alt press
// and release come after it. A menu opened by Alt+F would close at that Alt
// press, and the keys after it (Down, Return) would reach a menu no longer
// there; the release would give the keys to the menu bar. An Alt that went
// with a letter is no lone Alt: what is handed back of it afterwards is
// passed by.
class LateAltKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta;
        if (type == QEvent::ShortcutOverride) {
            // From the window system, as the keys are pressed.
            if (event->spontaneous() && !alt && (key->modifiers() & Qt::AltModifier) && !isModifier(key->key())) {
                m_chords = std::min(m_chords + 1, 4);
                m_since.start();
                // Ahead of the menu bar's own watch for a lone Alt.
                qApp->removeEventFilter(this);
                qApp->installEventFilter(this);
            }
            return false;
        }
        // Handed back: not from the window system.
        if (!alt || event->spontaneous() || m_chords == 0)
            return false;
        if (m_since.hasExpired(kHandBackMs)) {
            m_chords = 0;
            return false;
        }
        if (type == QEvent::KeyRelease)
            --m_chords;
        return true;
    }

private:
    static bool isModifier(int key)
    {
        return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
               key == Qt::Key_AltGr;
    }
    // A screen reader that does not answer for this long has its keys
    // handed back by the bridge's own time limit.
    static constexpr qint64 kHandBackMs = 30000;
    int m_chords = 0;  // Alt+letter pressed whose Alt has not come back
    QElapsedTimer m_since;
};

}  // namespace

void installMenuAccessKeys(QMenuBar* menuBar, std::function<QWidget*(QWidget* focus)> formOf)
{
    if (menuBar && formOf) {
        new MenuAccessKeys(menuBar, std::move(formOf));
        static LateAltKeys* late = nullptr;
        if (!late) {
            late = new LateAltKeys(qApp);
            qApp->installEventFilter(late);
        }
    }
}

}  // namespace kalto::ui
