/*
 * Offers a plot's mensuration surveyor and measured trees for copying and pastes them into another
 * full plot. GetMensuration lists what it finds or, as the probe, stops at the first find;
 * PutMensuration gives Paste a recipe under the same keys. The tree column list is also lent out
 * through MeasuredTrees, so a change to it reaches the other callers as well.
 */
#include "copypaste/CopyMensuration.h"

#include "copypaste/CopyProtocol.h"
#include "forms/trees/MensurationForm.h"

namespace kalto::copypaste {

namespace {

const QString kSurveyorKey = QStringLiteral("MensurationSurveyor");
const QString kTreesKey = QStringLiteral("MensurationDetail");

// MensurationID only orders the insert and is not among the columns, so a copied tree does not
// carry the source tree's key.
const ChildRows kTrees{
    .table = QStringLiteral("tblMensuration"),
    .columns = {"TreeNUM", "DBH", "SlopeTop", "SlopeBottom", "SlopeDistance", "Slope", "HorizontalDistance", "Height",
                "Height2DBH", "TotalHtCalc", "AgeBH", "TreeSiteIndex", "Conks", "BlindConks", "Scars", "ForkOrCrook",
                "FrostCrack", "Mistletoe", "RottenBranch", "DeadOrBrokenTop", "CrownClass", "TreeSiteSeries",
                "DamageSeverity", "DamageType", "Suppression", "TreeSpp", "Pathogen"},
    .key = QStringLiteral("MensurationID"),
};

bool hasTrees(qint64 plotId)
{
    return PlotHasRows(QStringLiteral("SELECT 1 FROM tblMensuration WHERE PlotID = ?"), plotId);
}

}  // namespace

const ChildRows& MeasuredTrees()
{
    return kTrees;
}

bool CopyMensuration::GetMensuration(bool yesCopy)
{
    gCopyPaste.CopyFrom = kMensurationCopyKey;
    PlotForm* form = LoadedPlotForm(trees::kMensurationFormName);
    const std::optional<qint64> plot = yesCopy ? BeginCopyInEmptyWindow(PlotKind::Full, form) : CurrentPlotId(PlotKind::Full);
    ShowCopyLabel(form, kCopyingData);
    EnablePasteForm(form);
    if (!plot)
        return false;
    std::vector<CopyRow> rows;
    // The key doubles as the column name. StoredRow gives nothing when the column is null or
    // empty, and then no surveyor row is listed.
    if (auto surveyor = StoredRow(PlotKind::Full, kSurveyorKey, kSurveyorKey, QStringLiteral("Mensuration Surveyor"))) {
        if (!yesCopy)
            return true;
        rows.push_back(*surveyor);
    }
    if (hasTrees(*plot)) {
        if (!yesCopy)
            return true;
        rows.push_back(GroupRow(kTreesKey, QStringLiteral("Mensuration Detail")));
    }
    // This runs even when rows is empty, so the window then appears with no rows in it.
    if (yesCopy)
        ListInPasteWindow(rows, form);
    return false;
}

void CopyMensuration::PutMensuration()
{
    PasteRecipe recipe{.formName = trees::kMensurationFormName, .what = QStringLiteral("mensuration data")};
    // Paste shows this caption on the form while it writes the rows.
    recipe.pastingCaption = kCopyingData;
    recipe.probe = [this] { return GetMensuration(false); };
    recipe.columns[kSurveyorKey] = kSurveyorKey;
    recipe.groups[kTreesKey] = {QStringLiteral("the trees"),
                              [](qint64 target, qint64 source) { CopyChildRows(kTrees, target, source); }};
    recipe.refresh = [](PlotForm& form) {
        form.ReadGlobalRec();
        if (auto* mensuration = qobject_cast<trees::MensurationForm*>(&form))
            mensuration->LoadMensuration();
    };
    recipe.window = AfterPaste::KeepOpen;
    Paste(recipe);
}

}  // namespace kalto::copypaste
