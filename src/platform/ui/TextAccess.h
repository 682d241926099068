#pragma once

// The text boxes on the accessibility bus, as a screen reader reads them.
//
// A screen reader reads a box's value in runs of like attributes: it asks
// for the run around an offset and speaks the text of each run it gets. The
// toolkit's line edit answers every such question with an empty run (start
// and end at the offset asked), and a reader that walks the runs so loses
// the last character of the value, or the whole of a one-character one.
// Every one-line box (a plain line edit, the date box, the box of a data
// combo, a grid cell's editor) and every multi-line plain text box here is a
// text with no attributes: one run spans the whole text [0, length), at
// every offset, the end included. Everything else a box says is as the
// toolkit says it: its name, its value (what is shown, a password masked),
// its state, its caret and selection, its words and lines.

#include <QAccessible>
#include <QPointer>
#include <QString>

#include <utility>
#include <vector>

class QLineEdit;
class QWidget;

namespace kalto::ui {

// Idempotent; installed before any window is shown (and before the grids'
// own interfaces, which stand a cell's editor in for its cell).
void exposeTextsToAccessibility();

// A box coming into the focus is said by the toolkit only once it and the
// forms have handled its coming: it selects its text, a form may fill it,
// a box emptied by the program moves its caret. A reader that hears of a
// caret before the focus moves there without a word, and the focus that
// follows is nothing new to it. So while the keys are arriving in a box (from
// its focus-in until the events being handled now are over, the toolkit's
// saying of the focus included) it shows no text on the bus, and what it
// says of its caret and text is dropped; once there, it is read as it
// stands. True for the box the keys are arriving in.
bool textHeldBack(const QObject* box);

// The program filling the boxes of a window at once (a plot shown, a form
// emptied for a new one), while this lives: a box the keys are not in says
// nothing of its caret or text as it is filled, and once the filling is
// over each box shown whose text changed says so, once. A reader so hears
// one word of each box that changed and none of the others, rather than a
// flood in which it drops what matters (the plot said next); the box with
// the keys speaks as ever. Scopes nest; the outermost one speaks.
class QuietRefill {
public:
    explicit QuietRefill(QWidget* within);
    ~QuietRefill();
    QuietRefill(const QuietRefill&) = delete;
    QuietRefill& operator=(const QuietRefill&) = delete;

private:
    bool m_outermost = false;
    std::vector<std::pair<QPointer<QWidget>, QString>> m_before;
};

// The answer of a text with no attributes of `length` characters to a
// question about the run at any offset.
QString plainTextRun(int length, int* start, int* end);

// The text of a one-line box, for an interface that stands the box on the
// bus in a role of its own.
class LineEditText : public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    explicit LineEditText(QLineEdit* box) : m_box(box) {}

    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start, int end) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int* start, int* end) const override;

    void deleteText(int start, int end) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int start, int end, const QString& text) override;

private:
    QPointer<QLineEdit> m_box;
};

}  // namespace kalto::ui
