#pragma once

// The data grid, bound or unbound.
//
// Bound: the grid shows the rows of a record source, an SQL statement on one
// of our databases, and writes edits to one base table of it by key (SQLite
// cannot write through a join, so the statement may join parent tables for
// show while only the base table is written). Columns that do not come from
// the base table, expression columns and the key are read-only. The keys are
// read a stretch at a time: binding reads those of the first screen, and the
// rest are read when they are scrolled to or a caller counts or walks the
// rows; the rows themselves are read in blocks as they are shown or walked,
// so a grid over many thousands of rows binds at once.
//
// Unbound: rows are added as text (AddItem) with a field separator (TAB by
// default), or cell by cell (addRow), and edited in memory; the form writes them itself in its
// before-update handler. A report's result comes whole as compact cells
// (setCells), each turned into text only when it is read.
//
// Editing, as the forms were written against it: an edited cell is taken into
// the current row when the user leaves the cell (beforeColUpdate may change or
// refuse the new value; refused, the user stays in the cell with the text
// typed). The row's changes stay in the grid until the user leaves the row,
// the grid loses the focus or the program calls updateRow(); then
// beforeUpdate may refuse the row (it keeps the entries) and the row is
// written: an UPDATE of exactly the columns changed, or an INSERT whose new key
// is read back. A last, empty line takes new rows when adding is allowed.
//
// Columns are addressed by position or by name (case does not count). While a
// rowLoaded handler runs, the column accessors read and write the row being
// loaded; everywhere else they work on the current row.

#include "platform/db/Database.h"
#include "platform/ui/CellStore.h"
#include "platform/ui/KeySlice.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAccessibleInterface;
class QLabel;
class QPagedPaintDevice;
class QPainter;
class QTableView;
class QTimer;

namespace kalto::ui {

class DataGrid;
class DropDown;
class FocusWatcher;

// How a column's cells show and take entries (the style numbers the forms use).
enum class ColumnStyle { Edit = 0, CheckBox = 2, DropDown = 3, Button = 4 };

class GridColumn {
public:
    int index() const;
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // The column's caption as a crew reads it: the group's caption and the
    // column's as the header shows them one above the other ("Mycel. AB.",
    // "Species" for a column without a caption under the group "Species").
    // A screen reader names the column and its cells by it.
    QString spokenCaption() const;
    // What a screen reader hears of a cell of the column in place of the
    // text it shows (a row's key said by the caption it stands for); an
    // empty text from the function leaves the cell said as it is shown.
    void setSpokenText(std::function<QString(int row)> spoken) { m_spoken = std::move(spoken); }
    // The field of the record source shown; empty for an unbound column.
    QString dataField() const { return m_dataField; }
    bool isBound() const { return m_source >= 0; }

    int width() const { return m_width; }  // twips
    void setWidth(int twips);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    // Whether the user can change the cells: not locked, and for a bound
    // column one that the base table takes.
    bool editable() const;
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    // The colour of one cell, set in rowLoaded for the row being loaded (a
    // style that marks a cell); it lasts until the row is loaded again,
    // when rowLoaded sets it anew.
    void setCellBackColor(const QColor& color);
    QColor cellBackColor(int row) const;
    // "##0.000", "###0.0#": digits shown for numbers; empty shows them as stored.
    QString numberFormat() const { return m_numberFormat; }
    void setNumberFormat(const QString& format);
    ColumnStyle style() const { return m_style; }
    void setStyle(ColumnStyle style);
    // Attaching a drop-down gives the column the drop-down style.
    DropDown* dropDown() const { return m_dropDown; }
    void setDropDown(DropDown* dropDown);
    int group() const { return m_group; }  // -1: none
    void setGroup(int group);

    // The cell of the current row (of the row being loaded, in rowLoaded).
    QString text() const;
    QVariant value() const;
    void setText(const QString& text) { setValue(text); }
    void setValue(const QVariant& value);
    // Whether the cell was entered or set since the row was loaded or written.
    bool dataChanged() const;
    // Whether the cell's text is an entry of the attached drop-down.
    bool isItemInList() const;
    // The field behind a bound column, as its table defines it.
    std::optional<db::FieldInfo> fieldInfo() const;

    // The stored cell of any row (not the current row's unsaved changes).
    QVariant cellValue(int row) const;
    QString cellText(int row) const;

private:
    friend class DataGrid;
    explicit GridColumn(DataGrid* grid) : m_grid(grid) {}
    DataGrid* m_grid;
    QString m_name;
    QString m_caption;
    QString m_dataField;
    int m_source = -1;  // result column of the record source; -1 unbound
    int m_width = 1440;
    bool m_visible = true;
    bool m_locked = false;
    QColor m_backColor;
    QString m_numberFormat;
    ColumnStyle m_style = ColumnStyle::Edit;
    DropDown* m_dropDown = nullptr;
    int m_group = -1;
    std::function<QString(int row)> m_spoken;
};

// What a bound grid shows and where it writes.
struct RecordSource {
    db::DatabasePtr database;
    QString sql;         // a SELECT; empty: every row of baseTable in key order
    QVariantList params;
    QString baseTable;   // the table edits go to; empty: a read-only grid
    // The base table's key as named in the SELECT. Empty: the SELECT's column
    // that is the base table's primary key, or its rowid for a table without.
    QString keyColumn;
    // The SELECT's columns that may be written; empty: every column of the
    // base table but the key.
    QStringList writableColumns;
    // The keys of the SELECT's rows, in its order, a stretch at a time, the
    // cheapest way the source allows; empty: through a statement naming the key.
    KeyReader readKeys = {};
};

struct DeleteEvent {
    QList<int> rows;     // the rows to delete, in the order they were selected
    bool cancel = false;
    bool prompt = true;  // ask the user first
};

struct PrintSettings {
    QString pageHeader;  // "<page number>" stands for the page's number
    bool rowShading = false;
    QString headerFontName;  // captions and page header
    QString fontName;        // cells
};

// A number shown with a format of '#', '0' and '.' ("##0.000", "###0.0#");
// values that are no number, and other formats, are shown as they stand.
QString formatNumber(const QVariant& value, const QString& format);
// Whether a value is held as a number (not as text that reads as one).
bool isNumber(const QVariant& value);
// Whether a check box cell's value is ticked: True, or a number other than 0
// (-1 as the grid stores it, or its text).
bool isChecked(const QVariant& value);

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    QString caption() const;
    void setCaption(const QString& caption);

    // --- Columns and groups -------------------------------------------------
    int columnCount() const { return int(m_columns.size()); }
    GridColumn* column(int index) const;           // nullptr out of range
    GridColumn* column(const QString& name) const;  // nullptr when none has the name
    // A column at the end; dataField binds it to that field of the record
    // source (its name by default). A null caption shows the name.
    GridColumn* addColumn(const QString& name, const QString& caption = {}, const QString& dataField = {});
    // A column bound to no field (a comment button, a plot number looked up).
    GridColumn* addUnboundColumn(const QString& name, const QString& caption = {});
    // An unbound column at a position (0: in front).
    GridColumn* insertColumn(int position, const QString& name, const QString& caption = {});
    int addGroup(const QString& caption);
    int groupCount() const { return int(m_groups.size()); }
    QString groupCaption(int group) const;
    void setGroupCaption(int group, const QString& caption);
    bool groupVisible(int group) const;
    void setGroupVisible(int group, bool visible);  // a hidden group hides its columns
    // Column captions wrap onto up to `lines` lines where a column is too
    // narrow for them; the header is made as high (1, no wrapping, by default).
    void setCaptionLines(int lines);

    // --- Bound mode -------------------------------------------------------------
    // Binds the grid: a grid that had no columns when first bound makes one
    // column per field of the SELECT at every binding; a grid given columns
    // keeps them and shows their fields. Changes of the current row are
    // written first. Raises initColumnProps. Throws db::DbError.
    void setRecordSource(const RecordSource& source);
    // Reads the rows of the same source again.
    void refresh();
    // Drops the record source: no rows.
    void clearRecordSource();
    bool isBound() const { return m_bound != nullptr; }
    // The keys binding reads (more than a screen shows, by default); the
    // rest are read as they are wanted, a stretch at a time where the
    // source's key reader takes stretches, otherwise all at once.
    void setKeySlice(int rows) { m_keySlice = std::max(rows, 1); }
    // Reads the keys left a stretch at a time while the window waits for
    // the user, once the grid has shown its first screen: the last row, the
    // scroll bar's extent and the count of a grid of many rows are then at
    // hand when wanted. Off by default: the rest are read when wanted.
    void setKeysReadAhead(bool on);
    const RecordSource* recordSource() const;
    db::DatabasePtr database() const;
    // A field of the record source as its table defines it.
    std::optional<db::FieldInfo> fieldInfo(const QString& field) const;
    bool updatable() const;  // bound with a base table
    qint64 rowKey(int row) const;  // a bound row's key; 0 for none

    // --- Unbound mode -----------------------------------------------------------
    void setFieldSeparator(const QString& separator) { m_separator = separator; }
    QString fieldSeparator() const { return m_separator; }
    void addItem(const QString& row);  // raises rowLoaded for it
    // A row given cell by cell, taken over as it is (no separator to split,
    // so a value may hold one); raises rowLoaded for it.
    void addRow(QVariantList values);
    // Puts a read-only result's cells in place of all rows at once, held as
    // the store holds them (a report of many rows); column i shows the
    // store's column i. Raises no rowLoaded. A later edit, delete or added
    // row or column turns them into ordinary rows first.
    void setCells(CellStore cells);
    void removeAll();
    // Removes every column, and the rows with them (a report's grid that
    // takes the columns of each result it shows).
    void removeAllColumns();
    // Puts these columns in place of all columns and rows at once: a report
    // of many columns is laid out once, not once per column.
    struct ColumnSpec {
        QString name;  // also the caption
        int width = 1440;  // twips
        QString numberFormat;
    };
    void replaceColumns(const std::vector<ColumnSpec>& columns);

    // --- Rows and the row cursor ------------------------------------------------
    // Rows written or loaded; a new row not yet written is not counted. A
    // bound grid's keys not read yet are read first.
    int rows() const;
    int row() const { return m_row; }  // rows() while on the new-row line
    int col() const { return m_col; }
    // Moves the current row, writing a changed row first; false when the
    // write is refused or the row does not exist.
    bool setRow(int row);
    bool moveFirst() { return setRow(0); }
    bool moveNext();
    bool movePrevious() { return m_row > 0 && setRow(m_row - 1); }
    bool moveLast() { return rows() > 0 && setRow(rows() - 1); }
    bool eof() const { return pastRows(m_row); }
    void setCol(int col);
    bool isAddRow() const { return pastRows(m_row); }
    QVariant cellValue(int row, int col) const;
    QString cellText(int row, int col) const;
    // The values of a row, one per column, as cellValue gives them: a walk
    // of every cell reads each row once.
    QVariantList rowValues(int row) const;
    // The compact cells the grid reads its rows from (setCells), while it
    // does; null once its rows are ordinary rows. cellValue gives each
    // cell's text as a value, cellText the same through the column's number
    // format (columnNumberFormat).
    const CellStore* cellStore() const { return m_cells.get(); }
    // The number format a column shows its values through; empty for none.
    QString columnNumberFormat(int col) const;

    QList<int> selectedRows() const { return m_selected; }
    void selectRow(int row, bool add = false);
    void clearSelection();

    // --- Editing ------------------------------------------------------------------
    // Whether the current row holds changes not yet written (an open, changed
    // cell included).
    bool dataChanged() const;
    // Whether the current cell is being edited with a changed text.
    bool cellEditPending() const;
    // The current row's changed cells, "caption = text" joined by ", ".
    QString changedCellsText() const;
    bool isEditing() const { return m_editor != nullptr; }
    // Takes the open cell, then writes the current row; false when refused or
    // when the database refused the row (shown in a message box).
    bool updateRow();
    // Drops the current row's changes, as Esc does.
    void cancelUpdate();
    // Whether a handler of one of its events is running (a check of the row
    // may be waiting in a box): the row is neither written nor dropped now.
    bool inEvent() const { return m_inEvent > 0; }
    // Puts text into the current row's cell of the column named `column` (the
    // name, not the header's caption), as the program sets a cell: no column
    // events; the row is written when the user leaves it. On the new-row line
    // it starts a new row. False when there is no such column or no row.
    bool setCellText(const QString& column, const QString& text);
    // Deletes the selected rows as the Delete key does.
    bool deleteSelectedRows();
    // Starts editing the current cell (initial text, or the cell's own).
    bool editCell(const std::optional<QString>& text = std::nullopt);
    void dropDownCell();  // opens the current cell's drop-down list

    void setAllowAddNew(bool allow);
    bool allowAddNew() const { return m_allowAddNew; }
    void setAllowDelete(bool allow) { m_allowDelete = allow; }
    bool allowDelete() const { return m_allowDelete; }
    void setAllowUpdate(bool allow) { m_allowUpdate = allow; }
    bool allowUpdate() const { return m_allowUpdate; }
    void setRecordSelectors(bool shown);
    bool recordSelectors() const;

    // Switching redraw off freezes the picture while the program works.
    void setRedraw(bool on);
    bool redraw() const { return m_redraw; }

    // Held while a caller reads every row in order (an export, a print): a
    // bound grid's rows are then read in one pass of its statement, as
    // plain SQLite reads them, where their order is still the statement's
    // (by their keys from a row on that is not), and in one read
    // transaction of its database: all of them as the file stood when the
    // walk began.
    class Walk {
    public:
        explicit Walk(const DataGrid& grid);
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        QPointer<DataGrid> m_grid;
        db::DatabasePtr m_database;
    };

    // --- Printing -----------------------------------------------------------------
    PrintSettings& printSettings() { return m_print; }
    // Prints the visible columns and every row, captions on each page; raises
    // printBegin first. Columns are as wide as their captions and texts, up
    // to the page; columns too many for one page width go on the following
    // pages, each page width beginning with the first column again. Returns
    // the number of pages.
    int print(QPagedPaintDevice* device);
    // Goes on printing with a painter already open on the device (several
    // grids or reports in one document), on a new page first when asked;
    // page numbers count from 1 again. Returns the number of pages.
    int print(QPainter& painter, QPagedPaintDevice* device, bool newPageFirst);

    // --- For tests and the forms' layout ---------------------------------------
    QTableView* view() const;
    QWidget* cellEditor() const;
    QRect cellRect(int row, int col) const;  // in view()->viewport() coordinates
    QRect groupHeaderRect(int group) const;  // in the header's coordinates
    QWidget* header() const;

signals:
    void initColumnProps();
    void rowLoaded(int row);
    // The cell holds its new value (readable and settable through its
    // column); cancel keeps the user in the cell.
    void beforeColUpdate(int col, const QVariant& oldValue, bool& cancel);
    void afterColUpdate(int col);
    void beforeInsert(bool& cancel);
    void afterInsert();
    void beforeUpdate(bool& cancel);  // cancel keeps the entries, unwritten
    void afterUpdate();
    void beforeDelete(DeleteEvent& event);
    void afterDelete();
    void rowColChanged(int lastRow, int lastCol);
    void buttonClicked(int col);
    void headClicked(int col);
    void groupHeadClicked(int group);
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void gotFocus();
    void lostFocus();
    void printBegin(PrintSettings& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GridColumn;
    class Model;
    class View;
    class Header;
    class Editor;
    // The grid as a screen reader finds it (DataGridAccess.cpp): a table of
    // the columns shown, each cell named by its column, value and row; the
    // box a cell is edited in, which stands in its cell's place; and a
    // notice that says a row was stored or refused.
    class AccessibleTable;
    class AccessibleCell;
    class AccessibleEditor;
    class Notice;
    class AccessibleNotice;
    static QAccessibleInterface* accessibleFor(const QString& className, QObject* object);
    // Idempotent; before the first view is made, so that the bus never
    // knows a grid otherwise.
    static void exposeToAccessibility();
    struct Bound;
    struct RowData {
        QVariantList values;  // one per column
        bool loaded = false;
        // A bound row written that its source no longer selects: it shows
        // what was written, which reading it again would not give back.
        bool kept = false;
        // The values are those of a row let go, not yet read over: only
        // reading the row makes them its own.
        bool stale = false;
        std::vector<QColor> cellColors;  // by column; none when empty
    };
    // The rows, each made when first reached: a grid bound to a hundred
    // thousand rows holds only those shown or worked on. Walking it visits
    // the rows made; a row not made is an empty row not yet loaded.
    class RowStore {
    public:
        size_t size() const { return m_rows.size(); }
        RowData& operator[](size_t i) const
        {
            std::unique_ptr<RowData>& row = m_rows[i];
            if (!row)
                row = made();
            return *row;
        }
        // The room of the rows let go stays for the rows read next.
        void clear() { m_rows.clear(); }
        void resize(size_t n) { m_rows.resize(n); }
        void push_back(RowData row) { m_rows.push_back(std::make_unique<RowData>(std::move(row))); }
        void erase(size_t i) { m_rows.erase(m_rows.begin() + std::ptrdiff_t(i)); }
        // Lets a row go, as if it had never been made; its room is kept
        // for a row made later (a walk lets rows go as fast as it reads
        // others).
        void drop(size_t i)
        {
            std::unique_ptr<RowData> row = std::move(m_rows[i]);
            if (!row || m_spare.size() >= kSpareRows)
                return;
            row->loaded = false;
            row->kept = false;
            row->stale = true;
            row->cellColors.clear();
            m_spare.push_back(std::move(row));
        }
        bool made(size_t i) const { return m_rows[i] != nullptr; }

        class iterator {
        public:
            using Slot = std::vector<std::unique_ptr<RowData>>::iterator;
            iterator(Slot at, Slot end) : m_at(at), m_end(end) { skip(); }
            RowData& operator*() const { return **m_at; }
            iterator& operator++()
            {
                ++m_at;
                skip();
                return *this;
            }
            bool operator!=(const iterator& other) const { return m_at != other.m_at; }

        private:
            void skip()
            {
                while (m_at != m_end && !*m_at)
                    ++m_at;
            }
            Slot m_at, m_end;
        };
        iterator begin() { return iterator(m_rows.begin(), m_rows.end()); }
        iterator end() { return iterator(m_rows.end(), m_rows.end()); }

    private:
        static constexpr size_t kSpareRows = 4096;
        std::unique_ptr<RowData> made() const
        {
            if (m_spare.empty())
                return std::make_unique<RowData>();
            std::unique_ptr<RowData> row = std::move(m_spare.back());
            m_spare.pop_back();
            return row;
        }
        mutable std::vector<std::unique_ptr<RowData>> m_rows;
        mutable std::vector<std::unique_ptr<RowData>> m_spare;  // rows let go, empty
    };
    struct EditBuffer {
        bool active = false;  // the current row's values live here
        bool isNew = false;
        bool dirty = false;
        QVariantList values;
        std::vector<bool> changed;
    };

    // A row being typed that a reload could not write: typed on after it.
    struct PendingRow {
        bool held = false;
        EditBuffer edit;
        qint64 key = 0;  // a bound row's key; 0 for a new row
        int col = 0;
        std::optional<QString> cellText;  // the open cell's text
    };
    PendingRow writePendingRow();
    void restorePendingRow(const PendingRow& pending);
    static bool sameSource(const RecordSource& a, const RecordSource& b);

    // Cell access for the columns.
    int accessRow() const { return m_loadingRow >= 0 ? m_loadingRow : m_row; }
    QVariant valueAt(int row, int col) const;
    void setValueAt(int col, const QVariant& value);
    bool changedAt(int col) const;
    QString displayText(int row, int col) const;
    QVariant storedValue(int row, int col) const;
    void ensureLoaded(int row) const;
    // Lets the bound rows read go but those in view, around the current
    // row and those kept, once many were read since it last ran: a walk of
    // a grid of any size holds a few thousand rows at a time.
    void dropRowsOutOfSight() const;
    // Turns the cells of setCells into ordinary rows (before an edit).
    void materializeCells();
    std::vector<int> fetch(const std::vector<int>& rows) const;  // the rows found
    // A row's values from the statement's current row (its columns as the
    // grid's columns take them); `sources` are the columns' fields.
    void readRow(RowData& row, sqlite3_stmt* stmt, const std::vector<int>& sources) const;
    std::vector<int> fieldsOfColumns() const;
    // While a Walk is held: reads the rows from the pass's row through the
    // block of `row`, as the pass comes to them; false when `row` is still
    // to be read (by its key).
    bool readFromPass(int row) const;
    void endPass() const;
    // Raises rowLoaded for each row, in order.
    void announceLoaded(const std::vector<int>& rows) const;
    void beginRowEdit();
    // On the new-row line, begins the new row unless beforeInsert refuses it.
    bool startNewRow();

    // Editing steps.
    bool commitCell();
    bool commitValue(int col, const QVariant& value);
    bool commitRow();
    void writeRow();
    void closeEditor();
    void discardRow();
    bool moveTo(int row, int col);
    void ensureVisible();
    void userKey(QKeyEvent* event, bool inEditor);
    void cellClicked(int row, int col, bool doubleClick);
    void recordSelectorPressed(int row);
    void toggleCheck(int col);
    bool leaving();
    void reportError(const std::exception& error, const QString& action);

    // What a screen reader hears. The current cell takes the accessibility
    // focus whenever it moves while the table has the keyboard, and when the
    // table takes the keyboard back (from outside or from a closed cell
    // editor); a value taken into a cell is a change of its name (and of its
    // tick); a row stored or refused is said through the notice.
    void viewFocused(Qt::FocusReason reason);
    void announceCurrentCell();
    void announceCellValue(int col);
    // A row stored is said by its number, also a new one.
    void announceRow(int row, bool stored);
    // "Species, Fd, row 3": the column's spoken caption, the value as shown
    // (not for a check cell, whose tick is its state) and the row.
    QString spokenCell(int row, int col) const;
    QString spokenRow(int row) const;
    int lastEditableColumn(int row) const;

    void rebuildColumns();
    void applyColumnLayout();
    void resetModel();
    void refreshRow(int row);
    void refreshRows();
    int firstVisibleColumn() const;
    int nextColumn(int col, int step) const;
    int firstEditableColumn(int row) const;
    bool cellEditable(int row, int col) const;
    // The rows shown: the rows held, and the new-row line once every key is read.
    int modelRows() const;
    // The rows held so far, without reading keys.
    int heldRows() const;
    // Whether a bound grid has keys left to read.
    bool keysPending() const;
    // Whether the row lies past the last row (on the new-row line or
    // beyond); reads the keys left only for a row past those held.
    bool pastRows(int row) const;
    KeySlice sliceOfKeys(const Bound& b, std::optional<qint64> from, int wanted) const;
    // Reads the next stretch of keys (wanted 0: all that are left); the view
    // shows the rows they add.
    void readMoreKeys(int wanted) const;
    void readAllKeys() const { readMoreKeys(0); }
    // Reads the next stretch of keys when the view shows the last row read
    // (or room below it).
    void readRowsInView();
    // Reads stretches of keys until the row is held or every key is read.
    void holdRowsThrough(int row) const;
    // Reads ahead the next stretch of keys (setKeysReadAhead), and goes on
    // later while keys are left; resumeReadAhead starts it again when the
    // grid is shown.
    void readKeysAhead();
    void resumeReadAhead(int delay);
    // The row of a key, reading the keys left when it is not held; -1 when none.
    int rowOfKey(qint64 key) const;

    Model* m_model;
    View* m_view;
    Header* m_header;
    QLabel* m_caption;
    FocusWatcher* m_focus;
    Editor* m_editor = nullptr;
    QString m_editStartText;
    Notice* m_notice;

    std::vector<std::unique_ptr<GridColumn>> m_columns;
    struct Group {
        QString caption;
        bool visible = true;
    };
    std::vector<Group> m_groups;

    std::unique_ptr<Bound> m_bound;
    bool m_autoColumns = false;
    bool m_everBound = false;
    mutable RowStore m_rows;
    std::unique_ptr<CellStore> m_cells;  // the rows instead of m_rows, when set
    mutable std::vector<qint64> m_keys;  // bound rows: those whose keys were read
    // Bound rows read since rows out of sight were last let go (and those
    // then in sight): the rows the next letting go looks at.
    mutable std::vector<int> m_rowsRead;
    mutable int m_walks = 0;  // Walks held
    int m_keySlice = 256;
    QTimer* m_readAhead = nullptr;  // set while keys are read ahead
    mutable int m_loadingRow = -1;
    EditBuffer m_edit;
    QString m_separator = QStringLiteral("\t");

    int m_row = 0;
    int m_col = 0;
    QList<int> m_selected;
    int m_anchor = -1;
    Qt::KeyboardModifiers m_selectorModifiers;
    int m_inEvent = 0;  // inside a before-event: the row cursor stays
    int m_cellSaidHeld = 0;  // while rebinding: the cell is said once, at the end
    bool m_writeRefused = false;  // the last row write failed in the database

    bool m_allowAddNew = true;
    bool m_allowDelete = true;
    bool m_allowUpdate = true;
    bool m_redraw = true;
    bool m_applyingLayout = false;
    PrintSettings m_print;
};

}  // namespace kalto::ui
