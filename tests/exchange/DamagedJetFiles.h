#pragma once
// Damaged files of the older releases' engine, each made from one of the
// real files in tests/data/jet: the damage a disk, a cut-off copy or a
// garbling transfer leaves.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <vector>

namespace kalto::test {

struct DamagedJetFile {
    const char* what;
    const char* source;  // the real file in tests/data/jet
    std::function<QByteArray(QByteArray)> damage;
};

inline QByteArray realJetFile(const char* name)
{
    QFile f(QStringLiteral(KALTO5_TEST_DATA_DIR "/jet/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The engine's page size: 2 KB in its 3.x format, 4 KB in 4.0.
inline int jetPageSize(const QByteArray& bytes) { return bytes.size() > 0x14 && bytes[0x14] == 0 ? 2048 : 4096; }

// Pages of the given type (1 data, 2 table definition); data pages of the
// table defined at `owner` when owner is not 0.
inline std::vector<int> jetPages(const QByteArray& bytes, char type, quint32 owner = 0)
{
    const int size = jetPageSize(bytes);
    std::vector<int> pages;
    for (int p = 0; p < bytes.size() / size; ++p) {
        const char* page = bytes.constData() + qsizetype(p) * size;
        if (page[0] != type) continue;
        const quint32 of = quint32(uchar(page[4])) | quint32(uchar(page[5])) << 8 | quint32(uchar(page[6])) << 16 |
                           quint32(uchar(page[7])) << 24;
        if (owner == 0 || of == owner) pages.push_back(p);
    }
    return pages;
}

inline QByteArray zeroPage(QByteArray bytes, int page)
{
    const int size = jetPageSize(bytes);
    bytes.replace(qsizetype(page) * size, size, QByteArray(size, '\0'));
    return bytes;
}

// Every table definition holding `from` (as the 3.x format stores names,
// one byte a character, after their length) has it replaced by `to`.
inline QByteArray renameColumn(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    const int size = jetPageSize(bytes);
    for (int p : jetPages(bytes, 2)) {
        const qsizetype start = qsizetype(p) * size;
        qsizetype at = bytes.indexOf(char(from.size()) + from, start);
        while (at >= 0 && at < start + size) {
            bytes.replace(at + 1, from.size(), to);
            at = bytes.indexOf(char(from.size()) + from, at + 1);
        }
    }
    return bytes;
}

// Every byte of a page replaced by bytes that look random.
inline QByteArray scramblePage(QByteArray bytes, int page)
{
    const int size = jetPageSize(bytes);
    quint32 state = 2463534242u;
    for (int i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[qsizetype(page) * size + i] = char(state);
    }
    return bytes;
}

// The page of long values (a data page owned by "LVAL") that holds `text`.
inline int longValuePage(const QByteArray& bytes, const QByteArray& text)
{
    const int size = jetPageSize(bytes);
    for (int p = 0; p < bytes.size() / size; ++p) {
        const QByteArray page = bytes.mid(qsizetype(p) * size, size);
        if (page[0] == 1 && page.mid(4, 4) == "LVAL" && page.contains(text)) return p;
    }
    return -1;
}

// The catalogue's row of a table holds its name (as the 3.x format stores
// texts, one byte a character, followed by the row's next field); its last
// byte is turned into its complement, as a transfer garbling one byte does.
inline QByteArray garbleTableName(QByteArray bytes, const QByteArray& name)
{
    const int size = jetPageSize(bytes);
    qsizetype last = -1;
    for (int p : jetPages(bytes, 1, 2)) {
        const qsizetype start = qsizetype(p) * size;
        for (qsizetype at = bytes.indexOf('\0' + name, start); at >= 0 && at < start + size;
             at = bytes.indexOf('\0' + name, at + 1))
            if (uchar(bytes[at + 1 + name.size()]) < 0x20) last = at + name.size();
    }
    if (last < 0) return {};
    bytes[last] = char(~bytes[last]);
    return bytes;
}

// Damaged copies whose damage lies in long texts (memos) only: their
// tables read whole, some of their long texts cannot be.
inline std::vector<DamagedJetFile> lostLongTextFiles()
{
    // The description of the first category, on a page of long values.
    const QByteArray description = "Soft drinks, coffees, teas, beers, and ales";
    return {
        {"the page of a long text zeroed", "nwind.mdb",
         [description](QByteArray b) {
             const int page = longValuePage(b, description);
             return page < 0 ? QByteArray() : zeroPage(b, page);
         }},
        {"the page of a long text overwritten with random bytes", "nwind.mdb",
         [description](QByteArray b) {
             const int page = longValuePage(b, description);
             return page < 0 ? QByteArray() : scramblePage(b, page);
         }},
    };
}

inline std::vector<DamagedJetFile> damagedJetFiles()
{
    std::vector<DamagedJetFile> files;
    for (const char* source : {"nwind.mdb", "DateTestDatabase.mdb"})
        for (int kb : {16, 32, 48, 64})
            files.push_back({"cut short at a page boundary", source,
                             [kb](QByteArray b) { return b.left(qsizetype(kb) * 1024); }});
    files.push_back({"cut short inside a page", "nwind.mdb", [](QByteArray b) { return b.left(100000); }});
    files.push_back({"cut short at its half", "nwind.mdb", [](QByteArray b) { return b.left(b.size() / 2); }});
    files.push_back({"a page of the catalogue zeroed", "nwind.mdb",
                     [](QByteArray b) { return zeroPage(b, jetPages(b, 1, 2).front()); }});
    files.push_back({"the last page of the catalogue zeroed", "nwind.mdb",
                     [](QByteArray b) { return zeroPage(b, jetPages(b, 1, 2).back()); }});
    files.push_back({"the catalogue's definition zeroed", "DateTestDatabase.mdb", [](QByteArray b) { return zeroPage(b, 2); }});
    files.push_back({"a column name garbled with a control character", "nwind.mdb",
                     [](QByteArray b) { return renameColumn(b, "CompanyName", QByteArray("Comp\x01nyName", 11)); }});
    files.push_back({"a table name garbled in the catalogue", "nwind.mdb",
                     [](QByteArray b) { return garbleTableName(b, "Orders"); }});
    files.push_back({"a column name garbled into another's", "nwind.mdb",
                     [](QByteArray b) { return renameColumn(b, "ContactName", "CompanyName"); }});
    files.push_back({"a table definition page zeroed", "nwind.mdb", [](QByteArray b) {
                         const int size = jetPageSize(b);
                         for (int p : jetPages(b, 2))
                             if (b.mid(qsizetype(p) * size, size).contains("\x0b" "CompanyName")) return zeroPage(b, p);
                         return QByteArray();
                     }});
    files.push_back({"a table definition page overwritten", "nwind.mdb", [](QByteArray b) {
                         const int size = jetPageSize(b);
                         for (int p : jetPages(b, 2))
                             if (b.mid(qsizetype(p) * size, size).contains("\x0b" "CompanyName")) {
                                 for (int i = 8; i < size; ++i) b[qsizetype(p) * size + i] = char((i * 131 + 7) % 251);
                                 return b;
                             }
                         return QByteArray();
                     }});
    return files;
}

}  // namespace kalto::test
