#include "forms/trees/TreeAttributesForm.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Ui.h"
#include "shell/CodeLists.h"
#include "shell/FieldChecks.h"

#include <QLabel>
#include <QLineEdit>

namespace kalto::trees {

namespace {

PlotFormDefinition treeAttributesDefinition()
{
    return PlotFormDefinition{
        .formName = kTreeAttributesFormName,
        .formKey = QStringLiteral("TreeAttributesForWildlife"),
        .firstField = QStringLiteral("txtWildSurveyor"),
        .notesField = QStringLiteral("TreeAttributesComments"),
        .width = TreeGridForm::kDesignWidth,
        .height = TreeGridForm::kDesignHeight,
        .keyedFirst = {QStringLiteral("txtWildSurveyor"), QStringLiteral("Text1(2)")},
    };
}

using K = CellKind;

const std::vector<TreeColumn>& treeAttributeColumns()
{
    static const std::vector<TreeColumn> columns = {
        {"Tree", "PlotID", "PlotID", K::Whole, 450, "", true},
        {"Tree", "No.", "TreeNum", K::Decimal, 450, "", false, true},
        {"Species", "", "TreeSpp", K::Code, 720, "", false, false, 0},
        {"Stand", "/Fallen", "StandingFallen", K::Code, 600, "", false, false, 6},
        {"DBH", "to .1 cm", "DBH", K::Decimal, 600, "##0.0"},
        {"M", "or E", "MeasuredOrEstimatedDBH", K::Code, 480, "", false, false, 7},
        {"Rem", "Bark (%)", "RemainingBark", K::Whole, 600},
        {"Length", "Top (%)", "TopPercent", K::Whole, 600},
        {"Length", "Bot (%)", "BottomPercent", K::Whole, 600},
        {"Length", "Bot Pos(m)", "BottomPosition", K::Decimal, 720, "##0.0"},
        {"Length", "SD (m)", "SlopeDistance", K::Decimal, 600, "##0.0"},
        {"Length.", "(m)", "TreeLength", K::Decimal, 600, "##0.0"},
        {"Cr.", "Class", "CrownClass", K::Code, 480, "", false, false, 1},
        {"Height to", "Live Crown (m)", "Ht2LiveCrown", K::Decimal, 900},
        {"Wildlife Codes", "Appear", "Appearance", K::Code, 540, "", false, false, 5},
        {"Wildlife Codes", "Crown", "CrownCondition", K::Code, 540, "", false, false, 2},
        {"Wildlife Codes", "Bark", "BarkRetention", K::Code, 540, "", false, false, 3},
        {"Wildlife Codes", "Wood", "WoodCondition", K::Code, 540, "", false, false, 4},
        {"Wildlife Codes", "Lichen", "LichenLoading", K::Text, 540},
        {"Wildlife Codes", "WildLife Use", "WildLifeUse", K::Text, 1200},
    };
    return columns;
}

const std::vector<TreeDropDown>& treeAttributeDropDowns()
{
    const QStringList codeAndDescription = {QStringLiteral("Code"), QStringLiteral("Description")};
    const QString blank = QStringLiteral("\t(blank)");
    static const std::vector<TreeDropDown> dropDowns = {
        {0, {QStringLiteral("Tree Spp Code"), QStringLiteral("Scientific Name"), QStringLiteral("Common Name")},
         &gListTreeSpecies, QStringLiteral("\t(Blank)\t(Blank)"), {}},
        {1, codeAndDescription, &gListCrownClass, blank, {}},
        {2, codeAndDescription, &gListCrownCondition, blank, {}},
        {3, codeAndDescription, &gListBarkRetention, blank, {}},
        {4, codeAndDescription, &gListWoodCondition, blank, {}},
        {5,
         {QStringLiteral("Code"),
          QStringLiteral("For description see Figure 2 in the TREE ATTRIBUTES FOR WILDLIFE manual.")},
         &gListAppearance, blank, {}},
        {6, {QStringLiteral("Code")}, nullptr, {}, {QStringLiteral("S"), QStringLiteral("F")}},
        {7, {QStringLiteral("Code")}, nullptr, {}, {QStringLiteral("M"), QStringLiteral("E")}},
    };
    return dropDowns;
}

TreeGridDefinition treeAttributeGrid()
{
    TreeGridDefinition g;
    g.table = QStringLiteral("tblTreeAttributesWildlife");
    g.sql = QStringLiteral("SELECT * FROM tblTreeAttributesWildlife WHERE PlotID = ? ORDER BY TreeNum");
    g.numberColumn = QStringLiteral("TreeNum");
    g.caption = QStringLiteral("Wildlife Tree");
    g.loadFailure = QStringLiteral("The wildlife trees of the plot could not be read.");
    g.columns = &treeAttributeColumns();
    g.dropDowns = &treeAttributeDropDowns();
    g.topBandHeight = 1020;
    return g;
}

bool named(const ui::GridColumn& column, const char* name)
{
    return column.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}


}  // namespace

TreeAttributesForm::TreeAttributesForm() : TreeGridForm(treeAttributesDefinition(), treeAttributeGrid())
{
    setWindowTitle(QStringLiteral("Tree Attributes for Wildlife"));

    const auto box = [this](const QString& name, const QString& field) {
        auto* b = new QLineEdit(this);
        b->setObjectName(name);
        ui::setTag(b, field);
        addField(b);
        ui::selectAllOnFocus(b);
        return b;
    };
    m_surveyor = box(QStringLiteral("txtWildSurveyor"), QStringLiteral("TreeAttributesWildlifeSurveyor"));
    m_basalAreaFactor = box(QStringLiteral("txtMha"), QStringLiteral("BasalAreaFactor"));
    m_text1[0] = box(ui::controlName(QStringLiteral("Text1"), 0), QStringLiteral("WildlifeTreeArea"));
    m_text1[1] = box(ui::controlName(QStringLiteral("Text1"), 1), QStringLiteral("WildlifeTreeMinDBH"));
    m_text1[2] = box(ui::controlName(QStringLiteral("Text1"), 2), QStringLiteral("TreeAttributesDate"));
    // The other boxes offer the Edit menu only through the form's labels.
    for (QLineEdit* b : {m_text1[0], m_text1[1], m_text1[2]})
        b->setContextMenuPolicy(Qt::PreventContextMenu);

    // First line: surveyor and plot number; second line: the plot's
    // wildlife tree sampling.
    place(addCaption(QStringLiteral("Label2"), QStringLiteral("Wildlife Tree Surveyor "), m_surveyor), 120, 165, 2040,
          285);
    place(m_surveyor, 2190, 120, 3300, 375);
    place(addCaption(QStringLiteral("Label3"), QStringLiteral("Plot Number "), txtPlotNumber()), 5730, 165, 1140, 285);
    place(txtPlotNumber(), 6900, 120, 1440, 375);
    int left = 120;
    const auto sampling = [this, &left](const QString& label, const QString& caption, QLineEdit* b, int captionWidth,
                                        int boxWidth) {
        place(addCaption(label, caption, b), left, 615, captionWidth, 285);
        left += captionWidth + 30;
        place(b, left, 570, boxWidth, 375);
        left += boxWidth + 180;
    };
    sampling(QStringLiteral("Label4"), QStringLiteral("Basal Area Factor (m2/ha) "), m_basalAreaFactor, 2280, 840);
    sampling(QStringLiteral("Label5"), QStringLiteral("Plot Size (m2)"), m_text1[0], 1260, 840);
    sampling(QStringLiteral("Label6"), QStringLiteral("Min DBH (cm)"), m_text1[1], 1200, 840);
    sampling(QStringLiteral("Label7"), QStringLiteral("Date (mm/dd/yyyy)"), m_text1[2], 1680, 1260);
}

TreeAttributesForm::~TreeAttributesForm() = default;

QLineEdit* TreeAttributesForm::Text1(int index) const
{
    return index >= 0 && index < int(m_text1.size()) ? m_text1[size_t(index)] : nullptr;
}

QString TreeAttributesForm::findDefault() const
{
    return txtPlotNumber()->text();
}

bool TreeAttributesForm::checkEntry(QWidget* control)
{
    if (control != m_text1[2])
        return true;
    // The date is kept as text; only a date goes in, month first, written
    // as the box asks for it.
    const QString text = m_text1[2]->text();
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<QString> date = ui::DateBox::isDate(text) ? ui::DateBox::format(text) : std::nullopt;
    if (!date || date->isEmpty()) {
        ui::MsgBox(kDateRefused, ui::vbOKOnly | ui::vbCritical, kInvalidDataEntryTitle);
        return false;
    }
    m_text1[2]->setText(*date);
    return true;
}

void TreeAttributesForm::treeCellUpdate(ui::GridColumn& column, bool&, bool& numbered)
{
    // An emptied cell is taken as it is: nothing worked out, no number.
    if (CellEmpty(&column)) {
        numbered = false;
        return;
    }
    if (named(column, "StandingFallen") || named(column, "MeasuredOrEstimatedDBH") || named(column, "CrownClass")) {
        column.setValue(column.text().toUpper());
        return;
    }
    ApplyTreeLength(*grid(), column.name());
}

void RegisterTreeAttributesForm()
{
    RegisterPlotForm(kTreeAttributesFormName, [] { return new TreeAttributesForm; });
}

}  // namespace kalto::trees
