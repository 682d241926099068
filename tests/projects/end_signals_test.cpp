// The desktop ending the program (log-out, a closed terminal, Ctrl+C) ends it
// as File > Exit does: the entry being typed is stored.
#include "forms/vegetation/VegForm.h"
#include "ManagerFixture.h"
#include "ProjectRows.h"
#include "shell/Program.h"

#include <QApplication>
#include <QTest>

#include <csignal>

using namespace kalto;
using namespace kalto::test;

namespace {

class EndSignals : public ProgramOnDatabase {
protected:
    void SetUp() override
    {
        ProgramOnDatabase::SetUp();
        path = install.newUserDatabase(QStringLiteral("ending.mdb"));
        const db::DatabasePtr db = db::Database::open(path);
        addPlot(*db, addProject(*db, QStringLiteral("North")), QStringLiteral("N1"), false);
    }
};

}  // namespace

TEST_F(EndSignals, ALogOutStoresTheEntryBeingTypedAndEndsTheProgram)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    manager->openProject(listed(manager).indexOf(QStringLiteral("North")));
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(main->cmdVeg(), Qt::LeftButton);
    veg::VegForm* veg = veg::LoadedVegForm();
    ASSERT_NE(veg, nullptr);
    typeInto(veg->txtSurveyor(), QStringLiteral("Ada"));  // no Tab: still being typed

    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(waitFor([] { return ProgramEnding(); }, QStringLiteral("the program to end")));
    EXPECT_EQ(db::Database::open(path)->scalar(QStringLiteral("SELECT VegSurveyor FROM tblPlotData")).toString(), "Ada");
}
