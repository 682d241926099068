// A long list of a project's plots read as it is shown: whatever the order
// its rows are looked at in, it shows the rows a reading of them all shows,
// in their order; it finds the row of a number and the rows a start typed
// finds over the whole list; its columns are as wide as a list holding every
// row measures them; and it reads the rows it shows, not those before them.
#include "projects/PlotLists.h"
#include "support/PlainConnection.h"
#include "support/TestInstall.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>

using namespace kalto;
using namespace kalto::test;

namespace {

constexpr qint64 kProject = 7;

class PlotLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = install.openNewUserDatabase();
        db->execute("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (3, 'Other', 0), (7, 'North', 0)");
        // 400 plots of both kinds, numbers of differing widths; twins of
        // one number in either letter case and kind; a plot of no kind; a
        // number stored empty, one Null, and letters of other alphabets.
        db->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                    "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) SELECT 7, CASE WHEN i % 7 = 0 THEN 'q' "
                    "ELSE 'Q' END || substr('000' || i, -3), CASE WHEN i % 5 = 0 THEN -1 ELSE 0 END FROM n");
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (7, 'R5', 0), (7, 'r5', 0), "
                    "(7, 'r5', -1), (7, 'R5', NULL), (7, '', 0), (7, NULL, 0), (7, NULL, NULL), (7, 'WWWWWWWWWWWW', 0), "
                    "(7, 'ä7', 0), (7, 'Ä8', -1), (7, '100%', 0), (7, 'P_1', 0), (3, 'Q001', 0)");
        // Rows added in another order than the list's: PlotIDs are no guide.
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (7, 'A1', 0), (7, 'a1', -1), "
                    "(7, '  ', -1), (7, char(8203), 0), (7, ' P9', 0), (7, 'ß', -1)");
    }

    // The lists: the Table Entry Tool's, and Delete Plot's of either kind,
    // each with a plain reading of every row it shows in its order (a plot
    // whose number holds nothing that can be typed is none to pick by it:
    // Null, empty, blanks, a character that shows nothing).
    struct Kind {
        const char* name;
        std::function<std::shared_ptr<const ui::ListReader>()> reader;
        const char* rows;
    };
    std::vector<Kind> kinds() const
    {
        const char* const byPlace =
            "SELECT PlotNumber, place, PlotID FROM (SELECT PlotNumber, 'Plot ' || row_number() OVER (ORDER BY PlotID) "
            "|| ' of ' || count(*) OVER () AS place, PlotID FROM tblPlotData WHERE ProjectID = 7 AND Orlanti %1) WHERE "
            "PlotNumber IS NOT NULL AND PlotNumber NOT IN ('', '  ', char(8203)) ORDER BY PlotID";
        static const QByteArray full = QString::fromLatin1(byPlace).arg("= 0").toUtf8();
        static const QByteArray ground = QString::fromLatin1(byPlace).arg("<> 0").toUtf8();
        return {
            {"the Table Entry Tool's", [this] { return PlotsByNumber(db, kProject); },
             "SELECT ifnull(PlotNumber, ''), PlotID, CASE WHEN Orlanti IS NULL THEN '' WHEN Orlanti <> 0 THEN 'GIF Form' "
             "ELSE 'Long Form' END FROM tblPlotData WHERE ProjectID = 7 ORDER BY PlotNumber, Orlanti, PlotID"},
            {"Delete Plot's of Long Form plots", [this] { return KindPlotsByPlace(db, kProject, false); }, full.constData()},
            {"Delete Plot's of GIF Form plots", [this] { return KindPlotsByPlace(db, kProject, true); }, ground.constData()},
        };
    }

    // Every row of the list as a plain reading of them all gives them.
    QStringList allRows(const char* sql = nullptr) const
    {
        if (!sql)
            sql = kinds().front().rows;
        QStringList rows;
        sqlite3* raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(db->path()).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows << QStringLiteral("%1|%2|%3")
                        .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))),
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))));
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
        return rows;
    }

    static QString rowOf(const ui::ListData& list, int row)
    {
        return list.cell(row, 0) + u'|' + list.cell(row, 1) + u'|' + list.cell(row, 2);
    }

    ui::ListData list(std::shared_ptr<const ui::ListReader> reader = {}) const
    {
        ui::ListData l;
        l.setColumnCount(3);
        l.setReader(reader ? reader : PlotsByNumber(db, kProject));
        return l;
    }

    TestInstall install;
    db::DatabasePtr db;
};

// The rows a statement returns to the program, counted while this lives.
class RowsReturned {
public:
    explicit RowsReturned(db::Database& db) : m_db(db.handle())
    {
        sqlite3_trace_v2(
            m_db, SQLITE_TRACE_ROW,
            [](unsigned, void* self, void*, void*) {
                ++static_cast<RowsReturned*>(self)->m_rows;
                return 0;
            },
            this);
    }
    ~RowsReturned() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    int rows() const { return m_rows; }

private:
    sqlite3* m_db;
    int m_rows = 0;
};

}  // namespace

TEST_F(PlotLists, EveryRowIsShownInItsOrderWhateverOrderTheRowsAreLookedAtIn)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const QStringList expected = allRows(kind.rows);
        ASSERT_GT(expected.size(), 70);
        const int n = int(expected.size());
        std::vector<int> forward(size_t(n), 0);
        std::iota(forward.begin(), forward.end(), 0);
        std::vector<int> backward(forward.rbegin(), forward.rend());
        std::vector<int> shuffled = forward;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
        // The last row first, then one in the middle, then the rest.
        std::vector<int> jumps{n - 1, n / 2, 70, 0};
        jumps.insert(jumps.end(), forward.begin(), forward.end());
        const struct {
            const char* name;
            const std::vector<int>& order;
        } orders[] = {{"forward", forward}, {"backward", backward}, {"by jumps", jumps}, {"at random", shuffled}};
        for (const auto& o : orders) {
            SCOPED_TRACE(o.name);
            const ui::ListData l = list(kind.reader());
            EXPECT_EQ(l.rows(), n) << "counted whole";
            QStringList shown(expected.size());
            for (const int row : o.order)
                shown[row] = rowOf(l, row);
            EXPECT_EQ(shown, expected);
        }
    }
}

TEST_F(PlotLists, ANumberAndAStartTypedAreFoundOverTheWholeList)
{
    const QStringList rows = allRows();
    const auto at = [&](const QString& row) { return int(rows.indexOf(row)); };
    const auto id = [&](const char* number, int ground) {
        return PlainConnection(db->path())
            .answer(QStringLiteral("SELECT PlotID FROM tblPlotData WHERE ProjectID = 7 AND PlotNumber = '%1' COLLATE BINARY "
                                   "AND Orlanti IS %2 ORDER BY PlotID")
                        .arg(QString::fromUtf8(number), ground < 0 ? QStringLiteral("NULL") : QString::number(-ground)));
    };
    const QString r5 = QStringLiteral("r5|%1|GIF Form").arg(id("r5", 1));
    const QString q010 = QStringLiteral("Q010|%1|GIF Form").arg(id("Q010", 1));
    const ui::ListData l = list();
    const struct {
        const char* text;
        int row;
    } found[] = {
        {"r5", at(r5)},        // the first of its number exactly so
        {"R5", at(QStringLiteral("R5|%1|").arg(id("R5", -1)))},  // the plot of no kind comes first
        {"q010", at(q010)},    // in other letters
        {"Q007", at(QStringLiteral("q007|%1|Long Form").arg(id("q007", 0)))},
        {"", at(QStringLiteral("|%1|Long Form").arg(id("", 0)))},
        {"R6", -1},
        {"100%", at(QStringLiteral("100%|%1|Long Form").arg(id("100%", 0)))},
    };
    for (const auto& f : found) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(l.find(QString::fromUtf8(f.text)), f.row);
    }

    const QString ahead = QStringLiteral("Ä8|%1|GIF Form").arg(id("Ä8", 1));
    const int firstQ01 = at(QStringLiteral("Q010|%1|GIF Form").arg(id("Q010", 1)));
    const struct {
        const char* typed;
        int column, from, row;
    } starts[] = {
        {"q01", 0, 0, firstQ01},                   // the first that begins so
        {"q01", 0, firstQ01 + 3, firstQ01 + 3},    // the row itself, among them
        {"Q01", 0, firstQ01 + 10, firstQ01},       // round to the first
        {"Q39", 0, 0, at(QStringLiteral("Q390|%1|GIF Form").arg(id("Q390", 1)))},
        {"z", 0, 5, -1},
        {"100%", 0, 0, at(QStringLiteral("100%|%1|Long Form").arg(id("100%", 0)))},  // % is no wildcard
        {"P_", 0, 0, at(QStringLiteral("P_1|%1|Long Form").arg(id("P_1", 0)))},      // nor _
        {"ä", 0, 0, at(ahead)},                  // other alphabets, in either case
        {"Ä", 0, at(ahead) + 1, at(QStringLiteral("ä7|%1|Long Form").arg(id("ä7", 0)))},
        {"gif", 2, at(r5) + 1, at(ahead)},  // another column
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.typed);
        EXPECT_EQ(l.findStartingWith(s.column, QString::fromUtf8(s.typed), s.from), s.row);
    }
}

// Delete Plot's list, by place: the row of a number, and a start typed,
// round to the rows before; a plot left out is found by neither.
TEST_F(PlotLists, DeletePlotsListFindsANumberAndAStartTypedInTheFormsOrder)
{
    const Kind kind = kinds()[1];
    const QStringList rows = allRows(kind.rows);
    const auto at = [&](const QString& number) {
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].section(u'|', 0, 0) == number)
                return r;
        return -1;
    };
    const ui::ListData l = list(kind.reader());
    const struct {
        const char* text;
        int row;
    } found[] = {{"R5", at("R5")}, {"r5", at("r5")}, {"q001", at("Q001")}, {" P9", at(" P9")}, {"", -1}, {"G7", -1}};
    for (const auto& f : found) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(l.find(QString::fromUtf8(f.text)), f.row);
    }
    const struct {
        const char* typed;
        int column, from, row;
    } starts[] = {
        {"q39", 0, 0, at("Q391")},
        {"Q00", 0, at("Q399"), at("Q001")},  // round to the first
        {"q007", 0, at("q007"), at("q007")},
        {"r", 0, at("Q399"), at("R5")},
        {"plot 5 ", 1, 0, 4},
        {"Z", 0, 0, -1},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.typed);
        EXPECT_EQ(l.findStartingWith(s.column, QString::fromUtf8(s.typed), s.from), s.row);
    }
}

// The columns are as wide as a list holding every row measures them, an
// entry of wide letters among entries of more characters included.
TEST_F(PlotLists, TheColumnsAreMeasuredByTheirWidestEntries)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        ui::ListData whole;
        whole.setColumnCount(3);
        for (const QString& row : allRows(kind.rows))
            whole.addRow(row.split(u'|'));
        const ui::ListData l = list(kind.reader());
        for (const QFont& font : {QApplication::font(), QFont(QStringLiteral("Serif"), 17)})
            for (int column = 0; column < 3; ++column) {
                SCOPED_TRACE(column);
                EXPECT_EQ(l.widestEntry(column, font), whole.widestEntry(column, font));
            }
    }
}

// The list's rows are read as they are looked at: the first screen, a
// jump to the end; a walk through them reads each of them once.
TEST_F(PlotLists, TheRowsLookedAtAreReadNotThoseBeforeThem)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const int n = list(kind.reader()).rows();
        const struct {
            const char* name;
            int from, to;
            int mostRead;
        } looks[] = {
            {"the first screen", 0, 12, 100},
            {"the last screen", n - 12, n, 100},
            {"a walk through them all", 0, n, n + 100},
        };
        for (const auto& look : looks) {
            SCOPED_TRACE(look.name);
            const ui::ListData fresh = list(kind.reader());
            fresh.rows();
            RowsReturned returned(*db);
            for (int row = look.from; row < look.to; ++row)
                fresh.cell(row, 0);
            EXPECT_LE(returned.rows(), look.mostRead);
        }
    }
}
