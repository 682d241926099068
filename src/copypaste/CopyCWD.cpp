/*
 * Lists a plot's coarse woody debris in the paste window and writes ticked rows into another plot.
 * Two tables drive both directions: one ties a form box to a plot column, the other names child
 * rows that travel as a group. A copy reads the boxes of the loaded form, while the probe reads
 * the stored plot, and both judge a value by the same rule. The keys in the tables link a listed
 * row to the column or group registered for it when pasting.
 */
#include "copypaste/CopyCWD.h"

#include "copypaste/CopyProtocol.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/TypedNumber.h"
#include "shell/CopyBuffer.h"

namespace kalto::copypaste {

namespace {

// When a box holds woody debris data.
enum class Holds {
    Text,        // any text
    Number,      // a number other than 0
    FullLength,  // a number other than 24, the length a transect has when none is given
};

// The key travels in the copied row, and the paste finds the column by it, so two fields must not
// share a key.
struct WoodyField {
    const char* key;
    const char* caption;
    int box;  // Text1(box); 0: the date box
    const char* column;
    Holds holds;
    bool probed;  // the azimuths alone are no reason to ask before a paste
};

// In the order the copy looks at them.
const WoodyField kFields[] = {
    {"CWDDate", "Date", 0, "CWDDate", Holds::Text, true},
    {"Surveyor", "Surveyor", 1, "CWDSurveyor", Holds::Text, true},
    {"TotalLineLengthObserved", "Total Line Length Observed", 3, "TotalLineLengthObserved", Holds::Text, true},
    {"T1LineLengthObserved1", "T1 Line Length Observed1", 4, "T1LineLengthObserved1", Holds::Number, true},
    {"T1LineLengthObserved2", "T1 Line Length Observed2", 5, "T1LineLengthObserved2", Holds::FullLength, true},
    {"T1Azimuth", "T1 Azimuth", 6, "T1Azimuth", Holds::Number, false},
    {"T2LineLengthObserved1", "T2 Line Length Observed1", 7, "T2LineLengthObserved1", Holds::Number, true},
    {"T2LineLengthObserved2", "T2 Line Length Observed2", 8, "T2LineLengthObserved2", Holds::FullLength, true},
    {"T2Azimuth", "T2 Azimuth", 9, "T2Azimuth", Holds::Number, false},
};

constexpr double kFullLength = 24;

// An empty box, or one holding no number, holds no data.
bool holdsData(const QString& text, Holds holds)
{
    if (holds == Holds::Text)
        return !text.isEmpty();
    // In a FullLength box 24 gives false while 20 and even 0 give true; in a Number box 0 gives
    // false and 24 gives true.
    const std::optional<double> number = ui::readTypedNumber(text);
    return number && *number != (holds == Holds::FullLength ? kFullLength : 0);
}

// The pieces the form's transect grids show: the wildlife form's carry "U".
ChildRows transectPieces(int transect)
{
    // For transect 1 the condition reads TransectNum = 1 AND TreeSpp <> 'U'. CopyChildRows applies
    // it to both the delete and the insert, which is what keeps the other transect's pieces in
    // place.
    return {
        .table = QStringLiteral("tblCWDList"),
        .columns = {"TreeSpp", "Diameter", "DecayClass", "Angle", "Length", "PieceNumber", "Volume", "AngleGround",
                    "HeightOfEnd", "TransectNum"},
        .key = QStringLiteral("CwdListID"),
        .condition = QStringLiteral("TransectNum = %1 AND TreeSpp <> 'U'").arg(transect),
    };
}

const ChildRows kPiles{
    .table = QStringLiteral("tblCWDPile"),
    .columns = {"PileNumber", "PileSizeLength", "PileSizeWidth", "PileSizeHeight", "PileDiameter", "PileInterSpace"},
    .key = QStringLiteral("PileID"),
};

struct WoodyGroup {
    const char* key;
    const char* caption;
    const char* description;
    ChildRows rows;
};

// The entries are built at start-up and copy kPiles, so kPiles must stay defined above this table.
const WoodyGroup kGroups[] = {
    {"CWD1", "_CWD Transect 1", "the pieces of transect 1", transectPieces(1)},
    {"CWD2", "_CWD Transect 2", "the pieces of transect 2", transectPieces(2)},
    {"Piling", "_CWD Piling", "the piles", kPiles},
};

bool hasRows(const ChildRows& rows, qint64 plotId)
{
    QString select = QStringLiteral("SELECT 1 FROM %1 WHERE PlotID = ?").arg(rows.table);
    // The parentheses keep the condition in one piece, so that one containing OR would still be
    // limited to the plot.
    if (!rows.condition.isEmpty())
        select += QStringLiteral(" AND (%1)").arg(rows.condition);
    return PlotHasRows(select, plotId);
}

QString boxText(const trees::CoarseWoodyForm* form, int box)
{
    // A form that is not loaded or a box that does not exist reads as empty text, which holdsData
    // counts as no data.
    if (!form)
        return {};
    const QLineEdit* edit = box == 0 ? static_cast<QLineEdit*>(form->MaskEdBox1()) : form->Text1(box);
    return edit ? edit->text() : QString();
}

}  // namespace

bool CopyCWD::GetCWD(bool yesCopy)
{
    CreateCopyTable();
    // This is set before the plot is looked up, so a probe and a copy that finds no plot change it
    // too.
    gCopyPaste.CopyFrom = kWoodyDebrisCopyKey;
    trees::CoarseWoodyForm* form = trees::LoadedCoarseWoodyForm();
    // Only a copy goes through BeginCopyInEmptyWindow, which empties the window and records the
    // source plot. The probe runs in the middle of a paste, which still needs that recorded plot.
    const std::optional<qint64> plot = yesCopy ? BeginCopyInEmptyWindow(PlotKind::Full, form) : CurrentPlotId(PlotKind::Full);
    ShowCopyLabel(form, kCopyingData);
    if (!plot)
        return false;

    if (!yesCopy) {
        // The plot as stored: the boxes show these columns.
        for (const WoodyField& f : kFields) {
            // PlotsOf cannot be null below, because the plot ID was just read from the same
            // recordset.
            const QVariant value = CurrentValue(PlotKind::Full, QString::fromLatin1(f.column));
            const std::optional<QString> text =
                CarriedText(value, PlotsOf(PlotKind::Full)->fieldInfo(QString::fromLatin1(f.column)));
            if (f.probed && text && holdsData(*text, f.holds))
                return true;
        }
        for (const WoodyGroup& group : kGroups)
            if (hasRows(group.rows, *plot))
                return true;
        return false;
    }

    // The rows carry what the boxes show at this moment. With no form loaded each box reads as
    // empty, and only the pieces and piles can be listed.
    std::vector<CopyRow> rows;
    for (const WoodyField& f : kFields) {
        const QString text = boxText(form, f.box);
        if (holdsData(text, f.holds))
            rows.push_back({QString::fromLatin1(f.key), QString::fromLatin1(f.caption), text});
    }
    for (const WoodyGroup& group : kGroups)
        if (hasRows(group.rows, *plot))
            rows.push_back(GroupRow(QString::fromLatin1(group.key), QString::fromLatin1(group.caption)));
    // An empty list changes nothing here: the window stays cleared and the paste button stays as
    // it was.
    ListByCaption(form, rows);
    return false;
}

void CopyCWD::PutCWD()
{
    PasteRecipe recipe{.formName = trees::kCoarseWoodyFormName, .what = QStringLiteral("woody debris data")};
    recipe.probe = [this] { return GetCWD(false); };
    for (const WoodyField& f : kFields)
        recipe.columns[QString::fromLatin1(f.key)] = QString::fromLatin1(f.column);
    for (const WoodyGroup& group : kGroups) {
        const ChildRows rows = group.rows;
        recipe.groups[QString::fromLatin1(group.key)] = {
            QString::fromLatin1(group.description),
            [rows](qint64 target, qint64 source) { CopyChildRows(rows, target, source); }};
    }
    // Paste runs this after a successful write and also after a failed one, so the form shows the
    // stored state in both cases.
    recipe.refresh = [](PlotForm& form) {
        form.ReadGlobalRec();
        if (auto* woody = qobject_cast<trees::CoarseWoodyForm*>(&form)) {
            woody->LoadCoarseWoody();
            woody->LoadCWDPile();
        }
    };
    recipe.window = AfterPaste::KeepOpen;
    Paste(recipe);
}

}  // namespace kalto::copypaste
