/*
 * One dialog serves several small editing tasks: deleting or renaming projects and plots, setting
 * a pH method, and renaming a species code. The constructor builds the controls hidden; a set-up
 * method then stores the mode, shows the controls that mode needs and prepares the combo. From
 * there m_mode decides which entry checks apply and what the command button runs. Picks of
 * projects and plots travel as ids from a hidden combo column, while typing clears them. The
 * openers at the end must call a set-up method before showing the dialog.
 */
#include "projects/ProjectEditing.h"

#include "projects/PlotChoices.h"
#include "projects/PlotLists.h"
#include "projects/ProjectChoices.h"
#include "projects/ProjectPlots.h"

#include "platform/db/DbError.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/Globals.h"
#include "shell/ProjectChanges.h"
#include "shell/MdiForm.h"
#include "shell/PlotKeys.h"
#include "shell/SpeciesRename.h"
#include "shell/WaitWindows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>
#include <charconv>

namespace kalto {

namespace {

// The refusal messages spell the limits of 20, 3 and 8 characters out as text, so a change here
// needs the same change there.
constexpr int kMaxProjectName = 20;
constexpr int kMaxPhMethodCode = 3;
// Sizes and positions are in twips, 1440 to the inch: 7035 by 3120 is about 4.9 by 2.2 inches.
// They are converted to pixels where they are used.
constexpr int kWindowWidth = 7035;
constexpr int kWindowHeight = 3120;
constexpr int kPhWindowWidth = 5000;
constexpr int kMaxSpeciesCode = 8;

const QString kInvalidProjectNameTitle = QStringLiteral("Invalid Project Name");
const QString kRenameSpeciesTitle = QStringLiteral("Rename Species");

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPixels(left), ui::twipsToPixels(top), ui::twipsToPixels(width),
                   ui::twipsToPixels(height));
}

void setBold(QWidget* w)
{
    QFont font = w->font();
    font.setBold(true);
    w->setFont(font);
}

// The combo's columns in the plot and project modes: the number or name,
// its place on the forms or in the project manager's list, and its key,
// which a pick carries and the list hides.
constexpr int kKeyColumn = 2;

}  // namespace

// One set of callbacks shared by the whole program, made on the first call. A callback may be
// unset, so the dialog tests it before calling.
ProjectEditingTargets& projectEditingTargets()
{
    static ProjectEditingTargets targets;
    return targets;
}

// There is no default label, so a compiler can warn about a mode left without a caption. The empty
// string is returned only for a value outside the cases.
QString frmProjectEditing::modeCaption(Mode mode)
{
    switch (mode) {
    case Mode::DeleteProject: return QStringLiteral("Deleting Project Tool");
    case Mode::RenameProject: return QStringLiteral("Renaming Project Tool");
    case Mode::DeletePlot: return QStringLiteral("Delete Plot Number");
    case Mode::RenamePlot: return QStringLiteral("Rename Plot Number");
    case Mode::PhOrganic: return QStringLiteral("pH Method for Organic Horizons/Layers");
    case Mode::PhMineral: return QStringLiteral("pH Method for Mineral Horizons/Layers");
    case Mode::RenameSpecies: return QStringLiteral("Rename a Species Code");
    }
    return {};
}

frmProjectEditing::frmProjectEditing(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProjectEditing"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Modal is the starting point; setUpSpeciesMode turns it off again.
    setModal(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 128, 0));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    setFixedSize(ui::twipsToPixels(kWindowWidth), ui::twipsToPixels(kWindowHeight));
    buildControls();
    ui::applyWindowRules(this);
}

frmProjectEditing::~frmProjectEditing() = default;

// Makes the controls of all modes at once and hides them explicitly, since a child that was not
// hidden would appear together with the dialog. The handlers connected here are shared by the
// modes and therefore test m_mode, directly or in the method they call.
void frmProjectEditing::buildControls()
{
    for (int i = 0; i < 2; ++i) {
        m_label[i] = new QLabel(QStringLiteral("Label1"), this);
        m_label[i]->setObjectName(ui::controlName(QStringLiteral("Label1"), i));
        m_label[i]->setWordWrap(true);
        m_label[i]->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        m_label[i]->hide();
    }
    // The prompts end where the kind's row begins, so that the two never overlap.
    place(m_label[0], 450, 150, 1575, 750);
    place(m_label[1], 2430, 150, 1575, 750);

    m_lblLoad = new QLabel(QStringLiteral("Choose Plots from Long or GIF forms"), this);
    m_lblLoad->setObjectName(QStringLiteral("lblLoad"));
    place(m_lblLoad, 450, 900, 3525, 285);
    m_lblLoad->hide();

    m_optLongForm = new QRadioButton(QStringLiteral("Long Form"), this);
    m_optLongForm->setObjectName(QStringLiteral("optLongForm"));
    place(m_optLongForm, 420, 1260, 1515, 285);
    m_optGIF = new QRadioButton(QStringLiteral("GIF Form"), this);
    m_optGIF->setObjectName(QStringLiteral("optGIF"));
    place(m_optGIF, 2430, 1260, 1545, 285);
    for (QRadioButton* option : {m_optLongForm, m_optGIF}) {
        // The dialog's white text is set on the buttons' own palettes as well, for the green
        // background.
        QPalette white = option->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        option->setPalette(white);
        option->hide();
    }
    // clicked comes from the user and not from setChecked, so checking a button in code loads no
    // plots. Clicking the button that is already on loads its list again.
    connect(m_optLongForm, &QRadioButton::clicked, this, [this] { LoadPlotNumber2Cbo(); });
    connect(m_optGIF, &QRadioButton::clicked, this, [this] { LoadOrlantiPlotNumber2Cbo(); });

    m_combo = new ui::DataCombo(this);
    m_combo->setObjectName(ui::controlName(QStringLiteral("SSDBCombo1"), 0));
    place(m_combo, 420, 1710, 1545, 315);
    m_combo->hide();
    // The entry is checked on leaving the box; a refused one brings the focus back, so the user
    // cannot go on with it.
    connect(m_combo, &ui::DataCombo::lostFocus, this, [this] {
        if (comboEntryRefused())
            ui::refuseFocus(m_combo);
    });
    connect(m_combo, &ui::DataCombo::textChanged, this, [this](const QString& text) {
        if (m_mode == Mode::RenameSpecies)
            m_cmdLookup->setEnabled(!text.trimmed().isEmpty());
        // A number or name typed stands for whichever plot or project it
        // names, not the one picked before.
        if (!m_combo->picking())
            m_pickedPlotId = m_pickedProjectId = 0;
    });
    connect(m_combo, &ui::DataCombo::picked, this, [this] {
        // The id is read from the hidden column, because the visible name or number may belong to
        // twins. The pH and species modes keep no id: they work with the combo's text.
        if (m_mode == Mode::DeletePlot || m_mode == Mode::RenamePlot)
            m_pickedPlotId = m_combo->columnText(kKeyColumn).toLongLong();
        else if (m_mode == Mode::DeleteProject || m_mode == Mode::RenameProject)
            m_pickedProjectId = m_combo->columnText(kKeyColumn).toLongLong();
    });

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    place(m_text, 2490, 1710, 1545, 315);
    m_text->hide();
    ui::selectAllOnFocus(m_text);
    // Each prompt names the box below it.
    m_label[0]->setBuddy(m_combo);
    m_label[1]->setBuddy(m_text);
    auto* textFocus = new ui::FocusWatcher(m_text);
    // Moving on to the new code puts the old one in capitals first. The command button does the
    // same below, for a user who goes there straight from the combo.
    connect(textFocus, &ui::FocusWatcher::gotFocus, this, [this] { upperCaseCombo(); });
    connect(textFocus, &ui::FocusWatcher::lostFocus, this, [this] {
        if (textEntryRefused())
            ui::refuseFocus(m_text);
    });

    m_cmdLookup = new ui::ActionButton(QStringLiteral("Synonym &Lookup"), this);
    m_cmdLookup->setObjectName(QStringLiteral("cmdLookup"));
    m_cmdLookup->setFont(ui::sansFont(ui::kProgramPointSize, true));
    place(m_cmdLookup, 480, 2520, 1095, 495);
    m_cmdLookup->setEnabled(false);
    m_cmdLookup->hide();
    connect(m_cmdLookup, &QPushButton::clicked, this, [this] {
        // A click that the button reports as refused is used up here and starts nothing.
        if (!m_cmdLookup->takeRefusedClick())
            lookUpSynonym();
    });

    m_command1 = new ui::ActionButton(QStringLiteral("Command1"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    setBold(m_command1);
    place(m_command1, 1680, 2520, 1095, 495);
    m_command1->hide();
    auto* commandFocus = new ui::FocusWatcher(m_command1);
    connect(commandFocus, &ui::FocusWatcher::gotFocus, this, [this] { upperCaseCombo(); });
    connect(m_command1, &QPushButton::clicked, this, [this] {
        if (!m_command1->takeRefusedClick())
            onCommand1();
    });

    // Esc is the dialog's own cancel key; Enter presses nothing by itself.
    m_cmdReturn = new QPushButton(QStringLiteral("&Return"), this);
    m_cmdReturn->setObjectName(QStringLiteral("cmdReturn"));
    m_cmdReturn->setAutoDefault(false);
    setBold(m_cmdReturn);
    place(m_cmdReturn, 5730, 2520, 1185, 495);
    m_cmdReturn->hide();
    connect(m_cmdReturn, &QPushButton::clicked, this, [this] { onReturn(); });
}

QPushButton* frmProjectEditing::cmdLookup() const { return m_cmdLookup; }
QPushButton* frmProjectEditing::Command1() const { return m_command1; }

void frmProjectEditing::showControls(std::initializer_list<QWidget*> controls)
{
    for (QWidget* c : controls)
        c->show();
}

void frmProjectEditing::setPrompts(const QString& comboPrompt, const QString& textPrompt)
{
    m_label[0]->setText(comboPrompt);
    m_label[1]->setText(textPrompt);
}

// --- Setting up ---------------------------------------------------------------------

void frmProjectEditing::setUpProjectMode(Mode mode, qint64 chosenProjectId, const QString& chosenName,
                                         frmProjectManager* manager)
{
    m_mode = mode;
    m_manager = manager;
    const bool rename = mode == Mode::RenameProject;
    setWindowTitle(modeCaption(mode));
    // The second prompt and the text box are added only for a rename; for a delete they stay
    // hidden as buildControls left them.
    showControls({m_label[0], m_combo, m_command1, m_cmdReturn});
    if (rename) {
        showControls({m_label[1], m_text});
        m_text->clear();
        setPrompts(QStringLiteral("Choose Existing Project Name."), QStringLiteral("Enter New Project Name."));
        m_command1->setText(QStringLiteral("Re&name"));
    } else {
        setPrompts(QStringLiteral("Choose Project Name to Delete."), QString());
        m_command1->setText(QStringLiteral("&Delete"));
    }
    m_combo->removeAll();
    m_combo->setColumns({QStringLiteral("ProjectName"), QStringLiteral("In the list"), QStringLiteral("ProjectID")});
    // Width 0 keeps the ProjectID out of sight while columnText can still read it for a pick.
    m_combo->setColumnWidth(kKeyColumn, 0);
    try {
        // Each project once, twins too, in the project manager's order.
        if (gUserDatabase)
            for (const ProjectChoice& project : ProjectChoices(*gUserDatabase))
                m_combo->addRow({ProjectNameShown(project.name), ProjectPlace(project), QString::number(project.projectId)});
    } catch (const db::DbError& e) {
        // The dialog goes on after a failure, with whatever rows were added, and the project
        // chosen in the manager still stands.
        ui::ShowDbError(e, QStringLiteral("The projects could not be listed."));
    }
    // The project chosen in the manager's list stands while the combo shows it.
    m_combo->setText(chosenProjectId != 0 ? ProjectNameShown(chosenName) : QString());
    // This must come after setText: a text change that is not a pick zeroes the id, and a twin
    // chosen in the manager would then be known by its name alone. An id of 0 means that nothing
    // was chosen, and the combo starts empty.
    m_pickedProjectId = chosenProjectId;
}

// Loads no plots. The rows come when the user clicks Long Form or GIF Form, whose handlers fill
// the combo.
void frmProjectEditing::setUpPlotMode(Mode mode)
{
    m_mode = mode;
    const bool rename = mode == Mode::RenamePlot;
    setWindowTitle(modeCaption(mode));
    showControls({m_label[0], m_combo, m_lblLoad, m_optLongForm, m_optGIF, m_command1, m_cmdReturn});
    m_cmdLookup->hide();
    if (rename) {
        showControls({m_label[1], m_text});
        setPrompts(QStringLiteral("Choose Plot Number to Rename."), QStringLiteral("Enter new Plot Number."));
        // Alt+R is "&Return"'s.
        m_command1->setText(QStringLiteral("Re&name"));
    } else {
        m_label[1]->hide();
        setPrompts(QStringLiteral("Choose Plot Number to Delete."), QString());
        m_command1->setText(QStringLiteral("&Delete"));
    }
    m_cmdReturn->setText(QStringLiteral("&Return"));
}

// The recordset must stand on the row to edit: its current value is read here, and choosePhMethod
// later writes to the same current row. The dialog does not move it.
void frmProjectEditing::setUpPhMode(PhHorizons horizons, db::RecordsetPtr plots)
{
    m_mode = horizons == PhHorizons::Organic ? Mode::PhOrganic : Mode::PhMineral;
    m_phHorizons = horizons;
    m_phPlots = std::move(plots);
    setWindowTitle(modeCaption(m_mode));
    // There is no Return button in this mode; Esc or the title bar's button leaves without saving.
    showControls({m_label[0], m_combo, m_command1});
    setPrompts(QStringLiteral("Enter the pH method."), QString());
    m_command1->setText(QStringLiteral("&OK"));
    // The narrower window loses nothing that is shown: the Return button would begin at 5730
    // twips, beyond the 5000 kept, but it is hidden in this mode.
    setFixedWidth(ui::twipsToPixels(kPhWindowWidth));

    m_combo->removeAll();
    m_combo->setColumns({QStringLiteral("Code"), QString()});
    m_combo->setColumnWidth(0, 734);
    m_combo->setColumnWidth(1, 2745);
    m_combo->setListWidth(3705);
    // The tab parts the columns, so this row has an empty code and "(blank)" as its description.
    // An empty code is saved as null.
    m_combo->addItem(QStringLiteral("\t(blank)"));
    try {
        if (gSystemDatabase)
            for (const auto& row : gSystemDatabase->query(QStringLiteral(
                     "SELECT HumuspHMethodCode, HumuspHMethod FROM USysTableOfListsSoil "
                     "WHERE HumuspHMethodCode IS NOT NULL ORDER BY rowid")))
                m_combo->addItem(row[0].toString() + u'\t' + row[1].toString());
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The pH methods could not be listed."));
    }

    // The box starts empty when there is no current row, when the field is null or when it cannot
    // be read.
    QString code;
    if (m_phPlots && !m_phPlots->bof() && !m_phPlots->eof()) {
        try {
            const QVariant stored = m_phPlots->value(PhMethodField(horizons));
            code = stored.isNull() ? QString() : stored.toString();
        } catch (const db::DbError&) {
        }
    }
    m_combo->setText(code);
}

// Returns false when there is no list to work with; the dialog is then not to be shown, and
// ShowSpeciesRename deletes it.
bool frmProjectEditing::setUpSpeciesMode()
{
    m_mode = Mode::RenameSpecies;
    setWindowTitle(modeCaption(m_mode));
    setModal(false);
    showControls({m_label[0], m_combo, m_label[1], m_text, m_cmdLookup, m_command1, m_cmdReturn});
    // The lookup's caption is the longest of the row.
    place(m_cmdLookup, 420, 2520, 1620, 495);
    // The wider lookup button ends at 420 + 1620 = 2040, past the 1680 where this button stood, so
    // it moves to 2190 and leaves a gap of 150.
    place(m_command1, 2190, 2520, 1095, 495);
    m_cmdLookup->setEnabled(false);
    setPrompts(QStringLiteral("Choose the species code to rename."), QStringLiteral("Enter the new species code."));
    m_command1->setText(QStringLiteral("Re&name"));
    m_combo->setColumns({QStringLiteral("Code"), QStringLiteral("Scientific Name"), QStringLiteral("Lifeform"),
                         QStringLiteral("Common Name")});
    m_combo->setColumnWidth(0, 934);
    m_combo->setColumnWidth(1, 3045);
    m_combo->setColumnWidth(2, 734);
    m_combo->setColumnWidth(3, 2045);
    m_combo->setListWidth(7010);
    // The codes listed, and every rename, are this project's.
    m_speciesProjectId = gCurrentProjectID;
    // Comes last because the load binds the project id just stored and fills the columns defined
    // above.
    return LoadSpeciesCodes();
}

// The loading sits in a method of its own so that its wait window is gone by the time the dialog
// is activated. During set-up the dialog is not visible yet, and there is nothing to activate.
bool frmProjectEditing::LoadSpeciesCodes()
{
    const bool ok = loadSpeciesRows();
    // The wait window took the activation with it.
    if (isVisible())
        activateWindow();
    return ok;
}

// Empties the combo first, so after any failure the list holds no old codes. A missing database
// returns false without a word; a database error or a project without species tells the user.
bool frmProjectEditing::loadSpeciesRows()
{
    ui::BusyCursor busy;
    WaitWindow wait(QStringLiteral("Loading Species List ... One moment, please."));
    m_combo->removeAll();
    if (!gUserDatabase)
        return false;
    std::vector<db::Row> rows;
    try {
        // The species list lives in the system database; a code it lacks
        // shows without names.
        rows = gUserDatabase->query(
            QStringLiteral("SELECT DISTINCT s.Species, a.LatinName, a.Lifeform, a.CommonName"
                           " FROM tblPlotData p JOIN tblVegLayer l ON p.PlotID = l.PlotID"
                           " JOIN tblVegSpecies s ON l.VegLayerID = s.VegLayerID"
                           " LEFT JOIN USysAllSpecs a ON s.Species = a.Code"
                           " WHERE p.ProjectID = ? AND s.Species IS NOT NULL ORDER BY s.Species"),
            {m_speciesProjectId});
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The species of the project could not be listed."));
        return false;
    }
    if (rows.empty()) {
        ui::MsgBox(QStringLiteral("Currently, there are no plots in the project \"") + gCurrentProjectName +
                       QStringLiteral("\" that contain vegetation data.  Therefore, there are no species to rename."),
                   ui::vbOKOnly, kRenameSpeciesTitle);
        return false;
    }
    for (const db::Row& row : rows) {
        QStringList cells;
        // A null becomes an empty cell and is not skipped; otherwise a missing scientific name
        // would move the lifeform into its column.
        for (const QVariant& cell : row.values())
            cells << (cell.isNull() ? QString() : cell.toString());
        m_combo->addItem(cells.join(u'\t'));
    }
    return true;
}

// --- Plot numbers -------------------------------------------------------------------

void frmProjectEditing::LoadPlotNumber2Cbo() { loadPlotNumbers(false); }
void frmProjectEditing::LoadOrlantiPlotNumber2Cbo() { loadPlotNumbers(true); }

// The flag is false for Long Form and true for GIF Form. The project id is read at the click, so
// the list is that of the project open at that moment.
void frmProjectEditing::loadPlotNumbers(bool groundInspection)
{
    m_combo->removeAll();
    m_combo->setColumns({QStringLiteral("PlotNumber"), QStringLiteral("On the forms"), QStringLiteral("PlotID")});
    m_combo->setColumnWidth(kKeyColumn, 0);
    // What was picked from the other kind's list is no choice here.
    m_pickedPlotId = 0;
    if (!gUserDatabase)
        return;
    // Each plot of the kind once, twins too, in the order the forms show
    // them; a plot without a number (as a file that cannot be written may
    // keep it, of characters that show nothing) is none to pick by it. A
    // project may hold a hundred thousand: the list reads those it shows.
    m_combo->setReader(KindPlotsByPlace(gUserDatabase, gCurrentProjectID, groundInspection));
}

// --- The boxes' checks -----------------------------------------------------------------

bool frmProjectEditing::textEntryRefused()
{
    if (m_mode == Mode::RenameSpecies) {
        // Exactly 8 characters pass and 9 are refused. An empty box passes too; RenameSpecies asks
        // for a value when the button is pressed.
        if (m_text->text().size() > kMaxSpeciesCode) {
            ui::MsgBox(QStringLiteral("Please limit your entry to 8 characters."), ui::vbCritical,
                       QStringLiteral("Invalid Species Code"));
            return true;
        }
        m_text->setText(m_text->text().toUpper());
        return false;
    }
    // Plot numbers are checked as plot numbers when the action runs; the
    // project-name rules are for project names.
    if (m_mode != Mode::RenameProject && m_mode != Mode::DeleteProject)
        return false;
    // The blanks around a name are dropped when it is stored.
    const QString text = TypedKey(m_text->text());
    // The length is that of the key and not of the raw text: 20 letters with a blank on either
    // side count as 20 and pass, while 21 letters are refused.
    if (text.size() > kMaxProjectName) {
        ui::MsgBox(QStringLiteral("Please limit the name to 20 characters.") +
                       ComposedLongerWords(m_text->text(), kMaxProjectName),
                   ui::vbOKOnly, kInvalidProjectNameTitle);
        return true;
    }
    // A name follows the one rule of the new-project dialog (spaces
    // allowed), so that every project made can also be renamed.
    return false;
}

// Species codes must be in the list, while a pH code is held only to its length. Project and plot
// entries pass here unchecked, as their names and numbers are resolved when the action runs.
bool frmProjectEditing::comboEntryRefused()
{
    if (m_mode == Mode::RenameSpecies) {
        const QString text = m_combo->text();
        if (text.isEmpty())
            return false;
        // Codes are the same whatever their letter case: the listed one stands.
        for (int r = 0; r < m_combo->rows(); ++r) {
            // With "ABC" listed, a typed "abc" is accepted and replaced by "ABC". The text is set
            // only when it differs, which spares a needless text change.
            if (m_combo->list().value(r).compare(text, Qt::CaseInsensitive) == 0) {
                if (m_combo->list().value(r) != text)
                    m_combo->setText(m_combo->list().value(r));
                return false;
            }
        }
        ui::MsgBox(QStringLiteral("Value was not found in the list!"), ui::vbCritical, QStringLiteral("Validation"));
        return true;
    }
    if (m_mode != Mode::PhOrganic && m_mode != Mode::PhMineral)
        return false;
    if (m_combo->text().size() > kMaxPhMethodCode) {
        ui::MsgBox(QStringLiteral("Please limit your entry to 3 characters."), ui::vbCritical, QStringLiteral("Invalid Data Entry"));
        return true;
    }
    return false;
}

// Runs the check that leaving the box would have run, for the box that holds the focus now.
// Returns false when the entry is refused, with the focus put back in that box, and the caller
// must then stop.
bool frmProjectEditing::commitPendingEntry()
{
    const QWidget* focus = QApplication::focusWidget();
    if (m_text->isVisible() && focus == m_text && textEntryRefused()) {
        m_text->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The focus may lie in a widget inside the combo, hence the ancestor test. It is null when no
    // widget of the program has the focus.
    if (m_combo->isVisible() && focus && m_combo->isAncestorOf(focus) && comboEntryRefused()) {
        m_combo->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// --- Actions (the projects' and plots' own: ProjectEditingActions.cpp) -----------------

void frmProjectEditing::onCommand1()
{
    // An access key reaches here without the box losing the focus.
    if (!commitPendingEntry())
        return;
    switch (m_mode) {
    case Mode::DeleteProject:
        DeleteProject();
        break;
    case Mode::RenameProject:
        RenameProject();
        break;
    case Mode::PhOrganic:
    case Mode::PhMineral:
        choosePhMethod();
        break;
    case Mode::RenamePlot:
    case Mode::DeletePlot:
        // Cleared before each run, so that an earlier try which kept the dialog open does not keep
        // it open after a later one succeeds.
        m_staysOpen = false;
        if (m_mode == Mode::RenamePlot)
            RenamePlotNumber();
        else
            DeletePlotNumber();
        // Nothing chosen, twins to choose between or a new number refused:
        // the dialog stays, with what was typed, for the user to go on.
        if (!m_staysOpen)
            close();
        break;
    case Mode::RenameSpecies:
        // The dialog stays open afterwards, so several codes can be renamed in turn.
        RenameSpecies();
        break;
    }
}

void frmProjectEditing::onReturn() { close(); }

// Return, Esc and the title bar's button all end here, so the callback runs whichever way a shown
// dialog is closed. The species dialog deletes itself on closing, but Qt defers that to the event
// loop, so m_mode can still be read after the base call.
void frmProjectEditing::done(int result)
{
    QDialog::done(result);
    // The grids of the vegetation form may show codes renamed meanwhile.
    if (m_mode == Mode::RenameSpecies && projectEditingTargets().speciesRenameClosed)
        projectEditingTargets().speciesRenameClosed();
}

// The chosen method is recorded only after the write succeeds, so the caller never gets a code
// that was not stored. Without a current row nothing is written or recorded, and the dialog just
// closes.
void frmProjectEditing::choosePhMethod()
{
    const QString code = m_combo->text();
    if (m_phPlots && !m_phPlots->bof() && !m_phPlots->eof()) {
        try {
            m_phPlots->writeField(PhMethodField(m_phHorizons), code.isEmpty() ? QVariant() : QVariant(code));
        } catch (const db::DbError& e) {
            // The choice stays on screen to be tried again or left.
            ui::ShowDbError(e, QStringLiteral("The pH method could not be saved."));
            return;
        }
        m_chosenPhMethod = code;
    }
    close();
}

// Acts only on species codes. Elsewhere capitals would alter what was typed or picked, and the
// changed text would drop the picked id.
void frmProjectEditing::upperCaseCombo()
{
    if (m_mode == Mode::RenameSpecies)
        m_combo->setText(m_combo->text().toUpper());
}

void frmProjectEditing::lookUpSynonym()
{
    if (m_mode != Mode::RenameSpecies || !projectEditingTargets().lookUpSynonym)
        return;
    // The dialog passes itself along with the code. An empty answer also clears the new code typed
    // before, and the focus goes back to the old code for another try.
    const QString code = projectEditingTargets().lookUpSynonym(m_combo->text(), this);
    m_text->setText(code);
    if (code.isEmpty())
        m_combo->setFocus(Qt::OtherFocusReason);
    else
        m_text->setFocus(Qt::OtherFocusReason);
}

// Changes the code in the layers of the project the dialog was opened for. The old code comes from
// the combo and the new one, in capitals, from the text box; both must be filled.
void frmProjectEditing::RenameSpecies()
{
    const QString oldCode = m_combo->text();
    if (oldCode.isEmpty()) {
        ui::MsgBox(QStringLiteral("Please make sure that the combo box contains a value."), ui::vbOKOnly, kRenameSpeciesTitle);
        m_combo->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString newCode = m_text->text().toUpper();
    if (newCode.isEmpty()) {
        ui::MsgBox(QStringLiteral("Please make sure that the text box contains a value."), ui::vbOKOnly, kRenameSpeciesTitle);
        m_text->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A new code that differs only in letter case counts as the same one, and the method ends
    // without a message.
    if (oldCode.compare(newCode, Qt::CaseInsensitive) == 0 || !gUserDatabase)
        return;

    // Declared outside the block because the messages below depend on it. The block itself ends
    // the busy cursor and the wait window before those messages appear.
    int layers = 0;
    {
        ui::BusyCursor busy;
        WaitWindow wait(QStringLiteral("Renaming Species ... One moment, please."));
        try {
            // All layers or none: a failure part way leaves every layer as it was.
            db::Transaction tx(*gUserDatabase);
            // DISTINCT gives each layer once, even where it holds the old code several times, so
            // RenameSpeciesInLayer runs once per layer.
            const auto rows = gUserDatabase->query(
                QStringLiteral("SELECT DISTINCT l.VegLayerID FROM tblPlotData p"
                               " JOIN tblVegLayer l ON p.PlotID = l.PlotID"
                               " JOIN tblVegSpecies s ON l.VegLayerID = s.VegLayerID"
                               " WHERE p.ProjectID = ? AND s.Species = ? ORDER BY l.VegLayerID"),
                {m_speciesProjectId, oldCode});
            for (const db::Row& row : rows)
                RenameSpeciesInLayer(*gUserDatabase, row[0].toLongLong(), oldCode, newCode);
            tx.commit();
            // Set after the commit, so a count above zero means that the renames are stored.
            layers = int(rows.size());
        } catch (const db::DbError& e) {
            ui::ShowDbError(e, QStringLiteral("The species code could not be renamed; nothing was changed."));
            return;
        }
    }
    // The wait window took the activation with it.
    activateWindow();
    if (layers == 0) {
        // Renamed before, or never stored: there is nothing left to rename.
        ui::MsgBox(QStringLiteral("No plot of the project holds the species code \"") + oldCode +
                       QStringLiteral("\".  Nothing was renamed."),
                   ui::vbOKOnly, kRenameSpeciesTitle);
        return;
    }
    // If the user answers No, the old code stays in the list; choosing it again finds no layer and
    // ends in the message above.
    if (ui::MsgBox(QStringLiteral("Rename completed successfully.\n\nDo you want to refresh the contents of the drop down to "
                                  "show the new changes.  This may take a few seconds."),
                   ui::vbYesNo | ui::vbQuestion, QStringLiteral("Species Successfully Renamed")) == ui::vbYes)
        LoadSpeciesCodes();
}

// --- Openers ------------------------------------------------------------------------

void ShowProjectEditing(bool rename, qint64 projectId, const QString& projectName, frmProjectManager* manager,
                        QWidget* parent)
{
    // The dialog lives on the stack and exec returns when it closes, so the manager has to outlive
    // this call.
    frmProjectEditing dialog(parent);
    dialog.setUpProjectMode(rename ? frmProjectEditing::Mode::RenameProject : frmProjectEditing::Mode::DeleteProject,
                            projectId, projectName, manager);
    ui::centreOnScreen(&dialog);
    dialog.exec();
}

void ShowPlotEditing(bool rename, QWidget* parent)
{
    frmProjectEditing dialog(parent);
    // No plot is handed in: the user first chooses a form and then a plot.
    dialog.setUpPlotMode(rename ? frmProjectEditing::Mode::RenamePlot : frmProjectEditing::Mode::DeletePlot);
    ui::centreOnScreen(&dialog);
    dialog.exec();
}

// Gives nullopt when the dialog was left without saving. An empty string is a different answer:
// the blank method was chosen and stored.
std::optional<QString> ChoosePhMethod(PhHorizons horizons, const db::RecordsetPtr& plots, QWidget* parent)
{
    frmProjectEditing dialog(parent);
    dialog.setUpPhMode(horizons, plots);
    ui::centreOnScreen(&dialog);
    dialog.exec();
    return dialog.chosenPhMethod();
}

// The dialog is modeless, so this returns while it is still open. It belongs to the parent and
// deletes itself on closing, so a caller must not use the pointer after that. Null means that
// there were no codes to rename or that they could not be read.
frmProjectEditing* ShowSpeciesRename(QWidget* parent)
{
    auto* dialog = new frmProjectEditing(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!dialog->setUpSpeciesMode()) {
        // Deleted directly, as it was never shown; done does not run, and neither does the
        // callback for a closed species dialog.
        delete dialog;
        return nullptr;
    }
    // Its codes are the open project's: it goes when another project opens.
    WhenOpenProjectChanges(dialog, [dialog] { dialog->close(); });
    ui::centreOnScreen(dialog);
    dialog->show();
    return dialog;
}

// Set-up reads and choosePhMethod writes through this one name, so the value shown and the value
// saved belong to the same field.
QString PhMethodField(PhHorizons horizons)
{
    return horizons == PhHorizons::Organic ? QStringLiteral("pHMethodCodeOrganic") : QStringLiteral("pHMethodCodeMineral");
}

// For mineral horizons and the code "1" the caption ends "pH Method:  1  (Click the pH column to
// change)". An empty code leaves only the blanks in its place.
QString PhMethodGridCaption(PhHorizons horizons, const QString& code)
{
    const QString tag = horizons == PhHorizons::Organic ? QStringLiteral("ORGANIC HORIZONS / LAYERS    pH Method:  ")
                                                        : QStringLiteral("MINERAL HORIZONS / LAYERS    pH Method:  ");
    return tag + code + QStringLiteral("  (Click the pH column to change)");
}

}  // namespace kalto
