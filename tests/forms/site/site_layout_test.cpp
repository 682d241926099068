// The Site form's control table against the template database and the
// code lists it names, and its layout: every control inside the form, none
// hiding another, each field under (or beside) its caption.
#include "forms/site/SiteFormLayout.h"
#include "platform/db/Database.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "support/TestInstall.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::site;

namespace {

const std::vector<SiteControl>& controls() { return siteFormControls(); }

bool overlaps(const TwipsRect& a, const TwipsRect& b)
{
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

TEST(SiteFormLayout, EveryColumnIsAColumnOfThePlotTable)
{
    test::TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    int tagged = 0;
    for (const SiteControl& c : controls()) {
        for (const QString& column : {c.tag, c.column}) {
            if (column.isEmpty()) continue;
            SCOPED_TRACE((c.name + " " + column).toStdString());
            const auto field = db->field(QStringLiteral("tblPlotData"), column);
            ASSERT_TRUE(field.has_value());
            EXPECT_EQ(field->name, column);  // spelled as the table spells it
        }
        if (!c.tag.isEmpty()) ++tagged;
        // A control names its column one way only.
        EXPECT_TRUE(c.tag.isEmpty() || c.column.isEmpty()) << c.name.toStdString();
    }
    // The date box, 34 text boxes, 14 combos and 6 substrate boxes.
    EXPECT_EQ(tagged, 55);
}

TEST(SiteFormLayout, NamesAreUniqueAndTagsBelongToOneControl)
{
    QSet<QString> seen, tags;
    for (const SiteControl& c : controls()) {
        EXPECT_FALSE(seen.contains(c.name)) << c.name.toStdString();
        seen.insert(c.name);
        if (c.tag.isEmpty()) continue;
        EXPECT_FALSE(tags.contains(c.tag)) << c.tag.toStdString();
        tags.insert(c.tag);
    }
    for (const char* name : {"MaskEdBox1", "Text1(23)", "SSDBCombo1(6)", "txtSubstrate(5)", "chkSite", "txtNotes",
                             "lblDataNavigator", "cmdMainMenu", "WHA", "Timer1"})
        EXPECT_NE(siteControl(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(siteControl(QStringLiteral("SSDBCombo1(2)")), nullptr);
}

TEST(SiteFormLayout, ReadGlobalRecFillsInItsOrder)
{
    std::vector<int> steps;
    for (const SiteControl& c : controls())
        if (c.readStep > 0) steps.push_back(c.readStep);
    // Steps 1 to 60, the flags of step 28 being normalised in the record.
    std::vector<int> expected;
    for (int i = 1; i <= 60; ++i)
        if (i != 28) expected.push_back(i);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(siteControl("txtPlotID")->readStep, 1);
    EXPECT_EQ(siteControl("txtNotes")->readStep, 60);
    EXPECT_EQ(siteControl("txtNotes")->column, QStringLiteral("SiteNotes"));
}

TEST(SiteFormLayout, ClearTxtsEmptiesTheFieldsButNotThePlotOrTheDialogCombos)
{
    QStringList kept;
    for (const SiteControl& c : controls())
        if ((c.readStep > 0 || c.name.startsWith("Text1(")) && !c.cleared) kept << c.name;
    EXPECT_EQ(kept, QStringList{"txtPlotID"});
    EXPECT_TRUE(siteControl("Text1(22)")->cleared);
    EXPECT_FALSE(siteControl("Text1(22)")->visible);
    EXPECT_EQ(siteControl("Text1(22)")->readStep, 0);
    EXPECT_FALSE(siteControl("SSDBCombo1(5)")->cleared);
    EXPECT_FALSE(siteControl("SSDBCombo1(8)")->cleared);
}

TEST(SiteFormLayout, CodeListCombosNameLoadedLists)
{
    const auto& lists = codeListDescriptions();
    QStringList bound;
    for (const SiteControl& c : controls()) {
        if (!c.codeList) continue;
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.kind, SiteControlKind::Combo);
        bound << c.name;
        const CodeListBinding& b = *c.codeList;
        const auto it = std::find_if(lists.begin(), lists.end(),
                                     [&](const CodeListDescription& d) { return b.listName == d.name; });
        ASSERT_NE(it, lists.end());
        EXPECT_EQ(b.list, it->list);
        // The combo shows one column per entry column, the value one "Code".
        EXPECT_EQ(b.columns.size(), it->columns.size());
        EXPECT_EQ(b.columns.value(b.valueColumn), QStringLiteral("Code"));
    }
    bound.sort();
    QStringList expected;
    for (int i : siteListComboOrder()) expected << QStringLiteral("SSDBCombo1(%1)").arg(i);
    expected.sort();
    EXPECT_EQ(bound, expected);
    EXPECT_EQ(bound.size(), 14);
    EXPECT_EQ(siteControl("SSDBCombo1(6)")->codeList->columns,
              (QStringList{"Ecoregion", "Code", "Description"}));
    for (const char* name : {"SSDBCombo1(13)", "SSDBCombo1(14)", "SSDBCombo1(1)"})
        EXPECT_EQ(siteControl(name)->codeList->list, &gListSiteDisturbance);
}

// The rows of every list combo, filled from the shipped system database:
// each entry splits into the combo's columns, the code lands in the value
// column, and the list opens with "(blank)" and closes with an empty row.
TEST(SiteFormLayout, ShippedListsFillTheirCombos)
{
    test::TestInstall install;
    gSystemDatabasePath = install.systemDatabasePath();
    gSystemDatabase = db::Database::open(gSystemDatabasePath);
    LoadSiteLists();
    for (const SiteControl& c : controls()) {
        if (!c.codeList) continue;
        SCOPED_TRACE(c.name.toStdString());
        const CodeListBinding& b = *c.codeList;
        const QStringList rows = comboRows(b);
        ASSERT_GE(rows.size(), 3);
        EXPECT_EQ(rows.front().split('\t'), b.valueColumn == 0 ? QStringList({"", "(blank)"})
                                                                : QStringList({"(blank)", "", "(blank)"}));
        EXPECT_EQ(rows.back(), QString());
        for (int i = 1; i + 1 < rows.size(); ++i) {
            const QStringList cells = rows[i].split('\t');
            EXPECT_EQ(cells.size(), b.columns.size()) << rows[i].toStdString();
            EXPECT_FALSE(cells.value(b.valueColumn).isEmpty()) << rows[i].toStdString();
        }
    }
    for (const CodeListDescription& d : codeListDescriptions()) d.list->clear();
    gSystemDatabase->close();
    gSystemDatabase.reset();
    gSystemDatabasePath.clear();
}

TEST(SiteFormLayout, LockedBoxesAndWhatTheyOpen)
{
    QStringList mapUnit, locked;
    for (const SiteControl& c : controls()) {
        if (c.opens == SiteOpens::MapUnitBuilder && c.kind == SiteControlKind::TextBox) mapUnit << c.name;
        if (c.locked) {
            locked << c.name;
            EXPECT_EQ(c.background, c.name == "Text1(23)" ? kPlotNumberYellow : kLockedYellow);
        } else if (c.kind == SiteControlKind::TextBox) {
            EXPECT_FALSE(c.background.has_value()) << c.name.toStdString();
        }
    }
    const QStringList boxes{"Text1(28)", "Text1(14)", "Text1(2)", "Text1(16)", "Text1(30)",
                            "Text1(25)", "Text1(26)", "Text1(27)", "Text1(29)"};
    EXPECT_EQ(mapUnit, boxes);
    EXPECT_EQ(locked, QStringList{"Text1(23)"} + boxes);
    EXPECT_EQ(siteControl("Text1(23)")->opens, SiteOpens::PlotNumberDialog);
    EXPECT_EQ(siteControl("SSDBCombo1(5)")->gate->checkBox, QStringLiteral("chkSite"));
    EXPECT_EQ(siteControl("SSDBCombo1(8)")->gate->checkBox, QStringLiteral("chkMoisture"));
}

TEST(SiteFormLayout, LeaveCheckRunsBeforeFindMainMenuAndTheSwitches)
{
    QStringList checked;
    for (const SiteControl& c : controls())
        if (c.leaveCheck) checked << c.name;
    EXPECT_EQ(checked, (QStringList{"cmdFind", "cmdSoil", "cmdVeg", "cmdMW", "cmdTreeAttributes", "cmdCWD", "WHA",
                                    "cmdMainMenu"}));
    for (const SiteControl& c : controls())
        if (c.switchTo) {
            EXPECT_TRUE(c.leaveCheck) << c.name.toStdString();
        }
    EXPECT_FALSE(siteControl("cmdSite")->enabled);
    EXPECT_FALSE(siteControl("cmdPaste")->enabled);
}

TEST(SiteFormLayout, VisibleControlsFitTheFormWithoutOverlapping)
{
    std::vector<const SiteControl*> shown;
    for (const SiteControl& c : controls())
        if (c.visible && c.kind != SiteControlKind::Timer) shown.push_back(&c);
    for (const SiteControl* c : shown) {
        SCOPED_TRACE(c->name.toStdString());
        EXPECT_GT(c->place.width, 0);
        EXPECT_GT(c->place.height, 0);
        EXPECT_GE(c->place.left, 0);
        EXPECT_GE(c->place.top, 0);
        EXPECT_LE(c->place.right(), kSiteFormWidth);
        EXPECT_LE(c->place.bottom(), kSiteFormHeight);
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(overlaps(shown[i]->place, shown[j]->place))
                << shown[i]->name.toStdString() << " and " << shown[j]->name.toStdString();
}

// Each field stands right under a caption that spans it, or on the same
// line right of it (the flag boxes, the narrow combos, plot representing and
// the substrate pairs).
TEST(SiteFormLayout, EachFieldStandsByItsCaption)
{
    std::vector<const SiteControl*> captions;
    for (const SiteControl& c : controls())
        if (c.kind == SiteControlKind::Label && c.name.startsWith("Label1(")) captions.push_back(&c);
    for (const SiteControl& c : controls()) {
        if (c.fieldCaption.isEmpty()) continue;
        SCOPED_TRACE(c.name.toStdString());
        bool found = false;
        for (const SiteControl* l : captions) {
            if (l->text != c.fieldCaption || l->visible != c.visible) continue;
            const bool above = l->place.left <= c.place.left && c.place.right() <= l->place.right() &&
                               l->place.bottom() <= c.place.top && c.place.top - l->place.bottom() <= 60;
            const bool beside = l->place.right() <= c.place.left && c.place.left - l->place.right() <= 120 &&
                                l->place.top < c.place.bottom() && c.place.top < l->place.bottom();
            found = found || above || beside;
        }
        EXPECT_TRUE(found) << c.fieldCaption.toStdString();
    }
    // The Label1 array is numbered without gaps.
    for (size_t i = 0; i < captions.size(); ++i)
        EXPECT_EQ(captions[i]->name, QStringLiteral("Label1(%1)").arg(i));
}

// Within each row of the paper form the fields run left to right in this
// order, and each row stands below the one before.
TEST(SiteFormLayout, RowsRunTopToBottomAndLeftToRight)
{
    const std::vector<QStringList> rows{
        {"Label1(0)", "Text1(23)"},
        {"MaskEdBox1", "Text1(3)", "Text1(10)", "Text1(1)"},
        {"Text1(28)", "Text1(4)", "Text1(7)", "Text1(9)", "Text1(8)", "Text1(5)", "Text1(32)", "Text1(33)",
         "Text1(6)", "Text1(34)", "Text1(35)"},
        {"Text1(11)", "Text1(12)", "Text1(13)", "Text1(14)", "Text1(2)", "Text1(16)", "Text1(30)"},
        {"Text1(15)"},
        {"Text1(25)", "Text1(26)", "Text1(27)", "SSDBCombo1(5)", "SSDBCombo1(17)", "SSDBCombo1(6)",
         "cmdMapUnitBuilder"},
        {"SSDBCombo1(7)", "SSDBCombo1(8)", "SSDBCombo1(9)", "Text1(17)", "SSDBCombo1(10)", "Text1(29)",
         "SSDBCombo1(12)", "SSDBCombo1(13)", "SSDBCombo1(14)", "SSDBCombo1(1)"},
        {"Text1(19)", "Text1(20)", "Text1(21)", "SSDBCombo1(15)", "SSDBCombo1(0)", "SSDBCombo1(18)",
         "SSDBCombo1(19)", "SSDBCombo1(16)", "Text1(18)", "Text1(24)"},
    };
    int previousBottom = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        int left = -1, bottom = 0;
        for (const QString& name : rows[r]) {
            const SiteControl* c = siteControl(name);
            ASSERT_NE(c, nullptr) << name.toStdString();
            EXPECT_EQ(c->layoutRow, int(r + 1)) << name.toStdString();
            EXPECT_GT(c->place.left, left) << name.toStdString();
            EXPECT_GE(c->place.top, previousBottom) << name.toStdString();
            left = c->place.left;
            bottom = std::max(bottom, c->place.bottom());
        }
        previousBottom = bottom;
    }
    // The substrate block: three rows of two, at the lower right.
    for (int i = 0; i < 6; ++i) {
        const SiteControl* c = siteControl(QStringLiteral("txtSubstrate(%1)").arg(i));
        EXPECT_EQ(c->substrateIndex, i);
        EXPECT_GE(c->place.top, previousBottom);
        EXPECT_GT(c->place.left, kSiteFormWidth / 2);
        if (i % 2) {
            EXPECT_GT(c->place.left, siteControl(QStringLiteral("txtSubstrate(%1)").arg(i - 1))->place.left);
        }
        if (i >= 2) {
            EXPECT_GT(c->place.top, siteControl(QStringLiteral("txtSubstrate(%1)").arg(i - 2))->place.top);
        }
    }
}

}  // namespace
