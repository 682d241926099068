/* For the preloaded libraries of the tests (FolderSyncShim.c,
 * SlowDiskShim.c): the path a file descriptor was opened by. */
#pragma once

#include <stdio.h>
#include <unistd.h>

/* The path `fd` was opened by; empty when it cannot be told. */
static inline void pathOf(int fd, char* path, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, size - 1);
    path[n > 0 ? n : 0] = '\0';
}
