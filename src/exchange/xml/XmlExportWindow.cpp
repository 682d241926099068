/*
 * Shows the modeless window in which the user ticks the sections of a project and starts its XML
 * export. ShowXmlExport() creates the window or reuses the open one and hands it the project; the
 * Export button then collects the ticks, asks for a target, checks it and calls
 * xml::ExportProject() directly, on the window's own thread. Progress comes back through two
 * callbacks that move the bar. A refusal or failure leaves the window open for another try, while
 * success, or a database that is no longer the open one, closes it.
 */
#include "exchange/xml/XmlExportWindow.h"

#include "exchange/xml/XmlExport.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ProgressSteps.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/Globals.h"
#include "shell/InstallationFiles.h"
#include "shell/FileFolders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace kalto {

namespace {

constexpr int kWidth = 3210;  // twips
constexpr int kHeight = 4740;

// The chooser's rows, in their order; GIF is offered but writes nothing.
constexpr const char* kChoices[] = {"Site", "Soil", "Mensuration", "Vegetation", "Tree Attributes", "CWD", "WHA", "GIF"};

// The QPointer turns null by itself when the window is deleted, which is how ShowXmlExport()
// learns that it has to create a new one.
QPointer<frmXML>& instance()
{
    static QPointer<frmXML> window;
    return window;
}

// Empty until setClock() fills it, and the export then takes the current time. It is shared by all
// windows and outlives them.
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> now;
    return now;
}

}  // namespace

// A dialog as the program's others are, though modeless: framed, with its
// title, so that a window manager lets the user move it off the project
// manager's buttons.
frmXML::frmXML(QWidget* parent) : QDialog(parent)
{
    setObjectName(kXmlExportWindowName);
    setWindowTitle(QStringLiteral("XML EXPORT"));
    // Closing deletes the window, and its child widgets go with it. Code that runs after unload()
    // should therefore do no more than return.
    setAttribute(Qt::WA_DeleteOnClose);
    ui::setWindowColours(this, QColor(128, 255, 255), Qt::black);
    setFixedSize(ui::twipsToPixels(kWidth), ui::twipsToPixels(kHeight));

    m_lblProjectName = new QLabel(this);
    m_lblProjectName->setObjectName(QStringLiteral("lblProjectName"));
    m_lblProjectName->setFont(ui::sansFont(ui::kProgramPointSize, true));
    ui::placeInTwips(m_lblProjectName, 30, 60, 3075, 435);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("SSDBGrid1"));
    m_grid->setCaption(QStringLiteral("What Forms do you want to export?"));
    m_grid->setAccessibleName(m_grid->caption());
    ui::placeInTwips(m_grid, 30, 510, 3075, 2685);
    // The order of the columns is a rule: chosenSections() reads the form's name from column 0 and
    // the tick from column 1.
    ui::GridColumn* forms = m_grid->addUnboundColumn(QStringLiteral("Forms"));
    forms->setWidth(1800);
    forms->setLocked(true);
    ui::GridColumn* exported = m_grid->addUnboundColumn(QStringLiteral("Export"));
    exported->setWidth(900);
    exported->setStyle(ui::ColumnStyle::CheckBox);
    m_grid->setAllowAddNew(false);
    m_grid->setAllowDelete(false);
    m_grid->setRecordSelectors(false);

    m_cmdExport = new QPushButton(QStringLiteral("&Export"), this);
    m_cmdExport->setObjectName(QStringLiteral("cmdExport"));
    ui::placeInTwips(m_cmdExport, 390, 3240, 1005, 315);
    m_cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    ui::placeInTwips(m_cmdCancel, 1680, 3240, 1005, 315);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    ui::placeInTwips(m_progress, 30, 3540, 3105, 315);
    m_progress->hide();

    m_lblNote = new QLabel(this);
    m_lblNote->setObjectName(QStringLiteral("lblNote"));
    m_lblNote->setWordWrap(true);
    m_lblNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Down to the window's edge: the two lines wrap onto three or four.
    ui::placeInTwips(m_lblNote, 90, 3900, 3045, kHeight - 3900);

    connect(m_cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    // Fills the grid and the note, so it has to come after the widgets are made.
    Form_Load();
    ui::applyWindowRules(this);
}

frmXML::~frmXML() = default;

void frmXML::setClock(std::function<QDateTime()> now) { clock() = std::move(now); }

// Also called for a window that is already open, to move it to another project. The ticks stay as
// the user left them, because Form_Load() runs in the constructor alone.
void frmXML::setProject(qint64 projectId, const QString& projectName)
{
    m_projectId = projectId;
    m_projectName = projectName;
    // Remembers which database the project belongs to without keeping it open; cmdExport_Click()
    // compares it with the one open at that time. A project number alone could name a different
    // project in another database.
    m_database = gUserDatabase;
    m_lblProjectName->setText(QStringLiteral("Project Name: ") + projectName);
}

void frmXML::Form_Load()
{
    m_grid->removeAll();
    // The tab separates the two cells of a row, so "Site\tTrue" is the name Site with its box
    // ticked. The rows start out ticked.
    for (const char* choice : kChoices)
        m_grid->addItem(QString::fromLatin1(choice) + QStringLiteral("\tTrue"));
    m_grid->moveFirst();
    m_progress->setRange(0, 7);
    m_progress->setValue(0);
    m_lblNote->setText(QStringLiteral("Kalto provides a Schema along with the xml files.\r\n"
                                      "Edit the xml file to point to the xsd file."));
}

void frmXML::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred at the first showing alone, so that showing the window again does not undo a move by
    // the user.
    if (m_placed)
        return;
    m_placed = true;
    ui::centreOnScreen(this);
}

xml::Sections frmXML::chosenSections()
{
    // A tick just clicked counts.
    m_grid->updateRow();
    xml::Sections s;
    // Ties a row's name to a flag of Sections through a pointer to member. The names have to match
    // kChoices letter for letter: a row without a match, as GIF is, sets nothing and raises no
    // error.
    const std::pair<const char*, bool xml::Sections::*> flags[] = {
        {"Site", &xml::Sections::site},         {"Soil", &xml::Sections::soil},
        {"Mensuration", &xml::Sections::mensuration}, {"Vegetation", &xml::Sections::vegetation},
        {"Tree Attributes", &xml::Sections::treeAttributes}, {"CWD", &xml::Sections::cwd},
        {"WHA", &xml::Sections::wha},
    };
    for (int row = 0; row < m_grid->rows(); ++row) {
        const QString form = m_grid->cellText(row, 0);
        if (!ui::isChecked(m_grid->cellValue(row, 1)))
            continue;
        for (const auto& [name, flag] : flags)
            if (form == QLatin1String(name))
                s.*flag = true;
    }
    return s;
}

void frmXML::cmdExport_Click()
{
    const xml::Sections sections = chosenSections();
    // The project's number is valid just in the database it came from, so the export stops if that
    // one was closed or replaced. The null test comes first because two null pointers would
    // compare equal and let the export go on without a database.
    if (!gUserDatabase || m_database.lock() != gUserDatabase) {
        ui::MsgBox(QStringLiteral("The database of this project is no longer open, so it cannot be exported. "
                                  "Please choose the project again in the Project Manager."),
                   ui::vbExclamation);
        unload();
        return;
    }
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Save XML file to:.");
    options.filter = QStringLiteral("(*.xml)|*.xml");
    options.fileName = QStringLiteral("*.xml");
    options.defaultExtension = QStringLiteral("xml");
    const std::optional<QString> chosen = ChooseFileToSave(options, file_kind::kXml);
    // Cancelling the dialog leaves the window and its ticks as they are.
    if (!chosen || chosen->isEmpty())
        return;
    const QString target = *chosen;
    const QString schemaTemplate = InstallationFile(QString::fromLatin1(xml::kSchemaTemplate));
    // The target is checked before anything is written, and both names are covered, the document's
    // and its schema copy's. The folder name is joined without a separator, so gInstallFolder has
    // to end in one.
    const QString refused = xml::RefusedTarget(target, gUserDatabasePath, gInstallFolder + QStringLiteral("system"));
    if (!refused.isEmpty()) {
        ui::MsgBox(refused, ui::vbExclamation);
        return;
    }
    // A target that cannot be written is told before any question about it.
    if (const QString unwritable = xml::UnwritableTarget(target); !unwritable.isEmpty()) {
        ui::MsgBox(unwritable, ui::vbExclamation);
        return;
    }
    // The dialog asked about the document only; its schema copy may replace
    // another file of the user's.
    if (QFileInfo(schemaTemplate).isFile() && xml::SchemaCopyReplacesAFile(target, schemaTemplate) &&
        ui::MsgBox(QStringLiteral("%1 already exists.\r\nDo you want to replace it with the schema copy of the XML file?")
                       .arg(QDir::toNativeSeparators(xml::SchemaCopyPath(target))),
                   ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return;

    m_progress->setValue(0);
    m_progress->show();
    // Draws the bar at once. The export below keeps this thread busy, so waiting for the event
    // loop would show it too late.
    repaint();
    xml::ExportProgress progress;
    // The callbacks hold this counter by reference, so they must not be called after this method
    // returns. ExportProject() calls them while it runs and does not store them.
    int done = 0;
    progress.started = [this, &done](int plotRows) {
        // At least 1, because a QProgressBar with the range 0 to 0 shows a busy animation instead
        // of a position. A project without plots gives the range 0 to 1.
        m_progress->setRange(0, qMax(plotRows, 1));
        m_progress->setValue(0);
        done = 0;
    };
    progress.step = [this, &done] {
        ui::moveBar(m_progress, ++done);
        // Drawn again only when it moved.
        if (m_progress->value() == done) m_progress->repaint();
    };
    xml::ExportRequest request;
    request.projectId = m_projectId;
    request.target = target;
    request.schemaTemplate = schemaTemplate;
    request.sections = sections;
    // The first pair of brackets fetches the stored function and the second calls it. The moment
    // is taken here, after the dialogs, and ends up in the document's comment.
    request.when = clock() ? clock()() : QDateTime::currentDateTime();
    QString failure;
    {
        // Lives in a block of its own so that it is gone before a message box asks for a click.
        ui::BusyCursor busy;
        failure = xml::ExportProject(*gUserDatabase, request, progress);
    }
    if (!failure.isEmpty()) {
        ui::MsgBox(failure, ui::vbExclamation);
        return;
    }
    ui::moveBar(m_progress, done);
    QApplication::beep();
    ui::MsgBox(QStringLiteral("Done"));
    unload();
}

// Ends the window for good: close() also deletes it, because of WA_DeleteOnClose. The pointer in
// instance() becomes null once the deletion has happened.
void frmXML::unload()
{
    hide();
    close();
}

// Keeps to one window: a second call gives the open window the new project and brings it to the
// front. `main` becomes the parent when the window is created and is not used otherwise.
frmXML* ShowXmlExport(qint64 projectId, const QString& projectName, QWidget* main)
{
    QPointer<frmXML>& window = instance();
    if (!window)
        window = new frmXML(main);
    window->setProject(projectId, projectName);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Null when no export window exists; this does not create one.
frmXML* LoadedXmlExport() { return instance(); }

}  // namespace kalto
