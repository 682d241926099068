// The Table Entry Tool over a project of many full plots with three trees
// each, beside plain SQLite on the same file in the same run: each
// line is the tool's step and the least plain SQLite needs for the same
// result (for a pick, the keys of the first screen through a statement
// naming only the key and stopping after them, the trees' keys of the first
// plots matched by plot from two index scans, and the rows of one screen by
// key; for the last row, every key and the last screen; the one-row UPDATE;
// the one count; the plot list's three columns; for "Export G&rid to File"
// of both grids of "Mensuration", their statements run once each and the
// same text made from their rows, written and synced). A pick and Ctrl+End
// are timed until the grids have painted what they show; Ctrl+End at once
// after the pick, and after the crew looked at the first screen a moment
// (the keys read meanwhile: the plain side has them in hand and reads the
// last screen). Medians of several runs, elapsed and processor time.
//
//   bench_table_entry [plots] [repetitions]
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "platform/db/Database.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"
#include "shell/GridCommands.h"
#include "shell/ValidationSwitches.h"
#include "tools/TableChecks.h"
#include "tools/TableEntryTool.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

using namespace kalto;

namespace {

using bench::die;
using bench::median;
using bench::seconds;
using bench::Time;

constexpr int kScreenRows = 30;
// How long a crew looks at a table's first screen before going on.
constexpr int kLookMs = 300;

using Stmt = bench::PlainStatement;
using bench::Exec;

// The key of every row of a record source (or of its first `limit`), in its
// order, through a statement that names the key alone: the least SQLite
// needs for them.
std::vector<qint64> plainKeys(sqlite3* db, const QString& sql, const QString& key, qint64 project, int limit = -1)
{
    Stmt s(db, QStringLiteral("SELECT %1 FROM (%2) LIMIT ?2").arg(key, sql));
    sqlite3_bind_int64(s.s, 1, project);
    sqlite3_bind_int(s.s, 2, limit);
    std::vector<qint64> keys;
    while (sqlite3_step(s.s) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(s.s, 0));
    return keys;
}

// The keys of the trees of the given full plots (in key order) in their
// grid's order (plot, tree number, key): matched against every tree's key
// and plot in that order from the first plot's to the last's (one index
// scan), where a join would search the trees once per plot.
std::vector<qint64> plainTreeKeys(sqlite3* db, const std::vector<qint64>& plots)
{
    Stmt s(db, QStringLiteral("SELECT MensurationID, PlotID FROM tblMensuration WHERE PlotID BETWEEN ?1 AND ?2 "
                              "ORDER BY PlotID, TreeNUM, MensurationID"));
    sqlite3_bind_int64(s.s, 1, plots.empty() ? 0 : plots.front());
    sqlite3_bind_int64(s.s, 2, plots.empty() ? -1 : plots.back());
    std::vector<qint64> keys;
    size_t p = 0;
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        const qint64 plot = sqlite3_column_int64(s.s, 1);
        while (p < plots.size() && plots[p] < plot)
            ++p;
        if (p < plots.size() && plots[p] == plot)
            keys.push_back(sqlite3_column_int64(s.s, 0));
    }
    return keys;
}

// The values of the rows of one screen, by key.
qint64 plainScreen(sqlite3* db, const QString& table, const QString& key, const std::vector<qint64>& keys, size_t first)
{
    QStringList marks;
    for (size_t i = first; i < keys.size() && i < first + kScreenRows; ++i)
        marks << QString::number(keys[i]);
    Stmt s(db, QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)").arg(table, key, marks.join(u',')));
    qint64 bytes = 0;
    while (sqlite3_step(s.s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s.s); ++c)
            bytes += sqlite3_column_bytes(s.s, c) + (sqlite3_column_text(s.s, c) != nullptr);
    return bytes;
}

// What a grid shows of its first screen (or the screen at `first`): the
// rows its view has.
qint64 readScreen(const ui::DataGrid* grid, int first = 0)
{
    qint64 sum = 0;
    const int shown = grid->view()->model()->rowCount();
    for (int r = first; r < shown && r < first + kScreenRows; ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            sum += grid->cellText(r, c).size();
    return sum;
}

// Counts the paints of a widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCount() override { m_widget->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget* m_widget;
};

// Runs the window's events until each grid has painted its rows since
// `counts` were made: a step ends where the user sees its result.
void untilPainted(const std::vector<PaintCount*>& counts)
{
    const auto painted = [&] {
        return std::all_of(counts.begin(), counts.end(), [](const PaintCount* c) { return c->paints > 0; });
    };
    for (int i = 0; i < 1000 && !painted(); ++i)
        QApplication::processEvents();
    if (!painted())
        die(nullptr, "the grids did not paint");
}

// Ctrl+End in a grid, timed until the grid has painted its last screen.
Time ctrlEndPainted(ui::DataGrid* grid)
{
    const Time time = seconds([&] {
        PaintCount painted(grid->view()->viewport());
        grid->view()->setFocus();
        QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(grid->view(), &ctrlEnd);
        untilPainted({&painted});
    });
    if (grid->row() < grid->rows() - 1)
        die(nullptr, "Ctrl+End did not reach the last row");
    return time;
}

// The text "Export G&rid to File" writes for a value: as the grid shows it
// stored (a whole number, a number in its shortest form, the text), put
// between quotation marks where it holds a separator.
void appendPlainField(QByteArray& out, sqlite3_stmt* s, int c)
{
    char number[32];
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_INTEGER:
        out.append(number, std::to_chars(number, number + sizeof number, sqlite3_column_int64(s, c)).ptr - number);
        break;
    case SQLITE_FLOAT:
        out.append(number, std::to_chars(number, number + sizeof number, sqlite3_column_double(s, c),
                                         std::chars_format::general).ptr - number);
        break;
    case SQLITE_NULL:
        break;
    default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        const int bytes = sqlite3_column_bytes(s, c);
        if (std::none_of(text, text + bytes, [](char ch) { return ch == ',' || ch == '"' || ch == '\n' || ch == '\r' || ch == '\t'; })) {
            out.append(text, bytes);
        } else {
            out.append('"');
            for (int i = 0; i < bytes; ++i) {
                if (text[i] == '"')
                    out.append('"');
                out.append(text[i]);
            }
            out.append('"');
        }
    }
    }
    out.append(',');
}

// The file written as it is made, a stretch at a time, synced, then
// renamed over its name.
class PlainFile {
public:
    explicit PlainFile(const QString& path) : m_path(path), m_temporary(QFile::encodeName(path + QStringLiteral(".tmp")))
    {
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_fd < 0)
            die(nullptr, "open the plain text");
        text.reserve(kStretch + 4096);
    }
    void lineDone()
    {
        if (text.size() >= kStretch)
            flush();
    }
    void commit()
    {
        flush();
        if (::fsync(m_fd) != 0 || ::close(m_fd) != 0)
            die(nullptr, "sync the plain text");
        if (::rename(m_temporary.constData(), QFile::encodeName(m_path).constData()) != 0)
            die(nullptr, "rename the plain text");
    }
    QByteArray text;

private:
    static constexpr qsizetype kStretch = 1 << 20;
    void flush()
    {
        if (::write(m_fd, text.constData(), size_t(text.size())) != text.size())
            die(nullptr, "write the plain text");
        text.clear();
    }
    QString m_path;
    QByteArray m_temporary;
    int m_fd = -1;
};

// One grid's block of the file from its statement run once: the captions,
// then a line per row; `repeatFirst` writes the first column twice, as the
// tree grid's plot number shows in front.
void appendPlainBlock(PlainFile& file, sqlite3* db, const QString& sql, qint64 project, bool repeatFirst)
{
    Stmt s(db, sql);
    sqlite3_bind_int64(s.s, 1, project);
    const int columns = sqlite3_column_count(s.s);
    QByteArray& out = file.text;
    if (repeatFirst)
        out.append("Plot Number,");
    for (int c = 0; c < columns; ++c)
        out.append(sqlite3_column_name(s.s, c)).append(',');
    out.append("\r\n");
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        if (repeatFirst)
            appendPlainField(out, s.s, 0);
        for (int c = 0; c < columns; ++c)
            appendPlainField(out, s.s, c);
        out.append("\r\n");
        file.lineDone();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int plots = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::max(5, std::atoi(argv[2])) : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("KALTO5_REGISTRY", dir.filePath(QStringLiteral("registry.ini")).toUtf8());
    registry::RegistryCreateKey(registry::kValidationKey);
    for (const QString& key : ValidationFormKeys(0))
        registry::RegistryWrite(registry::kValidationKey, key, QStringLiteral("0"), registry::kRegSz);

    bench::LinkSystemDatabase(dir);
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("table.mdb"));
    sqlite3* plain = bench::OpenPlain(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    std::printf("Building %d plots with three trees each ...\n", plots);
    std::fflush(stdout);
    qint64 project = 0;
    {
        Exec(plain, "BEGIN");
        Exec(plain, "INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Bench', 0)");
        project = sqlite3_last_insert_rowid(plain);
        Stmt plot(plain, QStringLiteral("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti, Zone) "
                                        "VALUES (?1, ?2, ?3, 0, 'IDF')"));
        Stmt tree(plain, QStringLiteral("INSERT INTO tblMensuration (PlotID, TreeNUM, DBH, TreeSpp) VALUES (?1, ?2, 20, 'FD')"));
        for (qint64 p = 1; p <= plots; ++p) {
            const QByteArray number = "P" + QByteArray::number(p);
            sqlite3_bind_int64(plot.s, 1, p);
            sqlite3_bind_int64(plot.s, 2, project);
            sqlite3_bind_text(plot.s, 3, number.constData(), int(number.size()), SQLITE_TRANSIENT);
            plot.run();
            for (int t = 1; t <= 3; ++t) {
                sqlite3_bind_int64(tree.s, 1, p);
                sqlite3_bind_int64(tree.s, 2, t);
                tree.run();
            }
        }
        Exec(plain, "COMMIT");
        Exec(plain, "ANALYZE main");  // the project database's own statistics only
    }

    gUserDatabase = db::Database::open(path);
    gUserDatabasePath = path;
    gCurrentProjectID = project;
    gCurrentProjectName = QStringLiteral("Bench");
    gCurrentProjectType = 0;

    const tools::GridDefinition* site = tools::FindTableChoice(QStringLiteral("Site"));
    const tools::GridDefinition* trees = tools::FindTableChoice(QStringLiteral("Mensuration"));
    const QString csv = dir.filePath(QStringLiteral("trees.csv"));
    const QString plainCsv = dir.filePath(QStringLiteral("plain.csv"));
    std::vector<Time> exported, plainExported, lastTreeSeen, plainLastTreeSeen;
    std::vector<Time> show, plainShow, pickSite, plainSite, pickTrees, plainTrees, last, plainLast, write, plainWrite,
        duplicate, plainDuplicate, fillOnly, firstDrop, lastTree, plainLastTree;
    tools::frmTable* tool = nullptr;
    Stmt update(plain, QStringLiteral("UPDATE tblPlotData SET Elevation = ?1 WHERE PlotID = ?2"));
    Stmt count(plain, QStringLiteral("SELECT COUNT(*) FROM tblPlotData WHERE ProjectID = ?1 AND PlotNumber = ?2 "
                                     "COLLATE NOCASE AND PlotID <> ?3"));
    qint64 sink = 0;
    for (int r = 0; r < repetitions; ++r) {
        delete tool;
        show.push_back(seconds([&] {
            tool = new tools::frmTable();
            tool->resize(1200, 800);
            tool->showTool();
        }));
        // The plot list is read when it is first wanted.
        firstDrop.push_back(seconds([&] { sink += tool->SSDBDropDown1()->rows(); }));
        fillOnly.push_back(seconds([&] { tool->LoadDDwnPlotNumbers(); }));
        plainShow.push_back(seconds([&] {
            Stmt s(plain, QStringLiteral("SELECT PlotNumber, PlotID, Orlanti FROM tblPlotData WHERE ProjectID = ?1 ORDER BY "
                                         "PlotNumber, Orlanti, PlotID"));
            sqlite3_bind_int64(s.s, 1, project);
            // The list needs each plot number's text, not only its length,
            // its key and its kind.
            while (sqlite3_step(s.s) == SQLITE_ROW)
                sink += (sqlite3_column_text(s.s, 0) != nullptr) + sqlite3_column_bytes(s.s, 0)
                    + sqlite3_column_int64(s.s, 1) + sqlite3_column_int64(s.s, 2);
        }));

        pickSite.push_back(seconds([&] {
            tool->pickTable(QStringLiteral("Site"));
            sink += readScreen(tool->SSDBGrid1(0));
        }));
        plainSite.push_back(seconds([&] {
            const std::vector<qint64> first = plainKeys(plain, site->source.sql, QStringLiteral("PlotID"), project, kScreenRows);
            sink += plainScreen(plain, QStringLiteral("tblPlotData"), QStringLiteral("PlotID"), first, 0);
        }));

        last.push_back(seconds([&] {
            ui::DataGrid* grid = tool->SSDBGrid1(0);
            grid->moveLast();
            sink += readScreen(grid, grid->rows() - kScreenRows);
        }));
        std::vector<qint64> siteKeys;
        plainLast.push_back(seconds([&] {
            siteKeys = plainKeys(plain, site->source.sql, QStringLiteral("PlotID"), project);
            sink += plainScreen(plain, QStringLiteral("tblPlotData"), QStringLiteral("PlotID"), siteKeys,
                                 siteKeys.size() - kScreenRows);
        }));

        write.push_back(seconds([&] {
            ui::DataGrid* grid = tool->SSDBGrid1(0);
            grid->setCellText(QStringLiteral("Elevation"), QString::number(100 + r));
            if (!grid->updateRow())
                die(nullptr, "the grid's write");
        }));
        plainWrite.push_back(seconds([&] {
            sqlite3_bind_int(update.s, 1, 200 + r);
            sqlite3_bind_int64(update.s, 2, siteKeys.back());
            update.run();
        }));

        duplicate.push_back(seconds([&] {
            for (int i = 0; i < 100; ++i)
                sink += tools::DuplicatePlot(*gUserDatabase, project, QStringLiteral("p50000"), 1).value_or(0);
        }));
        plainDuplicate.push_back(seconds([&] {
            for (int i = 0; i < 100; ++i) {
                sqlite3_bind_int64(count.s, 1, project);
                sqlite3_bind_text(count.s, 2, "p50000", -1, SQLITE_STATIC);
                sqlite3_bind_int64(count.s, 3, 1);
                if (sqlite3_step(count.s) == SQLITE_ROW)
                    sink += sqlite3_column_int64(count.s, 0);
                sqlite3_reset(count.s);
            }
        }));

        pickTrees.push_back(seconds([&] {
            PaintCount top(tool->SSDBGrid1(0)->view()->viewport());
            PaintCount bottom(tool->SSDBGrid1(1)->view()->viewport());
            tool->pickTable(QStringLiteral("Mensuration"));
            untilPainted({&top, &bottom});
        }));
        sink += readScreen(tool->SSDBGrid1(0)) + readScreen(tool->SSDBGrid1(1));
        plainTrees.push_back(seconds([&] {
            const std::vector<qint64> top = plainKeys(plain, trees->topSource.sql, QStringLiteral("PlotID"), project, kScreenRows);
            sink += plainScreen(plain, QStringLiteral("tblPlotData"), QStringLiteral("PlotID"), top, 0);
            // A screen of trees lies among the first screen's plots (each has some).
            const std::vector<qint64> bottom = plainTreeKeys(plain, top);
            sink += plainScreen(plain, QStringLiteral("tblMensuration"), QStringLiteral("MensurationID"), bottom, 0);
        }));
        // Ctrl+End in the trees: the rest of their keys, and the last screen.
        lastTree.push_back(ctrlEndPainted(tool->SSDBGrid1(1)));
        std::vector<qint64> treeKeys;
        plainLastTree.push_back(seconds([&] {
            const std::vector<qint64> top = plainKeys(plain, trees->topSource.sql, QStringLiteral("PlotID"), project);
            treeKeys = plainTreeKeys(plain, top);
            sink += plainScreen(plain, QStringLiteral("tblMensuration"), QStringLiteral("MensurationID"), treeKeys,
                                treeKeys.size() - kScreenRows);
        }));
        // The same once the crew has looked at the first screen a moment:
        // the keys were read meanwhile.
        tool->pickTable(QStringLiteral("Site"));
        tool->pickTable(QStringLiteral("Mensuration"));
        {
            QElapsedTimer look;
            look.start();
            while (look.elapsed() < kLookMs)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        lastTreeSeen.push_back(ctrlEndPainted(tool->SSDBGrid1(1)));
        plainLastTreeSeen.push_back(seconds([&] {
            sink += plainScreen(plain, QStringLiteral("tblMensuration"), QStringLiteral("MensurationID"), treeKeys,
                                treeKeys.size() - kScreenRows);
        }));

        // "Export G&rid to File" of both grids of the choice.
        exported.push_back(seconds([&] {
            ui::TestScript script;
            script.answerFile(csv);
            ExportGridToFile();
        }));
        plainExported.push_back(seconds([&] {
            PlainFile file(plainCsv);
            appendPlainBlock(file, plain, trees->topSource.sql, project, false);
            appendPlainBlock(file, plain, trees->source.sql, project, true);
            file.commit();
        }));
        if (r == 0) {
            QFile mine(csv), theirs(plainCsv);
            if (!mine.open(QIODevice::ReadOnly) || !theirs.open(QIODevice::ReadOnly) || mine.readAll() != theirs.readAll())
                die(nullptr, "the exported text is not the plain text");
        }
    }
    if (tool->SSDBGrid1(1)->rows() < plots || tool->SSDBDropDown1()->rows() != plots) {
        std::fprintf(stderr, "unexpected grids: %d trees, %d plots listed\n", tool->SSDBGrid1(1)->rows(),
                     tool->SSDBDropDown1()->rows());
        return 1;
    }

    bench::printMillisecondTables(qPrintable(QStringLiteral("%1 full plots, %2 trees").arg(plots).arg(tool->SSDBGrid1(1)->rows())), {
        {"showing the tool (beside reading the plot list)", &show, &plainShow},
        {"the plot list read when first wanted", &firstDrop, &plainShow},
        {"filling the plot list again", &fillOnly, &plainShow},
        {"picking \"Site\" to its first screen", &pickSite, &plainSite},
        {"picking \"Mensuration\" to both first screens, painted", &pickTrees, &plainTrees},
        {"jumping to the last row", &last, &plainLast},
        {"Ctrl+End to the last tree at once, painted", &lastTree, &plainLastTree},
        {"Ctrl+End to the last tree after a look, painted", &lastTreeSeen, &plainLastTreeSeen},
        {"Export Grid to File of both grids (plots and trees)", &exported, &plainExported},
        {"writing one edited cell", &write, &plainWrite},
        {"the Site duplicate check, 100 times", &duplicate, &plainDuplicate},
    });
    std::printf("\n(%lld)\n", sink % 7);
    std::fflush(stdout);
    delete tool;
    sqlite3_close_v2(plain);
    gUserDatabase.reset();
    return 0;
}
