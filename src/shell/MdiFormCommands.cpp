// The main window's commands that only open other windows, and the parts of
// them that are the main window's own.
#include "shell/MdiForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"

namespace kalto {

namespace {

const QString kSiteIndexProgram = QStringLiteral("Bramtor");

}  // namespace

MainWindowTargets& mainWindowTargets()
{
    static MainWindowTargets targets;
    return targets;
}

void MdiForm::TableEntryTool()
{
    // What is being typed in the form in front goes in before the tool is
    // put over it (and before the plots are read again under it); refused,
    // the form stays in front with the entry.
    if (!commitEntryInFront())
        return;
    try {
        if (gFullPlots)
            gFullPlots->requery();
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The plots of the project could not be read."));
        return;
    }
    if (gNoPlotsYet) {
        ui::MsgBox(QStringLiteral("Please enter the first plot number of the new project using the Site form.  "
                                  "The Table View will then be enabled."),
                   ui::vbOKOnly, QStringLiteral("Kalto"));
        return;
    }
    const auto& show = mainWindowTargets().showTableEntryTool;
    if (!show)
        return;
    gCurrentFormName = QStringLiteral("frmTable");
    show();
    for (QAction* gridCommand : {mnuExportToExcel(), mnuExportGridToFile(), mnuPrint()})
        gridCommand->setEnabled(true);
    for (int picture : {1, 2, 3})
        Picture(picture)->hide();
}

void MdiForm::ExportToBramtor()
{
    if (!commitEntryInFront())
        return;
    // The open project only; cleared first, since the export window reads
    // the mark when it opens.
    mnuExportAllProjects()->setChecked(false);
    gStatusText = QStringLiteral("Export to ") + kSiteIndexProgram;
    gExportTarget = kSiteIndexProgram;
    if (const auto& show = mainWindowTargets().showSiteIndexExport) {
        show(gStatusText, kSiteIndexProgram);
        Picture(1)->hide();
    }
}

void MdiForm::ExportAllProjects()
{
    if (!commitEntryInFront())
        return;
    // Set first: the export window reads the mark when it opens.
    mnuExportAllProjects()->setChecked(true);
    gStatusText = QStringLiteral("Export to ") + kSiteIndexProgram;
    gExportTarget = kSiteIndexProgram;
    if (const auto& show = mainWindowTargets().showSiteIndexExport) {
        show(gStatusText, kSiteIndexProgram);
        for (int picture : {1, 2, 3})
            Picture(picture)->hide();
    }
}

void MdiForm::ImportSiteIndex()
{
    if (!commitEntryInFront())
        return;
    if (const auto& show = mainWindowTargets().showSiteIndexImport) {
        show();
        Picture(1)->hide();
    }
}

void MdiForm::LookupLists()
{
    // Touches nothing else: no menu, no global.
    if (const auto& show = mainWindowTargets().showLookupLists)
        show();
}

void MdiForm::GroundInspection()
{
    // Once the ground inspection form has been used, the table entry tool
    // stays off for the rest of the run.
    mnuTableEntryTool()->setEnabled(false);
    if (const auto& show = mainWindowTargets().showGroundInspection)
        show();
}

}  // namespace kalto
