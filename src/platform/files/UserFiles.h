#pragma once
// Files the user chooses to read, and the program's own temporary files.
//
// A chosen name may stand for something that is not a file at all: a named
// pipe blocks the reader that opens it until someone writes into it, a
// device may never end. Every reader of a file from elsewhere asks first:
//
//   if (const auto refusal = files::NotOrdinaryFile(path)) throw SomeError(*refusal);
//
// and a reader that opens the file itself opens it through OpenOrdinaryFile,
// which cannot block, so that nothing can be put in its place between the
// question and the opening.

#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace kalto::files {

// "The file <path> cannot be read: it is a named pipe, not an ordinary
// file." for a named pipe, a folder, a device or a socket; nullopt for an
// ordinary file (or a link to one) and for a path that cannot be looked at
// (missing, no permission): the reader's own words tell those.
std::optional<QString> NotOrdinaryFile(const QString& path);

// The files the database engine keeps beside a database file and opens on
// its own: the rollback journal, the write-ahead log and that log's index.
inline constexpr const char* kEngineCompanions[] = {"-journal", "-wal", "-shm"};

// NotOrdinaryFile's words for a database file that the engine is to open,
// and for each file the engine opens beside it (beside the file a link
// leads to, as the engine keeps them), naming the one refused: "The file
// <path>-journal cannot be read: it is a named pipe, not an ordinary file."
// Each is only looked at, never opened. A link to an ordinary file is one
// for the database file; the engine opens none of the files beside it
// through a link, so such a link is refused as "… it is a link, not an
// ordinary file." nullopt when the file and every companion present are
// ordinary files.
std::optional<QString> NotOrdinaryDatabaseFile(const QString& path);

// Copies the open ordinary file `from` into the empty file `to` (both file
// descriptors), sharing the disk's blocks where the file system can (a
// reflink), else copying inside the system, and syncs the copy unless
// `sync` is false (a copy that is thrown away after use). Between steps
// `cancelled` is asked whether to stop. 0 when done, else the system's error
// number (ECANCELED when cancelled).
int CopyFileData(int from, int to, const std::function<bool()>& cancelled = {}, bool sync = true);

// Copies the bytes [at, at + length) of the open file `from` to the same
// place in `to` (file descriptors, neither of which moves), inside the
// system where it can, asking `cancelled` between steps of some megabytes
// whether to stop; a source that ends sooner ends the copy there. 0 when
// done, else the system's error number (ECANCELED when cancelled).
int CopyFileRange(int from, int to, qint64 at, qint64 length, const std::function<bool()>& cancelled = {});

// Syncs the open file `fd` to the disk in steps of some megabytes, asking
// `cancelled` between them whether to stop, so that a Cancel is heard
// within a step also where gigabytes wait to be written. 0 when done, else
// the system's error number (ECANCELED when cancelled).
int SyncFileData(int fd, const std::function<bool()>& cancelled = {});

// Opens an ordinary file for reading into `file`. False, with a sentence
// for the user in `refusal`, for anything else (the words above) and when
// the file cannot be opened ("The file <path> could not be read: <why>").
bool OpenOrdinaryFile(QFile& file, const QString& path, QString* refusal);

// Whether this user may write the file at `path` and make and remove files
// beside it. A file or folder whose permissions let no one write it was
// marked read-only by its owner: so it stays for the superuser too, whom
// permissions do not keep out.
bool WritableHere(const QString& path);
// The same for making and removing files in `folder`.
bool WritableFolder(const QString& folder);

// An open file descriptor, closed when this goes (-1 for none).
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~FileDescriptor();
    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// Closes, on a thread of its own, the descriptor of a file whose name was
// removed: the system frees the disk such a file takes as its last
// descriptor closes, which takes it seconds for a file of gigabytes. Never
// for a file that still has a name: closing any descriptor of a file drops
// every lock this process holds on it, whenever that happens.
void CloseRemovedFileLater(FileDescriptor file);
// Removes the file at once, the disk it took freed on a thread of its own
// (CloseRemovedFileLater). False when it could not be removed.
bool RemoveFileFreeingLater(const QString& path);
// Told on that thread before the file is closed (tests hold it there); as
// it was when the file was handed over.
inline std::function<void()> gFreeingLaterHook;

// Makes the program's own work file `path` new, open for writing, and holds
// on it the lock by which every clearing of what stopped runs left
// (RemoveLeftOverUnlessHeld) knows a run at work on it, for as long as the
// descriptor returned stays open. Invalid, with errno set, when it could
// not be made: EEXIST where a file lies there already.
FileDescriptor MakeHeldFile(const QString& path);
// Removes the program's own work file at `path` that a stopped run left,
// with what the database engine kept beside it (kEngineCompanions; those
// alone where the file is gone): only ordinary files of this user, and not
// a file a run at work holds (MakeHeldFile). Its disk is freed on a thread
// of its own. Nothing is removed from a folder the program would refuse to
// write in (WritableFolder): a folder marked read-only keeps what lies in
// it, for the superuser too. False when something stays there.
bool RemoveLeftOverUnlessHeld(const QString& path);

// Whether a run at work holds the program's own work file at `path`
// (MakeHeldFile): what lies there is then that run's.
bool HeldByARunAtWork(const QString& path);

// Whether the lock on the file at `path` (HeldByARunAtWork) is shown to be
// held by a run of this program: a process that runs the same program file
// as this one. Any other holder, or one the system does not show this user
// (another account's process, a lock taken on another computer), is another
// program's.
bool HeldByThisProgram(const QString& path);

// Clears the name of the program's own work file `path` of what a stopped
// run left (RemoveLeftOverUnlessHeld) and tells what still lies there, and,
// with `engineOpensIt`, under the names of the files the engine would open
// beside it (a journal there would be played into the work file, or
// removed): the path of the first that is none of the program's own (a
// link, a folder, another account's file) or that a run at work holds.
// Nothing of those is touched. nullopt when every name is free.
std::optional<QString> WhatLiesInTheWayOf(const QString& path, bool engineOpensIt);

// Syncs the folder `path` lies in, so that what was made, renamed or
// removed in it stays so after a power cut. 0 when done, else the system's
// error number.
int SyncFolderOf(const QString& path);

// Why a file to be written in `folder` could not be, as a clause naming
// the folder, or the disk by the folder it holds: "there is not enough space
// left on the disk that holds its folder /media/stick", "its folder /x is on
// a disk that can only be read". Told by the system's error number where the
// failing step gave one (`systemError`, else 0), else by what the disk and
// the program's limits show now.
QString WriteFailureReason(int systemError, const QString& folder);
// Whether the disk that holds `folder` is full now, as WriteFailureReason
// judges one for a step that gave no system error number.
bool DiskFullNow(const QString& folder);
// A folder as the clauses name it: its whole path, each character that
// shows nothing or breaks the line by its code (CharactersShown).
QString FolderShown(const QString& folder);
// Why no file can be made in `folder`, as WriteFailureReason words it: it
// does not exist, its disk can only be read, its owner marked it read-only
// (which holds for the superuser too), or this user may not write in it.
// nullopt when files can be made there.
std::optional<QString> FolderRefusal(const QString& folder);
// The clause for a file grown past the size this system lets it have.
QString TooLargeReason();
// Whether a write that failed (with `systemError`, 0 when the step gave
// none, as a database engine's "disk full" may) failed for the file-size
// limit rather than a full disk.
bool TooLargeToWrite(int systemError, const QString& folder);

// Removes the files of `folder` whose names match one of `patterns`
// (wildcards, hidden names included) and that were last written longer than
// `age` ago, unless a writer holds a lock on them (flock): what an export or
// import that was cut off left behind. Only ordinary files of this user's
// go: a link, or another account's file, is not the program's own whatever
// its name; and nothing goes from a folder the program would refuse to write
// in (WritableFolder).
void RemoveStaleFiles(const QString& folder, const QStringList& patterns, std::chrono::seconds age);
// The same for the one file at `path`; true when it was removed.
bool RemoveStaleFile(const QString& path, std::chrono::seconds age);

// How long a file left beside an export may stand before it is taken as
// left behind: no export writes one file for this long without touching it.
inline constexpr std::chrono::seconds kStaleFileAge{5 * 60};

// A working folder of the program's own in the system's temporary folder,
// named "Kalto5-XXXXXX", removed with everything in it when the object
// ends. A lock held on a file inside while it lives tells every other
// running copy of the program that it is in use.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // Why the folder could not be made, when it could not.
    const QString& errorString() const { return m_error; }
    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const;

private:
    QString m_path;
    QString m_error;
    int m_lock = -1;
};

// Removes the working folders that copies of the program killed or cut off
// left in the system's temporary folder: those holding the program's lock
// file, whose lock no one holds, and that were not touched for ten minutes.
// Run at start and whenever a new working folder is made.
void RemoveStaleTemporaryFolders();

// The name pattern of those folders, and of the lock file inside each.
inline constexpr char kTemporaryFolderPattern[] = "Kalto5-??????";
inline constexpr char kTemporaryFolderLock[] = ".kalto5-lock";

}  // namespace kalto::files
