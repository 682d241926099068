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

TEST_F(EndSignals, EachEndingSignalStoresTheEntryBeingTypedAndEndsTheProgram)
{
    const struct {
        int signal;
        const char* name;
        const char* typed;
    } cases[] = {{SIGTERM, "SIGTERM", "Ada"}, {SIGHUP, "SIGHUP", "Bea"}, {SIGINT, "SIGINT", "Cleo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmProjectManager* manager = startOnDatabase();
        ASSERT_NE(manager, nullptr);
        manager->openProject(listed(manager).indexOf(QStringLiteral("North")));
        QApplication::setActiveWindow(main.get());
        QTest::mouseClick(main->cmdVeg(), Qt::LeftButton);
        veg::VegForm* veg = veg::LoadedVegForm();
        ASSERT_NE(veg, nullptr);
        typeInto(veg->txtSurveyor(), QString::fromLatin1(c.typed));  // no Tab: still being typed

        ASSERT_EQ(std::raise(c.signal), 0);
        EXPECT_TRUE(waitFor([] { return ProgramEnding(); }, QStringLiteral("the program to end")));
        EXPECT_EQ(db::Database::open(path)->scalar(QStringLiteral("SELECT VegSurveyor FROM tblPlotData")).toString(),
                  QString::fromLatin1(c.typed));
        main.reset();
        ResetShellState();
        gProjectManagerHook = [this](ProjectManagerRequest r) { managerRequests.push_back(r); };
    }
}
