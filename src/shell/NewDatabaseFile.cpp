#include "shell/NewDatabaseFile.h"

#include "platform/db/Database.h"
#include "platform/db/HeldElsewhere.h"
#include "platform/db/JournalTrial.h"
#include "platform/files/UserFiles.h"
#include "platform/files/WholeFile.h"
#include "platform/text/CharactersShown.h"
#include "shell/DiskWork.h"
#include "shell/FileWriteFailure.h"
#include "shell/InstallationFiles.h"
#include "shell/UserDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalto {

using db::DbError;

namespace {

const QLatin1String kNewSuffix(".kalto-new");

}  // namespace

bool RenameOver(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    // Callers read errno after this; the text conversion may change it.
    const int systemError = errno;
    if (error) *error = QString::fromLocal8Bit(std::strerror(systemError));
    errno = systemError;
    return false;
}

QString RealPath(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

std::optional<QString> RefusedTarget(const QString& target)
{
    // Writing over the open database would pull the file from under its
    // connection; over a template, every database made later would hold
    // what was written.
    if (db::Database::isOpenInProcess(target))
        return QStringLiteral("The file %1 is the database open in Kalto. Please choose another name.").arg(target);
    const QString real = QFileInfo(target).canonicalFilePath();
    if (real.isEmpty()) return std::nullopt;
    for (const char* name : {"template.mdb", "Template3.mdb", "Template4.mdb", "system.mdb"})
        if (QFileInfo(InstallationFile(QLatin1String(name))).canonicalFilePath() == real)
            return QStringLiteral("The file %1 is one of Kalto's installation files. Please choose another name.")
                .arg(target);
    return HeldTargetRefusal(target);
}

std::optional<QString> HeldTargetRefusal(const QString& target)
{
    if (!db::HeldByAnotherProgram(RealPath(target))) return std::nullopt;
    return UnreadableDatabaseMessage(target, db::FileInUse(target));
}

QString OnTheDisk(const QString& target) { return QStringLiteral("The file %1 is on the disk.").arg(PathShown(target)); }

QString NewFileBeside(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + kNewSuffix;
}

NewDatabaseFile::NewDatabaseFile(const QString& source, const QString& target) : m_target(RealPath(target))
{
    const auto notWritten = [&](int number, const QString& reason) {
        return DbError(number, QStringLiteral("The file %1 could not be written: %2.").arg(PathShown(target), reason));
    };
    // What is not to be replaced is told before any work.
    if (const std::optional<QString> refusal = files::ReplacementRefusal(m_target))
        throw notWritten(db::errNotUpdatable, *refusal);
    m_temporary = NewFileBeside(m_target);
    // What an export of this file cut off before (a crash, a power cut)
    // left under its work name goes; what is not the program's own stays,
    // and is named: the engine would play a journal lying there into the
    // new file.
    if (const std::optional<QString> lying = files::WhatLiesInTheWayOf(m_temporary, true))
        throw notWritten(db::errNotUpdatable, InTheWayReason(*lying, QStringLiteral("another copy of Kalto is writing it now")));
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        throw notWritten(QFileInfo::exists(source) ? db::errNotUpdatable : db::errFileNotFound, from.errorString());
    // Held while the file is written: no other export's clearing removes it.
    m_lock = files::MakeHeldFile(m_temporary);
    const int systemError = !m_lock.valid() ? errno : files::CopyFileData(from.handle(), m_lock.fd());
    if (systemError != 0) {
        if (m_lock.valid()) ::unlink(QFile::encodeName(m_temporary).constData());
        m_lock = files::FileDescriptor();
        throw notWritten(db::errNotUpdatable,
                         systemError == EEXIST
                             ? InTheWayReason(m_temporary, QStringLiteral("another copy of Kalto is writing it now"))
                             : FileWriteFailure(systemError, QFileInfo(m_target).absolutePath()));
    }
    ::fchmod(m_lock.fd(), 0644);
}

NewDatabaseFile::~NewDatabaseFile()
{
    // What the engine made beside it while it was written goes with it.
    if (!m_placed && m_lock.valid()) {
        for (const char* suffix : files::kEngineCompanions) ::unlink(QFile::encodeName(m_temporary + QLatin1String(suffix)).constData());
        ::unlink(QFile::encodeName(m_temporary).constData());
    }
}

void NewDatabaseFile::putInPlace()
{
    // Looked at again as late as can be: the filling may have taken long.
    if (const std::optional<QString> refusal = HeldTargetRefusal(m_target)) throw DbError(db::errLocked, *refusal);
    QString reason;
    if (!files::PlaceFile(m_temporary, m_target, &reason))
        throw DbError(db::errNotUpdatable, QStringLiteral("The file %1 could not be written: %2.").arg(PathShown(m_target), reason));
    m_placed = true;
    RemoveEngineFilesOfReplaced(m_target);
}

void RemoveEngineFilesOfReplaced(const QString& target)
{
    // Left there, the engine would play them into the new file's pages.
    // Only an ordinary file under such a name is the engine's.
    const QString real = RealPath(target);
    for (const char* suffix : files::kEngineCompanions) {
        const QByteArray companion = QFile::encodeName(real + QLatin1String(suffix));
        struct stat st {};
        if (::lstat(companion.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(companion.constData());
    }
}

void WriteNewDatabaseFile(const QString& source, const QString& target, const QString& writing,
                          const std::function<void(db::Database& file, DiskWork& work)>& fill,
                          const std::function<void(const DiskWork&)>& look)
{
    const QString saving = QStringLiteral("The file %1 is being saved to the disk").arg(PathShown(target));
    RunDiskWork(writing, [&](DiskWork& work) {
        NewDatabaseFile file(source, target);
        {
            const db::DatabasePtr connection = db::Database::openOwn(file.path());
            // Closed however the filling ends: the file is put in place only
            // once nothing holds it open. Its links and TEMP tables go with it.
            const std::unique_ptr<db::Database, void (*)(db::Database*)> closing(connection.get(),
                                                                                 [](db::Database* db) { db->close(); });
            // What a failure undoes stays in memory; the file is synced
            // before it takes its place, and nothing else reads it before.
            connection->executeScript(QStringLiteral("PRAGMA main.journal_mode = MEMORY; PRAGMA main.synchronous = OFF;"));
            fill(*connection, work);
        }
        work.pastCancel(saving);
        file.putInPlace();
    }, look);
}

}  // namespace kalto
