/* Preloaded into a test's child process (FolderSyncs.h): writes down, in
 * the order the process makes them, each rename and each sync of a file or
 * folder, one line each ("rename FROM TO", "fsync PATH"), into the file that
 * KALTO5_SYNC_LOG names; and fails with EIO the sync of the folder that the
 * file KALTO5_SYNC_FAIL names holds, while that file holds it. Without
 * KALTO5_SYNC_LOG it does nothing but pass each call on. A disk that is slow
 * to take a file (a USB stick): the sync of each file whose path holds the
 * text KALTO5_SYNC_SLOW names takes KALTO5_SYNC_SLOW_MS milliseconds more. */
#define _GNU_SOURCE
#include "FdPath.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static void writeDown(const char* what, const char* first, const char* second)
{
    const char* log = getenv("KALTO5_SYNC_LOG");
    if (!log) return;
    const int saved = errno;
    char line[3 * 4096 + 16];
    const int length = snprintf(line, sizeof line, "%s %s%s%s\n", what, first, second ? " " : "", second ? second : "");
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && length > 0) {
        if (write(fd, line, (size_t)length) < 0) {}
        close(fd);
    }
    errno = saved;
}

/* Whether the sync of `path` is to fail. */
static int toFail(const char* path)
{
    const char* control = getenv("KALTO5_SYNC_FAIL");
    if (!control || !path[0]) return 0;
    const int saved = errno;
    char named[4096];
    const int fd = open(control, O_RDONLY | O_CLOEXEC);
    ssize_t n = fd >= 0 ? read(fd, named, sizeof named - 1) : -1;
    if (fd >= 0) close(fd);
    errno = saved;
    if (n <= 0) return 0;
    while (n > 0 && named[n - 1] == '\n') --n;
    named[n] = '\0';
    return strcmp(named, path) == 0;
}

/* Waits as a slow disk would, where the file is one it is slow to take. */
static void slowDisk(const char* path)
{
    const char* slow = getenv("KALTO5_SYNC_SLOW");
    const char* ms = getenv("KALTO5_SYNC_SLOW_MS");
    if (!slow || !slow[0] || !ms || !strstr(path, slow)) return;
    const long wait = atol(ms);
    struct timespec left = {wait / 1000, (wait % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

static int synced(int fd, int (*real)(int), const char* what)
{
    char path[4096];
    pathOf(fd, path, sizeof path);
    writeDown(what, path, NULL);
    slowDisk(path);
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && toFail(path)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

int fsync(int fd)
{
    static int (*real)(int) = NULL;
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    return synced(fd, real, "fsync");
}

int fdatasync(int fd)
{
    static int (*real)(int) = NULL;
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    return synced(fd, real, "fdatasync");
}

int rename(const char* from, const char* to)
{
    static int (*real)(const char*, const char*) = NULL;
    if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    const int done = real(from, to);
    if (done == 0) writeDown("rename", from, to);
    return done;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    static int (*real)(int, const char*, int, const char*) = NULL;
    if (!real) real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    const int done = real(fromFolder, from, toFolder, to);
    if (done == 0) writeDown("rename", from, to);
    return done;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    static int (*real)(int, const char*, int, const char*, unsigned int) = NULL;
    if (!real) real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    const int done = real(fromFolder, from, toFolder, to, flags);
    if (done == 0) writeDown("rename", from, to);
    return done;
}
