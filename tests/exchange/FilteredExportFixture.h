#pragma once
// "Export Kalto 5.&0" with a filter in the real program: the reporting
// window as a plot chooser on the project Beta while Alpha stays open.
#include "projects/ProjectManager.h"
#include "projects/ProjectTreeFixture.h"
#include "projects/ProjectWindows.h"
#include "reports/reports_fixture.h"
#include "support/ModalDialog.h"

#include <QListWidget>
#include <QTest>

namespace kalto::test {

class FilteredExport : public ReportsTest {
protected:
    // Beta: P1 (ZZ/01), P2 (ZZ/01, ground inspection), P3 (ZZ/02, no
    // species), P4 (YY/01), each with a row in every child table, and two
    // validation rows; Alpha, the project opened, has a plot of its own.
    void SetUp() override
    {
        ReportsTest::SetUp();
        const db::DatabasePtr db = db::Database::open(databasePath);
        const auto plot = [&](const QString& number, bool ground, const QString& zone, const QString& series, int seed,
                              qint64 project) {
            return test::addPlot(*db, project, number, ground, seed,
                                 {{"Zone", zone}, {"SubZone", QVariant()}, {"SiteSeries", series}, {"Elevation", seed}});
        };
        plot("P1", false, "ZZ", "01", 10, betaId);
        plot("P2", true, "ZZ", "01", 20, betaId);
        const qint64 p3 = plot("P3", false, "ZZ", "02", 30, betaId);
        db->execute("DELETE FROM tblVegLayer WHERE PlotID = ?", {p3});
        plot("P4", false, "YY", "01", 40, betaId);
        plot("A1", false, "AA", "01", 50, alphaId);
        addValidation(*db, betaId, "Site", 1);
        addValidation(*db, betaId, "Soil", 0);
        db->close();
    }

    // "&Project Manager" on the main window.
    frmProjectManager* manager()
    {
        frmProjectManager* pm = ProjectManagerWindow();
        if (!pm || !pm->isVisible()) {
            QTest::mouseClick(main->cmdProjectManager(), Qt::LeftButton);
            pm = ProjectManagerWindow();
        }
        EXPECT_TRUE(pm && pm->isVisible());
        return pm;
    }

    // Beta chosen with the mouse, "Export Kalto 5.&0" by its access key, Yes.
    reports::frmReportsA* exportBetaFiltered()
    {
        frmProjectManager* pm = manager();
        if (!pm) return nullptr;
        auto* list = pm->findChild<QListWidget*>("List1");
        QListWidgetItem* beta = list->findItems("Beta", Qt::MatchExactly).value(0);
        if (!beta) return nullptr;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(beta).center());
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        QApplication::setActiveWindow(main.get());
        list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list, Qt::Key_0, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.pendingAnswers() == 0 && window() && window()->isVisible(); },
                                    kalto::test::kStateBoundMs))
            << "the reporting window did not come up";
        EXPECT_EQ(script.shown().size(), 1u);
        QApplication::setActiveWindow(main.get());
        return window();
    }

    QStringList listedPlots() const
    {
        QStringList plots;
        for (int i = 0; i < window()->List1()->count(); ++i) plots << window()->List1()->item(i)->text();
        return plots;
    }
};

}  // namespace kalto::test
