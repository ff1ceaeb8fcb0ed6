#include "config/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Flushes what the kernel holds of a file or a folder to the disk.
bool SyncPath(const char *path, int flags) {
    int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

std::string FolderOf(const char *path) {
    std::string p(path);
    std::size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

std::string NameOf(const char *path) {
    std::string p(path);
    std::size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

bool SyncToDisk(const char *path) {
    bool ok = SyncPath(path, O_RDONLY);
    return SyncPath(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY) && ok;
}

WholeFileRewrite::WholeFileRewrite(const char *path, const char *temp, const char *mode)
    : path_(path), temp_(temp) {
    struct stat st;
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char *target = ::realpath(path, nullptr);
        if (target == nullptr) {
            refused_ = true;
            return;
        }
        path_ = target;
        std::free(target);
        temp_ = FolderOf(path_.c_str()) + "/" + NameOf(temp);
    }
    if (::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), W_OK) != 0) {
        refused_ = true;
        return;
    }
    out_ = crt::fopen(temp_.c_str(), mode);
    made_ = out_ != nullptr;
}

WholeFileRewrite::~WholeFileRewrite() {
    if (out_ != nullptr) crt::fclose(out_);
    if (made_ && !done_) ::unlink(temp_.c_str());
}

bool WholeFileRewrite::Commit() {
    if (out_ == nullptr || done_) return false;
    bool ok = crt::ferror(out_) == 0;
    ok = crt::fclose(out_) == 0 && ok;
    out_ = nullptr;
    ok = ok && SyncPath(temp_.c_str(), O_RDONLY);
    // The new file takes the old one's permissions.
    struct stat st;
    if (ok && ::stat(path_.c_str(), &st) == 0) ok = ::chmod(temp_.c_str(), st.st_mode & 07777) == 0;
    ok = ok && std::rename(temp_.c_str(), path_.c_str()) == 0;
    if (!ok) return false;
    done_ = true;
    // The rename itself reaches the disk with the folder; the new content is
    // in place whether or not the folder can be flushed.
    SyncPath(FolderOf(path_.c_str()).c_str(), O_RDONLY | O_DIRECTORY);
    return true;
}
