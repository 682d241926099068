// The leave check of the Site form: its eight rules in their order, the
// exact messages, and how slope and aspect texts are read.
#include "forms/site/SlopeAspect.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::site;

namespace {

const QString kDP = QStringLiteral("For Slope Position DP % Slope must be blank or 0");
const QString kLV = QStringLiteral("For Slope Position LV % Slope must be blank or <6");
const QString kFlat999 = QStringLiteral("If Slope Position = DP or LV Aspect must be 999");
const QString kZeroPosition = QStringLiteral("If %Slope =0 then Slope Position must be DP or LV or CR or blank");
const QString kZeroAspect = QStringLiteral("If %Slope =0 then Aspect must be 999");
const QString kPositivePosition =
    QStringLiteral("If %Slope >0 then Slope Position must be CR or LV or UP or MD or LW or TO or Blank");
const QString kAspectNeedsSlope = QStringLiteral("If Aspect <360 then %Slope must be >0");
const QString kSlopeText = QStringLiteral("Percent Slope must a positive number.");
const QString kAspectText =
    QStringLiteral("Aspect must be greater than or equal to 0 and less than 360 or equal to 999.");

QString slopingSlope(const QString& p) { return "IF Slope Position =" + p + " Percent Slope must be >0"; }
QString slopingAspect(const QString& p) { return "IF Slope Position =" + p + " Aspect must be <360"; }

struct Case {
    const char* slope;
    const char* aspect;
    const char* position;
    QString expected;  // empty: the user may leave
};

const Case kCases[] = {
    // Nothing entered.
    {"", "", "", {}},
    // A zero slope wants a flat position and no direction.
    {"0", "", "", {}},
    {"0", "999", "", {}},
    {"0", "180", "", kZeroAspect},
    {"0", "999", "CR", {}},
    {"0", "", "MS", kZeroPosition},
    {"0", "", "lv", kZeroPosition},
    // Depression.
    {"", "999", "DP", {}},
    {"", "", "DP", {}},
    {"", "90", "DP", kFlat999},
    {"3", "", "DP", kDP},
    {"3", "90", "DP", kDP},  // the slope is judged before the aspect
    {"0", "999", "DP", {}},
    // Level.
    {"5", "999", "LV", {}},
    {"6", "999", "LV", kLV},
    {"7", "", "LV", kLV},
    {"5", "45", "LV", kFlat999},
    // Sloping positions: the code runs straight on after the equals sign.
    {"0", "", "UP", slopingSlope("UP")},
    {"-3", "", "MD", slopingSlope("MD")},
    {"20", "360", "TO", slopingAspect("TO")},
    {"20", "999", "LW", slopingAspect("LW")},
    {"20", "359", "MD", {}},
    {"", "", "LW", {}},
    {"", "400", "UP", slopingAspect("UP")},
    // Crest.
    {"12", "200", "CR", {}},
    {"12", "999", "CR", {}},
    {"12", "360", "CR", kAspectText},
    // A positive slope with a position outside every set, case counting.
    {"5", "", "MS", kPositivePosition},
    {"5", "", "lv", kPositivePosition},
    {"", "", "lv", {}},
    // A direction needs a slope.
    {"-5", "100", "", kAspectNeedsSlope},
    {"-5", "", "", kSlopeText},
    // Texts that are no number are absent for the first six rules.
    {"abc", "", "", kSlopeText},
    {"abc", "90", "DP", kFlat999},
    {"abc", "90", "", kSlopeText},
    {"", "abc", "", kAspectText},
    {"", "1000", "", kAspectText},
    {"", "-1", "", kAspectText},
    {"", "360", "", kAspectText},
    {"", "999", "", {}},
    {"", "0", "", {}},
    {" 12 ", " 90 ", "CR", {}},
    // Halves go to the even neighbour.
    {"0.5", "", "UP", slopingSlope("UP")},
    {"1.5", "", "UP", {}},
    {"2.5", "", "UP", {}},
    {"-0.5", "90", "", kZeroAspect},
    {"5.5", "999", "LV", kLV},
    {"", "359.5", "", kAspectText},
    {"", "358.5", "", {}},
    // Whole numbers beyond 16 bits are refused by the text rules.
    {"40000", "", "", kSlopeText},
    {"-40000", "", "UP", kSlopeText},
    {"", "40000", "", kAspectText},
    {"", "1e9", "", kAspectText},
};

TEST(TestSlopeAspect, RulesInOrderWithTheirMessages)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(QStringLiteral("slope '%1' aspect '%2' position '%3'")
                         .arg(QString::fromUtf8(c.slope), QString::fromUtf8(c.aspect), QString::fromUtf8(c.position))
                         .toStdString());
        const SiteVerdict v = TestSlopeAspect({c.slope, c.aspect, c.position});
        EXPECT_EQ(v.passed, c.expected.isEmpty());
        EXPECT_EQ(v.message, c.expected);
        if (!v.passed) {
            EXPECT_EQ(v.title, ui::kAppTitle);
            EXPECT_EQ(v.flags, ui::vbOKOnly);
            EXPECT_TRUE(v.focus.isEmpty());
        }
    }
}

TEST(TestSlopeAspect, ReadsWholeNumbersHalfToEven)
{
    EXPECT_EQ(slopeAspectValue("0.5"), 0);
    EXPECT_EQ(slopeAspectValue("1.5"), 2);
    EXPECT_EQ(slopeAspectValue("2.5"), 2);
    EXPECT_EQ(slopeAspectValue("2.51"), 3);
    EXPECT_EQ(slopeAspectValue("-1.5"), -2);
    EXPECT_EQ(slopeAspectValue("-2.5"), -2);
    EXPECT_EQ(slopeAspectValue("32767"), 32767);
    EXPECT_EQ(slopeAspectValue("-32768"), -32768);
    EXPECT_EQ(slopeAspectValue("32767.5"), std::nullopt);
    EXPECT_EQ(slopeAspectValue(""), std::nullopt);
    EXPECT_EQ(slopeAspectValue("   "), std::nullopt);
    EXPECT_EQ(slopeAspectValue("12a"), std::nullopt);
    EXPECT_EQ(slopeAspectValue("nan"), std::nullopt);
    EXPECT_EQ(slopeAspectValue("inf"), std::nullopt);
}

TEST(TestSlopeAspect, ShowsOnePlainMessageUnderTheProgramTitle)
{
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    EXPECT_FALSE(ShowVerdict(TestSlopeAspect({"3", "", "DP"})));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, kDP);
    EXPECT_EQ(script.shown()[0].title, QStringLiteral("Kalto 5"));
    EXPECT_EQ(script.shown()[0].buttons, ui::vbOKOnly);
    EXPECT_EQ(script.shown()[0].icon, 0);

    EXPECT_TRUE(ShowVerdict(TestSlopeAspect({"20", "359", "MD"})));
    EXPECT_EQ(script.shown().size(), 1u);
}

}  // namespace
