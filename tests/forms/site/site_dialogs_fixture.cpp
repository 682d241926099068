#include "site_dialogs_fixture.h"
#include "support/ModalDialog.h"

#include "app/Wiring.h"
#include "forms/site/SiteForm.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/Ui.h"
#include "projects/ProjectPlots.h"
#include "shell/Globals.h"

#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace kalto::test {

void SiteDialogsTest::SetUp()
{
    SiteFormTest::SetUp();
    if (HasFatalFailure())
        return;
    app::ConnectSiteDialogs();
    gUserDatabase->execute(QStringLiteral(
        "UPDATE tblPlotData SET Region = 'COAST', Zone = 'CWH', SubZone = 'dm', SiteSeries = '01', "
        "SiteSeriesSymbol = 'HK', MoistureRegime = '3', QelUnitFlag = 0 WHERE PlotNumber = 'P01'"));
    for (const char* number : {"G01", "G02"})
        gUserDatabase->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, -1)"),
                               {projectId, QString::fromLatin1(number)});
    gUserDatabase->execute(QStringLiteral(
        "UPDATE tblPlotData SET Region = 'NORTHERN', Zone = 'SBS', SubZone = 'mk1', SiteSeries = '05' "
        "WHERE PlotNumber = 'G01'"));
    gGroundInspectionPlots = OpenGroundInspectionPlots(gUserDatabase, projectId);
    gGroundInspectionPlotCount = gGroundInspectionPlots->recordCount();
    ASSERT_EQ(gGroundInspectionPlotCount, 2);
    gGroundInspectionPlots->moveFirst();

    // Page 1 as it shows G01: its boxes of the classification, filled from
    // the plot, and its validation label.
    page = std::make_unique<QWidget>();
    page->setObjectName(site::kGroundInspectionMarker);
    for (int index : {25, 20, 49, 21, 24, 22, 23, 51, 52}) {
        auto* box = new QLineEdit(page.get());
        box->setObjectName(ui::controlName(QStringLiteral("Text1"), index));
    }
    pageBox(25)->setText(QStringLiteral("NORTHERN"));
    pageBox(20)->setText(QStringLiteral("SBS"));
    pageBox(49)->setText(QStringLiteral("mk1"));
    pageBox(21)->setText(QStringLiteral("05"));
    pageValidation = new QLabel(QStringLiteral("OFF"), page.get());
    pageValidation->setObjectName(QStringLiteral("lblValidation"));
}

void SiteDialogsTest::TearDown()
{
    page.reset();
    SiteFormTest::TearDown();
}

bool SiteDialogsTest::openSiteOnP01()
{
    if (!openSite())
        return false;
    return site->Text1(23)->text() == u"P01";
}

void SiteDialogsTest::tick(QCheckBox* flag)
{
    focus(flag);
    key(Qt::Key_Space);
    leaveTo(site->Text1(1));
}

site::SiteDialogCaller SiteDialogsTest::siteCaller()
{
    return site::dialogCaller(site::kSiteFormMarker, site);
}

site::SiteDialogCaller SiteDialogsTest::pageCaller()
{
    return site::dialogCaller(site::kGroundInspectionMarker, page.get());
}

QLineEdit* SiteDialogsTest::pageBox(int index)
{
    return page->findChild<QLineEdit*>(ui::controlName(QStringLiteral("Text1"), index));
}

void SiteDialogsTest::waitForLists(QDialog* dialog)
{
    QTimer* timer = dialog->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([timer] { return !timer->isActive(); }, kalto::test::kStateBoundMs));
}

void SiteDialogsTest::altKey(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
}

void SiteDialogsTest::pickRow(ui::DataCombo* combo, int row)
{
    QTest::mouseClick(combo->dropButton(), Qt::LeftButton);
    ASSERT_TRUE(combo->isDroppedDown());
    QTableView* view = combo->popup()->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    // The offscreen platform leaves the closed list active; a desktop gives
    // the activation back to the combo's window.
    QWidget* window = combo->window();
    if (QApplication::activeWindow() != window) {
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(kalto::test::activateWindow(window));
    }
}

QMap<QString, QVariant> SiteDialogsTest::row(const QString& plotNumber)
{
    QMap<QString, QVariant> out;
    const std::vector<db::Row> rows =
        gUserDatabase->query(QStringLiteral("SELECT * FROM tblPlotData WHERE PlotNumber = ?"), {plotNumber});
    if (rows.empty())
        return out;
    for (int i = 0; i < rows.front().size(); ++i)
        out.insert(rows.front().names().at(i), rows.front()[i]);
    return out;
}

QStringList SiteDialogsTest::changed(const QMap<QString, QVariant>& before, const QMap<QString, QVariant>& after)
{
    QStringList out;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const QVariant old = before.value(it.key());
        if (old.isNull() != it.value().isNull() || old.toString() != it.value().toString())
            out << it.key();
    }
    return out;
}

void SiteDialogsTest::refusePlotWrites()
{
    gUserDatabase->execute(QStringLiteral(
        "CREATE TRIGGER testRefuseWrites BEFORE UPDATE ON tblPlotData BEGIN SELECT RAISE(ABORT, 'database is locked'); END"));
}

}  // namespace kalto::test
