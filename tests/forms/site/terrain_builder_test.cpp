// The terrain builder driven as a user drives it, opened from the soil form
// and from page 1 of the ground inspection form through the program's
// wiring: parts picked, typed and left, the partial cover flag clicked,
// "C&lear Combo Boxes", "&Return" and "&Cancel" by mouse and by access key;
// the plot rows checked afterwards.

#include "terrain_fixture.h"

#include "forms/site/TerrainCodes.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "site_form_fixture.h"
#include "support/LayoutCheck.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTest>

using namespace kalto;
using namespace kalto::test;
using site::TerrainBuilder;

namespace {

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// The nine subclass combos that are enabled.
std::vector<int> enabledSubclasses(TerrainBuilder* b)
{
    std::vector<int> out;
    for (int part = 27; part <= 35; ++part)
        if (b->SSDBCombo1(part)->isEnabled())
            out.push_back(part);
    return out;
}

}  // namespace

class TerrainBuilderTest : public TerrainTest {
protected:
    void countWrites()
    {
        gUserDatabase->execute(QStringLiteral("CREATE TABLE testWrites (PlotID INTEGER)"));
        gUserDatabase->execute(QStringLiteral(
            "CREATE TRIGGER testWritesLog AFTER UPDATE ON tblPlotData BEGIN INSERT INTO testWrites VALUES (NEW.PlotID); END"));
    }
    int writes() { return gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM testWrites")).toInt(); }
    void set(const QString& plotNumber, const QString& assignments)
    {
        gUserDatabase->execute(QStringLiteral("UPDATE tblPlotData SET %1 WHERE PlotNumber = ?").arg(assignments), {plotNumber});
    }
};

// From the soil form: the builder covers the hidden soil form, names its
// caller, shows the stored parts and enables only the subclass combos of the
// row that has a process. Opening writes nothing.
TEST_F(TerrainBuilderTest, OpensFromTheSoilFormOnItsPlot)
{
    set("P03", "TerrainSGeo2 = 'F', TerrainSGeo2Subclass1 = 'g', TerrainSGeo1 = '', TerrainPartialCoverFlag = 1, "
               "TerrainSTexture1 = 's', TerrainSMaterial1 = 'F', TerrainUTexture2 = 'z'");
    countWrites();
    ASSERT_TRUE(openFromSoil("P03"));
    EXPECT_EQ(builder->objectName(), "frmTerrain2");
    EXPECT_TRUE(LayoutFits(builder));
    saveScreenshot(main.get(), QStringLiteral("frmTerrain2"));
    EXPECT_EQ(builder->lblCalledFrom()->text(), "Called from full Plot");
    EXPECT_EQ(gCurrentPlotID, plotId("P03"));
    EXPECT_FALSE(soilForm()->isVisible()) << "the soil form hides while the builder is up";
    EXPECT_TRUE(builder->isVisible());
    EXPECT_EQ(enabledSubclasses(builder), (std::vector<int>{28, 31, 34}));
    EXPECT_TRUE(builder->Check1()->isChecked());
    EXPECT_EQ(builder->SSDBCombo1(28)->text(), "g");
    EXPECT_EQ(builder->txtTerrain(0)->text(), "/sF");
    EXPECT_EQ(builder->txtTerrain(1)->text(), "z");
    EXPECT_EQ(builder->txtTerrain(2)->text(), "Fg");
    EXPECT_EQ(builder->SSDBCombo1(28)->rows(), 0) << "a loaded process gives its row no subclass list";
    EXPECT_EQ(writes(), 0);

    click(builder->cmdReturn());  // "&Cancel"
    EXPECT_FALSE(site::LoadedTerrainBuilder());
    EXPECT_TRUE(soilForm()->isVisible()) << "the soil form is shown again";
    EXPECT_EQ(writes(), 0);
}

// A stored flag shows as partial cover when it is not 0, and opening and
// closing the window leaves it as it is; Null and 0 show an empty box.
TEST_F(TerrainBuilderTest, StoredFlagShownAndNotRewritten)
{
    countWrites();
    const std::pair<const char*, bool> cases[] = {{"NULL", false}, {"0", false}, {"1", true}, {"-1", true}};
    for (const auto& [flag, checked] : cases) {
        SCOPED_TRACE(flag);
        set("P04", QStringLiteral("TerrainPartialCoverFlag = %1").arg(QString::fromLatin1(flag)));
        const QVariant before = stored(QStringLiteral("TerrainPartialCoverFlag"), "P04");
        const int writesBefore = writes();
        ASSERT_TRUE(openFromSoil("P04"));
        EXPECT_EQ(builder->Check1()->isChecked(), checked);
        EXPECT_EQ(builder->txtTerrain(0)->text(), checked ? "/" : "");
        click(builder->cmdReturn());
        EXPECT_EQ(writes(), writesBefore);
        EXPECT_EQ(stored(QStringLiteral("TerrainPartialCoverFlag"), "P04"), before);
    }
}

// The flag is written the moment it is clicked and adds or takes away the
// "/" that leads the surficial string; Cancel leaves it stored.
TEST_F(TerrainBuilderTest, PartialCoverFlagStoredAtOnce)
{
    set("P05", "TerrainSTexture1 = 's', TerrainSExpression1 = 'v'");
    ASSERT_TRUE(openFromSoil("P05"));
    EXPECT_EQ(builder->txtTerrain(0)->text(), "sv");
    clickCheck(builder->Check1());
    EXPECT_TRUE(builder->Check1()->isChecked());
    EXPECT_NE(stored(QStringLiteral("TerrainPartialCoverFlag"), "P05").toInt(), 0);
    EXPECT_EQ(builder->txtTerrain(0)->text(), "/sv");
    EXPECT_EQ(builder->txtTerrain(1)->text(), "");
    clickCheck(builder->Check1());
    EXPECT_EQ(stored(QStringLiteral("TerrainPartialCoverFlag"), "P05").toInt(), 0);
    EXPECT_EQ(builder->txtTerrain(0)->text(), "sv");
    clickCheck(builder->Check1());
    click(builder->cmdReturn());
    EXPECT_NE(stored(QStringLiteral("TerrainPartialCoverFlag"), "P05").toInt(), 0);
    EXPECT_TRUE(isNull(stored(QStringLiteral("TerrainSurficial"), "P05"))) << "Cancel writes no string";
}

// Picked from the lists: the strings of the example plot, then "&Return"
// stores them in the plot and in the soil form's boxes.
TEST_F(TerrainBuilderTest, PickedPartsMakeTheStringsThatReturnStores)
{
    ASSERT_TRUE(openFromSoil("P06"));
    clickCheck(builder->Check1());
    pick(builder->SSDBCombo1(0), "s");
    pick(builder->SSDBCombo1(1), "g");
    pick(builder->SSDBCombo1(6), "F");
    EXPECT_EQ(builder->txtTerrain(0)->text(), "/sgF") << "each pick rebuilds its string";
    pick(builder->SSDBCombo1(3), "v");
    EXPECT_EQ(builder->txtTerrain(0)->text(), "/sgFv");

    pick(builder->SSDBCombo1(18), "F");
    pick(builder->SSDBCombo1(21), "A");
    pick(builder->SSDBCombo1(27), "s");
    pick(builder->SSDBCombo1(19), "V");
    EXPECT_EQ(builder->txtTerrain(2)->text(), "FAsV");
    EXPECT_EQ(builder->txtTerrain(1)->text(), "");
    EXPECT_EQ(stored(QStringLiteral("TerrainSGeo1Subclass1"), "P06").toString(), "s") << "a part is saved when it is left";

    click(builder->cmdBuildCode());  // "&Return"
    EXPECT_FALSE(site::LoadedTerrainBuilder());
    EXPECT_EQ(stored(QStringLiteral("TerrainSurficial"), "P06").toString(), "/sgFv");
    EXPECT_TRUE(isNull(stored(QStringLiteral("TerrainUnderlying"), "P06"))) << "an empty string is stored as Null";
    EXPECT_EQ(stored(QStringLiteral("TerrainProcess"), "P06").toString(), "FAsV");
    EXPECT_EQ(stored(QStringLiteral("TerrainSGeo2"), "P06").toString(), "V");
    ASSERT_TRUE(soilForm()->isVisible());
    EXPECT_EQ(soilForm()->txtTerrain[0]->text(), "/sgFv");
    EXPECT_EQ(soilForm()->txtTerrain[1]->text(), "");
    EXPECT_EQ(soilForm()->txtTerrain[2]->text(), "FAsV");
}

// The lists: code lists with "(blank)" first and their empty last row, the
// fixed qualifiers, and the subclass lists the process table gives a row.
TEST_F(TerrainBuilderTest, ListsOfTheCombos)
{
    ASSERT_TRUE(openFromSoil("P07"));
    const std::pair<int, const QStringList*> lists[] = {
        {0, &gListTerrainTexture}, {11, &gListTerrainTexture}, {6, &gListSurficialMaterial}, {15, &gListSurficialMaterial},
        {3, &gListSurfaceExpr}, {14, &gListSurfaceExpr}, {18, &gListGeoProcess}, {20, &gListGeoProcess},
    };
    for (const auto& [part, list] : lists) {
        SCOPED_TRACE(part);
        const ui::DataCombo* combo = builder->SSDBCombo1(part);
        ASSERT_GT(list->size(), 2);
        ASSERT_EQ(combo->rows(), list->size() + 1);
        EXPECT_EQ(combo->list().cell(0, 0), "");
        EXPECT_EQ(combo->list().cell(0, 1), "(blank)");
        EXPECT_EQ(combo->list().cell(1, 0), list->first().section(u'\t', 0, 0));
        EXPECT_EQ(combo->list().cell(combo->rows() - 1, 0), "") << "the list's empty last row";
        EXPECT_EQ(combo->columnCaption(0), "Code");
        EXPECT_EQ(combo->columnCaption(1), "Name");
    }
    for (int part : {7, 16, 21, 22, 23}) {
        const ui::DataCombo* combo = builder->SSDBCombo1(part);
        EXPECT_EQ(codes(combo), QStringList({"", "A", "I"}));
        EXPECT_EQ(combo->list().cell(1, 1), "Active");
    }

    // "A" in row 1 and in row 2; "F" in row 1 then "D" in row 2; "R" in row 3.
    pick(builder->SSDBCombo1(18), "A");
    for (int part : {27, 30, 33})
        EXPECT_EQ(codes(builder->SSDBCombo1(part)), QStringList({"", "f", "m", "w", "o"}));
    EXPECT_EQ(enabledSubclasses(builder).size(), 9u);
    pick(builder->SSDBCombo1(19), "A");
    for (int part : {28, 31, 34})
        EXPECT_EQ(codes(builder->SSDBCombo1(part)), QStringList({"", "\"", "f", "m", "w", "o"}));
    pick(builder->SSDBCombo1(18), "F");
    pick(builder->SSDBCombo1(18), "F");
    EXPECT_EQ(builder->SSDBCombo1(27)->rows(), 13) << "picked twice, listed once";
    pick(builder->SSDBCombo1(19), "D");
    EXPECT_EQ(enabledSubclasses(builder), (std::vector<int>{27, 29, 30, 32, 33, 35}));
    EXPECT_EQ(builder->SSDBCombo1(28)->rows(), 0);
    EXPECT_EQ(builder->SSDBCombo1(30)->rows(), 13);
    pick(builder->SSDBCombo1(20), "R");
    EXPECT_EQ(enabledSubclasses(builder).size(), 9u);
    EXPECT_EQ(builder->SSDBCombo1(28)->rows(), 0);
    EXPECT_EQ(builder->SSDBCombo1(29)->rows(), 12);
    pick(builder->SSDBCombo1(20), "");
    EXPECT_EQ(builder->SSDBCombo1(29)->rows(), 12) << "the (blank) row changes nothing";
    EXPECT_EQ(enabledSubclasses(builder).size(), 9u);
}

// A part is put in its case and saved when it is left; one that does not
// fit its column is refused with the shared check's message and keeps the
// focus. Typing rebuilds the string at once.
TEST_F(TerrainBuilderTest, PartsSavedInTheirCaseWhenLeft)
{
    countWrites();
    ASSERT_TRUE(openFromSoil("P08"));
    struct Case {
        int part;
        const char* typed;
        const char* column;
        const char* saved;
    };
    const Case cases[] = {
        {18, "r", "TerrainSGeo1", "R"},
        {0, "S", "TerrainSTexture1", "s"},
        {21, "a", "TerrainSGeo1Qualifier", "A"},
        {15, "fg", "TerrainUMaterial1", "FG"},
        {24, "7", "TerrainSGeo1Subtype", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        typeInto(builder->SSDBCombo1(c.part), QString::fromLatin1(c.typed));
        focus(builder->txtTerrain(0));
        EXPECT_EQ(builder->SSDBCombo1(c.part)->text(), QString::fromLatin1(c.saved));
        EXPECT_EQ(stored(QString::fromLatin1(c.column), "P08").toString(), QString::fromLatin1(c.saved));
    }
    EXPECT_EQ(builder->SSDBCombo1(27)->rows(), 0) << "a typed process offers no subclasses";
    EXPECT_EQ(builder->txtTerrain(2)->text(), "RA7");

    typeInto(builder->SSDBCombo1(19), QStringLiteral("x"));
    EXPECT_EQ(builder->txtTerrain(2)->text(), "RA7x") << "rebuilt as the key is typed";

    const int before = writes();
    focus(builder->SSDBCombo1(0));  // left as it stands
    focus(builder->SSDBCombo1(1));
    EXPECT_EQ(writes(), before + 1) << "only the typed process was written";

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeInto(builder->SSDBCombo1(22), QStringLiteral("abc"));
        focus(builder->SSDBCombo1(0));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry for TerrainSGeo2Qualifier to 2 characters.");
    }
    EXPECT_TRUE(hasFocusIn(builder->SSDBCombo1(22)));
    EXPECT_TRUE(isNull(stored(QStringLiteral("TerrainSGeo2Qualifier"), "P08")));
}

// "C&lear Combo Boxes" then "&Cancel": the 58 terrain columns of the plot
// are Null, the flag and every other column unchanged, the soil form shows
// no strings. A later part left writes into the emptied row, not the old
// values back.
TEST_F(TerrainBuilderTest, ClearThenCancelEmptiesTheTerrainOnly)
{
    QStringList assignments;
    for (const QString& column : site::terrain::clearedColumns())
        assignments << column + QStringLiteral(" = 'x'");
    set("P09", assignments.join(u',') + QStringLiteral(", TerrainPartialCoverFlag = 1, SiteSurveyor = 'Cy', Elevation = 900"));
    const QVariantMap before = row("P09");
    const QVariantMap otherPlot = row("P10");
    ASSERT_TRUE(openFromSoil("P09"));
    EXPECT_EQ(soilForm()->txtTerrain[0]->text(), "x") << "(as the soil form last showed it)";

    click(builder->cmdClear());
    for (int part = 0; part < 36; ++part)
        EXPECT_EQ(builder->SSDBCombo1(part)->text(), "");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(builder->txtTerrain(i)->text(), "");
    EXPECT_TRUE(builder->Check1()->isChecked());
    EXPECT_EQ(enabledSubclasses(builder).size(), 9u) << "the enabled state stays";

    typeInto(builder->SSDBCombo1(9), QStringLiteral("k"));
    click(builder->cmdReturn());  // "&Cancel" leaves the part first, as the click takes the focus

    const QVariantMap after = row("P09");
    const QStringList& cleared = site::terrain::clearedColumns();
    for (auto it = before.begin(); it != before.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        if (it.key().compare(QStringLiteral("TerrainUTexture1"), Qt::CaseInsensitive) == 0)
            EXPECT_EQ(after[it.key()].toString(), "k");
        else if (cleared.contains(it.key(), Qt::CaseInsensitive))
            EXPECT_TRUE(isNull(after[it.key()]));
        else
            EXPECT_EQ(after[it.key()], it.value());
    }
    EXPECT_EQ(row("P10"), otherPlot);
    EXPECT_EQ(soilForm()->txtTerrain[0]->text(), "") << "refilled from the emptied row";
    EXPECT_TRUE(isNull(gFullPlots->value(QStringLiteral("TerrainSTexture1")))) << "the recordset sees the emptied row";
}

// Clear empties the plot the builder was opened for, by its key, even when
// another window has handed over another plot meanwhile.
TEST_F(TerrainBuilderTest, ClearEmptiesThePlotTheBuilderWasOpenedFor)
{
    set("P02", "TerrainSTexture1 = 's'");
    set("P03", "TerrainSTexture1 = 'k'");
    ASSERT_TRUE(openFromSoil("P02"));
    gCurrentPlotID = plotId("P03");
    click(builder->cmdClear());
    EXPECT_EQ(builder->SSDBCombo1(0)->text(), "");
    EXPECT_TRUE(isNull(stored(QStringLiteral("TerrainSTexture1"), "P02")));
    EXPECT_EQ(stored(QStringLiteral("TerrainSTexture1"), "P03").toString(), "k");
}

// A string longer than its column: "&Return" says so and stays open, the
// row and the soil form's boxes keep what they held.
TEST_F(TerrainBuilderTest, ReturnRefusesAStringTooLongForItsColumn)
{
    set("P11", "TerrainSGeo1 = 'ABCDEFGHIJ', TerrainSGeo2 = 'ABCDEFGHIJ', TerrainSGeo3 = 'ABCDEFGHIJ', "
               "TerrainSGeo1Qualifier = 'AA', TerrainSGeo2Qualifier = 'AA', TerrainSGeo3Qualifier = 'AA', "
               "TerrainSGeo1Subtype = '12', TerrainSGeo2Subtype = '12', TerrainSGeo3Subtype = '12', "
               "TerrainProcess = 'old', TerrainSTexture1 = 'm'");
    ASSERT_TRUE(openFromSoil("P11"));
    ASSERT_EQ(builder->txtTerrain(2)->text().size(), 42);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(builder->cmdBuildCode());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.contains(u"geomorphological process string")) << script.shown()[0].text.toStdString();
        EXPECT_TRUE(script.shown()[0].text.contains(u"only 40")) << script.shown()[0].text.toStdString();
    }
    EXPECT_TRUE(site::LoadedTerrainBuilder()) << "the window stays open";
    EXPECT_FALSE(soilForm()->isVisible());
    EXPECT_EQ(stored(QStringLiteral("TerrainProcess"), "P11").toString(), "old");
    EXPECT_TRUE(isNull(stored(QStringLiteral("TerrainSurficial"), "P11")));
    EXPECT_EQ(soilForm()->txtTerrain[2]->text(), "old");

    // Shortened, it goes through.
    typeInto(builder->SSDBCombo1(26), QString());
    click(builder->cmdBuildCode());
    EXPECT_FALSE(site::LoadedTerrainBuilder());
    EXPECT_EQ(stored(QStringLiteral("TerrainProcess"), "P11").toString().size(), 40);
    EXPECT_EQ(stored(QStringLiteral("TerrainSurficial"), "P11").toString(), "m");
}

// A write the database refuses is reported and keeps the window open; the
// soil form's boxes are set only once the row holds the strings.
TEST_F(TerrainBuilderTest, ReturnRefusedByTheDatabaseIsReported)
{
    set("P01", "TerrainProcess = 'old'");
    ASSERT_TRUE(openFromSoil("P01"));
    gUserDatabase->execute(QStringLiteral(
        "CREATE TRIGGER testRefuse BEFORE UPDATE OF TerrainSurficial ON tblPlotData BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    typeInto(builder->SSDBCombo1(0), QStringLiteral("s"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(builder->cmdBuildCode());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith(u"The terrain strings were not saved."));
    }
    EXPECT_TRUE(site::LoadedTerrainBuilder());
    EXPECT_EQ(soilForm()->txtTerrain[0]->text(), "");
    EXPECT_EQ(stored(QStringLiteral("TerrainSTexture1"), "P01").toString(), "s") << "the part was saved on leaving";
    gUserDatabase->execute(QStringLiteral("DROP TRIGGER testRefuse"));
    click(builder->cmdReturn());
}

// From the ground inspection page: every write goes to its plot and its
// boxes, none to the full plots or the soil form, and the page gets its
// scroll position back.
TEST_F(TerrainBuilderTest, OpensFromTheGroundInspectionPage)
{
    OpenPlotForm(QStringLiteral("frmSoil"));
    const QString soilBefore = soilForm()->txtTerrain[0]->text();
    set("G02", "TerrainSGeo3 = 'X'");
    const QVariantMap fullPlots = row("P01");
    ASSERT_TRUE(gFullPlots->findFirst(QStringLiteral("PlotNumber = 'P01'")));
    gGroundInspectionPlots->moveFirst();
    ASSERT_TRUE(gGroundInspectionPlots->findFirst(QStringLiteral("PlotNumber = 'G02'")));
    OpenPlotForm(QStringLiteral("frmORLANTI"));
    page()->Frame1->move(0, -240);  // scrolled down
    main->mnuUtilities()->setEnabled(true);  // as the page, which leaves it alone, found it
    const bool utilities = true;

    ASSERT_TRUE(openFromPage("G02"));
    EXPECT_EQ(main->mnuUtilities()->isEnabled(), utilities) << "the builder leaves the Utilities menu alone";
    EXPECT_EQ(builder->lblCalledFrom()->text(), "Called from GIF");
    EXPECT_EQ(gGroundInspectionFrameTop, -240);
    EXPECT_EQ(enabledSubclasses(builder), (std::vector<int>{29, 32, 35}));
    page()->Frame1->move(0, 0);  // as the page's activation might leave it

    clickCheck(builder->Check1());
    pick(builder->SSDBCombo1(0), "k");
    pick(builder->SSDBCombo1(15), "M");
    click(builder->cmdBuildCode());

    EXPECT_NE(stored(QStringLiteral("TerrainPartialCoverFlag"), "G02").toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("TerrainSTexture1"), "G02").toString(), "k");
    EXPECT_EQ(stored(QStringLiteral("TerrainSurficial"), "G02").toString(), "/k");
    EXPECT_EQ(stored(QStringLiteral("TerrainUnderlying"), "G02").toString(), "M");
    EXPECT_EQ(stored(QStringLiteral("TerrainProcess"), "G02").toString(), "X");
    EXPECT_EQ(page()->txtTerrain[0]->text(), "/k");
    EXPECT_EQ(page()->txtTerrain[1]->text(), "M");
    EXPECT_EQ(page()->Frame1->y(), -240);
    EXPECT_EQ(main->mnuUtilities()->isEnabled(), utilities);
    EXPECT_EQ(row("P01"), fullPlots);
    EXPECT_EQ(soilForm()->txtTerrain[0]->text(), soilBefore);

    // Any marker but the full plot's counts as the page.
    ASSERT_TRUE(openFromPage("G03"));
    builder->lblCalledFrom()->setText(QStringLiteral("called from full plot"));
    pick(builder->SSDBCombo1(6), "L");
    click(builder->cmdBuildCode());
    EXPECT_EQ(stored(QStringLiteral("TerrainSurficial"), "G03").toString(), "L");
    EXPECT_EQ(page()->txtTerrain[0]->text(), "L");
    EXPECT_EQ(row("P01"), fullPlots);
}

// The access keys do what their captions say; "&Return" and "&Cancel" take
// the part being typed first, as a click would.
TEST_F(TerrainBuilderTest, AccessKeys)
{
    ASSERT_TRUE(openFromSoil("P03"));
    typeInto(builder->SSDBCombo1(6), QStringLiteral("m"));
    accessKey(main.get(), 'r');  // &Return
    EXPECT_FALSE(site::LoadedTerrainBuilder());
    EXPECT_EQ(stored(QStringLiteral("TerrainSMaterial1"), "P03").toString(), "M");
    EXPECT_EQ(stored(QStringLiteral("TerrainSurficial"), "P03").toString(), "M");

    ASSERT_TRUE(openFromSoil("P03"));
    typeInto(builder->SSDBCombo1(9), QStringLiteral("c"));
    accessKey(main.get(), 'c');  // &Cancel
    EXPECT_FALSE(site::LoadedTerrainBuilder());
    EXPECT_EQ(stored(QStringLiteral("TerrainUTexture1"), "P03").toString(), "c");
    EXPECT_TRUE(isNull(stored(QStringLiteral("TerrainUnderlying"), "P03")));

    ASSERT_TRUE(openFromSoil("P03"));
    focus(builder->SSDBCombo1(0));
    accessKey(main.get(), 'l');  // C&lear Combo Boxes
    EXPECT_EQ(builder->SSDBCombo1(6)->text(), "");
    EXPECT_TRUE(isNull(stored(QStringLiteral("TerrainSMaterial1"), "P03")));
    ASSERT_FALSE(builder->grdSubtypes()->isHidden());
    builder->grdSubtypes()->hide();
    builder->grdSubtypeNonGeo()->hide();
    accessKey(main.get(), 'a');  // &Add User defined Subtypes for Geo. Process
    EXPECT_FALSE(builder->grdSubtypes()->isHidden());
    accessKey(main.get(), 'm');  // Add User defined Subtype for Surf. &Material
    EXPECT_FALSE(builder->grdSubtypeNonGeo()->isHidden());
}

// A part refused as a button takes the focus stops the button: one message,
// the window stays with the part as typed; put right, the button goes on.
TEST_F(TerrainBuilderTest, RefusedPartStopsTheButton)
{
    ASSERT_TRUE(openFromSoil("P05"));
    typeInto(builder->SSDBCombo1(7), QStringLiteral("abc"));
    for (const char key : {'r', '\0'}) {
        SCOPED_TRACE(key ? "access key" : "mouse");
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        if (key)
            accessKey(main.get(), key);
        else
            click(builder->cmdBuildCode());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry for TerrainSMaterialQualifier to 2 characters.");
        EXPECT_TRUE(site::LoadedTerrainBuilder());
        EXPECT_TRUE(hasFocusIn(builder->SSDBCombo1(7)));
        EXPECT_EQ(builder->SSDBCombo1(7)->text(), "ABC");
    }
    typeInto(builder->SSDBCombo1(7), QStringLiteral("i"));
    click(builder->cmdBuildCode());
    EXPECT_FALSE(site::LoadedTerrainBuilder());
    EXPECT_EQ(stored(QStringLiteral("TerrainSMaterialQualifier"), "P05").toString(), "I");
    EXPECT_EQ(stored(QStringLiteral("TerrainSurficial"), "P05").toString(), "I");
}
