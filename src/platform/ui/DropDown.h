#pragma once

// The drop-down of a grid column: a multi-column list that a grid shows under
// the cell being edited when it is attached to the cell's column (see
// GridColumn::setDropDown). Filled from TAB-separated rows or from the rows
// of a recordset. A pick puts the value column of the row into the cell.
//
// List validation: when the user leaves a changed cell of a column that has
// the drop-down attached, the grid asks the drop-down whether the typed text
// passes (validateList). The handler starts from "passed" and may walk the
// rows; the drop-down's current row is put back afterwards. A text that does
// not pass is refused: the user stays in the cell.

#include "platform/db/Recordset.h"
#include "platform/ui/ListData.h"

#include <QObject>

namespace kalto::ui {

class DropDown : public QObject {
    Q_OBJECT
public:
    explicit DropDown(QObject* parent = nullptr);
    ~DropDown() override;

    // Columns.
    void setColumns(const QStringList& captions) { m_list.setColumns(captions); }
    void setColumnCaption(int column, const QString& caption) { m_list.setCaption(column, caption); }
    void setColumnWidth(int column, int twips) { m_list.setColumnWidth(column, twips); }
    int columnCount() const { return m_list.columnCount(); }
    QString columnCaption(int column) const { return m_list.caption(column); }
    void setValueColumn(int column) { m_list.setValueColumn(column); }
    int valueColumn() const { return m_list.valueColumn(); }
    void setListWidth(int twips) { m_listWidth = twips; }
    int listWidth() const { return m_listWidth; }

    // Rows.
    void addItem(const QString& row) { m_list.addItem(row); }
    void addRow(const QStringList& cells) { m_list.addRow(cells); }
    void addRow(std::initializer_list<QString> cells) { m_list.addRow(cells); }
    void addUtf8Row(std::initializer_list<QByteArrayView> cells) { m_list.addUtf8Row(cells); }
    void removeAll() { m_list.removeAll(); }
    // The rows are those `reader` reads as they are shown (see ListReader).
    void setReader(std::shared_ptr<const ListReader> reader) { m_list.setReader(std::move(reader)); }
    int rows() const { return m_list.rows(); }
    // Replaces the rows by those of a recordset (its columns, in its order;
    // captions are the field names). The recordset's position is kept.
    void setRecordset(const db::RecordsetPtr& recordset);
    const ListData& list() const { return m_list; }

    // The current row: set by a pick and by the walk below.
    int row() const { return m_list.row(); }
    void setRow(int row) { m_list.setRow(row); }
    void moveFirst() { m_list.moveFirst(); }
    void moveNext() { m_list.moveNext(); }
    void movePrevious() { m_list.movePrevious(); }
    void moveLast() { m_list.moveLast(); }
    bool eof() const { return m_list.row() >= m_list.rows(); }
    QString columnText(int column) const { return m_list.columnText(column); }

    // Whether text is the value of a row, without regard to case.
    bool isItemInList(const QString& text) const { return m_list.contains(text); }
    int find(const QString& text) const { return m_list.find(text); }
    // The entry text stands for, as the list writes it ("fd" -> "Fd"); text
    // itself when it is no entry.
    QString listLetters(const QString& text) const
    {
        const int row = m_list.find(text);
        return row < 0 ? text : m_list.value(row);
    }

    // The row the user picked from the list into the cell being edited,
    // while the cell holds that row's value as picked: -1 once the text is
    // typed, and after the cell's value is put through its checks. Rows
    // alike in their value are told apart by it.
    int pickedRow() const { return m_pickedRow; }
    void setPickedRow(int row) { m_pickedRow = row; }

    // Whether the grid asks for list validation (on by default).
    void setListAutoValidate(bool on) { m_autoValidate = on; }
    bool listAutoValidate() const { return m_autoValidate; }
    // Raises validateList for text and answers its verdict; the current row
    // is the same afterwards.
    bool validate(const QString& text);

signals:
    void validateList(const QString& text, bool& passed);
    // The list is about to show under a cell; a handler may fill it.
    void droppedDown();

private:
    ListData m_list;
    int m_listWidth = 0;
    bool m_autoValidate = true;
    int m_pickedRow = -1;
};

}  // namespace kalto::ui
