// The curve of the program against the number of messages: mailboxes of
// 32,767, 128,000 and 1,000,000 messages of plain list mail (about 5.3 KB
// a message, as bench_scan's), made here, and on each, in one run:
//
// - the list on the screen: penstand-drive on "start" and one paint as a
//   terminal shows it, beside `grep -c '^From '` and `wc -l` on the same
//   file, runs taken in turn; the medians, the ratio to grep and the peak
//   memory (the child's maximum resident set);
// - the list's keys: the same start and Home (a line selected, as Delete
//   wants one) followed by a number of one key (or menu command), each
//   followed by a paint, less the start and Home alone, per key;
// - a whole session: the start, Home, Delete on a tenth of the messages
//   (100,000 at a million) and Done: its time and peak memory;
// - Done with up to 100,000 marks, in this process: the scan, every other
//   message up to 100,000 marked deleted or read, and CloseOutPutFile, the
//   script with its host block written; the copy's shape, taken on its own
//   thread after the scan, is waited for first and timed apart.
//
// usage: bench_curve [--done] [WORKDIR [MESSAGES...]]   (default
// /tmp/penstand-bench-curve; --done: Done alone, on mailboxes made before)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../listmail.h"
#include "../timedrun.h"
#include "controls/controls.h"
#include "headless/headless.h"
#include "mailbox/mailbox.h"
#include "mailbox/mailcheck.h"
#include "script/mailcopy.h"
#include "script/script.h"
#include "shell/shell.h"
#include "win/crt.h"
#include "win/windows.h"

namespace {

constexpr long long kPerMessage = 170LL * 1000 * 1000 / 32000;
constexpr int kDoneMarks = 100000;

struct Timing {
    double median = 0;
    long maxRssKb = 0;
};

// The commands run in turn, `runs` times each; their medians.
std::vector<Timing> Compare(const std::vector<std::vector<std::string>> &commands,
                            const std::string &dir, int runs) {
    std::vector<std::vector<double>> all(commands.size());
    std::vector<Timing> out(commands.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t c = 0; c < commands.size(); ++c) {
            Run r = Time(commands[c], dir, "bench_curve");
            all[c].push_back(r.seconds);
            out[c].maxRssKb = std::max(out[c].maxRssKb, r.maxRssKb);
        }
    }
    for (size_t c = 0; c < commands.size(); ++c) {
        std::sort(all[c].begin(), all[c].end());
        out[c].median = all[c][all[c].size() / 2];
    }
    return out;
}

void WriteDrive(const std::string &path, const std::string &steps) {
    std::ofstream(path) << "start\ncells screen.txt\n" << steps;
}

LRESULT PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProc(h, msg, wp, lp);
}

// Done in this process, on the mailbox in `dir`.
void TimeDone(const std::string &dir, int messages) {
    if (chdir(dir.c_str()) != 0) return;
    static bool made = false;
    if (!made) {
        win::UseControls();
        static front::Headless fe(640, 480);
        win::SetFrontEnd(&fe);
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "BenchCurve";
        RegisterClass(&wc);
        made = true;
    }
    hWnd = CreateWindow("BenchCurve", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 1, nullptr);
    hListBox = CreateWindow("LISTBOX", "", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 500, 300,
                            hWnd, static_cast<HMENU>(kListBoxId), 1, nullptr);
    hMemInfo = GlobalAlloc(GHND, kFirstIndexEntries * sizeof(mailinfo));
    minfo = static_cast<mailinfo *>(GlobalLock(hMemInfo));
    hMemFoldr = GlobalAlloc(GHND, kFolderSlot);
    int n = FillList(hListBox, hMemInfo, minfo, &items);
    NoteMailFileScanned();
    auto t0 = std::chrono::steady_clock::now();
    BeginCopyShape(mailfile, msgmeta.back().fromOffset);
    AwaitCopyShape();
    double shape = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Only the marks give action lines: the statuses the scan read are
    // those the copy had (as Done takes them).
    for (int i = 1; i <= n; ++i) minfo[i].status = 0;
    int marks = 0;
    for (int i = 1; i <= n && marks < kDoneMarks; i += 2, ++marks)
        minfo[i].status = static_cast<int8_t>(i % 4 == 1 ? 2 : 1);
    ofp = OpenOutPutFile();
    auto t1 = std::chrono::steady_clock::now();
    BOOL ok = ofp ? CloseOutPutFile() : FALSE;
    double done = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    long long bytes =
        std::filesystem::exists("quill.out") ? std::filesystem::file_size("quill.out") : 0;
    std::printf(
        "  Done with %d marks: %.3f s%s (script %.1f MB); the copy's shape, taken after the "
        "scan on its own thread: %.3f s\n",
        marks, done, ok ? "" : " FAILED", bytes / 1e6, shape);
    DestroyWindow(hWnd);
    GlobalFree(hMemInfo);
    GlobalFree(hMemFoldr);
    (void)messages;
}

void RunSize(const std::string &top, int messages) {
    const std::string dir = top + "/" + std::to_string(messages);
    std::filesystem::create_directories(dir);
    const std::string mbox = dir + "/mbox";
    if (!std::filesystem::exists(mbox)) {
        std::printf("making %s ...\n", mbox.c_str());
        std::fflush(stdout);
        WriteListMailbox(mbox, messages, kPerMessage, false);
        SyncFile(mbox);
    }
    std::ofstream(dir + "/quill.sup") << "MAILFILE: mbox OUTPATH: .\nFOLDER PATH: .\nSORT: 0\n";
    // The script an earlier run's Done left here would be kept aside, with a
    // box, by the first start.
    std::filesystem::remove(dir + "/quill.out");
    const auto bytes = std::filesystem::file_size(mbox);
    Time({"cat", "mbox"}, dir, "bench_curve");  // paged in once

    WriteDrive(dir + "/list.drive", "");
    const int runs = messages >= 1000000 ? 7 : 11;
    std::vector<Timing> t = Compare(
        {{"grep", "-c", "^From ", "mbox"}, {"wc", "-l", "mbox"}, {PENSTAND_DRIVE, "list.drive"}},
        dir, runs);
    std::ifstream shown(dir + "/screen.txt");
    std::string screen((std::istreambuf_iterator<char>(shown)), {});
    const std::string newest = std::to_string(messages) + "   user";
    if (screen.find(newest) == std::string::npos) {
        std::fprintf(stderr, "bench_curve: the screen does not show message %d on top\n", messages);
        std::exit(1);
    }
    std::printf(
        "%9d messages %6.0f MB | grep %.3f s | wc -l %.3f s | list %.3f s, %.2f x grep, "
        "%.1f MB peak\n",
        messages, bytes / 1e6, t[0].median, t[1].median, t[2].median, t[2].median / t[0].median,
        t[2].maxRssKb / 1024.0);
    std::fflush(stdout);

    // Each key: K of them after the start and Home, each with a paint, less
    // the start and Home.
    struct Key {
        const char *name, *step;
        int count;
    } keys[] = {{"Down", "key Down", 200},
                {"PageDown", "key PageDown", 200},
                {"End", "key End", 100},
                {"Home", "key Home", 100},
                {"Delete", "menu Delete", 200},
                {"ReverseSort", "menu ReverseSort", 20},
                {"Envelopes", "menu Envelopes", 20}};
    WriteDrive(dir + "/home.drive", "key Home\n");
    std::vector<std::vector<std::string>> commands{{PENSTAND_DRIVE, "home.drive"}};
    for (const Key &k : keys) {
        std::string steps = "key Home\n";
        for (int i = 0; i < k.count; ++i) steps += std::string(k.step) + "\ncells screen.txt\n";
        WriteDrive(dir + "/" + k.name + ".drive", steps);
        commands.push_back({PENSTAND_DRIVE, std::string(k.name) + ".drive"});
    }
    t = Compare(commands, dir, messages >= 1000000 ? 5 : 7);
    std::printf("  per key, with a paint (ms):");
    for (size_t i = 0; i < std::size(keys); ++i)
        std::printf(" %s %.2f", keys[i].name,
                    1000 * (t[i + 1].median - t[0].median) / keys[i].count);
    std::printf("\n");
    std::fflush(stdout);

    // The whole session, in a folder of its own (Done's script and the ones
    // it keeps stay out of the other runs).
    const int deletes = messages / 10;
    const std::string session = dir + "/session";
    std::filesystem::create_directories(session);
    std::filesystem::remove(session + "/quill.out");
    std::ofstream(session + "/quill.sup")
        << "MAILFILE: ../mbox OUTPATH: .\nFOLDER PATH: .\nSORT: 0\n";
    {
        std::ofstream steps(session + "/session.drive");
        steps << "start\nkey Home\n";
        for (int i = 0; i < deletes; ++i) steps << "menu Delete\n";
        steps << "menu Done\nexpect ended\n";
    }
    const Run whole = Time({PENSTAND_DRIVE, "session.drive"}, session, "bench_curve");
    std::printf("  a session of %d Deletes and Done: %.1f s, %.1f MB peak\n", deletes,
                whole.seconds, whole.maxRssKb / 1024.0);
    std::fflush(stdout);
    TimeDone(dir, messages);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
    const bool doneOnly = argc > 1 && std::string(argv[1]) == "--done";
    const int first = doneOnly ? 2 : 1;
    const std::string top = argc > first ? argv[first] : "/tmp/penstand-bench-curve";
    std::vector<int> sizes;
    for (int i = first + 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {32767, 128000, 1000000};
    if (doneOnly) {
        for (int n : sizes) {
            std::printf("%9d messages\n", n);
            TimeDone(top + "/" + std::to_string(n), n);
        }
        return 0;
    }
    std::printf(
        "the curve: medians of runs taken in turn; peak memory is the maximum resident set\n");
    for (int n : sizes) RunSize(top, n);
    return 0;
}
