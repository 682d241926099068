/*
 * Stands line edits and multi-line plain text boxes on the accessibility bus with their own text
 * interfaces, and decides when that text can be seen there. A factory hands out one adapter per
 * box, and an application-wide event filter watches focus and key events. Both lean on two
 * file-level values: the box the focus is just arriving in, and the count of live refill scopes.
 * While either applies to a box, its adapter answers that it has no text interface. When the hold
 * ends, one event is sent for what the reader missed: the selection of the arrived box, or the
 * changed text of a refilled one.
 */
#include "platform/ui/TextAccess.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace kalto::ui {

namespace {

// A weak pointer, so a box deleted while the keys are arriving reads as null here and not as a
// stale address.
QPointer<QObject> g_arriving;  // the box the keys are arriving in

// Installed on the application object, so it sees an event before the receiver does. Every path
// returns false: it only takes note and leaves the event to its receiver.
class ArrivingKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key typed is what the box says next: the keys have arrived (a
        // grid opens a cell's box on the first key typed into it).
        if (event->type() == QEvent::KeyPress) {
            // Any key press ends the hold, whichever object it is sent to, so the box has its text
            // back before it handles the key. The queued timer still fires; it then speaks only if
            // a selection is left.
            g_arriving = nullptr;
            return false;
        }
        // A list closing gives the keys back to a box the reader is on. The
        // style is told of the focus too, after the box: it is no box.
        if (event->type() != QEvent::FocusIn || !QAccessible::isActive() || !watched->isWidgetType() ||
            static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        // Set before the box handles its own focus-in, so a selection or fill made in that handler
        // already falls under the hold.
        g_arriving = watched;
        m_arrived = watched;
        // One timer serves a whole burst of focus changes. If the focus goes to A and on to B
        // before the event loop turns, both values end up at B, and only B's selection is said.
        if (!m_pending) {
            m_pending = true;
            // A zero timer runs once control is back in the event loop, after the handlers now on
            // the stack. Having `this` as its context cancels it if the filter is destroyed first.
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                // Must come before the selection is said: with the hold still on, the box would
                // deny its text interface to whoever follows up the event.
                g_arriving = nullptr;
                sayArrivedSelection(m_arrived);
                m_arrived = nullptr;
            });
        }
        return false;
    }

private:
    // A box selects its value as the keys arrive (the toolkit on Tab, a
    // form on any focus), and the bridge passes a selection on whether the
    // box shows its text or not, before the focus: a reader would speak
    // the value before the box is named. Once the focus has been said, the
    // selection is said again; a reader takes the latest selection of a
    // box and passes the earlier by. A grid's cell box is said by its grid,
    // as its cell.
    static void sayArrivedSelection(QObject* arrived)
    {
        // The focus may have moved on, or the box been hidden or deleted, since the timer was
        // queued. A deleted box arrives here as null and the cast keeps it null.
        auto* box = qobject_cast<QWidget*>(arrived);
        if (!box || box != QApplication::focusWidget() || !box->isVisible())
            return;
        // An item view anywhere up the parent chain marks a cell's editor, whose own viewport
        // usually lies between the two, so looking at the direct parent is not enough.
        for (QWidget* up = box->parentWidget(); up; up = up->parentWidget())
            if (qobject_cast<QAbstractItemView*>(up))
                return;
        int start = 0;
        int end = 0;
        int caret = 0;
        if (auto* line = qobject_cast<QLineEdit*>(box); line && line->hasSelectedText()) {
            start = line->selectionStart();
            end = line->selectionEnd();
            caret = line->cursorPosition();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box); plain && plain->textCursor().hasSelection()) {
            start = plain->textCursor().selectionStart();
            end = plain->textCursor().selectionEnd();
            caret = plain->textCursor().position();
        } else {
            return;
        }
        // The caret is sent apart from the range because it can sit at either end: a selection of
        // 0 to 5 made backwards has its caret at 0.
        QAccessibleTextSelectionEvent selected(box, start, end);
        selected.setCursorPosition(caret);
        QAccessible::updateAccessibility(&selected);
    }

    bool m_pending = false;
    // Kept apart from g_arriving, which a key press or the timer clears before the selection is
    // said.
    QPointer<QObject> m_arrived;  // the box the keys last arrived in
};

}  // namespace

bool textHeldBack(const QObject* box)
{
    // The null test matters: outside an arrival g_arriving is null too, and a null box would
    // otherwise compare equal to it.
    return box && box == g_arriving;
}

namespace {

// How many QuietRefill scopes are alive; above zero, boxes without the focus hide their text.
int g_quietRefills = 0;

// A box being filled by the program where the keys are not.
bool filledQuietly(const QObject* box)
{
    return g_quietRefills > 0 && box != QApplication::focusWidget();
}

QString boxText(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(box))
        return plain->toPlainText();
    return {};
}

// The one word of a box whose text the program changed, as the toolkit
// says it of a line edit.
void sayTextChanged(QWidget* box, const QString& before, const QString& now)
{
    // The whole text is taken as changed, so the position is 0 in each case. From "" to "12" is an
    // insert, from "12" to "" a remove, from "12" to "15" an update. The caller has already
    // checked that the two texts differ.
    int caret = 0;
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        caret = line->cursorPosition();
    else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(box))
        caret = plain->textCursor().position();
    if (before.isEmpty()) {
        QAccessibleTextInsertEvent inserted(box, 0, now);
        inserted.setCursorPosition(caret);
        QAccessible::updateAccessibility(&inserted);
    } else if (now.isEmpty()) {
        QAccessibleTextRemoveEvent removed(box, 0, before);
        removed.setCursorPosition(caret);
        QAccessible::updateAccessibility(&removed);
    } else {
        QAccessibleTextUpdateEvent updated(box, 0, before, now);
        updated.setCursorPosition(caret);
        QAccessible::updateAccessibility(&updated);
    }
}

}  // namespace

QuietRefill::QuietRefill(QWidget* within)
{
    // Counted before the early return, since the destructor takes one off in every case. Only the
    // scope that found the count at 0 notes texts; a nested one leaves m_before empty. With a null
    // `within` the boxes are still quiet, but nothing is said afterwards.
    m_outermost = g_quietRefills++ == 0;
    if (!m_outermost || !within || !QAccessible::isActive())
        return;
    // Every box of the window, those of the forms inside it included.
    QWidget* window = within->window();
    const auto note = [this](QWidget* box) {
        // Weak pointers are stored, as a box may be deleted while the scope lives.
        if (box->isVisible())
            m_before.emplace_back(box, boxText(box));
    };
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        note(box);
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>())
        note(box);
}

QuietRefill::~QuietRefill()
{
    // Lowered before anything is said: with the count still above zero, the boxes would deny their
    // text just as their change is announced. This relies on scopes ending in the reverse order of
    // their start.
    --g_quietRefills;
    if (!m_outermost || !QAccessible::isActive())
        return;
    QWidget* focus = QApplication::focusWidget();
    for (const auto& [box, before] : m_before) {
        // Passes over boxes deleted or hidden during the refill, and the one with the focus, which
        // was not silenced and has spoken for itself.
        if (!box || box == focus || !box->isVisible() || box->window()->isHidden())
            continue;
        if (const QString now = boxText(box); now != before)
            sayTextChanged(box, before, now);
    }
}

// The returned string is the attribute list, empty on purpose; the answer lies in the range. A
// negative length gives the empty range [0, 0).
QString plainTextRun(int length, int* start, int* end)
{
    *start = 0;
    *end = std::max(0, length);
    return {};
}

// --- One-line boxes ----------------------------------------------------------------------

// Every offset is into the text shown (a password's mask), as the caret is.
void LineEditText::selection(int index, int* start, int* end) const
{
    *start = *end = 0;
    // A line edit has at most one selection, so only index 0 exists; any other index, or a box
    // already deleted, leaves the range at 0, 0.
    if (index == 0 && m_box && m_box->hasSelectedText()) {
        *start = m_box->selectionStart();
        *end = m_box->selectionEnd();
    }
}

int LineEditText::selectionCount() const
{
    return m_box && m_box->hasSelectedText() ? 1 : 0;
}

void LineEditText::addSelection(int start, int end)
{
    setSelection(0, start, end);
}

void LineEditText::removeSelection(int index)
{
    if (index == 0 && m_box)
        m_box->deselect();
}

void LineEditText::setSelection(int index, int start, int end)
{
    // The interface speaks in end offsets, the line edit in lengths: 2 to 5 becomes start 2,
    // length 3. An end before the start gives a negative length, which selects backwards.
    if (index == 0 && m_box)
        m_box->setSelection(start, end - start);
}

int LineEditText::cursorPosition() const
{
    return m_box ? m_box->cursorPosition() : 0;
}

void LineEditText::setCursorPosition(int position)
{
    if (m_box)
        m_box->setCursorPosition(position);
}

QString LineEditText::text(int start, int end) const
{
    if (!m_box || start > end)
        return {};
    // Takes what is displayed, so a masked value stays masked. The end is exclusive, and mid()
    // cuts off a range that runs past the text.
    return m_box->displayText().mid(start, end - start);
}

// -2 stands for the caret.
QString LineEditText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    // The toolkit's default search does the rest, working on text() and characterCount() as
    // overridden here, so the two must go on measuring the same string.
    return QAccessibleTextInterface::textBeforeOffset(offset == -2 ? cursorPosition() : offset, boundary, start, end);
}

QString LineEditText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    return QAccessibleTextInterface::textAfterOffset(offset == -2 ? cursorPosition() : offset, boundary, start, end);
}

QString LineEditText::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    return QAccessibleTextInterface::textAtOffset(offset == -2 ? cursorPosition() : offset, boundary, start, end);
}

int LineEditText::characterCount() const
{
    return m_box ? int(m_box->displayText().size()) : 0;
}

QRect LineEditText::characterRect(int offset) const
{
    if (!m_box || offset < 0 || offset >= characterCount())
        return {};
    // Measured from the caret, where the box shows it.
    const QString shown = m_box->displayText();
    // The box may be scrolled sideways, so the place is worked out from the caret's: add the width
    // of the text before the offset, take off the width of the text before the caret. With 8-pixel
    // characters, the caret at position 5 and x 50, offset 2 lies at 50 + 16 - 40 = 26.
    const QFontMetrics metrics(m_box->font());
    const QRect caret = m_box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int x = caret.left() + metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(m_box->cursorPosition()));
    const QRect r(x, caret.top(), metrics.horizontalAdvance(shown.mid(offset, 1)), caret.height());
    return QRect(m_box->mapToGlobal(r.topLeft()), r.size());
}

int LineEditText::offsetAtPoint(const QPoint& point) const
{
    // Gives the caret position nearest the point, or -1 once the box is gone.
    return m_box ? m_box->cursorPositionAt(m_box->mapFromGlobal(point)) : -1;
}

void LineEditText::scrollToSubstring(int start, int end)
{
    if (!m_box)
        return;
    // Moving the caret is what scrolls the box. The end goes first and the start last, so the
    // start is in view even when the range is wider than the box, and the caret is left there.
    m_box->setCursorPosition(end);
    m_box->setCursorPosition(start);
}

QString LineEditText::attributes(int, int* start, int* end) const
{
    return plainTextRun(characterCount(), start, end);
}

void LineEditText::deleteText(int start, int end)
{
    // Goes through setText, as the two edits below do, so the whole value is set anew: the caret
    // moves to the end, and the selection and undo history are cleared.
    if (m_box)
        m_box->setText(m_box->text().remove(start, end - start));
}

void LineEditText::insertText(int offset, const QString& text)
{
    if (m_box)
        m_box->setText(m_box->text().insert(offset, text));
}

void LineEditText::replaceText(int start, int end, const QString& text)
{
    if (m_box)
        m_box->setText(m_box->text().replace(start, end - start, text));
}

namespace {

// A box's text on the bus, none while the keys are arriving in it.
void* textPart(const QObject* box, QAccessible::InterfaceType type, QAccessibleTextInterface* text,
               QAccessibleEditableTextInterface* editable)
{
    // The parameters are typed as the two interfaces so that the caller's `this` is adjusted to
    // the right base before it becomes a void pointer; under multiple inheritance the bare object
    // address would be wrong. A null sends the caller on to QAccessibleWidget, which offers no
    // text interface either.
    if (type == QAccessible::TextInterface)
        return textHeldBack(box) || filledQuietly(box) ? nullptr : text;
    if (type == QAccessible::EditableTextInterface)
        return editable;
    return nullptr;
}

// A one-line box: editable text, its value what it shows.
class LineEditAccess : public QAccessibleWidget, public LineEditText {
public:
    explicit LineEditAccess(QLineEdit* box) : QAccessibleWidget(box, QAccessible::EditableText), LineEditText(box)
    {
        // An object connected to a controlling signal is reported in the box's relations as
        // controlled by it.
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QLineEdit* box() const { return static_cast<QLineEdit*>(widget()); }

    using LineEditText::text;
    QString text(QAccessible::Text t) const override
    {
        QString said = t == QAccessible::Value ? box()->displayText() : QString();
        if (said.isEmpty())
            said = QAccessibleWidget::text(t);
        // The placeholder is the last resort, used only when the toolkit has no description for
        // the box.
        if (said.isEmpty() && t == QAccessible::Description)
            said = box()->placeholderText();
        return said;
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        QString value = text;
        int at = 0;
        // validate() may rewrite its argument, so a copy is checked and that copy is set. Only
        // Acceptable passes: with an integer validator of 10 to 99, "5" is merely Intermediate and
        // is refused.
        if (box()->validator() && box()->validator()->validate(value, at) != QValidator::Acceptable)
            return;
        box()->setText(value);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.readOnly = box()->isReadOnly();
        // Any echo mode but Normal counts, so a box that shows nothing at all is marked as a
        // password too.
        s.passwordEdit = box()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (void* part = textPart(box(), type, this, this))
            return part;
        return QAccessibleWidget::interface_cast(type);
    }
};

// --- Multi-line plain text boxes ---------------------------------------------------------

// A multi-line box: editable text (unless read-only), its value the whole
// text, its lines those shown (a long paragraph wraps into several).
class PlainTextAccess : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit PlainTextAccess(QPlainTextEdit* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    QPlainTextEdit* box() const { return static_cast<QPlainTextEdit*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->toPlainText();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        // The read-only test guards the value alone; a name or description is still passed to the
        // toolkit.
        if (t != QAccessible::Value)
            QAccessibleWidget::setText(t, text);
        else if (!box()->isReadOnly())
            box()->setPlainText(text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectableText = true;
        s.multiLine = true;
        s.readOnly = box()->isReadOnly();
        s.editable = !box()->isReadOnly();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (void* part = textPart(box(), type, this, this))
            return part;
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        const QTextCursor cursor = box()->textCursor();
        if (index == 0 && cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        // textCursor() returns a copy, so a change takes effect only when it is set back on the
        // box; the other setters here do the same.
        QTextCursor cursor = box()->textCursor();
        cursor.clearSelection();
        box()->setTextCursor(cursor);
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        QTextCursor cursor = box()->textCursor();
        // The first call places the anchor, the second drags the caret, so an end before the start
        // makes a backward selection.
        cursor.setPosition(clamped(start));
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        box()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(clamped(position));
        box()->setTextCursor(cursor);
    }
    QString text(int start, int end) const override
    {
        if (start > end)
            return {};
        // A cursor of its own on the document, so reading leaves the user's caret and selection
        // alone.
        QTextCursor cursor(box()->document());
        cursor.setPosition(clamped(start));
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        // Qt marks paragraph breaks in selected text with U+2029. Swapping one character for one
        // keeps the string in step with the offsets.
        return cursor.selectedText().replace(QChar(QChar::ParagraphSeparator), u'\n');
    }
    // A document counts one closing paragraph separator that is not part of the text: an empty one
    // counts 1 and gives 0, "ab" counts 3 and gives 2.
    int characterCount() const override { return box()->document()->characterCount() - 1; }

    // Lines are those shown; words, sentences and characters as in any text.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (!inText(offset, start, end))
            return {};
        return spanAt(offset, boundary, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (!inText(offset, start, end))
            return {};
        // Finds the span around the offset, then the one holding the character just before it. By
        // lines in "ab\ncd", offset 4 lies in [3, 5), so offset 2 is looked up and gives [0, 3).
        // In the first span there is nothing before, and the range stays -1, -1.
        int from = 0, to = 0;
        spanAt(offset, boundary, &from, &to);
        if (from <= 0)
            return {};
        return spanAt(from - 1, boundary, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (!inText(offset, start, end))
            return {};
        int from = 0, to = 0;
        spanAt(offset, boundary, &from, &to);
        // A span that ends the text has no successor, and one that does not reach past the offset
        // gives nowhere further to step. In "ab\ncd", offset 1 has the line [0, 3), so the next is
        // looked up at 3.
        if (to >= characterCount() || to <= offset)
            return {};
        return spanAt(to, boundary, start, end);
    }

    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return {};
        QTextCursor cursor(box()->document());
        cursor.setPosition(offset);
        // cursorRect() answers in the viewport's coordinates, not the box's, hence the mapping
        // through the viewport below.
        const QRect caret = box()->cursorRect(cursor);
        const QFontMetrics metrics(box()->font());
        const QRect r(caret.topLeft(), QSize(metrics.horizontalAdvance(text(offset, offset + 1)), caret.height()));
        return QRect(box()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return box()->cursorForPosition(box()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int start, int) override
    {
        QTextCursor cursor = box()->textCursor();
        // Moves the real caret and drops any selection; the end of the range is not used.
        cursor.setPosition(clamped(start));
        box()->setTextCursor(cursor);
        box()->ensureCursorVisible();
    }
    QString attributes(int, int* start, int* end) const override
    {
        return plainTextRun(characterCount(), start, end);
    }

    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Deleting and inserting come through here with an empty text or an empty range, so one
    // read-only test covers all three. Editing through a document cursor keeps the undo history,
    // which setPlainText would clear.
    void replaceText(int start, int end, const QString& text) override
    {
        if (box()->isReadOnly())
            return;
        QTextCursor cursor(box()->document());
        cursor.setPosition(clamped(start));
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

private:
    // The upper bound is included, as the caret may stand after the last character. QTextCursor
    // ignores a position outside the document, so an unclamped offset would leave the cursor where
    // it was.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    // An offset asked about (-2 the caret) within the text; no span
    // (-1, -1) answered yet.
    bool inText(int& offset, int* start, int* end) const
    {
        *start = *end = -1;
        // The offset is taken by reference so that the caller goes on with the caret's real
        // position and not with -2.
        if (offset == -2)
            offset = cursorPosition();
        return offset >= 0 && offset <= characterCount();
    }

    QString spanAt(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
    {
        QTextCursor cursor(box()->document());
        cursor.setPosition(offset);
        if (boundary == QAccessible::LineBoundary) {
            // The line as shown: a long paragraph wraps.
            cursor.movePosition(QTextCursor::StartOfLine);
            *start = cursor.position();
            // In "ab\ncd", offset 1 starts at 0 and ends at 2, a paragraph's end, so the break is
            // added and the span is [0, 3). The last line, [3, 5), has no break to add, nor has a
            // line that merely wraps.
            cursor.movePosition(QTextCursor::EndOfLine);
            // A line that ends its paragraph takes the line break with it.
            *end = std::min(cursor.position() + (cursor.atBlockEnd() && !cursor.atEnd() ? 1 : 0), characterCount());
        } else {
            const auto [from, to] = QAccessible::qAccessibleTextBoundaryHelper(cursor, boundary);
            *start = from;
            *end = to;
        }
        return text(*start, *end);
    }
};

// The casts take subclasses of the two box types as well. A null leaves the object to other
// factories; an interface returned is owned by the toolkit from then on.
QAccessibleInterface* makeTextParts(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<QLineEdit*>(object))
        return new LineEditAccess(box);
    if (auto* box = qobject_cast<QPlainTextEdit*>(object))
        return new PlainTextAccess(box);
    return nullptr;
}

}  // namespace

void exposeTextsToAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    // Set whether or not the application object exists, so the first call belongs after its
    // creation: a later call returns early and would not add the event filter.
    installed = true;
    QAccessible::installFactory(makeTextParts);
    if (qApp)
        qApp->installEventFilter(new ArrivingKeys(qApp));
}

}  // namespace kalto::ui
