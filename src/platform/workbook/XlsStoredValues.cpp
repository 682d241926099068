// The cells of BIFF8 workbooks from their records: the compound file's
// workbook stream found through its allocation tables, then its records
// walked for the formats, the sheets and the shared texts, and each sheet's
// cell records when it is read. Every offset read from the file is checked
// against the bytes there are; chains are cut at the number of sectors the
// file holds.
#include "platform/workbook/XlsStoredValues.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kalto::workbook {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

struct Damaged {};

class Bytes {
public:
    Bytes(const char* data, qint64 size) : m_data(reinterpret_cast<const uchar*>(data)), m_size(size) {}
    qint64 size() const { return m_size; }
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at <= m_size && n <= m_size - at; }
    quint8 u8(qint64 at) const { need(at, 1); return m_data[at]; }
    quint16 u16(qint64 at) const { need(at, 2); return qFromLittleEndian<quint16>(m_data + at); }
    quint32 u32(qint64 at) const { need(at, 4); return qFromLittleEndian<quint32>(m_data + at); }
    double f64(qint64 at) const
    {
        need(at, 8);
        const quint64 bits = qFromLittleEndian<quint64>(m_data + at);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    const uchar* at(qint64 offset, qint64 n) const { need(offset, n); return m_data + offset; }

private:
    void need(qint64 at, qint64 n) const
    {
        if (!has(at, n)) throw Damaged{};
    }
    const uchar* m_data;
    qint64 m_size;
};

// The compound file's streams, read through its sector tables.
class CompoundFile {
public:
    explicit CompoundFile(const Bytes& file) : m_file(file)
    {
        const quint16 shift = file.u16(0x1E);
        if (shift != 9 && shift != 12) throw Damaged{};
        m_sector = qint64(1) << shift;
        m_sectors = (file.size() - 512) / m_sector + 1;
        const quint32 fatSectors = file.u32(0x2C);
        std::vector<quint32> fatIds;
        for (int i = 0; i < 109 && fatIds.size() < fatSectors; ++i) fatIds.push_back(file.u32(0x4C + 4 * i));
        quint32 difat = file.u32(0x44);
        for (qint64 guard = 0; fatIds.size() < fatSectors && difat < kEndOfChain; ++guard) {
            if (guard > m_sectors) throw Damaged{};
            const qint64 base = offsetOf(difat);
            const qint64 per = m_sector / 4 - 1;
            for (qint64 i = 0; i < per && fatIds.size() < fatSectors; ++i) fatIds.push_back(file.u32(base + 4 * i));
            difat = file.u32(base + 4 * per);
        }
        if (fatIds.size() > quint64(m_sectors)) throw Damaged{};
        for (const quint32 id : fatIds) {
            const qint64 base = offsetOf(id);
            for (qint64 i = 0; i < m_sector / 4; ++i) m_fat.push_back(file.u32(base + 4 * i));
        }
        m_directory = chain(file.u32(0x30), -1);
        m_cutoff = file.u32(0x38);
        m_miniFatStart = file.u32(0x3C);
    }

    // Whether the directory holds a stream of one of the names.
    bool has(const QStringList& names) const
    {
        const Bytes dir(m_directory.constData(), m_directory.size());
        for (qint64 e = 0; e + 128 <= dir.size(); e += 128)
            if (dir.u8(e + 0x42) == 2 && names.contains(entryName(dir, e), Qt::CaseInsensitive)) return true;
        return false;
    }

    // The named stream's bytes, or empty when there is none.
    QByteArray stream(const QStringList& names) const
    {
        const Bytes dir(m_directory.constData(), m_directory.size());
        QByteArray root;
        for (qint64 e = 0; e + 128 <= dir.size(); e += 128) {
            const quint8 type = dir.u8(e + 0x42);
            const QString name = entryName(dir, e);
            const quint32 start = dir.u32(e + 0x74);
            const qint64 size = dir.u32(e + 0x78);
            if (type == 5) {
                root = chain(start, size);
            } else if (type == 2 && names.contains(name, Qt::CaseInsensitive)) {
                if (size >= m_cutoff) return chain(start, size);
                return miniChain(root, start, size);
            }
        }
        return {};
    }

private:
    static QString entryName(const Bytes& dir, qint64 e)
    {
        const int length = qMin<int>(dir.u16(e + 0x40), 64);
        QString name;
        for (int i = 0; i + 1 < length - 1; i += 2) name += QChar(dir.u16(e + i));
        return name;
    }

    qint64 offsetOf(quint32 sector) const
    {
        if (qint64(sector) >= m_sectors) throw Damaged{};
        return (qint64(sector) + 1) * m_sector;
    }

    // The sectors of a chain, joined; `size` cuts it (-1: whole).
    QByteArray chain(quint32 start, qint64 size) const
    {
        QByteArray out;
        for (quint32 s = start; s != kEndOfChain && s != kFreeSector;) {
            if (out.size() > m_file.size() || s >= m_fat.size()) throw Damaged{};
            const qint64 at = offsetOf(s);
            const qint64 n = qMin(m_sector, m_file.size() - at);
            out.append(reinterpret_cast<const char*>(m_file.at(at, n)), int(n));
            if (size >= 0 && out.size() >= size) break;
            s = m_fat[s];
        }
        if (size >= 0) {
            if (out.size() < size) throw Damaged{};
            out.truncate(int(size));
        }
        return out;
    }

    QByteArray miniChain(const QByteArray& ministream, quint32 start, qint64 size) const
    {
        const QByteArray miniFat = chain(m_miniFatStart, -1);
        const Bytes table(miniFat.constData(), miniFat.size());
        const Bytes mini(ministream.constData(), ministream.size());
        QByteArray out;
        for (quint32 s = start; s != kEndOfChain && s != kFreeSector && out.size() < size;) {
            if (out.size() > m_file.size()) throw Damaged{};
            out.append(reinterpret_cast<const char*>(mini.at(qint64(s) * 64, 64)), 64);
            s = table.u32(qint64(s) * 4);
        }
        if (out.size() < size) throw Damaged{};
        out.truncate(int(size));
        return out;
    }

    const Bytes& m_file;
    qint64 m_sector = 512;
    qint64 m_sectors = 0;
    std::vector<quint32> m_fat;
    QByteArray m_directory;
    qint64 m_cutoff = 4096;
    quint32 m_miniFatStart = kEndOfChain;
};

// A text within one record (a format's code, a sheet's name): its
// characters one or two bytes each, after a flags byte; rich-text runs and
// extension data are skipped.
QString biffText(const Bytes& r, qint64 at, int count)
{
    const quint8 flags = r.u8(at);
    qint64 p = at + 1;
    if (flags & 0x08) p += 2;
    if (flags & 0x04) p += 4;
    QString text;
    const bool wide = flags & 0x01;
    for (int i = 0; i < count && r.has(p, wide ? 2 : 1); ++i) {
        text += QChar(wide ? r.u16(p) : r.u8(p));
        p += wide ? 2 : 1;
    }
    return text;
}

// An RK value: a number packed into 32 bits, whole or the high half of a
// double, divided by 100 when its lowest bit says so.
double rkNumber(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

enum : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kSheet = 0x0085,
    kDateMode = 0x0022,
    kSst = 0x00FC,
    kFormula = 0x0006,
    kString = 0x0207,
    kContinue = 0x003C,
    kRecalcId = 0x01C1,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kLabelSst = 0x00FD,
    kLabel = 0x0204,
    kRString = 0x00D6,
    kBoolErr = 0x0205,
    kMergedCells = 0x00E5,
};

// A record's data and that of the CONTINUE records after it, read as one
// run of bytes; except that where a text's characters run on into the
// next record, that record's first byte says anew whether they take one
// byte or two (as every writer splits a long text: over a shared text
// table, a formula's text or a cell's own).
class RecordRun {
public:
    RecordRun(const Bytes& stream, qint64 data, qint64 length) : m_stream(stream), m_at(data), m_end(data + length) {}

    // No byte is left, in the record or a CONTINUE after it.
    bool atEnd() const { return m_at == m_end && !continues(); }
    quint8 u8()
    {
        if (m_at == m_end) next();
        return m_stream.u8(m_at++);
    }
    quint16 u16()
    {
        const quint16 low = u8();
        return quint16(low | u8() << 8);
    }
    quint32 u32()
    {
        const quint32 low = u16();
        return low | quint32(u16()) << 16;
    }
    void skip(qint64 n)
    {
        while (n > 0) {
            if (m_at == m_end) next();
            const qint64 step = qMin(n, m_end - m_at);
            m_at += step;
            n -= step;
        }
    }
    QString characters(int count, bool wide)
    {
        QString text;
        text.reserve(count);
        while (text.size() < count) {
            if (m_at == m_end) {
                next();
                wide = m_stream.u8(m_at++) & 0x01;
                continue;
            }
            if (wide) {
                if (m_end - m_at < 2) throw Damaged{};
                text += QChar(m_stream.u16(m_at));
                m_at += 2;
            } else {
                text += QChar(m_stream.u8(m_at++));
            }
        }
        return text;
    }

private:
    bool continues() const { return m_stream.has(m_end, 4) && m_stream.u16(m_end) == kContinue; }
    // Into the CONTINUE record after the one read to its end.
    void next()
    {
        if (!continues()) throw Damaged{};
        const quint16 length = m_stream.u16(m_end + 2);
        if (length == 0 || !m_stream.has(m_end + 4, length)) throw Damaged{};
        m_at = m_end + 4;
        m_end = m_at + length;
    }

    const Bytes& m_stream;
    qint64 m_at;
    qint64 m_end;
};

// A text as BIFF8 stores one: its count of characters, a flags byte
// (two bytes a character, rich-text runs, extension data), the characters,
// then the runs and the extension data, which are skipped.
QString readText(RecordRun& run)
{
    const quint16 count = run.u16();
    const quint8 flags = run.u8();
    const quint16 runs = (flags & 0x08) ? run.u16() : 0;
    const quint32 extension = (flags & 0x04) ? run.u32() : 0;
    QString text = run.characters(count, flags & 0x01);
    run.skip(4 * qint64(runs));
    run.skip(extension);
    return text;
}

// What a held text costs beyond its characters.
constexpr qint64 kTextOverhead = 48;
// A sheet of this kind has 65,536 rows of 256 columns: no more cells are
// held for one.
constexpr qint64 kMostHeldCells = qint64(65536) * 256;

WorkbookError textsPastBudget(const QString& path)
{
    return WorkbookError(QStringLiteral("The workbook %1 cannot be read: its texts take more than %2 MB, more than any "
                                        "workbook of this program holds.")
                             .arg(path)
                             .arg(XlsRecords::kHeldTextBytes >> 20));
}

}  // namespace

XlsRecords::XlsRecords(const QByteArray& bytes, const QString& path) : m_path(path)
{
    // A file whose workbook stream cannot be found is left to the library,
    // which reads the older kinds and refuses the rest.
    try {
        const Bytes file(bytes.constData(), bytes.size());
        if (!file.has(0, 512) || std::memcmp(file.at(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) return;
        const CompoundFile compound(file);
        m_stream = compound.stream({QStringLiteral("Workbook"), QStringLiteral("Book")});
    } catch (const Damaged&) {
        return;
    }
    const Bytes stream(m_stream.constData(), m_stream.size());
    if (!stream.has(0, 8) || stream.u16(0) != kBof || stream.u16(4) != 0x0600) {
        m_stream.clear();
        return;
    }
    m_biff8 = true;
    try {
        for (qint64 p = 0;;) {
            const quint16 type = stream.u16(p);
            const quint16 length = stream.u16(p + 2);
            const qint64 data = p + 4;
            if (!stream.has(data, length)) throw Damaged{};
            if (type == kFormat && length >= 5) {
                m_formats.insert(stream.u16(data), biffText(stream, data + 4, stream.u16(data + 2)));
            } else if (type == kXf && length >= 4) {
                m_xfFormats.push_back(stream.u16(data + 2));
            } else if (type == kDateMode && length >= 2) {
                m_from1904 = stream.u16(data) == 1;
            } else if (type == kRecalcId) {
                m_computed = true;
            } else if (type == kSheet && length >= 8) {
                m_sheets.push_back({biffText(stream, data + 7, stream.u8(data + 6)), stream.u32(data)});
            } else if (type == kFilePass) {
                // What follows is encrypted.
                throw PasswordProtected(path);
            } else if (type == kSst && length >= 8) {
                m_texts.clear();
                m_textBytes = 0;
                RecordRun run(stream, data, length);
                run.u32();  // how many cells use them
                const quint32 count = run.u32();
                for (quint32 i = 0; i < count && !run.atEnd(); ++i) {
                    QString text = readText(run);
                    if (text.size() > kLongestText) throw TextTooLong(path);
                    m_textBytes += 2 * text.size() + kTextOverhead;
                    if (m_textBytes > kHeldTextBytes) throw textsPastBudget(path);
                    m_texts.push_back(std::move(text));
                }
            }
            p = data + length;
            if (type == kEof || !stream.has(p, 4)) break;
        }
    } catch (const Damaged&) {
        throw DamagedWorkbook(path);
    }
}

QStringList XlsRecords::sheetNames() const
{
    QStringList names;
    for (const Sheet& sheet : m_sheets) names << sheet.name;
    return names;
}

void XlsRecords::readSheet(int index, const std::function<void(int, const CellRow&)>& rowOut,
                           std::vector<MergedRange>& merged) const
{
    merged.clear();
    const Sheet& sheet = m_sheets.at(size_t(index));
    // One cell as its record gives it, held until the sheet is read whole.
    enum Kind : quint8 { Empty, Number, Date, Boolean, SharedText, OwnText, Unresolved };
    struct Held {
        quint16 row = 0;
        quint16 column = 0;
        Kind kind = Empty;
        union {
            double number;
            quint32 text;
        } value{};
    };
    std::vector<Held> held;
    std::vector<QString> own;  // texts held in the sheet's own records
    qint64 textBytes = m_textBytes;
    const auto hold = [&](quint16 row, quint16 column, Kind kind, double number = 0, quint32 text = 0) {
        if (qint64(held.size()) >= kMostHeldCells)
            throw WorkbookError(QStringLiteral("The workbook %1 cannot be read: its sheet %2 holds more than %3 cells, "
                                               "more than a sheet of an .xls workbook has places for.")
                                    .arg(m_path, sheet.name)
                                    .arg(kMostHeldCells));
        Held cell;
        cell.row = row;
        cell.column = column;
        cell.kind = kind;
        if (kind == SharedText || kind == OwnText) cell.value.text = text;
        else cell.value.number = number;
        held.push_back(cell);
    };
    const auto holdOwn = [&](quint16 row, quint16 column, QString text) {
        textBytes += 2 * text.size() + kTextOverhead;
        if (textBytes > kHeldTextBytes) throw textsPastBudget(m_path);
        own.push_back(std::move(text));
        hold(row, column, OwnText, 0, quint32(own.size() - 1));
    };
    const auto isDate = [&](int xf) {
        if (xf < 0 || xf >= int(m_xfFormats.size())) return false;
        const int id = m_xfFormats[size_t(xf)];
        return IsDateFormat(id, m_formats.value(id));
    };
    // A number shown as a date is the workbook's own day count.
    const auto number = [&](quint16 row, quint16 column, int xf, double value) {
        hold(row, column, isDate(xf) ? Date : Number, value);
    };

    const Bytes stream(m_stream.constData(), m_stream.size());
    try {
        qint64 p = sheet.offset;
        if (!stream.has(p, 8) || stream.u16(p) != kBof) return;
        int depth = 0;  // a chart kept in the sheet has its own BOF and EOF
        bool pendingText = false;  // a formula whose text result comes next
        quint16 pendingRow = 0, pendingColumn = 0;
        for (;;) {
            const quint16 type = stream.u16(p);
            const quint16 length = stream.u16(p + 2);
            const qint64 data = p + 4;
            if (!stream.has(data, length)) throw Damaged{};
            if (type == kBof) ++depth;
            else if (type == kEof) --depth;
            else if (depth != 1) {
                // Records of a chart within the sheet.
            } else if (type == kFormula && length >= 20) {
                const quint16 row = stream.u16(data), column = stream.u16(data + 2);
                const int xf = stream.u16(data + 4);
                pendingText = false;
                if (stream.u16(data + 12) == 0xFFFF) {
                    switch (stream.u8(data + 6)) {
                    case 0:
                        pendingText = true;
                        pendingRow = row;
                        pendingColumn = column;
                        hold(row, column, Empty);
                        break;
                    case 1: hold(row, column, Boolean, stream.u8(data + 8) != 0); break;
                    case 3: hold(row, column, m_computed ? Empty : Unresolved); break;  // an empty text
                    default: hold(row, column, Empty); break;                              // an error value
                    }
                } else if (const quint16 tokens = stream.u16(data + 20);
                           tokens > 0 && length >= 22 + tokens && stream.u8(data + 22 + tokens - 1) == 0x08) {
                    // A formula ending in "&" gives a text, yet a number is
                    // stored for it (as some programs write them): its text
                    // is not in the file.
                    hold(row, column, Unresolved);
                } else {
                    number(row, column, xf, stream.f64(data + 6));
                }
            } else if (type == kString && pendingText && length >= 3) {
                RecordRun run(stream, data, length);
                holdOwn(pendingRow, pendingColumn, readText(run));
                pendingText = false;
            } else if (type == kNumber && length >= 14) {
                number(stream.u16(data), stream.u16(data + 2), stream.u16(data + 4), stream.f64(data + 6));
            } else if (type == kRk && length >= 10) {
                number(stream.u16(data), stream.u16(data + 2), stream.u16(data + 4), rkNumber(stream.u32(data + 6)));
            } else if (type == kMulRk && length >= 12) {
                const quint16 row = stream.u16(data);
                const quint16 first = stream.u16(data + 2);
                for (qint64 i = 0; i < (length - 6) / 6; ++i)
                    number(row, quint16(first + i), stream.u16(data + 4 + 6 * i), rkNumber(stream.u32(data + 6 + 6 * i)));
            } else if (type == kLabelSst && length >= 10) {
                const quint32 text = stream.u32(data + 6);
                if (text >= m_texts.size()) throw Damaged{};
                hold(stream.u16(data), stream.u16(data + 2), SharedText, 0, text);
            } else if ((type == kLabel || type == kRString) && length >= 9) {
                RecordRun run(stream, data + 6, length - 6);
                holdOwn(stream.u16(data), stream.u16(data + 2), readText(run));
            } else if (type == kBoolErr && length >= 8) {
                // An error value shows nothing.
                if (stream.u8(data + 7) == 0) hold(stream.u16(data), stream.u16(data + 2), Boolean, stream.u8(data + 6) != 0);
                else hold(stream.u16(data), stream.u16(data + 2), Empty);
            } else if (type == kMergedCells && length >= 2) {
                // Each range: first and last row, first and last column.
                const quint16 count = stream.u16(data);
                for (qint64 i = 0; i < count && 2 + 8 * (i + 1) <= length; ++i) {
                    const qint64 at = data + 2 + 8 * i;
                    if (merged.size() >= size_t(kMostMergedRanges))
                        throw WorkbookError(QStringLiteral("The workbook %1 cannot be read: its sheet %2 holds more "
                                                           "than %3 merged ranges, more than any workbook of this "
                                                           "program holds.")
                                                .arg(m_path, sheet.name)
                                                .arg(kMostMergedRanges));
                    const MergedRange range{stream.u16(at) + 1, stream.u16(at + 2) + 1, stream.u16(at + 4),
                                            stream.u16(at + 6)};
                    if (range.firstRow <= range.lastRow && range.firstColumn <= range.lastColumn) merged.push_back(range);
                }
            }
            p = data + length;
            if (depth <= 0 || !stream.has(p, 4)) break;
        }
    } catch (const Damaged&) {
        throw DamagedWorkbook(m_path);
    }

    // Every writer gives the cells row by row; where one does not, they are
    // put in order, a later record for a cell standing over an earlier one.
    const auto before = [](const Held& a, const Held& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    if (!std::is_sorted(held.begin(), held.end(), before)) std::stable_sort(held.begin(), held.end(), before);
    CellRow cells;
    for (size_t i = 0; i < held.size();) {
        const quint16 row = held[i].row;
        size_t end = i;
        while (end < held.size() && held[end].row == row) ++end;
        cells.assign(size_t(held[end - 1].column) + 1, Cell());
        for (size_t j = i; j < end; ++j) {
            const Held& h = held[j];
            if (j + 1 < end && held[j + 1].column == h.column) continue;  // stood over
            Cell& cell = cells[h.column];
            switch (h.kind) {
            case Empty: break;
            case Number: cell = Cell::ofNumber(h.value.number); break;
            case Date: cell = Cell::ofDate(SerialToDateTime(h.value.number, m_from1904)); break;
            case Boolean: cell = Cell::ofBoolean(h.value.number != 0); break;
            case SharedText: cell = Cell::ofText(m_texts[h.value.text]); break;
            case OwnText:
                if (own[h.value.text].size() > kLongestText) throw CellTooLong(m_path, sheet.name, h.column, row + 1);
                cell = Cell::ofText(own[h.value.text]);
                break;
            case Unresolved:
                throw WorkbookError(QStringLiteral("The workbook %1 holds a formula without its result in the sheet %2, "
                                                   "row %3, column %4. Open it in a spreadsheet program, save it there "
                                                   "and try again.")
                                        .arg(m_path, sheet.name)
                                        .arg(row + 1)
                                        .arg(ColumnLetters(h.column)));
            }
        }
        while (!cells.empty() && cells.back().kind == Cell::Empty) cells.pop_back();
        if (!cells.empty()) rowOut(int(row) + 1, cells);
        i = end;
    }
}

bool IsEncryptedPackage(const QByteArray& bytes)
{
    try {
        const Bytes file(bytes.constData(), bytes.size());
        if (!file.has(0, 512) || std::memcmp(file.at(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) return false;
        return CompoundFile(file).has({QStringLiteral("EncryptedPackage")});
    } catch (const Damaged&) {
        return false;
    }
}

}  // namespace kalto::workbook
