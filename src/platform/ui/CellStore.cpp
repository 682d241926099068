#include "platform/ui/CellStore.h"

#include <QHashFunctions>

#include <cstring>

namespace kalto::ui {

namespace {

// A column whose texts are nearly all different gains nothing from looking
// each one up: past this many, and more than one distinct text in two rows,
// only a repeat of the row above is shared.
constexpr size_t kLookupLimit = 65536;

size_t hashOf(const char* bytes, size_t size)
{
    return qHashBits(bytes, size, 0x9e3779b9u);
}

}  // namespace

// --- A column ---------------------------------------------------------------------------------

uint32_t CellStore::Column::idAt(size_t row) const
{
    if (row >= m_count)
        return 0;
    switch (m_width) {
    case 1:
        return m_ids[row];
    case 2: {
        uint16_t id;
        std::memcpy(&id, m_ids.data() + 2 * row, 2);
        return id;
    }
    default: {
        uint32_t id;
        std::memcpy(&id, m_ids.data() + 4 * row, 4);
        return id;
    }
    }
}

void CellStore::Column::widen(int width)
{
    std::vector<uint8_t> wider(m_count * size_t(width));
    for (size_t i = 0; i < m_count; ++i) {
        const uint32_t id = idAt(i);
        if (width == 2) {
            const uint16_t narrow = uint16_t(id);
            std::memcpy(wider.data() + 2 * i, &narrow, 2);
        } else {
            std::memcpy(wider.data() + 4 * i, &id, 4);
        }
    }
    m_ids = std::move(wider);
    m_width = width;
}

void CellStore::Column::pushId(uint32_t id)
{
    if (m_width == 1 && id > 0xff)
        widen(id > 0xffff ? 4 : 2);
    else if (m_width == 2 && id > 0xffff)
        widen(4);
    const size_t at = m_count * size_t(m_width);
    m_ids.resize(at + size_t(m_width));
    switch (m_width) {
    case 1:
        m_ids[at] = uint8_t(id);
        break;
    case 2: {
        const uint16_t narrow = uint16_t(id);
        std::memcpy(m_ids.data() + at, &narrow, 2);
        break;
    }
    default:
        std::memcpy(m_ids.data() + at, &id, 4);
        break;
    }
    ++m_count;
}

std::string_view CellStore::Column::textOf(uint32_t id) const
{
    const uint32_t start = id > 1 ? m_ends[id - 2] : 0;
    return std::string_view(m_text.data() + start, m_ends[id - 1] - start);
}

uint32_t CellStore::Column::find(const char* bytes, size_t size, size_t hash) const
{
    if (m_table.empty())
        return 0;
    const size_t mask = m_table.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t id = m_table[slot];
        if (id == 0)
            return 0;
        const std::string_view seen = textOf(id);
        if (seen.size() == size && std::memcmp(seen.data(), bytes, size) == 0)
            return id;
    }
}

void CellStore::Column::remember(uint32_t id, size_t hash)
{
    const size_t mask = m_table.size() - 1;
    size_t slot = hash & mask;
    while (m_table[slot] != 0)
        slot = (slot + 1) & mask;
    m_table[slot] = id;
}

void CellStore::Column::growTable()
{
    std::vector<uint32_t> old = std::move(m_table);
    m_table.assign(old.empty() ? 64 : old.size() * 2, 0);
    for (const uint32_t id : old) {
        if (id == 0)
            continue;
        const std::string_view text = textOf(id);
        remember(id, hashOf(text.data(), text.size()));
    }
}

uint32_t CellStore::Column::add(const char* bytes, size_t size)
{
    // The row above first: report columns repeat in runs.
    if (m_count > 0) {
        const uint32_t above = idAt(m_count - 1);
        if (above != 0) {
            const std::string_view seen = textOf(above);
            if (seen.size() == size && (size == 0 || std::memcmp(seen.data(), bytes, size) == 0))
                return above;
        }
    }
    size_t hash = 0;
    if (m_hashing) {
        if (m_ends.size() > kLookupLimit && 2 * m_ends.size() > m_count) {
            m_hashing = false;
            std::vector<uint32_t>().swap(m_table);
        } else {
            hash = hashOf(bytes, size);
            if (const uint32_t id = find(bytes, size, hash))
                return id;
        }
    }
    m_text.append(bytes, size);
    m_ends.push_back(uint32_t(m_text.size()));
    const uint32_t id = uint32_t(m_ends.size());
    if (m_hashing) {
        if (4 * m_ends.size() > 3 * m_table.size())
            growTable();
        remember(id, hash);
    }
    return id;
}

void CellStore::Column::finish()
{
    std::vector<uint32_t>().swap(m_table);
    m_hashing = false;
    m_ids.shrink_to_fit();
    m_text.shrink_to_fit();
    m_ends.shrink_to_fit();
}

// --- The store --------------------------------------------------------------------------------

CellStore::CellStore(int columns) : m_columns(size_t(std::max(columns, 0))) {}

void CellStore::appendUtf8(int column, const char* bytes, size_t size)
{
    Column& c = m_columns[size_t(column)];
    c.pushId(c.add(bytes, size));
}

void CellStore::appendNull(int column)
{
    m_columns[size_t(column)].pushId(0);
}

void CellStore::appendText(int column, const QString& text)
{
    if (text.isNull()) {
        appendNull(column);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    appendUtf8(column, bytes.constData(), size_t(bytes.size()));
}

void CellStore::appendRow(const QStringList& texts)
{
    for (int c = 0; c < columnCount(); ++c) {
        if (c < texts.size())
            appendText(c, texts[c]);
        else
            appendNull(c);
    }
    endRow();
}

QString CellStore::text(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return QString();
    const Column& c = m_columns[size_t(column)];
    const uint32_t id = c.idAt(size_t(row));
    if (id == 0)
        return QString();
    const std::string_view text = c.textOf(id);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool CellStore::isNull(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return true;
    return m_columns[size_t(column)].idAt(size_t(row)) == 0;
}

uint32_t CellStore::textId(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return 0;
    return m_columns[size_t(column)].idAt(size_t(row));
}

std::string_view CellStore::textOfId(int column, uint32_t id) const
{
    return m_columns[size_t(column)].textOf(id);
}

size_t CellStore::distinctTexts(int column) const
{
    return m_columns[size_t(column)].distinct();
}

void CellStore::finish()
{
    for (Column& c : m_columns)
        c.finish();
}

}  // namespace kalto::ui
