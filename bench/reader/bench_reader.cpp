// Opening very large messages in the reader window, in the decoded view and
// in the raw one: the time from the selection to the text in the edit
// control (display_mail and ShowReaderText), and the memory that this adds at
// its peak, against the message's size. Each case runs in a child process
// of its own, whose peak resident set is reset before the message is opened
// (/proc/self/clear_refs), so that the figure is the opening's own.
//
// usage: bench_reader [WORKDIR]   (default /tmp/penstand-bench-reader)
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
#include "headless/headless.h"
#include "mailbox/mailbox.h"
#include "shell/shell.h"
#include "win/windows.h"

namespace {

constexpr size_t kMessageBytes = 20u << 20;

// Three messages of about 20 MB each: a base64 attachment after a short
// text, one quoted-printable text part, and 10 million short lines.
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

// In the child: scans the mailbox, then opens message n in the view asked
// for and prints the time and the peak it added.
[[noreturn]] void OpenOne(int n, bool raw, const char *what) {
    front::Headless fe(640, 480);
    win::SetFrontEnd(&fe);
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
    RawView = raw ? 1 : 0;
    long size = static_cast<long>(msgmeta[static_cast<size_t>(n) + 1].fromOffset -
                                  msgmeta[static_cast<size_t>(n)].fromOffset);
    std::ofstream("/proc/self/clear_refs") << "5";
    long before = StatusKb("VmRSS:");
    auto t0 = std::chrono::steady_clock::now();
    display_mail(static_cast<DWORD>(n));
    ShowReaderText();
    auto t1 = std::chrono::steady_clock::now();
    long peak = StatusKb("VmHWM:");
    std::printf("%-34s %-8s %7.1f ms  peak +%6.1f MB = %.2f x the message's %.1f MB\n", what,
                raw ? "raw" : "decoded", std::chrono::duration<double, std::milli>(t1 - t0).count(),
                (peak - before) / 1024.0, (peak - before) * 1024.0 / size, size / 1048576.0);
    std::fflush(stdout);
    _exit(0);
}

}  // namespace

int main(int argc, char **argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/penstand-bench-reader";
    std::filesystem::create_directories(dir);
    if (chdir(dir.c_str()) != 0) return 1;
    if (!std::filesystem::exists("mbox")) MakeMailbox("mbox");
    std::ofstream("quill.sup") << "MAILFILE: mbox OUTPATH: .\nFOLDER PATH: .\nSORT: 0\n";
    const char *what[] = {"", "20 MB base64 attachment", "20 MB quoted-printable text part",
                          "10 million short lines"};
    for (int n = 1; n <= 3; ++n) {
        for (bool raw : {false, true}) {
            // Three runs each; the middle one of the times is the median.
            for (int k = 0; k < 3; ++k) {
                pid_t pid = fork();
                if (pid == 0) OpenOne(n, raw, what[n]);
                int status = 0;
                waitpid(pid, &status, 0);
            }
        }
    }
    return 0;
}
