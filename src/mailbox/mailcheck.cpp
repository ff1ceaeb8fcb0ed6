#include "mailbox/mailcheck.h"

#include <sys/stat.h>

#include <string>

#include "mailbox/mailbox.h"

namespace {

struct Seen {
    bool scanned = false;  // a scan has worked
    bool valid = false;    // and the file could be looked at then
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
};
Seen seen;

// Whether the file holds `line` at `offset`.
bool HoldsAt(crt::FILE *fp, long offset, std::string_view line) {
    if (crt::fseek(fp, offset, crt::kSeekSet) != 0) return false;
    std::string bytes(line.size(), '\0');
    return crt::fread(bytes.data(), 1, bytes.size(), fp) == bytes.size() && bytes == line;
}

}  // namespace

void NoteMailFileScanned() {
    struct stat st;
    seen.scanned = true;
    seen.valid = ::stat(mailfile, &st) == 0;
    if (!seen.valid) return;
    seen.dev = st.st_dev;
    seen.ino = st.st_ino;
    seen.size = st.st_size;
    seen.mtime = st.st_mtim;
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
    if (st.st_dev != seen.dev || st.st_ino != seen.ino || st.st_size < seen.size) return true;
    if (st.st_size == seen.size && st.st_mtim.tv_sec == seen.mtime.tv_sec &&
        st.st_mtim.tv_nsec == seen.mtime.tv_nsec)
        return false;
    // Written to since the scan (mail added at its end, or the file copied
    // over in place): the message must still begin where it began, and the
    // next one too, so that its text is the one the scan listed.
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
