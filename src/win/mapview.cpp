// Mapped windows and their guard.
//
// Each window has a slot in a small fixed table that a SIGBUS handler can
// read without locks or allocation. A fault inside a window (the file was
// truncated under it) replaces the whole window with zero pages and marks
// the slot lost, and the faulting read is retried on the zeros. A fault
// anywhere else goes to the handler that was there before, or ends the
// process as SIGBUS always would.
//
// Windows asked for ahead, and windows let go later, are mapped and unmapped
// by one thread that lives as long as the process.
#include "mapview.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace crt {

struct MappedWindow {
    int slot;
};

struct WindowRequest {
    int fd;
    long long offset;
    size_t length;
    MappedWindow *window = nullptr;
    bool done = false;
};

namespace {

constexpr int kSlots = 16;

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<uintptr_t> start{0};
    std::atomic<size_t> length{0};
    std::atomic<bool> lost{false};
    MappedWindow handle{0};
};

Slot g_slots[kSlots];

// ------------------------------------------------------------------ guard

struct sigaction g_previous;
std::once_flag g_guardOnce;
bool g_guarded = false;

void OnBusError(int sig, siginfo_t *info, void *context) {
    auto addr = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Slot &s : g_slots) {
        uintptr_t start = s.start.load();
        size_t length = s.length.load();
        if (start != 0 && addr >= start && addr - start < length) {
            void *zeros = mmap(reinterpret_cast<void *>(start), length, PROT_READ,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zeros != MAP_FAILED) {
                s.lost.store(true);
                return;
            }
        }
    }
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(sig, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // The default action: returning retries the read, which faults again
    // and ends the process.
    signal(SIGBUS, SIG_DFL);
}

bool Guard() {
    std::call_once(g_guardOnce, [] {
        struct sigaction sa {};
        sa.sa_sigaction = OnBusError;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        g_guarded = sigaction(SIGBUS, &sa, &g_previous) == 0;
    });
    return g_guarded;
}

// Maps the window at an address that lies as far into a 2 MB unit as the
// offset does into the file's, so that where the kernel holds the file in
// 2 MB pieces it can map each with one entry instead of 512: setting the
// window up, reading through it and letting it go all cost less.
// MAP_POPULATE sets up the whole window at once, instead of a fault for
// every few pages as the reader goes through it.
void *MapAligned(int fd, long long offset, size_t length) {
    constexpr size_t kUnit = size_t{2} << 20;
    size_t room = length + 2 * kUnit;
    void *r = mmap(nullptr, room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (r == MAP_FAILED) return nullptr;
    auto from = reinterpret_cast<uintptr_t>(r);
    uintptr_t at = ((from + kUnit - 1) & ~(kUnit - 1)) + static_cast<uintptr_t>(offset) % kUnit;
    void *p = mmap(reinterpret_cast<void *>(at), length, PROT_READ,
                   MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, static_cast<off_t>(offset));
    if (p == MAP_FAILED) {
        munmap(r, room);
        return nullptr;
    }
    if (at > from) munmap(r, at - from);
    uintptr_t end = at + length;
    if (from + room > end) munmap(reinterpret_cast<void *>(end), from + room - end);
    return p;
}

// ----------------------------------------------------------------- helper

// The thread that maps windows asked for ahead and unmaps windows let go.
// It and its queues are never destroyed: a reader may let a window go while
// the process ends.
class Helper {
public:
    // Null when the thread cannot be started.
    static Helper *Get() {
        static Helper *helper = Start();
        return helper;
    }
    void Map(WindowRequest *r) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            maps_.push_back(r);
        }
        work_.notify_one();
    }
    MappedWindow *Take(WindowRequest *r) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return r->done; });
        return r->window;
    }
    void Unmap(MappedWindow *w) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            unmaps_.push_back(w);
        }
        work_.notify_one();
    }

private:
    static Helper *Start() {
        auto *h = new Helper;
        try {
            std::thread(&Helper::Run, h).detach();
        } catch (const std::system_error &) {
            delete h;
            return nullptr;
        }
        return h;
    }
    // Windows let go come first: their memory is given back before more is
    // taken.
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return !maps_.empty() || !unmaps_.empty(); });
            if (!unmaps_.empty()) {
                std::vector<MappedWindow *> gone;
                gone.swap(unmaps_);
                lock.unlock();
                for (MappedWindow *w : gone) UnmapWindow(w);
                lock.lock();
                continue;
            }
            WindowRequest *r = maps_.front();
            maps_.pop_front();
            lock.unlock();
            MappedWindow *w = MapWindow(r->fd, r->offset, r->length);
            lock.lock();
            r->window = w;
            r->done = true;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<WindowRequest *> maps_;
    std::vector<MappedWindow *> unmaps_;
};

}  // namespace

size_t MapPageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

MappedWindow *MapWindow(int fd, long long offset, size_t length) {
    if (length == 0 || offset < 0 || offset % static_cast<long long>(MapPageSize()) != 0 ||
        !Guard())
        return nullptr;
    for (Slot &s : g_slots) {
        bool expected = false;
        if (!s.used.compare_exchange_strong(expected, true)) continue;
        void *p = MapAligned(fd, offset, length);
        if (!p) {
            s.used.store(false);
            return nullptr;
        }
        s.lost.store(false);
        s.length.store(length);
        s.start.store(reinterpret_cast<uintptr_t>(p));
        s.handle.slot = static_cast<int>(&s - g_slots);
        return &s.handle;
    }
    return nullptr;
}

const char *WindowData(const MappedWindow *w) {
    return reinterpret_cast<const char *>(g_slots[w->slot].start.load());
}

bool WindowLost(const MappedWindow *w) {
    return g_slots[w->slot].lost.load();
}

void UnmapWindow(MappedWindow *w) {
    if (!w) return;
    Slot &s = g_slots[w->slot];
    uintptr_t start = s.start.exchange(0);
    munmap(reinterpret_cast<void *>(start), s.length.exchange(0));
    s.used.store(false);
}

WindowRequest *MapWindowAhead(int fd, long long offset, size_t length) {
    Helper *h = Helper::Get();
    if (!h) return nullptr;
    auto *r = new WindowRequest{fd, offset, length};
    h->Map(r);
    return r;
}

MappedWindow *TakeWindow(WindowRequest *r) {
    MappedWindow *w = Helper::Get()->Take(r);
    delete r;
    return w;
}

void UnmapWindowLater(MappedWindow *w) {
    if (!w) return;
    if (Helper *h = Helper::Get())
        h->Unmap(w);
    else
        UnmapWindow(w);
}

}  // namespace crt
