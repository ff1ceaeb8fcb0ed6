// listmail MAILBOX: scans MAILBOX as the program does and prints one line
// per message: its number, the offset of its "From " line and its first
// Subject header line (without the "Subject:" and the blank after it).
// It works in a temporary directory of its own, with a setup file that
// names a link to MAILBOX.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "headless/headless.h"
#include "mailbox/mailbox.h"
#include "shell/shell.h"
#include "win/windows.h"

namespace {

LRESULT PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProc(h, msg, wp, lp);
}

bool SubjectLine(const std::string &line, std::string *subject) {
    static const char kName[] = "subject:";
    if (line.size() < 8) return false;
    for (size_t i = 0; i < 8; ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) return false;
    }
    size_t b = line.find_first_not_of(" \t", 8);
    *subject = b == std::string::npos ? "" : line.substr(b);
    return true;
}

// The first Subject header line of the message whose "From " line is at
// `offset`.
std::string Subject(std::ifstream &in, long offset) {
    in.clear();
    in.seekg(offset);
    std::string line, subject;
    std::getline(in, line);  // the "From " line
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        if (SubjectLine(line, &subject)) break;
    }
    return subject;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: listmail MAILBOX\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::path mbox = std::filesystem::absolute(argv[1], ec);
    char tmpl[] = "/tmp/listmailXXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::filesystem::path dir = tmpl;
    std::filesystem::create_symlink(mbox, dir / "mbox", ec);
    std::ofstream(dir / "quill.sup") << "MAILFILE: mbox OUTPATH: .\nFOLDER PATH: .\nSORT: 1\n";
    std::filesystem::current_path(dir);

    front::Headless fe(640, 480);
    win::SetFrontEnd(&fe);
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "ListMail";
    RegisterClass(&wc);
    hWnd = CreateWindow("ListMail", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 1, nullptr);
    hListBox = CreateWindow("LISTBOX", "", WS_CHILD | LBS_HASSTRINGS, 0, 0, 500, 300, hWnd,
                            static_cast<HMENU>(kListBoxId), 1, nullptr);
    hMemInfo = GlobalAlloc(GHND, kFirstIndexEntries * sizeof(mailinfo));
    minfo = static_cast<mailinfo *>(GlobalLock(hMemInfo));
    int n = FillList(hListBox, hMemInfo, minfo, &items);
    std::filesystem::remove_all(dir, ec);
    if (n < 0) {
        std::fprintf(stderr, "listmail: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ifstream in(mbox, std::ios::binary);
    for (int i = 1; i <= n; ++i) {
        std::printf("%d\t%ld\t%s\n", i, msgmeta[i].fromOffset,
                    Subject(in, msgmeta[i].fromOffset).c_str());
    }
    return 0;
}
