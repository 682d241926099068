#pragma once
// Writing one project of the open user database into a new database made
// from the installation's template: the whole project, or the plots whose
// numbers the filtered export staged in TmpEnv.
//
// The new file is made under a temporary name beside the chosen one and
// linked (the Attach tables); one transaction copies, in the re-keying
// order, the project row (TMP = its source ProjectID), the plots (TMP = their
// source PlotID), their child tables, the project's validation rows, the
// layers, species and attributes, every column that source and target
// share. Only when all of it is in is the file put at the chosen name with
// one rename; a failure leaves nothing there (or the replaced file as it
// was) and says why. The user database receives nothing.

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

// Which plots of the project go.
enum class ExportedPlots {
    All,
    Staged,  // those whose numbers stand in the user database's TmpEnv
};

// The fifteen statements, in their order.
std::vector<ExportStep> ProjectExportSteps(ExportedPlots plots);

// The save dialog of both exports; nullopt when the user cancels.
std::optional<QString> ChooseExportFile();

// Writes project `projectId` into a new database at `target`. `progress` is
// told each step before it runs. Returns the message that says why nothing
// was written, or nullopt when the file is in place.
std::optional<QString> ExportProject(qint64 projectId, ExportedPlots plots, const QString& target,
                                     const std::function<void(const ExportStep&)>& progress = {});

}  // namespace kalto::exchange
