#pragma once
// Where the rows of a release-2.2 file go. A 2.2 row names its plot by the
// project name and plot number it holds; it reaches the one plot of the
// projects the load made that those name by the key rule (PlotKeys.h), the
// way a number typed on a form does. Where twins of the file both fit ("P3"
// and "p3"), the row goes to the one whose number it spells exactly, or
// else to the one whose stored number it spells once the characters that
// show nothing and the blanks around it are set aside ("P3" and a
// zero-width space, " P3"), its letters as spelled, or else composed (a
// letter written as its parts fits its composed twin where no twin is
// stored as its parts); a row that still fits more than one plot, or none,
// goes nowhere and is named.
// A project name is settled the same way first, among the file's projects.
// The plots' numbers are stored as the rule stores them before any row is
// settled (twins as they came).
//
// Each spelling of a name or number is settled once, whatever the rows
// holding it; the load's statements then find the plot of a row by its
// spelling, through the index of a work table of the connection:
//   temp.Release22Projects (Name, Fold, ProjectID, Fits)
//   temp.Release22Plots    (ProjectName, Plotnumber, ProjectID, Fold, PlotID, Fits)
//   temp.Release22Numbers  (ProjectID, Fold, PlotID, Number): the new plots
// Fits counts the projects or plots of the spelling's key (Null: not looked
// for, as when its project is not settled).

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace kalto::exchange {

class ImportTally;

class Release22Places {
public:
    // Makes the work tables, in the load's transaction.
    explicit Release22Places(db::Database& db);
    ~Release22Places();
    Release22Places(const Release22Places&) = delete;
    Release22Places& operator=(const Release22Places&) = delete;

    // Settles each spelling of a project name that `source`'s rows hold
    // (s.ProjectName), among the projects marked TMP.
    void settleProjects(const QString& source);
    // SQL joining the rows `s` of a source whose project name is settled:
    // n.ProjectID is their project.
    static QString projectJoin();

    // Once the plots are made: settles each pair of project name and plot
    // number that the rows of `sources` hold.
    void settlePlots(const QStringList& sources);
    // SQL joining the rows `s` of a source that reach one plot: m.PlotID.
    static QString plotJoin();

    // Names the rows of `source` that reached no plot, `leftOut` of them,
    // in `tally` under `fileTable`. `oneEach`: a row is also left out when
    // another row of the source reaches its plot (a plot has one header).
    // `plotsToo`: the rows are plots, left out only for their project.
    void nameLeftOut(ImportTally& tally, const QString& source, const QString& fileTable, qint64 leftOut,
                     bool oneEach = false, bool plotsToo = false);

    // What the names of left-out rows rest on, for the end of the report.
    static QString RuleRemark();

    // The words that name the plot `plotId` the load made, as the lists
    // show it, of its project: "plot \"P3\" of project \"North\"", a twin
    // or a plot without a number with its kind and place: "plot \"P3\" (Long
    // Form, Plot 2 of 11) of project \"North\""; empty where no form shows
    // it.
    QString plotNamed(qint64 plotId);

private:
    // The same for the project names of the table `table` (SQL).
    void settleProjectsOf(const QString& table);
    // SQL giving the one of the twins `twins` (a FROM clause ending in its
    // WHERE, each with the id `id` and the key `stored` as stored) that
    // `spelling` names: the one stored as spelled; else the one stored as
    // the spelling reads once what shows nothing and the blanks around it
    // are set aside, its letters as spelled (SpelledKey); else as the key
    // rule stores it, its letters composed (TypedKey). Null where a test
    // finds two, or none finds one.
    QString spelledTwin(const QString& id, const QString& twins, const QString& stored, const QString& spelling);

    db::Database& m_db;
};

}  // namespace kalto::exchange
