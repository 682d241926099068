/*
 * Copies the stored tree attributes of a plot, and its wildlife trees as one marker row, to the
 * paste window and pastes them into the current plot. GetTree runs one path for copy and probe:
 * the copy collects each value it finds, the probe returns true at the first. PutTree hands the
 * same fields and the tree table to the shared paste, which calls the probe before it writes.
 */
#include "copypaste/CopyTree.h"

#include "copypaste/CopyProtocol.h"
#include "forms/trees/TreeAttributesForm.h"
#include "shell/CopyBuffer.h"

namespace kalto::copypaste {

namespace {

struct TreeField {
    const char* column;  // also the key
    const char* caption;
    bool zeroIsData;  // a stored 0 counts as a value
};

// In the order the copy looks at them. A plot size or minimum diameter of 0
// is what a plot shows that has none.
const TreeField kFields[] = {
    {"TreeAttributesDate", "Date", true},
    {"TreeAttributesWildlifeSurveyor", "Surveyor", true},
    {"BasalAreaFactor", "Basal Area Factor", true},
    {"WildlifeTreeArea", "Wildlife Tree Area", false},
    {"WildlifeTreeMinDBH", "Wildlife Tree Min DBH", false},
};

const QString kTreesKey = QStringLiteral("Grid");

const ChildRows kTrees{
    .table = QStringLiteral("tblTreeAttributesWildlife"),
    .columns = {"TreeNum", "TreeSpp", "StandingFallen", "DBH", "MeasuredOrEstimatedDBH", "RemainingBark", "TopPercent",
                "BottomPercent", "BottomPosition", "SlopeDistance", "TreeLength", "CrownClass", "Ht2LiveCrown",
                "Appearance", "CrownCondition", "BarkRetention", "WoodCondition", "LichenLoading", "WildLifeUse"},
    .key = QStringLiteral("TreeAttID"),
};

// Returns none for a column without a value, and for a 0 where zeroIsData is false. A stored 0 is
// thus listed for BasalAreaFactor but dropped for WildlifeTreeArea. The test uses the stored value
// as a number, so a value that does not convert to one is kept.
std::optional<CopyRow> fieldRow(const TreeField& f)
{
    const QString column = QString::fromLatin1(f.column);
    std::optional<CopyRow> row = StoredRow(PlotKind::Full, column, column, QString::fromLatin1(f.caption));
    if (row && !f.zeroIsData) {
        bool number = false;
        const double value = CurrentValue(PlotKind::Full, column).toDouble(&number);
        if (number && value == 0)
            return std::nullopt;
    }
    return row;
}

bool hasTrees(qint64 plotId)
{
    return PlotHasRows(QStringLiteral("SELECT 1 FROM tblTreeAttributesWildlife WHERE PlotID = ?"), plotId);
}

}  // namespace

bool CopyTree::GetTree(bool yesCopy)
{
    CreateCopyTable();
    gCopyPaste.CopyFrom = kTreeCopyKey;
    PlotForm* form = LoadedPlotForm(trees::kTreeAttributesFormName);
    // The probe runs in the middle of a paste, so it only reads the PlotID. Beginning a copy there
    // would empty the window of the rows about to be pasted and record the target as the plot
    // copied.
    const std::optional<qint64> plot = yesCopy ? BeginCopyInEmptyWindow(PlotKind::Full, form) : CurrentPlotId(PlotKind::Full);
    ShowCopyLabel(form, kCopyingData);
    if (!plot)
        return false;

    std::vector<CopyRow> rows;
    for (const TreeField& f : kFields) {
        if (std::optional<CopyRow> row = fieldRow(f)) {
            if (!yesCopy)
                return true;
            rows.push_back(*row);
        }
    }
    if (hasTrees(*plot)) {
        if (!yesCopy)
            return true;
        rows.push_back(GroupRow(kTreesKey, QStringLiteral("_Grid")));
    }
    // A probe that found nothing gets here too, with rows still empty; ListByCaption then does
    // nothing, and the false below is the probe's answer.
    ListByCaption(form, rows);
    return false;
}

void CopyTree::PutTree()
{
    PasteRecipe recipe{.formName = trees::kTreeAttributesFormName, .what = QStringLiteral("tree attributes")};
    recipe.probe = [this] { return GetTree(false); };
    for (const TreeField& f : kFields)
        recipe.columns[QString::fromLatin1(f.column)] = QString::fromLatin1(f.column);
    recipe.groups[kTreesKey] = {QStringLiteral("the wildlife trees"),
                              [](qint64 target, qint64 source) { CopyChildRows(kTrees, target, source); }};
    recipe.refresh = [](PlotForm& form) {
        form.ReadGlobalRec();
        if (auto* wildlifeTrees = qobject_cast<trees::TreeAttributesForm*>(&form))
            wildlifeTrees->LoadWildlife();
    };
    recipe.window = AfterPaste::Hide;
    Paste(recipe);
}

}  // namespace kalto::copypaste
