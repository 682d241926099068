/* Preloaded into a test's child process (SlowDisk.h): a disk that takes its
 * time, as a cheap USB stick does. For every file or folder whose path
 * starts with KALTO5_SLOW_DISK, each write waits as long as its bytes take
 * at KALTO5_SLOW_DISK_BPS bytes a second, and each sync of a file or folder
 * waits KALTO5_SLOW_DISK_SYNC_MS milliseconds, before the call goes on. Each
 * such call is written down, in the order made, into the file that
 * KALTO5_SLOW_DISK_LOG names: "write|sync main|other PID PATH", "main" where
 * the thread that made it is the process's first one, the one that draws its
 * windows. Writes through a stream (fwrite) count as writes, and so does the
 * closing or flushing of a stream open for writing, which writes what the
 * stream held back. Without KALTO5_SLOW_DISK it does nothing but pass each
 * call on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#define REAL(name, type)                                                                                               \
    static type real = NULL;                                                                                           \
    if (!real) real = (type)dlsym(RTLD_NEXT, name)

typedef ssize_t (*WriteFn)(int, const void*, size_t);
typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);
typedef ssize_t (*WritevFn)(int, const struct iovec*, int);
typedef ssize_t (*PwritevFn)(int, const struct iovec*, int, off_t);
typedef int (*SyncFn)(int);
typedef int (*RangeFn)(int, off64_t, off64_t, unsigned int);
typedef size_t (*FwriteFn)(const void*, size_t, size_t, FILE*);
typedef int (*StreamFn)(FILE*);

/* The path `fd` was opened by; 0 when it cannot be told. */
static int pathOf(int fd, char* path, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, size - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    return 1;
}

static int onSlowDisk(int fd, char* path, size_t size)
{
    const char* disk = getenv("KALTO5_SLOW_DISK");
    return disk && disk[0] && fd >= 0 && pathOf(fd, path, size) && strncmp(path, disk, strlen(disk)) == 0;
}

static void writeDown(const char* kind, const char* path)
{
    REAL("write", WriteFn);
    const char* log = getenv("KALTO5_SLOW_DISK_LOG");
    if (!log || !log[0]) return;
    const int saved = errno;
    char line[4096 + 64];
    const int length = snprintf(line, sizeof line, "%s %s %d %s\n", kind, gettid() == getpid() ? "main" : "other",
                                (int)getpid(), path);
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && length > 0) {
        if (real(fd, line, (size_t)length) < 0) {}
        close(fd);
    }
    errno = saved;
}

static void sleepMs(double ms)
{
    if (ms <= 0) return;
    struct timespec left = {(time_t)(ms / 1000), (long)((ms - 1000.0 * (time_t)(ms / 1000)) * 1e6)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

/* A write of `bytes` to `fd`: written down and waited for where the disk is slow. */
static void writing(int fd, size_t bytes)
{
    char path[4096];
    if (!onSlowDisk(fd, path, sizeof path)) return;
    writeDown("write", path);
    const char* bps = getenv("KALTO5_SLOW_DISK_BPS");
    const double rate = bps ? atof(bps) : 0;
    if (rate > 0) sleepMs(1000.0 * (double)bytes / rate);
}

static void syncing(int fd)
{
    char path[4096];
    if (!onSlowDisk(fd, path, sizeof path)) return;
    writeDown("sync", path);
    const char* ms = getenv("KALTO5_SLOW_DISK_SYNC_MS");
    sleepMs(ms ? atof(ms) : 0);
}

static size_t total(const struct iovec* parts, int count)
{
    size_t bytes = 0;
    for (int i = 0; i < count; ++i) bytes += parts[i].iov_len;
    return bytes;
}

/* A stream open for writing, whose held-back bytes a close or flush writes. */
static void streamWriting(FILE* stream, size_t bytes)
{
    if (!stream) return;
    const int fd = fileno(stream);
    if (fd < 0 || (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return;
    writing(fd, bytes);
}

ssize_t write(int fd, const void* data, size_t bytes)
{
    REAL("write", WriteFn);
    writing(fd, bytes);
    return real(fd, data, bytes);
}

ssize_t pwrite(int fd, const void* data, size_t bytes, off_t at)
{
    REAL("pwrite", PwriteFn);
    writing(fd, bytes);
    return real(fd, data, bytes, at);
}

ssize_t pwrite64(int fd, const void* data, size_t bytes, off_t at)
{
    REAL("pwrite64", PwriteFn);
    writing(fd, bytes);
    return real(fd, data, bytes, at);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    REAL("writev", WritevFn);
    writing(fd, total(parts, count));
    return real(fd, parts, count);
}

ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t at)
{
    REAL("pwritev", PwritevFn);
    writing(fd, total(parts, count));
    return real(fd, parts, count, at);
}

int fsync(int fd)
{
    REAL("fsync", SyncFn);
    syncing(fd);
    return real(fd);
}

int fdatasync(int fd)
{
    REAL("fdatasync", SyncFn);
    syncing(fd);
    return real(fd);
}

int syncfs(int fd)
{
    REAL("syncfs", SyncFn);
    syncing(fd);
    return real(fd);
}

int sync_file_range(int fd, off64_t at, off64_t bytes, unsigned int flags)
{
    REAL("sync_file_range", RangeFn);
    syncing(fd);
    return real(fd, at, bytes, flags);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    REAL("fwrite", FwriteFn);
    streamWriting(stream, size * count);
    return real(data, size, count, stream);
}

int fflush(FILE* stream)
{
    REAL("fflush", StreamFn);
    streamWriting(stream, 0);
    return real(stream);
}

int fclose(FILE* stream)
{
    REAL("fclose", StreamFn);
    streamWriting(stream, 0);
    return real(stream);
}
