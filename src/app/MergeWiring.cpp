#include "app/Wiring.h"

#include "projects/Merge.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "projects/Split.h"
#include "shell/MdiForm.h"

namespace kalto::app {

void ConnectMergeWindows(MdiForm& main)
{
    projectManagerTargets().showMerge = [&main] { ShowMerge(ProjectManagerWindow(), &main); };
    projectManagerTargets().showSplit = [&main](qint64 projectId, const QString& projectName) {
        ShowSplit(projectId, projectName, ProjectManagerWindow(), &main);
    };
}

}  // namespace kalto::app
