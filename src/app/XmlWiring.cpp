/*
 * Points the project manager's XML export target at the export window. The lambda holds main by
 * reference, so main must outlive that target.
 */
#include "app/Wiring.h"

#include "exchange/xml/XmlExportWindow.h"
#include "projects/ProjectManager.h"
#include "shell/MdiForm.h"

namespace kalto::app {

void ConnectXmlWindows(MdiForm& main)
{
    projectManagerTargets().showXmlExport = [&main](qint64 projectId, const QString& projectName) {
        ShowXmlExport(projectId, projectName, &main);
    };
}

}  // namespace kalto::app
