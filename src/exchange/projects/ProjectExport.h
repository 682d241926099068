#pragma once
// Writing one project of the open user database into a new database made
// from the installation's template: the whole project, or the plots the
// filtered export listed, by their PlotIDs.
//
// The new file is made under a temporary name beside the chosen one and
// filled on a thread and a connection of its own, which links the user database for
// reading only (its Attach views); one transaction on the new file copies,
// in the re-keying order, the project row (TMP = its source ProjectID), the
// plots (TMP = their source PlotID), their child tables, the project's
// validation rows, the layers, species and attributes, every column that
// source and target share. Only when all of it is in is the file put at the
// chosen name with one rename; a failure leaves nothing there (or the
// replaced file as it was) and says why. The user database is only read:
// a file that cannot be written exports as any other, and nothing is made
// beside it.

#include "projects/Linking.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kalto::exchange {

// One statement of the export, its caption on the progress window and the
// value of the progress bar while it runs.
struct ExportStep {
    QString caption;
    int progress = 0;
    RowCopy copy;
};

// Which plots of the project go: every one (nullopt), or those of the
// PlotIDs given. Twins (plots whose numbers only letter case or blanks tell
// apart, or a long-form and a ground inspection plot of one number) go
// only when listed themselves.
using ExportedPlots = std::optional<std::vector<qint64>>;

// The connection's own table that holds the PlotIDs of the plots to go
// while an export of chosen plots runs.
inline const QString kExportedPlotsTable = QStringLiteral("temp.ExportedPlots");

// The fifteen statements, in their order; with `chosenPlots` the plots are
// those of kExportedPlotsTable.
std::vector<ExportStep> ProjectExportSteps(bool chosenPlots);

// The save dialog of both exports; nullopt when the user cancels.
std::optional<QString> ChooseExportFile();

// Writes project `projectId` into a new database at `target`, on a thread
// of its own (WriteNewDatabaseFile). `progress` is told each step, in its
// order, on the windows' thread, once the work has reached it. Returns the
// message that says why nothing was written, or nullopt when the file is in
// place, on the disk.
std::optional<QString> ExportProject(qint64 projectId, const ExportedPlots& plots, const QString& target,
                                     const std::function<void(const ExportStep&)>& progress = {});

}  // namespace kalto::exchange
