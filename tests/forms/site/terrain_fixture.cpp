#include "terrain_fixture.h"
#include "support/ModalDialog.h"

#include "app/Wiring.h"
#include "platform/ui/DataCombo.h"
#include "projects/ProjectPlots.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QToolButton>
#include <QTest>

namespace kalto::test {

namespace {

PlotFormDefinition pageDefinition()
{
    PlotFormDefinition d;
    d.formName = QStringLiteral("frmORLANTI");
    d.formKey = QStringLiteral("GroundInspection");
    d.kind = PlotKind::GroundInspection;
    d.disablesUtilities = false;
    d.switchButtons = false;
    return d;
}

PlotFormDefinition soilDefinition()
{
    PlotFormDefinition d = soilLikeDefinition();
    d.firstField.clear();
    d.notesField.clear();
    return d;
}

}  // namespace

TerrainOpenerForm::TerrainOpenerForm(const PlotFormDefinition& definition, site::TerrainCaller caller)
    : PlotForm(definition)
{
    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(0, 60, 800, 900);
    for (int i = 0; i < 3; ++i) {
        auto* box = new QLineEdit(Frame1);
        box->setObjectName(ui::controlName(QStringLiteral("txtTerrain"), i));
        box->setReadOnly(true);
        box->setGeometry(20, 20 + i * 40, 300, 28);
        txtTerrain[size_t(i)] = box;
    }
    cmdBuildTerrain = addButton(QStringLiteral("cmdBuildTerrain"), QStringLiteral("&Build Terrain"));
    cmdBuildTerrain->setGeometry(360, 80, 160, 30);
    connectAction(cmdBuildTerrain, [this, caller] {
        site::OpenTerrainBuilder(caller, txtPlotID()->text().toLongLong());
    });
    resize(900, 700);
}

void TerrainOpenerForm::readOwnFields(bool hasRow)
{
    const char* columns[3] = {"TerrainSurficial", "TerrainUnderlying", "TerrainProcess"};
    for (int i = 0; i < 3; ++i)
        txtTerrain[size_t(i)]->setText(hasRow ? plots()->value(QString::fromLatin1(columns[i])).toString() : QString());
}

void TerrainTest::SetUp()
{
    FrameTest::SetUp();
    if (HasFatalFailure())
        return;
    for (const char* number : {"G01", "G02", "G03"})
        gUserDatabase->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, -1)",
                               {projectId, QString::fromLatin1(number)});
    gGroundInspectionPlots = OpenGroundInspectionPlots(gUserDatabase, projectId);
    gGroundInspectionPlotCount = gGroundInspectionPlots->recordCount();
    ASSERT_EQ(gGroundInspectionPlotCount, 3);
    RegisterPlotForm(QStringLiteral("frmSoil"),
                     [] { return new TerrainOpenerForm(soilDefinition(), site::TerrainCaller::FullPlot); });
    RegisterPlotForm(QStringLiteral("frmORLANTI"),
                     [] { return new TerrainOpenerForm(pageDefinition(), site::TerrainCaller::GroundInspection); });
    app::ConnectTerrainWindows(*main);
}

void TerrainTest::TearDown()
{
    if (site::TerrainBuilder* b = site::LoadedTerrainBuilder())
        b->unload();
    if (PlotForm* f = LoadedPlotForm(QStringLiteral("frmORLANTI")))
        delete (f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f);
    UnregisterPlotForm(QStringLiteral("frmORLANTI"));
    site::terrainOpener(site::TerrainCaller::FullPlot) = {};
    site::terrainOpener(site::TerrainCaller::GroundInspection) = {};
    gGroundInspectionFrameTop = 0;
    FrameTest::TearDown();
}

site::TerrainBuilder* TerrainTest::openFrom(const QString& formName, const db::RecordsetPtr& plots,
                                            const QString& plotNumber)
{
    EXPECT_TRUE(plots->findFirst(QStringLiteral("PlotNumber = ?"), {plotNumber}));
    EXPECT_TRUE(OpenPlotForm(formName));
    auto* opener = qobject_cast<TerrainOpenerForm*>(LoadedPlotForm(formName));
    if (!opener)
        return nullptr;
    EXPECT_EQ(opener->txtPlotID()->text().toLongLong(), plotId(plotNumber));
    click(opener->cmdBuildTerrain);
    builder = site::LoadedTerrainBuilder();
    if (builder) {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !builder || !builder->Timer1()->isActive(); }, kalto::test::kStateBoundMs));
    }
    return builder;
}

site::TerrainBuilder* TerrainTest::openFromSoil(const QString& plotNumber)
{
    return openFrom(QStringLiteral("frmSoil"), gFullPlots, plotNumber);
}

site::TerrainBuilder* TerrainTest::openFromPage(const QString& plotNumber)
{
    return openFrom(QStringLiteral("frmORLANTI"), gGroundInspectionPlots, plotNumber);
}

TerrainOpenerForm* TerrainTest::soilForm() const
{
    return qobject_cast<TerrainOpenerForm*>(LoadedPlotForm(QStringLiteral("frmSoil")));
}

TerrainOpenerForm* TerrainTest::page() const
{
    return qobject_cast<TerrainOpenerForm*>(LoadedPlotForm(QStringLiteral("frmORLANTI")));
}

void TerrainTest::pick(ui::DataCombo* combo, const QString& code)
{
    const int index = combo->list().find(code);
    ASSERT_GE(index, 0) << code.toStdString() << " is not in the list";
    focus(combo);
    QTest::mouseClick(combo->dropButton(), Qt::LeftButton);
    ASSERT_TRUE(combo->isDroppedDown());
    QTableView* view = combo->popup()->view();
    view->scrollTo(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(index, 0)).center());
    ASSERT_EQ(combo->text(), code);
}

QStringList TerrainTest::codes(const ui::DataCombo* combo)
{
    QStringList out;
    for (int r = 0; r < combo->rows(); ++r)
        out << combo->list().cell(r, 0);
    return out;
}

void TerrainTest::clickCheck(QCheckBox* box)
{
    focus(box);
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

void TerrainTest::accessKey(QWidget* window, char letter)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                    Qt::Key(Qt::Key_A + (letter - 'a')), Qt::AltModifier);
}

QVariantMap TerrainTest::row(const QString& plotNumber)
{
    QVariantMap out;
    const auto rows = gUserDatabase->query(QStringLiteral("SELECT * FROM tblPlotData WHERE PlotNumber = ?"), {plotNumber});
    if (rows.empty())
        return out;
    for (int i = 0; i < rows.front().size(); ++i)
        out[rows.front().names()[i]] = rows.front()[i];
    return out;
}

}  // namespace kalto::test
