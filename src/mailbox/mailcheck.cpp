#include "mailbox/mailcheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "mailbox/mailbox.h"

namespace {

struct Seen {
    bool scanned = false;  // a scan has worked
    bool valid = false;    // and the file could be looked at then
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool digested = false;  // and its bytes read whole into `digest`
    uint64_t digest = 0;
};
Seen seen;

// Whether the bytes the scan read are still there, for the file as it last
// looked when it had been written to since the scan: worked out once for
// each change.
struct Rechecked {
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool same = false;
};
Rechecked rechecked;

bool SameTime(const timespec &a, const timespec &b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A digest of the first `size` bytes of the open file fd: eight lanes of a
// polynomial over 8-byte words (any one word changed changes its lane, as
// the multiplier is odd), so that a mailbox of a gigabyte takes a tenth of
// a second. False when they cannot all be read, or `stop` is set first.
bool DigestOf(int fd, off_t size, uint64_t *out, const std::atomic<bool> *stop = nullptr) {
    constexpr size_t kChunk = 1 << 20;
    constexpr size_t kRound = 64;
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kChunk]);
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t lane[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    off_t at = 0;
    bool ok = true;
    while (at < size) {
        if (stop != nullptr && *stop) {
            ok = false;
            break;
        }
        size_t want = static_cast<size_t>(std::min<off_t>(size - at, kChunk));
        ssize_t got = ::pread(fd, buf.get(), want, at);
        if (got != static_cast<ssize_t>(want)) {
            ok = false;
            break;
        }
        // A short last chunk is padded with zero bytes to whole rounds.
        size_t padded = (want + kRound - 1) / kRound * kRound;
        std::memset(buf.get() + want, 0, padded - want);
        for (size_t i = 0; i < padded; i += kRound) {
            for (int k = 0; k < 8; ++k) {
                uint64_t w;
                std::memcpy(&w, buf.get() + i + 8 * k, sizeof w);
                lane[k] = lane[k] * kMul + w;
            }
        }
        at += static_cast<off_t>(want);
    }
    uint64_t h = static_cast<uint64_t>(size);
    for (uint64_t l : lane) {
        h = (h ^ l) * kMul;
        h ^= h >> 29;
    }
    *out = h;
    return ok;
}

bool Digest(const char *path, off_t size, uint64_t *out) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = DigestOf(fd, size, out);
    ::close(fd);
    return ok;
}

// The digest taken beside a scan, of the file it read as it was when the
// scan opened it.
struct ScanDigest {
    std::thread thread;
    std::atomic<bool> stop{false};
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    bool ok = false;
    uint64_t digest = 0;

    void Join() {
        if (thread.joinable()) thread.join();
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~ScanDigest() {
        stop = true;
        Join();
    }
};
std::unique_ptr<ScanDigest> scanDigest;

// Whether the file holds `line` at `offset`.
bool HoldsAt(crt::FILE *fp, long offset, std::string_view line) {
    if (crt::fseek(fp, offset, crt::kSeekSet) != 0) return false;
    std::string bytes(line.size(), '\0');
    return crt::fread(bytes.data(), 1, bytes.size(), fp) == bytes.size() && bytes == line;
}

// For a file written to since the scan: whether it still begins with the
// bytes the scan read (mail may have been added after them).
bool StillHoldsWhatWasScanned(const struct stat &st) {
    if (!seen.digested) return false;
    if (rechecked.valid && rechecked.dev == st.st_dev && rechecked.ino == st.st_ino &&
        rechecked.size == st.st_size && SameTime(rechecked.mtime, st.st_mtim) &&
        SameTime(rechecked.ctime, st.st_ctim))
        return rechecked.same;
    uint64_t now = 0;
    bool same = Digest(mailfile, seen.size, &now) && now == seen.digest;
    rechecked = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, same};
    return same;
}

}  // namespace

void BeginScanDigest(int fd) {
    scanDigest.reset();
    auto d = std::make_unique<ScanDigest>();
    struct stat st;
    if (::fstat(fd, &st) != 0 || (d->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) return;
    d->dev = st.st_dev;
    d->ino = st.st_ino;
    d->size = st.st_size;
    ScanDigest *taking = d.get();
    try {
        d->thread = std::thread([taking] {
            taking->ok = DigestOf(taking->fd, taking->size, &taking->digest, &taking->stop);
        });
    } catch (const std::system_error &) {
        return;
    }
    scanDigest = std::move(d);
}

void EndScanDigest() {
    if (scanDigest) scanDigest->Join();
}

void NoteMailFileScanned() {
    struct stat st;
    seen.scanned = true;
    seen.valid = ::stat(mailfile, &st) == 0;
    const std::unique_ptr<ScanDigest> taken = std::move(scanDigest);
    if (!seen.valid) return;
    seen.dev = st.st_dev;
    seen.ino = st.st_ino;
    seen.size = st.st_size;
    seen.mtime = st.st_mtim;
    // The digest taken beside the scan where it is of this file at this
    // size; else the file is read for it now.
    if (taken) taken->Join();
    if (taken && taken->ok && taken->dev == st.st_dev && taken->ino == st.st_ino &&
        taken->size == st.st_size) {
        seen.digest = taken->digest;
        seen.digested = true;
    } else {
        seen.digested = Digest(mailfile, seen.size, &seen.digest);
    }
    rechecked.valid = false;
}

bool MailFileUnchanged() {
    struct stat st;
    return seen.scanned && seen.valid && ::stat(mailfile, &st) == 0 && st.st_dev == seen.dev &&
           st.st_ino == seen.ino && st.st_size == seen.size &&
           st.st_mtim.tv_sec == seen.mtime.tv_sec && st.st_mtim.tv_nsec == seen.mtime.tv_nsec;
}

bool MailFileChanged(DWORD number) {
    struct stat st;
    if (!seen.scanned) return false;
    if (!seen.valid || ::stat(mailfile, &st) != 0) return true;
    if (st.st_size < seen.size) return true;
    if (st.st_dev == seen.dev && st.st_ino == seen.ino && st.st_size == seen.size &&
        SameTime(st.st_mtim, seen.mtime))
        return false;
    // Written to since the scan (mail added at its end, the file copied over
    // in place, or another file put in its place): the bytes the scan read
    // must all be there still, also
    // where a rewrite kept every message's size; and the message must still
    // begin where it began, and the next one too, so that its text is the
    // one the scan listed.
    if (!StillHoldsWhatWasScanned(st)) return true;
    crt::FILE *fp = crt::fopen(mailfile, "rb");
    if (!fp) return true;
    bool same = true;
    for (DWORD n = number; n <= number + 1 && same; ++n) {
        if (n == 0 || n >= msgmeta.size() || msgmeta[n].fromLine.empty()) continue;
        same = HoldsAt(fp, msgmeta[n].fromOffset, msgmeta[n].fromLine);
    }
    crt::fclose(fp);
    return !same;
}
