/*
 * Makes a FIFO at a chosen path and runs a watching thread beside the code that may block on it.
 * The thread sleeps on a condition variable until the guard's destructor sets the end flag or the
 * bound runs out; after that it tries the writing end again and again. The destructor joins the
 * thread before it reads the result, so the failure is recorded on the thread that destroys the
 * guard.
 */
#include "NamedPipe.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalto::test {

NamedPipe::NamedPipe(QString path) : m_path(std::move(path))
{
    // mkfifo fails when something already stands at the path, and the destructor then leaves that
    // thing alone.
    m_made = ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
}

NamedPipe::~NamedPipe()
{
    if (m_made) ::unlink(QFile::encodeName(m_path).constData());
}

NamedPipe::Guard::Guard(const NamedPipe& pipe, QString what, int boundMs) : m_path(pipe.path()), m_what(std::move(what))
{
    m_watch = std::thread([this, boundMs] {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_done.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return m_ended; })) return;
        // Still running: a reader waiting on the pipe is let go by opening
        // its other end, which succeeds only while a reader holds it open.
        while (!m_ended) {
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_waited = true;
                ::close(fd);
            }
            // Sleeping gives the mutex up, so the destructor can set the flag between tries; a
            // second reader that blocks later is let go too.
            m_done.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_ended; });
        }
    });
}

NamedPipe::Guard::~Guard()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    m_done.notify_all();
    m_watch.join();
    if (m_waited) ADD_FAILURE() << "waited on the named pipe " << m_path.toStdString() << " for " << m_what.toStdString();
}

// The members are built in the order the class declares them: the guard copies the finished pipe's
// path, and mkdir needs m_folder set. They go in reverse, so the thread is joined before the pipe
// is unlinked.
PipeAndFolder::PipeAndFolder(const QString& folder, const QString& extension, const QString& what)
    : m_pipe(QDir(folder).filePath(QStringLiteral("pipe") + extension)),
      m_guard(m_pipe, what),
      m_folder(QDir(folder).filePath(QStringLiteral("folder") + extension)),
      m_folderMade(QDir().mkdir(m_folder))
{
}

}  // namespace kalto::test
