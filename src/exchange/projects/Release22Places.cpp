/*
 * Settles which project and plot the names and numbers of a 2.2 file stand for, and reports the
 * rows that reach none. The constructor makes three temp tables; settleProjects fills the first,
 * and once the plots exist settlePlots fills the other two, settling any project name it meets for
 * the first time as well. projectJoin and plotJoin then only look up the stored answers, so a
 * spelling that was not settled before joins to nothing. nameLeftOut works out its reasons from
 * the same tables and has to run while they still stand.
 */
#include "exchange/projects/Release22Places.h"

#include "exchange/projects/ImportTally.h"
#include "projects/Linking.h"
#include "projects/PlotChoices.h"
#include "shell/PlotKeys.h"

#include <map>
#include <vector>

namespace kalto::exchange {

using db::Database;

namespace {

QString q(const QString& name) { return Database::quoteName(name); }

// The file's tables are reached through views, which have no rowid.
bool staged(const QString& source) { return !source.startsWith(QLatin1String(kAttachPrefix), Qt::CaseInsensitive); }

// The Fold columns hold keys folded already: their NOCASE compares them as
// they are, and a connection without the key rule (the benchmark's plain
// one) compares the names themselves through it.
const char* const kTables[] = {
    "CREATE TEMP TABLE Release22Projects (Name TEXT NOT NULL PRIMARY KEY, Fold TEXT COLLATE NOCASE, "
    "ProjectID INTEGER, Fits INTEGER) WITHOUT ROWID",
    "CREATE TEMP TABLE Release22Plots (ProjectName TEXT NOT NULL, Plotnumber TEXT NOT NULL, ProjectID INTEGER, "
    "Fold TEXT COLLATE NOCASE, PlotID INTEGER, Fits INTEGER, PRIMARY KEY (ProjectName, Plotnumber)) WITHOUT ROWID",
    "CREATE TEMP TABLE Release22Numbers (ProjectID INTEGER, Fold TEXT COLLATE NOCASE, PlotID INTEGER, Number TEXT)",
};
// The temp prefix keeps a table of the same name in the main database out of reach.
const char* const kDrops[] = {"DROP TABLE IF EXISTS temp.Release22Projects", "DROP TABLE IF EXISTS temp.Release22Plots",
                              "DROP TABLE IF EXISTS temp.Release22Numbers"};

// Two spellings the key rule reads alike (a composed letter and its parts,
// a character that shows nothing) would make two lines no eye tells apart:
// those lines say how each is spelled.
void spellAlikeApart(QStringList& lines, const std::vector<std::pair<QString, QString>>& spelled)
{
    // Counted in a pass of its own, since a line cannot know of a twin that comes later. An é
    // written as one letter and as e with its accent gives the same key twice, so the count is 2
    // and both lines get their code points; a count of 1 leaves the line as it is.
    std::map<std::pair<QString, QString>, int> seen;
    for (const auto& [project, number] : spelled)
        ++seen[{TypedKey(project), TypedKey(number)}];
    for (size_t i = 0; i < spelled.size(); ++i) {
        const auto& [project, number] = spelled[i];
        if (seen[{TypedKey(project), TypedKey(number)}] < 2) continue;
        QStringList how;
        if (!number.isEmpty()) how << QStringLiteral("number spelled %1").arg(CodePoints(number));
        // A project name equal to its own key is spelled as the rule stores it, so only one that
        // differs is written out.
        if (!project.isEmpty() && project != TypedKey(project))
            how << QStringLiteral("project name spelled %1").arg(CodePoints(project));
        lines[qsizetype(i)] += QStringLiteral(" (%1)").arg(how.join(QStringLiteral(", ")));
    }
}

}  // namespace

Release22Places::Release22Places(Database& db) : m_db(db)
{
    // Temp tables last as long as the connection, so those left by an earlier object would make
    // the CREATE statements fail.
    for (const char* drop : kDrops) m_db.execute(QLatin1String(drop));
    for (const char* create : kTables) m_db.execute(QLatin1String(create));
}

Release22Places::~Release22Places()
{
    // Gone with a rollback already; after a commit they are let go here.
    try {
        // An exception that leaves a destructor ends the program, so a failed drop is swallowed;
        // the next constructor drops what is left.
        if (m_db.isOpen())
            for (const char* drop : kDrops) m_db.execute(QLatin1String(drop));
    } catch (const db::DbError&) {
    }
}

// Quotes the name here because settleProjectsOf puts its argument into the SQL as it stands, which
// lets settlePlots pass temp.Release22Plots with its schema.
void Release22Places::settleProjects(const QString& source) { settleProjectsOf(q(source)); }

// Can run again for another source: Null in Fold and Fits marks a new spelling, and a settled one
// is not looked at again, even if projects were added since. Fits takes the number of projects
// that share the key: at 0 ProjectID ends as Null, at 1 it is that project, and above 1
// spelledTwin picks one or gives Null.
void Release22Places::settleProjectsOf(const QString& table)
{
    // The primary key compares byte for byte, so North and north make two rows whose Folds compare
    // equal, while a spelling met again is ignored.
    m_db.execute(QStringLiteral("INSERT OR IGNORE INTO temp.Release22Projects (Name) SELECT ProjectName FROM %1 "
                                "WHERE ProjectName IS NOT NULL")
                     .arg(table));
    m_db.execute(QStringLiteral("UPDATE temp.Release22Projects SET Fold = %1 WHERE Fold IS NULL")
                     .arg(FoldedKeySql(m_db, QStringLiteral("Name"))));
    // The one project of the key; of twins, the one spelled so, or else
    // the one the spelling gives (spelledTwin).
    m_db.execute(QStringLiteral("UPDATE temp.Release22Projects SET (Fits, ProjectID) = (SELECT count(*), CASE WHEN "
                                "count(*) = 1 THEN min(p.ProjectID) ELSE %2 END FROM tblProjectManager AS p "
                                "WHERE p.TMP = 1 AND Release22Projects.Fold = %1) WHERE Fits IS NULL")
                     .arg(FoldedKeySql(m_db, QStringLiteral("p.ProjectName")),
                          spelledTwin(QStringLiteral("x.ProjectID"),
                                      QStringLiteral("tblProjectManager AS x WHERE x.TMP = 1 AND %1 = %2")
                                          .arg(FoldedKeySql(m_db, QStringLiteral("x.ProjectName")),
                                               QStringLiteral("Release22Projects.Fold")),
                                      QStringLiteral("x.ProjectName COLLATE BINARY"),
                                      QStringLiteral("Release22Projects.Name"))));
}

// Nests three subqueries, built from the inside out: typed is the last resort, spelled wraps it,
// and the one returned tests the exact spelling first. A test passes on to the next only at a
// count of 0; a count of 2 meets no WHEN and gives Null. With P3 and p3 stored, P3 is found at
// once, while P3 after a blank fails the first test and is found by the second. The stored key has
// to compare as binary, or both twins would match.
QString Release22Places::spelledTwin(const QString& id, const QString& twins, const QString& stored,
                                     const QString& spelling)
{
    // Each test only where the one before it finds none; what shows nothing
    // goes before anything is composed, so that a letter written as its
    // parts beside a zero-width space finds the twin stored as its parts.
    const QString one = QStringLiteral("(SELECT CASE WHEN count(*) = 1 THEN min(%1)%4 END FROM %2 AND %3 = %5)");
    // One call fills all the places in a single pass, so a percent sign inside the inserted SQL is
    // not taken for a place of its own.
    const QString typed = one.arg(id, twins, stored, QString(), RowKeySql(m_db, spelling));
    const QString spelled =
        one.arg(id, twins, stored, QStringLiteral(" WHEN count(*) = 0 THEN ") + typed, SpelledKeySql(m_db, spelling));
    return one.arg(id, twins, stored, QStringLiteral(" WHEN count(*) = 0 THEN ") + spelled, spelling);
}

QString Release22Places::projectJoin()
{
    // SQLite keeps the order of a CROSS JOIN, so the rows of s are read outside and n is looked up
    // by its key. n.Name stands on the left because the left column's collation decides: the other
    // way round, a NOCASE column of s would let one row match both North and north and come out
    // twice.
    return QStringLiteral("CROSS JOIN temp.Release22Projects AS n ON n.Name = s.ProjectName AND n.ProjectID IS NOT NULL");
}

void Release22Places::settlePlots(const QStringList& sources)
{
    // Each spelling once: a plot's rows mostly spell it alike.
    for (const QString& source : sources)
        m_db.execute(QStringLiteral("INSERT OR IGNORE INTO temp.Release22Plots (ProjectName, Plotnumber) "
                                    "SELECT ProjectName, Plotnumber FROM %1")
                         .arg(q(source)));
    // The pairs may hold project names that settleProjects was not given; without this step their
    // ProjectID would stay Null below.
    settleProjectsOf(QStringLiteral("temp.Release22Plots"));
    // Takes the plots of projects marked TMP only, so a row cannot reach a plot of any other
    // project in the database.
    m_db.execute(QStringLiteral("INSERT INTO temp.Release22Numbers (ProjectID, Fold, PlotID, Number) SELECT "
                                "d.ProjectID, %1, d.PlotID, d.PlotNumber FROM tblProjectManager AS p CROSS JOIN "
                                "tblPlotData AS d ON d.ProjectID = p.ProjectID WHERE p.TMP = 1")
                     .arg(FoldedKeySql(m_db, QStringLiteral("d.PlotNumber"))));
    // The index takes NOCASE from the Fold column, so the search by key can use it. A second
    // CREATE on the same object would fail, so settlePlots is called once, with all sources in one
    // list.
    m_db.execute(QStringLiteral("CREATE INDEX temp.Release22NumbersByKey ON Release22Numbers (ProjectID, Fold)"));
    // A pair whose project is not settled gets a Null ProjectID here, and the last update passes
    // it over, so its Fits stays Null. For the others the plots are counted: where a project holds
    // ab1 and AB1, the number Ab1 gets Fits 2 and no PlotID, since it spells neither.
    m_db.execute(QStringLiteral("UPDATE temp.Release22Plots SET ProjectID = (SELECT r.ProjectID FROM "
                                "temp.Release22Projects AS r WHERE r.Name = Release22Plots.ProjectName), Fold = %1")
                     .arg(FoldedKeySql(m_db, QStringLiteral("Plotnumber"))));
    // The one plot of the key in the project; of twins, the one spelled
    // so, or else the one the spelling gives (spelledTwin).
    m_db.execute(QStringLiteral(
        "UPDATE temp.Release22Plots SET (Fits, PlotID) = (SELECT count(*), CASE WHEN count(*) = 1 THEN min(n.PlotID) "
        "ELSE %1 END FROM temp.Release22Numbers AS n WHERE n.ProjectID = Release22Plots.ProjectID "
        "AND n.Fold = Release22Plots.Fold) WHERE ProjectID IS NOT NULL")
                     .arg(spelledTwin(QStringLiteral("x.PlotID"),
                                      QStringLiteral("temp.Release22Numbers AS x WHERE x.ProjectID = "
                                                     "Release22Plots.ProjectID AND x.Fold = Release22Plots.Fold"),
                                      QStringLiteral("x.Number"), QStringLiteral("Release22Plots.Plotnumber"))));
}

QString Release22Places::plotJoin()
{
    // Null equals nothing in SQL, so a row without a project name or a plot number drops out here
    // and is left for nameLeftOut to name.
    return QStringLiteral("CROSS JOIN temp.Release22Plots AS m ON m.ProjectName = s.ProjectName AND m.Plotnumber = "
                          "s.Plotnumber AND m.PlotID IS NOT NULL");
}

// Groups the lost rows by project and number, writes a line for each group and reads the reason
// from what settling left behind. Both queries give the same seven columns, so one reader serves
// them: project, number, rows, PlotID, plots that fit, projects that fit, and the settled
// ProjectID.
void Release22Places::nameLeftOut(ImportTally& tally, const QString& source, const QString& fileTable, qint64 leftOut,
                                  bool oneEach, bool plotsToo)
{
    if (leftOut <= 0) return;
    const QString from = q(source);
    QString sql;
    if (plotsToo) {
        // Rows that are plots are lost for their project alone, so the plots table is not joined;
        // the Nulls hold its columns' places.
        sql = QStringLiteral("SELECT CAST(s.ProjectName AS TEXT), CAST(s.Plotnumber AS TEXT), count(*), NULL, NULL, "
                             "r.Fits, NULL FROM %1 AS s LEFT JOIN temp.Release22Projects AS r ON r.Name = s.ProjectName "
                             "WHERE r.ProjectID IS NULL GROUP BY 1, 2")
                  .arg(from);
    } else {
        // Counts by PlotID and not by spelling: a row P3 and a row p3 that reach the same plot
        // make 2, and both are listed.
        const QString shared =
            oneEach ? QStringLiteral(" OR m.PlotID IN (SELECT t.PlotID FROM %1 AS u CROSS JOIN temp.Release22Plots AS t "
                                     "ON t.ProjectName = u.ProjectName AND t.Plotnumber = u.Plotnumber WHERE t.PlotID "
                                     "IS NOT NULL GROUP BY t.PlotID HAVING count(*) > 1)")
                          .arg(from)
                    : QString();
        // The LEFT JOINs keep rows that match nothing, which a plain join would drop before they
        // could be named.
        sql = QStringLiteral("SELECT CAST(s.ProjectName AS TEXT), CAST(s.Plotnumber AS TEXT), count(*), m.PlotID, "
                             "m.Fits, r.Fits, m.ProjectID FROM %1 AS s LEFT JOIN temp.Release22Plots AS m ON m.ProjectName = "
                             "s.ProjectName AND m.Plotnumber = s.Plotnumber LEFT JOIN temp.Release22Projects AS r ON "
                             "r.Name = s.ProjectName WHERE m.PlotID IS NULL%2 GROUP BY 1, 2")
                  .arg(from, shared);
    }
    // Staged rows are listed in the order of each group's first row; for a view the names
    // themselves give the order.
    sql += staged(source) ? QStringLiteral(" ORDER BY min(s.rowid)") : QStringLiteral(" ORDER BY 1, 2");
    QStringList lines;
    std::vector<std::pair<QString, QString>> spelled;  // each line's project and number
    qint64 more = 0;
    const qsizetype room = tally.placesRoom();
    m_db.forEachRow(sql, {}, [&](const db::Row& row) {
        // With the room used up, the remaining groups are still read so that they can be counted;
        // more counts groups, not rows.
        if (lines.size() >= room) {
            ++more;
            return;
        }
        const QString project = row[0].toString();
        const QString number = row[1].toString();
        QString place;
        if (row[0].isNull())
            place = row[1].isNull() ? QStringLiteral("a row without a project name or plot number")
                                    : QStringLiteral("plot \"%1\" without a project name").arg(number);
        else if (row[1].isNull())
            place = QStringLiteral("a row of project \"%1\" without a plot number").arg(project);
        else
            place = QStringLiteral("plot \"%1\" of project \"%2\"").arg(number, project);
        // Null, for a name that was not looked up, reads as 0 and so counts as a project that is
        // not there.
        const qint64 projects = row[5].toLongLong();
        const auto why = [&]() -> QString {
            if (row[0].isNull() || (row[1].isNull() && !plotsToo)) return {};  // the place says it
            // The order of the tests matters: without a settled project the number was not looked
            // for, so its count would say nothing. Past this test, a PlotID means that the row is
            // here only through the shared condition.
            if (plotsToo || row[6].isNull())
                return projects > 1 ? QStringLiteral("its project name fits %1 of the file's projects").arg(projects)
                                    : QStringLiteral("its project is not one of the file's projects");
            if (!row[3].isNull()) return QStringLiteral("another row of the table names the same plot, which takes only one");
            if (row[4].toLongLong() > 1)
                return QStringLiteral("its number fits %1 plots of the project").arg(row[4].toLongLong());
            return QStringLiteral("the project has no plot of that number");
        }();
        QString line = QStringLiteral("    %1: %2").arg(place, CountOf(row[2].toLongLong(), "row", "rows"));
        if (!why.isEmpty()) line += QStringLiteral(", ") + why;
        lines << line;
        spelled.emplace_back(project, number);
    });
    // Has to wait until the lines are complete, since it compares them with each other; lines and
    // spelled must stay in step, entry for entry.
    spellAlikeApart(lines, spelled);
    tally.noteLeftOut(fileTable, leftOut, lines, more);
    tally.noteRemark(RuleRemark());
}

QString Release22Places::plotNamed(qint64 plotId)
{
    const std::optional<PlotChoice> plot = PlotChoiceOf(m_db, plotId);
    if (!plot) return {};
    const QString project =
        m_db.scalar(QStringLiteral("SELECT p.ProjectName FROM tblPlotData AS d JOIN tblProjectManager AS p USING (ProjectID) "
                                   "WHERE d.PlotID = ?"),
                    {plotId})
            .toString();
    // A plot without a number is told by its place alone.
    if (!plot->twin && !TypedKey(plot->number).isEmpty())
        return QStringLiteral("plot \"%1\" of project \"%2\"").arg(plot->number, project);
    // Two plots P3 of one project would read alike by number, so the kind and place are added.
    return QStringLiteral("plot \"%1\" (%2) of project \"%3\"").arg(plot->number, PlotKindAndPlace(*plot), project);
}

QString Release22Places::RuleRemark()
{
    return QStringLiteral("A row goes to the plot of its project whose number it holds (%1); where a number fits "
                          "two plots of the file, to the one whose number it spells exactly.")
        .arg(PlotNumberRuleWords());
}

}  // namespace kalto::exchange
