#include "script/mailcopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// One taking of the shape: the thread and what it makes.
struct Taking {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::optional<CopyShape> shape;

    ~Taking() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

std::unique_ptr<Taking> g_taking;

// Reads the first `size` bytes of path through the shape; none where they
// cannot all be read or the taking is stopped.
void Take(Taking *t, std::string path, long long size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    CopyShape shape;
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::unique_ptr<char[]> buf(new char[kChunk]);
    long long left = size;
    while (left > 0 && !t->stop) {
        const auto want = static_cast<std::size_t>(std::min<long long>(left, kChunk));
        const ssize_t got = ::read(fd, buf.get(), want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        shape.Feed(std::string_view(buf.get(), static_cast<std::size_t>(got)));
        left -= got;
    }
    ::close(fd);
    if (left == 0 && !t->stop) t->shape = std::move(shape);
}

}  // namespace

void BeginCopyShape(const char *path, long long size) {
    DropCopyShape();
    auto t = std::make_unique<Taking>();
    try {
        t->thread = std::thread(Take, t.get(), std::string(path), size);
    } catch (const std::system_error &) {
        // No thread: Done reads the file itself.
        return;
    }
    g_taking = std::move(t);
}

std::optional<CopyShape> TakeCopyShape() {
    const std::unique_ptr<Taking> t = std::move(g_taking);
    if (!t) return std::nullopt;
    if (t->thread.joinable()) t->thread.join();
    return std::move(t->shape);
}

void AwaitCopyShape() {
    if (g_taking && g_taking->thread.joinable()) g_taking->thread.join();
}

void DropCopyShape() {
    g_taking.reset();
}
