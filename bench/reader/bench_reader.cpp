// Opening very large messages in the reader window, in the decoded view and
// in the raw one, and switching from either view to the other: the time from
// the selection (or the switch) to the text in the edit control and painted
// (display_mail, ShowReaderText, UpdateWindow), and the memory that the
// reader holds at its peak, against the message's size. Each case runs in
// child processes of its own, whose peak resident set is reset before the
// message is opened (/proc/self/clear_refs) and counted from the resident
// set before its first text was made, so that the figure is the reader's
// own; the medians of five runs are printed.
//
// usage: bench_reader [WORKDIR [MESSAGE]]
//   WORKDIR defaults to /tmp/penstand-bench-reader; MESSAGE (1 to 6) opens
//   only that one, for a profiler.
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

#include "config/config.h"
#include "controls/controls.h"
#include "headless/headless.h"
#include "mailbox/mailbox.h"
#include "shell/shell.h"
#include "win/windows.h"

namespace {

constexpr size_t kMessageBytes = 20u << 20;

// Five messages of about 20 MB each: a base64 attachment after a short
// text, one quoted-printable text part, 10 million short lines, one plain
// (8bit) text part in UTF-8 and one in Latin-1; and one of 20 million short
// lines (40 MB, of which the reader shows the first 32 MB of text).
void MakeMailbox(const std::string &path) {
    std::ofstream out(path, std::ios::binary);
    out << "From a@example.org Mon Jan  3 10:00:00 1994\nFrom: Ann <a@example.org>\n"
           "Date: Mon, 3 Jan 1994 10:00:00 +0000\nSubject: attachment\nMIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\n"
           "see the file\n--b\nContent-Type: application/octet-stream; name=big.bin\n"
           "Content-Disposition: attachment; filename=big.bin\n"
           "Content-Transfer-Encoding: base64\n\n";
    std::string line(76, 'Q');
    line += '\n';
    for (size_t n = 0; n < kMessageBytes; n += line.size()) out << line;
    out << "--b--\n\n";
    out << "From b@example.org Mon Jan  3 10:00:00 1994\nFrom: Bob <b@example.org>\n"
           "Date: Mon, 3 Jan 1994 10:00:00 +0000\nSubject: text\nMIME-Version: 1.0\n"
           "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
           "quoted-printable\n\n";
    std::string text =
        "A line of text in quoted-printable, it=E2=80=99s long enough to be=\n"
        " folded once.\n";
    for (size_t n = 0; n < kMessageBytes; n += text.size()) out << text;
    out << "\n";
    out << "From c@example.org Mon Jan  3 10:00:00 1994\nFrom: Cy <c@example.org>\n"
           "Date: Mon, 3 Jan 1994 10:00:00 +0000\nSubject: short lines\n\n";
    for (size_t n = 0; n < kMessageBytes; n += 2) out << "x\n";
    out << "\nFrom d@example.org Mon Jan  3 10:00:00 1994\nFrom: Di <d@example.org>\n"
           "Date: Mon, 3 Jan 1994 10:00:00 +0000\nSubject: plain\nMIME-Version: 1.0\n"
           "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n";
    std::string plain = "A line of plain text in UTF-8, it\u2019s as long as most lines are.\n";
    for (size_t n = 0; n < kMessageBytes; n += plain.size()) out << plain;
    out << "\n";
    out << "From e@example.org Mon Jan  3 10:00:00 1994\nFrom: Ed <e@example.org>\n"
           "Date: Mon, 3 Jan 1994 10:00:00 +0000\nSubject: latin-1\nMIME-Version: 1.0\n"
           "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: 8bit\n\n";
    std::string latin = "A line of plain text in Latin-1, caf\xE9 cr\xE8me, as long as most are.\n";
    for (size_t n = 0; n < kMessageBytes; n += latin.size()) out << latin;
    out << "\n";
    out << "From f@example.org Mon Jan  3 10:00:00 1994\nFrom: Fay <f@example.org>\n"
           "Date: Mon, 3 Jan 1994 10:00:00 +0000\nSubject: more short lines\n\n";
    for (size_t n = 0; n < 2 * kMessageBytes; n += 2) out << "y\n";
}

long StatusKb(const char *field) {
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word) {
        if (word == field) {
            long kb = 0;
            in >> kb;
            return kb;
        }
    }
    return -1;
}

LRESULT PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProc(h, msg, wp, lp);
}

struct Figures {
    double ms;
    double kb;  // the peak resident set added
    double size;
};

// How a message is opened: in the decoded view or the raw one in a reader
// that shows nothing yet, or by switching to the other view from one that
// shows it (both texts may then be held at once).
enum class Open { Decoded, Raw, SwitchToRaw, SwitchToDecoded };

// In the child: scans the mailbox, then opens message n as asked, paints it
// and writes the figures to fd. The peak counts from before the message's
// first text was made.
[[noreturn]] void OpenOne(int n, Open how, int fd) {
    front::Headless fe(640, 480);
    win::SetFrontEnd(&fe);
    win::UseControls();
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "BenchReader";
    RegisterClass(&wc);
    hWnd = CreateWindow("BenchReader", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 1, nullptr);
    hListBox = CreateWindow("LISTBOX", "", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 500, 300,
                            hWnd, static_cast<HMENU>(kListBoxId), 1, nullptr);
    hMemInfo = GlobalAlloc(GHND, kFirstIndexEntries * sizeof(mailinfo));
    minfo = static_cast<mailinfo *>(GlobalLock(hMemInfo));
    FillList(hListBox, hMemInfo, minfo, &items);
    RD_left = RD_top = 0, RD_right = 500, RD_bottom = 300;
    RE_left = 2, RE_top = 30, RE_right = 480, RE_bottom = 250;
    create_open_readwin(&Rwndclass);
    if (!hRdEdit) _exit(1);
    RawView = how == Open::Raw || how == Open::SwitchToDecoded ? 1 : 0;
    Figures f{};
    f.size = static_cast<double>(msgmeta[static_cast<size_t>(n) + 1].fromOffset -
                                 msgmeta[static_cast<size_t>(n)].fromOffset);
    long before = StatusKb("VmRSS:");
    bool switching = how == Open::SwitchToRaw || how == Open::SwitchToDecoded;
    Mpos = static_cast<DWORD>(n);
    if (switching) {
        display_mail(Mpos);
        ShowReaderText();
        UpdateWindow(hRd);
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    auto t0 = std::chrono::steady_clock::now();
    if (switching) {
        SwitchReaderView();
    } else {
        display_mail(Mpos);
        ShowReaderText();
    }
    UpdateWindow(hRd);
    auto t1 = std::chrono::steady_clock::now();
    f.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    f.kb = static_cast<double>(StatusKb("VmHWM:") - before);
    // The text must be in the control, not only made.
    if (SendMessage(hRdEdit, WM_GETTEXTLENGTH, 0, 0) <= 0) _exit(1);
    _exit(write(fd, &f, sizeof f) == sizeof f ? 0 : 1);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/penstand-bench-reader";
    std::filesystem::create_directories(dir);
    if (chdir(dir.c_str()) != 0) return 1;
    MakeMailbox("mbox");
    std::ofstream("quill.sup") << "MAILFILE: mbox OUTPATH: .\nFOLDER PATH: .\nSORT: 0\n";
    const char *what[] = {"",
                          "20 MB base64 attachment",
                          "20 MB quoted-printable text part",
                          "10 million short lines",
                          "20 MB plain text part",
                          "20 MB Latin-1 text part",
                          "20 million short lines"};
    constexpr int kRuns = 5;
    std::printf("%-34s %-18s %9s %10s %8s  (medians of %d runs)\n", "message", "view", "time",
                "peak +", "x size", kRuns);
    int only = argc > 2 ? std::atoi(argv[2]) : 0;
    const struct {
        Open how;
        const char *name;
    } kHow[] = {{Open::Decoded, "decoded"},
                {Open::Raw, "raw"},
                {Open::SwitchToRaw, "decoded, then raw"},
                {Open::SwitchToDecoded, "raw, then decoded"}};
    for (int n = 1; n <= 6; ++n) {
        if (only && n != only) continue;
        for (const auto &how : kHow) {
            std::vector<double> ms, kb;
            double size = 0;
            for (int k = 0; k < kRuns; ++k) {
                int fds[2];
                if (pipe(fds) != 0) return 1;
                pid_t pid = fork();
                if (pid == 0) {
                    close(fds[0]);
                    OpenOne(n, how.how, fds[1]);
                }
                close(fds[1]);
                Figures f{};
                bool got = read(fds[0], &f, sizeof f) == sizeof f;
                close(fds[0]);
                int status = 0;
                waitpid(pid, &status, 0);
                if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                    std::fprintf(stderr, "bench_reader: opening message %d failed\n", n);
                    return 1;
                }
                ms.push_back(f.ms);
                kb.push_back(f.kb);
                size = f.size;
            }
            double peak = Median(kb) * 1024.0;
            std::printf("%-34s %-18s %6.1f ms %7.1f MB %6.2f x  of %.1f MB\n", what[n], how.name,
                        Median(ms), peak / 1048576.0, peak / size, size / 1048576.0);
            std::fflush(stdout);
        }
    }
    return 0;
}
