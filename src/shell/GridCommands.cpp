#include "shell/GridCommands.h"

#include "platform/files/WholeFile.h"
#include "platform/text/CharactersShown.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PrintJob.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"
#include "shell/NewDatabaseFile.h"
#include "shell/FileFolders.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>

#include <algorithm>

namespace kalto {

namespace {

struct Target {
    QPointer<QObject> owner;
    std::vector<QPointer<ui::DataGrid>> grids;
    std::function<SheetLayout()> layout;
};

Target& target()
{
    static Target t;
    return t;
}

ui::FileDialogOptions saveOptions(const QString& filter, const QString& extension)
{
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Choose save location.");
    options.filter = filter;
    options.defaultExtension = extension;
    options.overwritePrompt = true;
    return options;
}

// The path the user names for an export; nullopt when the dialog was
// cancelled or the path names a file the program depends on (said first).
std::optional<QString> exportPath(const QString& filter, const QString& extension)
{
    const std::optional<QString> path = ChooseFileToSave(saveOptions(filter, extension), file_kind::kExport);
    if (!path || path->isEmpty())
        return std::nullopt;
    // Nothing locks a file being replaced here: a grid written over the open
    // database or a template would destroy it.
    if (const std::optional<QString> refusal = RefusedTarget(*path)) {
        ui::MsgBox(*refusal, ui::vbExclamation);
        return std::nullopt;
    }
    return path;
}

std::vector<ui::DataGrid*> gridsWithRows(const std::vector<ui::DataGrid*>& grids)
{
    std::vector<ui::DataGrid*> filled;
    for (ui::DataGrid* grid : grids) {
        // A row still being edited belongs to what is exported.
        grid->updateRow();
        if (grid->rows() > 0)
            filled.push_back(grid);
    }
    return filled;
}

// The grids are read while their picture stands still; afterwards each
// shows its first row again.
class GridWalk {
public:
    explicit GridWalk(const std::vector<ui::DataGrid*>& grids) : m_grids(grids.begin(), grids.end())
    {
        for (ui::DataGrid* grid : grids)
            grid->setRedraw(false);
    }
    ~GridWalk()
    {
        for (const QPointer<ui::DataGrid>& grid : m_grids) {
            if (!grid)
                continue;
            grid->moveFirst();
            grid->setRedraw(true);
        }
    }
    GridWalk(const GridWalk&) = delete;
    GridWalk& operator=(const GridWalk&) = delete;

private:
    std::vector<QPointer<ui::DataGrid>> m_grids;
};

// One field of the file: the text as it is, or quoted when it would
// otherwise break its line into more columns or lines.
void appendField(QString& line, QStringView text)
{
    const bool quoted = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == u',' || c == u'"' || c == u'\n' || c == u'\r' || c == u'\t';
    });
    if (!quoted) {
        line += text;
    } else {
        line += u'"';
        for (const QChar c : text) {
            if (c == u'"')
                line += u'"';
            line += c;
        }
        line += u'"';
    }
    line += u',';
}

QString cellString(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

}  // namespace

void SetGridCommandTarget(QObject* owner, const std::vector<ui::DataGrid*>& grids,
                          std::function<SheetLayout()> layout)
{
    Target& t = target();
    t.owner = owner;
    t.grids.assign(grids.begin(), grids.end());
    t.layout = std::move(layout);
}

void ClearGridCommandTarget(QObject* owner)
{
    if (target().owner == owner)
        target() = {};
}

std::vector<ui::DataGrid*> GridCommandGrids()
{
    std::vector<ui::DataGrid*> grids;
    if (!target().owner)
        return grids;
    for (const QPointer<ui::DataGrid>& grid : target().grids)
        if (grid)
            grids.push_back(grid);
    return grids;
}

QByteArray GridExportText(const std::vector<ui::DataGrid*>& grids)
{
    // Line by line into the file's code page, so that the whole text is
    // never held twice.
    QByteArray text;
    QString line;
    for (ui::DataGrid* grid : grids) {
        if (grid->rows() == 0)
            continue;
        // Every column, hidden ones too, each value followed by a comma.
        line.clear();
        for (int c = 0; c < grid->columnCount(); ++c)
            appendField(line, grid->column(c)->caption());
        line += QStringLiteral("\r\n");
        text += line.toLocal8Bit();
        for (int r = 0; r < grid->rows(); ++r) {
            line.clear();
            for (int c = 0; c < grid->columnCount(); ++c)
                appendField(line, cellString(grid->cellValue(r, c)));
            line += QStringLiteral("\r\n");
            text += line.toLocal8Bit();
        }
    }
    return text;
}

void ExportGridToFile()
{
    const std::vector<ui::DataGrid*> grids = GridCommandGrids();
    if (grids.empty())
        return;
    const std::optional<QString> path = exportPath(QStringLiteral("Text File (*.csv)|*.csv"), QStringLiteral("csv"));
    if (!path)
        return;
    std::optional<ui::BusyCursor> busy(std::in_place);
    const std::vector<ui::DataGrid*> filled = gridsWithRows(grids);
    if (filled.empty()) {
        busy.reset();
        ui::MsgBox(QStringLiteral("The grid seems to be empty"));
        return;
    }
    QByteArray text;
    {
        const GridWalk walk(filled);
        text = GridExportText(filled);
    }
    // Written whole or not at all: a failure leaves a file already there as it was.
    files::WholeFile file(*path);
    const bool written = file.open() && file.write(text) == text.size() && file.commit();
    busy.reset();
    if (!written) {
        ui::MsgBox(QStringLiteral("The grid could not be written to %1: %2.").arg(PathShown(*path), file.reason()), ui::vbExclamation);
        return;
    }
    QApplication::beep();
}

void ExportGridToExcel()
{
    const std::vector<ui::DataGrid*> filled = gridsWithRows(GridCommandGrids());
    if (filled.empty())
        return;
    const SheetLayout layout = target().layout ? target().layout() : SheetLayout::Plain;
    const std::optional<QString> path =
        exportPath(QStringLiteral("Excel Workbook (*.xlsx)|*.xlsx"), QStringLiteral("xlsx"));
    if (!path)
        return;
    std::optional<ui::BusyCursor> busy(std::in_place);
    const bool replacing = QFileInfo::exists(*path);
    std::optional<QString> failure;
    {
        const GridWalk walk(filled);
        failure = WriteGridWorkbook(*path, filled, layout);
    }
    busy.reset();
    if (failure)
        ui::MsgBox(QStringLiteral("The workbook could not be written to %1: %2.\r\n%3")
                       .arg(PathShown(*path), *failure,
                            replacing ? QStringLiteral("The file there is as it was.")
                                      : QStringLiteral("Nothing was written.")),
                   ui::vbExclamation);
}

void PrintGrids(const std::vector<ui::DataGrid*>& grids)
{
    for (ui::DataGrid* grid : gridsWithRows(grids)) {
        grid->printSettings().headerFontName = QStringLiteral("Times New Roman");
        grid->printSettings().fontName = QStringLiteral("Arial");
        const std::unique_ptr<QPrinter> printer = ui::PrintDialog();
        if (!printer)
            return;
        std::optional<QString> failure;
        {
            ui::BusyCursor busy;
            ui::PrintJob job(*printer);
            if (job.isActive())
                grid->print(job.painter(), job.device(), false);
            failure = job.finish();
        }
        if (failure) {
            ui::MsgBox(QStringLiteral("The grid could not be printed: ") + *failure + u'.', ui::vbExclamation);
            return;
        }
    }
}

void PrintGrid()
{
    PrintGrids(GridCommandGrids());
}

}  // namespace kalto
