// The columns of the three wildlife grids, the rating rules of the ratings
// grid and the comments behind their button columns.
#include "forms/wildlife/HabitatGrids.h"

#include "forms/GridComments.h"
#include "forms/wildlife/HabitatRatings.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Ui.h"
#include "shell/FieldChecks.h"

#include <iterator>
#include <span>

namespace kalto::wildlife {

namespace {

constexpr int kNoDropDown = -1;
constexpr int kSexDropDown = 100;

// A grid column: its field (or the name of an unbound button column), the
// caption under its group's, and how it shows and takes entries.
struct HabitatColumn {
    const char* name;
    const char* caption;
    int group;
    int dropDown = kNoDropDown;  // SSDBDropDown1(n), or kSexDropDown
    int width = 600;             // twips
    enum Kind { Shown, Hidden, Button, Distance } kind = Shown;
};

using K = HabitatColumn;

const HabitatColumn kUseColumns[] = {
    {"PlotID", "PlotID", 0, kNoDropDown, 0, K::Hidden},
    {"UseSpecies", "", 0, 0, 1000},
    {"PlotSex", "Sex", 1, kSexDropDown, 450},
    {"PlotLifeStage", "LfSt", 1, 9},
    {"PlotActivity", "Actv", 1, 7},
    {"PlotDescriptor", "Des", 1, 8},
    {"PlotNumberCount", "No.", 1, kNoDropDown, 500},
    {"PlotUseComments", "Com", 1, kNoDropDown, 0, K::Hidden},
    {"Com.", "Com", 1, kNoDropDown, 500, K::Button},
    {"EUSex1", "Sex1", 2, kSexDropDown, 500},
    {"EULifeStage1", "LfSt1", 2, 9},
    {"EUActivity1", "Actv1", 2, 7},
    {"EUDescriptor1", "Des1", 2, 8},
    {"EUNumberCount1", "No.1", 2, kNoDropDown, 500},
    {"EuSex2", "Sex2", 2, kSexDropDown, 500},
    {"EULifeStage2", "LfSt2", 2, 9},
    {"EUActivity2", "Actv2", 2, 7},
    {"EUDescriptor2", "Des2", 2, 8},
    {"EUNumberCount2", "No.2", 2, kNoDropDown, 500},
    {"EUComments", "Com", 2, kNoDropDown, 0, K::Hidden},
    {"Com..", "Com", 2, kNoDropDown, 500, K::Button},
};
const char* const kUseGroups[] = {"Species", "Inside plot", "Outside plot and inside EU"};

const HabitatColumn kManagementColumns[] = {
    {"PlotID", "PlotID", -1, kNoDropDown, 0, K::Hidden},
    {"ManagementSpecies", "Species", -1, 0, 1000},
    {"ManagementUse", "Sp.LR", -1, 2},
    {"ManagementSeason", "Season", -1, 1},
    {"ManagementFC_LR", "FC_LR", -1, 10},
    {"ManagementCapability", "Cap", -1, 3},
    {"ManagementTechniques", "Tech", -1, 11, 900},
    {"ManagementFeasibility", "Fea/Int", -1, 12, 800},
    {"ManagementComments", "Com", -1, kNoDropDown, 0, K::Hidden},
    {"Com.", "Com", -1, kNoDropDown, 500, K::Button},
};

const HabitatColumn kRatingColumns[] = {
    {"PlotID", "PlotID", 0, kNoDropDown, 0, K::Hidden},
    {"WildlifeSpecies", "", 0, 0, 1000},
    {"HabitatUse", "Sp.LR", 1, 2},
    {"Season", "Ssn", 1, 1, 500},
    {"PlotTypeFood", "FD", 2, 3, 450},
    {"PlotTypeComments", "Com", 2, kNoDropDown, 0, K::Hidden},
    {"PlotTypeSecurity", "SH", 2, 3, 450},
    {"PlotTypeThermal", "TH", 2, 3, 450},
    {"Com", "Com", 2, kNoDropDown, 500, K::Button},
    {"ContextHabitatFeature1", "Hab feat1", 3, 4, 750},
    {"ContextConfidence1", "Conf 1", 3, 6},
    {"ContextDistance1", "Dist 1", 3, kNoDropDown, 650, K::Distance},
    {"ContextFC_LR1", "FC.LR 1", 3, 10, 650},
    {"ContextImpact1", "Imp 1", 3, 5},
    {"ContextHabitatFeature2", "Hab feat2", 3, 4, 750},
    {"ContextConfidence2", "Conf 2", 3, 6},
    {"ContextDistance2", "Dist 2", 3, kNoDropDown, 650, K::Distance},
    {"ContextFC_LR2", "FC.LR 2", 3, 10, 650},
    {"ContextImpact2", "Imp 2", 3, 5},
    {"ContextFood", "FD", 3, 3, 450},
    {"ContextSecurity", "SH", 3, 3, 450},
    {"ContextThermal", "TH", 3, 3, 450},
    {"ContextSuitability", "Suit", 3, 3, 450},
    {"ContextComments", "", 3, kNoDropDown, 0, K::Hidden},
    {"Com.", "Com", 3, kNoDropDown, 500, K::Button},
};
const char* const kRatingGroups[] = {"Species", "Hab Use", "Plot Type", "Plot In Context"};

// Each comment button column with the notes it opens.
struct CommentColumn {
    HabitatGrid grid;
    const char* button;
    const char* field;
};
constexpr CommentColumn kCommentColumns[] = {
    {HabitatGrid::Ratings, "Com", "PlotTypeComments"},  {HabitatGrid::Ratings, "Com.", "ContextComments"},
    {HabitatGrid::Use, "Com.", "PlotUseComments"},      {HabitatGrid::Use, "Com..", "EUComments"},
    {HabitatGrid::Management, "Com.", "ManagementComments"},
};

// The cells a new wildlife species empties in its ratings row; its habitat
// use, season, features, life requisites and notes stay.
const char* const kSpeciesRatings[] = {
    "PlotTypeFood",       "PlotTypeSecurity", "PlotTypeThermal",   "ContextConfidence1", "ContextDistance1",
    "ContextImpact1",     "ContextConfidence2", "ContextDistance2", "ContextImpact2",     "ContextFood",
    "ContextSecurity",    "ContextThermal",   "ContextSuitability",
};

struct GridLayout {
    std::span<const HabitatColumn> columns;
    std::span<const char* const> groups;
};

GridLayout layoutOf(HabitatGrid kind)
{
    switch (kind) {
    case HabitatGrid::Use:
        return {kUseColumns, kUseGroups};
    case HabitatGrid::Management:
        return {kManagementColumns, {}};
    case HabitatGrid::Ratings:
        break;
    }
    return {kRatingColumns, kRatingGroups};
}

// The code drop-downs' column captions, by their number on the wildlife
// form. The wildlife species list holds the common name before the
// scientific one.
const char* const kDropDownCaptions[kHabitatDropDownCount][3] = {
    {"Code", "Common Name", "Scientific Name"},
    {"Code", "Description", nullptr},
    {"Code", "Activity", "Description"},
    {"Code", "Quality relative to the best in Velmora", "Suitability/Capability"},
    {"Code", "Type", "Description"},
    {"Code", "Description", nullptr},
    {"Code", "Level", "Description"},
    {"Code", "Activity", "Description"},
    {"Code", "Description", nullptr},
    {"Code", "LifeStage", "Description"},
    {"Code", "Requisites", "Description"},
    {"Code", "Description", nullptr},
    {"Code", "Description", nullptr},
    {"Class", "Range", nullptr},
    {"Decay Class", nullptr, nullptr},
};

}  // namespace

QString HabitatTable(HabitatGrid kind)
{
    switch (kind) {
    case HabitatGrid::Use:
        return QStringLiteral("tblWildlifeHabitatUse");
    case HabitatGrid::Management:
        return QStringLiteral("tblWildlifeManagement");
    case HabitatGrid::Ratings:
        break;
    }
    return QStringLiteral("tblWildlifeHabitatList");
}

QString HabitatKey(HabitatGrid kind)
{
    switch (kind) {
    case HabitatGrid::Use:
        return QStringLiteral("WildHabUseID");
    case HabitatGrid::Management:
        return QStringLiteral("WildHabManageID");
    case HabitatGrid::Ratings:
        break;
    }
    return QStringLiteral("WildHabListID");
}

void AddHabitatColumns(ui::DataGrid* grid, HabitatGrid kind, const HabitatDropDowns& dropDowns)
{
    const GridLayout layout = layoutOf(kind);
    for (const char* group : layout.groups)
        grid->addGroup(QString::fromLatin1(group));
    for (const HabitatColumn& entry : layout.columns) {
        const QString name = QString::fromLatin1(entry.name);
        const QString caption = QString::fromLatin1(entry.caption);
        ui::GridColumn* column =
            entry.kind == K::Button ? grid->addUnboundColumn(name, caption) : grid->addColumn(name, caption);
        if (entry.group >= 0)
            column->setGroup(entry.group);
        if (entry.kind == K::Hidden) {
            column->setVisible(false);
            continue;
        }
        column->setWidth(entry.width);
        if (entry.kind == K::Button)
            column->setStyle(ui::ColumnStyle::Button);
        if (entry.kind == K::Distance)
            column->setNumberFormat(QStringLiteral("##0.000"));
        ui::DropDown* dropDown = entry.dropDown == kSexDropDown ? dropDowns.sex
                                 : entry.dropDown != kNoDropDown && dropDowns.codes ? dropDowns.codes(entry.dropDown)
                                                                                  : nullptr;
        if (dropDown)
            column->setDropDown(dropDown);
    }
}

void CheckHabitatRatingEntry(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel)
{
    const ui::GridColumn* column = grid->column(col);
    if (!column)
        return;
    const QString text = column->text();
    // An emptied cell passes without any rule.
    if (text.isEmpty())
        return;
    const QString field = column->dataField();
    if (field == u"WildlifeSpecies") {
        // Another species starts its ratings afresh; the same one keeps
        // them, its code written in other letters or with blanks included
        // (codes are told apart without regard to case, as stored).
        if (!oldValue.isNull() && oldValue.toString().trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return;
        for (const char* rating : kSpeciesRatings)
            grid->column(QString::fromLatin1(rating))->setValue(QVariant());
        return;
    }
    ContextRating edited;
    if (field == u"ContextFood")
        edited = ContextRating::Food;
    else if (field == u"ContextSecurity")
        edited = ContextRating::Security;
    else if (field == u"ContextThermal")
        edited = ContextRating::Thermal;
    else if (field == u"ContextSuitability")
        edited = ContextRating::Suitability;
    else
        return;
    const auto cell = [grid](const char* name) { return RatingOf(grid->column(QString::fromLatin1(name))->text()); };
    const ContextRatings row{cell("ContextFood"), cell("ContextSecurity"), cell("ContextThermal"), cell("ContextSuitability")};
    const RatingVerdict verdict = CheckContextRating(edited, row);
    if (!verdict.refusal.isEmpty()) {
        ui::MsgBox(verdict.refusal, ui::vbOKOnly | ui::vbCritical, kInvalidDataEntryTitle);
        cancel = true;
        return;
    }
    if (verdict.suitabilityIsSix)
        grid->column(QStringLiteral("ContextSuitability"))->setValue(QStringLiteral("6"));
}

void EditHabitatComment(QWidget* form, ui::DataGrid* grid, HabitatGrid kind, int col)
{
    const ui::GridColumn* button = grid->column(col);
    if (!button)
        return;
    for (const CommentColumn& c : kCommentColumns) {
        if (c.grid == kind && button->name() == QLatin1String(c.button)) {
            EditGridComment(form, grid, QString::fromLatin1(c.field), button->name());
            return;
        }
    }
}

void ShowHabitatCommentFlags(ui::DataGrid* grid, HabitatGrid kind)
{
    for (const CommentColumn& c : kCommentColumns)
        if (c.grid == kind)
            ShowGridCommentFlag(grid, QString::fromLatin1(c.field), QString::fromLatin1(c.button));
}

ui::DropDown* MakeHabitatDropDown(QObject* parent, int number, int objectIndex)
{
    auto* dropDown = new ui::DropDown(parent);
    dropDown->setObjectName(ui::controlName(QStringLiteral("SSDBDropDown1"), objectIndex));
    QStringList captions;
    for (const char* caption : kDropDownCaptions[number])
        if (caption)
            captions << QString::fromLatin1(caption);
    dropDown->setColumns(captions);
    dropDown->setValueColumn(0);
    dropDown->setColumnWidth(0, 900);
    for (int c = 1; c < captions.size(); ++c)
        dropDown->setColumnWidth(c, 3000);
    return dropDown;
}

ui::DropDown* MakeSexDropDown(QObject* parent)
{
    auto* sex = new ui::DropDown(parent);
    sex->setObjectName(QStringLiteral("ddwnSex"));
    sex->setColumns({QStringLiteral("Type")});
    sex->setValueColumn(0);
    for (const char* code : {"F", "M", "U", ""})
        sex->addItem(QString::fromLatin1(code));
    return sex;
}

}  // namespace kalto::wildlife
