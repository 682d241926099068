// Formula results and dates of .xls workbooks: the compound file's workbook
// stream found through its allocation tables, then its records walked for
// the formats, the sheets and each sheet's FORMULA and number records. Every
// offset read from the file is checked against the bytes there are; chains
// are cut at the number of sectors the file holds.
#include "platform/workbook/XlsStoredValues.h"

#include <QtEndian>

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

// A text of a BIFF8 record: its characters one or two bytes each, after a
// flags byte; rich-text runs and extension data are skipped.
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
    kFormat = 0x041E,
    kXf = 0x00E0,
    kSheet = 0x0085,
    kDateMode = 0x0022,
    kFormula = 0x0006,
    kString = 0x0207,
    kContinue = 0x003C,
    kRecalcId = 0x01C1,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kMergedCells = 0x00E5,
};

}  // namespace

XlsStoredValues ReadXlsStoredValues(const QByteArray& bytes, const QString& path)
{
    XlsStoredValues results;
    try {
        const Bytes file(bytes.constData(), bytes.size());
        if (!file.has(0, 512) || std::memcmp(file.at(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) return results;
        const CompoundFile compound(file);
        const QByteArray streamBytes = compound.stream({QStringLiteral("Workbook"), QStringLiteral("Book")});
        const Bytes stream(streamBytes.constData(), streamBytes.size());
        if (!stream.has(0, 8) || stream.u16(0) != kBof || stream.u16(4) != 0x0600) return results;  // BIFF8 only

        QHash<int, QString> formats;
        std::vector<int> xfFormats;
        bool from1904 = false;
        // A workbook last computed by a calculation engine names that
        // engine; a writer that computes nothing (xlwt) names none, and its
        // formulas' stored empty texts are no results.
        bool computed = false;
        struct SheetAt {
            QString name;
            qint64 offset;
        };
        std::vector<SheetAt> sheets;
        qint64 p = 0;
        for (;;) {
            const quint16 type = stream.u16(p);
            const quint16 length = stream.u16(p + 2);
            const qint64 data = p + 4;
            if (!stream.has(data, length)) throw Damaged{};
            if (type == kFormat && length >= 5) formats.insert(stream.u16(data), biffText(stream, data + 4, stream.u16(data + 2)));
            else if (type == kXf && length >= 4) xfFormats.push_back(stream.u16(data + 2));
            else if (type == kDateMode && length >= 2) from1904 = stream.u16(data) == 1;
            else if (type == kRecalcId) computed = true;
            else if (type == kSheet && length >= 8) sheets.push_back({biffText(stream, data + 7, stream.u8(data + 6)), stream.u32(data)});
            p = data + length;
            if (type == kEof || !stream.has(p, 4)) break;
        }

        const auto isDate = [&](int xf) {
            if (xf < 0 || xf >= int(xfFormats.size())) return false;
            const int id = xfFormats[xf];
            return IsDateFormat(id, formats.value(id));
        };
        for (const SheetAt& sheet : sheets) {
            QHash<quint64, Cell>& cells = results.sheets[sheet.name.toLower()];
            // A number shown as a date, as the workbook's own day count
            // gives it, with its time of day.
            const auto number = [&](quint16 row, quint16 column, int xf, double value) {
                if (isDate(xf)) cells.insert(XlsStoredValues::key(row, column), Cell::ofDate(SerialToDateTime(value, from1904)));
            };
            QSet<quint64>& unresolved = results.unresolved[sheet.name.toLower()];
            std::vector<MergedRange>& merged = results.merged[sheet.name.toLower()];
            p = sheet.offset;
            if (!stream.has(p, 8) || stream.u16(p) != kBof) continue;
            quint64 pendingText = ~quint64(0);  // the formula whose text result comes next
            QString text;
            int textLeft = 0;
            for (;;) {
                const quint16 type = stream.u16(p);
                const quint16 length = stream.u16(p + 2);
                const qint64 data = p + 4;
                if (!stream.has(data, length)) throw Damaged{};
                if (type == kFormula && length >= 20) {
                    const quint64 key = XlsStoredValues::key(stream.u16(data), stream.u16(data + 2));
                    const int xf = stream.u16(data + 4);
                    if (stream.u16(data + 12) == 0xFFFF) {
                        switch (stream.u8(data + 6)) {
                        case 0: pendingText = key; break;
                        case 1: cells.insert(key, Cell::ofBoolean(stream.u8(data + 8) != 0)); break;
                        case 3:  // an empty text: nothing to show
                            if (computed) cells.insert(key, Cell());
                            else unresolved.insert(key);
                            break;
                        default: cells.insert(key, Cell()); break;  // an error value
                        }
                    } else if (const quint16 tokens = stream.u16(data + 20);
                               tokens > 0 && length >= 22 + tokens && stream.u8(data + 22 + tokens - 1) == 0x08) {
                        // A formula ending in "&" gives a text, yet a number is
                        // stored for it (as some programs write them): its text
                        // is not in the file.
                        unresolved.insert(key);
                    } else {
                        const double number = stream.f64(data + 6);
                        cells.insert(key, isDate(xf) ? Cell::ofDate(SerialToDateTime(number, from1904)) : Cell::ofNumber(number));
                    }
                } else if (type == kNumber && length >= 14) {
                    number(stream.u16(data), stream.u16(data + 2), stream.u16(data + 4), stream.f64(data + 6));
                } else if (type == kRk && length >= 10) {
                    number(stream.u16(data), stream.u16(data + 2), stream.u16(data + 4), rkNumber(stream.u32(data + 6)));
                } else if (type == kMulRk && length >= 12) {
                    const quint16 row = stream.u16(data);
                    const quint16 first = stream.u16(data + 2);
                    for (qint64 i = 0; i < (length - 6) / 6; ++i)
                        number(row, quint16(first + i), stream.u16(data + 4 + 6 * i), rkNumber(stream.u32(data + 6 + 6 * i)));
                } else if (type == kString && pendingText != ~quint64(0) && length >= 3) {
                    textLeft = stream.u16(data);
                    text = biffText(stream, data + 2, textLeft);
                    textLeft -= text.size();
                    cells.insert(pendingText, Cell::ofText(text));
                    if (textLeft <= 0) pendingText = ~quint64(0);
                } else if (type == kContinue && pendingText != ~quint64(0) && textLeft > 0 && length >= 1) {
                    // The rest of a long text, after a flags byte of its own.
                    const bool wide = stream.u8(data) & 0x01;
                    for (qint64 q = data + 1; textLeft > 0 && q + (wide ? 2 : 1) <= data + length; q += wide ? 2 : 1, --textLeft)
                        text += QChar(wide ? stream.u16(q) : stream.u8(q));
                    cells.insert(pendingText, Cell::ofText(text));
                    if (textLeft <= 0) pendingText = ~quint64(0);
                } else if (type == kMergedCells && length >= 2) {
                    // Each range: first and last row, first and last column.
                    const quint16 count = stream.u16(data);
                    for (qint64 i = 0; i < count && 2 + 8 * (i + 1) <= length; ++i) {
                        const qint64 at = data + 2 + 8 * i;
                        if (merged.size() >= size_t(kMostMergedRanges))
                            throw WorkbookError(QStringLiteral("The workbook %1 cannot be read: its sheet %2 holds more "
                                                               "than %3 merged ranges, more than any workbook of this "
                                                               "program holds.")
                                                    .arg(path, sheet.name)
                                                    .arg(kMostMergedRanges));
                        const MergedRange range{stream.u16(at) + 1, stream.u16(at + 2) + 1, stream.u16(at + 4),
                                                stream.u16(at + 6)};
                        if (range.firstRow <= range.lastRow && range.firstColumn <= range.lastColumn)
                            merged.push_back(range);
                    }
                    textLeft = 0;
                } else if (type != kContinue) {
                    textLeft = 0;
                }
                p = data + length;
                if (type == kEof || !stream.has(p, 4)) break;
            }
        }
    } catch (const Damaged&) {
        throw WorkbookError(QStringLiteral("The workbook %1 is damaged: its records cannot be followed.").arg(path));
    }
    return results;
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
