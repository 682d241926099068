// The rating rules of a plot in its context and the wildlife tree summary
// rules, as pure functions, and the grids' columns (the ground inspection
// form rates by them and lays out its grids from them too).

#include "forms/wildlife/HabitatGrids.h"
#include "forms/wildlife/HabitatRatings.h"
#include "forms/wildlife/WildlifeSummary.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace kalto::wildlife;

namespace {

constexpr Rating none = std::nullopt;

}  // namespace

TEST(HabitatRatings, GetMaxAndGetMinTakeTheRatingsPresent)
{
    struct Case {
        Rating first, second, third;
        Rating max, min;
    };
    const Case cases[] = {
        {none, 4, none, 4, 4},
        {2, none, 5, 5, 2},
        {none, none, none, none, none},
        {3, 1, 2, 3, 1},
        {6, 6, 1, 6, 1},
        {0, none, -1, 0, -1},
        {2.5, 2, none, 2.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first.value_or(99) << ' ' << c.second.value_or(99) << ' '
                                          << c.third.value_or(99));
        EXPECT_EQ(GetMax(c.first, c.second, c.third), c.max);
        EXPECT_EQ(GetMin(c.first, c.second, c.third), c.min);
    }
}

TEST(HabitatRatings, RatingOfACellIsAbsentWhenEmptyOrNoNumber)
{
    EXPECT_EQ(RatingOf(QString()), none);
    EXPECT_EQ(RatingOf(QStringLiteral("  ")), none);
    EXPECT_EQ(RatingOf(QStringLiteral("x")), none);
    EXPECT_EQ(RatingOf(QStringLiteral(" 4 ")), Rating(4));
}

TEST(HabitatRatings, ContextRatingsHoldTheSuitabilityBetweenTheRatings)
{
    using R = ContextRating;
    struct Case {
        R edited;
        ContextRatings row;  // food, security, thermal, suitability
        QString refusal;
        bool six;
    };
    const Case cases[] = {
        // Food 3, security 5, thermal empty.
        {R::Suitability, {3, 5, none, 4}, {}, false},
        {R::Suitability, {3, 5, none, 2}, kSuitabilityOutsideRatings, false},
        {R::Suitability, {3, 5, none, 6}, kSuitabilityOutsideRatings, false},
        {R::Suitability, {3, 5, none, 3}, {}, false},
        {R::Suitability, {3, 5, none, 5}, {}, false},
        // A 6 makes the suitability 6, whatever else stands.
        {R::Food, {6, 2, none, none}, {}, true},
        {R::Thermal, {6, 2, 0, 6}, {}, true},
        {R::Suitability, {6, 2, none, 5}, kSuitabilityMustBeSix, false},
        {R::Suitability, {6, 2, none, 1}, kSuitabilityOutsideRatings, false},
        {R::Suitability, {6, 2, none, 6}, {}, false},
        {R::Suitability, {6, 2, 0, 6}, kRatingOutOfRange, false},
        // Nothing below 1 or above 6.
        {R::Thermal, {3, 5, 0, none}, kRatingOutOfRange, false},
        {R::Security, {3, 7, none, none}, kRatingOutOfRange, false},
        {R::Food, {2, none, none, none}, {}, false},
        // Without food, security and thermal ratings no rule applies.
        {R::Suitability, {none, none, none, 9}, {}, false},
        {R::Food, {none, none, none, 4}, {}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const RatingVerdict verdict = CheckContextRating(cases[i].edited, cases[i].row);
        EXPECT_EQ(verdict.refusal, cases[i].refusal);
        EXPECT_EQ(verdict.suitabilityIsSix, cases[i].six);
    }
}

TEST(WildlifeSummary, LichenClassAndTreeCount)
{
    struct Lichen {
        const char* text;
        bool passes;
    };
    const Lichen lichens[] = {
        // The classes run from 0 to 5, the range the box takes on entry too.
        {"", true},    {"5", true}, {"5.4", false}, {"-0.5", false}, {"5.5", false}, {"-1.5", false},
        {"4.5", true}, {"0", true}, {"6", false},   {"abc", true},
    };
    for (const Lichen& l : lichens)
        EXPECT_EQ(LichenLoadingPasses(QString::fromLatin1(l.text)), l.passes) << l.text;

    struct Count {
        const char* dead;
        const char* live;
        const char* trees;
    };
    const Count counts[] = {{"3", "", "3"}, {"", "", "0"}, {"2", "5", "7"}, {"2.5", "1.5", "4"}, {"", "12", "12"}};
    for (const Count& c : counts)
        EXPECT_EQ(TreeCountText(QString::fromLatin1(c.dead), QString::fromLatin1(c.live)), c.trees) << c.dead << '+' << c.live;
}

// Another form lays out the grids from the same columns with its own
// drop-downs: each code column asks for its list by number, the sex columns
// take the sex list, and the comment buttons stand where the notes expect.
TEST(HabitatGrids, ColumnsTakeTheDropDownsTheFormHandsThem)
{
    kalto::ui::DropDown sex;
    std::map<int, std::unique_ptr<kalto::ui::DropDown>> lists;
    const auto lookup = [&](int number) {
        auto& list = lists[number];
        if (!list)
            list = std::make_unique<kalto::ui::DropDown>();
        list->setObjectName(QString::number(number));
        return list.get();
    };
    struct Case {
        HabitatGrid kind;
        int position;
        const char* name;
        int list;  // -1: none; -2: the sex list
    };
    const Case cases[] = {
        {HabitatGrid::Ratings, 1, "WildlifeSpecies", 0},     {HabitatGrid::Ratings, 8, "Com", -1},
        {HabitatGrid::Ratings, 11, "ContextDistance1", -1},  {HabitatGrid::Ratings, 22, "ContextSuitability", 3},
        {HabitatGrid::Ratings, 24, "Com.", -1},              {HabitatGrid::Use, 1, "UseSpecies", 0},
        {HabitatGrid::Use, 2, "PlotSex", -2},                {HabitatGrid::Use, 8, "Com.", -1},
        {HabitatGrid::Use, 14, "EuSex2", -2},                {HabitatGrid::Use, 16, "EUActivity2", 7},
        {HabitatGrid::Use, 20, "Com..", -1},                 {HabitatGrid::Management, 7, "ManagementFeasibility", 12},
    };
    std::map<HabitatGrid, std::unique_ptr<kalto::ui::DataGrid>> grids;
    for (HabitatGrid kind : {HabitatGrid::Use, HabitatGrid::Management, HabitatGrid::Ratings}) {
        grids[kind] = std::make_unique<kalto::ui::DataGrid>();
        AddHabitatColumns(grids[kind].get(), kind, {lookup, &sex});
    }
    EXPECT_EQ(grids[HabitatGrid::Ratings]->columnCount(), 25);
    EXPECT_EQ(grids[HabitatGrid::Use]->columnCount(), 21);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kalto::ui::GridColumn* column = grids[c.kind]->column(c.position);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->name(), QString::fromLatin1(c.name));
        const kalto::ui::DropDown* list = column->dropDown();
        if (c.list == -1)
            EXPECT_EQ(list, nullptr);
        else if (c.list == -2)
            EXPECT_EQ(list, &sex);
        else
            EXPECT_EQ(list ? list->objectName() : QString(), QString::number(c.list));
    }
}
