#pragma once

// The multi-column list behind a data combo and a drop-down: rows added as
// TAB-separated text, column captions and widths, the column whose value an
// entry stands for, and a current row that the program can walk.

#include <QByteArrayView>
#include <QFrame>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

#include <QHash>

#include <initializer_list>
#include <memory>
#include <vector>

class QFont;
class QFontMetrics;
class QTableView;

namespace kalto::ui {

// Sizes texts as the sum of their characters' own widths in one font, each
// character measured once: a long list is sized without shaping each entry.
class CharacterWidths {
public:
    explicit CharacterWidths(const QFontMetrics& metrics);
    ~CharacterWidths();
    int summed(QStringView text);
    // The same for a text as a database stores it.
    int summedUtf8(QByteArrayView text);
    // The text shaped whole.
    int whole(QStringView text) const;

private:
    int advance(char32_t c);
    static constexpr char32_t kDirect = 0x3000;
    std::unique_ptr<QFontMetrics> m_metrics;
    std::vector<int> m_direct = std::vector<int>(kDirect, -1);
    QHash<char32_t, int> m_other;
};

// The rows of a long list read as they are shown (ListData::setReader): the
// reader counts them once, reads a stretch of rows where one is looked at,
// and finds the row of a value or of a start typed without reading the rows
// before it. A row read stays as read while the reader lives.
class ListReader {
public:
    virtual ~ListReader() = default;
    virtual int count() const = 0;
    // Read in place: valid while the reader lives.
    virtual QStringView cell(int row, int column) const = 0;
    // As ListData::find and ListData::findStartingWith.
    virtual int find(const QString& text) const = 0;
    virtual int findStartingWith(int column, QStringView typed, int from) const = 0;
    // The width in pixels of the column's widest entry.
    virtual int widestEntry(int column, const QFont& font) const = 0;
};

class ListData {
public:
    struct Column {
        QString caption;
        int width = 1440;  // twips
    };

    // Columns. Adding a row with more columns than defined adds columns.
    int columnCount() const { return int(m_columns.size()); }
    void setColumnCount(int count);
    void setColumns(const QStringList& captions);
    QString caption(int column) const;
    void setCaption(int column, const QString& caption);
    int columnWidth(int column) const;  // twips
    void setColumnWidth(int column, int twips);
    int valueColumn() const { return m_valueColumn; }
    void setValueColumn(int column) { m_valueColumn = column < 0 ? 0 : column; }
    bool hasCaptions() const;

    // Rows.
    void addItem(const QString& row, QChar separator = u'\t');
    void addRow(const QStringList& cells);
    void addRow(std::initializer_list<QString> cells);
    // The same from texts read in place (a long list's rows written into
    // buffers that each row takes again).
    void addRowOfViews(std::initializer_list<QStringView> cells);
    // A row of UTF-8 texts as a database reads them.
    void addUtf8Row(std::initializer_list<QByteArrayView> cells);
    // Room for that many rows of about `characters` characters each, so
    // that a long list grows without copying itself over and over.
    void reserveRows(int rows, int characters = 0);
    void removeAll();
    // The rows are those of `reader` (see ListReader), in place of any added.
    void setReader(std::shared_ptr<const ListReader> reader);
    bool hasReader() const { return bool(m_reader); }
    int rows() const;
    QString cell(int row, int column) const;
    // The same, read in place: valid while the list is not changed.
    QStringView cellView(int row, int column) const;
    QString value(int row) const { return cell(row, m_valueColumn); }

    // The first row whose value column equals text: exactly when a row
    // does, else without regard to case ("hr" finds "HR"); -1 when none.
    int find(const QString& text) const;
    // The first row from `from` on, round to the rows before it, whose
    // `column` begins with `typed` without regard to case; -1 when none.
    int findStartingWith(int column, QStringView typed, int from = 0) const;

    // The width in pixels of the column's widest entry in `font`: measured
    // once for the rows as they are, so that a long list dropped down again
    // is not measured again.
    int widestEntry(int column, const QFont& font) const;
    bool contains(const QString& text) const { return find(text) >= 0; }

    // The current row: -1 before any was chosen, rows() after the last.
    int row() const { return m_row; }
    void setRow(int row);
    void moveFirst() { setRow(0); }
    void moveNext() { setRow(m_row + 1); }
    void movePrevious() { setRow(m_row - 1); }
    void moveLast() { setRow(rows() - 1); }
    // A column of the current row; empty when there is none.
    QString columnText(int column) const { return cell(m_row, column); }

private:
    std::vector<Column> m_columns;
    template <typename Cells>
    void appendRow(const Cells& cells);
    void startRow(int cells);

    // The texts of every cell one after another, with where each cell and
    // each row starts: a long list (a plot per row) then costs no allocation
    // per row, and a lookup compares in place. Shared by the copies of the
    // list (the open popup's) until one of them changes.
    struct Rows : QSharedData {
        QString text;
        std::vector<int> cellStart;  // offsets: a list stays far below 2^31 characters
        std::vector<int> rowStart;  // index of the row's first cell
        // The widest entry of each column, by font; dropped with any change.
        mutable std::vector<std::pair<QString, std::vector<int>>> widths;
    };
    QSharedDataPointer<Rows> m_rows;
    Rows& changing();
    std::shared_ptr<const ListReader> m_reader;
    int m_valueColumn = 0;
    int m_row = -1;
};

// The dropped-down list: a popup window under its anchor that shows the rows
// with their column captions and reports the row the user picks. A screen
// reader finds it while it is open (see ListAccess.h).
class ListPopup : public QFrame {
    Q_OBJECT
public:
    explicit ListPopup(QWidget* owner);
    ~ListPopup() override;

    // Shows `list` under the rectangle `anchor` (global coordinates), at least
    // as wide as the anchor; `listWidth` (twips, 0 for the sum of the column
    // widths) is the width of the list itself.
    void popup(const ListData& list, const QRect& anchor, int listWidth = 0);
    QTableView* view() const { return m_view; }
    // Closes the list and reports `row` as picked, as a click on it does.
    void pick(int row);

signals:
    void picked(int row);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Model;
    QTableView* m_view = nullptr;
    Model* m_model = nullptr;
};

}  // namespace kalto::ui
