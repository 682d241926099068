// Single-precision values as plain decimal text: 7 significant digits, and
// a value that is not zero never written as 0.
#include "platform/db/NumberText.h"

#include <gtest/gtest.h>

using namespace kalto::db;

TEST(NumberText, SingleValuesKeepSevenSignificantDigitsInPlainDecimals)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {21.0f, "21"},
        {123.4567f, "123.4567"},
        {0.0001f, "0.0001"},
        {0.00005f, "0.00005"},
        {-0.00005f, "-0.00005"},
        {1.234567e-5f, "0.00001234567"},
        {3.0e-8f, "0.00000003"},
        {12345678.0f, "12345678"},
        {1.5e9f, "1500000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SingleText(c.value).toStdString(), c.text) << c.value;
}
