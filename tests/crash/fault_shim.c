/* Preloaded into a process under test (LD_PRELOAD) to crash it or fail its disk at chosen
 * moments. Only files whose path contains SC_SHIM_PATH (default "prefs.sqlite3"; several
 * parts separated by ':' for any of them) count.
 *
 *   SC_SHIM_KILL_AT_SYNC=N    SIGKILL the process right after its N-th fsync/fdatasync
 *   SC_SHIM_EIO_FROM_SYNC=N   the N-th and every later fsync/fdatasync fails with EIO
 *   SC_SHIM_EIO_AT_SYNC=N     only the N-th fsync/fdatasync fails with EIO
 *   SC_SHIM_ENOSPC_FROM_WRITE=N  the N-th and every later write fails with ENOSPC
 *   SC_SHIM_ENOSPC_WHILE=PATH every write fails with ENOSPC while PATH exists (a full
 *                             disk that frees up when the test removes PATH)
 *   SC_SHIM_COUNT_FILE=PATH   at exit, write "syncs writes" counted to PATH
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long syncs, writes;

static long envNumber(const char* name) {
    const char* text = getenv(name);
    return text && *text ? strtol(text, NULL, 10) : 0;
}

static int watched(int fd) {
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    const char* parts = getenv("SC_SHIM_PATH");
    if (!parts || !*parts) parts = "prefs.sqlite3";
    char part[256];
    while (*parts) {
        size_t n = strcspn(parts, ":");
        if (n >= sizeof part) n = sizeof part - 1;
        memcpy(part, parts, n);
        part[n] = '\0';
        if (n > 0 && strstr(target, part)) return 1;
        parts += n;
        if (*parts == ':') ++parts;
    }
    return 0;
}

static void* real(const char* name) { return dlsym(RTLD_NEXT, name); }

static int sync_with(int fd, const char* name) {
    int (*next)(int) = (int (*)(int))real(name);
    if (!watched(fd)) return next(fd);
    ++syncs;
    const long eioFrom = envNumber("SC_SHIM_EIO_FROM_SYNC");
    if ((eioFrom > 0 && syncs >= eioFrom) || envNumber("SC_SHIM_EIO_AT_SYNC") == syncs) {
        errno = EIO;
        return -1;
    }
    const int rc = next(fd);
    if (envNumber("SC_SHIM_KILL_AT_SYNC") == syncs) kill(getpid(), SIGKILL);
    return rc;
}

int fsync(int fd) { return sync_with(fd, "fsync"); }
int fdatasync(int fd) { return sync_with(fd, "fdatasync"); }

static int failWrite(int fd) {
    if (!watched(fd)) return 0;
    ++writes;
    const long from = envNumber("SC_SHIM_ENOSPC_FROM_WRITE");
    const char* flag = getenv("SC_SHIM_ENOSPC_WHILE");
    if ((from > 0 && writes >= from) || (flag && *flag && access(flag, F_OK) == 0)) {
        errno = ENOSPC;
        return 1;
    }
    return 0;
}

ssize_t write(int fd, const void* buf, size_t count) {
    if (failWrite(fd)) return -1;
    return ((ssize_t(*)(int, const void*, size_t))real("write"))(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    if (failWrite(fd)) return -1;
    return ((ssize_t(*)(int, const void*, size_t, off_t))real("pwrite"))(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    if (failWrite(fd)) return -1;
    return ((ssize_t(*)(int, const void*, size_t, off_t))real("pwrite64"))(fd, buf, count, offset);
}

__attribute__((destructor)) static void report(void) {
    const char* path = getenv("SC_SHIM_COUNT_FILE");
    if (!path || !*path) return;
    FILE* out = fopen(path, "w");
    if (!out) return;
    fprintf(out, "%ld %ld\n", syncs, writes);
    fclose(out);
}
