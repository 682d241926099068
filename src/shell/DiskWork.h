#pragma once
// Work that writes a database file the user chose (an export, a new
// database, a compaction) runs on a thread of its own: no write or sync of
// that file makes the windows' thread wait on its disk, which may be a slow
// USB stick. The windows' thread waits for the work as for any long action
// meanwhile: every window repaints, nothing else can be started, and past
// the usual moment the wait window comes up saying what the work is and
// naming its file, with the Cancel that the work hears (its connections'
// statements stop; db::longWorkCancelled() on its thread says so). From
// the point no Cancel could undo the work (its file about to take its
// place), the wait window comes up at once, saying that the file is being
// saved to the disk, without a Cancel. An end of the program asked at any
// time meanwhile (the main window closed, a signal) waits for the work
// (db::LongWorkWritingFile).
//
//   RunDiskWork(QStringLiteral("The project P is being written to F"), [&](DiskWork& work) {
//       ... write the file, work.step(n) after each step ...
//       work.pastCancel(QStringLiteral("The file F is being saved to the disk"));  // throws once cancelled
//       ... sync it and put it in its place ...
//   }, [&](const DiskWork& work) { bar->setValue(work.reached()); });

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

namespace kalto {

// What the work tells the windows' thread, read there as it waits.
class DiskWork {
public:
    // The step the work has reached (-1 before the first).
    void step(int reached) { m_step = reached; }
    int reached() const { return m_step; }
    // What the work is now, in the wait window's words.
    void say(const QString& topic);
    // The work goes past the point a Cancel could undo: db::cancelledError()
    // is thrown where the user cancelled before. Else `topic` (what is
    // being saved to the disk) is said from now on, the window up at once.
    void pastCancel(const QString& topic);

private:
    friend void RunDiskWork(const QString&, const std::function<void(DiskWork&)>&,
                            const std::function<void(const DiskWork&)>&);
    // The topic said last, when it is new since `seen`.
    bool newTopic(int& seen, QString& topic) const;
    bool saving() const;

    std::atomic<int> m_step{-1};
    mutable std::mutex m_mutex;
    QString m_topic;
    int m_said = 0;
    bool m_saving = false;
};

// Runs `work` on a thread of its own while the windows' thread waits for it
// (above), the wait window saying `topic` until the work says otherwise;
// `look` is called on the windows' thread at each look at the work, and
// once it has ended (a bar follows its steps). What the work throws is
// thrown here.
void RunDiskWork(const QString& topic, const std::function<void(DiskWork&)>& work,
                 const std::function<void(const DiskWork&)>& look = {});

}  // namespace kalto
