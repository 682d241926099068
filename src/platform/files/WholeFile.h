#pragma once
// Every file the program writes for the user is written whole or not at
// all. A write that fails, at any step, leaves nothing of itself at the
// file's name (a file already there stays as it was, byte for byte) and is
// told in plain words, naming the file and the cause.
//
// A WholeFile is written under a temporary name beside its target
// (".<name>.<8 hex digits>.tmp", the only name it sweeps: open() removes
// what a write of its target that was cut off left under it, and
// RemoveWriteLeftovers does for others) and takes the target's name only in
// commit(), once it is known whole:
//   - every write is checked, those held in its buffer too, and the first
//     failure stays: commit() refuses a file any write of which failed,
//     whether or not the writer looked at what each write returned;
//   - the buffer's last block is written and the size the file has on the
//     disk compared with the bytes written (a file-size limit or a full disk
//     may cut a write short without a word);
//   - the file is synced to the disk (a disk may say it is full only now),
//     closed (so may a network disk), renamed over the target in one step,
//     and its folder synced, so that the new name lasts a power cut.
//
// Nothing of it waits for the target's disk on the thread that writes: a
// thread of the file's own owns its descriptor and writes each block handed
// to it, in order, and commit() syncs and places the file on a thread too.
// Where the disk is slow (a USB stick) and the windows' thread must wait
// for it (more than some megabytes handed over and not yet written, or the
// commit), the windows repaint meanwhile and the wait window says which file
// is being written to the disk or saved to it, modal, so that nothing else
// can be started (db::longWorkWaitWithoutCancel). write() and commit() may
// thus run the windows' events (never the user's keys or clicks elsewhere
// than in that window). A write that fails on that thread fails the writes
// after it, and commit().
//
//   files::WholeFile file(path);
//   if (!file.open()) return file.failure();
//   file.write(bytes);  ...
//   if (!file.commit()) return file.failure();  // "The file <path> could not be written: <why>."
//
// A writer that writes a file by its name itself (the workbook library)
// writes at pathForWriter() (beside the windows, WriteBesideTheWindows) and
// checks what it wrote its own way; commit() then syncs and places what it
// left there.
//
// Several files that belong together (a document and its schema) are put
// in place together by CommitTogether: all of them, or none.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kalto::files {

class WholeFile : public QIODevice {
public:
    // A file to be written at `target`; a link there is followed, as it is
    // by a file written in place.
    explicit WholeFile(const QString& target);
    // A file neither committed nor cancelled is cancelled.
    ~WholeFile() override;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Makes the temporary file beside the target, with the marks of the file
    // it is to replace (or the user's usual ones for a new file). Refused,
    // with failure(), when it cannot be made, when the target is no ordinary
    // file, or is one marked read-only. Only WriteOnly is taken.
    bool open(OpenMode mode = QIODevice::WriteOnly) override;
    // Gives the file up, as cancel() does: a QIODevice's close keeps nothing.
    void close() override;
    bool isSequential() const override { return true; }

    // The temporary's path, for a writer that writes the file by its name:
    // what it leaves there is what commit() puts in place; its size is that
    // writer's to check.
    QString pathForWriter();

    // Puts the file in the target's place once it is whole (see above).
    // False, with failure(), when it is not: nothing is then left of it.
    bool commit();
    // Drops what was written; the target is left as it was.
    void cancel();

    // The file's name as given.
    const QString& target() const { return m_shown; }
    // Whether a step has failed (a write on the writing thread too).
    bool failed() const;
    // Whether the file holds its name: once committed, and after a commit
    // together that failed once it had taken it, where the file system
    // could not give the earlier file back (it cannot exchange two names).
    bool placed() const { return m_placed != Placed::No; }
    // The system's error number of the first step that failed, 0 when it
    // gave none (a write cut short without one).
    int systemError() const { return m_systemError; }
    // Why, as a clause naming the folder or the disk that would not take it
    // (WriteFailureReason): "its folder /x does not exist".
    QString reason() const;
    // "The file <target> could not be written: <reason>."
    QString failure() const;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    friend bool CommitTogether(const std::vector<WholeFile*>& files);
    friend bool PlaceFile(const QString& temporary, const QString& target, QString* reason);

    struct Writer;

    bool fail(int systemError, const QString& reason = {});
    // A failure of the writing thread becomes the file's.
    bool writerFailed();
    // The writing thread, started with the file.
    Writer& writer();
    // Hands `block` to the writing thread, once it has room for it.
    bool handOver(QByteArray block);
    bool flushBuffer();
    // What is left goes to the writing thread, which finishes the file then.
    void handOverRest();
    // Written, checked, synced and closed under the temporary name (waits
    // for the writing thread).
    bool finish();
    // Takes the target's name, keeping a file it replaces aside where the
    // file system can, until settle() or putBack().
    bool place();
    // The file replaced (if kept aside) is dropped: the new one stays.
    void settle();
    // The file it replaced, or none, is back at the name, where the file
    // system can give it back.
    void putBack();
    void removeTemporary();

    QString m_shown;      // the target as given, for the user's words
    QString m_target;     // the file that takes the name (a link followed)
    QString m_temporary;
    QByteArray m_buffer;
    std::shared_ptr<Writer> m_writer;
    bool m_byPath = false;
    bool m_failed = false;
    int m_systemError = 0;
    QString m_reason;
    enum class Placed { No, New, Exchanged, Replaced } m_placed = Placed::No;
};

// Puts every file in its place, or none: each is finished first; then
// each takes its name, and should one fail to, those placed before go back
// to what was there. False when any failed (that file's failure() says
// why); every file is then given up.
bool CommitTogether(const std::vector<WholeFile*>& files);

// Runs `work`, which writes the file `shown` by its name (the workbook
// library packing its file at pathForWriter()), on a thread of its own while
// the windows' thread waits, as commit() does: the windows repaint, and the
// wait window says that `shown` is being written to the disk. What `work`
// throws is thrown here. Elsewhere than on the windows' thread it runs on
// the caller's thread.
void WriteBesideTheWindows(const QString& shown, const std::function<void()>& work);

// Puts a file that a writer of its own made whole beside `target` (a
// database the engine wrote, a copy) in the target's place: synced to the
// disk, renamed over it in one step, the folder synced; never over a file
// open() refuses to replace. False, with the reason as reason() words it,
// when it could not be; the temporary file is then removed.
bool PlaceFile(const QString& temporary, const QString& target, QString* reason);

// Why open() refuses to write the file at `target` (a link followed), as
// reason() words it ("it is marked read-only"): a folder that takes no file
// (FolderRefusal: gone, on a disk that can only be read, marked read-only by
// its owner, which holds for the superuser too, or closed to this user), a
// folder or something else that is no ordinary file in its place, a file
// its owner marked read-only, one this user may not write. nullopt when it
// may be written. Writers that work long before they place what they wrote
// (PlaceFile) ask it first.
std::optional<QString> ReplacementRefusal(const QString& target);

// Removes what a write of `target` that was cut off (a crash, a power cut)
// left beside it: the program's own temporaries, ".<name>.<8 hex
// digits>.tmp", ordinary files of this user's untouched for minutes and
// held by no writer. Anything else, a name only like theirs too, stays.
void RemoveWriteLeftovers(const QString& target);

// The steps at which a test may make a WholeFile fail, as the system would,
// naming the target.
enum class WholeFileStep { Write, Sync, Place };
// Asked at each step with the file's target, on the thread that takes it:
// an error number fails the step with it; 0 lets it run.
inline std::function<int(WholeFileStep, const QString& target)> gWholeFileStepHook;

}  // namespace kalto::files
