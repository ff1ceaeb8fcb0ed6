// The scan of a large mailbox, timed as a whole process: penstand-drive on a
// file holding "start" and a step that paints the screen once as a terminal
// shows it (the list makes the texts of the lines it shows), in a folder
// whose setup file names a 170 MB mailbox of 32,000 messages, against
// `grep -c '^From '` on the same file; once for plain mail and once for
// MIME-heavy mail, whose every list line needs encoded words decoded. Runs
// taken in turn; prints their medians, ranges and best times, the ratios and
// the program's peak memory (the child's maximum resident set, its VmHWM).
//
// usage: bench_scan [WORKDIR]   (default /tmp/penstand-bench-scan)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../listmail.h"
#include "../timedrun.h"
#include "controls/controls.h"
#include "headless/headless.h"
#include "mailbox/mailbox.h"
#include "shell/shell.h"
#include "win/crt.h"
#include "win/windows.h"

namespace {

constexpr int kMessages = 32000;
constexpr long long kTargetBytes = 170LL * 1000 * 1000;

struct Timing {
    double best = 1e9, median = 0, worst = 0;
    long maxRssKb = 0;
};

// Runs of each command, the two taken in turn, so that both see the same
// moments of a machine whose speed wanders; enough of them that the median
// stays put from one run of the benchmark to the next.
std::pair<Timing, Timing> Compare(const std::vector<std::string> &a,
                                  const std::vector<std::string> &b, const std::string &dir) {
    constexpr int kRuns = 21;
    Timing ta, tb;
    std::vector<double> sa, sb;
    for (int i = 0; i < kRuns; ++i) {
        for (auto [argv, t, all] : {std::tuple{&a, &ta, &sa}, std::tuple{&b, &tb, &sb}}) {
            Run r = Time(*argv, dir, "bench_scan");
            t->best = std::min(t->best, r.seconds);
            t->worst = std::max(t->worst, r.seconds);
            t->maxRssKb = std::max(t->maxRssKb, r.maxRssKb);
            all->push_back(r.seconds);
        }
    }
    for (auto [t, all] : {std::pair{&ta, &sa}, std::pair{&tb, &sb}}) {
        std::sort(all->begin(), all->end());
        t->median = (*all)[all->size() / 2];
    }
    return {ta, tb};
}

LRESULT PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProc(h, msg, wp, lp);
}

// The parts inside one process, for where the time goes: the scan alone
// (FillList into a list box), the making of every line's text (which the
// list leaves until a line is shown or read: reversing the list or a search
// in it reads them all), and the bare reading of the file in 79-character
// pieces, which no scan built on those reads can beat.
void InProcess(const std::string &dir) {
    if (chdir(dir.c_str()) != 0) return;
    // The list box is a control: its class is the controls' library's.
    win::UseControls();
    front::Headless fe(640, 480);
    win::SetFrontEnd(&fe);
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "BenchScan";
    RegisterClass(&wc);
    hWnd = CreateWindow("BenchScan", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 1, nullptr);
    hListBox = CreateWindow("LISTBOX", "", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 500, 300,
                            hWnd, static_cast<HMENU>(kListBoxId), 1, nullptr);
    hMemInfo = GlobalAlloc(GHND, kFirstIndexEntries * sizeof(mailinfo));
    minfo = static_cast<mailinfo *>(GlobalLock(hMemInfo));
    double scan = 1e9, lines = 1e9, read = 1e9;
    int n = 0;
    long pieces = 0;
    for (int i = 0; i < 3; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        n = FillList(hListBox, hMemInfo, minfo, &items);
        auto tl = std::chrono::steady_clock::now();
        char line[kListLineBuf];
        for (int k = 0; k < n; ++k) FetchListLine(hListBox, k, line);
        auto t1 = std::chrono::steady_clock::now();
        crt::FILE *fp = crt::fopen("mbox", "r");
        char piece[80];
        pieces = 0;
        while (crt::fgetsn(piece, sizeof piece, fp) >= 0) ++pieces;
        crt::fclose(fp);
        auto t2 = std::chrono::steady_clock::now();
        scan = std::min(scan, std::chrono::duration<double>(tl - t0).count());
        lines = std::min(lines, std::chrono::duration<double>(t1 - tl).count());
        read = std::min(read, std::chrono::duration<double>(t2 - t1).count());
    }
    std::printf(
        "in one process: FillList %.3f s (%d messages); every line's text %.3f s; bare "
        "crt::fgetsn reads %.3f s (%ld pieces)\n",
        scan, n, lines, read, pieces);
}

// One mailbox: its scan through penstand-drive against grep, and in one
// process.
void RunCase(const std::string &dir, bool mime) {
    std::filesystem::create_directories(dir);
    std::string mbox = dir + "/mbox";
    if (!std::filesystem::exists(mbox)) {
        std::printf("making %s ...\n", mbox.c_str());
        WriteListMailbox(mbox, kMessages, kTargetBytes / kMessages, mime);
    }
    std::ofstream(dir + "/quill.sup") << "MAILFILE: mbox OUTPATH: .\nFOLDER PATH: .\nSORT: 0\n";
    std::ofstream(dir + "/scan.drive") << "start\ncells screen.txt\n";
    std::printf("\n%s mailbox: %llu bytes, %d messages\n",
                mime ? "MIME-heavy (encoded names and subjects on every message)" : "plain",
                static_cast<unsigned long long>(std::filesystem::file_size(mbox)), kMessages);

    // Written out to the disk and paged in once, so that neither side pays
    // for the disk, nor for the kernel writing a new file back while it runs
    // (pages being written back slow down mapping them).
    SyncFile(mbox);
    Time({"cat", "mbox"}, dir, "bench_scan");
    auto [grep, scan] =
        Compare({"grep", "-c", "^From ", "mbox"}, {PENSTAND_DRIVE, "scan.drive"}, dir);
    // The screen shows the list in its new form: the messages' dates.
    std::ifstream shown(dir + "/screen.txt");
    std::string screen((std::istreambuf_iterator<char>(shown)), {});
    if (screen.find("1994-01-03") == std::string::npos) {
        std::fprintf(stderr, "bench_scan: the screen shows no list line with a date\n");
        std::exit(1);
    }
    std::printf("grep -c '^From ': median %.3f s, range %.3f-%.3f s\n", grep.median, grep.best,
                grep.worst);
    std::printf("penstand-drive start and one paint: median %.3f s, range %.3f-%.3f s\n",
                scan.median, scan.best, scan.worst);
    std::printf("ratio of the medians: %.2f, of the best: %.2f (target at most 0.50)\n",
                scan.median / grep.median, scan.best / grep.best);
    std::printf("peak memory of penstand-drive (VmHWM): %.1f MB (target at most 32 MB)\n",
                scan.maxRssKb / 1024.0);
    InProcess(dir);
}

}  // namespace

int main(int argc, char **argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/penstand-bench-scan";
    RunCase(dir, false);
    RunCase(dir + "/mime", true);
    return 0;
}
