#include "shell/Compaction.h"

#include "platform/db/Database.h"
#include "platform/db/FileWork.h"
#include "platform/db/JetFile.h"
#include "platform/db/LongWork.h"
#include "platform/db/SchemaCheck.h"
#include "platform/files/UserFiles.h"
#include "platform/files/WholeFile.h"
#include "platform/text/CharactersShown.h"
#include "shell/FileWriteFailure.h"
#include "shell/Globals.h"
#include "shell/NewDatabaseFile.h"
#include "shell/UserDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace kalto {

using db::Database;
using db::DbError;

namespace {

const QLatin1String kCompactionSuffix(".kalto-compact");

QString compactionCopyOf(const QString& file)
{
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + kCompactionSuffix;
}

// The copy made empty, and locked until the compaction ends however it ends
// (files::MakeHeldFile), so that no clearing of what stopped compactions
// left takes it from under it, in this copy of the program or another: the
// engine writes a compacted copy into an empty file as into a new one.
class CompactionCopyLock {
public:
    explicit CompactionCopyLock(const QString& copy) : m_file(files::MakeHeldFile(copy))
    {
        if (!m_file.valid()) m_error = errno;
    }
    // The system's error number when the copy could not be made, else 0.
    int error() const { return m_file.valid() ? 0 : m_error; }
    // Removes the copy, which this holds open, and what the engine left
    // beside it: the copy's disk is freed as this lets go of it, on a
    // thread of its own, so that what the compaction says comes at once.
    void removeCopy(const QString& copy)
    {
        for (const char* suffix : files::kEngineCompanions) QFile::remove(copy + QLatin1String(suffix));
        QFile::remove(copy);
        files::CloseRemovedFileLater(std::move(m_file));
    }

private:
    files::FileDescriptor m_file;
    int m_error = 0;
};

// The file open for reading for as long as what is returned lives; not
// valid when it could not be opened.
files::FileDescriptor openForReading(const QString& path)
{
    return files::FileDescriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
}

// The backup's share of the work; of the rest, the copy takes one half and
// its check the other.
constexpr double kBackupShare = 0.1;
constexpr double kCopyShare = (1.0 - kBackupShare) / 2;
// The engine's steps the check of the copy takes for each of the copy's, about.
constexpr double kCheckStepsPerCopyStep = 4.0;

// Why the database `file` cannot be compacted: `reason` as a clause.
QString notCompacted(const QString& file, const QString& reason)
{
    return QStringLiteral("The database %1 cannot be compacted: %2.").arg(PathShown(file), reason);
}

// What stands in the way before any work is done: a folder that takes no
// file (gone, on a disk that can only be read, marked read-only, closed to
// this user: as at opening), the file or the backup marked read-only (the
// compacted copy and the new backup would take their places), or a disk
// without room for the compacted copy or the backup, named by its folder.
QString compactionObstacle(const QString& file, const QString& backupPath)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    const QString backupFolder = QFileInfo(backupPath).absolutePath();
    const auto backupNotWritten = [&](const QString& reason) {
        return QStringLiteral("The backup %1 could not be written: %2.").arg(PathShown(backupPath), reason);
    };
    if (const std::optional<QString> refusal = files::FolderRefusal(folder)) return notCompacted(file, *refusal);
    if (const std::optional<QString> refusal = files::FolderRefusal(backupFolder)) return backupNotWritten(*refusal);
    if (!info.isReadable()) return QStringLiteral("You do not have permission to read %1.").arg(PathShown(file));
    if (const std::optional<QString> refusal = files::ReplacementRefusal(file)) return notCompacted(file, *refusal);
    if (const std::optional<QString> refusal = files::ReplacementRefusal(backupPath)) return backupNotWritten(*refusal);
    // Another program's data in the backup would go with it.
    if (const std::optional<QString> refusal = HeldTargetRefusal(backupPath)) return *refusal;
    qint64 copyBytes = 0;
    try {
        copyBytes = db::UsedBytes(file);
    } catch (const DbError&) {
        return {};  // the check tells why the file cannot be read
    }
    const qint64 backupBytes = info.size();
    const QStorageInfo here(folder);
    const QStorageInfo there(backupFolder);
    const auto megabytes = [](qint64 bytes) { return bytes / (1024 * 1024); };
    // The disk short of room is named by the folders it holds, with what
    // the compaction needs there and what it has.
    const auto shortOf = [&](const QStorageInfo& disk, qint64 needed, const QString& folders,
                             const QString& forWhat) -> QString {
        if (!disk.isValid() || disk.bytesAvailable() < 0 || disk.bytesAvailable() >= needed) return {};
        return QStringLiteral("There is not enough space left on the disk that holds %1: compacting %2 needs about "
                              "%3 MB free there for %4, and %5 MB are free.")
            .arg(folders, PathShown(info.fileName()))
            .arg(megabytes(needed) + 1)
            .arg(forWhat)
            .arg(megabytes(disk.bytesAvailable()));
    };
    const QString copy = QStringLiteral("its compacted copy");
    const QString backup = QStringLiteral("the backup %1").arg(PathShown(backupPath));
    const QString folderNamed = QStringLiteral("the folder %1").arg(files::FolderShown(folder));
    const QString backupFolderNamed = QStringLiteral("the folder %1").arg(files::FolderShown(backupFolder));
    if (here.rootPath() == there.rootPath() && here.device() == there.device()) {
        const QString folders = QDir(folder) == QDir(backupFolder)
                                    ? folderNamed
                                    : QStringLiteral("the folders %1 and %2")
                                          .arg(files::FolderShown(folder), files::FolderShown(backupFolder));
        return shortOf(here, copyBytes + backupBytes, folders, copy + QStringLiteral(" and ") + backup);
    }
    if (QString shortHere = shortOf(here, copyBytes, folderNamed, copy); !shortHere.isEmpty()) return shortHere;
    return shortOf(there, backupBytes, backupFolderNamed, backup);
}

// The work looks at the Cancel in `phase`.
void lookingIn(CompactPhase phase)
{
    if (gCompactionPhaseHook) gCompactionPhaseHook(phase);
}

// Syncs the compacted copy to the disk in steps, a Cancel heard between
// them: on a large file the sync alone takes many seconds.
void syncCompactedCopy(const QString& copy, const QString& file)
{
    const files::FileDescriptor written = openForReading(copy);
    const int systemError = !written.valid() ? errno : files::SyncFileData(written.fd(), [] {
        lookingIn(CompactPhase::CopySync);
        return db::longWorkCancelled();
    });
    if (systemError == ECANCELED) throw db::cancelledError();
    // A full disk may say so only now: an unsynced copy must not take the
    // place of the database.
    if (systemError != 0)
        throw DbError(db::errNotUpdatable, QStringLiteral("The compacted copy of %1 could not be written: %2.")
                                               .arg(PathShown(file),
                                                    FileWriteFailure(systemError, QFileInfo(file).absolutePath())));
}

}  // namespace

QString CompactionBackupPath()
{
    return gInstallFolder.isEmpty() ? QString() : gInstallFolder + QStringLiteral("system/comp_bkp.mdb");
}

void RemoveBackupLeftover(const QString& backupPath)
{
    const QString backup = backupPath.isEmpty() ? CompactionBackupPath() : backupPath;
    if (!backup.isEmpty()) files::RemoveLeftOverUnlessHeld(NewFileBeside(backup));
}

void RemoveCompactionLeftover(const QString& path)
{
    RemoveBackupLeftover();
    if (!path.isEmpty()) files::RemoveLeftOverUnlessHeld(compactionCopyOf(RealPath(path)));
}

void SweepCompactionLeftovers(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return;
    const QString copies = QStringLiteral(".*") + kCompactionSuffix;
    for (const QString& name : dir.entryList({copies, copies + QStringLiteral("-*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        if (name.endsWith(kCompactionSuffix)) {
            files::RemoveLeftOverUnlessHeld(path);
            continue;
        }
        // What the engine left beside a copy that is gone belongs to nothing.
        for (const char* suffix : files::kEngineCompanions)
            if (name.endsWith(QLatin1String(suffix))) files::RemoveLeftOverUnlessHeld(path.chopped(qsizetype(strlen(suffix))));
    }
}

namespace {

// Why a file that holds no database of this release is not compacted.
QString noDatabaseToCompact(const QString& file)
{
    if (db::IsJetFile(file))
        return QStringLiteral("The file %1 is a database of the older releases' database engine, which Kalto 5 reads but "
                              "does not write, so it cannot be compacted. Its projects can be imported with Import Kalto "
                              "3.0 or 4.2 of the project manager.")
            .arg(PathShown(file));
    if (QFileInfo(file).size() == 0)
        return QStringLiteral("The file %1 is empty: it holds no database to compact.").arg(PathShown(file));
    return QStringLiteral("The file %1 is not a Kalto 5 database, so it cannot be compacted.").arg(PathShown(file));
}

// Whether the tables are those of a database of another program: none is
// a table any release of this program makes (the version record, the
// project table of every release, the data tables of release 2.2).
bool noTableOfOurs(const QStringList& tables)
{
    return std::none_of(tables.begin(), tables.end(), [](const QString& table) {
        return table.compare(QLatin1String("UsysVersion"), Qt::CaseInsensitive) == 0 ||
               table.compare(QLatin1String("tblProjectManager"), Qt::CaseInsensitive) == 0 ||
               table.compare(QLatin1String("ProjectManager"), Qt::CaseInsensitive) == 0 ||
               table.startsWith(QLatin1String("Entry"), Qt::CaseSensitive);
    });
}

// The refusal of a database of another program, in the words File > Open
// Database refuses it with, then what it is.
QString anotherProgramsDatabase(const QString& file)
{
    return QStringLiteral("This does not appear to be an Kalto database. The file %1 holds a database of another "
                          "program, none of whose tables is one of Kalto's, so it cannot be compacted.")
        .arg(PathShown(file));
}

}  // namespace

std::optional<CompactOutcome> CompactionRefusal(const QString& target)
{
    if (Database::isOpenInProcess(target))
        return CompactOutcome{false, QStringLiteral("The database '%1' is open.").arg(target)};
    // A named pipe would hold its reader until something wrote into it.
    if (const std::optional<QString> notAFile = files::NotOrdinaryDatabaseFile(target)) return CompactOutcome{false, *notAFile};
    // A database of this release that File > Open Database refuses for its
    // layout is refused here in the same words, before anything is written.
    // A file of another release's layout is compacted as it is; one that
    // cannot be read is told why by the compaction's own reading.
    std::optional<QString> refusal;
    try {
        const db::FileKind kind = Database::probe(target);
        // Compacted, it would come out an empty database of this release,
        // or be called damaged: refused for what it is.
        if (kind == db::FileKind::NotADatabase) return CompactOutcome{false, noDatabaseToCompact(target)};
        if (kind != db::FileKind::Database) return std::nullopt;
        // A journal beside the file that is not its own is set aside and
        // told of, as at opening; the file as it was is compacted.
        ReadTellingWhatWasSetAside([&] {
            // Nothing of a file's schema runs before its check, as at opening.
            db::CheckSchemaMadeHere(target);
            lookingIn(CompactPhase::LayoutCheck);
            const db::DatabasePtr candidate = Database::openReadOnly(target);
            const std::optional<float> version = ReadLayoutVersion(*candidate);
            if (version && (*version == kCurrentLayoutVersion || *version == kOlderLayoutVersion))
                refusal = LayoutRefusal(*candidate, target);
            // Compacted, it would take the place of the backup of the last
            // compaction of one of the user's databases.
            else if (!version && noTableOfOurs(candidate->tableNames()))
                refusal = anotherProgramsDatabase(target);
            candidate->close();
        });
    } catch (const DbError& e) {
        if (e.number() != db::errCancelled) return std::nullopt;
    }
    // A Cancel while the file was looked at is the answer, whatever was read.
    if (db::longWorkCancelled()) {
        const DbError cancelled = db::cancelledError();
        return CompactOutcome{false, cancelled.description(), true};
    }
    if (refusal) return CompactOutcome{false, *refusal};
    return std::nullopt;
}

CompactOutcome CompactDatabaseFile(const QString& target, const QString& backupPath,
                                   const std::function<void(CompactStep)>& afterStep,
                                   const std::function<void(double)>& progress)
{
    if (const std::optional<CompactOutcome> refused = CompactionRefusal(target)) return *refused;
    return CompactClosedDatabaseFile(target, backupPath, afterStep, progress);
}

CompactOutcome CompactClosedDatabaseFile(const QString& target, const QString& backupPath,
                                         const std::function<void(CompactStep)>& afterStep,
                                         const std::function<void(double)>& progress)
{
    if (const std::optional<QString> notAFile = files::NotOrdinaryDatabaseFile(target)) return {false, *notAFile};
    const QString file = RealPath(target);
    const QString compacted = compactionCopyOf(file);
    const auto reached = [&](CompactStep step) {
        if (afterStep) afterStep(step);
    };
    // The bar: the copy takes about the first half of the work, its check the rest.
    const auto part = [&](double from, CompactPhase phase) -> db::FileProgress {
        return [&progress, from, phase](double fraction) {
            lookingIn(phase);
            if (progress) progress(from + kCopyShare * fraction);
        };
    };
    // Left behind by an interrupted compaction, of this file or another in
    // its folder; the databases themselves never depend on them.
    SweepCompactionLeftovers(QFileInfo(file).absolutePath());
    // Compaction rebuilds every table and index of the file: one from
    // elsewhere is read as ours only when its schema is.
    try {
        if (Database::probe(file) == db::FileKind::Database) db::CheckSchemaMadeHere(file, target);
    } catch (const DbError& e) {
        return {false, e.description()};
    }
    if (const QString obstacle = compactionObstacle(file, backupPath); !obstacle.isEmpty()) return {false, obstacle};
    const auto copyNotMade = [&](const QString& reason) {
        return CompactOutcome{false, QStringLiteral("The compacted copy of %1 could not be made: %2.")
                                         .arg(PathShown(file), reason)};
    };
    const QString atWork = QStringLiteral("another copy of Kalto is compacting it");
    // The engine would play a journal lying beside the copy into it.
    if (const std::optional<QString> lying = files::WhatLiesInTheWayOf(compacted, true))
        return copyNotMade(InTheWayReason(*lying, atWork));
    CompactionCopyLock copyLock(compacted);
    if (const int systemError = copyLock.error())
        return copyNotMade(systemError == EEXIST ? InTheWayReason(compacted, atWork)
                                                 : FileWriteFailure(systemError, QFileInfo(file).absolutePath()));

    try {
        // From the copy until it has taken the file's place, no other
        // program may change the file: the change would go with it. The
        // backup is read through a descriptor that outlives the hold, since
        // closing any of them would end it.
        // A log another program left beside the file holds changes the
        // file's bytes do not: written into it first, so that the backup,
        // a copy of those bytes, holds them, and that no log of the file
        // before is left beside the compacted copy, whose pages it would
        // overwrite.
        db::LeaveWriteAheadMode(file);
        const files::FileDescriptor original = openForReading(file);
        if (!original.valid())
            throw DbError(db::errCannotRead,
                          QStringLiteral("You do not have permission to read %1.").arg(PathShown(file)));
        const db::FileChangesHeld held(file);

        const qint64 copySteps = db::CompactFileInto(file, compacted, part(0, CompactPhase::Copy));
        syncCompactedCopy(compacted, file);
        reached(CompactStep::Compacted);
        // The copy is checked whole. Its indexes are the file's own, copied
        // as they are: an index the file's damage left at odds with its
        // table shows here, and is the file's damage.
        try {
            db::CheckFileWhole(compacted, part(kCopyShare, CompactPhase::CopyCheck),
                               qint64(double(copySteps) * kCheckStepsPerCopyStep));
        } catch (const DbError& e) {
            if (e.number() != db::errDamaged) throw;
            throw DbError(db::errDamaged, QStringLiteral("The database '%1' is damaged.").arg(QFileInfo(file).fileName()),
                          e.engineCode());
        }
        reached(CompactStep::Verified);
        // A Cancel while the backup is written stops it too, the earlier
        // backup kept. From its rename on, a Cancel could no longer undo the
        // work: the wait window stops offering it (LongWork.h).
        bool cancelled = false;
        const QString backupCopy = NewFileBeside(backupPath);
        const double backupFrom = 1.0 - kBackupShare;
        const double backupBytes = double(std::max<qint64>(QFileInfo(file).size(), 1));
        const auto backupCancelled = [&] {
            lookingIn(CompactPhase::Backup);
            // Never full before the file has been replaced.
            if (progress)
                progress(backupFrom + kBackupShare * std::min(0.99, double(QFileInfo(backupCopy).size()) / backupBytes));
            return cancelled = db::longWorkCancelled();
        };
        QString error;
        if (!CopyOpenFileReplacing(original.fd(), backupPath, &error, backupCancelled,
                                   [&] { return cancelled = db::longWorkPastCancel(); })) {
            copyLock.removeCopy(compacted);
            if (cancelled) return {false, db::cancelledError().description(), true};
            return {false, QStringLiteral("The backup %1 could not be written: %2.").arg(PathShown(backupPath), error)};
        }
        reached(CompactStep::BackupWritten);
        QFile::setPermissions(compacted, QFile::permissions(file));
        if (!RenameOver(compacted, file, &error)) {
            copyLock.removeCopy(compacted);
            return {false, QStringLiteral("The compacted copy could not take the place of the database: %1.").arg(error)};
        }
        // Done only once the folder keeps the rename: a power cut before
        // would bring back the file as it was.
        if (const int systemError = files::SyncFolderOf(file); systemError != 0)
            return {false, QStringLiteral("The compacted copy took the place of %1, but the disk did not confirm that it "
                                          "was kept: %2. The backup %3 holds %1 as it was before.")
                               .arg(PathShown(file),
                                    FileWriteFailure(systemError, QFileInfo(file).absolutePath()),
                                    PathShown(backupPath))};
        reached(CompactStep::Replaced);
        if (progress) progress(1.0);
        return {true, {}};
    } catch (const DbError& e) {
        copyLock.removeCopy(compacted);
        // The file work says why in plain words.
        return {false, e.description(), e.number() == db::errCancelled};
    }
}

}  // namespace kalto
