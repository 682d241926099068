#include "platform/db/JournalTrial.h"

#include "platform/db/JournalBeside.h"
#include "platform/db/LongWork.h"
#include "platform/db/UnfinishedChange.h"
#include "platform/files/UserFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalto::db {

namespace {

const QLatin1String kTrialSuffix(".kalto-trial");
// How many names a trial may take, in turn, where one is in the way.
constexpr int kTrialNames = 9;
// The longest path the engine opens a database by.
constexpr qsizetype kLongestEnginePath = 512;
constexpr qsizetype kLongestFileName = 255;
const QLatin1String kNotUsedSuffix(".not-used");

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }
qsizetype encodedLength(const QString& text) { return encoded(text).size(); }

// The longest start of `text` that takes at most `bytes` as a file name.
QString startOf(QString text, qsizetype bytes)
{
    while (!text.isEmpty() && (encodedLength(text) > bytes || text.back().isHighSurrogate())) text.chop(1);
    return text;
}

// The names a trial of `file` may take, in the order every copy of the
// program tries them: ".NAME.kalto-trial", then the same with "-2" to "-9"
// after it. Where such a name, or the engine's journal beside it, would not
// fit where NAME's own journal fits (too long a name for the folder, too
// long a path for the engine), the trial takes a name of the same kind no
// longer than NAME: its start, "~", and a mark of the whole name.
QStringList trialNames(const QString& file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath() + u'/';
    const QString name = info.fileName();
    const long longestName = ::pathconf(encoded(info.absolutePath()).constData(), _PC_NAME_MAX);
    const qsizetype nameLimit = longestName > 0 ? qsizetype(longestName) : kLongestFileName;
    const qsizetype journalBytes = encodedLength(QStringLiteral("-journal"));
    const QString mark = QString::fromLatin1(QCryptographicHash::hash(encoded(name), QCryptographicHash::Sha256).toHex().left(8));
    QStringList names;
    for (int n = 1; n <= kTrialNames; ++n) {
        const QString number = n == 1 ? QString() : QStringLiteral("-%1").arg(n);
        QString trial = u'.' + name + kTrialSuffix + number;
        if (encodedLength(trial) + journalBytes > nameLimit || encodedLength(folder + trial) > kLongestEnginePath) {
            const QString tail = u'~' + mark + kTrialSuffix + number;
            trial = u'.' + startOf(name, encodedLength(name) - 1 - encodedLength(tail)) + tail;
        }
        names << folder + trial;
    }
    return names;
}

// What lies under a name of the program's own beside a database.
enum class Lying { Nothing, OwnFile, Another };

Lying whatLies(const QString& path, struct stat* st = nullptr)
{
    struct stat own {};
    struct stat& at = st ? *st : own;
    if (::lstat(encoded(path).constData(), &at) != 0) return errno == ENOENT ? Lying::Nothing : Lying::Another;
    return S_ISREG(at.st_mode) && at.st_uid == ::geteuid() ? Lying::OwnFile : Lying::Another;
}

// Removes a file of the program's own; nothing else under its name.
void removeOwn(const QString& path)
{
    if (whatLies(path) == Lying::OwnFile) ::unlink(encoded(path).constData());
}

// What the engine kept beside the trial first, the trial last: a program
// stopped in between leaves the trial, which the next opening finds.
void removeWithCompanions(const QString& trial)
{
    for (const char* suffix : files::kEngineCompanions) removeOwn(trial + QLatin1String(suffix));
    removeOwn(trial);
}

// Moves what lies under a trial's name (of `mode`), not the program's own,
// out of the way: to the name without its leading dot, ".not-used" after it,
// never over a file. The sentence that says so; empty when it could not be
// moved.
QString moveOutOfTheWay(const QString& path, mode_t mode, const QString& shown)
{
    const QString kind = S_ISLNK(mode) ? QStringLiteral("link") : S_ISDIR(mode) ? QStringLiteral("folder")
                                                                                : QStringLiteral("file");
    const QString keptAs = KeepAsideAsNotUsed(path);
    if (keptAs.isEmpty()) return {};
    return QStringLiteral("The %1 %2 beside the database %3 is not one Kalto 5 made, and lay where Kalto 5 first tries "
                          "undoing an unfinished change of %3 on a copy: that %1 is kept as %4.")
        .arg(kind, path, shown, keptAs);
}

// Makes room for a trial under `trial`: a trial a stopped program left goes;
// what is not the program's own is moved out of the way (a sentence each
// into `told`). False when something stays in the way. Throws FileInUse
// when a running copy of the program holds the trial.
bool clearForTrial(const QString& trial, const QString& shown, QStringList& told)
{
    // The trial first: its lock tells of a copy at work on it now, and what
    // lies beside it is then that copy's.
    QStringList paths{trial};
    for (const char* suffix : files::kEngineCompanions) paths << trial + QLatin1String(suffix);
    for (const QString& path : paths) {
        struct stat st {};
        const Lying lying = whatLies(path, &st);
        if (lying == Lying::Nothing) continue;
        if (lying == Lying::OwnFile) {
            const bool companion = path != trial;
            const files::FileDescriptor held = companion ? files::FileDescriptor() : TakeOwnFile(path, shown);
            if ((companion || held.valid()) && ::unlink(encoded(path).constData()) == 0) continue;
        }
        const QString moved = moveOutOfTheWay(path, st.st_mode, shown);
        if (moved.isEmpty()) return false;
        told << moved;
    }
    return true;
}

}  // namespace

files::FileDescriptor TakeOwnFile(const QString& path, const QString& shown)
{
    files::FileDescriptor file(::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file.valid() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) throw FileInUse(shown);
    return file;
}

DbError FileInUse(const QString& shown)
{
    return DbError(errLocked, QStringLiteral("The database '%1' is in use by another program.").arg(shown));
}

QString HiddenBeside(const QString& file, const QString& suffix)
{
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + suffix;
}

QString RenameToFreeName(const QString& from, const QString& name)
{
    for (int n = 1; n < 1000; ++n) {
        const QString to = n == 1 ? name : name + QStringLiteral("-%1").arg(n);
        if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno == EEXIST) continue;
        // A file system that cannot rename so: a link made is never over a file.
        if ((errno == EINVAL || errno == ENOSYS) && ::link(encoded(from).constData(), encoded(to).constData()) == 0) {
            ::unlink(encoded(from).constData());
            return to;
        }
        if (errno == EEXIST) continue;
        return {};
    }
    return {};
}

QString KeepAsideAsNotUsed(const QString& hidden)
{
    const QFileInfo info(hidden);
    return RenameToFreeName(hidden, info.absolutePath() + u'/' + info.fileName().mid(1) + kNotUsedSuffix);
}

void RemoveTrialsLeftOver(const QString& file, const QString& shown)
{
    for (const QString& trial : trialNames(file)) {
        if (whatLies(trial) != Lying::OwnFile) continue;
        const files::FileDescriptor held = TakeOwnFile(trial, shown);
        if (held.valid()) removeWithCompanions(trial);
    }
}

Trial::Trial(const QString& file, int fileFd, const QString& shown, QStringList& told)
{
    for (const QString& name : trialNames(file)) {
        if (!clearForTrial(name, shown, told)) continue;
        m_path = name;
        break;
    }
    if (m_path.isEmpty()) notMade(EEXIST, file, shown);
    m_lock = files::FileDescriptor(::open(encoded(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!m_lock.valid()) {
        if (errno == EEXIST) throw FileInUse(shown);
        notMade(errno, file, shown);
    }
    // Another copy that took it before its lock was held removes it.
    struct stat mine {};
    struct stat named {};
    if (::flock(m_lock.fd(), LOCK_EX | LOCK_NB) != 0 || ::fstat(m_lock.fd(), &mine) != 0 ||
        ::stat(encoded(m_path).constData(), &named) != 0 || mine.st_ino != named.st_ino || mine.st_dev != named.st_dev)
        throw FileInUse(shown);
    m_made = true;
    const auto cancelled = [] { return longWorkCancelled(); };
    // Thrown away after use: nothing of it need reach the disk.
    int error = files::CopyFileData(fileFd, m_lock.fd(), cancelled, false);
    if (error == 0) {
        const files::FileDescriptor journal(::open(encoded(file + QStringLiteral("-journal")).constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        const files::FileDescriptor copy(::open(encoded(m_path + QStringLiteral("-journal")).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        error = !journal.valid() || !copy.valid() ? errno : CopyJournalAsPlayed(fileFd, journal.fd(), copy.fd(), cancelled);
    }
    if (error != 0) {
        remove();
        if (error == ECANCELED) throw cancelledError();
        notMade(error, file, shown);
    }
    if (gJournalStepHook) gJournalStepHook(JournalStep::TrialMade);
}

Trial::~Trial() { remove(); }

void Trial::notMade(int error, const QString& file, const QString& shown)
{
    const QString reason = error == EEXIST
                               ? QStringLiteral("every name for it beside the file is taken by files Kalto 5 cannot move")
                               : files::WriteFailureReason(error, QFileInfo(file).absolutePath());
    throw DbError(errUnfinishedChange,
                  QStringLiteral("The database %1 was left in the middle of a change by a program that stopped, and no "
                                 "copy of it could be made to try the undoing on first: %2. Nothing in it was changed.")
                      .arg(shown, reason));
}

// While its lock is held: no other copy of the program takes it.
void Trial::remove()
{
    if (!m_made) return;
    m_made = false;
    removeWithCompanions(m_path);
}

}  // namespace kalto::db
