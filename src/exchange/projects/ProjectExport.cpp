/*
 * Turns the export into an ordered list of row-copy steps and runs that list against a freshly
 * made database. Each step fills a table of the new file from its namesake in the linked user
 * database, and parents come before children because child rows take their keys from parent rows
 * already written. The copying reports the index of the step it has reached through DiskWork, and
 * the window side turns that index back into captions. Failures inside the copying leave
 * ExportProject as message text, so callers only test whether a message came back.
 */
#include "exchange/projects/ProjectExport.h"

#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "platform/text/CharactersShown.h"
#include "shell/DiskWork.h"
#include "shell/Globals.h"
#include "shell/InstallationFiles.h"
#include "shell/NewDatabaseFile.h"
#include "shell/FileFolders.h"

#include <QCoreApplication>

#include <sqlite3.h>

namespace kalto::exchange {

using db::Database;
using db::DbError;

namespace {

// Put before a table's name it addresses the source side; a bare name, such as the parent in a
// RowCopy, means the new file's own table.
const QString kAttach = QLatin1String(kAttachPrefix);

// The name must match an entry of kPlotDescendants exactly, letter case included. The loop has no
// fallback: running past its end is undefined behaviour, so a table renamed there has to be
// renamed in ProjectExportSteps too.
RowCopy levelCopy(const char* table)
{
    for (const KeyTreeLevel& level : kPlotDescendants)
        if (qstrcmp(level.table, table) == 0) return childCopy(level, {}, kAttach);
    Q_UNREACHABLE();
}

// The project row itself; the only row of the new file's project table.
RowCopy projectCopy()
{
    // The empty parent marks this as the root row. ExportProject tests for it to decide which
    // statement receives the project's key for the `?` and which one must write a row.
    return {QStringLiteral("tblProjectManager"), kAttach + QStringLiteral("tblProjectManager"), QStringLiteral("TMP"),
            QStringLiteral("s.ProjectID"), {}, QStringLiteral("WHERE s.ProjectID = ?"), false};
}

// The table a statement fills, as the user knows it.
QString tableShown(const QString& table)
{
    // Compared without case, as SQLite treats table names. A name that lacks the prefix is
    // returned whole.
    return table.startsWith(kAttach, Qt::CaseInsensitive) ? table.mid(kAttach.size()) : table;
}

}  // namespace

// The progress values are positions on a bar that ends at 17, not list indexes: they skip 4 and
// 11, so the step at index 3 stands at 5. Captions are display text only and may differ from the
// table copied, as with tblValidate and tblValidation.
std::vector<ExportStep> ProjectExportSteps(bool chosenPlots)
{
    // ProjectID is taken from the parent row p in the new file, not from the source row s, so the
    // plots point at the key the project has there.
    RowCopy plotCopy{QStringLiteral("tblPlotData"), kAttach + QStringLiteral("tblPlotData"), QStringLiteral("ProjectID"),
                     QStringLiteral("p.ProjectID"), QStringLiteral("tblProjectManager"), {}, true};
    // The plots chosen by their keys: a twin of a chosen plot stays behind,
    // and a plot deleted since it was listed copies nothing.
    if (chosenPlots)
        plotCopy.where = QStringLiteral("WHERE s.PlotID IN (SELECT PlotID FROM %1)").arg(kExportedPlotsTable);
    // These rows hang from the project and not from a plot, so they are copied in full even when
    // only chosen plots go.
    const RowCopy validation{QStringLiteral("tblValidation"), kAttach + QStringLiteral("tblValidation"),
                             QStringLiteral("ProjectID"), QStringLiteral("p.ProjectID"),
                             QStringLiteral("tblProjectManager"), {}, false};
    // The order is binding: the project precedes the plots and validation rows, and the plots
    // precede the tables below them.
    return {
        {QStringLiteral("Exporting tblProject"), 1, projectCopy()},
        {QStringLiteral("Exporting tblPlotData"), 2, plotCopy},
        {QStringLiteral("Exporting tblMensuration"), 3, levelCopy("tblMensuration")},
        {QStringLiteral("Exporting tblMineralHorizon"), 5, levelCopy("tblMineralHorizons")},
        {QStringLiteral("Exporting tblOrganicHorizon"), 6, levelCopy("tblOrganicHorizons")},
        {QStringLiteral("Exporting tblValidate"), 7, validation},
        {QStringLiteral("Exporting tblVegLayer"), 8, levelCopy("tblVegLayer")},
        {QStringLiteral("Exporting tblVegSpecies"), 9, levelCopy("tblVegSpecies")},
        {QStringLiteral("Exporting tblVegExtraInfo"), 10, levelCopy("tblVegExtraInfo")},
        {QStringLiteral("Exporting tblCWDList"), 12, levelCopy("tblCWDList")},
        {QStringLiteral("Exporting tblCWDPile"), 13, levelCopy("tblCWDPile")},
        {QStringLiteral("Exporting tblTreeAttributesWildlife"), 14, levelCopy("tblTreeAttributesWildlife")},
        {QStringLiteral("Exporting tblWildlifeList"), 15, levelCopy("tblWildlifeHabitatList")},
        {QStringLiteral("Exporting tblWildlifeUse"), 16, levelCopy("tblWildlifeHabitatUse")},
        {QStringLiteral("Exporting tblWildlifeManagement"), 17, levelCopy("tblWildlifeManagement")},
    };
}

std::optional<QString> ChooseExportFile()
{
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Choose a filename for Exported Data");
    options.filter = QStringLiteral("Kalto(*.mdb)|*.mdb");
    options.defaultExtension = QStringLiteral("mdb");
    // The question about replacing an existing file is asked here; ExportProject puts no such
    // question.
    options.overwritePrompt = true;
    const std::optional<QString> chosen = ChooseFileToSave(options, file_kind::kExport);
    // An empty path counts as a cancel, so callers need only test the optional.
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    return chosen;
}

std::optional<QString> ExportProject(qint64 projectId, const ExportedPlots& plots, const QString& target,
                                     const std::function<void(const ExportStep&)>& progress)
{
    if (!gUserDatabase) return QStringLiteral("No database is open.");
    // Tested before the template is looked up or any file is made.
    if (const std::optional<QString> refusal = RefusedTarget(target)) return refusal;
    // Read here so that the copying works from a path and never touches the global connection.
    const QString source = gUserDatabase->path();
    const QString failed = QStringLiteral("The project could not be exported; nothing was written to %1.").arg(target);
    // An empty list still counts as chosen plots: the project row and its validation rows are then
    // written, with no plots.
    const std::vector<ExportStep> steps = ProjectExportSteps(plots.has_value());
    // Each step the work reached is shown, in its order, however quick.
    int shown = -1;
    // Catches up with steps that passed between two calls. If step 1 was shown last and the work
    // has reached 4, steps 2, 3 and 4 are told now; a further call at 4 tells nothing.
    const auto showSteps = [&](const DiskWork& work) {
        for (const int reached = work.reached(); shown < reached;) {
            const ExportStep& step = steps[size_t(++shown)];
            if (progress) progress(step);
        }
    };
    try {
        WriteNewDatabaseFile(
            InstallationFile(QStringLiteral("template.mdb")), target,
            QStringLiteral("The project is being written to %1").arg(PathShown(target)),
            [&](Database& out, DiskWork& work) {
                // The statements run on the new file, which reads the user
                // database through links for reading only: a file that
                // cannot be written exports all the same, and gets nothing.
                AttachTables(out, source, LinkAccess::ReadOnly);
                db::Transaction tx(out);
                if (plots) {
                    // A temporary table belongs to the connection, so the list of keys never
                    // becomes part of the exported file. It must be filled before the plot step,
                    // whose WHERE reads it.
                    out.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (PlotID INTEGER PRIMARY KEY)")
                                    .arg(kExportedPlotsTable));
                    out.execute(QStringLiteral("DELETE FROM %1").arg(kExportedPlotsTable));
                    // A key given twice is kept once: 7, 9, 7 leaves two rows instead of failing
                    // on the primary key.
                    const auto insert =
                        out.cached(QStringLiteral("INSERT OR IGNORE INTO %1 (PlotID) VALUES (?)").arg(kExportedPlotsTable));
                    for (const qint64 plot : *plots) {
                        out.bindAll(insert.get(), {plot});
                        if (const int rc = sqlite3_step(insert.get()); rc != SQLITE_DONE) out.fail(rc);
                        // SQLite accepts new bindings on a stepped statement only after a reset.
                        sqlite3_reset(insert.get());
                    }
                }
                for (size_t i = 0; i < steps.size(); ++i) {
                    const ExportStep& step = steps[i];
                    // Announced before the statement runs, so its caption stands while the rows
                    // are being copied. The index must be the one in `steps`, which showSteps
                    // reads.
                    work.step(int(i));
                    const bool projectRow = step.copy.parent.isEmpty();
                    const int written = runCopyStep(out, copyStep(out, step.copy),
                                                    projectRow ? QVariantList{projectId} : QVariantList{});
                    // Only the project must yield a row; a project without, say, wildlife rows is
                    // normal for the other steps. Throwing here leaves before the commit.
                    if (projectRow && written == 0)
                        throw DbError(db::errRecordDeleted, QStringLiteral("The project no longer exists in the database."));
                }
                tx.commit();
            },
            showSteps);
    } catch (const CopyRefused& e) {
        // A Cancel within a step stopped it: no row was refused.
        if (e.number() == db::errCancelled) return ui::DbErrorMessage(e, failed);
        return ui::DbErrorMessage(
            e, QStringLiteral("The rows of %1 could not be written to the new file. %2").arg(tableShown(e.table()), failed));
    } catch (const DbError& e) {
        // Reached by failures not tied to one table's rows, such as the vanished project above.
        return ui::DbErrorMessage(e, failed);
    }
    return std::nullopt;
}

}  // namespace kalto::exchange
