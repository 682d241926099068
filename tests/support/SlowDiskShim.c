/* Preloaded into a test's child process (SlowDisk.h): a disk slow to take
 * a file, as a cheap USB stick is. For every file or folder whose path holds
 * the text KALTO5_SLOW_DISK names: each sync (fsync, fdatasync,
 * sync_file_range, syncfs) takes KALTO5_SLOW_SYNC_MS milliseconds more, and
 * each write (write, pwrite, pwrite64, writev, copy_file_range into it)
 * takes as long as its bytes take at KALTO5_SLOW_BPS bytes a second. Each
 * such write, sync and rename onto such a path is written down, one line
 * each, into the file KALTO5_SLOW_LOG names: "KIND THREAD PATH", KIND one
 * of write, sync, rename, THREAD "main" where the thread that waited is the
 * process's first one (the one that draws the windows), else "other". */
#define _GNU_SOURCE
#include "FdPath.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static int onSlowDisk(const char* path)
{
    const char* part = getenv("KALTO5_SLOW_DISK");
    return part && part[0] && path[0] && strstr(path, part) != NULL;
}

static void writeDown(const char* kind, const char* path)
{
    const char* log = getenv("KALTO5_SLOW_LOG");
    if (!log || !log[0]) return;
    char line[4096 + 64];
    const int length = snprintf(line, sizeof line, "%s %s %s\n", kind, gettid() == getpid() ? "main" : "other", path);
    /* Opened without the write below, which would note itself. */
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (length > 0) syscall(SYS_write, fd, line, (size_t)length);
    close(fd);
}

static void sleepFor(double seconds)
{
    if (seconds <= 0) return;
    struct timespec left = {(time_t)seconds, (long)((seconds - (double)(time_t)seconds) * 1e9)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

/* Waits as the slow disk would for `bytes` written to, or a sync of, `fd`. */
static void slowly(const char* kind, int fd, size_t bytes)
{
    const int saved = errno;
    char path[4096];
    pathOf(fd, path, sizeof path);
    if (onSlowDisk(path)) {
        writeDown(kind, path);
        if (strcmp(kind, "sync") == 0) {
            const char* ms = getenv("KALTO5_SLOW_SYNC_MS");
            sleepFor(ms ? atof(ms) / 1000.0 : 0);
        } else {
            const char* bps = getenv("KALTO5_SLOW_BPS");
            const double rate = bps ? atof(bps) : 0;
            if (rate > 0) sleepFor((double)bytes / rate);
        }
    }
    errno = saved;
}

/* The library's own `fn`, which this one stands in front of. */
#define REAL(fn) \
    static __typeof__(fn)* real = NULL; \
    if (!real) real = (__typeof__(fn)*)dlsym(RTLD_NEXT, #fn)

ssize_t write(int fd, const void* data, size_t n)
{
    REAL(write);
    slowly("write", fd, n);
    return real(fd, data, n);
}

ssize_t pwrite(int fd, const void* data, size_t n, off_t at)
{
    REAL(pwrite);
    slowly("write", fd, n);
    return real(fd, data, n, at);
}

ssize_t pwrite64(int fd, const void* data, size_t n, off64_t at)
{
    REAL(pwrite64);
    slowly("write", fd, n);
    return real(fd, data, n, at);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    REAL(writev);
    size_t n = 0;
    for (int i = 0; i < count; ++i) n += parts[i].iov_len;
    slowly("write", fd, n);
    return real(fd, parts, count);
}

ssize_t copy_file_range(int from, off64_t* fromAt, int to, off64_t* toAt, size_t n, unsigned int flags)
{
    REAL(copy_file_range);
    slowly("write", to, n);
    return real(from, fromAt, to, toAt, n, flags);
}

int fsync(int fd)
{
    REAL(fsync);
    slowly("sync", fd, 0);
    return real(fd);
}

int fdatasync(int fd)
{
    REAL(fdatasync);
    slowly("sync", fd, 0);
    return real(fd);
}

int syncfs(int fd)
{
    REAL(syncfs);
    slowly("sync", fd, 0);
    return real(fd);
}

int sync_file_range(int fd, off64_t at, off64_t n, unsigned int flags)
{
    REAL(sync_file_range);
    slowly("sync", fd, 0);
    return real(fd, at, n, flags);
}

/* A rename onto the slow disk (the program names its files by whole paths). */
static void renamed(int done, const char* to)
{
    if (done != 0 || !onSlowDisk(to)) return;
    const int saved = errno;
    writeDown("rename", to);
    errno = saved;
}

int rename(const char* from, const char* to)
{
    REAL(rename);
    const int done = real(from, to);
    renamed(done, to);
    return done;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    REAL(renameat);
    const int done = real(fromFolder, from, toFolder, to);
    renamed(done, to);
    return done;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    REAL(renameat2);
    const int done = real(fromFolder, from, toFolder, to, flags);
    renamed(done, to);
    return done;
}
