#include "shell/GridCommands.h"

#include "platform/files/WholeFile.h"
#include "platform/text/CharactersShown.h"
#include "platform/ui/CellStore.h"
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
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <memory>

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

// The lines of the file in its code page (the system's, as QString's
// toLocal8Bit gives it), each text encoded straight into the bytes.
class ExportLines {
public:
    // One field: the text as it is, or quoted when it would otherwise break
    // its line into more columns or lines; a comma after it.
    void field(QStringView text)
    {
        const bool quoted = std::any_of(text.begin(), text.end(), [](QChar c) {
            return c == u',' || c == u'"' || c == u'\n' || c == u'\r' || c == u'\t';
        });
        // Each character takes at most three bytes; a quoted one doubled,
        // two quotation marks and the comma.
        room(6 * text.size() + 3);
        if (!quoted) {
            encode(text);
        } else {
            *m_end++ = '"';
            qsizetype from = 0;
            for (qsizetype at = text.indexOf(u'"'); at >= 0; at = text.indexOf(u'"', at + 1)) {
                encode(text.sliced(from, at + 1 - from));
                *m_end++ = '"';
                from = at + 1;
            }
            encode(text.sliced(from));
            *m_end++ = '"';
        }
        *m_end++ = ',';
    }

    // A value as the grid holds it stored: empty for none.
    void field(const QVariant& value)
    {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            room(1);
            *m_end++ = ',';
            return;
        case QMetaType::QString:
            field(QStringView(*static_cast<const QString*>(value.constData())));
            return;
        case QMetaType::LongLong:
        case QMetaType::Int:
            // Digits and a sign alone: nothing to quote.
            room(24);
            m_end = std::to_chars(m_end, m_end + 21, value.toLongLong()).ptr;
            *m_end++ = ',';
            return;
        default:
            field(QStringView(value.isNull() ? QString() : value.toString()));
        }
    }

    // A text held as UTF-8 (the system's code page too), quoted as above.
    void field(std::string_view utf8)
    {
        const bool quoted = std::any_of(utf8.begin(), utf8.end(), [](char c) {
            return c == ',' || c == '"' || c == '\n' || c == '\r' || c == '\t';
        });
        room(2 * qsizetype(utf8.size()) + 3);
        if (quoted)
            *m_end++ = '"';
        for (const char c : utf8) {
            if (c == '"')
                *m_end++ = '"';
            *m_end++ = c;
        }
        if (quoted)
            *m_end++ = '"';
        *m_end++ = ',';
    }

    void endLine()
    {
        room(2);
        *m_end++ = '\r';
        *m_end++ = '\n';
    }

    qsizetype size() const { return m_end - m_bytes.data(); }
    // The bytes made so far, handed over; the next line starts afresh.
    QByteArray take()
    {
        m_bytes.resize(size());
        QByteArray bytes = std::move(m_bytes);
        m_bytes = QByteArray();
        m_end = nullptr;
        return bytes;
    }

private:
    void room(qsizetype bytes)
    {
        const qsizetype used = m_end ? size() : 0;
        if (used + bytes <= m_bytes.size())
            return;
        m_bytes.resize(std::max({used + bytes, 2 * m_bytes.size(), kFirstRoom}));
        m_end = m_bytes.data() + used;
    }
    void encode(QStringView text) { m_end = m_encoder.appendToBuffer(m_end, text); }

    static constexpr qsizetype kFirstRoom = 64 * 1024;
    QByteArray m_bytes;
    char* m_end = nullptr;
    QStringEncoder m_encoder{QStringEncoder::System, QStringEncoder::Flag::Stateless};
};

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

bool WriteGridExportText(const std::vector<ui::DataGrid*>& grids, const std::function<bool(const QByteArray&)>& write)
{
    // Line by line, handed on a stretch at a time: the text of a grid of
    // any size is never held whole.
    constexpr qsizetype kStretch = 1 << 20;
    ExportLines lines;
    const auto endLine = [&] {
        lines.endLine();
        return lines.size() < kStretch || write(lines.take());
    };
    for (ui::DataGrid* grid : grids) {
        if (grid->rows() == 0)
            continue;
        const ui::DataGrid::Walk walk(*grid);
        // Every column, hidden ones too, each value followed by a comma.
        for (int c = 0; c < grid->columnCount(); ++c)
            lines.field(QStringView(grid->column(c)->caption()));
        if (!endLine())
            return false;
        if (const ui::CellStore* store = grid->cellStore()) {
            // A report's cells go out as they are held.
            const int held = std::min(grid->columnCount(), store->columnCount());
            for (int r = 0; r < store->rowCount(); ++r) {
                for (int c = 0; c < held; ++c) {
                    const uint32_t id = store->textId(r, c);  // 0: Null
                    lines.field(id == 0 ? std::string_view() : store->textOfId(c, id));
                }
                for (int c = held; c < grid->columnCount(); ++c)
                    lines.field(std::string_view());
                if (!endLine())
                    return false;
            }
            continue;
        }
        for (int r = 0; r < grid->rows(); ++r) {
            const QVariantList values = grid->rowValues(r);
            for (const QVariant& value : values)
                lines.field(value);
            if (!endLine())
                return false;
        }
    }
    return lines.size() == 0 || write(lines.take());
}

QByteArray GridExportText(const std::vector<ui::DataGrid*>& grids)
{
    QByteArray text;
    WriteGridExportText(grids, [&](const QByteArray& stretch) {
        text += stretch;
        return true;
    });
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
    // Written whole or not at all: a failure leaves a file already there as it was.
    files::WholeFile file(*path);
    bool written = file.open();
    if (written) {
        const GridWalk walk(filled);
        written = WriteGridExportText(filled, [&](const QByteArray& stretch) { return file.write(stretch) == stretch.size(); });
    }
    written = written && file.commit();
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
