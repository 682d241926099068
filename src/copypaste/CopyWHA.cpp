/*
 * Offers a plot's habitat rating list in the paste window and later puts it in place of another
 * plot's list. A copy shows one row that stands for the whole list. The paste goes through a
 * shared recipe, which ties that row's key to CopyHabitatList and uses the probe half of GetWHA.
 */
#include "copypaste/CopyWHA.h"

#include "copypaste/CopyProtocol.h"
#include "forms/wildlife/WildlifeForm.h"

namespace kalto::copypaste {

namespace {

// A row without species, use and season says nothing worth copying.
const ChildRows kHabitatList{
    .table = QStringLiteral("tblWildlifeHabitatList"),
    .columns = {"WildlifeSpecies", "HabitatUse", "Season"},
    .key = QStringLiteral("WildHabListID"),
    .sourceCondition = QStringLiteral("COALESCE(WildlifeSpecies, '') || COALESCE(HabitatUse, '') || COALESCE(Season, '') <> ''"),
};

}  // namespace

bool HasHabitatList(qint64 plotId)
{
    return PlotHasRows(QStringLiteral("SELECT 1 FROM tblWildlifeHabitatList WHERE PlotID = ?"), plotId);
}

void CopyHabitatList(qint64 target, qint64 source)
{
    CopyChildRows(kHabitatList, target, source);
}

bool CopyWHA::GetWHA(bool yesCopy)
{
    // Set in both modes, so a probe too leaves this form's key as the one PasteByCopyKey looks up.
    gCopyPaste.CopyFrom = kWildlifeCopyKey;
    wildlife::WildlifeForm* form = wildlife::LoadedWildlifeForm();
    const std::optional<qint64> plot = yesCopy ? BeginCopyInEmptyWindow(PlotKind::Full, form) : CurrentPlotId(PlotKind::Full);
    ShowCopyLabel(form, kCopyingData);
    // No current plot and an empty list end alike: nothing is listed and Paste Form is not enabled
    // here.
    if (!plot || !HasHabitatList(*plot))
        return false;
    if (!yesCopy)
        return true;
    EnablePasteForm(form);
    ListInPasteWindow({{kHabitatListKey, kHabitatListCaption, QString()}}, form);
    return false;
}

void CopyWHA::PutWHA()
{
    PasteRecipe recipe{.formName = wildlife::kWildlifeFormName, .what = QStringLiteral("habitat ratings")};
    recipe.probe = [this] { return GetWHA(false); };
    recipe.groups[kHabitatListKey] = {QStringLiteral("the habitat rating rows"), CopyHabitatList};
    recipe.refresh = [](PlotForm& form) {
        form.ReadGlobalRec();
        // The lists belong to WildlifeForm alone; for another PlotForm only the record is read
        // again.
        if (auto* wild = qobject_cast<wildlife::WildlifeForm*>(&form)) {
            wild->LoadCWDList();
            wild->LoadWildlifeList();
            wild->LoadWildlifeManage();
            wild->LoadWildlifeUse();
        }
    };
    recipe.window = AfterPaste::Unload;
    Paste(recipe);
}

}  // namespace kalto::copypaste
