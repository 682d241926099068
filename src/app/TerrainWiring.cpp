#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "forms/site/TerrainBuilder.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"

#include <QLineEdit>

namespace kalto::app {

namespace {

// The plot a form shows now, as it is loaded now.
std::function<qint64()> shownPlotOf(const QString& formName)
{
    return [formName]() -> qint64 {
        PlotForm* form = LoadedPlotForm(formName);
        return form ? form->txtPlotID()->text().toLongLong() : 0;
    };
}

// The opener's boxes txtTerrain(0) to (2), found by name in the form as it
// is loaded now (a form is made afresh after it was unloaded).
std::function<QLineEdit*(int)> stringBoxesOf(const QString& formName)
{
    return [formName](int index) -> QLineEdit* {
        PlotForm* form = LoadedPlotForm(formName);
        return form ? form->findChild<QLineEdit*>(ui::controlName(QStringLiteral("txtTerrain"), index)) : nullptr;
    };
}

QWidget* groundInspectionFrame()
{
    PlotForm* page = LoadedPlotForm(QString::fromLatin1(kGroundInspectionPage1));
    return page ? page->findChild<QWidget*>(QStringLiteral("Frame1")) : nullptr;
}

}  // namespace

void ConnectTerrainWindows(MdiForm&)
{
    using site::TerrainCaller;

    // The soil form hides while the builder is up and is shown again (and
    // so refilled) when it closes.
    site::TerrainOpener& soil = site::terrainOpener(TerrainCaller::FullPlot);
    soil.stringBox = stringBoxesOf(QString::fromLatin1(kSoilForm));
    soil.shownPlot = shownPlotOf(QString::fromLatin1(kSoilForm));
    soil.leave = [] {
        if (PlotForm* form = LoadedPlotForm(QString::fromLatin1(kSoilForm)))
            form->hideForm();
    };
    soil.comeBack = [] {
        if (PlotForm* form = LoadedPlotForm(QString::fromLatin1(kSoilForm)))
            form->showForm();
    };

    // Page 1 of the ground inspection form stays under the builder and gets
    // its scroll position back.
    site::TerrainOpener& page = site::terrainOpener(TerrainCaller::GroundInspection);
    page.stringBox = stringBoxesOf(QString::fromLatin1(kGroundInspectionPage1));
    page.shownPlot = shownPlotOf(QString::fromLatin1(kGroundInspectionPage1));
    page.leave = [] {
        if (QWidget* frame = groundInspectionFrame())
            gGroundInspectionFrameTop = frame->y();
    };
    page.comeBack = [] {
        if (QWidget* frame = groundInspectionFrame())
            frame->move(frame->x(), gGroundInspectionFrameTop);
    };
}

}  // namespace kalto::app
