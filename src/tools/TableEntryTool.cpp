#include "tools/TableEntryTool.h"

#include "platform/db/DbError.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/PlotChoices.h"
#include "projects/PlotLists.h"
#include "projects/ProjectPlots.h"
#include "shell/GridCommands.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/PlotKeys.h"
#include "shell/ProjectChanges.h"
#include "shell/UtilitiesMenu.h"
#include "shell/ValidationSwitches.h"
#include "shell/WaitWindows.h"
#include "tools/TableChecks.h"
#include "tools/VegWorkTable.h"
#include "validation/ValidationTool.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QHideEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <optional>

namespace kalto::tools {

namespace {

// A grid is named on the accessibility bus by its caption, as on the
// screen, and so is the table inside it that takes the keys; without a
// caption it keeps the name of its place.
void setGridCaption(ui::DataGrid* grid, const QString& caption, bool top)
{
    grid->setCaption(caption);
    const QString name = !caption.isEmpty() ? caption : top ? QStringLiteral("Top grid") : QStringLiteral("Bottom grid");
    grid->setAccessibleName(name);
    grid->view()->setAccessibleName(name);
}


QPointer<frmTable>& instance()
{
    static QPointer<frmTable> tool;
    return tool;
}

const QString kGateQuestion = QStringLiteral("If you want to use the Table Entry Tool, you must turn off the form's validation.");

// The nine rows of the vegetation grid's layer list.
const char* const kLayerRows[] = {
    "A1\tTree",  "A2\tTree",  "A3\tTree", "Total_A\tTree", "B1\tShrub",
    "B2\tShrub", "Total_B\tShrub", "C\tHerb", "D\tMoss",
};

QFont boldSansSerif(const QFont& base)
{
    QFont font = base;
    font.setBold(true);
    return font;
}

}  // namespace

frmTable* TableEntryTool()
{
    if (!instance())
        instance() = new frmTable();
    return instance();
}

frmTable* LoadedTableEntryTool() { return instance(); }

void UnloadTableEntryTool()
{
    frmTable* tool = instance();
    if (!tool)
        return;
    // The rows being typed and the accepted vegetation edits are stored
    // before the tool goes; what cannot be stored was reported.
    tool->commitPendingEntry();
    instance() = nullptr;
    ClearGridCommandTarget(tool);
    tool->hide();
    UpdateUtilitiesMenu();
    tool->deleteLater();
}

std::function<bool(frmTable&)>& frmTable::vegetationWriteBackHook()
{
    static std::function<bool(frmTable&)> hook;
    return hook;
}

bool frmTable::writePendingRows()
{
    for (ui::DataGrid* grid : {m_top, m_bottom})
        if (grid->isBound() && grid->dataChanged() && !grid->updateRow())
            return false;
    return true;
}

bool frmTable::commitPendingEntry()
{
    if (!ui::UnattendedBoxes::current())
        return writePendingRows() && writeBackVegetation();
    // The program is ending and nobody may be there to set a refused row
    // right: what can be stored is, and a refused row is dropped and named.
    bool all = true;
    for (ui::DataGrid* grid : {m_top, m_bottom}) {
        if (!grid->isBound() || !grid->dataChanged())
            continue;
        const QString entry = PendingRowDescription(*grid);
        if (grid->updateRow())
            continue;
        all = false;
        ui::UnattendedBoxes::recordDropped(entry);
        if (!grid->inEvent())
            grid->cancelUpdate();
    }
    return writeBackVegetation() && all;
}

QStringList frmTable::refusedEntries() const
{
    QStringList entries;
    for (const ui::DataGrid* grid : {m_top, m_bottom})
        if (grid->isBound() && grid->dataChanged())
            entries << PendingRowDescription(*grid);
    if (entries.isEmpty() && m_vegetationWriteBack)
        entries << QStringLiteral("the vegetation entered in the Table Entry Tool");
    return entries;
}

void frmTable::dropPendingEntry()
{
    bool rows = false;
    for (ui::DataGrid* grid : {m_top, m_bottom}) {
        if (grid->isBound() && grid->dataChanged() && !grid->inEvent()) {
            grid->cancelUpdate();
            rows = true;
        }
    }
    // The vegetation rows accepted before still go back into the plots;
    // dropped only once their own write was refused.
    if (!rows)
        m_vegetationWriteBack = false;
}

bool frmTable::writeBackVegetation()
{
    if (!m_vegetationWriteBack)
        return true;
    if (m_bottom->isBound() && m_bottom->dataChanged() && !m_bottom->updateRow())
        return false;
    const auto& writeBack = vegetationWriteBackHook();
    if (!writeBack)
        return true;
    WaitWindow wait(QStringLiteral("Saving Data"));
    return writeBack(*this);
}

frmTable::frmTable()
{
    setObjectName(QStringLiteral("frmTable"));
    setWindowTitle(kTableEntryCaption);
    ui::setWindowColours(this, QColor(0, 128, 0), Qt::white);
    buildControls();
    HoldUtilitiesMenuWhileVisible(this);
    // Another project, or none: the grids let go of the old project's rows
    // at once; the tool is built afresh when it is shown again.
    WhenOpenProjectChanges(this, [this] {
        if (m_projectId != gCurrentProjectID || m_databasePath != gUserDatabasePath)
            startAfresh();
    });
    startAfresh();
}

frmTable::~frmTable()
{
    ClearGridCommandTarget(this);
}

void frmTable::buildControls()
{
    m_chooser = new ui::DataCombo(this);
    m_chooser->setObjectName(QStringLiteral("SSDBCombo1"));
    m_chooser->setColumns({QStringLiteral("Table")});
    m_chooser->setColumnWidth(0, 3465);
    m_chooser->setAccessibleName(QStringLiteral("Table"));
    ui::placeInTwips(m_chooser, 0, 300, 3465, 300);
    connect(m_chooser, &ui::DataCombo::picked, this, &frmTable::chooseTable);

    m_hideTop = new QCheckBox(QStringLiteral("Hide top grid"), this);
    m_hideTop->setObjectName(QStringLiteral("chkHideTopGrid"));
    m_hideTop->setAccessibleName(m_hideTop->text());
    ui::placeInTwips(m_hideTop, 3510, 300, 1215, 255);
    // Wide enough for its caption in this system's font.
    m_hideTop->resize(std::max(m_hideTop->width(), m_hideTop->sizeHint().width()), m_hideTop->height());
    connect(m_hideTop, &QCheckBox::clicked, this, &frmTable::hideTopGridClicked);

    m_validation = new QPushButton(QStringLiteral("V&alidation"), this);
    m_validation->setObjectName(QStringLiteral("Command1"));
    m_validation->setAccessibleName(QStringLiteral("Validation"));
    m_validation->setFont(boldSansSerif(font()));
    ui::placeInTwips(m_validation, 6300, 240, 1065, 315);

    m_mainMenu = new QPushButton(QStringLiteral("&Main Menu"), this);
    m_mainMenu->setObjectName(QStringLiteral("cmdMainMenu"));
    m_mainMenu->setAccessibleName(QStringLiteral("Main Menu"));
    m_mainMenu->setFont(boldSansSerif(font()));
    m_mainMenu->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 255); color: black;"));
    ui::placeInTwips(m_mainMenu, 8130, 180, 1215, 435);
    connect(m_mainMenu, &QPushButton::clicked, this, &frmTable::mainMenu);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblValidation"));
    m_label->setAccessibleName(QStringLiteral("Validation switch"));
    m_label->setFont(boldSansSerif(font()));
    ui::placeInTwips(m_label, 0, 0, 465, 195);

    m_top = new ui::DataGrid(this);
    m_top->setObjectName(ui::controlName(QStringLiteral("SSDBGrid1"), 0));
    setGridCaption(m_top, QString(), true);
    ui::placeInTwips(m_top, 60, 690, 9480, 1755);
    m_bottom = new ui::DataGrid(this);
    m_bottom->setObjectName(ui::controlName(QStringLiteral("SSDBGrid1"), 1));
    setGridCaption(m_bottom, QString(), false);
    ui::placeInTwips(m_bottom, 0, 2370, 9480, 1755);
    connectGrid(0);
    connectGrid(1);

    m_plots = new ui::DropDown(this);
    m_plots->setObjectName(QStringLiteral("SSDBDropDown1"));
    m_plots->setColumns({QStringLiteral("PlotNumber"), QStringLiteral("PlotID"), QStringLiteral("Form")});
    // The checks of the cells say what is wrong with an entry.
    m_plots->setListAutoValidate(false);
    connect(m_plots, &ui::DropDown::droppedDown, this, [this] { (void)SSDBDropDown1(); });

    m_layers = new ui::DropDown(this);
    m_layers->setObjectName(QStringLiteral("SSDBDropDown2"));
    m_layers->setColumns({QStringLiteral("Layer"), QStringLiteral("Description")});
    for (const char* row : kLayerRows)
        m_layers->addItem(QString::fromUtf8(row));
    m_layers->setListAutoValidate(false);

    // Tab in layout order; the chooser's box and button carry its caption,
    // "Table", where a screen reader lands.
    ui::applyWindowRules(this);
}

void frmTable::connectGrid(int index)
{
    ui::DataGrid* grid = SSDBGrid1(index);
    // A table of a whole project is often taken to its end: its keys are
    // read while the crew looks at the first screen.
    grid->setKeysReadAhead(true);
    connect(grid, &ui::DataGrid::initColumnProps, this, [this, index] { initColumnProps(index); });
    connect(grid, &ui::DataGrid::rowLoaded, this, [this, index](int row) { rowLoaded(index, row); });
    connect(grid, &ui::DataGrid::beforeColUpdate, this,
            [this, index](int col, const QVariant&, bool& cancel) { beforeColUpdate(index, col, cancel); });
    connect(grid, &ui::DataGrid::afterColUpdate, this, [this, index](int col) { afterColUpdate(index, col); });
    connect(grid, &ui::DataGrid::beforeUpdate, this, [this, index](bool& cancel) { beforeUpdate(index, cancel); });
    connect(grid, &ui::DataGrid::afterUpdate, this, [this, index] { afterUpdate(index); });
    connect(grid, &ui::DataGrid::beforeDelete, this, [this, index](ui::DeleteEvent& event) { beforeDelete(index, event); });
    connect(grid, &ui::DataGrid::afterDelete, this, [this, index] { afterDelete(index); });
    connect(grid, &ui::DataGrid::printBegin, this, [this](ui::PrintSettings& settings) { printBegin(settings); });
    // A grid that loses the focus writes its changed row by itself.
}

// --- Life -------------------------------------------------------------------------

void frmTable::startAfresh()
{
    // The rows being typed and the vegetation edits of the project left go
    // into its own database (each grid writes through its own connection);
    // what is refused there was reported, and cannot follow to another project.
    commitPendingEntry();
    m_projectId = gCurrentProjectID;
    m_databasePath = gUserDatabasePath;
    setWindowTitle(kTableEntryCaption + QStringLiteral("  Project = ") + gCurrentProjectName);
    for (ui::DataGrid* grid : {m_top, m_bottom}) {
        if (grid->isEditing() || grid->dataChanged())
            grid->cancelUpdate();
        grid->hide();
        grid->clearRecordSource();
        setGridCaption(grid, QString(), grid == m_top);
    }
    m_topDefinition = nullptr;
    m_bottomDefinition = nullptr;
    m_topIsPlotLevel = false;
    m_hideTop->setChecked(false);
    m_hideTop->hide();
    m_label->clear();
    m_vegetationWriteBack = false;
    m_reloadPlots = false;
    LoadTableCombo();
    m_choice = m_chooser->text();
    if (gUserDatabase && m_projectId != 0) {
        plotListDue();
    } else {
        m_plots->removeAll();
        m_plotListDue = false;
    }
}

void frmTable::showTool()
{
    const bool afresh = m_projectId != gCurrentProjectID || m_databasePath != gUserDatabasePath;
    if (afresh)
        startAfresh();
    MdiForm* main = frmMdiForm();
    if (main) {
        main->showMaximisedChild(this, m_subWindow);
    } else {
        show();
        raise();
    }
    SetGridCommandTarget(this, {m_top, m_bottom});
    UpdateUtilitiesMenu();
    if (!afresh && m_readAgainWhenShown)
        readAgain();
    m_readAgainWhenShown = false;
}

void frmTable::readAgain()
{
    // The tool's own edits first: a refused one keeps the tool as it is,
    // with the entry and the reason.
    if (!commitPendingEntry())
        return;
    plotListDue();
    if (!currentChoice())
        return;
    // The choice once more, as if picked: the validation gate asks again,
    // and every grid reads its rows afresh.
    m_top->clearRecordSource();
    setGridCaption(m_top, QString(), true);
    m_topDefinition = nullptr;
    m_topIsPlotLevel = false;
    pickTable(m_choice);
}

void frmTable::mainMenu()
{
    // The rows being typed are written first, then the vegetation edits; a
    // refusal keeps the tool up with the entries (the refusal said why).
    if (!commitPendingEntry())
        return;
    // Plots added or deleted here reach the forms.
    if (m_projectId == gCurrentProjectID && gUserDatabase) {
        try {
            ReloadFullPlots();
        } catch (const db::DbError& e) {
            ui::ShowDbError(e, QStringLiteral("The plots of the project could not be read again."));
        }
    }
    if (MdiForm* main = frmMdiForm())
        main->Picture(1)->show();
    giveWay();
}

void frmTable::giveWay()
{
    if (MdiForm* main = frmMdiForm()) {
        for (QAction* item : {main->mnuExportToExcel(), main->mnuExportGridToFile(), main->mnuPrint()})
            if (item)
                item->setEnabled(false);
    }
    ClearGridCommandTarget(this);
    if (m_subWindow)
        m_subWindow->hide();
    else
        hide();
    m_readAgainWhenShown = true;
    UpdateUtilitiesMenu();
}

void frmTable::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    SetGridCommandTarget(this, {m_top, m_bottom});
}

void frmTable::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // A hidden window takes no keys: they go back to the main window.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
        if (MdiForm* main = frmMdiForm())
            main->setFocus(Qt::OtherFocusReason);
        else
            focus->clearFocus();
    }
}

void frmTable::closeEvent(QCloseEvent* event)
{
    // Closed with its window (another database, the program's end): what is
    // being typed is written first; refused, the window stays with it.
    if (!commitPendingEntry()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool frmTable::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && isVisible())
        UpdateUtilitiesMenu();
    return QWidget::event(event);
}

// --- The chooser and the plot list ---------------------------------------------

void frmTable::LoadTableCombo()
{
    m_chooser->removeAll();
    for (const QString& entry : ChooserEntries())
        m_chooser->addItem(entry);
    m_chooser->setText(kNoTableChosen);
}

void frmTable::plotListDue()
{
    m_plots->removeAll();
    m_reloadPlots = false;
    m_plotListDue = true;
}

ui::DropDown* frmTable::SSDBDropDown1() const
{
    if (m_plotListDue)
        const_cast<frmTable*>(this)->LoadDDwnPlotNumbers();
    return m_plots;
}

void frmTable::LoadDDwnPlotNumbers()
{
    m_plots->removeAll();
    m_reloadPlots = false;
    m_plotListDue = false;
    if (!gUserDatabase)
        return;
    // On the user database's own connection: a second opening of the file
    // would wait for, or lock out, the grids' writes. A project may hold a
    // hundred thousand plots: the list reads those it shows.
    m_plots->setReader(PlotsByNumber(gUserDatabase, m_projectId));
}

std::vector<qint64> frmTable::plotsNamed(const QString& plotNumber) const
{
    const int picked = m_plots->pickedRow();
    if (picked >= 0 && picked < m_plots->rows() && m_plots->list().value(picked) == plotNumber)
        return {m_plots->list().cell(picked, 1).toLongLong()};
    if (!gUserDatabase)
        return {};
    return PlotsNumbered(*gUserDatabase, m_projectId, plotNumber);
}

QString frmTable::choiceText() const { return m_choice; }

const GridDefinition* frmTable::currentChoice() const { return FindTableChoice(choiceText()); }

void frmTable::pickTable(const QString& choice)
{
    m_chooser->setText(choice);
    chooseTable();
}

// --- The table choice ------------------------------------------------------------

void frmTable::sizeColumnsToCaptions(ui::DataGrid& grid) const
{
    // Each caption is measured once per font: a choice comes back often.
    if (m_captionWidthFont != font()) {
        m_captionWidthFont = font();
        m_captionWidths.clear();
    }
    const QFontMetrics metrics(m_captionWidthFont);
    for (int i = 0; i < grid.columnCount(); ++i) {
        ui::GridColumn* c = grid.column(i);
        const QString caption = c->caption();
        auto at = m_captionWidths.constFind(caption);
        if (at == m_captionWidths.cend())
            at = m_captionWidths.insert(caption, metrics.horizontalAdvance(caption) * ui::kTwipsPerPixel);
        c->setWidth(*at + kColumnWidthPadding);
    }
}

void frmTable::bind(ui::DataGrid& grid, const GridSource& source)
{
    ui::RecordSource rs;
    rs.database = gUserDatabase;
    rs.sql = source.sql;
    if (source.projectParameter && source.sql.contains(QLatin1Char('?')))
        rs.params = {m_projectId};
    rs.baseTable = source.baseTable;
    rs.keyColumn = source.keyColumn;
    rs.writableColumns = source.writableColumns;
    rs.readKeys = source.readKeys;
    grid.setRecordSource(rs);
}

bool frmTable::validationGate(const QString& formKey)
{
    for (;;) {
        // A key the project's type lacks counts as off.
        if (!ValidationFormKeys(gCurrentProjectType).contains(formKey))
            return true;
        const bool on = ValidationSwitchOn(formKey);
        m_label->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
        if (!on)
            return true;
        if (ui::MsgBox(kGateQuestion + QStringLiteral("\n\n"), ui::vbQuestion | ui::vbYesNo,
                       QStringLiteral("Data Validation"))
            != ui::vbYes)
            return false;
        validation::ValidationTool()->showModal();
    }
}

void frmTable::chooseTable()
{
    // A row being typed is written before the grids change; refused, the
    // grids and the chooser stay as they were, with the entries.
    if (!writePendingRows()) {
        m_chooser->setText(m_choice);
        return;
    }
    // Leaving the vegetation rows stores their edits, as "&Main Menu" does.
    if (m_bottomDefinition && m_bottomDefinition->source.baseTable == VegWorkTable::kTable && m_bottom->isBound()
        && !writeBackVegetation()) {
        m_chooser->setText(m_choice);
        return;
    }
    m_choice = m_chooser->text();
    ui::BusyCursor busy;
    m_top->hide();
    m_bottom->hide();
    m_hideTop->show();
    m_bottom->clearRecordSource();
    m_bottomDefinition = nullptr;

    const GridDefinition* def = currentChoice();
    if (def && !def->formKey.isEmpty() && !validationGate(def->formKey))
        def = nullptr;
    if (def && def->passed && !def->passed(*this))
        def = nullptr;

    try {
        if (def && def->kind == ChoiceKind::TopGrid) {
            std::optional<WaitWindow> wait;
            if (def->waitWindow)
                wait.emplace(kLoadingRecords);
            m_hideTop->setEnabled(false);
            if (!def->reloadByCaption || m_top->caption() != def->caption || !m_top->isBound()) {
                setGridCaption(m_top, def->caption, true);
                m_topDefinition = def;
                m_topIsPlotLevel = false;
                bind(*m_top, def->source);
                sizeColumnsToCaptions(*m_top);
                if (def->allowAddNew)
                    m_top->setAllowAddNew(*def->allowAddNew);
                if (def->allowDelete)
                    m_top->setAllowDelete(*def->allowDelete);
                if (def->allowUpdate)
                    m_top->setAllowUpdate(*def->allowUpdate);
            }
            m_top->show();
            applyColumnSettings(*m_top, *def, false);
            fitTopGrid();
        } else if (def && def->kind == ChoiceKind::TwoGrid) {
            m_hideTop->setEnabled(true);
            if (!m_hideTop->isChecked()) {
                FillTopGrid();
                applyTwoGridLayout();
            }
            WaitWindow wait(kLoadingRecords);
            // Every pick binds the bottom grid afresh: its rows were let go above.
            setGridCaption(m_bottom, def->caption, false);
            m_bottomDefinition = def;
            bind(*m_bottom, def->source);
            sizeColumnsToCaptions(*m_bottom);
            if (def->allowAddNew)
                m_bottom->setAllowAddNew(*def->allowAddNew);
            if (def->allowDelete)
                m_bottom->setAllowDelete(*def->allowDelete);
            if (def->allowUpdate)
                m_bottom->setAllowUpdate(*def->allowUpdate);
            m_bottom->show();
            applyColumnSettings(*m_bottom, *def, false);
        }
    } catch (const db::DbError& e) {
        m_top->hide();
        m_bottom->hide();
        ui::ShowDbError(e, QStringLiteral("The table could not be shown."));
    }
    if (isVisible())
        m_mainMenu->setFocus(Qt::OtherFocusReason);
    if (!m_bottom->isVisible())
        fitTopGrid();
}

void frmTable::FillTopGrid()
{
    const GridDefinition* def = currentChoice();
    if (!def || def->kind != ChoiceKind::TwoGrid) {
        // No plot-level rows belong to the chooser's entry: nothing to show.
        m_top->hide();
        return;
    }
    if (m_top->caption() != def->topCaption || !m_top->isBound() || !m_topIsPlotLevel) {
        setGridCaption(m_top, def->topCaption, true);
        WaitWindow wait(kLoadingRecords);
        m_topDefinition = def;
        m_topIsPlotLevel = true;
        try {
            bind(*m_top, def->topSource);
        } catch (const db::DbError& e) {
            setGridCaption(m_top, QString(), true);
            ui::ShowDbError(e, QStringLiteral("The plots could not be shown."));
            return;
        }
        sizeColumnsToCaptions(*m_top);
        m_top->setAllowAddNew(false);
        m_top->setAllowDelete(false);
    }
    m_top->show();
    if (ui::GridColumn* c = m_top->column(QStringLiteral("PlotID")))
        c->setVisible(false);
}

void frmTable::hideTopGridClicked()
{
    ui::BusyCursor busy;
    if (m_hideTop->isChecked()) {
        m_top->hide();
        return;
    }
    FillTopGrid();
    if (m_top->isVisible())
        applyTwoGridLayout();
}

void frmTable::applyColumnSettings(ui::DataGrid& grid, const GridDefinition& def, bool)
{
    for (const QString& name : def.hiddenColumns)
        if (ui::GridColumn* c = grid.column(name))
            c->setVisible(false);
    for (const auto& [name, colour] : def.lockedColumns)
        if (ui::GridColumn* c = grid.column(name)) {
            c->setLocked(true);
            c->setBackColor(colour);
        }
}

// --- Layout ------------------------------------------------------------------------

void frmTable::applyTwoGridLayout()
{
    const int width = this->width() * ui::kTwipsPerPixel;
    const int height = this->height() * ui::kTwipsPerPixel;
    const int gridWidth = std::max(0, width - kGridWidthMargin);
    ui::placeInTwips(m_top, m_top->x() * ui::kTwipsPerPixel, kTwoGridTopTop, gridWidth, kTwoGridTopHeight);
    ui::placeInTwips(m_bottom, m_bottom->x() * ui::kTwipsPerPixel, kTwoGridBottomTop, gridWidth,
                     std::max(0, height - kTwoGridBottomMargin));
}

void frmTable::fitTopGrid()
{
    const int width = this->width() * ui::kTwipsPerPixel;
    const int height = this->height() * ui::kTwipsPerPixel;
    const int top = m_top->y() * ui::kTwipsPerPixel;
    ui::placeInTwips(m_top, m_top->x() * ui::kTwipsPerPixel, top, std::max(0, width - kGridWidthMargin),
                     std::max(0, height - (top + kTopGridBottomMargin)));
}

void frmTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_bottom->isVisible())
        applyTwoGridLayout();
    else if (m_top->isVisible())
        fitTopGrid();
}

// --- Grid events ----------------------------------------------------------------------

void frmTable::initColumnProps(int index)
{
    m_plotColumnsAt[index] = {};
    ui::DataGrid& grid = *SSDBGrid1(index);
    const GridDefinition* def = index == 0 ? m_topDefinition : m_bottomDefinition;
    if (!def)
        return;
    if (index == 0 && m_topIsPlotLevel) {
        if (ui::GridColumn* c = grid.column(QStringLiteral("PlotNumber"))) {
            c->setLocked(true);
            c->setBackColor(kLightGreen);
        }
        if (ui::GridColumn* c = grid.column(QStringLiteral("PlotID")))
            c->setVisible(false);
        for (const QString& name : currentChoice() ? currentChoice()->topDerivedColumns : def->topDerivedColumns)
            if (ui::GridColumn* c = grid.column(name)) {
                c->setLocked(true);
                c->setBackColor(kLightYellow);
            }
        return;
    }
    if (def->plotColumn == PlotColumn::Added) {
        ui::GridColumn* plot = grid.insertColumn(0, kPlotNumberColumn, kPlotNumberColumn);
        plot->setDropDown(m_plots);
        for (const char* hidden : {"PlotNumber", "PlotID"})
            if (ui::GridColumn* c = grid.column(QString::fromLatin1(hidden)); c && c != plot)
                c->setVisible(false);
    }
    for (const QString& name : def->checkBoxColumns)
        if (ui::GridColumn* c = grid.column(name))
            c->setStyle(ui::ColumnStyle::CheckBox);
    if (def->columnSetup)
        def->columnSetup(*this, grid);
}

void frmTable::rowLoaded(int index, int)
{
    ui::DataGrid& grid = *SSDBGrid1(index);
    const GridDefinition* def = index == 0 ? m_topDefinition : m_bottomDefinition;
    if (!def || (index == 0 && m_topIsPlotLevel) || def->plotColumn != PlotColumn::Added)
        return;
    ui::GridColumn* plot = grid.column(0);
    if (!plot || plot->name() != kPlotNumberColumn)
        return;
    // "PlotNumber" is found once per binding: a walk of every row loads
    // each of them.
    PlotColumnsAt& at = m_plotColumnsAt[index];
    if (!at.found) {
        const ui::GridColumn* number = grid.column(QStringLiteral("PlotNumber"));
        at.found = true;
        at.number = number ? number->index() : -1;
    }
    if (const ui::GridColumn* number = grid.column(at.number))
        plot->setValue(number->value());
}

void frmTable::beforeColUpdate(int index, int col, bool& cancel)
{
    const GridDefinition* def = index == 0 ? m_topDefinition : m_bottomDefinition;
    CheckCell(*this, *SSDBGrid1(index), index, col, cancel);
    if (def && !(index == 0 && m_topIsPlotLevel) && def->cellCheck)
        def->cellCheck(*this, *SSDBGrid1(index), col, cancel);
}

void frmTable::afterColUpdate(int index, int col)
{
    if (index == 0 && m_topIsPlotLevel) {
        // The plot-level rows derive what their form derives.
        const GridDefinition* def = currentChoice();
        if (def && def->kind == ChoiceKind::TwoGrid && def->topAfterCell)
            def->topAfterCell(*this, *m_top, col);
        return;
    }
    const GridDefinition* def = index == 0 ? m_topDefinition : m_bottomDefinition;
    if (def && def == currentChoice() && def->afterCell)
        def->afterCell(*this, *SSDBGrid1(index), col);
}

void frmTable::beforeUpdate(int index, bool& cancel)
{
    ui::DataGrid& grid = *SSDBGrid1(index);
    const GridDefinition* def = index == 0 ? m_topDefinition : m_bottomDefinition;
    if (def && !(index == 0 && m_topIsPlotLevel) && def->rowCheck && !def->rowCheck(*this, grid)) {
        cancel = true;
        return;
    }
    // The vegetation rows are the tool's own work table; their write-back
    // makes the same test against the stored rows.
    const ui::RecordSource* source = grid.recordSource();
    if (!source || source->baseTable == VegWorkTable::kTable)
        return;
    bool asRead = true;
    try {
        asRead = StoredRowAsRead(grid);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The stored row could not be read."));
        cancel = true;
        return;
    }
    if (asRead)
        return;
    ui::MsgBox(ChangedSinceReadMessage(RowPlotNumber(grid), grid.caption()), ui::vbOKOnly | ui::vbCritical,
               kInvalidEntryTitle);
    cancel = true;
}

void frmTable::afterUpdate(int index)
{
    if (index == 0 && m_reloadPlots)
        plotNumbersChanged();
}

void frmTable::beforeDelete(int index, ui::DeleteEvent& event)
{
    const GridDefinition* def = index == 0 ? m_topDefinition : m_bottomDefinition;
    if (def && !(index == 0 && m_topIsPlotLevel) && def->deleteCheck)
        def->deleteCheck(*this, *SSDBGrid1(index), event);
}

void frmTable::afterDelete(int index)
{
    // A deleted plot leaves the list, so no row can be given it.
    if (index == 0 && m_topDefinition && !m_topIsPlotLevel && m_topDefinition->source.baseTable == u"tblPlotData")
        plotNumbersChanged();
}

void frmTable::plotNumbersChanged()
{
    // A number stored with blanks that only the number changed or deleted
    // stood for is found by its number again; what cannot be written now is
    // written at the next opening of the file.
    if (gUserDatabase && m_projectId != 0) {
        try {
            TrimStoredPlotNumbers(*gUserDatabase, m_projectId);
        } catch (const db::DbError&) {
        }
    }
    plotListDue();
}

void frmTable::printBegin(ui::PrintSettings& settings) const
{
    MdiForm* main = frmMdiForm();
    settings.rowShading = main && main->mnuIncludeRowShading() && main->mnuIncludeRowShading()->isChecked();
    settings.pageHeader = QStringLiteral("Project: ") + gCurrentProjectName + QStringLiteral(": Page <page number>");
}

}  // namespace kalto::tools
