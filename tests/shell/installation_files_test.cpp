// The installation's files found by name, whatever folder and letter case
// the name is given with.
#include "shell/Globals.h"
#include "shell/InstallationFiles.h"
#include "support/TestInstall.h"

#include <gtest/gtest.h>

using namespace kalto;

TEST(InstallationFiles, AreFoundWhateverTheirNamesLetterCase)
{
    test::TestInstall install;
    const QString previous = gInstallFolder;
    gInstallFolder = install.folder();
    const QString system = install.systemFolder();
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        {"template.mdb", system + "template.mdb"},
        {"\\System\\Template.mdb", system + "template.mdb"},
        {"TEMPLATE3.MDB", system + "Template3.mdb"},
        {"system/Template4.mdb", system + "Template4.mdb"},
        {"blank.xls", system + "blank.xls"},  // missing: the name as given
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstallationFile(QLatin1String(c.name)), c.path) << c.name;
    gInstallFolder = previous;
}
