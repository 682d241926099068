/* Preloaded into a test's child process (SlowDisk.h): a disk slow to take
 * a file and slow to sync it, as a cheap USB stick is. For every file or
 * folder whose path holds the text KALTO5_SLOW_DISK names (a folder's whole
 * path, or a part such as "/stick"): each write (write, pwrite, pwrite64,
 * writev, pwritev, copy_file_range into it) takes as long as its bytes take
 * at KALTO5_SLOW_DISK_BPS bytes a second, and each sync (fsync, fdatasync,
 * sync_file_range, syncfs) KALTO5_SLOW_DISK_SYNC_MS milliseconds more.
 * Writes through a stream (fwrite) count as writes, and so does the closing
 * or flushing of a stream open for writing, which writes what the stream
 * held back. Each such write and sync, and each rename onto such a path, is
 * written down, in the order made, into the file KALTO5_SLOW_DISK_LOG
 * names: "KIND THREAD PID PATH", KIND one of write, sync, rename, THREAD
 * "main" where the thread that made the call is the process's first one
 * (the one that draws the windows), else "other". Without KALTO5_SLOW_DISK
 * it does nothing but pass each call on. */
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
    const char* log = getenv("KALTO5_SLOW_DISK_LOG");
    if (!log || !log[0]) return;
    char line[4096 + 64];
    const int length = snprintf(line, sizeof line, "%s %s %d %s\n", kind, gettid() == getpid() ? "main" : "other",
                                (int)getpid(), path);
    /* Opened and written without the calls below, which would note themselves. */
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (length > 0) syscall(SYS_write, fd, line, (size_t)length);
    close(fd);
}

static void sleepMs(double ms)
{
    if (ms <= 0) return;
    struct timespec left = {(time_t)(ms / 1000), (long)((ms - 1000.0 * (double)(time_t)(ms / 1000)) * 1e6)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

static double setting(const char* name)
{
    const char* value = getenv(name);
    return value ? atof(value) : 0;
}

/* Waits as the slow disk would for `bytes` written to, or a sync of, `fd`,
 * and writes the call down. */
static void slowly(const char* kind, int fd, size_t bytes)
{
    if (fd < 0) return;
    const int saved = errno;
    char path[4096];
    pathOf(fd, path, sizeof path);
    if (onSlowDisk(path)) {
        writeDown(kind, path);
        if (strcmp(kind, "sync") == 0) {
            sleepMs(setting("KALTO5_SLOW_DISK_SYNC_MS"));
        } else {
            const double rate = setting("KALTO5_SLOW_DISK_BPS");
            if (rate > 0) sleepMs(1000.0 * (double)bytes / rate);
        }
    }
    errno = saved;
}

/* A stream open for writing, whose held-back bytes a close or flush writes. */
static void streamWriting(FILE* stream, size_t bytes)
{
    if (!stream) return;
    const int saved = errno;
    const int fd = fileno(stream);
    const int writes = fd >= 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    errno = saved;
    if (writes) slowly("write", fd, bytes);
}

static size_t total(const struct iovec* parts, int count)
{
    size_t bytes = 0;
    for (int i = 0; i < count; ++i) bytes += parts[i].iov_len;
    return bytes;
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
    slowly("write", fd, total(parts, count));
    return real(fd, parts, count);
}

ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t at)
{
    REAL(pwritev);
    slowly("write", fd, total(parts, count));
    return real(fd, parts, count, at);
}

ssize_t copy_file_range(int from, off64_t* fromAt, int to, off64_t* toAt, size_t n, unsigned int flags)
{
    REAL(copy_file_range);
    slowly("write", to, n);
    return real(from, fromAt, to, toAt, n, flags);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    REAL(fwrite);
    streamWriting(stream, size * count);
    return real(data, size, count, stream);
}

int fflush(FILE* stream)
{
    REAL(fflush);
    streamWriting(stream, 0);
    return real(stream);
}

int fclose(FILE* stream)
{
    REAL(fclose);
    streamWriting(stream, 0);
    return real(stream);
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
