// A test hook loaded with LD_PRELOAD into penstand-drive. It counts the
// calls that change files: an open that creates or truncates, a write to a
// regular file, fsync, fdatasync, ftruncate, rename and unlink. With
// PENSTAND_KILL_AT=N the process is killed (SIGKILL) just before the Nth
// such call; with PENSTAND_FULL_AT=N every write to a regular file from the
// Nth counted call on fails with ENOSPC, as on a disk that has filled up.
// Nothing else changes.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

extern "C" {

static long calls;
static long killAt = -1, fullAt = -1;
static int ready;

static void Init(void) {
    if (ready) return;
    ready = 1;
    const char *k = getenv("PENSTAND_KILL_AT");
    const char *f = getenv("PENSTAND_FULL_AT");
    if (k) killAt = atol(k);
    if (f) fullAt = atol(f);
}

/* Counts one call; true when it must fail as on a full disk. */
static int Count(void) {
    Init();
    ++calls;
    if (calls == killAt) kill(getpid(), SIGKILL);
    return fullAt > 0 && calls >= fullAt;
}

static int Regular(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The next definition of the function: the C library's.
#define REAL(name) \
    static auto real_##name = reinterpret_cast<decltype(&name)>(dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void *buf, size_t n) {
    REAL(write);
    if (Regular(fd) && Count()) {
        errno = ENOSPC;
        return -1;
    }
    return real_write(fd, buf, n);
}

static int Changes(int flags) {
    return (flags & (O_CREAT | O_TRUNC)) != 0;
}

int open(const char *path, int flags, ...) {
    REAL(open);
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    if (Changes(flags)) Count();
    return real_open(path, flags, mode);
}

int open64(const char *path, int flags, ...) {
    REAL(open64);
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    if (Changes(flags)) Count();
    return real_open64(path, flags, mode);
}

int fsync(int fd) {
    REAL(fsync);
    Count();
    return real_fsync(fd);
}

int fdatasync(int fd) {
    REAL(fdatasync);
    Count();
    return real_fdatasync(fd);
}

int ftruncate(int fd, off_t len) {
    REAL(ftruncate);
    Count();
    return real_ftruncate(fd, len);
}

int rename(const char *from, const char *to) {
    REAL(rename);
    Count();
    return real_rename(from, to);
}

int unlink(const char *path) {
    REAL(unlink);
    Count();
    return real_unlink(path);
}

}  // extern "C"
