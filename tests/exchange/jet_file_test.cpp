// The reader of the older releases' database files, on two real files of the
// old engine as they come, on damaged files, and on its value conversion.
#include "platform/db/IsolatedJetFile.h"
#include "platform/db/JetFile.h"
#include "shell/UserDatabase.h"

#include "DamagedJetFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::db;
namespace test = kalto::test;

namespace {

// KALTO5_TEST_DATA_DIR must be a string literal from the build, because it is joined to "/jet/"
// while compiling. The name is read as Latin-1, so a fixture's file name should stay plain ASCII.
QString fixture(const char* name) { return QStringLiteral(KALTO5_TEST_DATA_DIR "/jet/") + QLatin1String(name); }

// Hands the path back so that a call can stand where the file name is needed. EXPECT rather than
// ASSERT, since a fatal check can only return from a function that gives void. The bytes are
// flushed when f goes out of scope, before a caller opens the file.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// The first 4 KB of a real file, then bytes no page of the engine holds.
QString damagedJetFile(const QString& path)
{
    QFile real(fixture("nwind.mdb"));
    EXPECT_TRUE(real.open(QIODevice::ReadOnly));
    // The real start keeps the file recognisable as one of the engine, so that the damage is met
    // only when its pages are read.
    QByteArray bytes = real.read(4096);
    // Repeatable filler: 7, 138, 18 and so on, each value below 251 and the run repeating after
    // 251 bytes, so it does not line up with page sizes that are powers of two. The file comes to
    // 4,096 + 65,536 = 69,632 bytes.
    for (int i = 0; i < 64 * 1024; ++i) bytes.append(char((i * 131 + 7) % 251));
    return writeFile(path, bytes);
}

// The other extreme from damagedJetFile: enough for IsJetFile to say yes, with nothing behind it
// to read.
QString signatureOnly(const QString& path)
{
    // The length is given because the text starts with a zero byte; without it the array would end
    // there and be empty. 4 bytes, 15 letters and blanks, and the closing zero make 20.
    return writeFile(path, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
}

// A finished copy, opened, with the count of values left empty for each table. The database lies
// in the directory given to copyOf, so that directory must outlive it: declare the QTemporaryDir
// first.
struct Copied {
    DatabasePtr db;
    JetValuesEmptied emptied;
};

// Always writes to copy.mdb, so a test may call it once for each directory.
Copied copyOf(const QString& jetFile, const QTemporaryDir& dir)
{
    const QString target = dir.filePath(QStringLiteral("copy.mdb"));
    // The JetFile is a temporary, gone at the end of this statement, so the source is let go
    // before the copy is opened.
    JetValuesEmptied emptied = JetFile(jetFile).copyTo(target);
    return {Database::open(target), emptied};
}

qint64 count(Database& db, const QString& table)
{
    // The name is quoted because tables such as Order Details have a blank in theirs.
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Database::quoteName(table))).toLongLong();
}

QString declaredType(Database& db, const QString& table, const QString& column)
{
    const auto f = db.field(table, column);
    return f ? f->declaredType : QStringLiteral("<none>");
}

// Rows of a table as the library would give them.
class RowsOf : public JetRows {
public:
    RowsOf(std::vector<JetColumn> columns, std::vector<std::vector<QByteArray>> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows)) {}
    const std::vector<JetColumn>& columns() const override { return m_columns; }
    // Follows the reader's protocol: false once the rows are used up, with both arguments left as
    // they were; otherwise one text and one flag for each column.
    bool next(std::vector<QByteArray>& texts, std::vector<bool>& cut) override
    {
        if (m_next >= m_rows.size()) return false;
        texts = m_rows[m_next++];
        // Sized and cleared for each row, so a flag from the row before cannot linger. In the
        // test's second row only Notes, given as "<cut>", ends up true.
        cut.assign(texts.size(), false);
        // A text the whole buffer long stands for one the library cut short.
        for (size_t i = 0; i < texts.size(); ++i) cut[i] = texts[i] == "<cut>";
        return true;
    }

private:
    std::vector<JetColumn> m_columns;
    std::vector<std::vector<QByteArray>> m_rows;
    size_t m_next = 0;
};

}  // namespace

TEST(JetValues, TurnTheLibrarysTextsIntoStoredValues)
{
    // Two outcomes must not be mixed up: nullopt means the text was refused, while an empty
    // QVariant means it was accepted as Null, as for an empty number.
    struct Case {
        const char* what;
        int type;
        QByteArray text;
        char decimalPoint;
        std::optional<QVariant> expected;  // nullopt: refused
    };
    // Yes is expected as -1, the engine's own true, not as 1. In the accented text the literal is
    // split after \xa9 because the "a" of "ano" is a hex digit and would be taken into the escape.
    const Case cases[] = {
        {"Yes as the library writes it", jetYesNo, "1", '.', QVariant(-1)},
        {"No", jetYesNo, "0", '.', QVariant(0)},
        {"Yes in words", jetYesNo, "TRUE", '.', QVariant(-1)},
        {"No in words", jetYesNo, "FALSE", '.', QVariant(0)},
        {"no Yes/No", jetYesNo, "maybe", '.', std::nullopt},
        {"a whole number", jetLong, "-2147483648", '.', QVariant(qlonglong(-2147483648LL))},
        {"a byte", jetByte, "255", '.', QVariant(qlonglong(255))},
        {"a date at midnight", jetDateTime, "2001-03-04T00:00:00", '.', QVariant(QStringLiteral("2001-03-04"))},
        {"a date with a time", jetDateTime, "2001-03-04T10:30:00", '.', QVariant(QStringLiteral("2001-03-04T10:30:00"))},
        {"a date the library cannot place", jetDateTime, "1900-01-00T00:00:00", '.', std::nullopt},
        {"a point", jetSingle, "12.5", '.', QVariant(12.5)},
        {"a comma under a comma locale", jetDouble, "12,5", ',', QVariant(12.5)},
        {"currency, its point whatever the locale", jetCurrency, "18.2500", ',', QVariant(18.25)},
        {"a decimal", jetDecimal, "-0.125", '.', QVariant(-0.125)},
        {"no number", jetDouble, "12a", '.', std::nullopt},
        {"empty text", jetText, "", '.', QVariant()},
        {"an empty number", jetLong, "", '.', QVariant()},
        {"accented text", jetText, "Oc\xc3\xa9" "ano", '.', QVariant(QStringLiteral(u"Océano"))},
        {"a memo", jetMemo, "line 1\r\nline 2", '.', QVariant(QStringLiteral("line 1\r\nline 2"))},
    };
    for (const Case& c : cases) {
        const std::optional<QVariant> value = ReadJetValue(c.type, c.text, c.decimalPoint);
        // Fatal, because the lines below read through both optionals; past this check either both
        // hold a value or neither does.
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.what;
        if (!value) continue;
        EXPECT_EQ(value->isNull(), c.expected->isNull()) << c.what;
        // Everything but doubles is compared as text, so it does not matter whether a whole number
        // comes back as int or qlonglong: -1 matches either way.
        if (c.expected->typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(value->toDouble(), c.expected->toDouble()) << c.what;
        else
            EXPECT_EQ(value->toString(), c.expected->toString()) << c.what;
    }
}

TEST(JetValues, ATableOfEveryTypeIsCopiedAsAFileOfTheEngineIs)
{
    // Declared before the database, so it is destroyed after it and the directory is removed only
    // once this handle is gone.
    QTemporaryDir dir;
    const DatabasePtr db = Database::open(dir.filePath(QStringLiteral("copy.mdb")), true);
    // Thirteen columns, of which the two binary ones are expected to be dropped. The first row
    // fills every column; the second has empty texts, a date with day 00 and a cut memo, which are
    // the ways a value can end up Null.
    RowsOf rows({{"Flag", jetYesNo}, {"Small", jetByte}, {"Count", jetInteger}, {"Id", jetLong}, {"Price", jetCurrency},
                 {"Ratio", jetSingle}, {"Length", jetDouble}, {"Exact", jetDecimal}, {"Seen", jetDateTime},
                 {"Picture", jetOle}, {"Raw", jetBinary}, {"Name", jetText}, {"Notes", jetMemo}},
                {{"1", "7", "-3", "70", "18.2500", "12.5", "0.25", "1.5", "2001-03-04T00:00:00", "x", "y", "Océ", "long"},
                 {"0", "", "", "71", "", "", "", "", "1900-01-00T00:00:00", "", "", "", "<cut>"}});
    JetValuesEmptied emptied;
    {
        Transaction tx(*db);
        CopyJetRows(*db, QStringLiteral("Every Type"), rows, '.', emptied);
        tx.commit();
    }
    const QString table = QStringLiteral("Every Type");
    const std::pair<const char*, const char*> types[] = {
        {"Flag", "YESNO"},        {"Small", "BYTE"},  {"Count", "SMALLINT"}, {"Id", "LONG"},
        {"Price", "CURRENCY"},    {"Ratio", "SINGLE"}, {"Length", "DOUBLE"}, {"Exact", "DOUBLE"},
        {"Seen", "DATETIME"},     {"Name", "VARCHAR(255)"},   {"Notes", "LONGTEXT"},
        {"Picture", "<none>"},    {"Raw", "<none>"},
    };
    for (const auto& [column, type] : types)
        EXPECT_EQ(declaredType(*db, table, QLatin1String(column)), QLatin1String(type)) << column;
    // Reads the CREATE statement as SQLite keeps it, since a guard would show there and not in the
    // declared types.
    EXPECT_FALSE(db->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table}).toString().contains(
        QStringLiteral("CHECK")))
        << "the copy carries no type guards";

    // Ordering by Id fixes which row is which: 70 is stored[0] and 71 is stored[1].
    const auto stored = db->query(QStringLiteral("SELECT * FROM \"Every Type\" ORDER BY Id"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].value("Flag").toInt(), -1);
    EXPECT_EQ(stored[0].value("Price").toDouble(), 18.25);
    EXPECT_EQ(stored[0].value("Ratio").toDouble(), 12.5);
    EXPECT_EQ(stored[0].value("Seen").toString(), QStringLiteral("2001-03-04"));
    EXPECT_EQ(stored[0].value("Name").toString(), QStringLiteral("Océ"));
    EXPECT_EQ(stored[1].value("Flag").toInt(), 0);
    // All six are Null, but for two reasons: Small, Count, Price and Name were empty in the
    // source, while Seen and Notes held something that could not be kept.
    for (const char* column : {"Small", "Count", "Price", "Name", "Seen", "Notes"})
        EXPECT_TRUE(stored[1].value(QLatin1String(column)).isNull()) << column;
    // Only values that were lost count, so the total is 2 and not 6; an empty source text is no
    // loss.
    EXPECT_EQ(emptied[table], 2) << "the unplaceable date and the cut memo are counted";
}

TEST(JetFiles, TheTradingSampleIsCopiedWhole)
{
    QTemporaryDir dir;
    const QString source = fixture("nwind.mdb");
    // Taken before anything opens the file through the reader, to be compared with its bytes at
    // the end of the test.
    const QByteArray before = [&] {
        QFile f(source);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_TRUE(IsJetFile(source));
    // The lists are compared in order, so this is also the order in which the tables must be
    // given, both by the reader and by the finished copy.
    const QStringList expected = {"Order Details", "Orders", "Products", "Shippers", "Categories",
                                  "Customers",     "Employees", "Suppliers", QStringLiteral(u"Umsätze")};
    EXPECT_EQ(JetFile(source).tableNames(), expected) << "the engine's own tables are left out";

    const Copied copy = copyOf(source, dir);
    Database& db = *copy.db;
    QStringList copied = db.tableNames();
    EXPECT_EQ(copied, expected);
    // What the library's own counter (mdb-count) reports.
    EXPECT_EQ(count(db, QStringLiteral("Customers")), 91);
    EXPECT_EQ(count(db, QStringLiteral("Order Details")), 2155);
    EXPECT_EQ(count(db, QStringLiteral("Orders")), 830);
    // Here the point is that a table with a letter outside ASCII in its name can be created,
    // filled and queried.
    EXPECT_GT(count(db, QStringLiteral(u"Umsätze")), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE CompanyName = ?"),
                        {QStringLiteral(u"Océano Atlántico Ltda.")})
                  .toInt(),
              1)
        << "accented names intact";
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT City FROM Customers WHERE CustomerID = 'ANATR'")).toString(),
              QStringLiteral(u"México D.F."));

    // Each column's type.
    EXPECT_EQ(declaredType(db, "Products", "ProductID"), QStringLiteral("LONG"));
    EXPECT_EQ(declaredType(db, "Products", "Discontinued"), QStringLiteral("YESNO"));
    EXPECT_EQ(declaredType(db, "Products", "UnitPrice"), QStringLiteral("CURRENCY"));
    EXPECT_EQ(declaredType(db, "Products", "UnitsInStock"), QStringLiteral("SMALLINT"));
    EXPECT_EQ(declaredType(db, "Order Details", "Discount"), QStringLiteral("SINGLE"));
    EXPECT_EQ(declaredType(db, "Orders", "OrderDate"), QStringLiteral("DATETIME"));
    EXPECT_EQ(declaredType(db, "Employees", "Notes"), QStringLiteral("LONGTEXT"));
    EXPECT_EQ(declaredType(db, "Customers", "CompanyName"), QStringLiteral("VARCHAR(255)"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE CustomerID = 'alfki'")).toInt(), 1)
        << "texts compare without regard to case";
    EXPECT_EQ(declaredType(db, "Employees", "Photo"), QStringLiteral("<none>")) << "binary columns are left out";

    // Values.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT UnitPrice FROM Products WHERE ProductID = 1")).toDouble(), 18.0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Discontinued FROM Products WHERE ProductID = 1")).toInt(), 0);
    // The counts agree only if no row holds a true in another form, such as 1.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Products WHERE Discontinued = -1")).toInt(),
              db.scalar(QStringLiteral("SELECT count(*) FROM Products WHERE Discontinued <> 0")).toInt());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT BirthDate FROM Employees WHERE EmployeeID = 1")).toString(),
              QStringLiteral("1948-12-08"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT length(Notes) FROM Employees WHERE EmployeeID = 2")).toInt(), 448)
        << "a memo whole";
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT Region FROM Customers WHERE CustomerID = 'ALFKI'")).isNull())
        << "an empty text is Null";
    // Stricter than a sum of zero: an entry for any table would fail, even one with a count of 0.
    EXPECT_TRUE(copy.emptied.empty());

    QFile after(source);
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(after.readAll(), before) << "the file is only read";
}

TEST(JetFiles, DatesAreCopiedRightOrReportedNeverShifted)
{
    QTemporaryDir dir;
    const Copied copy = copyOf(fixture("DateTestDatabase.mdb"), dir);
    Database& db = *copy.db;
    ASSERT_TRUE(db.tableNames().contains(QStringLiteral("DateTest")));
    EXPECT_EQ(count(db, QStringLiteral("DateTest")), 6);
    EXPECT_EQ(declaredType(db, "DateTest", "DateTimeCol"), QStringLiteral("DATETIME"));
    // The tests below go by position: 1 to 3 are the three date columns and 4 is the text.
    const auto rows = db.query(QStringLiteral("SELECT IDCol, DateTimeCol, DateCol, TimeCol, ShortTextCol FROM DateTest "
                                              "ORDER BY IDCol"));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("2021-12-02"));
    EXPECT_EQ(rows[0][4].toString(), QStringLiteral("Hello"));
    // The years 9999, 1898 and 632: the library cannot place them and gives
    // day 0; they are emptied and counted, never stored as another date.
    int emptied = 0;
    // Three rows by three date columns make nine values. Eight must be Null and one, rows[2][3],
    // is a date the library can place.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            const QVariant v = rows[size_t(r)][c];
            // A value that is kept must start with a real date; only the first ten characters are
            // parsed, so one with a time passes as well.
            if (v.isNull())
                ++emptied;
            else
                EXPECT_TRUE(QDate::fromString(v.toString().left(10), Qt::ISODate).isValid()) << v.toString().toStdString();
        }
    EXPECT_EQ(rows[2][3].toString(), QStringLiteral("1900-01-01")) << "two days after the engine's day 0";
    EXPECT_EQ(emptied, 8);
    // The count covers the whole table, so matching the eight found above also shows that nothing
    // was lost in the other three rows.
    EXPECT_EQ(copy.emptied.at(QStringLiteral("DateTest")), 8);
}

TEST(JetFiles, DamagedFilesAreRefusedAsDamaged)
{
    QTemporaryDir dir;
    const QString files[] = {damagedJetFile(dir.filePath(QStringLiteral("damaged.mdb"))),
                             signatureOnly(dir.filePath(QStringLiteral("signature.mdb")))};
    for (const QString& file : files) {
        // Recognising the file and reading it are separate steps: both files pass here and must
        // fail only when opened.
        EXPECT_TRUE(IsJetFile(file));
        try {
            // The constructor itself must throw; reaching the next line is the failure.
            JetFile jet(file);
            ADD_FAILURE() << "read " << file.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), errDamaged) << file.toStdString();
        }
        // Classifying must not throw for such a file: it hands the error back in unreadable, where
        // the message for the user is made from it.
        const DatabaseClassification classified = ClassifyDatabase(file);
        EXPECT_EQ(classified.kind, kNotAKaltoDatabase);
        ASSERT_TRUE(classified.unreadable) << file.toStdString();
        EXPECT_EQ(classified.unreadable->number(), errDamaged);
        EXPECT_TRUE(UnreadableDatabaseMessage(file, *classified.unreadable).contains(QStringLiteral("is damaged")));
    }
    // A file of the engine without a version record is of no kind, and readable.
    const DatabaseClassification sample = ClassifyDatabase(fixture("nwind.mdb"));
    EXPECT_EQ(sample.kind, kNotAKaltoDatabase);
    // The kind is the same as for the damaged files, so unreadable alone tells a sound file of
    // another program from a broken one.
    EXPECT_FALSE(sample.unreadable);
}

TEST(JetFiles, DamagedFilesAreRefusedAsDamagedNamingTheFile)
{
    QTemporaryDir dir;
    int n = 0;
    for (const test::DamagedJetFile& c : test::damagedJetFiles()) {
        const QByteArray bytes = c.damage(test::realJetFile(c.source));
        ASSERT_FALSE(bytes.isEmpty()) << c.what;
        const QString path = writeFile(dir.filePath(QStringLiteral("damaged%1.mdb").arg(++n)), bytes);
        // Opening, listing and copying share one try because the damage may show at any of the
        // three; whichever meets it must give the same error number and name the file.
        try {
            JetFile file(path);
            const QStringList names = file.tableNames();
            file.copyTo(dir.filePath(QStringLiteral("copy%1.mdb").arg(n)));
            ADD_FAILURE() << c.what << " (" << c.source << "): read as a file of " << names.size() << " tables";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), errDamaged) << c.what << ": " << e.description().toStdString();
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("The database %1 is damaged: ").arg(path)))
                << c.what << ": " << e.description().toStdString();
        }
        // Holds even when the damage is met midway through the copy: no partial file may stay
        // behind at the target.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copy%1.mdb").arg(n)))) << c.what;
    }
}

// A long text whose pages are lost or overwritten is never read as another
// text, nor as an empty one: it is Null and counted with the values the
// copy left empty, by the reader and by the reader program alike. Every
// other value is as in the sound file.
TEST(JetFiles, LongTextsWhosePagesAreLostAreCountedNeverReadAsSound)
{
    QTemporaryDir dir;
    // The yardstick: each damaged file's copy is compared with this one, value by value.
    const Copied sound = copyOf(fixture("nwind.mdb"), dir);
    int n = 0;
    for (const test::DamagedJetFile& c : test::lostLongTextFiles()) {
        const QByteArray bytes = c.damage(test::realJetFile(c.source));
        ASSERT_FALSE(bytes.isEmpty()) << c.what;
        const QString path = writeFile(dir.filePath(QStringLiteral("lost%1.mdb").arg(++n)), bytes);
        const QString target = dir.filePath(QStringLiteral("lost%1-copy.mdb").arg(n));
        JetValuesEmptied emptied;
        try {
            emptied = JetFile(path).copyTo(target);
        } catch (const DbError& e) {
            ADD_FAILURE() << c.what << ": refused although its tables read whole: " << e.description().toStdString();
            // There is no copy to compare after a refusal, so the remaining checks are skipped for
            // this file only.
            continue;
        }
        // Only the counts of the reader program are compared; the values are checked on the copy
        // made in this process.
        EXPECT_EQ(IsolatedJetFile(path).copyTo(dir.filePath(QStringLiteral("lost%1-isolated.mdb").arg(n))), emptied)
            << c.what;
        const DatabasePtr copy = Database::open(target);
        // Counted here from the values themselves, in the same type as the reader's report, so the
        // two can be compared as a whole. A table gets an entry only at its first difference.
        JetValuesEmptied differing;
        for (const QString& table : sound.db->tableNames()) {
            const QString select = QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Database::quoteName(table));
            const std::vector<Row> before = sound.db->query(select);
            const std::vector<Row> after = copy->query(select);
            // Fatal, because rows are paired by position below and a shorter result would be read
            // past its end.
            ASSERT_EQ(after.size(), before.size()) << c.what << ": " << table.toStdString();
            for (size_t r = 0; r < before.size(); ++r)
                for (int v = 0; v < before[r].size(); ++v) {
                    if (after[r][v] == before[r][v]) continue;
                    EXPECT_TRUE(after[r][v].isNull()) << c.what << ": " << table.toStdString() << " row " << r
                                                      << " read as " << after[r][v].toString().toStdString();
                    ++differing[table];
                }
        }
        EXPECT_EQ(emptied, differing) << c.what << ": every value lost is counted, and only those";
        // Must come after the comparison above: looking up a missing table with [] adds it with a
        // count of 0, which would make the two reports differ. It also makes sure the damage
        // really cost something, since two empty reports would be equal.
        EXPECT_GT(emptied[QStringLiteral("Categories")], 0) << c.what;
    }
}
