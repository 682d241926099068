/*
 * Runs a two-step import of site indices from a window with two grids. Step 1 has ReadResultFile
 * stage a chosen file and binds the grids to this window's temp tables, one for tree rows and one
 * for message lines; Step 2 copies the staged values into the trees through UpdateTreeSiteIndices.
 * Step 2's button stays hidden until a file has been read, and a successful update switches it off
 * for this window. Two further buttons pass the window to the callbacks in cardImports(), and the
 * leaving button rereads the project's plots if mDataImported was set.
 */
#include "exchange/siteindex/ImportWindow.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/ProjectPlots.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/WaitWindows.h"
#include "shell/FileFolders.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace kalto::exchange {

namespace {

using ui::placeInTwips;

const QColor kImportGreen(0, 128, 0);
const QColor kBrightGreen(0, 255, 0);
const QColor kLightBlue(192, 192, 255);
constexpr int kGridTop = 2610;

// Holds the current window, if there is one. A QPointer turns null by itself when the widget is
// destroyed, so callers test it instead of tracking the window's end.
QPointer<frmImport>& instance()
{
    static QPointer<frmImport> window;
    return window;
}

QFont sized(const QFont& base, double points, bool bold)
{
    QFont font = base;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// One column of the tree grid. The caption is also the column's name, by which markChosenSiteIndex
// looks up cells, so a changed caption may have to change there too. The field must be a column of
// the shown table that CreateResultTables makes.
struct IncomingColumn {
    const char* caption;
    const char* field;
    int width;
};
const IncomingColumn kIncoming[] = {
    {"Project", "Project", 1000},
    {"Plot Number", "PlotNumber", 1000},
    {"MensurationID", "MensurationID", 1300},
    {"Species", "Species", 1300},
    {"BH Age", "BHAge", 1300},
    {"Total Height", "TotalHeight", 1300},
    {"Tree Site Index1", "SiteIndex1", 1300},
    {"Tree Site Index2", "SiteIndex2", 1300},
};

// Makes a grid read-only, as a whole and column by column. Call it after the columns are added,
// since the loop reaches just those that exist by then.
void lockGrid(ui::DataGrid* grid)
{
    grid->setAllowAddNew(false);
    grid->setAllowDelete(false);
    grid->setAllowUpdate(false);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->column(c)->setLocked(true);
}

}  // namespace

CardImports& cardImports()
{
    static CardImports imports;
    return imports;
}

// The controls are built before placeControls runs, because it works through their pointers. A
// hidden widget gets its resize event no earlier than when it is shown, so the layout is called
// here directly. The table names carry this object's address in hexadecimal, which keeps two
// windows alive on one connection from sharing rows.
frmImport::frmImport() : SiteIndexChild(kImportGreen)
{
    setObjectName(kImportFormName);
    setWindowTitle(QStringLiteral("Kalto 5 Importing Tool"));
    setMinimumSize(ui::twipsToPixels(kImportWidth), ui::twipsToPixels(kImportHeight));
    buildControls();
    resize(minimumSize());
    placeControls();
    m_labels[1]->setText(gCurrentProjectName);
    m_database = gUserDatabase;
    // The shown rows live in tables of this window's own.
    const QString suffix = QString::number(quintptr(this), 16);
    m_tables.shown = QStringLiteral("SiteIndexIncoming_") + suffix;
    m_tables.messages = QStringLiteral("SiteIndexMessages_") + suffix;
    ui::applyWindowRules(this);
}

// The grids let go of their record sources before the tables are dropped, as SQLite refuses to
// drop a table while a statement is still reading it. An exception leaving a destructor would end
// the program, so DbError is caught; the catch stands inside the loop, and a failure on the first
// table still lets the second be tried.
frmImport::~frmImport()
{
    m_incoming->clearRecordSource();
    m_errors->clearRecordSource();
    if (m_database && m_database->isOpen()) {
        for (const QString& table : {m_tables.shown, m_tables.messages}) {
            try {
                m_database->execute(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(db::Database::quoteName(table)));
            } catch (const db::DbError&) {
                // A table left behind lives only as long as the connection.
            }
        }
    }
}

// Creates the controls without positions, except for the radio buttons inside their frames;
// placeControls sets the rest. Step 2, the species frame and both grids start hidden.
void frmImport::buildControls()
{
    const QFont labelFont = sized(font(), 9.75, true);
    const QFont buttonFont = sized(font(), 8.25, true);
    const auto label = [&](const QString& text, int index, const QColor& colour, bool bold) {
        auto* l = new QLabel(text, this);
        l->setObjectName(ui::controlName(QStringLiteral("Label"), index));
        l->setFont(sized(font(), 9.75, bold));
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, colour);
        l->setPalette(palette);
        return l;
    };
    m_labels[0] = label(QStringLiteral("Project in use:"), 2, Qt::white, true);
    m_labels[1] = label(QString(), 3, kBrightGreen, false);
    Q_UNUSED(labelFont);

    const auto button = [&](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setFont(buttonFont);
        return b;
    };
    m_step1 = button(QStringLiteral("cmdBramtor"), QStringLiteral("Step &1 choose file"));
    connect(m_step1, &QPushButton::clicked, this, &frmImport::cmdBramtorClick);
    m_step2 = button(QStringLiteral("cmdFinish"), QStringLiteral("Step &2 Update Database"));
    connect(m_step2, &QPushButton::clicked, this, &frmImport::cmdFinishClick);
    m_step2->hide();

    // Each frame starts with its second option chosen: "4 card type", and "Off" for species
    // validation. Radio buttons exclude each other among siblings, so having the frame as parent
    // keeps the two choices independent.
    const auto frame = [&](int index, const QString& caption, QRadioButton** options, const QString& first,
                           const QString& firstName, const QString& second, const QString& secondName) {
        auto* f = new QGroupBox(caption, this);
        f->setObjectName(ui::controlName(QStringLiteral("Frame1"), index));
        f->setFont(buttonFont);
        options[0] = new QRadioButton(first, f);
        options[0]->setObjectName(firstName);
        options[1] = new QRadioButton(second, f);
        options[1]->setObjectName(secondName);
        // The frame's bold font would pass down to its children, so the options get the window's
        // own font back.
        for (QRadioButton* option : {options[0], options[1]})
            option->setFont(font());
        placeInTwips(options[0], 120, 240, 1455, 225);
        placeInTwips(options[1], 120, 465, 1455, 225);
        options[1]->setChecked(true);
        return f;
    };
    m_frames[0] = frame(0, QStringLiteral("Choose card type"), m_cardTypes, QStringLiteral("2 card type"),
                        QStringLiteral("opt2Card"), QStringLiteral("4 card type"), QStringLiteral("opt4Card"));
    m_frames[1] = frame(1, QStringLiteral("Species Validation"), m_validation, QStringLiteral("On"),
                        QStringLiteral("optValidateSppOn"), QStringLiteral("Off"), QStringLiteral("optValidateSppOff"));
    m_frames[1]->hide();

    // Array positions and button numbers differ: position 2 holds number 5. The connecting loop
    // below goes through cmdBtn, which translates, so the three buttons must exist before it runs.
    m_buttons[2] = button(ui::controlName(QStringLiteral("cmdBtn"), 5), QStringLiteral("&Main Menu"));
    QPalette blue = m_buttons[2]->palette();
    blue.setColor(QPalette::Button, kLightBlue);
    m_buttons[2]->setPalette(blue);
    m_buttons[2]->setAutoFillBackground(true);
    m_buttons[1] = button(ui::controlName(QStringLiteral("cmdBtn"), 1), QStringLiteral("Import &Env ZORP"));
    m_buttons[0] = button(ui::controlName(QStringLiteral("cmdBtn"), 0), QStringLiteral("Import &Veg ZORP"));
    for (int index : {0, 1, 5})
        connect(cmdBtn(index), &QPushButton::clicked, this, [this, index] { cmdBtnClick(index); });

    m_incoming = new ui::DataGrid(this);
    m_incoming->setObjectName(QStringLiteral("SSDBGrid1"));
    m_incoming->setAccessibleName(QStringLiteral("View incoming data"));
    for (const IncomingColumn& c : kIncoming) {
        ui::GridColumn* column = m_incoming->addColumn(QString::fromLatin1(c.caption), QString::fromLatin1(c.caption),
                                                       QString::fromLatin1(c.field));
        column->setWidth(c.width);
    }
    lockGrid(m_incoming);
    // The cell to colour depends on the row's own values, so it is chosen as a row is loaded and
    // not once for a whole column.
    connect(m_incoming, &ui::DataGrid::rowLoaded, this, [this] { markChosenSiteIndex(); });
    m_incoming->hide();

    m_errors = new ui::DataGrid(this);
    m_errors->setObjectName(QStringLiteral("SSDBGrid2"));
    m_errors->setCaption(QStringLiteral("Errors during import"));
    m_errors->setAccessibleName(QStringLiteral("Errors during import"));
    // The field names Errors and Row are columns of the messages table from CreateResultTables and
    // must stay the same as there.
    m_errors->addColumn(QStringLiteral("Errors"), QStringLiteral("Errors"), QStringLiteral("Errors"))->setWidth(2900);
    m_errors->addColumn(QStringLiteral("Row"), QStringLiteral("Row"), QStringLiteral("Row"))->setWidth(700);
    lockGrid(m_errors);
    m_errors->hide();
}

// Lays the controls out in twips from the current window size. The error grid ends at 60 + 2460 =
// 2520, above the incoming grid at 2610. It also ends at 4740 + 3990 = 8730 from the left, so the
// 8800 floor keeps the menu button clear of it; at the design width of 10800 that button stands at
// 9365.
void frmImport::placeControls()
{
    const int width = this->width() * ui::kTwipsPerPixel;
    const int height = this->height() * ui::kTwipsPerPixel;
    placeInTwips(m_labels[0], 60, 60, 1500, 285);
    placeInTwips(m_labels[1], 1620, 60, 2955, 285);
    placeInTwips(m_step1, 60, 420, 2565, 345);
    placeInTwips(m_step2, 60, 810, 2565, 345);
    placeInTwips(m_frames[0], 60, 1230, 1725, 735);
    placeInTwips(m_frames[1], 1860, 1230, 1725, 735);
    placeInTwips(m_buttons[0], 2700, 420, 1935, 345);
    placeInTwips(m_buttons[1], 2700, 810, 1935, 345);
    placeInTwips(m_errors, 4740, 60, 3990, 2460);
    // "&Main Menu" keeps to the right edge, the grid fills the width below.
    placeInTwips(m_buttons[2], std::max(8800, width - (1335 + 100)), 60, 1335, 345);
    // At the design size of 10800 by 7200 this gives a grid of 10700 by 3590. The floor of zero
    // prevents negative sizes when the window is small.
    placeInTwips(m_incoming, 0, kGridTop, std::max(0, width - 100), std::max(0, height - (kGridTop + 1000)));
}

void frmImport::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

// Takes the control's number, not its array position: 2 and 3 map to positions 0 and 1, and other
// numbers give null.
QLabel* frmImport::Label(int index) const
{
    return index == 2 || index == 3 ? m_labels[index - 2] : nullptr;
}

QPushButton* frmImport::cmdBtn(int index) const
{
    switch (index) {
    case 0:
        return m_buttons[0];
    case 1:
        return m_buttons[1];
    case 5:
        return m_buttons[2];
    default:
        return nullptr;
    }
}

// The casts give the braced list a single element type, which it could not deduce from a mix of
// buttons and group boxes.
void frmImport::offerSiteIndexOnly()
{
    for (QWidget* control : {static_cast<QWidget*>(m_buttons[0]), static_cast<QWidget*>(m_frames[1]),
                             static_cast<QWidget*>(m_buttons[1]), static_cast<QWidget*>(m_frames[0])})
        control->hide();
}

// Numbers 0 and 1 start a card import and stay in the window, 5 leaves it, and others do nothing.
// A database error while the plots are reread is reported but does not keep the window open.
void frmImport::cmdBtnClick(int index)
{
    if (index == 0 || index == 1) {
        const auto& import = index == 0 ? cardImports().importVeg : cardImports().importEnv;
        // Disabling the window stops a click that arrives through a nested event loop from
        // starting a second import. Focus is set after enabling again, because a disabled widget
        // cannot take it.
        setEnabled(false);
        if (import)
            import(*this);
        setEnabled(true);
        m_buttons[2]->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (index != 5)
        return;
    // Held in an optional so that the busy cursor can be ended early, before an error message is
    // shown.
    std::optional<ui::BusyCursor> busy(std::in_place);
    if (mDataImported) {
        gStatusText = QStringLiteral("Loading Imported Data ... One moment, please.");
        ShowWaitWindow(gStatusText);
        try {
            ReloadFullPlots();
            if (!gNoPlotsYet) {
                if (MdiForm* main = frmMdiForm()) {
                    for (QPushButton* b : {main->cmdVeg(), main->cmdSoil(), main->cmdMensuration()})
                        b->setEnabled(true);
                }
            }
        } catch (const db::DbError& e) {
            CloseWaitWindow();
            busy.reset();
            ui::ShowDbError(e, QStringLiteral("The plots of the project could not be read again."));
        }
    }
    if (frmGaugeLoaded())
        frmGauge()->close();
    // No member is touched after unload, so the rest of the method does not depend on the window
    // still existing.
    unload();
    CloseWaitWindow();
}

// Both temp tables must exist by now; cmdBramtorClick calls CreateResultTables just before. RowKey
// grows as rows are inserted, so ordering by it shows them in file order.
void frmImport::bindGrids()
{
    if (!m_database)
        return;
    ui::RecordSource incoming;
    incoming.database = m_database;
    incoming.sql = QStringLiteral("SELECT * FROM temp.%1 ORDER BY RowKey").arg(db::Database::quoteName(m_tables.shown));
    incoming.baseTable = m_tables.shown;
    incoming.keyColumn = QStringLiteral("RowKey");
    m_incoming->setRecordSource(incoming);
    // Copied to keep the database and the key column; the query and the table are then replaced.
    ui::RecordSource errors = incoming;
    errors.sql = QStringLiteral("SELECT * FROM temp.%1 ORDER BY RowKey").arg(db::Database::quoteName(m_tables.messages));
    errors.baseTable = m_tables.messages;
    m_errors->setRecordSource(errors);
}

// Errors are collected in failure instead of returning at once, so that the grids are bound and
// redrawn again before the message appears. If both the reading and the binding fail, the first
// text is the one reported.
void frmImport::cmdBramtorClick()
{
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Choose the Bramtor export file to Import.");
    options.filter = QStringLiteral("Bramtor files (*.out)|*.out|All files (*.*)|*.*");
    options.fileMustExist = true;
    const std::optional<QString> chosen = ChooseFileToOpen(options, file_kind::kImport);
    if (!chosen || chosen->isEmpty() || !m_database)
        return;

    std::optional<ui::BusyCursor> busy(std::in_place);
    QApplication::processEvents();
    m_incoming->setRedraw(false);
    m_incoming->setCaption(QStringLiteral("View incoming data"));
    // The grids release the tables before ReadResultFile empties and refills them.
    m_incoming->clearRecordSource();
    m_errors->clearRecordSource();
    ReadOutcome outcome;
    QString failure;
    try {
        outcome = ReadResultFile(*m_database, *chosen, m_tables);
        if (!outcome.read)
            failure = outcome.error;
    } catch (const db::DbError& e) {
        failure = ui::DbErrorMessage(e, QStringLiteral("The site indices could not be staged."));
    }
    // In SQLite a rollback undoes CREATE TABLE as well, so after a failed first reading the temp
    // tables are gone; creating them again gives the grids empty tables to bind to.
    try {
        // After a failure the rows of the reading before are shown again:
        // the staging is as it was.
        CreateResultTables(*m_database, m_tables);
        bindGrids();
    } catch (const db::DbError& e) {
        if (failure.isEmpty())
            failure = ui::DbErrorMessage(e, QStringLiteral("The incoming site indices could not be shown."));
    }
    m_incoming->setRedraw(true);
    busy.reset();
    if (!failure.isEmpty()) {
        ui::MsgBox(failure, ui::vbExclamation);
        return;
    }
    // Message lines do not stop the import: they appear in their own grid and Step 2 is offered
    // all the same.
    if (outcome.messages > 0)
        m_errors->show();
    m_incoming->show();
    m_step2->show();
    QApplication::beep();
}

// Works from the rows Step 1 left in TmpBramtor, not from the grid. After a database error
// m_updated stays false and the button stays enabled, so the step can be tried again; after a
// success m_updated turns further calls away.
void frmImport::cmdFinishClick()
{
    if (!m_database || m_updated)
        return;
    UpdateOutcome outcome;
    std::optional<ui::BusyCursor> busy(std::in_place);
    try {
        outcome = UpdateTreeSiteIndices(*m_database);
    } catch (const db::DbError& e) {
        busy.reset();
        ui::ShowDbError(e, QStringLiteral("The site indices could not be written into the trees."));
        return;
    }
    busy.reset();
    m_updated = true;
    m_step2->setEnabled(false);
    ui::MsgBox(SiteIndicesWrittenMessage(outcome));
    m_incoming->hide();
    m_errors->hide();
    m_step2->hide();
    m_buttons[2]->setFocus(Qt::OtherFocusReason);
}

// Uses the same rule as the staging, so the tinted cell is the value the tree will receive. An age
// that is no number selects the first index, and a second index that is no number reads as 0 and
// is not chosen. Age 50 with a second index of 12.5 tints the second cell, age 51 the first.
void frmImport::markChosenSiteIndex()
{
    // The cell of the site index Step 1 staged for the row.
    bool ok = false;
    const double age = m_incoming->column(QStringLiteral("BH Age"))->text().toDouble(&ok);
    const double second = m_incoming->column(QStringLiteral("Tree Site Index2"))->text().toDouble();
    const bool chosenSecond = ok && SecondSiteIndexChosen(age, second);
    m_incoming->column(chosenSecond ? QStringLiteral("Tree Site Index2") : QStringLiteral("Tree Site Index1"))
        ->setCellBackColor(kBlueStyle);
}

// An existing window is unloaded and replaced, not raised, so the caller gets one with m_updated
// false and Step 2 still hidden.
frmImport* OpenSiteIndexImport()
{
    if (frmImport* old = instance())
        old->unload();
    instance() = new frmImport;
    instance()->showMaximisedChild();
    return instance();
}

// Null when no window has been opened or the last one has been destroyed.
frmImport* LoadedSiteIndexImport()
{
    return instance();
}

}  // namespace kalto::exchange
