// The main window's File menu commands on whole databases: open, create and
// compact.
#include "shell/MdiForm.h"

#include "platform/db/DbError.h"
#include "platform/db/JournalBeside.h"
#include "platform/db/LongWork.h"
#include "platform/files/UserFiles.h"
#include "platform/registry/Registry.h"
#include "platform/text/CharactersShown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "shell/CleanMark.h"
#include "shell/DiskWork.h"
#include "shell/Globals.h"
#include "shell/InstallationFiles.h"
#include "shell/NewDatabaseFile.h"
#include "shell/ProjectChanges.h"
#include "shell/ShellWidgets.h"
#include "shell/Compaction.h"
#include "shell/UserDatabase.h"
#include "shell/UtilitiesMenu.h"
#include "shell/WaitWindows.h"
#include "shell/FileFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <atomic>
#include <optional>

namespace kalto {

namespace {

const QString kMdbFilter = QStringLiteral("Access database (*.mdb)|*.mdb");

void askProjectManager(ProjectManagerRequest request)
{
    if (gProjectManagerHook) gProjectManagerHook(request);
}

bool endsWithMdb(const QString& path) { return path.right(3).toUpper() == u"MDB"; }

// Before another database takes the open one's place: marked clean where
// only this program wrote it since it was opened, so that its next opening
// reads only what changed since.
void leaveUserDatabase()
{
    if (gUserDatabase) KeepCleanMarked(*gUserDatabase);
}

// Compacts a file that no connection of this program holds, on a thread of
// its own (RunDiskWork), while the progress window's bar follows the work
// and every window goes on painting. The work is watched as every long
// action is: past a few seconds the wait window comes up over the progress
// window, saying which file is at which step, and its Cancel stops the work
// with nothing kept. Both windows are modal, so nothing else can be started
// meanwhile.
CompactOutcome compactWithProgress(const QString& target, const QString& backupPath, const QString& caption)
{
    // Only the wait window's Cancel (or its own closing) stops the work.
    class KeepOpen : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Close; }
    };
    GaugeForm* gauge = frmGauge();
    gauge->setWindowModality(Qt::ApplicationModal);
    gauge->Label1()->setText(caption);
    gauge->setWindowTitle(caption);
    gauge->Gauge1()->setRange(0, 1000);
    KeepOpen keepOpen;
    gauge->installEventFilter(&keepOpen);
    gauge->show();

    const QString file = PathShown(target);
    // What the wait window says the work is once it has passed each step.
    const auto topicAfter = [&](CompactStep step) {
        switch (step) {
        case CompactStep::Compacted: return QStringLiteral("The compacted copy of the database %1 is being checked").arg(file);
        case CompactStep::Verified:
            return QStringLiteral("The backup %1 of the database %2 is being written").arg(PathShown(backupPath), file);
        case CompactStep::BackupWritten:
        case CompactStep::Replaced: break;
        }
        return QStringLiteral("The compacted database %1 is being saved to the disk").arg(file);
    };
    std::atomic<int> done{0};
    CompactOutcome outcome;
    RunDiskWork(
        QStringLiteral("The database %1 is being compacted").arg(file),
        [&](DiskWork& work) {
            try {
                outcome = CompactClosedDatabaseFile(
                    target, backupPath, [&](CompactStep step) { work.say(topicAfter(step)); },
                    [&](double fraction) {
                        done.store(int(fraction * 1000));
                        if (gCompactionProgressHook) gCompactionProgressHook(fraction);
                    });
            } catch (const std::exception& e) {
                outcome = {false, QString::fromLocal8Bit(e.what())};
            }
        },
        [&](const DiskWork&) { gauge->Gauge1()->setValue(done.load()); });
    // Full only for a file compacted whole.
    if (outcome.ok) gauge->Gauge1()->setValue(gauge->Gauge1()->maximum());
    gauge->removeEventFilter(&keepOpen);
    // Released now, as the wait window is: its modality goes with it.
    FormInstance<GaugeForm>::unload();
    return outcome;
}

}  // namespace

QString MdiForm::OpenDB(db::DatabasePtr& readThrough)
{
    ui::FileDialogOptions options;
    options.filter = kMdbFilter;
    options.defaultExtension = QStringLiteral("mdb");
    options.fileName = registry::RegistryRead(registry::kKaltoKey, QStringLiteral("Startup"));
    options.fileMustExist = true;
    const std::optional<QString> chosen = ChooseFileToOpen(options, file_kind::kDatabase);
    if (!chosen || chosen->isEmpty()) return {};
    const DatabaseClassification classified = ClassifyDatabase(*chosen);
    if (classified.kind == kNotAKaltoDatabase) {
        ui::MsgBox(classified.unreadable ? UnreadableDatabaseMessage(*chosen, *classified.unreadable)
                                         : QStringLiteral("This does not appear to be an Kalto database."));
        return {};
    }
    readThrough = classified.readThrough;
    return *chosen;
}

void MdiForm::leaveOpenProject()
{
    // The open project's windows work on its plot recordsets; they close
    // while those still exist, then the project is forgotten.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == u"frmProjectManager") continue;
        sub->close();
    }
    ForgetCurrentProject();
    OpenProjectChanged();
    HideMainButtons();
    UpdateUtilitiesMenu();
    for (QAction* gridCommand : {mnuPrint(), mnuExportToExcel(), mnuExportGridToFile()}) gridCommand->setEnabled(false);
}

void MdiForm::showDatabaseCaption()
{
    const bool readOnly = gUserDatabase && gUserDatabase->isReadOnly();
    setWindowTitle(QStringLiteral("Kalto 5.003 ") + gUserDatabasePath + (readOnly ? kReadOnlyCaption : QString()));
}

void MdiForm::OpenDatabase()
{
    // What is being typed goes into the open database first; a refused entry
    // keeps it open, as every other way of leaving that entry does.
    if (!commitPendingEntries(true)) return;
    // What the opening finds on its way (a journal beside the file, which
    // may already say the file is opened read-only) is said in the box that
    // ends it, not in one of its own before it.
    const ui::ToldWithNextBox told;
    // Held until the file is opened below: the opening goes on with the
    // connection the file was classified through.
    db::DatabasePtr classifiedThrough;
    const QString path = OpenDB(classifiedThrough);
    if (path.isEmpty()) return;
    // Written once the project list shows: the settings file's syncs are
    // no part of the opening.
    registry::RegistryWriteSoon(registry::kKaltoKey, QStringLiteral("Startup"), path, registry::kRegSz);

    // A compaction killed part way left its copy beside this file, or the
    // backup's copy in the system folder.
    RemoveCompactionLeftover(path);

    // The version is read before the file replaces the open database, so a
    // refused file never becomes gUserDatabase and nothing is written into it.
    db::DatabasePtr candidate;
    std::optional<float> version;
    try {
        candidate = db::Database::open(path);
        version = ReadLayoutVersion(*candidate);
    } catch (const db::DbError& e) {
        if (KeepsTheFileUnread(e)) {
            ui::MsgBox(UnreadableDatabaseMessage(path, e));
            return;
        }
        version.reset();
    }
    classifiedThrough.reset();
    if (!version || (*version != kCurrentLayoutVersion && *version != kOlderLayoutVersion)) {
        candidate.reset();
        // Importing would not help with a file of a later layout.
        if (version && *version > kCurrentLayoutVersion)
            ui::MsgBox(QStringLiteral("This database was made by a newer release of Kalto (layout %1) and cannot be "
                                      "opened by this one.")
                           .arg(double(*version), 0, 'f', 3));
        else
            ui::MsgBox(QStringLiteral("This database does not appear to be a Kalto 5 database. Please try and import the data."));
        gDatabaseRefused = true;
        askProjectManager(ProjectManagerRequest::Hide);
        m_pictures[0]->show();
        return;
    }

    // The changes of a log beside the file, which may be another
    // database's, go into it; beside a file that cannot be written, they are
    // only read with it.
    const std::optional<QString> logRead =
        LogReadWith(path, candidate->isReadOnly() ? LogReading::LeftAsTheyAre : LogReading::TakenIn);
    // The same file again: left first, as any other open one is.
    if (candidate == gUserDatabase) leaveUserDatabase();
    // A file as this program left it needs neither the layout check nor the
    // upgrade again.
    const bool asLeft = ReadCleanMark(*candidate);

    // A file that lacks what every window reads is refused before anything
    // is written into it, in one message that names it.
    if (const std::optional<QString> refusal = asLeft ? std::nullopt : LayoutRefusal(*candidate, path)) {
        candidate.reset();
        ui::MsgBox(*refusal, ui::vbExclamation);
        return;
    }

    // Linked before it replaces the open database: a file another program
    // holds is given up with nothing changed.
    std::optional<ui::BusyCursor> busy(std::in_place);
    if (!RelinkSystemTables(path)) return;  // reported; ended the program unless another program held the file
    leaveOpenProject();
    leaveUserDatabase();
    gUserDatabasePath = path;
    gUserDatabase = candidate;
    showDatabaseCaption();
    for (int i = 0; i < 3; ++i) m_pictures[i]->hide();
    // An older or short layout is brought up to date before any window reads
    // the database; a failure leaves the file as it was, to be tried again
    // at its next opening.
    QString notConverted;
    if (!asLeft) BringToCurrentLayout(*gUserDatabase, &notConverted);
    if (!CopyFieldCatalogue(*gUserDatabase, InstallationFile(QStringLiteral("template.mdb"))))
        NoteOpeningWhole(*gUserDatabase, false);
    askProjectManager(ProjectManagerRequest::ShowReloaded);
    // What the opening found and wrote need not be read again at the next.
    KeepCleanMarked(*gUserDatabase);
    busy.reset();
    mnuCompactDatabase()->setEnabled(false);
    if (logRead && !gUserDatabase->isReadOnly()) ui::MsgBox(*logRead, ui::vbInformation);
    if (!notConverted.isEmpty()) ui::MsgBox(notConverted, ui::vbExclamation);
    if (!gUserDatabase->tableExists(QStringLiteral("tblValidation")))
        ui::MsgBox(QStringLiteral("The database %1 has no table of validation switches (tblValidation). Every form's "
                                  "validation stays ON, and switches turned off are not kept for the next run.")
                       .arg(path),
                   ui::vbExclamation);
    // Said once, here; the caption keeps saying it. A log read with the
    // file is said in the same box, before the words every read-only file gets.
    if (gUserDatabase->isReadOnly()) {
        if (logRead) ui::Tell(*logRead);
        ui::MsgBox(QStringLiteral("The database %1 is read-only: changes cannot be saved.").arg(path), ui::vbExclamation);
    }
}

void MdiForm::CreateNewDatabase()
{
    if (!commitPendingEntries(true)) return;
    askProjectManager(ProjectManagerRequest::ClearList);

    ui::FileDialogOptions options;
    options.title = QStringLiteral("Enter Name of New Database to Create");
    options.filter = kMdbFilter;
    options.defaultExtension = QStringLiteral("mdb");
    options.fileName = QStringLiteral("*.mdb");
    options.overwritePrompt = true;
    const std::optional<QString> chosen = ChooseFileToSave(options, file_kind::kDatabase);
    if (!chosen || chosen->isEmpty()) return;
    const QString path = *chosen;

    std::optional<ui::BusyCursor> busy(std::in_place);
    const QString templatePath = InstallationFile(QStringLiteral("template.mdb"));
    QString error;
    bool copied = false;
    if (const std::optional<QString> refusal = RefusedTarget(path)) {
        error = *refusal;
    } else {
        // Written and synced on a thread of its own; no Cancel stops it.
        const QString writing = QStringLiteral("The new database %1 is being written to the disk").arg(PathShown(path));
        try {
            RunDiskWork(writing, [&](DiskWork& work) {
                work.pastCancel(writing);
                copied = CopyFileReplacing(templatePath, path, &error);
                // The second box says why in a whole sentence, naming the file.
                if (!copied) error = QStringLiteral("The file %1 could not be written: %2.").arg(PathShown(path), error);
            });
        } catch (const db::DbError& e) {
            // A Cancel the action heard before: nothing was written.
            error = e.description();
        }
    }
    if (!copied) {
        busy.reset();
        ui::MsgBox(QStringLiteral("Database appears to be locked. Please close open database and retry."));
        ui::MsgBox(error);
        return;
    }

    registry::RegistryWriteSoon(registry::kKaltoKey, QStringLiteral("startup"), path, registry::kRegSz);
    db::DatabasePtr created;
    try {
        created = db::Database::open(path);
    } catch (const db::DbError& e) {
        busy.reset();
        ui::ShowDbError(e, QStringLiteral("The new database could not be opened."));
        return;
    }
    leaveOpenProject();
    leaveUserDatabase();
    gUserDatabasePath = path;
    gUserDatabase = created;
    showDatabaseCaption();
    for (int i = 0; i < 3; ++i) m_pictures[i]->hide();
    askProjectManager(ProjectManagerRequest::ShowEmpty);
}

void MdiForm::CompactDatabase()
{
    const QString backupPath = CompactionBackupPath();
    if (QFileInfo::exists(backupPath)) {
        const QString question =
            QStringLiteral("A backup database file still exists from the last compacting.  Do not delete the backup "
                           "copy until you are sure the new, compacted database is working properly.") +
            QStringLiteral("\n\n") + QStringLiteral("Choosing YES will write over the backup database.  Otherwise, rename the file ") +
            QLatin1Char('"') + backupPath + QLatin1Char('"') + QStringLiteral(" or choose NO to abort.");
        // The old backup is replaced only when the new one has been written.
        if (ui::MsgBox(question, ui::vbYesNo, QStringLiteral("Compact a Database")) != ui::vbYes) return;
    }

    ui::FileDialogOptions options;
    options.title = QStringLiteral("Click on an Existing Database to Compact");
    options.filter = kMdbFilter;
    options.defaultExtension = QStringLiteral("mdb");
    options.fileName = QStringLiteral("*.mdb");
    options.fileMustExist = true;
    QString target;
    for (;;) {
        const std::optional<QString> chosen = ChooseFileToOpen(options, file_kind::kDatabase);
        if (!chosen || chosen->isEmpty()) return;
        if (endsWithMdb(*chosen)) {
            target = *chosen;
            break;
        }
        ui::MsgBox(QStringLiteral("The file selected must be an Access database (*.mdb)."), ui::vbOKOnly,
                   QStringLiteral("Incorrect File Extension"));
    }

    if (db::Database::isOpenInProcess(target)) {
        ui::MsgBox(QStringLiteral("This database is open and cannot be compacted while it is in use.  "
                                  "Compact it right after starting Kalto, before opening or creating a database."),
                   ui::vbExclamation, QStringLiteral("Compact a Database"));
        return;
    }

    // What was set aside beside the file is said in the box that ends it.
    const ui::ToldWithNextBox told;
    CompactOutcome outcome;
    {
        ui::BusyCursor busy;
        gStatusText = QStringLiteral("Compacting Database ... One moment, please.");
        // What Open Database refuses is refused before any work: nothing is written.
        if (const std::optional<CompactOutcome> refused = CompactionRefusal(target)) {
            outcome = *refused;
        } else {
            // Another program's changes in a log beside the file go into it
            // first, and that is said, as at opening; beside a file that
            // cannot be written, which is not compacted, they were read with
            // it, and that is said too.
            const bool writable = files::WritableHere(target);
            const std::optional<QString> logRead =
                LogReadWith(target, writable ? LogReading::TakenIn : LogReading::LeftAsTheyAre);
            outcome = compactWithProgress(target, backupPath, gStatusText);
            if (logRead && (!writable || db::LookAtLog(target) != db::LogState::Pages)) ui::Tell(*logRead);
        }
    }
    if (outcome.ok)
        ui::MsgBox(QStringLiteral("Database was successfully compacted.\n\n") + OnTheDisk(target), ui::vbOKOnly,
                   QStringLiteral("Compact a Database"));
    else if (outcome.cancelled)
        // The user stopped it: that is all there is to say.
        ui::MsgBox(outcome.error);
    else
        ui::MsgBox(QStringLiteral("An error has occured and the database was not successfully compacted.") +
                   QStringLiteral("\n\n") + outcome.error);
}

}  // namespace kalto
