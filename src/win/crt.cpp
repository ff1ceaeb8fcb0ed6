// Streams and descriptors as the Windows C runtime has them, on POSIX files.
//
//   Stream state ......... one buffer that is either a read window onto the
//                          file or a run of bytes waiting to be written
//   Reading .............. refill, lines, characters; CR LF and Ctrl-Z
//   Writing .............. "\n" to CR LF, flushing, write errors
//   Opening and seeking .. modes, directories, raw offsets
//   Descriptors .......... _open and friends, untranslated
//
// A read buffer holds raw file bytes; text-mode translation happens as the
// bytes are handed out. Each refill looks once for a Ctrl-Z, which ends the
// readable part of the buffer. A line is then one memchr for its LF, a look
// at the byte before it and one memcpy, with or without carriage returns.
#include "crt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace crt {

namespace {

constexpr size_t kBufferSize = kStreamBufferSize;
// Bytes after the buffer that the line scan may load (and ignore), so that
// it can look at a whole 128-byte window near the buffer's end.
constexpr size_t kPadding = 128;
constexpr char kCtrlZ = 0x1A;

}  // namespace

struct FILE {
    int fd = -1;
    bool text = true;
    bool readable = false;
    bool writable = false;
    bool append = false;
    bool eof = false;
    bool error = false;

    enum class State { Idle, Reading, Writing } state = State::Idle;

    std::unique_ptr<char[]> buf{new char[kBufferSize + kPadding]()};
    // Raw file offset of buf[0], valid while Reading, and while Writing to a
    // stream that does not append.
    long long base = 0;
    // Reading: buf[pos, end) are unread bytes; buf[pos, limit) may be handed
    // out (limit stops at a Ctrl-Z in text mode).
    size_t pos = 0;
    size_t end = 0;
    size_t limit = 0;
    // Text mode met a Ctrl-Z: nothing after it is read until a seek.
    bool ctrlz = false;
    // Writing: buf[0, pending) wait to be written.
    size_t pending = 0;
};

namespace {

// ------------------------------------------------------------ stream state

// Writes buf[0, pending) to the descriptor. On failure the bytes are dropped
// and the stream's error flag is set, so that a full disk does not make every
// later call fail on the same bytes again.
bool FlushPending(FILE *fp) {
    size_t done = 0;
    bool ok = true;
    while (done < fp->pending) {
        ssize_t n = ::write(fp->fd, fp->buf.get() + done, fp->pending - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!ok) fp->error = true;
    fp->base += static_cast<long long>(done);
    fp->pending = 0;
    return ok;
}

// The raw offset the next read or write of the stream starts at.
long long LogicalPosition(FILE *fp) {
    switch (fp->state) {
        case FILE::State::Reading:
            return fp->base + static_cast<long long>(fp->pos);
        case FILE::State::Writing:
            if (!fp->append) return fp->base + static_cast<long long>(fp->pending);
            if (!FlushPending(fp)) return -1;
            fp->state = FILE::State::Idle;
            break;
        case FILE::State::Idle:
            break;
    }
    return ::lseek(fp->fd, 0, SEEK_CUR);
}

// Ends reading or writing: pending bytes go out, and the descriptor is put
// at the stream's logical position so that the next operation of either kind
// starts where the program expects.
bool Settle(FILE *fp) {
    bool ok = true;
    if (fp->state == FILE::State::Writing) {
        ok = FlushPending(fp);
    } else if (fp->state == FILE::State::Reading) {
        long long at = fp->base + static_cast<long long>(fp->pos);
        if (::lseek(fp->fd, at, SEEK_SET) < 0) ok = false;
    }
    fp->state = FILE::State::Idle;
    fp->pos = fp->end = fp->limit = 0;
    fp->ctrlz = false;
    return ok;
}

bool BeginReading(FILE *fp) {
    if (!fp->readable) {
        fp->error = true;
        errno = EBADF;
        return false;
    }
    if (fp->state == FILE::State::Reading) return true;
    if (!Settle(fp)) return false;
    long long at = ::lseek(fp->fd, 0, SEEK_CUR);
    if (at < 0) {
        fp->error = true;
        return false;
    }
    fp->base = at;
    fp->state = FILE::State::Reading;
    return true;
}

bool BeginWriting(FILE *fp) {
    if (!fp->writable) {
        fp->error = true;
        errno = EBADF;
        return false;
    }
    if (fp->state == FILE::State::Writing) return true;
    if (!Settle(fp)) {
        fp->error = true;
        return false;
    }
    if (!fp->append) {
        long long at = ::lseek(fp->fd, 0, SEEK_CUR);
        if (at < 0) {
            fp->error = true;
            return false;
        }
        fp->base = at;
    }
    fp->state = FILE::State::Writing;
    return true;
}

// ------------------------------------------------------------------ reading

// Reads more bytes behind the unread ones, which move to the front of the
// buffer. Returns false when nothing was added: at the end of the file, at a
// Ctrl-Z met before, or on a read error (which sets the stream's flag).
bool Refill(FILE *fp) {
    if (fp->ctrlz) {
        fp->eof = true;
        return false;
    }
    char *buf = fp->buf.get();
    if (fp->pos > 0) {
        size_t keep = fp->end - fp->pos;
        if (keep > 0) std::memmove(buf, buf + fp->pos, keep);
        fp->base += static_cast<long long>(fp->pos);
        fp->pos = 0;
        fp->end = keep;
    }
    ssize_t n;
    do {
        n = ::read(fp->fd, buf + fp->end, kBufferSize - fp->end);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        if (n < 0)
            fp->error = true;
        else
            fp->eof = true;
        fp->limit = fp->end;
        return false;
    }
    size_t fresh = fp->end;
    fp->end += static_cast<size_t>(n);
    fp->limit = fp->end;
    if (fp->text) {
        const void *z = std::memchr(buf + fresh, kCtrlZ, fp->end - fresh);
        if (z) {
            fp->limit = static_cast<size_t>(static_cast<const char *>(z) - buf);
            fp->ctrlz = true;
        }
    }
    return true;
}

// Makes at least want bytes readable where the file and the buffer have
// them; returns how many are readable.
size_t Fill(FILE *fp, size_t want) {
    while (fp->limit - fp->pos < want && fp->limit - fp->pos < kBufferSize && Refill(fp)) {
    }
    return fp->limit - fp->pos;
}

#if defined(__SSE2__)
// One bit for each of the 64 bytes at p that is an LF.
uint64_t LineFeeds64(const char *p) {
    const __m128i lf = _mm_set1_epi8('\n');
    uint64_t m = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
        m |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
             << (16 * i);
    }
    return m;
}
#endif

// The index of the first LF among the w bytes at p (a place in a stream's
// buffer), or w when there is none. Windows of up to 128 bytes, which is
// what line reads ask for, are scanned as a whole without a loop that ends
// at the LF, since for lines of varying length that loop's exit is what costs.
size_t FindLineFeed(const char *p, size_t w) {
#if defined(__SSE2__)
    if (w <= 128) {
        uint64_t lo = LineFeeds64(p);
        if (w < 64) lo &= (uint64_t{1} << w) - 1;
        if (lo) return static_cast<size_t>(__builtin_ctzll(lo));
        if (w <= 64) return w;
        uint64_t hi = LineFeeds64(p + 64);
        if (w < 128) hi &= (uint64_t{1} << (w - 64)) - 1;
        return hi ? 64 + static_cast<size_t>(__builtin_ctzll(hi)) : w;
    }
#endif
    const void *lf = std::memchr(p, '\n', w);
    return lf ? static_cast<size_t>(static_cast<const char *>(lf) - p) : w;
}

// Copies at most max characters of one line into out, the line feed
// included. In text mode the only change to the bytes is that a CR right
// before an LF goes, so the line's LF is found first and the byte before it
// looked at; a CR anywhere else is an ordinary character. Returns the number
// of characters stored.
size_t ReadLine(FILE *fp, char *out, size_t max) {
    size_t got = 0;
    while (got < max) {
        size_t need = max - got;
        // One raw byte more than the characters wanted: a CR LF at the end
        // of the piece is two bytes for one character.
        size_t look = fp->text ? need + 1 : need;
        size_t avail = fp->limit - fp->pos;
        if (avail < look) avail = Fill(fp, look);
        if (avail == 0) break;
        const char *from = fp->buf.get() + fp->pos;
        size_t window = std::min(look, avail);
        size_t k = FindLineFeed(from, window);
        size_t take, used;
        if (k < window && fp->text && k > 0 && from[k - 1] == '\r') {
            take = k;
            used = k + 1;
        } else if (k < window) {
            // The LF may lie one byte past a full piece; it then starts the
            // next one.
            take = used = std::min(k + 1, need);
        } else {
            take = used = std::min(window, need);
            // A CR at the end of a full buffer may pair with an LF still in
            // the file; it waits for the next round.
            if (fp->text && take == kBufferSize && from[take - 1] == '\r') take = used = take - 1;
        }
        std::memcpy(out + got, from, take);
        if (used > take) out[got + take - 1] = '\n';
        got += take;
        fp->pos += used;
        if (k < window) break;
    }
    return got;
}

// Copies at most max characters into out, with CR LF read as LF in text
// mode. Returns the number of characters stored.
size_t ReadChars(FILE *fp, char *out, size_t max) {
    size_t got = 0;
    while (got < max) {
        // A CR needs the byte after it to be seen.
        size_t avail = fp->limit - fp->pos;
        if (avail < 2) avail = Fill(fp, 2);
        if (avail == 0) break;
        const char *from = fp->buf.get() + fp->pos;
        size_t window = std::min(avail, max - got);
        const char *cr =
            fp->text ? static_cast<const char *>(std::memchr(from, '\r', window)) : nullptr;
        size_t take = cr ? static_cast<size_t>(cr - from) : window;
        std::memcpy(out + got, from, take);
        got += take;
        fp->pos += take;
        if (!cr || got == max) continue;
        if (fp->limit - fp->pos < 2) Fill(fp, 2);
        const char *at = fp->buf.get() + fp->pos;
        if (fp->limit - fp->pos >= 2 && at[1] == '\n') {
            out[got++] = '\n';
            fp->pos += 2;
        } else {
            out[got++] = '\r';
            fp->pos += 1;
        }
    }
    return got;
}

// ------------------------------------------------------------------ writing

// Adds bytes to the pending run, turning '\n' into CR LF in text mode.
bool WriteBytes(FILE *fp, const char *s, size_t n) {
    if (!BeginWriting(fp)) return false;
    bool ok = true;
    auto put = [&](const char *p, size_t len) {
        while (len > 0) {
            if (fp->pending == kBufferSize && !FlushPending(fp)) ok = false;
            size_t room = std::min(len, kBufferSize - fp->pending);
            std::memcpy(fp->buf.get() + fp->pending, p, room);
            fp->pending += room;
            p += room;
            len -= room;
        }
    };
    if (!fp->text) {
        put(s, n);
        return ok;
    }
    while (n > 0) {
        const void *lf = std::memchr(s, '\n', n);
        size_t run = lf ? static_cast<size_t>(static_cast<const char *>(lf) - s) : n;
        put(s, run);
        if (!lf) break;
        put("\r\n", 2);
        s += run + 1;
        n -= run + 1;
    }
    return ok;
}

// ------------------------------------------------------ opening and seeking

struct OpenMode {
    int flags = 0;
    bool readable = false;
    bool writable = false;
    bool append = false;
    bool text = true;
};

bool ParseMode(const char *mode, OpenMode &m) {
    switch (mode[0]) {
        case 'r':
            m.readable = true;
            break;
        case 'w':
            m.writable = true;
            m.flags = O_CREAT | O_TRUNC;
            break;
        case 'a':
            m.writable = m.append = true;
            m.flags = O_CREAT | O_APPEND;
            break;
        default:
            return false;
    }
    for (const char *p = mode + 1; *p; ++p) {
        switch (*p) {
            case '+':
                m.readable = m.writable = true;
                break;
            case 'b':
                m.text = false;
                break;
            case 't':
                m.text = true;
                break;
            default:
                return false;
        }
    }
    m.flags |= m.readable && m.writable ? O_RDWR : m.writable ? O_WRONLY : O_RDONLY;
    return true;
}

// A descriptor for path, refused for a directory: the original system has no
// way to open one as a file.
int OpenNoDirectory(const char *path, int flags, mode_t perm) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, perm);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

}  // namespace

FILE *fopen(const char *path, const char *mode) {
    OpenMode m;
    if (!path || !mode || !ParseMode(mode, m)) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = OpenNoDirectory(path, m.flags, 0666);
    if (fd < 0) return nullptr;
    auto *fp = new FILE;
    fp->fd = fd;
    fp->text = m.text;
    fp->readable = m.readable;
    fp->writable = m.writable;
    fp->append = m.append;
    return fp;
}

int fclose(FILE *fp) {
    if (!fp) return kEOF;
    bool ok = Settle(fp) && !fp->error;
    if (::close(fp->fd) != 0) ok = false;
    delete fp;
    return ok ? 0 : kEOF;
}

char *fgets(char *buf, int n, FILE *fp) {
    long got = fgetsn(buf, n, fp);
    return got < 0 ? nullptr : buf;
}

long fgetsn(char *buf, int n, FILE *fp) {
    if (n <= 0 || (fp->state != FILE::State::Reading && !BeginReading(fp))) return -1;
    size_t got = ReadLine(fp, buf, static_cast<size_t>(n - 1));
    if (got == 0 && n > 1) return -1;
    buf[got] = '\0';
    return static_cast<long>(got);
}

int fgetc(FILE *fp) {
    char c;
    if (!BeginReading(fp) || ReadChars(fp, &c, 1) == 0) return kEOF;
    return static_cast<unsigned char>(c);
}

size_t fread(void *buf, size_t size, size_t count, FILE *fp) {
    if (size == 0 || count == 0 || !BeginReading(fp)) return 0;
    return ReadChars(fp, static_cast<char *>(buf), size * count) / size;
}

int fputs(const char *s, FILE *fp) {
    return WriteBytes(fp, s, std::strlen(s)) ? 0 : kEOF;
}

int fputc(int c, FILE *fp) {
    char ch = static_cast<char>(c);
    return WriteBytes(fp, &ch, 1) ? static_cast<unsigned char>(ch) : kEOF;
}

size_t fwrite(const void *buf, size_t size, size_t count, FILE *fp) {
    if (size == 0 || count == 0) return 0;
    return WriteBytes(fp, static_cast<const char *>(buf), size * count) ? count : 0;
}

int fprintf(FILE *fp, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(fp, fmt, ap);
    va_end(ap);
    return n;
}

int vfprintf(FILE *fp, const char *fmt, va_list ap) {
    char small[1024];
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    if (n < 0) {
        va_end(again);
        return -1;
    }
    bool ok;
    if (static_cast<size_t>(n) < sizeof small) {
        ok = WriteBytes(fp, small, static_cast<size_t>(n));
    } else {
        std::unique_ptr<char[]> big(new char[static_cast<size_t>(n) + 1]);
        std::vsnprintf(big.get(), static_cast<size_t>(n) + 1, fmt, again);
        ok = WriteBytes(fp, big.get(), static_cast<size_t>(n));
    }
    va_end(again);
    return ok ? n : -1;
}

long ftell(FILE *fp) {
    return static_cast<long>(LogicalPosition(fp));
}

int fseek(FILE *fp, long offset, int whence) {
    long long target;
    if (whence == kSeekSet) {
        target = offset;
    } else if (whence == kSeekCur) {
        long long at = LogicalPosition(fp);
        if (at < 0) return -1;
        target = at + offset;
    } else if (whence == kSeekEnd) {
        if (!Settle(fp)) return -1;
        target = ::lseek(fp->fd, 0, SEEK_END);
        if (target < 0) return -1;
        target += offset;
    } else {
        errno = EINVAL;
        return -1;
    }
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    if (!Settle(fp) || ::lseek(fp->fd, target, SEEK_SET) < 0) return -1;
    fp->eof = false;
    return 0;
}

void rewind(FILE *fp) {
    fseek(fp, 0, kSeekSet);
    fp->error = false;
    fp->eof = false;
}

int fflush(FILE *fp) {
    if (!fp) return kEOF;
    if (fp->state != FILE::State::Writing) return 0;
    return FlushPending(fp) ? 0 : kEOF;
}

int feof(FILE *fp) {
    return fp->eof ? 1 : 0;
}
int ferror(FILE *fp) {
    return fp->error ? 1 : 0;
}

void clearerr(FILE *fp) {
    fp->eof = false;
    fp->error = false;
}

// -------------------------------------------------------------- descriptors

int _open(const char *path, int oflag, int pmode) {
    int flags = 0;
    switch (oflag & 3) {
        case _O_WRONLY:
            flags = O_WRONLY;
            break;
        case _O_RDWR:
            flags = O_RDWR;
            break;
        default:
            flags = O_RDONLY;
            break;
    }
    if (oflag & _O_APPEND) flags |= O_APPEND;
    if (oflag & _O_CREAT) flags |= O_CREAT;
    if (oflag & _O_TRUNC) flags |= O_TRUNC;
    if (oflag & _O_EXCL) flags |= O_EXCL;
    mode_t perm = 0;
    if (pmode & _S_IREAD) perm |= 0444;
    if (pmode & _S_IWRITE) perm |= 0222;
    return OpenNoDirectory(path, flags, perm);
}

int _read(int fd, void *buf, unsigned count) {
    ssize_t n;
    do {
        n = ::read(fd, buf, count);
    } while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int _write(int fd, const void *buf, unsigned count) {
    ssize_t n;
    do {
        n = ::write(fd, buf, count);
    } while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

long _lseek(int fd, long offset, int whence) {
    int how = whence == kSeekCur ? SEEK_CUR : whence == kSeekEnd ? SEEK_END : SEEK_SET;
    return static_cast<long>(::lseek(fd, offset, how));
}

int _close(int fd) {
    return ::close(fd);
}

}  // namespace crt
