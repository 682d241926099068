#include "platform/db/JetFile.h"

#include "platform/files/UserFiles.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

// The library's header pulls in GLib; it stays inside this file.
#include <mdbtools.h>

namespace kalto::db {

namespace {

// Large enough for any memo a field crew writes; a longer one would come
// back cut and is refused instead. The library must not be given less than
// its default, which its own catalogue reading relies on.
constexpr size_t kBindSize = size_t(1) << 20;

const QByteArray kJetSignature("\x00\x01\x00\x00Standard Jet DB", 19);

// The numeric locale at "C" on this thread while the library formats
// numbers: a Qt program runs under the user's locale, where "12,5" would be
// written for 12.5.
class NumbersInC {
public:
    NumbersInC()
    {
        locale_t base = duplocale(LC_GLOBAL_LOCALE);
        m_held = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(nullptr);
        if (!m_held && base) freelocale(base);
        if (m_held) m_previous = uselocale(m_held);
    }
    ~NumbersInC()
    {
        if (!m_held) return;
        uselocale(m_previous);
        freelocale(m_held);
    }
    NumbersInC(const NumbersInC&) = delete;
    NumbersInC& operator=(const NumbersInC&) = delete;
    // The decimal point the library writes now.
    char decimalPoint() const
    {
        const char* radix = m_held ? nl_langinfo_l(RADIXCHAR, m_held) : nl_langinfo(RADIXCHAR);
        return radix && *radix ? *radix : '.';
    }

private:
    locale_t m_held = nullptr;
    locale_t m_previous = nullptr;
};

bool isEnginesOwn(const QString& name)
{
    return name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive) || name.startsWith(QLatin1Char('~'));
}

// Whether a character may stand in a name of a table or a column: the
// engine takes no control character and none of . ! ` [ ], the tables of
// every layout of ours are named in plain ASCII, and other programs' files
// name theirs in printable ASCII and the letters of Latin-1 ("Umsätze"). A
// byte garbled in the file's code page reads as something else: a control
// character, a sign such as "°", a letter beyond Latin-1 such as "Œ".
bool fitsAName(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7f) return u != u'.' && u != u'!' && u != u'`' && u != u'[' && u != u']';
    return u >= 0xc0 && u <= 0xff && u != 0xd7 && u != 0xf7;
}

// What is wrong with a name the file gives a table or a column: the engine
// writes no empty name and none with a character no name holds; a garbled
// one holds them, or bytes the library could not turn into characters.
QString nameFault(const QString& name)
{
    if (name.trimmed().isEmpty()) return QStringLiteral("an empty name");
    const auto unfit = [](QChar c) { return !fitsAName(c); };
    if (std::none_of(name.begin(), name.end(), unfit)) return {};
    QString shown = name;
    std::replace_if(shown.begin(), shown.end(), unfit, QLatin1Char('?'));
    return QStringLiteral("the name \"%1\", which holds characters no name may hold").arg(shown);
}

// Why a table of the catalogue cannot be read as the table it says it is;
// empty when its definition reads whole.
QString definitionFault(MdbCatalogEntry* entry, const QString& name)
{
    MdbTableDef* table = mdb_read_table(entry);
    if (!table || !mdb_read_columns(table) || table->num_cols == 0 || !table->columns ||
        table->columns->len != table->num_cols) {
        if (table) mdb_free_tabledef(table);
        return QStringLiteral("the definition of its table %1 cannot be read.").arg(name);
    }
    QString fault;
    QStringList seen;
    for (guint i = 0; i < table->columns->len && fault.isEmpty(); ++i) {
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        const QString columnName = QString::fromUtf8(column->name);
        if (const QString nameWrong = nameFault(columnName); !nameWrong.isEmpty())
            fault = QStringLiteral("its table %1 has a column with %2.").arg(name, nameWrong);
        else if (seen.contains(columnName, Qt::CaseInsensitive))
            fault = QStringLiteral("its table %1 names the column %2 twice.").arg(name, columnName);
        seen << columnName;
    }
    mdb_free_tabledef(table);
    return fault;
}

// A page of long values: a data page whose owner is given as "LVAL".
bool isLongValuePage(const void* page)
{
    const auto* bytes = static_cast<const unsigned char*>(page);
    return bytes[0] == MDB_PAGE_DATA && std::memcmp(bytes + 4, "LVAL", 4) == 0;
}

// Whether the long text (memo) of the row just read can be followed to its
// pages: the library reads one whose page is lost as an empty text, and
// one whose page is another as whatever it finds there. Each page of the
// chain must be a page of long values that holds the row the chain names,
// and together they must hold the length the row gives, no more and no
// less. The row's page is the library's page buffer still.
bool longTextFollows(MdbHandle* mdb, const MdbColumn* column)
{
    const int start = column->cur_value_start;
    const int size = column->cur_value_len;
    if (size == 0) return true;  // Null
    if (size < MDB_MEMO_OVERHEAD || start < 0 || start + size > int(mdb->fmt->pg_size)) return false;
    const quint32 header = quint32(mdb_get_int32(mdb->pg_buf, start));
    const quint32 length = header & 0x3fffffffu;
    // In the row itself.
    if (header & 0x80000000u) return quint32(size - MDB_MEMO_OVERHEAD) == length;
    const auto pageRow = [&](gint32 at, void** page, int* offset, size_t* bytes) {
        return mdb_find_pg_row(mdb, at, page, offset, bytes) == 0 && isLongValuePage(*page);
    };
    gint32 next = gint32(mdb_get_int32(mdb->pg_buf, start + 4));
    void* page = nullptr;
    int offset = 0;
    size_t bytes = 0;
    // On one page of its own.
    if (header & 0x40000000u) return pageRow(next, &page, &offset, &bytes) && bytes == length;
    if (header & 0xff000000u) return false;
    // On a chain of pages, each row beginning with the next one's place.
    quint64 held = 0;
    do {
        if (!pageRow(next, &page, &offset, &bytes) || bytes <= 4) return false;
        held += bytes - 4;
        if (held > length) return false;
        next = gint32(mdb_get_int32(page, offset));
    } while (next != 0);
    return held == length;
}

std::optional<QVariant> readDate(const QByteArray& text)
{
    // "yyyy-mm-ddThh:mm:ss", as kJetDateFormat asks.
    const QString s = QString::fromLatin1(text);
    if (s.size() != 19 || s[4] != u'-' || s[7] != u'-' || s[10] != u'T') return std::nullopt;
    bool ok[6] = {};
    const QDate date(s.mid(0, 4).toInt(&ok[0]), s.mid(5, 2).toInt(&ok[1]), s.mid(8, 2).toInt(&ok[2]));
    const QTime time(s.mid(11, 2).toInt(&ok[3]), s.mid(14, 2).toInt(&ok[4]), s.mid(17, 2).toInt(&ok[5]));
    for (bool b : ok)
        if (!b) return std::nullopt;
    // The library gives day 0 for a date it cannot place.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    if (time == QTime(0, 0)) return QVariant(date.toString(Qt::ISODate));
    return QVariant(date.toString(Qt::ISODate) + QLatin1Char('T') + time.toString(QStringLiteral("HH:mm:ss")));
}

// A table of the file, read through the library with every kept column bound.
class LibraryRows : public JetRows {
public:
    LibraryRows(MdbCatalogEntry* entry, const QString& name) : m_name(name)
    {
        m_table = mdb_read_table(entry);
        if (!m_table || !mdb_read_columns(m_table)) {
            if (m_table) mdb_free_tabledef(m_table);
            throw DbError(errDamaged, QStringLiteral("The table %1 of the file cannot be read.").arg(name));
        }
        const unsigned count = m_table->num_cols;
        m_lengths.assign(count, 0);
        for (unsigned i = 0; i < count; ++i) {
            const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            if (JetColumnDeclaration(column->col_type).isEmpty()) continue;
            m_columns.push_back({QString::fromUtf8(column->name), column->col_type});
            // The library writes at most the bind size into a bound buffer.
            m_buffers.emplace_back(new char[kBindSize]);
            m_buffers.back()[0] = '\0';
            m_bound.push_back(int(i));
            mdb_bind_column(m_table, int(i) + 1, m_buffers.back().get(), &m_lengths[i]);
        }
        mdb_rewind_table(m_table);
    }
    ~LibraryRows() override { mdb_free_tabledef(m_table); }
    LibraryRows(const LibraryRows&) = delete;
    LibraryRows& operator=(const LibraryRows&) = delete;

    const std::vector<JetColumn>& columns() const override { return m_columns; }

    bool next(std::vector<QByteArray>& texts, std::vector<bool>& cut) override
    {
        if (!mdb_fetch_row(m_table)) {
            // The library also stops at a page it cannot read: a table read
            // short is a damaged file, never a smaller table.
            if (m_fetched < qint64(m_table->num_rows))
                throw DbError(errDamaged, QStringLiteral("The table %1 of the file could not be read whole.").arg(m_name));
            return false;
        }
        ++m_fetched;
        texts.resize(m_bound.size());
        cut.resize(m_bound.size());
        for (size_t c = 0; c < m_bound.size(); ++c) {
            const int length = std::clamp(m_lengths[size_t(m_bound[c])], 0, int(kBindSize) - 1);
            texts[c] = QByteArray(m_buffers[c].get(), length);
            cut[c] = size_t(length) >= kBindSize - 1;
            const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, guint(m_bound[c])));
            if (column->col_type == MDB_MEMO && !longTextFollows(m_table->entry->mdb, column)) cut[c] = true;
        }
        return true;
    }

private:
    QString m_name;
    MdbTableDef* m_table = nullptr;
    std::vector<JetColumn> m_columns;
    std::vector<std::unique_ptr<char[]>> m_buffers;
    std::vector<int> m_bound;    // the library's index of each kept column
    std::vector<int> m_lengths;  // by the library's index
    qint64 m_fetched = 0;
};

}  // namespace

bool IsJetFile(const QString& path)
{
    QFile f;
    if (!files::OpenOrdinaryFile(f, path, nullptr)) return false;
    return f.read(kJetSignature.size()) == kJetSignature;
}

QString JetColumnDeclaration(int jetType)
{
    switch (jetType) {
    case jetYesNo: return QStringLiteral("YESNO");
    case jetByte: return QStringLiteral("BYTE");
    case jetInteger: return QStringLiteral("SMALLINT");
    case jetLong: return QStringLiteral("LONG");
    case jetCurrency: return QStringLiteral("CURRENCY");
    case jetSingle: return QStringLiteral("SINGLE");
    case jetDouble:
    case jetDecimal: return QStringLiteral("DOUBLE");
    case jetDateTime: return QStringLiteral("DATETIME");
    case jetText:
    case jetReplicationId: return QStringLiteral("VARCHAR(255) COLLATE NOCASE");
    case jetMemo: return QStringLiteral("LONGTEXT COLLATE NOCASE");
    default: return {};
    }
}

std::optional<QVariant> ReadJetValue(int jetType, const QByteArray& text, char decimalPoint)
{
    // The library writes nothing for Null and for an empty text alike.
    if (text.isEmpty()) return QVariant();
    switch (jetType) {
    case jetYesNo: {
        const QByteArray t = text.trimmed().toLower();
        if (t == "0" || t == "false") return QVariant(0);
        if (t == "1" || t == "-1" || t == "true") return QVariant(-1);
        return std::nullopt;
    }
    case jetByte:
    case jetInteger:
    case jetLong: {
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok) return std::nullopt;
        return QVariant(n);
    }
    case jetCurrency:
    case jetSingle:
    case jetDouble:
    case jetDecimal: {
        // Printed numbers have no group separators, and the currency text
        // has a point whatever the locale.
        QByteArray t = text.trimmed();
        if (decimalPoint != '.') t.replace(decimalPoint, '.');
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d)) return std::nullopt;
        return QVariant(d);
    }
    case jetDateTime: return readDate(text);
    case jetText:
    case jetMemo:
    case jetReplicationId: return QVariant(QString::fromUtf8(text));
    default: return std::nullopt;
    }
}

void CopyJetRows(Database& target, const QString& table, JetRows& rows, char decimalPoint, JetValuesEmptied& emptied)
{
    const std::vector<JetColumn>& columns = rows.columns();
    std::vector<size_t> kept;
    QStringList definitions, names, marks;
    for (size_t c = 0; c < columns.size(); ++c) {
        const QString declaration = JetColumnDeclaration(columns[c].type);
        if (declaration.isEmpty()) continue;
        kept.push_back(c);
        definitions << Database::quoteName(columns[c].name) + QLatin1Char(' ') + declaration;
        names << Database::quoteName(columns[c].name);
        marks << QStringLiteral("?");
    }
    // A table of nothing but binary columns has nothing to copy.
    if (kept.empty()) return;
    target.execute(QStringLiteral("CREATE TABLE %1 (%2)")
                       .arg(Database::quoteName(table), definitions.join(QStringLiteral(", "))));
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(Database::quoteName(table), names.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", ")));
    std::vector<QByteArray> texts;
    std::vector<bool> cut;
    QVariantList values;
    while (rows.next(texts, cut)) {
        values.clear();
        for (size_t c : kept) {
            const std::optional<QVariant> value = cut[c] ? std::nullopt : ReadJetValue(columns[c].type, texts[c], decimalPoint);
            if (!value) ++emptied[table];
            values << value.value_or(QVariant());
        }
        target.execute(insert, values);
    }
}

struct JetFile::Impl {
    MdbHandle* mdb = nullptr;
    QStringList names;
    std::vector<MdbCatalogEntry*> entries;  // beside names

    void readCatalogue(const QString& path);

    MdbCatalogEntry* entry(const QString& table) const
    {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].compare(table, Qt::CaseInsensitive) == 0) return entries[size_t(i)];
        return nullptr;
    }
};

JetFile::JetFile(const QString& path) : d(std::make_unique<Impl>())
{
    if (const auto refusal = files::NotOrdinaryFile(path)) throw DbError(errCannotRead, *refusal);
    const QFileInfo info(path);
    if (!info.isFile()) throw DbError(errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    if (!info.isReadable())
        throw DbError(errCannotRead, QStringLiteral("The file '%1' cannot be read: permission denied.").arg(path));
    if (!IsJetFile(path)) throw DbError(errNotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    const QString unreadable =
        QStringLiteral("The file '%1' cannot be read as a database of the older releases.").arg(path);
    d->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!d->mdb) throw DbError(errDamaged, unreadable);
    try {
        d->readCatalogue(path);
    } catch (const DbError&) {
        mdb_close(d->mdb);
        d->mdb = nullptr;
        throw;
    }
    // Raised only now: the catalogue is read with the library's own size.
    mdb_set_bind_size(d->mdb, kBindSize);
    mdb_set_date_fmt(d->mdb, kJetDateFormat);
    mdb_set_shortdate_fmt(d->mdb, kJetDateFormat);
}

// The library reads the catalogue as it reads any table: it stops at the
// first page it cannot read and hands over what it read so far, and takes
// a table definition as it finds it. A file whose catalogue or definitions
// are damaged would then read as a smaller, sound-looking file; it is
// refused as damaged instead.
void JetFile::Impl::readCatalogue(const QString& path)
{
    const auto d = this;
    const auto damaged = [&](const QString& what) {
        return DbError(errDamaged, QStringLiteral("The database %1 is damaged: %2").arg(path, what));
    };
    const qint64 pageSize = d->mdb->fmt ? qint64(d->mdb->fmt->pg_size) : 0;
    if (pageSize <= 0 || QFileInfo(path).size() % pageSize != 0 || QFileInfo(path).size() < 3 * pageSize)
        throw damaged(QStringLiteral("it has been cut short."));

    // The catalogue's own table, read whole or not at all.
    {
        MdbCatalogEntry catalogue{};
        catalogue.mdb = d->mdb;
        catalogue.object_type = MDB_TABLE;
        catalogue.table_pg = 2;
        snprintf(catalogue.object_name, sizeof(catalogue.object_name), "%s", "MSysObjects");
        MdbTableDef* table = mdb_read_table(&catalogue);
        if (!table) throw damaged(QStringLiteral("its list of tables cannot be read."));
        if (!mdb_read_columns(table)) {
            mdb_free_tabledef(table);
            throw damaged(QStringLiteral("its list of tables cannot be read."));
        }
        mdb_rewind_table(table);
        qint64 read = 0;
        while (mdb_fetch_row(table)) ++read;
        const qint64 listed = qint64(table->num_rows);
        mdb_free_tabledef(table);
        if (read != listed || listed == 0)
            throw damaged(QStringLiteral("its list of tables could be read only in part (%1 of %2 entries).")
                              .arg(read)
                              .arg(listed));
    }

    GPtrArray* catalogue = mdb_read_catalog(d->mdb, MDB_TABLE);
    if (!catalogue) throw damaged(QStringLiteral("its list of tables cannot be read."));
    QStringList seen;
    for (guint i = 0; i < catalogue->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalogue, i));
        if (entry->object_type != MDB_TABLE) continue;
        const QString name = QString::fromUtf8(entry->object_name);
        if (const QString fault = nameFault(name); !fault.isEmpty())
            throw damaged(QStringLiteral("its list of tables holds %1.").arg(fault));
        if (seen.contains(name, Qt::CaseInsensitive))
            throw damaged(QStringLiteral("its list of tables names the table %1 twice.").arg(name));
        seen << name;
        // The engine's own tables, the hidden ones among them, are no data.
        if (isEnginesOwn(name) || mdb_is_system_table(entry)) continue;
        if (const QString fault = definitionFault(entry, name); !fault.isEmpty()) throw damaged(fault);
        d->names << name;
        d->entries.push_back(entry);
    }
}

JetFile::~JetFile()
{
    if (d->mdb) mdb_close(d->mdb);
}

const QStringList& JetFile::tableNames() const { return d->names; }

std::optional<Row> JetFile::firstRow(const QString& table)
{
    MdbCatalogEntry* entry = d->entry(table);
    if (!entry) return std::nullopt;
    const NumbersInC numbers;
    LibraryRows rows(entry, table);
    std::vector<QByteArray> texts;
    std::vector<bool> cut;
    if (!rows.next(texts, cut)) return std::nullopt;
    auto names = std::make_shared<QStringList>();
    QVariantList values;
    for (size_t c = 0; c < rows.columns().size(); ++c) {
        const JetColumn& column = rows.columns()[c];
        *names << column.name;
        values << (cut[c] ? QVariant() : ReadJetValue(column.type, texts[c], numbers.decimalPoint()).value_or(QVariant()));
    }
    return Row(names, values);
}

JetValuesEmptied JetFile::copyTo(const QString& targetPath)
{
    JetValuesEmptied emptied;
    const DatabasePtr target = Database::open(targetPath, true);
    try {
        const NumbersInC numbers;
        Transaction tx(*target);
        for (qsizetype i = 0; i < d->names.size(); ++i) {
            LibraryRows rows(d->entries[size_t(i)], d->names[i]);
            CopyJetRows(*target, d->names[i], rows, numbers.decimalPoint(), emptied);
        }
        tx.commit();
    } catch (const DbError&) {
        target->close();
        QFile::remove(targetPath);
        throw;
    }
    target->close();
    return emptied;
}

}  // namespace kalto::db
