// The terrain strings, the process subclass table, the case rule and the
// columns behind the parts, as pure functions.

#include "forms/site/TerrainCodes.h"
#include "platform/db/Database.h"
#include "support/TestInstall.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kalto::site::terrain;

namespace {

PartTexts parts(std::initializer_list<std::pair<int, const char*>> set)
{
    PartTexts p;
    for (const auto& [part, text] : set)
        p[size_t(part)] = QString::fromUtf8(text);
    return p;
}

// Each part holds a letter of its own, so a string shows the order of its parts.
PartTexts lettered()
{
    PartTexts p;
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJ");
    for (int i = 0; i < kPartCount; ++i)
        p[size_t(i)] = letters.at(i);
    return p;
}

}  // namespace

TEST(TerrainStrings, BuiltFromTheirPartsInTheirOrder)
{
    struct Case {
        const char* name;
        PartTexts parts;
        bool partialCover;
        const char* surficial;
        const char* subsurface;
        const char* process;
    };
    const Case cases[] = {
        {"nothing entered", {}, false, "", "", ""},
        {"partial cover alone", {}, true, "/", "", ""},
        {"textures s and g, material F, expression v", parts({{0, "s"}, {1, "g"}, {6, "F"}, {3, "v"}}), true, "/sgFv", "", ""},
        {"process F with qualifier A and subclass s, then V", parts({{18, "F"}, {21, "A"}, {27, "s"}, {19, "V"}}), false, "",
         "", "FAsV"},
        {"subsurface never carries the mark", parts({{9, "z"}, {15, "M"}, {16, "I"}, {17, "3"}, {14, "b"}}), true, "/",
         "zMI3b", ""},
        {"parts go in as they stand", parts({{0, " s"}, {6, "fg"}, {20, "x"}}), false, " sfg", "", "x"},
        // texture 1-3, material, qualifier, subtype, expression 1-3.
        {"every part", lettered(), false, "abcghidef", "jklpqrmno", "svyBEHtwzCFIuxADGJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(surficialString(c.parts, c.partialCover), QString::fromUtf8(c.surficial));
        EXPECT_EQ(subsurfaceString(c.parts), QString::fromUtf8(c.subsurface));
        EXPECT_EQ(processString(c.parts), QString::fromUtf8(c.process));
    }
}

TEST(TerrainStrings, ProcessSubclassTable)
{
    const QString quote = QStringLiteral("\"");
    struct Case {
        QString code;
        int row;
        SubclassAction action;
        QStringList entries;
    };
    const QStringList bijm{"", "u", "a", "b", "p", "e", "s", "t", "d"};
    const QStringList f{"", quote, "c", "g", "k", "p", "j", "e", "m", "u", "x", "s", "r"};
    const QStringList r{"", quote, "f", "b", "d", "t", "e", "m", "u", "x", "s", "r"};
    const QStringList xz{"", quote, "p", "t", "e", "f", "w", "r"};
    std::vector<Case> cases{
        {"A", 1, SubclassAction::Offer, {"", "f", "m", "w", "o"}},
        {"A", 2, SubclassAction::Offer, {"", quote, "f", "m", "w", "o"}},
        {"A", 3, SubclassAction::Offer, {"", quote, "f", "m", "w", "o"}},
        {"F", 1, SubclassAction::Offer, f},
        {"R", 3, SubclassAction::Offer, r},
        {"a", 1, SubclassAction::Nothing, {}},  // case counts
        {"G", 2, SubclassAction::Nothing, {}},
        {"", 1, SubclassAction::Nothing, {}},
        {"FG", 1, SubclassAction::Nothing, {}},
    };
    for (const char* code : {"B", "I", "J", "M"})
        cases.push_back({code, 2, SubclassAction::Offer, bijm});
    for (const char* code : {"X", "Z"})
        cases.push_back({code, 1, SubclassAction::Offer, xz});
    for (const char* code : {"C", "D", "E", "H", "K", "L", "N", "P", "S", "U", "V", "W"})
        cases.push_back({code, 3, SubclassAction::Disable, {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString() + " in row " + std::to_string(c.row));
        const SubclassRule rule = subclassRule(c.code, c.row);
        EXPECT_EQ(rule.action, c.action);
        EXPECT_EQ(rule.entries, c.entries);
    }
    EXPECT_EQ(f.size(), 13);
    EXPECT_EQ(r.size(), 12);
}

TEST(TerrainStrings, CaseRuleOnLeavingAPart)
{
    const std::pair<int, const char*> cases[] = {
        {0, "s"}, {5, "v"}, {6, "FG"}, {7, "A"}, {8, "ab"}, {15, "M"}, {16, "I"}, {17, "x"},
        {18, "R"}, {20, "F"}, {21, "A"}, {23, "I"}, {24, "q"}, {26, "q"}, {27, "s"}, {35, "r"},
    };
    for (const auto& [part, expected] : cases) {
        SCOPED_TRACE(part);
        const QString typed = QString::fromUtf8(expected).toUpper() == QString::fromUtf8(expected)
                                  ? QString::fromUtf8(expected).toLower()
                                  : QString::fromUtf8(expected).toUpper();
        EXPECT_EQ(applyCase(part, typed), QString::fromUtf8(expected));
    }
}

TEST(TerrainStrings, QualifierAndBlankRows)
{
    EXPECT_EQ(qualifierRows(), QStringList({"\t(Blank)", "A\tActive", "I\tInactive"}));
    EXPECT_EQ(blankRow(3), "\t(blank)\t(blank)\t(blank)");
    EXPECT_EQ(blankRow(2), "\t(blank)\t(blank)");
}

// The parts and the columns Clear empties are columns of the plot table,
// each named once; the partial cover flag is not among those cleared.
TEST(TerrainStrings, ColumnsOfThePlotTable)
{
    kalto::test::TestInstall install;
    const auto db = install.openNewUserDatabase();
    QSet<QString> seen;
    for (const QString& column : partColumns()) {
        EXPECT_TRUE(db->field(QStringLiteral("tblPlotData"), column)) << column.toStdString();
        seen.insert(column.toLower());
    }
    EXPECT_EQ(seen.size(), kPartCount);
    const std::pair<int, const char*> spots[] = {
        {3, "TerrainSExpression1"}, {6, "TerrainSMaterial1"}, {7, "TerrainSMaterialQualifier"}, {17, "TerrainUMaterialSubtype"},
        {21, "TerrainSGeo1Qualifier"}, {25, "TerrainSGeo2Subtype"}, {28, "TerrainSGeo2Subclass1"}, {32, "TerrainSGeo3Subclass2"},
        {35, "TerrainSGeo3Subclass3"},
    };
    for (const auto& [part, column] : spots)
        EXPECT_EQ(partColumns()[size_t(part)], QString::fromLatin1(column));

    const QStringList& cleared = clearedColumns();
    EXPECT_EQ(cleared.size(), 58);
    QSet<QString> clearedSet;
    for (const QString& column : cleared) {
        EXPECT_TRUE(db->field(QStringLiteral("tblPlotData"), column)) << column.toStdString();
        clearedSet.insert(column.toLower());
    }
    EXPECT_EQ(clearedSet.size(), 58);
    for (const QString& column : partColumns())
        EXPECT_TRUE(clearedSet.contains(column.toLower())) << column.toStdString();
    EXPECT_FALSE(clearedSet.contains(QStringLiteral("terrainpartialcoverflag")));
}
