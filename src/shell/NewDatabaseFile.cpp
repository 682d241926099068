#include "shell/NewDatabaseFile.h"

#include "platform/db/Database.h"
#include "platform/files/UserFiles.h"
#include "platform/files/WholeFile.h"
#include "shell/FileWriteFailure.h"
#include "shell/InstallationFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kalto {

using db::DbError;

namespace {

void removeWithCompanions(const QString& path)
{
    QFile::remove(path);
    for (const char* suffix : files::kEngineCompanions) QFile::remove(path + QLatin1String(suffix));
}

const QLatin1String kNewSuffix(".kalto-new");

// Whether a file starts as a SQLite database (or is empty, as a copy cut off
// at its start is): the temporary files of workbooks are left alone.
bool looksLikeDatabase(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(16);
    return head.isEmpty() || head == QByteArray("SQLite format 3\0", 16);
}

}  // namespace

void RemoveExportLeftovers(const QString& target)
{
    if (target.isEmpty()) return;
    const QFileInfo info(target);
    const QDir dir = info.absoluteDir();
    // Only names made from this target: a file of the folder that merely
    // looks like a temporary of the program's is someone else's.
    const QString own = QStringLiteral(".") + info.fileName() + QStringLiteral(".");
    static const QRegularExpression writing(QStringLiteral("^[0-9a-fA-F]{8}\\.tmp$"));
    const QString newFile = own + kNewSuffix.mid(1);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(own)) continue;
        const QString path = dir.filePath(name);
        if (name == newFile) {
            // A database file still being written is locked by the
            // NewDatabaseFile that writes it, in this process or another;
            // a workbook's is kept while it is young.
            if (!looksLikeDatabase(path)) {
                files::RemoveStaleFile(path, files::kStaleFileAge);
                continue;
            }
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) removeWithCompanions(path);
            ::close(fd);
        } else if (writing.match(QStringView(name).mid(own.size())).hasMatch()) {
            // Workbooks and XML files are written under this name and hold
            // no lock: one untouched for minutes is what an export that was
            // cut off left.
            files::RemoveStaleFile(path, files::kStaleFileAge);
        } else {
            // A journal whose file is gone belongs to nothing.
            for (const char* suffix : files::kEngineCompanions)
                if (name == newFile + QLatin1String(suffix) && !QFileInfo::exists(dir.filePath(newFile)))
                    QFile::remove(path);
        }
    }
}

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
    return std::nullopt;
}

QString NewFileBeside(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + kNewSuffix;
}

NewDatabaseFile::NewDatabaseFile(const QString& source, const QString& target) : m_target(RealPath(target))
{
    // What is not to be replaced is told before any work.
    if (const std::optional<QString> refusal = files::ReplacementRefusal(m_target))
        throw DbError(db::errNotUpdatable, QStringLiteral("The file %1 could not be written: %2.").arg(target, *refusal));
    m_temporary = NewFileBeside(m_target);
    // What an export of this file cut off before (a crash, a power cut) left.
    RemoveExportLeftovers(m_target);
    removeWithCompanions(m_temporary);
    QFile from(source);
    errno = 0;
    if (!from.copy(m_temporary)) {
        const QString reason = CopyFailure(from, errno, QFileInfo(m_target).absolutePath());
        removeWithCompanions(m_temporary);
        throw DbError(QFileInfo::exists(source) ? db::errNotUpdatable : db::errFileNotFound,
                      QStringLiteral("The file %1 could not be written: %2.").arg(target, reason));
    }
    // Held while the file is written: no other export's clearing removes it.
    m_lock = ::open(QFile::encodeName(m_temporary).constData(), O_RDONLY | O_CLOEXEC);
    if (m_lock >= 0) ::flock(m_lock, LOCK_EX | LOCK_NB);
    QFile::setPermissions(m_temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

NewDatabaseFile::~NewDatabaseFile()
{
    if (!m_placed) removeWithCompanions(m_temporary);
    if (m_lock >= 0) ::close(m_lock);
}

void NewDatabaseFile::putInPlace()
{
    QString reason;
    if (!files::PlaceFile(m_temporary, m_target, &reason))
        throw DbError(db::errNotUpdatable, QStringLiteral("The file %1 could not be written: %2.").arg(m_target, reason));
    m_placed = true;
}

}  // namespace kalto
