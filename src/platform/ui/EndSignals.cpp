#include "platform/ui/EndSignals.h"

#include "platform/ui/EndsKept.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kalto::ui {

namespace {

int s_pipe[2] = {-1, -1};

struct Route {
    QPointer<QObject> context;
    std::function<void()> handler;
    QSocketNotifier* notifier = nullptr;
};

Route& route()
{
    static Route r;
    return r;
}

void signalled(int)
{
    // Only what is safe in a signal handler: one byte into the pipe.
    const char byte = 1;
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(s_pipe[1], &byte, 1);
    errno = saved;
}

void endAsked()
{
    Route& r = route();
    // A file being written or saved to the disk is not left half done: the
    // end waits for it, the wait window saying so.
    if (EndAfterTheWait(r.notifier, KeptEnd::Unattended, true, endAsked))
        return;
    if (r.context && r.handler)
        r.handler();
}

void drained()
{
    char bytes[16];
    while (::read(s_pipe[0], bytes, sizeof bytes) > 0) {
    }
    endAsked();
}

}  // namespace

bool onEndSignals(QObject* context, std::function<void()> handler)
{
    Route& r = route();
    r.context = context;
    r.handler = std::move(handler);
    if (r.notifier)
        return true;
    if (s_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, s_pipe) != 0) {
            s_pipe[0] = s_pipe[1] = -1;
            return false;
        }
    }
    r.notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read);
    QObject::connect(r.notifier, &QSocketNotifier::activated, r.notifier, [] { drained(); });
    struct sigaction action = {};
    action.sa_handler = signalled;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    return ok;
}

}  // namespace kalto::ui
