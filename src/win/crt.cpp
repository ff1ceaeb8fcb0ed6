// Streams and descriptors as the Windows C runtime has them, on POSIX files.
//
//   Stream state ......... one buffer that is either a read window onto the
//                          file or a run of bytes waiting to be written
//   Reading .............. refill, lines, characters; CR LF and Ctrl-Z
//   Writing .............. "\n" to CR LF, flushing, write errors
//   Opening and seeking .. modes, directories, raw offsets
//   Descriptors .......... _open and friends, untranslated
//
// A stream reads through its buffer, or through a window of the file mapped
// into memory once it has read far enough in a large file. Either holds raw
// file bytes; text-mode translation happens as the bytes are handed out.
// Bytes are looked at for a Ctrl-Z, which ends the readable part, before
// they are first handed out or skipped. A line is then one search for its
// LF, a look at the byte before it and one memcpy.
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

#include "bytesearch.h"
#include "mapview.h"

namespace crt {

namespace {

constexpr size_t kBufferSize = kStreamBufferSize;
// Bytes after the buffer that the line scan may load (and ignore), so that
// it can look at a whole 128-byte window near the buffer's end.
constexpr size_t kPadding = 128;
// A file that a stream only reads is looked at through mapped windows of
// about this size while at least a window and a page of it lie ahead,
// instead of being copied into the buffer: for a mailbox of hundreds of
// megabytes the copying is much of what reading costs. Windows end at a
// multiple of the unit (see MapAhead). The page after the window's bytes is
// the padding that the line scans may load.
constexpr size_t kMapWindow = size_t{4} << 20;
constexpr size_t kMapUnit = size_t{2} << 20;

char *NewBuffer() {
    char *b = new char[kBufferSize + kPadding];
    std::memset(b + kBufferSize, 0, kPadding);
    return b;
}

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

    // Left uninitialised but for the padding: a stream that reads a small
    // file touches only the pages its bytes fill.
    std::unique_ptr<char[]> buf{NewBuffer()};
    // Reading: the bytes in view, either buf or a window of the file mapped
    // into memory (see MapWindow).
    const char *data = buf.get();
    // How many bytes data holds: the buffer's size, or the mapped window's
    // bytes before its padding page.
    size_t dataSize = kBufferSize;
    // Raw file offset of data[0], valid while Reading, and of buf[0] while
    // Writing to a stream that does not append.
    long long base = 0;
    // Reading: data[pos, end) are unread bytes; data[pos, limit) may be
    // handed out. In text mode the bytes up to limit are known to hold no
    // Ctrl-Z; the first Ctrl-Z met becomes end, and nothing after it is read.
    size_t pos = 0;
    size_t end = 0;
    size_t limit = 0;
    // Text mode met a Ctrl-Z: nothing after it is read until a seek.
    bool ctrlz = false;
    // Writing: buf[0, pending) wait to be written.
    size_t pending = 0;
    // The mapped window data points into, when it does, and the raw offset
    // the stream began reading at (after opening it or seeking).
    MappedWindow *window = nullptr;
    long long readFrom = 0;
    // The window asked for ahead of the one in view (see MapAhead): it
    // begins at aheadStart and its bytes before its padding page end at
    // aheadStop.
    WindowRequest *ahead = nullptr;
    long long aheadStart = 0;
    long long aheadStop = 0;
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

// Goes back from a mapped window to the buffer.
void ReleaseWindow(FILE *fp) {
    if (!fp->window) return;
    UnmapWindowLater(fp->window);
    fp->window = nullptr;
    fp->data = fp->buf.get();
    fp->dataSize = kBufferSize;
}

// Lets the window asked for ahead go, once it is there (its mapping uses the
// descriptor).
void DropAhead(FILE *fp) {
    if (!fp->ahead) return;
    UnmapWindowLater(TakeWindow(fp->ahead));
    fp->ahead = nullptr;
}

// How many bytes from pos on the stream may hand out. Every read learns it
// here, so this is where the stream's promises are held to, whatever a
// search told it: nothing after a Ctrl-Z in text mode (limit stops at it)
// and nothing outside the bytes in view. A stream that breaks them has a
// fault of its own; the process stops rather than hand out other memory.
size_t Readable(const FILE *fp) {
    if (fp->pos > fp->limit || fp->limit > fp->end || fp->end > fp->dataSize) {
        std::fprintf(stderr, "crt: stream out of step (pos %zu, limit %zu, end %zu, size %zu)\n",
                     fp->pos, fp->limit, fp->end, fp->dataSize);
        std::abort();
    }
    return fp->limit - fp->pos;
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
    ReleaseWindow(fp);
    DropAhead(fp);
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
    fp->readFrom = at;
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

// Views the file through a new mapped window that begins at the page of the
// first unread byte, when the file holds the window and a page after it and
// the window gets further than the bytes in view now. A window ends at a
// multiple of kMapUnit, about kMapWindow on: the kernel may hold the file in
// pieces of that size, and a window that holds them whole maps each with one
// entry instead of one a page. The unit after the last byte the reader can
// be left with near the window's end (it takes at most a line's piece
// before asking for more) is where the next one ends. A stream is mapped
// only once it has read a buffer's worth on from where it began or last
// moved to: a reader that seeks to read a little at a time does not set up
// a whole window for it.
//
// Each new window asks at once for the one after it, which the reader comes
// to when it has read to within a page of this one's end: that window
// begins a page before the end and ends a window further on, where this
// function would end it. It is set up while the reader reads on; a reader
// that comes to the end elsewhere (or finds the file changed) has it let go
// and maps its own.
bool MapAhead(FILE *fp) {
    long long at = fp->base + static_cast<long long>(fp->pos);
    if (fp->writable || at - fp->readFrom < static_cast<long long>(kBufferSize)) return false;
    auto page = static_cast<long long>(MapPageSize());
    constexpr auto unit = static_cast<long long>(kMapUnit);
    constexpr auto size = static_cast<long long>(kMapWindow);
    long long start = at - at % page;
    long long stop = (at + page) / unit * unit + size;
    struct stat st;
    if (::fstat(fp->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < stop + page ||
        stop <= fp->base + static_cast<long long>(fp->end)) {
        DropAhead(fp);
        return false;
    }
    MappedWindow *w = nullptr;
    if (fp->ahead) {
        bool fits = fp->aheadStart <= at && fp->aheadStop == stop;
        w = TakeWindow(fp->ahead);
        fp->ahead = nullptr;
        if (fits && w) {
            start = fp->aheadStart;
        } else {
            UnmapWindowLater(w);
            w = nullptr;
        }
    }
    if (!w) w = MapWindow(fp->fd, start, static_cast<size_t>(stop + page - start));
    if (!w) return false;
    long long checked = fp->base + static_cast<long long>(fp->limit);
    ReleaseWindow(fp);
    fp->window = w;
    fp->data = WindowData(w);
    fp->dataSize = static_cast<size_t>(stop - start);
    fp->base = start;
    fp->pos = static_cast<size_t>(at - start);
    fp->end = static_cast<size_t>(stop - start);
    fp->limit = fp->text ? static_cast<size_t>(checked - start) : fp->end;
    if (st.st_size >= stop + size + page) {
        fp->ahead = MapWindowAhead(fp->fd, stop - page, static_cast<size_t>(size + 2 * page));
        fp->aheadStart = stop - page;
        fp->aheadStop = stop + size;
    }
    return true;
}

// Reads more bytes behind the unread ones, which move to the front of the
// buffer (from a mapped window, the rest of which is then let go). Returns
// false when nothing was added: at the end of the file, at a Ctrl-Z met
// before, or on a read error (which sets the stream's flag); a file cut
// short under a mapped window is such an error.
bool Refill(FILE *fp) {
    if (fp->ctrlz) {
        fp->eof = true;
        return false;
    }
    if (fp->window && WindowLost(fp->window)) {
        fp->error = true;
        return false;
    }
    if (MapAhead(fp)) return true;
    char *buf = fp->buf.get();
    if (fp->window) {
        // Only a few bytes are ever left unread when more are wanted.
        size_t keep = fp->end - fp->pos;
        if (keep > kBufferSize) return false;
        std::memcpy(buf, fp->data + fp->pos, keep);
        fp->base += static_cast<long long>(fp->pos);
        fp->limit -= fp->pos;
        fp->pos = 0;
        fp->end = keep;
        ReleaseWindow(fp);
        if (::lseek(fp->fd, fp->base + static_cast<long long>(keep), SEEK_SET) < 0) {
            fp->error = true;
            return false;
        }
    } else if (fp->pos > 0) {
        size_t keep = fp->end - fp->pos;
        if (keep > 0) std::memmove(buf, buf + fp->pos, keep);
        fp->base += static_cast<long long>(fp->pos);
        fp->limit -= fp->pos;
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
        return false;
    }
    fp->end += static_cast<size_t>(n);
    if (!fp->text) fp->limit = fp->end;
    return true;
}

// Looks for a Ctrl-Z among the unchecked bytes buf[limit, upto) of a
// text-mode stream and moves limit up to the first one or to upto. A Ctrl-Z
// ends the file there: the bytes after it are dropped. Returns whether one
// was found.
bool Verify(FILE *fp, size_t upto) {
    if (upto <= fp->limit) return false;
    const char *buf = fp->data;
    const void *z = std::memchr(buf + fp->limit, kCtrlZ, upto - fp->limit);
    if (!z) {
        fp->limit = upto;
        return false;
    }
    fp->limit = fp->end = static_cast<size_t>(static_cast<const char *>(z) - buf);
    fp->ctrlz = true;
    return true;
}

// Makes at least want bytes readable where the file and the buffer have
// them; returns how many are readable. Bytes are checked for a Ctrl-Z a
// little ahead of what is wanted, not a whole buffer at a time, since a
// reader that skips most of the file checks them on its own way through.
size_t Fill(FILE *fp, size_t want) {
    constexpr size_t kCheckAhead = 256;
    while (Readable(fp) < want) {
        if (fp->limit < fp->end) {
            Verify(fp, std::min(fp->end, fp->pos + want + kCheckAhead));
        } else if (Readable(fp) >= kBufferSize || !Refill(fp)) {
            break;
        }
    }
    return Readable(fp);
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
        size_t avail = Readable(fp);
        if (avail < look) avail = Fill(fp, look);
        if (avail == 0) break;
        const char *from = fp->data + fp->pos;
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
            if (fp->text && take == avail && take >= kBufferSize && from[take - 1] == '\r')
                take = used = take - 1;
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
        size_t avail = Readable(fp);
        if (avail < 2) avail = Fill(fp, 2);
        if (avail == 0) break;
        const char *from = fp->data + fp->pos;
        size_t window = std::min(avail, max - got);
        const char *cr =
            fp->text ? static_cast<const char *>(std::memchr(from, '\r', window)) : nullptr;
        size_t take = cr ? static_cast<size_t>(cr - from) : window;
        std::memcpy(out + got, from, take);
        got += take;
        fp->pos += take;
        if (!cr || got == max) continue;
        size_t ahead = Readable(fp) < 2 ? Fill(fp, 2) : Readable(fp);
        const char *at = fp->data + fp->pos;
        if (ahead >= 2 && at[1] == '\n') {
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

long fskipparagraph(FILE *fp) {
    if (fp->state != FILE::State::Reading && !BeginReading(fp)) return -1;
    bool atLineStart = true;
    for (;;) {
        if (Readable(fp) < 3) Fill(fp, 3);
        size_t n = fp->end - fp->pos;
        if (n == 0) {
            fp->eof = true;
            return -1;
        }
        const char *b = fp->data + fp->pos;
        if (atLineStart) {
            if (b[0] == '\n') {
                fp->pos += 1;
                return static_cast<long>(LogicalPosition(fp));
            }
            if (fp->text && n >= 2 && b[0] == '\r' && b[1] == '\n') {
                fp->pos += 2;
                return static_cast<long>(LogicalPosition(fp));
            }
        }
        // The whole buffer is searched, checked bytes or not: a Ctrl-Z on
        // the way makes the file end there, and the search starts again.
        size_t emptyLen = 0, checked = 0;
        bool ctrlz = false;
        size_t found = FindEmptyLine(b, n, fp->text, &emptyLen, &ctrlz, &checked);
        if (ctrlz && Verify(fp, fp->end)) continue;
        if (found < n) {
            // The empty line's own bytes hold no Ctrl-Z, so the bytes up to
            // its end may be handed out, whatever the search counted.
            size_t after = found + 1 + emptyLen;
            fp->limit = std::max(fp->limit, fp->pos + std::clamp(checked, after, n));
            fp->pos += after;
            return static_cast<long>(LogicalPosition(fp));
        }
        fp->limit = fp->end;
        // No empty line among these bytes. The last line in them may still
        // be one (an LF, or a CR LF) when at most two bytes of it are here:
        // those are kept to be seen again; any longer line is passed over.
        const char *last = static_cast<const char *>(memrchr(b, '\n', n));
        size_t tail = last ? n - static_cast<size_t>(last - b) - 1 : n;
        if (tail <= 2 && (last || atLineStart)) {
            fp->pos += n - tail;
            atLineStart = true;
        } else {
            fp->pos += n;
            atLineStart = false;
        }
        if (!Refill(fp)) {
            // Nothing follows the bytes at hand, which hold no empty line.
            fp->pos = fp->end;
            fp->eof = true;
            return -1;
        }
    }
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
        // The size comes from the file, not from a seek: a target before the
        // file's start then leaves the stream where it was.
        struct stat st;
        if (!Settle(fp) || ::fstat(fp->fd, &st) != 0) return -1;
        target = static_cast<long long>(st.st_size) + offset;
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

int _fileno(FILE *fp) {
    return fp ? fp->fd : -1;
}

void UseWideSearchesForTests(bool wide) {
    UseWideByteSearches(wide);
}

}  // namespace crt
