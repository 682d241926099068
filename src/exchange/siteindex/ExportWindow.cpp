#include "exchange/siteindex/ExportWindow.h"

#include "exchange/siteindex/TreeFile.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/Globals.h"
#include "shell/WaitWindows.h"
#include "shell/FileFolders.h"

#include <QDir>
#include <QPushButton>

namespace kalto::exchange {

namespace {

using ui::placeInTwips;

const QColor kExportGreen(0, 192, 0);
constexpr int kGridTop = 540;

QPointer<frmExport>& instance()
{
    static QPointer<frmExport> window;
    return window;
}

struct TreeListColumn {
    const char* name;
    const char* caption;
    int width;
};
// Named as the file's fields are read from them.
const TreeListColumn kColumns[] = {
    {"Project", "Project", 2400},      {"Plot Number", "Plot Number", 1800}, {"MensurationID", "MensurationID", 1500},
    {"Tree Spp", "Tree Spp", 1000},    {"AgeBH", "AgeBH", 900},             {"Height", "Total Height", 1200},
};

}  // namespace

frmExport::frmExport() : SiteIndexChild(kExportGreen)
{
    setObjectName(kExportFormName);
    m_export = new QPushButton(QStringLiteral("&Export"), this);
    m_export->setObjectName(QStringLiteral("cmdExport"));
    connect(m_export, &QPushButton::clicked, this, &frmExport::exportClicked);
    m_return = new QPushButton(QStringLiteral("&Return"), this);
    m_return->setObjectName(QStringLiteral("cmdReturn"));
    connect(m_return, &QPushButton::clicked, this, &frmExport::returnClicked);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("SSDBGrid1"));
    m_grid->setCaption(kTreeListCaption);
    m_grid->setAccessibleName(kTreeListCaption);
    // The file carries what the grid shows, so the grid offers no editing.
    m_grid->setAllowAddNew(false);
    m_grid->setAllowDelete(false);
    m_grid->setAllowUpdate(false);
    for (const TreeListColumn& shown : kColumns) {
        ui::GridColumn* column =
            m_grid->addColumn(QString::fromLatin1(shown.name), QString::fromLatin1(shown.caption));
        column->setWidth(shown.width);
        column->setLocked(true);
    }
    m_grid->column(QStringLiteral("Height"))->setNumberFormat(QStringLiteral("00.00"));
    resize(ui::twipsToPixels(9600), ui::twipsToPixels(6000));
    placeControls();
    ui::applyWindowRules(this);
}

void frmExport::placeControls()
{
    placeInTwips(m_export, 120, 90, 1215, 375);
    placeInTwips(m_return, 1455, 90, 1215, 375);
    const int width = this->width() * ui::kTwipsPerPixel;
    const int height = this->height() * ui::kTwipsPerPixel;
    placeInTwips(m_grid, 0, kGridTop, std::max(0, width), std::max(0, height - (kGridTop + 500)));
}

void frmExport::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

bool frmExport::CreateGrid(bool allProjects)
{
    if (!gUserDatabase)
        return false;
    m_grid->clearRecordSource();
    m_listedFrom.reset();
    std::optional<WaitWindow> wait(std::in_place, QStringLiteral("Gathering data please wait."));
    std::optional<ui::BusyCursor> busy(std::in_place);
    try {
        QStringList refused;
        const int trees =
            FillTreeList(*gUserDatabase, allProjects ? std::nullopt : std::optional(gCurrentProjectID), &refused);
        if (!refused.isEmpty()) {
            busy.reset();
            wait.reset();
            ui::MsgBox(QStringLiteral("The trees of these plots are left out of the list: their plot number or "
                                      "project name, or a tree's species or age, holds characters the tree file "
                                      "cannot carry (outside ISO-8859-1, or control characters such as a line feed "
                                      "or a tab, which would break its lines and columns), so their site index "
                                      "could not come back to them:\n\n") +
                           refused.mid(0, 10).join(QLatin1Char('\n')) +
                           (refused.size() > 10 ? QStringLiteral("\n... and %1 more").arg(refused.size() - 10)
                                                : QString()) +
                           QStringLiteral("\n\nRename them, or correct their trees, to export their trees."),
                       ui::vbExclamation);
        }
        m_listedFrom = gUserDatabase;
        if (trees == 0) {
            busy.reset();
            wait.reset();
            ui::MsgBox(QStringLiteral("No records found."));
            return true;
        }
        ui::RecordSource source;
        source.database = gUserDatabase;
        source.sql = TreeListGridSql();
        source.baseTable = QStringLiteral("tmpBramtorExport");
        source.keyColumn = kTreeListKey;
        m_grid->setRecordSource(source);
    } catch (const db::DbError& e) {
        m_grid->clearRecordSource();
        m_listedFrom.reset();
        busy.reset();
        wait.reset();
        ui::ShowDbError(e, QStringLiteral("The trees could not be gathered."));
        return false;
    }
    return true;
}

void frmExport::exportClicked()
{
    gStatusText = QStringLiteral("Running Queries prior to Export. Please Wait...");
    WaitWindow wait(gStatusText);
    Export2Bramtor();
}

void frmExport::Export2Bramtor()
{
    if (!gUserDatabase)
        return;
    if (!m_listedFrom) {
        CloseWaitWindow();
        ui::MsgBox(QStringLiteral("No file was written: the trees could not be gathered, so there is no list to "
                                  "export. Press Return and open the export again."),
                   ui::vbExclamation);
        return;
    }
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Choose a filename for Exported Data");
    options.filter = QStringLiteral("Bramtor(*.in)|*.in");
    options.defaultExtension = QStringLiteral("in");
    options.overwritePrompt = true;
    const std::optional<QString> chosen = ChooseFileToSave(options, file_kind::kExport);
    if (!chosen || chosen->isEmpty())
        return;
    if (const QString refused = RefusedTreeFileTarget(*chosen); !refused.isEmpty()) {
        CloseWaitWindow();
        ui::MsgBox(refused, ui::vbExclamation);
        return;
    }
    QString error;
    bool written = false;
    qint64 lines = 0;
    {
        ui::BusyCursor busy;
        try {
            written = WriteTreeFile(*m_listedFrom, *chosen, &error, &lines);
        } catch (const db::DbError& e) {
            error = ui::DbErrorMessage(e, QStringLiteral("The trees could not be read for the file; nothing was "
                                                         "written to %1.")
                                              .arg(QDir::toNativeSeparators(*chosen)));
        }
    }
    CloseWaitWindow();
    if (!written) {
        ui::MsgBox(error, ui::vbExclamation);
        return;
    }
    m_grid->moveFirst();
    // "Complete" only of a file that holds the trees.
    if (lines == 0)
        ui::MsgBox(QStringLiteral("The file %1 was written, but it holds no tree: no tree was listed.")
                       .arg(QDir::toNativeSeparators(*chosen)));
    else
        ui::MsgBox(QStringLiteral("Export is complete."));
}

void frmExport::returnClicked()
{
    unload();
}

frmExport* OpenTreeExport(const QString& caption, bool allProjects)
{
    if (frmExport* old = instance())
        old->unload();
    instance() = new frmExport;
    frmExport* window = instance();
    window->setWindowTitle(caption);
    window->showMaximisedChild();
    window->CreateGrid(allProjects);
    return window;
}

frmExport* LoadedTreeExport()
{
    return instance();
}

}  // namespace kalto::exchange
