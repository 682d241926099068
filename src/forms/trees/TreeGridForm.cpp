#include "forms/trees/TreeGridForm.h"

#include "forms/ChildGrids.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"

#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

namespace kalto::trees {

namespace {

using ui::twipsToPixels;

constexpr int kMargin = 60;
constexpr int kBottomBand = 1065;
constexpr int kButtonHeight = 375;

}  // namespace

TreeGridForm::TreeGridForm(PlotFormDefinition form, TreeGridDefinition grid)
    : PlotForm(std::move(form)), m_gridDef(std::move(grid)), m_numbering(m_gridDef.numberColumn, QStringLiteral("tree"))
{
    setProperty("tag", kTreeFormsTag);
    // The frame's loading label is this form's status label Label1.
    lblLoading()->setObjectName(QStringLiteral("Label1"));

    m_plotNumber = addPlotNumberBox(QStringLiteral("txtPlotNumber"));

    if (m_gridDef.dropDowns) {
        m_dropDowns = MakeDropDowns(this, *m_gridDef.dropDowns);
        for (const TreeDropDown& d : *m_gridDef.dropDowns)
            if (d.list)
                fillFromList(m_dropDowns[d.index], *d.list, d.blankRow);
    }

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setAccessibleName(m_gridDef.caption);
    if (m_gridDef.columns)
        AddTreeColumns(*m_grid, *m_gridDef.columns, m_dropDowns);
    // Trees are added here; the form asks nothing of its own before a delete.
    connect(m_grid, &ui::DataGrid::beforeUpdate, this, [this](bool&) {
        // The row belongs to the plot shown, new or changed.
        if (ui::GridColumn* plot = m_grid->column(QStringLiteral("PlotID")))
            plot->setValue(txtPlotID()->text().toLongLong());
    });
    addGrid(m_grid);
    // No plot shown yet: the grid takes no trees.
    ChildGridLoad(m_gridDef.loadFailure).empty(*m_grid);

    placeControls();
}

ui::DropDown* TreeGridForm::ddwn(int index) const
{
    const auto it = m_dropDowns.find(index);
    return it == m_dropDowns.end() ? nullptr : it->second;
}

QLabel* TreeGridForm::addCaption(const QString& objectName, const QString& text, QWidget* box)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(objectName);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setBuddy(box);
    return label;
}

void TreeGridForm::place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

void TreeGridForm::loadChildGrids(qint64 plotId)
{
    if (!m_grid)
        return;
    ChildGridLoad load(m_gridDef.loadFailure);
    m_numbering.reset();
    if (plotId == 0 || !gUserDatabase) {
        load.empty(*m_grid);
        return;
    }
    ui::RecordSource source;
    source.database = gUserDatabase;
    source.sql = m_gridDef.sql;
    source.params = {plotId};
    source.baseTable = m_gridDef.table;
    if (load.bind(*m_grid, source))
        m_numbering.load(*m_grid);
}

void TreeGridForm::loadTrees()
{
    loadChildGrids(txtPlotID()->text().toLongLong());
}

void TreeGridForm::gridColumnUpdate(ui::DataGrid* grid, int col, const QVariant&, bool& cancel)
{
    // Nothing is worked out while the validation tool is in front.
    if (cancel || grid != m_grid || ValidationToolActive())
        return;
    ui::GridColumn* column = grid->column(col);
    if (!column)
        return;
    bool numbered = true;
    treeCellUpdate(*column, cancel, numbered);
    if (!cancel && numbered && !m_numbering.numberCurrentRow(*grid))
        cancel = true;  // the plot holds no further number
}

void TreeGridForm::resizeEvent(QResizeEvent* event)
{
    PlotForm::resizeEvent(event);
    if (m_grid)
        placeControls();
}

void TreeGridForm::placeControls()
{
    const int formWidth = std::max(kDesignWidth, width() * ui::kTwipsPerPixel);
    const int formHeight = std::max(kDesignHeight, height() * ui::kTwipsPerPixel);
    const int gridTop = m_gridDef.topBandHeight;
    const int bottomTop = formHeight - kBottomBand;
    place(m_grid, kMargin, gridTop, formWidth - 2 * kMargin, bottomTop - gridTop);

    // The bottom band: moves, Find, notes, validation and the copy buttons,
    // then the switch buttons, Main Menu and the two status labels.
    const int row1 = bottomTop + 120;
    const int row2 = row1 + 480;
    place(cmdMoveFirst(), 120, row1, 450, kButtonHeight);
    place(cmdMovePrevious(), 600, row1, 450, kButtonHeight);
    place(lblDataNavigator(), 1080, row1, 2100, kButtonHeight);
    place(cmdMoveNext(), 3210, row1, 450, kButtonHeight);
    place(cmdMoveLast(), 3690, row1, 450, kButtonHeight);
    place(cmdFind(), 4260, row1, 900, kButtonHeight);
    place(cmdNotes(), 5280, row1, 900, kButtonHeight);
    place(lblNotes(), 6240, row1, 375, kButtonHeight);
    place(Command1(), 6720, row1, 1100, kButtonHeight);
    place(lblValidation(), 7860, row1, 600, kButtonHeight);
    place(cmdCopy(), 8580, row1, 1100, kButtonHeight);
    place(cmdPaste(), 9720, row1, 1100, kButtonHeight);
    int left = 120;
    for (const SwitchTarget& entry : switchTargets()) {
        if (QPushButton* b = switchButton(QString::fromLatin1(entry.target)))
            place(b, left, row2, 900, kButtonHeight);
        left += 960;
    }
    place(cmdMainMenu(), left, row2, 1200, kButtonHeight);
    place(lblCopy(), left + 1320, row2, 1500, kButtonHeight);
    place(Label1(), left + 2940, row2, 1740, kButtonHeight);
}

}  // namespace kalto::trees
