// The one reading of a typed number: plain decimal numbers with a point or
// the user's decimal separator, and nothing the platform would also take
// for a number (an exponent, "inf"), which would be stored as another value
// than the box shows.
#include "platform/ui/TypedNumber.h"
#include "support/DefaultLocale.h"

#include <gtest/gtest.h>
#include <optional>

using namespace kalto;

TEST(TypedNumber, OnlyPlainDecimalNumbersInTheUsersLocale)
{
    struct Case {
        const char* locale;
        const char* text;
        std::optional<double> number;
        const char* stored;  // as the database takes it
    };
    const Case cases[] = {
        {"C", " 12 ", 12, " 12 "},
        {"C", "-5", -5, "-5"},
        {"C", "+2.5", 2.5, "+2.5"},
        {"C", ".5", 0.5, ".5"},
        {"C", "5.", 5, "5."},
        {"C", "1e2", std::nullopt, "1e2"},
        {"C", "1E+02", std::nullopt, "1E+02"},
        {"C", "12,5", std::nullopt, "12,5"},
        {"C", "1,500", std::nullopt, "1,500"},
        {"C", "inf", std::nullopt, "inf"},
        {"C", "nan", std::nullopt, "nan"},
        {"C", "0x10", std::nullopt, "0x10"},
        {"C", "1.2.3", std::nullopt, "1.2.3"},
        {"C", "-", std::nullopt, "-"},
        {"C", "", std::nullopt, ""},
        {"de_DE", "12,5", 12.5, "12.5"},
        {"de_DE", "1.500", 1.5, "1.500"},
        {"de_DE", "1e2", std::nullopt, "1e2"},
        {"de_DE", "1,5e2", std::nullopt, "1,5e2"},
        {"de_DE", "1,2,3", std::nullopt, "1,2,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " \"" + c.text + "\"");
        test::DefaultLocale locale{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(ui::readTypedNumber(QString::fromLatin1(c.text)), c.number);
        EXPECT_EQ(ui::storableNumberText(QString::fromLatin1(c.text)), QString::fromLatin1(c.stored));
    }
}
