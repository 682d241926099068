// A database that lacks the table of validation switches: opening it says
// so, a project of it is validated on every form whatever an earlier project
// left in the registry, and leaving the program reports no failure.
#include "ManagerFixture.h"
#include "ProjectTreeFixture.h"
#include "platform/registry/Registry.h"
#include "shell/ValidationSwitches.h"

#include <QListWidget>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

class MissingSwitches : public ProgramOnDatabase {};

}  // namespace

TEST_F(MissingSwitches, OpeningSaysSoAndEveryFormIsValidated)
{
    path = install.newUserDatabase(QStringLiteral("noswitches.mdb"));
    {
        const db::DatabasePtr db = db::Database::open(path);
        addPlot(*db, addProject(*db, "Plots"), "P1", false, 10);
        db->execute("DROP TABLE tblValidation");
        db->close();
    }
    // Left by a project of another database.
    registry::RegistryWrite(registry::kValidationKey, QStringLiteral("Site"), QStringLiteral("0"), registry::kRegSz);

    MdiForm& w = start();
    letTimerRun();
    {
        ui::TestScript script;
        script.answerFile(path).answerMsgBox(ui::vbOK);
        w.mnuOpenDatabase()->trigger();
        ASSERT_EQ(script.shown().size(), 2u);
        const QString text = script.shown()[1].text;
        EXPECT_TRUE(text.contains(QStringLiteral("no table of validation switches (tblValidation)"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("validation stays ON"))) << text.toStdString();
    }
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_TRUE(manager && manager->isVisible());
    auto* list = manager->findChild<QListWidget*>("List1");
    ASSERT_EQ(list->count(), 1);
    const QPoint entry = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
    ASSERT_NE(gCurrentProjectID, 0) << "the project opened";
    for (const QString& key : ValidationFormKeys(0))
        EXPECT_TRUE(ValidationSwitchOn(key)) << key.toStdString();

    ui::TestScript quiet;
    w.mnuExit()->trigger();
    EXPECT_TRUE(quiet.shown().empty()) << "leaving has nothing to report";
}
