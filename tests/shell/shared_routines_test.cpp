// Small shared routines: diameter classes, the validation switches' storage
// and the copy buffer.
#include "platform/registry/Registry.h"
#include "shell/CopyBuffer.h"
#include "shell/DiameterClass.h"
#include "shell/Globals.h"
#include "shell/ValidationSwitches.h"
#include "support/TestInstall.h"

#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kalto;
using namespace kalto::registry;

// A class runs from just above one boundary up to and including the next, so 12.5 still gives 10
// while 12.6 gives 15, and 17.5 ends class 15. The lowest boundary is the exception: 7.5 itself
// belongs to class 10. A diameter below 7.5, above 137.5 or not a number gives 0.
TEST(DiameterClass, BandsCloseUpwardAndBoundariesGoDown)
{
    // The boundaries ending in .5 are exact in a float, so these cases really test which side of
    // the comparison includes equality.
    const struct { float d; int cls; } cases[] = {
        {7.4f, 0},   {7.5f, 10},   {12.5f, 10},  {12.6f, 15},  {17.5f, 15}, {57.6f, 60},
        {60.f, 60},  {62.5f, 60},  {62.6f, 65},  {135.f, 135}, {137.5f, 135}, {137.6f, 0},
        {0.f, 0},    {-1.f, 0},    {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiameterClass(c.d), c.cls) << "diameter " << c.d;
}

// Gives the tests a registry key and a new user database with one current project of type 0. The
// routines under test take the project from the same globals, so a test changes project or type by
// assigning them.
class ValidationSwitches : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegistryCreateKey(kValidationKey);
        gUserDatabase = install.openNewUserDatabase();
        gUserDatabase->execute("INSERT INTO tblProjectManager (ProjectName) VALUES ('P1')");
        // Read straight after the insert, because the next insert would replace the id.
        projectId = gUserDatabase->lastInsertId();
        gCurrentProjectID = projectId;
        gCurrentProjectType = 0;
    }
    // The globals outlive the fixture, so they are put back here. The database is let go before
    // the install member is destroyed, since members go after TearDown().
    void TearDown() override
    {
        gCurrentProjectID = 0;
        gCurrentProjectType = 0;
        gUserDatabase.reset();
    }
    // Lists the project's rows in the order of their ids, so the expected lists also check which
    // rows were written first.
    QStringList storedRows()
    {
        QStringList out;
        for (const auto& r : gUserDatabase->query(
                 "SELECT Form, Status FROM tblValidation WHERE ProjectID = ? ORDER BY ValidationID", {projectId}))
            out << r[0].toString() + "=" + r[1].toString();
        return out;
    }
    test::TestInstall install;
    qint64 projectId = 0;
};

TEST_F(ValidationSwitches, SaveWritesOneRowPerKeyOfTheProjectType)
{
    SeedValidationSettings(0);
    // One switch is set apart from the seeded 1s, which shows that the saved status comes from the
    // registry value and not from a default.
    RegistryWrite(kValidationKey, "Soil", "0", kRegSz);
    SaveValidationSettings();
    SaveValidationSettings();  // replaces, never doubles
    EXPECT_EQ(storedRows(), (QStringList{"Site=1", "Vegetation=1", "Mensuration=1", "Soil=0", "CWD=1", "Wildlife=1",
                                         "Orlanti=1", "TreeAttributesForWildlife=1"}));

    // Saving again under type 1 leaves five rows: CWD, Wildlife and TreeAttributesForWildlife,
    // written under type 0, have to go.
    gCurrentProjectType = 1;
    SaveValidationSettings();
    EXPECT_EQ(storedRows(), (QStringList{"Site=1", "Vegetation=1", "Mensuration=1", "Soil=0", "Orlanti=1"}));
}

// A key the settings hold no usable value of leaves the project's row as it
// is: the row is the only record of that switch.
TEST_F(ValidationSwitches, SaveKeepsTheRowsOfKeysWithoutUsableValueAndNeedsAProject)
{
    // The old rows hold 0 where seeding writes 1, so a 0 that survives the save shows that the row
    // was left alone.
    gUserDatabase->execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, 'Vegetation', 0), "
                           "(?, 'Mensuration', 0), (?, 'Soil', 0)",
                           {projectId, projectId, projectId});
    SeedValidationSettings(0);
    RegistryWrite(kValidationKey, "Vegetation", "", kRegSz);
    RegistryWrite(kValidationKey, "Mensuration", "abc", kRegSz);
    // A number can be unusable too: 300 leaves the stored 0 in place just as the empty text and
    // "abc" do.
    RegistryWrite(kValidationKey, "Soil", "300", kRegSz);
    RegistryWrite(kValidationKey, "CWD", "0", kRegSz);
    SaveValidationSettings();
    // The three kept rows come first because they keep their lower ids; the rows for the other
    // keys are added behind them.
    EXPECT_EQ(storedRows(), (QStringList{"Vegetation=0", "Mensuration=0", "Soil=0", "Site=1", "CWD=0", "Wildlife=1",
                                         "Orlanti=1", "TreeAttributesForWildlife=1"}));

    // The table is emptied first, so a count of 0 can only mean that saving without a project
    // wrote nothing.
    gCurrentProjectID = 0;
    gUserDatabase->execute("DELETE FROM tblValidation");
    SaveValidationSettings();
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblValidation").toInt(), 0);
}

TEST_F(ValidationSwitches, LoadCopiesRowsAndLeavesOtherKeys)
{
    RegistryWrite(kValidationKey, "CWD", "0", kRegSz);
    RegistryWrite(kValidationKey, "Orlanti", "1", kRegSz);
    gUserDatabase->execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, 'Site', 0), (?, 'ORLANTI', 0)",
                           {projectId, projectId});
    LoadValidationSettings(*gUserDatabase, projectId);
    EXPECT_EQ(RegistryRead(kValidationKey, "Site"), "0");
    EXPECT_EQ(RegistryRead(kValidationKey, "Orlanti"), "0");  // same value, other spelling
    EXPECT_EQ(RegistryRead(kValidationKey, "CWD"), "0");      // no row: kept

    // Seeding for type 1 puts Site back to 1 over the loaded 0, but does not touch a key outside
    // that type's set.
    SeedValidationSettings(1);
    EXPECT_EQ(RegistryRead(kValidationKey, "Site"), "1");
    EXPECT_EQ(RegistryRead(kValidationKey, "CWD"), "0");  // not a site-index key
}

TEST_F(ValidationSwitches, MissingOrUnreadableSwitchReadsOn)
{
    RegistryWrite(kValidationKey, "Site", "0", kRegSz);
    RegistryWrite(kValidationKey, "Soil", "x", kRegSz);
    // The name is looked up without regard to letter case: "site" finds the value written as
    // "Site".
    EXPECT_FALSE(ValidationSwitchOn("site"));
    EXPECT_TRUE(ValidationSwitchOn("Soil"));
    EXPECT_TRUE(ValidationSwitchOn("NeverWritten"));
}

TEST(CopyBuffer, CreateCopyTableLeavesOneEmptyTable)
{
    test::TestInstall install;
    gUserDatabase = install.openNewUserDatabase();
    CreateCopyTable();
    // The row gives the second CreateCopyTable() something to clear, and its 5000 characters show
    // that Value takes long text.
    gUserDatabase->execute("INSERT INTO tmpCopyTable (Include, Field, FieldName, Value) VALUES ('-1', 'a', 'b', ?)",
                           {QString(5000, 'x')});
    CreateCopyTable();
    QStringList names;
    for (const auto& f : gUserDatabase->fields("tmpCopyTable"))
        names << f.name;
    EXPECT_EQ(names, (QStringList{"Include", "Field", "FieldName", "Value"}));
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tmpCopyTable").toInt(), 0);
    // The pattern ignores case but is anchored at both ends, so a second table in another spelling
    // would be counted and a longer name would not.
    EXPECT_EQ(gUserDatabase->tableNames().filter(QRegularExpression("^tmpCopyTable$", QRegularExpression::CaseInsensitiveOption)).size(), 1);
    gUserDatabase.reset();
    CreateCopyTable();  // no database open: nothing happens
}

TEST(CopyBuffer, CopyFormRunsTheCopyRegisteredForTheFormInFront)
{
    QString ran;
    RegisterFormCopy("frmOrlanti", [&] { ran = "page1"; });
    RegisterFormCopy("frmOrlanti2", [&] { ran = "page2"; });
    // Form names are matched exactly: "FRMORLANTI" runs nothing, the same as a form without a
    // registered copy or an empty name.
    const struct { const char* form; const char* expected; } cases[] = {
        {"frmOrlanti2", "page2"}, {"frmOrlanti", "page1"}, {"frmTable", ""}, {"", ""}, {"FRMORLANTI", ""}};
    for (const auto& c : cases) {
        // Cleared on each pass, or the name left by the case before could pass for a copy that did
        // not run.
        ran.clear();
        gCurrentFormName = c.form;
        CopyCurrentForm();
        EXPECT_EQ(ran, c.expected) << c.form;
    }
    gCurrentFormName.clear();
    // The registered functions hold a reference to the local string, so they are replaced with
    // empty ones before it goes out of scope.
    RegisterFormCopy("frmOrlanti", {});
    RegisterFormCopy("frmOrlanti2", {});
}
