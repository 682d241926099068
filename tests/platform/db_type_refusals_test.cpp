// What each declared type stores and refuses, through every way a value
// reaches a row: a statement (bound values, an insert and an update, and a
// value written into the SQL text), a recordset edit, and a grid cell typed
// and written. A statement meets the database's own guards; the recordset
// and the grid convert the value as the program assigns it first (so "yes"
// is True there and 2.5 rounds), and both must give the callers the same
// error numbers as before.
#include "platform/db/Recordset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"

#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::db;

namespace {

// The table's columns, one per declared type, and the fixture's table.
const std::vector<ColumnDef> kColumns = {
    {QStringLiteral("yn"), QStringLiteral("YESNO")},     {QStringLiteral("b"), QStringLiteral("BYTE")},
    {QStringLiteral("i"), QStringLiteral("SMALLINT")},   {QStringLiteral("l"), QStringLiteral("LONG")},
    {QStringLiteral("c"), QStringLiteral("CURRENCY")},   {QStringLiteral("s"), QStringLiteral("SINGLE")},
    {QStringLiteral("d"), QStringLiteral("DOUBLE")},     {QStringLiteral("dt"), QStringLiteral("DATETIME")},
    {QStringLiteral("v"), QStringLiteral("VARCHAR(5)")}, {QStringLiteral("m"), QStringLiteral("LONGTEXT")},
};

// An outcome: the value stored (as text; "<null>" for Null), or an error number.
struct Outcome {
    Outcome(const char* stored) : text(QString::fromUtf8(stored)) {}
    Outcome(ErrorNumber e) : error(e) {}
    QString text;
    int error = 0;
};

struct Case {
    const char* column;
    QVariant value;
    Outcome bySql;      // a statement
    Outcome converted;  // a recordset edit or a grid cell
};

const QString kLong(5000, QLatin1Char('m'));

const Case kCases[] = {
    // Yes/No: any non-zero number is stored as -1; text is no number to SQL.
    {"yn", 1, "-1", "-1"},
    {"yn", 5, "-1", "-1"},
    {"yn", 0, "0", "0"},
    {"yn", QStringLiteral("yes"), errTypeConversion, "-1"},
    {"yn", QStringLiteral("maybe"), errTypeConversion, errTypeConversion},
    {"yn", QVariant(), "<null>", "<null>"},
    // Whole numbers: their range, and no fraction through SQL.
    {"b", 255, "255", "255"},
    {"b", QStringLiteral("7"), "7", "7"},
    {"b", 256, errNumericOverflow, errNumericOverflow},
    {"b", -1, errNumericOverflow, errNumericOverflow},
    {"b", QStringLiteral("12a"), errTypeConversion, errTypeConversion},
    {"b", 2.5, errTypeConversion, "2"},
    {"i", 32767, "32767", "32767"},
    {"i", -32769, errNumericOverflow, errNumericOverflow},
    {"i", 40000, errNumericOverflow, errNumericOverflow},
    {"l", QStringLiteral("2147483647"), "2147483647", "2147483647"},
    {"l", QStringLiteral("2147483648"), errNumericOverflow, errNumericOverflow},
    {"l", -2147483649.0, errNumericOverflow, errNumericOverflow},
    // Other numbers: any number, never text.
    {"c", 1.5, "1.5", "1.5"},
    {"c", QStringLiteral("1,5"), errTypeConversion, errTypeConversion},
    {"s", QStringLiteral(" 12.5 "), "12.5", "12.5"},
    {"s", QStringLiteral("1e3"), "1000", "1000"},
    {"s", QStringLiteral("x"), errTypeConversion, errTypeConversion},
    {"s", QByteArray("\x01\x02", 2), errTypeConversion, errTypeConversion},
    {"i", QByteArray("\x07", 1), errTypeConversion, errTypeConversion},
    {"d", 0.25, "0.25", "0.25"},
    {"d", QStringLiteral("12a"), errTypeConversion, errTypeConversion},
    // Dates: ISO text of a real day through SQL; the program also reads month first.
    {"dt", QStringLiteral("2024-02-29"), "2024-02-29", "2024-02-29"},
    {"dt", QStringLiteral("2024-02-29T13:45:00"), "2024-02-29T13:45:00", "2024-02-29T13:45:00"},
    {"dt", QStringLiteral("2023-02-29"), errTypeConversion, errTypeConversion},
    {"dt", QStringLiteral("02/29/2024"), errTypeConversion, "2024-02-29"},
    {"dt", QStringLiteral("not a date"), errTypeConversion, errTypeConversion},
    {"dt", 45000, errTypeConversion, errTypeConversion},
    // Text: its size in characters.
    {"v", QStringLiteral("abcde"), "abcde", "abcde"},
    {"v", QStringLiteral("\u00e9t\u00e9s!"), "\u00e9t\u00e9s!", "\u00e9t\u00e9s!"},
    {"v", QStringLiteral("abcdef"), errFieldTooSmall, errFieldTooSmall},
    {"v", 123456, errFieldTooSmall, errFieldTooSmall},
    {"m", kLong, kLong.toUtf8().constData(), kLong.toUtf8().constData()},
};

QString shown(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("<null>"); }

// The value written into SQL text: numbers bare, text quoted.
QString literal(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QByteArray) return QStringLiteral("X'%1'").arg(QString::fromLatin1(v.toByteArray().toHex()));
    if (v.typeId() == QMetaType::QString) return QLatin1Char('\'') + v.toString().replace(QStringLiteral("'"), QStringLiteral("''")) + QLatin1Char('\'');
    return v.toString();
}

std::string trace(const Case& c, const char* path)
{
    return std::string(path) + ": " + c.column + " <- " + shown(c.value).left(20).toStdString();
}

class Refusals : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = Database::open(dir.filePath(QStringLiteral("types.mdb")), true);
        // Hundreds of one-row writes follow; waiting for the disk after each proves nothing here.
        db->execute(QStringLiteral("PRAGMA synchronous = OFF"));
        db->createTable(QStringLiteral("t"), kColumns, true, QStringLiteral("ID"));
    }
    // One row whose every field holds a value each column takes; returns its key.
    qint64 freshRow()
    {
        db->execute(QStringLiteral("DELETE FROM t"));
        db->execute(QStringLiteral("INSERT INTO t (yn, b, i, l, c, s, d, dt, v, m) "
                                   "VALUES (0, 1, 1, 1, 1, 1, 1, '2000-01-01', 'x', 'x')"));
        return db->lastInsertId();
    }
    QVariant stored(const char* column)
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM t").arg(QLatin1String(column)));
    }
    // Checks what a write did against the expected outcome; a refused write
    // leaves the value that was there.
    void expectOutcome(const Case& c, const Outcome& expected, const std::optional<DbError>& error,
                       const QVariant& before)
    {
        if (expected.error != 0) {
            ASSERT_TRUE(error) << "stored " << shown(stored(c.column)).left(20).toStdString();
            EXPECT_EQ(error->number(), expected.error) << error->description().toStdString();
            EXPECT_TRUE(error->description().contains(QStringLiteral("'%1'").arg(QLatin1String(c.column))))
                << "the message names the field: " << error->description().toStdString();
            EXPECT_EQ(shown(stored(c.column)), shown(before));
        } else {
            ASSERT_FALSE(error) << error->description().toStdString();
            EXPECT_EQ(shown(stored(c.column)), expected.text);
        }
    }

    QTemporaryDir dir;
    DatabasePtr db;
};

std::optional<DbError> attempt(const std::function<void()>& write)
{
    try {
        write();
    } catch (const DbError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace

TEST_F(Refusals, StatementsMeetTheGuardsOfEachDeclaredType)
{
    for (const Case& c : kCases) {
        const QString col = QLatin1String(c.column);
        {
            SCOPED_TRACE(trace(c, "insert"));
            db->execute(QStringLiteral("DELETE FROM t"));
            const auto error = attempt([&] { db->execute(QStringLiteral("INSERT INTO t (%1) VALUES (?)").arg(col), {c.value}); });
            if (c.bySql.error != 0) {
                EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
            }
            if (c.bySql.error == 0 || error) expectOutcome(c, c.bySql, error, QVariant());
        }
        {
            SCOPED_TRACE(trace(c, "update"));
            freshRow();
            const QVariant before = stored(c.column);
            expectOutcome(c, c.bySql, attempt([&] { db->execute(QStringLiteral("UPDATE t SET %1 = ?").arg(col), {c.value}); }),
                          before);
        }
        {
            SCOPED_TRACE(trace(c, "literal"));
            freshRow();
            const QVariant before = stored(c.column);
            expectOutcome(c, c.bySql, attempt([&] { db->execute(QStringLiteral("UPDATE t SET %1 = %2").arg(col, literal(c.value))); }),
                          before);
        }
    }
}

TEST_F(Refusals, RecordsetEditsConvertThenMeetTheSameRefusals)
{
    for (const Case& c : kCases) {
        const QString col = QLatin1String(c.column);
        {
            SCOPED_TRACE(trace(c, "edit"));
            freshRow();
            auto rs = Recordset::openTable(db, QStringLiteral("t"));
            const QVariant before = stored(c.column);
            const auto error = attempt([&] { rs->writeField(col, c.value); });
            expectOutcome(c, c.converted, error, before);
            EXPECT_FALSE(rs->editing());
            if (!error) {
                EXPECT_EQ(shown(rs->value(col)), c.converted.text) << "the recordset reads back what was stored";
            }
        }
        {
            SCOPED_TRACE(trace(c, "add new"));
            db->execute(QStringLiteral("DELETE FROM t"));
            auto rs = Recordset::openTable(db, QStringLiteral("t"));
            const auto error = attempt([&] {
                rs->addNew();
                try {
                    rs->setValue(col, c.value);
                    rs->update();
                } catch (...) {
                    rs->cancelUpdate();
                    throw;
                }
            });
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), error ? 0 : 1);
            if (c.converted.error == 0 || error) expectOutcome(c, c.converted, error, QVariant());
        }
    }
}

TEST_F(Refusals, GridCellsConvertThenMeetTheSameRefusals)
{
    ui::DataGrid grid;
    ui::RecordSource source;
    source.database = db;
    source.sql = QStringLiteral("SELECT * FROM t");
    source.baseTable = QStringLiteral("t");
    for (const Case& c : kCases) {
        SCOPED_TRACE(trace(c, "grid"));
        freshRow();
        grid.setRecordSource(source);
        ASSERT_EQ(grid.rows(), 1);
        ASSERT_TRUE(grid.setRow(0));
        const QVariant before = stored(c.column);
        ui::TestScript script;
        if (c.converted.error != 0) script.answerMsgBox(ui::vbOK);
        // What a user types: the value's text.
        grid.column(QLatin1String(c.column))->setValue(c.value.isValid() ? QVariant(c.value.toString()) : QVariant());
        const bool written = grid.updateRow();
        std::optional<DbError> error;
        if (!written) {
            ASSERT_EQ(script.shown().size(), 1u);
            // The box says what was not done, then the refusal in plain words.
            const QString reason = script.shown().front().text.section(QStringLiteral("\n\n"), 1);
            struct Known { const char* text; int number; };
            for (const Known k : {Known{"Data type conversion error.", errTypeConversion},
                                  Known{"Numeric field overflow.", errNumericOverflow},
                                  Known{"The field is too small to accept", errFieldTooSmall}})
                if (reason.startsWith(QLatin1String(k.text))) error = DbError(k.number, reason);
            if (!error) error = DbError(0, reason);
            grid.cancelUpdate();
        }
        expectOutcome(c, c.converted, error, before);
    }
}
