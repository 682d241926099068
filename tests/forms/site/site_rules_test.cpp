// The Site form's rules that need no window: the site flags, the date as
// shown, the boxes' own entry rules and the substrate total.
#include "forms/site/SiteRules.h"
#include "platform/ui/Ui.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::site;

namespace {

TEST(SiteFlags, NullAndTwoFiftyFiveAreRewrittenOthersLeftAlone)
{
    struct Case {
        QVariant stored;
        QVariant value;
        bool write;
        std::optional<int> check;
    };
    const Case cases[] = {
        {QVariant(255), 1, true, 1},
        {QVariant(255.0), 1, true, 1},
        {QVariant(), 0, true, 0},
        {QVariant(QMetaType(QMetaType::Int)), 0, true, 0},  // a typed Null
        {QVariant(1), 1, false, 1},
        {QVariant(0), 0, false, 0},
        {QVariant(2), 2, false, 2},
        // Values the box cannot show leave it as it was, and are not written.
        {QVariant(-1), -1, false, std::nullopt},
        {QVariant(7), 7, false, std::nullopt},
        {QVariant(254), 254, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        const SiteFlag f = normaliseSiteFlag(c.stored);
        EXPECT_EQ(f.value.toInt(), c.value.toInt());
        EXPECT_FALSE(f.value.isNull());
        EXPECT_EQ(f.write, c.write);
        EXPECT_EQ(f.checkState, c.check);
    }
}

TEST(SiteFlags, OneRefillWritesTheSecondDoesNot)
{
    // 255 / Null / 1 in QelUnitFlag / MoistureRegimeFlag / SiteSeriesFlag.
    const SiteFlags first = normaliseSiteFlags(255, QVariant(), 1);
    EXPECT_TRUE(first.needsWrite());
    EXPECT_EQ(first.flags[0].value, 1);
    EXPECT_EQ(first.flags[1].value, 0);
    EXPECT_EQ(first.flags[2].value, 1);
    EXPECT_TRUE(first.flags[0].write);
    EXPECT_TRUE(first.flags[1].write);
    EXPECT_FALSE(first.flags[2].write);

    const SiteFlags second =
        normaliseSiteFlags(first.flags[0].value, first.flags[1].value, first.flags[2].value);
    EXPECT_FALSE(second.needsWrite());
    EXPECT_EQ(second.flags[0].checkState, 1);
    EXPECT_EQ(second.flags[1].checkState, 0);
    EXPECT_EQ(second.flags[2].checkState, 1);
}

TEST(SiteDate, StoredDatesShowMonthFirst)
{
    EXPECT_EQ(siteDateText(QStringLiteral("2004-03-07")), QStringLiteral("03/07/2004"));
    EXPECT_EQ(siteDateText(QStringLiteral("2004-12-31T00:00:00")), QStringLiteral("12/31/2004"));
    EXPECT_EQ(siteDateText(QDate(1999, 1, 2)), QStringLiteral("01/02/1999"));
    EXPECT_EQ(siteDateText(QVariant()), QString());
    EXPECT_EQ(siteDateText(QString()), QString());
    EXPECT_EQ(siteDateText(QStringLiteral("not a date")), QString());
}

TEST(SiteEntryRules, LengthUpperCaseAndNumberRules)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* message;  // empty: passes
        const char* saved;
    };
    const Case cases[] = {
        {"Text1(5)", "123", "Please enter a maximum of 2 characters.", ""},
        {"Text1(5)", "12", "", "12"},
        {"Text1(32)", "123", "Please enter a maximum of 2 characters.", ""},
        {"Text1(34)", "123", "Please enter a maximum of 2 characters.", ""},
        {"Text1(6)", "1234", "Please enter a maximum of 3 characters.", ""},
        {"Text1(6)", "123", "", "123"},
        // The second boxes take any length the column allows.
        {"Text1(33)", "12.345", "", "12.345"},
        {"Text1(35)", "12.345", "", "12.345"},
        {"Text1(17)", "ab", "", "AB"},
        {"Text1(17)", "c-d", "", "C-D"},
        {"Text1(19)", "12a", "Entry must be numeric.", ""},
        {"Text1(19)", "", "", ""},
        {"Text1(19)", "1250", "", "1250"},
        {"Text1(20)", "x", "Entry must be numeric.", ""},
        {"Text1(21)", "-5", "", "-5"},
        // Other boxes have no rule of their own.
        {"Text1(3)", "near the creek", "", "near the creek"},
        {"Text1(15)", "abc", "", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " '" + c.typed + "'");
        const SiteControl* control = siteControl(QString::fromUtf8(c.box));
        ASSERT_NE(control, nullptr);
        const EntryRule r = applyEntryRule(*control, QString::fromUtf8(c.typed));
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(r.verdict.passed, message.isEmpty());
        EXPECT_EQ(r.verdict.message, message);
        if (!r.verdict.passed) {
            EXPECT_EQ(r.verdict.title, QStringLiteral("Kalto 5"));
            EXPECT_EQ(r.verdict.flags, ui::vbOKOnly);
        } else {
            EXPECT_EQ(r.text, QString::fromUtf8(c.saved));
        }
    }
}

TEST(SubstrateTotal, AddsInDoublePrecisionToHundredths)
{
    struct Case {
        SubstrateTexts boxes;
        double total;
        const char* shown;  // empty: passes
    };
    const Case cases[] = {
        {{}, 0, ""},
        {{"60", "40"}, 100, ""},
        {{"60", "30"}, 90, "90"},
        // In single precision these make 99.99999 and a valid entry is refused.
        {{"0.1", "84.2", "15.7"}, 100, ""},
        {{"33.3", "33.3", "33.4"}, 100, ""},
        {{"", "", "", "33.3", "33.3", "33.4"}, 100, ""},
        {{"10.1", "10.2", "10.3", "10.4", "10.5", "48.5"}, 100, ""},
        {{"50", "49.5"}, 99.5, "99.5"},
        {{"0.01"}, 0.01, "0.01"},
        {{"0.004"}, 0, ""},
        {{"100", "", "", "", "", "5"}, 105, "105"},
        // What holds no number counts 0.
        {{"60", "abc", "40"}, 100, ""},
        {{" 60 ", "40"}, 100, ""},
        {{"-10", "110"}, 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringList(c.boxes.begin(), c.boxes.end()).join('|').toStdString());
        EXPECT_EQ(AddSubstrate(c.boxes), c.total);
        const SiteVerdict v = checkSubstrateTotal(c.boxes);
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(v.passed, shown.isEmpty());
        if (!v.passed) {
            EXPECT_EQ(v.message, "Substrate added up to " + shown + "% it should add up to 100%.  Please correct.");
            EXPECT_EQ(v.title, QStringLiteral("Site Form"));
            EXPECT_EQ(v.focus, QStringLiteral("txtSubstrate(0)"));
        }
    }
}

TEST(SubstrateTotal, MessageShownPlainUnderSiteForm)
{
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    EXPECT_FALSE(ShowVerdict(checkSubstrateTotal({"60", "30"})));
    ASSERT_EQ(script.shown().size(), 1u);
    const ui::ShownBox& box = script.shown()[0];
    EXPECT_EQ(box.text, QStringLiteral("Substrate added up to 90% it should add up to 100%.  Please correct."));
    EXPECT_EQ(box.title, QStringLiteral("Site Form"));
    EXPECT_EQ(box.buttons, ui::vbOKOnly);
    EXPECT_EQ(box.icon, 0);
}

}  // namespace
