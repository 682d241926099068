#include "app/Wiring.h"

#include "copypaste/CopyCWD.h"
#include "copypaste/CopyMensuration.h"
#include "copypaste/CopyOrlanti.h"
#include "copypaste/CopyOrlanti2.h"
#include "copypaste/CopyProtocol.h"
#include "copypaste/CopySite.h"
#include "copypaste/CopySoil.h"
#include "copypaste/CopyTree.h"
#include "copypaste/CopyVegetation.h"
#include "copypaste/CopyWHA.h"
#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionLayout.h"
#include "forms/site/SiteFormLayout.h"
#include "forms/soil/SoilFormLayout.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/MensurationForm.h"
#include "forms/trees/TreeAttributesForm.h"
#include "forms/vegetation/VegForm.h"
#include "forms/wildlife/WildlifeForm.h"
#include "shell/CopyBuffer.h"

#include <functional>

namespace kalto::app {

namespace {

// One form's copy class: its "Copy Form" (the form's button and the Edit
// popup, by the form's name) and its paste (the form's "Paste Form", and
// the paste window's "Paste" by the copy key).
struct FormCopy {
    QString formName;
    QString copyKey;
    QString what;  // named when the copy fails: "site form"
    std::function<void()> copy;
    std::function<void()> paste;
};

void Register(const FormCopy& entry)
{
    RegisterFormCopy(entry.formName, [name = entry.formName, what = entry.what, copy = entry.copy] {
        copypaste::RunCopy(name, what, copy);
    });
    RegisterFormPaste(entry.formName, entry.paste);
    copypaste::RegisterPaste(entry.copyKey, entry.paste);
}

}  // namespace

void ConnectCopyPasteWindows(MdiForm&)
{
    using namespace copypaste;
    const FormCopy copies[] = {
        {site::kSiteFormName, kSiteCopyKey, QStringLiteral("site form"), [] { CopySite().GetSite(true); },
         [] { CopySite().PutSite(); }},
        {soil::kSoilFormName, kSoilCopyKey, QStringLiteral("soil form"), [] { CopySoil().GetSoil(true); },
         [] { CopySoil().PutSoil(); }},
        {trees::kMensurationFormName, kMensurationCopyKey, QStringLiteral("mensuration form"),
         [] { CopyMensuration().GetMensuration(true); }, [] { CopyMensuration().PutMensuration(); }},
        {veg::kVegFormName, kVegetationCopyKey, QStringLiteral("vegetation form"),
         [] { CopyVegetation().GetVegetation(true); }, [] { CopyVegetation().PutVegetation(); }},
        {trees::kCoarseWoodyFormName, kWoodyDebrisCopyKey, QStringLiteral("woody debris form"),
         [] { CopyCWD().GetCWD(true); }, [] { CopyCWD().PutCWD(); }},
        {trees::kTreeAttributesFormName, kTreeCopyKey, QStringLiteral("tree attributes form"),
         [] { CopyTree().GetTree(true); }, [] { CopyTree().PutTree(); }},
        {wildlife::kWildlifeFormName, kWildlifeCopyKey, QStringLiteral("wildlife habitat form"),
         [] { CopyWHA().GetWHA(true); }, [] { CopyWHA().PutWHA(); }},
        {gif::kPage1Name, kGroundInspection1CopyKey, QStringLiteral("ground inspection form"),
         [] { CopyOrlanti().GetOrlanti1(true); }, [] { CopyOrlanti().PutOrlanti1(); }},
        {gif::kPage2Name, kGroundInspection2CopyKey, QStringLiteral("ground inspection page 2"),
         [] { CopyOrlanti2().GetOrlanti2(true); }, [] { CopyOrlanti2().PutOrlanti2(); }},
    };
    for (const FormCopy& entry : copies)
        Register(entry);
}

}  // namespace kalto::app
