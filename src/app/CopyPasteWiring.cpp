#include "app/Wiring.h"

#include "copypaste/CopyMensuration.h"
#include "copypaste/CopyProtocol.h"
#include "copypaste/CopySite.h"
#include "copypaste/CopySoil.h"
#include "copypaste/CopyVegetation.h"
#include "forms/PlotForm.h"
#include "forms/site/SiteFormLayout.h"
#include "forms/soil/SoilFormLayout.h"
#include "forms/trees/MensurationForm.h"
#include "forms/vegetation/VegForm.h"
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
    RegisterFormCopy(entry.formName, [what = entry.what, copy = entry.copy] { copypaste::RunCopy(what, copy); });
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
    };
    for (const FormCopy& entry : copies)
        Register(entry);
}

}  // namespace kalto::app
