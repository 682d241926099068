#pragma once
// A named pipe made where a test chooses a file, and a guard that keeps a
// reader that opens it from waiting for ever: a reader that opens a named
// pipe waits until something opens its other end. Should the code under
// test still be waiting when the bound runs out, the guard opens the other
// end (the reader then sees an empty file and goes on) and the test fails
// naming what waited.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kalto::test {

class NamedPipe {
public:
    // Makes the pipe at `path`; made() says whether it could.
    explicit NamedPipe(QString path);
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    const QString& path() const { return m_path; }
    bool made() const { return m_made; }

    // While it lives, a reader left waiting on the pipe after `boundMs` is
    // let go, and the test fails naming `what`.
    class Guard {
    public:
        Guard(const NamedPipe& pipe, QString what, int boundMs = 20000);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        // Whether a reader had to be let go.
        bool readerWaited() const { return m_waited; }

    private:
        QString m_path;
        QString m_what;
        std::mutex m_mutex;
        std::condition_variable m_done;
        bool m_ended = false;
        std::atomic<bool> m_waited{false};
        std::thread m_watch;
    };

private:
    QString m_path;
    bool m_made = false;
};

// The two things that are no ordinary file a user most often picks: a named
// pipe (guarded, as above) and a folder, made in `folder` as "pipe" and
// "folder" with `extension` added. Each case names the thing as the
// program's refusal does ("a named pipe", "a folder").
class PipeAndFolder {
public:
    PipeAndFolder(const QString& folder, const QString& extension, const QString& what);
    // Whether both could be made.
    bool made() const { return m_pipe.made() && m_folderMade; }
    struct Case {
        QString path;
        const char* kind;
    };
    std::vector<Case> cases() const { return {{m_pipe.path(), "a named pipe"}, {m_folder, "a folder"}}; }
    bool readerWaited() const { return m_guard.readerWaited(); }

private:
    NamedPipe m_pipe;
    NamedPipe::Guard m_guard;
    QString m_folder;
    bool m_folderMade = false;
};

}  // namespace kalto::test
