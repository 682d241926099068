#include "exchange/projects/WorkbookCommands.h"

#include "exchange/projects/ProjectWorkbook.h"
#include "platform/db/DbError.h"
#include "platform/files/WholeFile.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "projects/ProjectManager.h"
#include "shell/Globals.h"
#include "shell/NewDatabaseFile.h"
#include "shell/FileFolders.h"
#include "shell/FileWriteFailure.h"
#include "shell/PlotKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPointer>

#include <cerrno>

namespace kalto::exchange {

namespace {

const QString kBlankWorkbookLine =
    QStringLiteral("The export requires a blank excel Kalto50/syetem/blank.xls file  to export to.");

QLabel* importLabel(frmProjectManager& manager) { return manager.findChild<QLabel*>(QStringLiteral("lblImport")); }

void setCaption(const QPointer<QLabel>& label, const QString& caption)
{
    if (!label) return;
    label->setText(caption);
    label->repaint();
}

}  // namespace

void ExportExcel(frmProjectManager& manager)
{
    if (!gUserDatabase) return;
    const qint64 projectId = manager.selectedProjectId();
    if (projectId == 0) {
        ui::MsgBox(QStringLiteral("Please choose a project name before continuing."));
        return;
    }
    try {
        if (gUserDatabase->query(QStringLiteral("SELECT ProjectID FROM tblProjectManager WHERE ProjectID = ?"), {projectId})
                .empty()) {
            // Deleted since the list was filled.
            const QListWidget* list = manager.findChild<QListWidget*>(QStringLiteral("List1"));
            const QString entry = list && list->currentItem() ? list->currentItem()->text() : QString();
            ui::MsgBox(QStringLiteral("Project: %1 can not be found. Please try again.").arg(entry));
            return;
        }
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The projects could not be read."));
        return;
    }

    ui::FileDialogOptions options;
    options.title = QStringLiteral("Choose filename to export.");
    options.filter = QStringLiteral("Excel file (*.xlsx)|*.xlsx");
    options.defaultExtension = QStringLiteral("xlsx");
    options.fileName = QStringLiteral("*.xlsx");
    options.overwritePrompt = true;
    const std::optional<QString> chosen = ChooseFileToSave(options, file_kind::kWorkbook);
    if (!chosen || chosen->isEmpty()) return;
    QString target = *chosen;
    // The writer makes .xlsx files only.
    if (target.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) target += u'x';
    // The dialog asked about the name it was given, not this one.
    if (target != *chosen && QFileInfo::exists(target) &&
        ui::MsgBox(QStringLiteral("%1 already exists.\r\nDo you want to replace it?").arg(PathShown(target)),
                   ui::vbYesNo | ui::vbExclamation, QStringLiteral("Choose filename to export.")) != ui::vbYes)
        return;
    if (const std::optional<QString> refusal = RefusedTarget(target)) {
        ui::MsgBox(*refusal);
        return;
    }
    const QFileInfo targetInfo(target);
    // Made at once, so that a file that cannot be written is told before
    // the questions; written whole or not at all.
    files::WholeFile file(target);
    if (!file.open()) {
        ui::MsgBox(file.failure() + QStringLiteral("\r\n") + kBlankWorkbookLine);
        return;
    }
    // What the workbook cannot hold, and what its import will not take, is
    // named before anything is written, and the user decides.
    QString uncarried, overlong, refused, unplaced;
    bool nameless = false;
    try {
        nameless = TypedKey(gUserDatabase->scalar(QStringLiteral("SELECT ProjectName FROM tblProjectManager WHERE "
                                                                 "ProjectID = ?"),
                                                  {projectId})
                                .toString())
                       .isEmpty();
        uncarried = UncarriedList(ValuesTheWorkbookCannotHold(*gUserDatabase, projectId));
        overlong = OverlongList(TextsLongerThanACell(*gUserDatabase, projectId));
        refused = RefusedPlotList(PlotsTheImportRefuses(*gUserDatabase, projectId));
        unplaced = UncarriedList(RowsTheImportCannotPlace(*gUserDatabase, projectId));
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The project could not be read for the export; nothing was written."));
        return;
    }
    if (!uncarried.isEmpty() || !overlong.isEmpty() || !refused.isEmpty() || !unplaced.isEmpty() || nameless) {
        QString question;
        if (!uncarried.isEmpty())
            question += QStringLiteral("The workbook layout has no place for these columns; their values will not be in "
                                       "%1:\n\n%2\n\n")
                            .arg(target, uncarried);
        if (!overlong.isEmpty())
            question += QStringLiteral("These texts are longer than a cell holds; they will be cut at %1 "
                                       "characters:\n\n%2\n\n")
                            .arg(QLocale(QLocale::English).toString(kLongestCellText), overlong);
        // Written all the same: the words say what the import then does.
        if (!refused.isEmpty())
            question += QStringLiteral("These plots will be in %1, but Import From Excel refuses the whole workbook "
                                       "until each of them has a plot number of its own (%2; Utilities > Rename Plot "
                                       "renumbers one plot):\n\n%3\n\n")
                            .arg(target, PlotNumberRuleWords(), refused);
        if (nameless)
            question += QStringLiteral("The project has no name that shows (the lists show it as %1): Import From Excel "
                                       "refuses %2 until its plots name a project (Rename a Project names it).\n\n")
                            .arg(NoNameWords(), target);
        if (!unplaced.isEmpty())
            question += QStringLiteral("These rows will be in %1, but Import From Excel cannot place them as they are "
                                       "here:\n\n%2\n\n")
                            .arg(target, unplaced);
        const bool leftOut = !uncarried.isEmpty() || !overlong.isEmpty();
        if (ui::MsgBox(question + (leftOut ? QStringLiteral("Export the rest?") : QStringLiteral("Export it all the same?")),
                       ui::vbYesNo | ui::vbQuestion, QStringLiteral("Export a Project to Excel")) != ui::vbYes)
            return;
    }
    QCoreApplication::processEvents();

    const QPointer<QLabel> label = importLabel(manager);
    if (label) label->show();
    const bool replacing = QFileInfo::exists(target);
    std::optional<QString> failure;
    try {
        const ui::BusyCursor busy;
        WriteProjectWorkbook(
            *gUserDatabase, projectId, file.pathForWriter(),
            [&](const QString& sheet) { setCaption(label, QStringLiteral("Exporting: ") + sheet); }, !overlong.isEmpty());
        if (!file.commit())
            failure = QStringLiteral("the workbook %1 could not be written: %2.")
                          .arg(PathShown(target), file.reason());
    } catch (const WorkbookNotWritten& e) {
        failure = QStringLiteral("the workbook %1 could not be written: %2.")
                      .arg(PathShown(target), WorkbookWriteFailure(e, targetInfo.absolutePath()));
    } catch (const db::DbError& e) {
        failure = QStringLiteral("the project could not be read: %1").arg(e.plainText());
    } catch (const std::exception&) {
        failure = QStringLiteral("the workbook %1 could not be written.").arg(PathShown(target));
    }
    if (failure) {
        file.cancel();
        if (label) label->hide();
        ui::MsgBox(QStringLiteral("An error exporting has occurred: %1\r\n%2")
                       .arg(*failure, replacing ? QStringLiteral("The file there is as it was.")
                                                : QStringLiteral("Nothing was written.")));
        return;
    }
    ui::MsgBox(QStringLiteral("Export to Excel successful."));
    if (label) label->hide();
}

void ImportExcel(frmProjectManager& manager)
{
    if (!gUserDatabase) return;
    const QPointer<frmProjectManager> alive(&manager);
    const QPointer<QLabel> label = importLabel(manager);
    if (label) label->show();

    ui::FileDialogOptions options;
    options.title = QStringLiteral("Choose an Excel file to Import.");
    options.filter = QStringLiteral("Excel file (*.xls;*.xlsx)|*.xls;*.xlsx");
    options.defaultExtension = QStringLiteral("xls");
    options.fileName = QStringLiteral("*.xls");
    options.fileMustExist = true;
    const std::optional<QString> chosen = ChooseFileToOpen(options, file_kind::kWorkbook);
    if (!chosen || chosen->isEmpty()) return;

    WorkbookImportHooks hooks;
    hooks.caption = [&](const QString& caption) {
        setCaption(label, caption);
        QCoreApplication::processEvents();
    };
    hooks.askName = [](const QString& prompt) { return ui::InputBox(prompt, QStringLiteral("Excel Import")); };
    // A refused workbook gets one box, the one that names the cause.
    bool told = false;
    hooks.fail = [&](const QString& message) {
        told = true;
        ui::MsgBox(message);
    };
    bool imported = false;
    WorkbookImportNotes notes;
    {
        const ui::BusyCursor busy;
        const db::DatabasePtr database = gUserDatabase;
        imported = ReadInExcel(*database, *chosen, hooks, &notes);
    }
    if (imported) {
        if (alive) alive->LoadListBox();
        if (label) label->hide();
        ui::MsgBox(WorkbookImportClosing(notes));
        return;
    }
    if (told || notes.cancelled) {
        // Nothing was kept: the caption of the last step would say otherwise.
        if (label) label->hide();
        return;
    }
    // The user gave no new name for a project whose name is taken.
    ui::MsgBox(QStringLiteral("There was a problem importing the excel file. Please check the field names and try "
                              "again\r\nPlease check: ") +
               (label ? label->text() : QString()) + QStringLiteral(" for any data errors."));
}

}  // namespace kalto::exchange
