#pragma once

// The cells of a read-only result (a report) held compactly, for a grid of
// a few hundred thousand rows: each column keeps its distinct texts once, as
// UTF-8 in one buffer, and one small number per row naming its text. A cell
// becomes a QString only when it is read (painted, exported). Reports repeat
// much down a column (units, codes, Yes/No), so most columns need one byte
// a row.
//
// Cells are appended row by row, left to right; a Null cell reads as a null
// QString, any other as the text it was given.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalto::ui {

class CellStore {
public:
    CellStore() = default;
    explicit CellStore(int columns);

    int columnCount() const { return int(m_columns.size()); }
    // Rows whose every cell has been appended.
    int rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }

    // The next cell of a column: UTF-8 bytes, a Null, a QString.
    void appendUtf8(int column, const char* bytes, size_t size);
    void appendNull(int column);
    void appendText(int column, const QString& text);
    // Marks the row complete: every column has had its cell.
    void endRow() { ++m_rows; }
    // A whole row of texts; missing cells are Null.
    void appendRow(const QStringList& texts);

    QString text(int row, int column) const;
    bool isNull(int row, int column) const;

    // A cell by the id of its column's distinct text: 0 for Null, from 1 up
    // for a text, one id for one text. A reader that makes something of each
    // text (an export) makes it once an id.
    uint32_t textId(int row, int column) const;
    // The text of an id of a column (from 1 up to distinctTexts), as UTF-8.
    std::string_view textOfId(int column, uint32_t id) const;
    size_t distinctTexts(int column) const;

    // Replaces the text of every cell of a column that is neither Null nor
    // empty by what `rewrite` makes of it (a number shown to fixed decimals);
    // each distinct text is rewritten once.
    template <typename Rewrite>
    void rewriteColumn(int column, Rewrite rewrite);

    // Drops what appending kept on the side (the texts already seen) and
    // the spare room of the buffers.
    void finish();

private:
    class Column {
    public:
        uint32_t idAt(size_t row) const;
        void pushId(uint32_t id);
        uint32_t add(const char* bytes, size_t size);  // the distinct text's id (from 1)
        std::string_view textOf(uint32_t id) const;    // id >= 1
        size_t distinct() const { return m_ends.size(); }
        void finish();

        // The distinct texts, rewritten in place (ids stay).
        std::string m_text;
        std::vector<uint32_t> m_ends;  // end of each distinct text in m_text

    private:
        void widen(int width);
        uint32_t find(const char* bytes, size_t size, size_t hash) const;  // 0: none
        void remember(uint32_t id, size_t hash);
        void growTable();

        std::vector<uint8_t> m_ids;  // per row, m_width bytes each; 0 is Null
        int m_width = 1;
        size_t m_count = 0;           // ids held
        std::vector<uint32_t> m_table;  // open addressing over ids; 0 empty
        bool m_hashing = true;
    };
    std::vector<Column> m_columns;
    int m_rows = 0;
};

template <typename Rewrite>
void CellStore::rewriteColumn(int column, Rewrite rewrite)
{
    if (column < 0 || column >= columnCount())
        return;
    Column& c = m_columns[size_t(column)];
    std::string text;
    std::vector<uint32_t> ends;
    ends.reserve(c.m_ends.size());
    uint32_t start = 0;
    for (const uint32_t end : c.m_ends) {
        const std::string_view old(c.m_text.data() + start, end - start);
        if (old.empty()) {
            ends.push_back(uint32_t(text.size()));
        } else {
            const QByteArray made = rewrite(QString::fromUtf8(old.data(), qsizetype(old.size()))).toUtf8();
            text.append(made.constData(), size_t(made.size()));
            ends.push_back(uint32_t(text.size()));
        }
        start = end;
    }
    c.m_text = std::move(text);
    c.m_ends = std::move(ends);
}

}  // namespace kalto::ui
