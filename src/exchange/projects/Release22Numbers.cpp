/*
 * Decides what counts as a number, for C++ callers and for SQL, reading text through
 * ui::readTypedNumber in both cases. The two SQL functions share numberOf, while IsRelease22Number
 * makes the same test on a QVariant, so a change to one of them needs the same change in the
 * other. InstallRelease22Numbers has to run on a connection before a statement there names either
 * function.
 */
#include "exchange/projects/Release22Numbers.h"

#include "platform/ui/TypedNumber.h"

#include <sqlite3.h>

namespace kalto::exchange {

namespace {

std::optional<double> numberOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT:
        return ui::readTypedNumber(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    default: return std::nullopt;
    }
}

void isNumeric(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int(ctx, numberOf(argv[0]) ? 1 : 0);
}

void toNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Only text is converted: a stored integer goes back as it is and not by way of a double,
    // which could round it beyond 2^53.
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_TEXT) {
        if (const std::optional<double> n = numberOf(argv[0])) {
            // The text 12 comes back as the integer 12, the text 2.5 as a real.
            const double d = *n;
            if (d == static_cast<double>(static_cast<sqlite3_int64>(d)) && d > -9.0e15 && d < 9.0e15)
                sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
            else
                sqlite3_result_double(ctx, d);
            return;
        }
    }
    sqlite3_result_value(ctx, argv[0]);
}

}  // namespace

bool IsRelease22Number(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return false;
    // A bool, a date or a byte array falls to the default and is no number, even where QVariant
    // could convert it to one.
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    case QMetaType::QString: return ui::readTypedNumber(value.toString()).has_value();
    default: return false;
    }
}

void InstallRelease22Numbers(db::Database& db)
{
    // Defining a function again fails while statements run: once is enough.
    sqlite3_stmt* probe = nullptr;
    // Preparing compiles the statement without running it, so an unknown function shows as an
    // error here. kalto_number is registered second, so finding it means that IsNumeric went in
    // before it.
    const bool installed = sqlite3_prepare_v2(db.handle(), "SELECT kalto_number(1)", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (installed) return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(db.handle(), "IsNumeric", 1, flags, nullptr, isNumeric, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db.handle(), "kalto_number", 1, flags, nullptr, toNumber, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        db.fail(sqlite3_errcode(db.handle()), QStringLiteral("IsNumeric"));
}

}  // namespace kalto::exchange
