// Keys in the message list at a mail reader's pace: the whole program runs
// on a front end that paints the screen into pixels, as the desktop does,
// and times each key from the moment it hands the key over to the moment
// the program waits again with the changed part of the screen painted.
// Down, Del, d and the next Find hit are pressed 100 times each on a
// mailbox of 32,767 messages, and the same on 100 messages beside them as
// the baseline; the first Find over the senders and subjects (which makes
// their index) is timed alone. The median and the worst of each are
// printed, against 16 ms and 50 ms (the first Find against 100 ms).
//
// usage: bench_keys [WORKDIR]   (default /tmp/penstand-bench-keys)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framebuffer/framebuffer.h"
#include "frontend.h"
#include "shell/run.h"

namespace {

using Clock = std::chrono::steady_clock;

// A mailbox of n messages from 500 senders; every 50th subject holds
// "quarterly", message 7 alone "zebra".
void MakeMailbox(const std::string &path, int n) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= n; ++i) {
        int who = i % 500;
        out << "From user" << who << "@example.org Mon Jan  3 10:00:00 1994\n"
            << "From: User " << who << " <user" << who << "@example.org>\n"
            << "Date: Mon, 3 Jan 1994 10:00:00 +0000\n"
            << "Subject: note " << i << (i % 50 == 0 ? " quarterly report" : "")
            << (i == 7 ? " zebra" : "") << "\n"
            << "Message-ID: <" << i << "@example.org>\n\n"
            << "Text of message " << i << ".\n\n";
    }
}

// One step: the events to hand over, and what to call the time it takes.
struct Step {
    std::vector<win::InputEvent> events;
    std::string timed;  // empty: not timed
};

win::InputEvent Key(int vk, bool shift = false) {
    win::InputEvent ev;
    ev.type = win::EventType::Key;
    ev.vk = vk;
    ev.shift = shift;
    return ev;
}

win::InputEvent Text(const std::string &bytes) {
    win::InputEvent ev;
    ev.type = win::EventType::Char;
    ev.bytes = bytes;
    return ev;
}

class BenchFront : public win::FrontEnd {
public:
    BenchFront(const front::Font &font) : fb_(640, 480, font) {}
    int ScreenWidth() override { return 640; }
    int ScreenHeight() override { return 480; }

    std::deque<Step> steps;
    std::vector<std::pair<std::string, double>> times;
    bool sawBox = false;

    bool NextEvent(win::InputEvent &ev) override {
        if (win::ScreenDirty()) {
            RECT d = win::DirtyRect();
            d.left = std::max<long>(d.left, 0);
            d.top = std::max<long>(d.top, 0);
            d.right = std::min<long>(d.right, 640);
            d.bottom = std::min<long>(d.bottom, 480);
            win::ClearDirty();
            if (d.right > d.left && d.bottom > d.top) win::PaintScreen(fb_, d);
        }
        if (!timing_.empty() && pending_.empty()) {
            times.emplace_back(
                timing_,
                std::chrono::duration<double, std::milli>(Clock::now() - started_).count());
            timing_.clear();
        }
        if (pending_.empty()) {
            if (steps.empty()) return false;
            pending_.assign(steps.front().events.begin(), steps.front().events.end());
            timing_ = steps.front().timed;
            steps.pop_front();
        }
        ev = pending_.front();
        pending_.pop_front();
        // A timed step counts from its last event.
        if (pending_.empty() && !timing_.empty()) started_ = Clock::now();
        return true;
    }
    void MessageBoxOpened(HWND, const char *caption, const char *text, UINT) override {
        std::fprintf(stderr, "bench_keys: a box opened: %s: %s\n", caption, text);
        sawBox = true;
        win::RequestEnd();
    }

private:
    front::Framebuffer fb_;
    std::deque<win::InputEvent> pending_;
    std::string timing_;
    Clock::time_point started_;
};

struct Figures {
    double median = 0, worst = 0;
};

Figures Of(const std::vector<std::pair<std::string, double>> &times, const std::string &what) {
    std::vector<double> v;
    for (const auto &[name, ms] : times)
        if (name == what) v.push_back(ms);
    Figures f;
    if (v.empty()) return f;
    std::sort(v.begin(), v.end());
    f.median = v[v.size() / 2];
    f.worst = v.back();
    return f;
}

const char *kKeys[] = {"Down", "Del", "d", "n, a hit in 50", "n, round the list", "first Find"};

// Runs the program in dir on a mailbox of n messages and writes its
// figures (median and worst of each key) to fd.
[[noreturn]] void RunOne(const std::string &dir, int n, int fd) {
    std::filesystem::create_directories(dir + "/out");
    if (chdir(dir.c_str()) != 0) _exit(1);
    MakeMailbox("mbox", n);
    std::ofstream("quill.sup") << "MAILFILE: mbox OUTPATH: out\nFOLDER PATH: Mail\nSORT: 0\n";
    std::filesystem::remove("out/quill.out");
    const front::Font *font = front::SystemFont();
    if (!font) _exit(1);
    BenchFront fe(*font);
    auto add = [&](std::vector<win::InputEvent> evs, const std::string &timed) {
        fe.steps.push_back(Step{std::move(evs), timed});
    };
    // From the top, reading each message.
    add({Key(VK_HOME)}, "");
    for (int i = 0; i < 100; ++i) add({Key(VK_DOWN)}, "Down");
    for (int i = 0; i < 100; ++i) add({Key(VK_DELETE)}, "Del");
    for (int i = 0; i < 100; ++i) add({Text("d")}, "d");
    add({Key(VK_HOME)}, "");
    add({Text("/")}, "");
    add({Text("quarterly")}, "");
    add({Key(VK_RETURN)}, "first Find");
    for (int i = 0; i < 100; ++i) add({Text("n")}, "n, a hit in 50");
    add({Text("/")}, "");
    add({Key(VK_BACK), Key(VK_BACK), Key(VK_BACK), Key(VK_BACK), Key(VK_BACK), Key(VK_BACK),
         Key(VK_BACK), Key(VK_BACK), Key(VK_BACK), Text("zebra")},
        "");
    add({Key(VK_RETURN)}, "");
    for (int i = 0; i < 100; ++i) add({Text("n")}, "n, round the list");
    RunPenstand(fe);
    if (fe.sawBox) _exit(1);
    std::vector<double> out;
    for (const char *k : kKeys) {
        Figures f = Of(fe.times, k);
        out.push_back(f.median);
        out.push_back(f.worst);
    }
    size_t bytes = out.size() * sizeof(double);
    _exit(write(fd, out.data(), bytes) == static_cast<ssize_t>(bytes) ? 0 : 1);
}

bool Measure(const std::string &dir, int n, std::vector<double> &out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        RunOne(dir, n, fds[1]);
    }
    close(fds[1]);
    out.assign(2 * std::size(kKeys), 0);
    size_t bytes = out.size() * sizeof(double);
    bool got = read(fds[0], out.data(), bytes) == static_cast<ssize_t>(bytes);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/penstand-bench-keys";
    std::vector<double> big, small;
    if (!Measure(dir + "/big", 32767, big) || !Measure(dir + "/small", 100, small)) {
        std::fprintf(stderr, "bench_keys: a run failed\n");
        return 1;
    }
    std::printf("%-20s %24s %24s  %s\n", "key (100 presses)", "32,767 messages", "100 messages",
                "target");
    std::printf("%-20s %11s %12s %11s %12s\n", "", "median", "worst", "median", "worst");
    bool met = true;
    for (size_t k = 0; k < std::size(kKeys); ++k) {
        bool first = std::string(kKeys[k]) == "first Find";
        double median = big[2 * k], worst = big[2 * k + 1];
        bool ok = first ? worst <= 100 : median <= 16 && worst <= 50;
        met = met && ok;
        std::printf("%-20s %8.2f ms %9.2f ms %8.2f ms %9.2f ms  %s %s\n", kKeys[k], median, worst,
                    small[2 * k], small[2 * k + 1], first ? "<= 100 ms" : "16 / 50 ms",
                    ok ? "met" : "MISSED");
    }
    return met ? 0 : 1;
}
