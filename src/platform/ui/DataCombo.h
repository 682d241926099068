#pragma once

// The data combo: a text box with a multi-column drop-down list. Rows are
// added as TAB-separated text; picking a row puts its value column (which
// need not be the first) into the box. The text is free: the program may set
// any text, and so may the user.
//
// Like every text-bearing control it is found by objectName, exposes its text
// as the "text" property and names its database field in the "tag" property
// (ui::setTag). The events are signals, raised for changes made by the
// program as well as by the user (textChanged), before a key is handled
// (keyPressed), and as the forms see the focus (gotFocus, lostFocus; see
// Focus.h). A code in the box is described, to a screen reader, by the
// other columns of its row in the list.

#include "platform/ui/ListData.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace kalto::ui {

class FocusWatcher;

class DataCombo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)

public:
    explicit DataCombo(QWidget* parent = nullptr);
    ~DataCombo() override;

    // List columns.
    void setColumns(const QStringList& captions);
    void setColumnCaption(int column, const QString& caption);
    void setColumnWidth(int column, int twips);  // 0 hides the column in the list
    int columnCount() const { return m_list.columnCount(); }
    QString columnCaption(int column) const { return m_list.caption(column); }
    // The column whose value fills the box when a row is picked.
    void setValueColumn(int column) { m_list.setValueColumn(column); }
    int valueColumn() const { return m_list.valueColumn(); }
    // The list's width in twips; 0 (the default) is the sum of the column
    // widths, so a list may be wider than the box.
    void setListWidth(int twips) { m_listWidth = twips; }
    int listWidth() const { return m_listWidth; }

    // List rows.
    void addItem(const QString& row);
    // A row of cells as they stand, a TAB inside one included.
    void addRow(const QStringList& cells) { m_list.addRow(cells); }
    void addRowOfViews(std::initializer_list<QStringView> cells) { m_list.addRowOfViews(cells); }
    void reserveRows(int rows, int characters = 0) { m_list.reserveRows(rows, characters); }
    void removeAll();  // the text stays
    // The rows are those `reader` reads as they are shown (see ListReader).
    void setReader(std::shared_ptr<const ListReader> reader) { m_list.setReader(std::move(reader)); }
    int rows() const { return m_list.rows(); }
    const ListData& list() const { return m_list; }

    // The current row (-1 before any; rows() after the last): set by a pick,
    // by a text that equals an entry, and by the walk below.
    int row() const { return m_list.row(); }
    void setRow(int row) { m_list.setRow(row); }
    void moveFirst() { m_list.moveFirst(); }
    void moveNext() { m_list.moveNext(); }
    void movePrevious() { m_list.movePrevious(); }
    void moveLast() { m_list.moveLast(); }
    bool eof() const { return m_list.row() >= m_list.rows(); }
    // A column's value in the current row; empty when there is none.
    QString columnText(int column) const { return m_list.columnText(column); }

    QString text() const;
    void setText(const QString& text);
    // True while a pick sets the text: textChanged comes before picked.
    bool picking() const { return m_picking; }
    // Whether the text is the value of a row of the list, without regard to
    // case.
    bool isItemInList() const { return m_list.contains(text()); }
    // A text that is an entry of the list in other letters becomes the entry
    // as the list writes it ("hr" -> "HR"); the combo does this itself when
    // it loses the focus, before lostFocus. True when the text is an entry.
    bool takeListLetters();

    // Whether the combo's owner takes only entries of the list (its
    // validation is on). Typing is never cut short, so nothing typed goes
    // without a word: the owner refuses a text not in the list, with its
    // message, when the combo is left.
    void setListOnly(bool on) { m_listOnly = on; }
    bool listOnly() const { return m_listOnly; }

    void selectAll();
    void dropDown();
    void closeUp();
    bool isDroppedDown() const;

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* dropButton() const { return m_button; }
    ListPopup* popup() const { return m_popup; }

signals:
    void textChanged(const QString& text);
    void picked();       // a row of the list was chosen; text and row are set
    void droppedDown();  // the list is about to show; a handler may fill it
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void gotFocus();
    void lostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void pick(int row);
    void followText(const QString& text);
    // The line edit's accessible description: what the code in it means.
    void describeText(const QString& text);

    ListData m_list;
    QLineEdit* m_edit;
    QToolButton* m_button;
    ListPopup* m_popup;
    FocusWatcher* m_focus;
    int m_listWidth = 0;
    bool m_listOnly = false;
    bool m_picking = false;
};

}  // namespace kalto::ui
