#include "exchange/projects/WorkbookCommands.h"

#include "exchange/projects/ProjectWorkbook.h"
#include "platform/db/DbError.h"
#include "platform/files/WholeFile.h"
#include "platform/text/CharactersShown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "projects/ProjectManager.h"
#include "shell/Globals.h"
#include "shell/NewDatabaseFile.h"
#include "shell/FileFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>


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
    // Made at once, so that a file that cannot be written is told before
    // the questions; written whole or not at all.
    files::WholeFile file(target);
    if (!file.open()) {
        ui::MsgBox(file.failure() + QStringLiteral("\r\n") + kBlankWorkbookLine);
        return;
    }
    // What the workbook cannot hold, and what its import will not take, is
    // named before anything is written, and the user decides.
    WorkbookExportQuestion question;
    try {
        question = AskBeforeWorkbookExport(*gUserDatabase, projectId, target);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The project could not be read for the export; nothing was written."));
        return;
    }
    if (!question.text.isEmpty() &&
        ui::MsgBox(question.text, ui::vbYesNo | ui::vbQuestion, QStringLiteral("Export a Project to Excel")) != ui::vbYes)
        return;
    QCoreApplication::processEvents();

    const QPointer<QLabel> label = importLabel(manager);
    if (label) label->show();
    const bool replacing = QFileInfo::exists(target);
    std::optional<QString> failure;
    {
        const ui::BusyCursor busy;
        failure = ExportProjectWorkbook(
            *gUserDatabase, projectId, file,
            [&](const QString& sheet) { setCaption(label, QStringLiteral("Exporting: ") + sheet); }, question.cutsTexts);
    }
    if (failure) {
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
