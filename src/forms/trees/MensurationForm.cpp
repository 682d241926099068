#include "forms/trees/MensurationForm.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"
#include "shell/CodeLists.h"
#include "shell/FieldChecks.h"

#include <QLabel>
#include <QLineEdit>

namespace kalto::trees {

namespace {

constexpr int kSurveyorLimit = 30;

PlotFormDefinition mensurationDefinition()
{
    return PlotFormDefinition{
        .formName = kMensurationFormName,
        .formKey = QStringLiteral("Mensuration"),
        .firstField = QStringLiteral("txtMenSurveyor"),
        .notesField = QStringLiteral("MensurationComments"),
        .width = TreeGridForm::kDesignWidth,
        .height = TreeGridForm::kDesignHeight,
        .keyedFirst = {QStringLiteral("txtMenSurveyor")},
    };
}

using K = CellKind;

const std::vector<TreeColumn>& mensurationColumns()
{
    static const std::vector<TreeColumn> columns = {
        {"Tree", "PlotID", "PlotID", K::Whole, 450, "", true},
        {"Tree", "NUM", "TreeNUM", K::Whole, 450, "", false, true},
        {"Species", "", "TreeSpp", K::Code, 720, "", false, false, 0},
        {"DBH", "", "DBH", K::Decimal, 540},
        {"Height Calculations", "Top", "SlopeTop", K::Decimal, 480},
        {"Height Calculations", "Bot", "SlopeBottom", K::Decimal, 480},
        {"Height Calculations", "SD", "SlopeDistance", K::Decimal, 480},
        {"Height Calculations", "SL.", "Slope", K::Decimal, 480},
        {"Height Calculations", "HD", "HorizontalDistance", K::Decimal, 660, "##0.000"},
        {"Height Calculations", "HT.", "Height", K::Decimal, 540},
        {"Ht. to", "DBH", "Height2DBH", K::Decimal, 540},
        {"Total", "HT.", "TotalHtCalc", K::Decimal, 540},
        {"BH", "Age", "AgeBH", K::Whole, 480},
        {"SI", "", "TreeSiteIndex", K::Decimal, 480},
        {"Sup.", "", "Suppression", K::Text, 480},
        {"Conk", "", "Conks", K::Code, 480, "", false, false, 5},
        {"Bl.", "", "BlindConks", K::Code, 420, "", false, false, 5},
        {"Scar", "", "Scars", K::Code, 480, "", false, false, 5},
        {"F. or C.", "", "ForkOrCrook", K::Code, 480, "", false, false, 5},
        {"F. Crack", "", "FrostCrack", K::Code, 480, "", false, false, 5},
        {"Mistle", "", "Mistletoe", K::Code, 480, "", false, false, 5},
        {"R. Bran", "", "RottenBranch", K::Code, 480, "", false, false, 5},
        {"D. or B.", "", "DeadOrBrokenTop", K::Code, 480, "", false, false, 5},
        {"Damage", "Type", "DamageType", K::Code, 480, "", false, false, 8},
        {"Damage", "Sev.", "DamageSeverity", K::Code, 480, "", false, false, 6},
        {"Site", "Series", "TreeSiteSeries", K::Text, 540},
        {"Summary", "Data", "SummaryDataFlag", K::YesNo, 540},
    };
    return columns;
}

const std::vector<TreeDropDown>& mensurationDropDowns()
{
    static const std::vector<TreeDropDown> dropDowns = {
        {0, {QStringLiteral("Tree Spp Code"), QStringLiteral("Scientific Name"), QStringLiteral("Common Name")},
         &gListTreeSpecies, QStringLiteral("\t(Blank)\t(Blank)"), {}},
        {5, {QStringLiteral("Code"), QStringLiteral("Defect occurance on tree")}, &gListDefectOccurrence,
         QStringLiteral("\t(blank)"), {}},
        {6, {QStringLiteral("Code"), QStringLiteral("Description")}, &gListDamageSeverity, QStringLiteral("\t(blank)"), {}},
        {8, {QStringLiteral("Code"), QStringLiteral("Description")}, &gListDamageType, QStringLiteral("\t(blank)"), {}},
    };
    return dropDowns;
}

TreeGridDefinition mensurationGrid()
{
    TreeGridDefinition g;
    g.table = QStringLiteral("tblMensuration");
    g.sql = QStringLiteral(
        "SELECT tblMensuration.* FROM tblPlotData INNER JOIN tblMensuration ON tblPlotData.PlotID = tblMensuration.PlotID "
        "WHERE tblMensuration.PlotID = ? ORDER BY TreeNUM");
    g.numberColumn = QStringLiteral("TreeNUM");
    g.caption = QStringLiteral("Mensuration");
    g.loadFailure = QStringLiteral("The trees of the plot could not be read.");
    g.columns = &mensurationColumns();
    g.dropDowns = &mensurationDropDowns();
    g.topBandHeight = 600;
    return g;
}

}  // namespace

MensurationForm::MensurationForm() : TreeGridForm(mensurationDefinition(), mensurationGrid())
{
    setWindowTitle(QStringLiteral("Mensuration"));

    m_surveyor = new QLineEdit(this);
    m_surveyor->setObjectName(QStringLiteral("txtMenSurveyor"));
    ui::setTag(m_surveyor, QStringLiteral("MensurationSurveyor"));
    addField(m_surveyor);
    // Its own length rule speaks before the field's.
    checkOwnRuleFirst(m_surveyor);
    ui::selectAllOnFocus(m_surveyor);

    QLabel* surveyor = addCaption(QStringLiteral("Label2"), QStringLiteral("Mensuration Surveyor "), m_surveyor);
    QLabel* plotNumber = addCaption(QStringLiteral("Label3"), QStringLiteral("Plot Number "), txtPlotNumber());
    place(surveyor, 120, 165, 1890, 285);
    place(m_surveyor, 2040, 120, 3300, 375);
    place(plotNumber, 5580, 165, 1140, 285);
    place(txtPlotNumber(), 6750, 120, 1440, 375);
}

MensurationForm::~MensurationForm() = default;

bool MensurationForm::checkEntry(QWidget* control)
{
    if (control == m_surveyor && m_surveyor->text().size() > kSurveyorLimit) {
        ui::MsgBox(kSurveyorTooLong, ui::vbOKOnly | ui::vbCritical, kInvalidDataEntryTitle);
        return false;
    }
    return true;
}

void MensurationForm::treeCellUpdate(ui::GridColumn& column, bool& cancel, bool&)
{
    if (column.name().compare(QLatin1String("SlopeBottom"), Qt::CaseInsensitive) == 0 && !CellEmpty(&column)) {
        const std::optional<double> bottom = CellNumber(&column);
        if (bottom && !BottomReadingInRange(*bottom)) {
            ui::MsgBox(kBottomReadingRangeMessage);
            cancel = true;
            return;
        }
    }
    ApplyHeights(*grid(), column.name());
}

void RegisterMensurationForm()
{
    RegisterPlotForm(kMensurationFormName, [] { return new MensurationForm; });
}

}  // namespace kalto::trees
