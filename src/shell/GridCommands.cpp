#include "shell/GridCommands.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>

#include <xlsxwriter.h>

namespace kalto {

namespace {

struct Target {
    QPointer<QObject> owner;
    std::vector<QPointer<ui::DataGrid>> grids;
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
    options.initialDir = gInstallFolder;
    options.defaultExtension = extension;
    return options;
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

QString cellString(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

}  // namespace

void SetGridCommandTarget(QObject* owner, const std::vector<ui::DataGrid*>& grids)
{
    Target& t = target();
    t.owner = owner;
    t.grids.assign(grids.begin(), grids.end());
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
    QString text;
    for (ui::DataGrid* grid : grids) {
        if (grid->rows() == 0)
            continue;
        // Every column, hidden ones too, each value followed by a comma.
        for (int c = 0; c < grid->columnCount(); ++c)
            text += grid->column(c)->caption() + u',';
        text += QStringLiteral("\r\n");
        for (int r = 0; r < grid->rows(); ++r) {
            for (int c = 0; c < grid->columnCount(); ++c)
                text += cellString(grid->cellValue(r, c)) + u',';
            text += QStringLiteral("\r\n");
        }
    }
    return text.toLocal8Bit();
}

void ExportGridToFile()
{
    const std::vector<ui::DataGrid*> grids = GridCommandGrids();
    if (grids.empty())
        return;
    const std::optional<QString> path = ui::SaveFileDialog(saveOptions(QStringLiteral("Text File (*.csv)|*.csv"),
                                                                       QStringLiteral("csv")));
    if (!path || path->isEmpty())
        return;
    std::optional<ui::BusyCursor> busy(std::in_place);
    const std::vector<ui::DataGrid*> filled = gridsWithRows(grids);
    if (filled.empty()) {
        busy.reset();
        ui::MsgBox(QStringLiteral("The grid seems to be empty"));
        return;
    }
    QSaveFile file(*path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(GridExportText(filled)) >= 0 && file.commit();
    busy.reset();
    if (!written) {
        ui::MsgBox(QStringLiteral("The grid could not be written to ") + *path + QStringLiteral(": ") +
                       file.errorString(),
                   ui::vbExclamation);
        return;
    }
    QApplication::beep();
}

void ExportGridToExcel()
{
    const std::vector<ui::DataGrid*> filled = gridsWithRows(GridCommandGrids());
    if (filled.empty())
        return;
    const std::optional<QString> path = ui::SaveFileDialog(
        saveOptions(QStringLiteral("Excel Workbook (*.xlsx)|*.xlsx"), QStringLiteral("xlsx")));
    if (!path || path->isEmpty())
        return;
    std::optional<ui::BusyCursor> busy(std::in_place);
    const QByteArray fileName = path->toLocal8Bit();
    lxw_workbook* workbook = workbook_new(fileName.constData());
    lxw_error error = LXW_ERROR_CREATING_XLSX_FILE;
    if (workbook) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
        lxw_row_t top = 0;
        // Each grid's block: its captions, then its rows, right below the block before.
        for (ui::DataGrid* grid : filled) {
            for (int c = 0; c < grid->columnCount(); ++c)
                worksheet_write_string(sheet, top, lxw_col_t(c), grid->column(c)->caption().toUtf8().constData(),
                                       nullptr);
            for (int r = 0; r < grid->rows(); ++r) {
                for (int c = 0; c < grid->columnCount(); ++c) {
                    const QVariant value = grid->cellValue(r, c);
                    if (ui::isNumber(value))
                        worksheet_write_number(sheet, lxw_row_t(top + 1 + r), lxw_col_t(c), value.toDouble(), nullptr);
                    else if (const QString text = cellString(value); !text.isEmpty())
                        worksheet_write_string(sheet, lxw_row_t(top + 1 + r), lxw_col_t(c),
                                               text.toUtf8().constData(), nullptr);
                }
            }
            top += lxw_row_t(grid->rows() + 1);
        }
        error = workbook_close(workbook);
    }
    busy.reset();
    if (error != LXW_NO_ERROR)
        ui::MsgBox(QStringLiteral("The workbook could not be written to ") + *path + QStringLiteral(": ") +
                       QString::fromLocal8Bit(lxw_strerror(error)),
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
        int pages = 0;
        {
            ui::BusyCursor busy;
            pages = grid->print(printer.get());
        }
        if (pages == 0) {
            ui::MsgBox(QStringLiteral("The grid could not be printed."), ui::vbExclamation);
            return;
        }
    }
}

void PrintGrid()
{
    PrintGrids(GridCommandGrids());
}

}  // namespace kalto
