// The stored text of a project's subtype list, read and written.

#include "forms/site/TerrainSubtypes.h"

#include <gtest/gtest.h>

using namespace kalto::site::terrain;

TEST(TerrainSubtypeText, Reading)
{
    struct Case {
        const char* text;
        std::vector<Subtype> entries;
    };
    const Case cases[] = {
        {"", {}},
        {"3~first|5~second|", {{"3", "first"}, {"5", "second"}}},
        {"3~first|5~second", {{"3", "first"}}},  // what follows the last "|" is no entry
        {"3~first", {}},
        {"~no code|", {{"", "no code"}}},
        {"4~cut~here|", {{"4", "cut"}}},
        {"7|", {{"7", ""}}},  // a piece without "~" is a code alone
        {"1~a||2~b|", {{"1", "a"}, {"2", "b"}}},
        {"2~same|2~same|", {{"2", "same"}, {"2", "same"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSubtypes(QString::fromUtf8(c.text)), c.entries);
    }
}

TEST(TerrainSubtypeText, WritingReadsBack)
{
    const std::vector<Subtype> lists[] = {
        {},
        {{"3", "first"}, {"5", "second"}},
        {{"", "no code"}, {"9", "x y z"}},
    };
    for (const auto& list : lists) {
        const QString text = serialiseSubtypes(list);
        EXPECT_EQ(parseSubtypes(text), list) << text.toStdString();
    }
    EXPECT_EQ(serialiseSubtypes({}), QString(""));
    EXPECT_EQ(serialiseSubtypes({{"3", "first"}, {"5", "second"}}), "3~first|5~second|");
    EXPECT_EQ(subtypeComboRow({"3", "first"}), "3\tfirst");
}

TEST(TerrainSubtypeText, CodesAreOneDigitFromOneToNine)
{
    for (const char* ok : {"1", "5", "9", " 3 "})
        EXPECT_TRUE(isSubtypeCode(QString::fromUtf8(ok))) << ok;
    for (const char* refused : {"0", "10", "A", "", " ", "2.5", "-1", "03", "1a"})
        EXPECT_FALSE(isSubtypeCode(QString::fromUtf8(refused))) << refused;
    for (const char* text : {"a~b", "a|b", "~", "|"})
        EXPECT_TRUE(holdsSubtypeSeparator(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(holdsSubtypeSeparator(QStringLiteral("plain words - 3")));
}
