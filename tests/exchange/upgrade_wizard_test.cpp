// The upgrade wizard over staged release-2.2 rows: the requirements one
// press of "&Next" at a time, the corrections typed into its grid, and
// "Auto Fix Date".
#include "Release22Fixture.h"

#include "support/LayoutCheck.h"

#include <QListWidget>

using namespace kalto;
using namespace kalto::test;
using exchange::frmUpgrade;

namespace {

// One date as typed and as it should come out; where the two are equal, the text is expected to be
// left alone.
struct FixCase {
    const char* before;
    const char* after;
};

}  // namespace

// Text of eight characters is taken as DD/MM/YY and written as MM/DD/YYYY: "25/12/98" gives
// "12/25/1998". The century hangs on the two-digit year, and the cases pin its edge: 02 becomes
// 2002 while 03 becomes 1903. Letters in the date's places, empty text and dates of ten characters
// come back unchanged, even "25/12/1998", whose day stands first.
TEST(AutoFixDate, ReadsEightCharactersAsDayMonthYear)
{
    const FixCase cases[] = {
        {"25/12/98", "12/25/1998"}, {"05/06/02", "06/05/2002"}, {"05/06/03", "06/05/1903"},
        {"25/12/1998", "25/12/1998"}, {"ab/cd/ef", "ab/cd/ef"}, {"", ""}, {"12/25/1998", "12/25/1998"},
    };
    for (const FixCase& c : cases)
        EXPECT_EQ(exchange::AutoFixDate(QLatin1String(c.before)), QLatin1String(c.after)) << c.before;
}

// Each test stages its own rows into a new user database and drives the wizard shown over it. The
// helpers below reach through `wizard`, so they can be called only after open().
class UpgradeWizardTest : public Release22Test {
protected:
    void SetUp() override
    {
        Release22Test::SetUp();
        user = install.openNewUserDatabase();
    }
    // Undoes the set-up in reverse: the wizard works on the user database, so it goes first, and
    // both are gone before the base class tears down.
    void TearDown() override
    {
        wizard.reset();
        user.reset();
        Release22Test::TearDown();
    }

    // `fill` writes the rows of a release-2.2 source file, which are staged before the wizard is
    // built over them. The reference returned is good until the test is torn down or open() is
    // called again.
    frmUpgrade& open(const std::function<void(db::Database&)>& fill)
    {
        stage(*user, makeRelease22("source.mdb", fill));
        wizard = std::make_unique<frmUpgrade>(user);
        wizard->show();
        // Qt gives keyboard focus to widgets of the active window, and the tests type into the
        // grid.
        QApplication::setActiveWindow(wizard.get());
        return *wizard;
    }

    // One press can cross several steps: those that find nothing to show are passed until one
    // stops or the final question comes up.
    void next() { click(wizardButton(*wizard, "cmdNext")); }
    QString label() { return wizardLabel(*wizard)->text(); }
    ui::DataGrid* grid() { return wizardGrid(*wizard); }

    // Declared before the wizard, so that member destruction too would drop the wizard first.
    db::DatabasePtr user;
    std::unique_ptr<frmUpgrade> wizard;
};

// Clean rows with coordinates and dates: the two coordinate reviews, the
// date step, then the final question; No loads nothing and closes.
TEST_F(UpgradeWizardTest, CleanRowsStopOnlyAtTheReviews)
{
    // P1 has seconds in its coordinates and a date of eight characters; P2 has neither, which
    // shows what the wizard makes of the missing parts.
    frmUpgrade& w = open([](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "North"}});
        addRelease22Plot(db, "North", "P1", {{"Longitude", "123 45.30"}, {"Latitude", "49 12.05"}, {"Date", "25/12/98"}});
        addRelease22Plot(db, "North", "P2", {{"Longitude", "123 45"}, {"Latitude", "49 12"}});
        AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"BlConk", "1"}});
    });
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Upgrade from Kalto 2.2"));
    EXPECT_EQ(w.findChild<QListWidget*>("List1")->count(), 8);
    EXPECT_FALSE(grid()->isVisible());
    EXPECT_TRUE(LayoutFits(&w));
    ui::TestScript script;

    next();
    EXPECT_EQ(w.currentStep(), 15);
    EXPECT_EQ(label(), QStringLiteral("Validating Fields: (Longitude) Degree, Minute and Seconds must be numeric."));
    EXPECT_FALSE(w.findChild<QListWidget*>("List1")->isVisible());
    ASSERT_TRUE(grid()->isVisible());
    EXPECT_EQ(grid()->rows(), 2);
    // The text as it came is locked and yellow, there to compare with; the parts split from it are
    // what can be corrected.
    EXPECT_TRUE(grid()->column("Longitude")->locked());
    EXPECT_EQ(grid()->column("Longitude")->backColor(), QColor(255, 255, 0));
    EXPECT_FALSE(grid()->column("LongitudeDegree")->locked());
    // The digits after the point are taken as seconds, not as a fraction of a minute: "123 45.30"
    // gives 123, 45 and 30. Without a point the seconds are 0.
    EXPECT_EQ(texts(*user, "SELECT LongitudeDegree || '/' || LongitudeMinute || '/' || LongitudeSecond FROM TmpEnv ORDER BY rowid"),
              QStringList({"123/45/30", "123/45/0"}));

    next();
    EXPECT_EQ(label(), QStringLiteral("Validating Fields: (Latitude) Degree, Minute and Seconds must be numeric."));
    // The seconds keep their leading zero: "12.05" gives 12 and "05".
    EXPECT_EQ(texts(*user, "SELECT LatitudeDegree || '/' || LatitudeMinute || '/' || LatitudeSecond FROM TmpEnv ORDER BY rowid"),
              QStringList({"49/12/05", "49/12/0"}));

    next();
    EXPECT_EQ(label(), QStringLiteral("Validating Field: Date must be MM/DD/YYYY."));
    EXPECT_TRUE(wizardButton(w, "cmdFlipDate")->isVisible());
    EXPECT_TRUE(LayoutFits(&w));
    // "Auto Fix Date", with its question answered Yes.
    script.answerMsgBox(ui::vbYes);
    click(wizardButton(w, "cmdFlipDate"));
    // P2 has no date, and the fix leaves it null.
    EXPECT_EQ(texts(*user, "SELECT \"Date\" FROM TmpEnv ORDER BY rowid"), QStringList({"12/25/1998", "<null>"}));
    typeInCell(grid(), 1, "Date", "12/25/1998");
    EXPECT_EQ(script.shown().size(), 1u) << "a date is taken as typed";

    script.answerMsgBox(ui::vbNo);
    next();
    // The first box was the question of "Auto Fix Date", so the final question is the second.
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text, QStringLiteral("The tables have passed the critrea to come in. Press Yes to bring "
                                                     "data in or No to stop import"));
    EXPECT_EQ(script.shown()[1].buttons, ui::vbYesNo);
    // The second button of a Yes/No box is No, so the default answer does not load the data.
    EXPECT_EQ(script.shown()[1].defaultButton, ui::vbDefaultButton2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(texts(*user, "SELECT \"Date\" FROM TmpEnv ORDER BY rowid"), QStringList({"12/25/1998", "12/25/1998"}));
    EXPECT_EQ(user->scalar("SELECT count(*) FROM tblPlotData").toInt(), 0);
    EXPECT_EQ(user->scalar("SELECT count(*) FROM TmpEnv").toInt(), 2) << "the staging rows stay";
    EXPECT_EQ(LinkedTables(*user), QStringList{});
}

// A tree whose blind conks read "Y": the step shows it, refuses another
// letter, and passes once it holds a number. In the depth step each edit
// rebuilds the depth text.
TEST_F(UpgradeWizardTest, RowsAtFaultAreCorrectedInTheGrid)
{
    // Tree 4 has the one faulty conk value; tree 5 and the depths "3-4" and "" are there to show
    // that sound and empty values are not listed with the faults.
    frmUpgrade& w = open([](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "North"}});
        addRelease22Plot(db, "North", "P1");
        AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"TreeNUM", 4},
                                                     {"Species", "FD"}, {"BlConk", "Y"}, {"Conk", QVariant()}});
        AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"TreeNUM", 5},
                                                     {"BlConk", "2"}, {"Conk", ""}});
        AddRelease22Row(db, "EntryDat_Mineral", {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"Depth", "a-b"}});
        AddRelease22Row(db, "EntryDat_Mineral", {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"Depth", "3-4"}});
        AddRelease22Row(db, "EntryDat_Mineral", {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"Depth", ""}});
    });
    ui::TestScript script;
    next();
    EXPECT_EQ(w.currentStep(), 2);
    EXPECT_EQ(label(), QStringLiteral("Validating Field: EntryDat_Mensuration.BlConk must be numeric."));
    ASSERT_EQ(grid()->rows(), 1);
    for (const char* locked : {"ProjectName", "PlotNumber", "TreeNUM", "Species"}) {
        // Stops the test at a missing column, before the lines below call through a null pointer.
        ASSERT_TRUE(grid()->column(locked)) << locked;
        EXPECT_TRUE(grid()->column(locked)->locked()) << locked;
        EXPECT_EQ(grid()->column(locked)->backColor(), QColor(255, 255, 0)) << locked;
    }
    EXPECT_FALSE(grid()->column("TMP")->visible());
    EXPECT_FALSE(grid()->column("BlConk")->locked());

    script.answerMsgBox(ui::vbOK);
    typeInCell(grid(), 0, "BlConk", "X");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("Value must numeric."));
    EXPECT_EQ(script.shown()[0].buttons, ui::vbOKOnly);
    // Drops the refused "X". The key goes to the cell's editor if it is still open, otherwise to
    // the view; the table then still holds "Y".
    QTest::keyClick(grid()->cellEditor() ? grid()->cellEditor() : grid()->view(), Qt::Key_Escape);
    EXPECT_EQ(texts(*user, "SELECT BlConk FROM TmpMensuration ORDER BY rowid"), QStringList({"Y", "2"}));

    typeInCell(grid(), 0, "BlConk", "1");
    next();
    EXPECT_EQ(texts(*user, "SELECT BlConk FROM TmpMensuration ORDER BY rowid"), QStringList({"1", "2"}));
    // An empty conk count is no fault; the mineral depth "a-b" is.
    EXPECT_EQ(w.currentStep(), 10);
    EXPECT_EQ(label(), QStringLiteral("Validating Field: EntryDat_Mineral.Upper and Lower Depth must be numeric"));
    // Of the three depths only "a-b" is listed.
    ASSERT_EQ(grid()->rows(), 1);
    EXPECT_TRUE(grid()->column("Depth")->locked());
    EXPECT_FALSE(grid()->column("TMP1")->visible());
    EXPECT_FALSE(grid()->column("TMP2")->visible());

    typeInCell(grid(), 0, "UpperDepth", "10");
    typeInCell(grid(), 0, "LowerDepth", "25");
    // The text is joined from both depths, 10 and 25 giving "10-25"; once the lower one is
    // emptied, the dash goes too.
    EXPECT_EQ(grid()->column("Depth")->text(), QStringLiteral("10-25"));
    typeInCell(grid(), 0, "LowerDepth", "");
    EXPECT_EQ(grid()->column("Depth")->text(), QStringLiteral("10"));
    // An empty lower depth stays at fault.
    next();
    EXPECT_EQ(w.currentStep(), 10);
    // In SQL, joining text with a null gives null, hence the coalesce. The cleared lower depth is
    // stored as null, while the row whose depth came empty holds empty text in all three columns.
    EXPECT_EQ(texts(*user, "SELECT Depth || '|' || UpperDepth || '|' || coalesce(LowerDepth, 'null') FROM TmpMineral "
                           "ORDER BY rowid"),
              QStringList({"10|10|null", "3-4|3|4", "||"}));
    typeInCell(grid(), 0, "LowerDepth", "25");
    next();
    EXPECT_EQ(texts(*user, "SELECT Depth FROM TmpMineral ORDER BY rowid"), QStringList({"10-25", "3-4", ""}));
    EXPECT_EQ(label(), QStringLiteral("Validating Field: Date must be MM/DD/YYYY."));
    // Still just the box that refused "X": the press that stayed on the depth step put up no
    // message.
    EXPECT_EQ(script.shown().size(), 1u);
    w.close();
    EXPECT_EQ(LinkedTables(*user), QStringList{}) << "the close box drops the links too";
}

// No staged plot: the date step has nothing to show and the press goes on
// to the final question.
TEST_F(UpgradeWizardTest, WithoutPlotsTheFinalQuestionIsReached)
{
    // With a project and nothing below it, a single press runs through the steps to the final
    // question.
    frmUpgrade& w = open([](db::Database& db) { AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Empty"}}); });
    ui::TestScript script;
    script.answerMsgBox(ui::vbNo);
    next();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.startsWith("The tables have passed the critrea"));
    EXPECT_FALSE(w.isVisible());
}

// A staging table gone from under the wizard: the step says why, and the
// wizard stays usable.
TEST_F(UpgradeWizardTest, AFailingStepIsReportedAndTheWizardStaysUsable)
{
    frmUpgrade& w = open([](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "North"}});
        addRelease22Plot(db, "North", "P1");
    });
    // Dropped after open(), so staging and building the wizard have succeeded and it is the step's
    // own query that fails.
    user->execute("DROP TABLE TmpCWD2");
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    next();
    ASSERT_EQ(script.shown().size(), 1u);
    // The message is for the user and must not show the text of the SQL statement.
    EXPECT_FALSE(script.shown()[0].text.contains("SELECT"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(grid()->isVisible());
    // The wizard stays on the step that failed, with no grid shown, and Cancel still closes it.
    EXPECT_EQ(w.currentStep(), 1);
    click(wizardButton(w, "cmdCancel"));
    EXPECT_FALSE(w.isVisible());
}
