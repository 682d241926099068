/*
 * Shows one code-list table at a time in an editable grid inside a modal window. A pick in the
 * chooser reaches listPicked, which finds the table by the chooser's text, binds the grid to it
 * and then sizes the columns. Before the grid is bound to another list or the window closes,
 * commitPendingEntry must have written the row being typed, and a refusal stops the step. The
 * table of entries and names is shared with AddSystemTableGrids, which offers the same lists in
 * the Table Entry Tool.
 */
#include "tools/LookupLists.h"

#include "platform/db/DbError.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/Globals.h"

#include <QFontMetrics>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace kalto::tools {

namespace {

const int kWindowWidth = 10740;  // twips
const int kWindowHeight = 6150;
// The data control ends at 210 + 405 = 615 twips, so a grid starting at 630 clears it by 15.
const int kGridTop = 630;

}  // namespace

// The entry text doubles as the key: listPicked compares it exactly with the chooser's text, and
// AddSystemTableGrids takes it as choice and caption. Changing a spelling here changes it in both
// places.
const std::vector<LookupList>& LookupListTables()
{
    // "UsysAllSpecs" names USysAllSpecs: table names match without regard to case.
    static const std::vector<LookupList> lists = {
        {QStringLiteral("Provincal Species List"), QStringLiteral("UsysAllSpecs")},
        {QStringLiteral("Map Unit List"), QStringLiteral("USysMapUnitList")},
        {QStringLiteral("Table Of Lists Environment"), QStringLiteral("USysTableOfListsEnv")},
        {QStringLiteral("Table Of Lists Mensuration"), QStringLiteral("USysTableOfListsMen")},
        {QStringLiteral("Table Of Lists Soil"), QStringLiteral("USysTableOfListsSoil")},
        {QStringLiteral("Table Of Lists Vegetation Attributes"), QStringLiteral("USysTableOfListsVegAtt")},
        {QStringLiteral("Table Of Lists Wildlife Habitat"), QStringLiteral("USysTableOfListsWild")},
        {QStringLiteral("Wildlife Species Codes"), QStringLiteral("USysWildlifeCode")},
    };
    return lists;
}

int CaptionWidthTwips(const QFont& font, const QString& caption)
{
    // The text is measured in pixels and turned into twips before the margin is added: at 15 twips
    // to the pixel, a caption 60 pixels wide gives 900 + 250 = 1150.
    return QFontMetrics(font).horizontalAdvance(caption) * ui::kTwipsPerPixel + 250;
}

frmLookups::frmLookups(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLookups"));
    setWindowTitle(QStringLiteral("Lookup Lists"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    // The grid does not exist yet, and placeGrid uses it unchecked. That holds because Qt keeps
    // back the resize event of a hidden window until it is shown.
    resize(ui::twipsToPixels(kWindowWidth), ui::twipsToPixels(kWindowHeight));

    m_chooser = new ui::DataCombo(this);
    m_chooser->setObjectName(QStringLiteral("dwnLookup"));
    m_chooser->setAccessibleName(QStringLiteral("Lookup list"));
    m_chooser->setColumns({QStringLiteral("Table")});
    m_chooser->setColumnWidth(0, 2865);
    ui::placeInTwips(m_chooser, 240, 210, 2865, 315);
    m_chooser->addItem(kSystemTablesHeading);
    for (const LookupList& list : LookupListTables())
        m_chooser->addItem(list.entry);
    m_chooser->setText(kSelectTablePrompt);
    connect(m_chooser, &ui::DataCombo::picked, this, &frmLookups::listPicked);

    // The data control: its caption and the buttons that walk the grid's rows.
    auto* data1 = new QFrame(this);
    data1->setObjectName(QStringLiteral("Data1"));
    data1->setFrameShape(QFrame::Box);
    // Kept clear of the grid below it.
    ui::placeInTwips(data1, 6060, 210, 1815, 405);
    auto* row = new QHBoxLayout(data1);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    const char* const arrows[] = {"|<", "<", ">", ">|"};
    const char* const names[] = {"First row", "Previous row", "Next row", "Last row"};
    QToolButton* buttons[4] = {};
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new QToolButton(data1);
        buttons[i]->setText(QLatin1String(arrows[i]));
        buttons[i]->setAccessibleName(QLatin1String(names[i]));
        // A click on an arrow leaves the keyboard focus where it was, for instance in the grid.
        buttons[i]->setFocusPolicy(Qt::NoFocus);
        buttons[i]->setFixedWidth(ui::twipsToPixels(255));
        // The label goes in before the third button, so it stands between the backward and forward
        // pairs and takes the width they leave.
        if (i == 2)
            row->addWidget(new QLabel(QStringLiteral("Data1"), data1), 1);
        row->addWidget(buttons[i]);
    }
    m_data1 = data1;

    m_return = new QPushButton(QStringLiteral("&Return"), this);
    m_return->setObjectName(QStringLiteral("cmdReturn"));
    // Push buttons in a QDialog answer Enter by default; without this, Enter pressed elsewhere in
    // the window could close it.
    m_return->setAutoDefault(false);
    ui::placeInTwips(m_return, 9120, 90, 1095, 435);
    connect(m_return, &QPushButton::clicked, this, &QDialog::close);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("SSDBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Lookup list rows"));
    // Nothing to add to before a list is picked.
    m_grid->setAllowAddNew(false);
    m_grid->setAllowDelete(false);
    ui::placeInTwips(m_grid, 0, kGridTop, 10575, 5385);
    connect(buttons[0], &QToolButton::clicked, m_grid, [this] { m_grid->moveFirst(); });
    connect(buttons[1], &QToolButton::clicked, m_grid, [this] { m_grid->movePrevious(); });
    connect(buttons[2], &QToolButton::clicked, m_grid, [this] { m_grid->moveNext(); });
    connect(buttons[3], &QToolButton::clicked, m_grid, [this] { m_grid->moveLast(); });

    ui::applyWindowRules(this);
}

frmLookups::~frmLookups() = default;

// An unbound grid or an unchanged row counts as written. The order of the tests matters: updateRow
// runs only for a bound grid with changes, and its result decides.
bool frmLookups::commitPendingEntry()
{
    return !m_grid->isBound() || !m_grid->dataChanged() || m_grid->updateRow();
}

void frmLookups::closeEvent(QCloseEvent* event)
{
    // A refused row keeps the window open with its entries.
    if (!commitPendingEntry()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape comes here without a close event, so the check in closeEvent alone would miss it.
// QDialog::closeEvent calls this too, after the row has already been dealt with.
void frmLookups::reject()
{
    if (commitPendingEntry())
        QDialog::reject();
}

void frmLookups::listPicked()
{
    // The row being typed goes into the list it was typed for.
    if (!commitPendingEntry())
        return;
    // Each return below turns redraw on again; a new exit must do the same or the grid stays
    // unpainted.
    m_grid->setRedraw(false);
    const QString entry = m_chooser->text();
    const auto& lists = LookupListTables();
    const auto list = std::find_if(lists.begin(), lists.end(), [&](const LookupList& l) { return l.entry == entry; });
    // The heading "System tables" is an item of the chooser but names no table, so picking it ends
    // here and the grid keeps what it showed.
    if (list == lists.end()) {
        m_grid->setRedraw(true);
        return;
    }
    try {
        // Thrown rather than reported on the spot, so that a missing system database takes the
        // same way out as a table that cannot be opened.
        if (!gSystemDatabase)
            throw db::DbError(db::errFileNotFound, QStringLiteral("The system database is not open."));
        m_grid->setCaption(list->entry);
        m_grid->setRecordSource({gSystemDatabase, {}, {}, list->table, {}, {}});
    } catch (const db::DbError& e) {
        // Redraw comes back before the message, so the grid is painted while the box is open.
        m_grid->setRedraw(true);
        ui::ShowDbError(e, QStringLiteral("The list \"%1\" could not be opened.").arg(entry));
        return;
    }
    for (int i = 0; i < m_grid->columnCount(); ++i)
        m_grid->column(i)->setWidth(CaptionWidthTwips(font(), m_grid->column(i)->caption()));
    // Lifts the block the constructor set while no list was bound.
    m_grid->setAllowAddNew(true);
    m_grid->setAllowDelete(false);
    m_grid->show();
    m_grid->setRedraw(true);
}

// Runs at each resize, the one at first showing included, so it replaces the grid size given in
// the constructor. At the starting size the grid gets about 10740 - 300 = 10440 by 6150 - 630 -
// 500 = 5020 twips.
void frmLookups::placeGrid()
{
    // Left and top stay; a window too small for the grid leaves it empty.
    const int width = std::max(0, this->width() - ui::twipsToPixels(300));
    const int height = std::max(0, this->height() - m_grid->y() - ui::twipsToPixels(500));
    m_grid->resize(width, height);
}

void frmLookups::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeGrid();
}

void ShowLookupLists(QWidget* owner)
{
    auto* window = new frmLookups(owner);
    if (owner) {
        const QRect area = owner->frameGeometry();
        // Half the window's size is taken off the centre of the owner: with the centre at (500,
        // 400) and a window of 716 by 410 pixels, the corner lands at (142, 195).
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    } else {
        ui::centreOnScreen(window);
    }
    // The window carries WA_DeleteOnClose, so exec deletes it before returning; the pointer must
    // not be used after this line.
    window->exec();
}

}  // namespace kalto::tools
