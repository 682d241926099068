// Import Kalto 5.0 of a database whose schema someone else wrote: refused
// before any of it runs, naming what the program did not make, with the
// user database and the chosen file unchanged and the manager still at work;
// a saved query of the user's own is no reason to refuse.
#include "Release5Fixture.h"
#include "support/Deadline.h"
#include "support/ForeignSchema.h"

using namespace kalto;
using namespace kalto::test;

TEST_F(Release5Test, DatabasesHoldingWhatTheProgramDidNotMakeAreRefusedBeforeAnyOfItRuns)
{
    path = install.newUserDatabase("user.mdb");
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QByteArray before = fileHash(path);
    const QStringList projectsBefore = listed(manager);

    int n = 0;
    for (const bool older : {false, true}) {
        for (const ForeignPlanting& p : foreignPlantings()) {
            const std::string what = std::string(p.what) + (older ? " (5.001 layout)" : " (current layout)");
            const QString file = makeSource(QStringLiteral("hostile%1.mdb").arg(++n), [older](db::Database& db) {
                if (older) MakeOlderLayout(db);
                fillRelease5Source(db);
            });
            plantInto(file, p.sql);
            const QByteArray chosenBefore = fileHash(file);

            std::vector<ui::ShownBox> shown;
            {
                const Deadline bound("Import Kalto 5.0 of a file with " + what, kStateBoundMs);
                shown = importAnswering(manager, file, ui::vbOK);
            }
            ASSERT_EQ(shown.size(), 1u) << what;
            EXPECT_EQ(shown[0].text.toStdString(), foreignSchemaMessage(file, p.message).toStdString()) << what;
            EXPECT_EQ(fileHash(path), before) << what << ": the user database is unchanged";
            EXPECT_EQ(fileHash(file), chosenBefore) << what << ": the chosen file is unchanged";
            EXPECT_EQ(linkNamesLeft(*gUserDatabase), QStringList()) << what;
            EXPECT_EQ(listed(manager), projectsBefore) << what;
            EXPECT_TRUE(manager->isVisible() && button(manager, "cmdImportK5")->isEnabled()) << what;
        }
    }

    // The manager goes on: a sound file of the older layout imports whole,
    // the user's own saved query in it left alone.
    const QString sound = makeSource("sound.mdb", [](db::Database& db) {
        MakeOlderLayout(db);
        fillRelease5Source(db);
    });
    plantInto(sound, QStringLiteral("CREATE VIEW myquery AS SELECT * FROM tblPlotData;"));
    ui::TestScript script;
    {
        const Deadline bound("Import Kalto 5.0 of a sound file", kStateBoundMs);
        importFile(manager, sound, script);
    }
    EXPECT_TRUE(messages(script).empty());
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager WHERE ProjectName IN ('Beta', 'Gamma')").toInt(), 2);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblMensuration").toInt(), 2);
}
