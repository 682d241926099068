#include "forms/site/SiteDialogCaller.h"

#include "forms/PlotForm.h"
#include "platform/db/DbError.h"
#include "platform/ui/Errors.h"
#include "projects/ProjectPlots.h"
#include "shell/Globals.h"

#include <utility>

namespace kalto::site {

namespace {

using BoxNames = std::vector<std::pair<const char*, const char*>>;

// The caller's box of each plot field, by the names its form gives them.
const BoxNames& boxNames(const QString& marker)
{
    static const BoxNames site = {
        {"Region", "Text1(28)"},          {"Zone", "Text1(25)"},
        {"SubZone", "Text1(26)"},         {"SiteSeries", "Text1(27)"},
        {"StructuralStage", "Text1(29)"}, {"SiteModifier1", "Text1(16)"},
        {"SiteModifier2", "Text1(30)"},   {"SiteSeriesSymbol", "Text1(2)"},
        {"MapUnit", "Text1(14)"},         {"MoistureRegime", "SSDBCombo1(7)"},
    };
    static const BoxNames groundInspection = {
        {"Region", "Text1(25)"},          {"Zone", "Text1(20)"},
        {"SubZone", "Text1(49)"},         {"SiteSeries", "Text1(21)"},
        {"StructuralStage", "Text1(24)"}, {"SiteModifier1", "Text1(22)"},
        {"SiteModifier2", "Text1(23)"},   {"SiteSeriesSymbol", "Text1(51)"},
        {"MapUnit", "Text1(52)"},
    };
    static const BoxNames none;
    if (marker == kSiteFormMarker)
        return site;
    if (marker == kGroundInspectionMarker)
        return groundInspection;
    return none;
}

}  // namespace

bool SiteDialogCaller::validationOn() const
{
    return lblValidation && lblValidation->text() == u"ON";
}

bool SiteDialogCaller::hasPlot() const
{
    return plots && !plots->bof() && !plots->eof();
}

QString SiteDialogCaller::plotText(const QString& field) const
{
    if (!hasPlot())
        return {};
    try {
        const QVariant value = plots->value(field);
        return value.isNull() ? QString() : value.toString();
    } catch (const db::DbError&) {
        return {};
    }
}

QString SiteDialogCaller::boxText(const QString& field) const
{
    const auto it = boxes.find(field);
    return it != boxes.end() && it->second ? it->second->property("text").toString() : QString();
}

void SiteDialogCaller::setBoxText(const QString& field, const QString& text) const
{
    const auto it = boxes.find(field);
    if (it != boxes.end() && it->second)
        it->second->setProperty("text", text);
}

SiteDialogCaller dialogCaller(const QString& marker, QWidget* window)
{
    SiteDialogCaller caller;
    caller.marker = marker;
    caller.window = window;
    if (marker == kSiteFormMarker || marker == kGroundInspectionMarker) {
        const bool full = marker == kSiteFormMarker;
        const db::RecordsetPtr& shared = full ? gFullPlots : gGroundInspectionPlots;
        if (shared && !shared->bof() && !shared->eof() && gUserDatabase) {
            try {
                caller.plots = OpenPlotRow(gUserDatabase, shared->value(QStringLiteral("PlotID")).toLongLong());
                caller.hold = std::make_shared<PlotHold>(full ? PlotKind::Full : PlotKind::GroundInspection);
            } catch (const db::DbError& e) {
                caller.plots.reset();
                ui::ShowDbError(e, QStringLiteral("The plot could not be read."));
            }
        }
    }
    if (!window)
        return caller;
    caller.lblValidation = window->findChild<QLabel*>(QStringLiteral("lblValidation"));
    for (const auto& [field, name] : boxNames(marker))
        if (auto* box = window->findChild<QWidget*>(QString::fromLatin1(name)))
            caller.boxes[QString::fromLatin1(field)] = box;
    return caller;
}

}  // namespace kalto::site
