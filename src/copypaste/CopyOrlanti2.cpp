/*
 * Offers the habitat rating list and the measured trees of a ground inspection plot as two group
 * rows, and pastes them into another such plot. Neither row carries data of its own: the paste
 * finds the copy function by the row's key and reads the source plot then. The tree columns come
 * from the mensuration copy, so both pastes carry the same ones.
 */
#include "copypaste/CopyOrlanti2.h"

#include "copypaste/CopyMensuration.h"
#include "copypaste/CopyProtocol.h"
#include "copypaste/CopyWHA.h"
#include "forms/groundinspection/GroundInspectionPage2.h"
#include "forms/groundinspection/GroundInspectionLayout.h"

namespace kalto::copypaste {

namespace {

const QString kTreesKey = QStringLiteral("Mensuration");

bool hasTrees(qint64 plotId)
{
    return PlotHasRows(QStringLiteral("SELECT 1 FROM tblMensuration WHERE PlotID = ?"), plotId);
}

// The page's trees arrive last key first.
void copyTrees(qint64 target, qint64 source)
{
    // MeasuredTrees returns a reference to a shared constant. Setting the order on a copy leaves
    // the mensuration form's own paste ascending.
    ChildRows trees = MeasuredTrees();
    trees.descending = true;
    CopyChildRows(trees, target, source);
}

}  // namespace

bool CopyOrlanti2::GetOrlanti2(bool yesCopy)
{
    gCopyPaste.CopyFrom = kGroundInspection2CopyKey;
    PlotForm* page = LoadedPlotForm(gif::kPage2Name);
    const std::optional<qint64> plot =
        yesCopy ? BeginCopyInEmptyWindow(PlotKind::GroundInspection, page) : CurrentPlotId(PlotKind::GroundInspection);
    ShowCopyLabel(page, kCopyingData);
    // The probe must not enable the button, since it also runs while a paste is under way.
    if (yesCopy)
        EnablePasteForm(page);
    if (!plot)
        return false;

    std::vector<CopyRow> rows;
    if (HasHabitatList(*plot)) {
        if (!yesCopy)
            return true;
        // The empty value does no harm, because Paste never reads the value of a group row.
        rows.push_back({kHabitatListKey, kHabitatListCaption, QString()});
    }
    if (hasTrees(*plot)) {
        if (!yesCopy)
            return true;
        rows.push_back({kTreesKey, QStringLiteral("Copy contents of Mensuration"), QString()});
    }
    if (yesCopy)
        ListInPasteWindow(rows, page);
    return false;
}

void CopyOrlanti2::PutOrlanti2()
{
    // The recipe names no columns, so the paste changes only child rows and sets no value in the
    // plot row itself.
    PasteRecipe recipe{.formName = gif::kPage2Name,
                   .kind = PlotKind::GroundInspection,
                   .what = QStringLiteral("ground inspection page 2 data")};
    recipe.probe = [this] { return GetOrlanti2(false); };
    recipe.groups[kHabitatListKey] = {QStringLiteral("the habitat rating rows"), CopyHabitatList};
    recipe.groups[kTreesKey] = {QStringLiteral("the trees"), copyTrees};
    recipe.refresh = [](PlotForm& form) {
        form.ReadGlobalRec();
        if (auto* page = qobject_cast<gif::GroundInspectionPage2*>(&form))
            page->LoadGrids();
    };
    recipe.window = AfterPaste::Hide;
    Paste(recipe);
}

}  // namespace kalto::copypaste
