// Saving the window layout into the setup file (the SaveConfig command) and
// resetting it to the screen defaults (the OrigConfig command).
#include "config/config.h"
#include "config/wholefile.h"
#include "state/boxes.h"
#include "state/state.h"

namespace {

constexpr const char *kPlaceholder = "^X";

// Writes a section of a window that is not open as the file held it: its
// header and its lines, a line it lacks as a placeholder, so that the section
// keeps its length; a section the file did not have is placeholders only.
void CopySection(const LayoutFile &file, int k, crt::FILE *out) {
    const int lines = kLayoutRects[k] + 1;
    int written = 0;
    if (file.found[k]) {
        crt::fprintf(out, "%s\n", kLayoutHeaders[k]);
        ++written;
        for (const std::string &line : file.rects[k]) {
            crt::fwrite(line.data(), 1, line.size(), out);
            crt::fputc('\n', out);
            ++written;
        }
    }
    for (; written < lines; ++written) crt::fprintf(out, "%s\n", kPlaceholder);
}

void WriteRect(crt::FILE *out, const char *keyword, HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    crt::fprintf(out, "%s %d %d %d %d\n", keyword, r.left, r.top, r.right, r.bottom);
}

}  // namespace

void ReConfig(HWND hwnd, HWND hList) {
    MoveWindow(hwnd, MN_left, MN_top, MN_right, MN_bottom, TRUE);
    MoveWindow(hList, LB_left, LB_top, LB_right, LB_bottom, TRUE);
    if (IsRead) {
        MoveWindow(hRd, RD_left, RD_top, RD_right, RD_bottom, TRUE);
        MoveWindow(hRdEdit, RE_left, RE_top, RE_right, RE_bottom, TRUE);
    }
    if (IsSend) {
        MoveWindow(hSend, SD_left, SD_top, SD_right, SD_bottom, TRUE);
        MoveWindow(hSndEdit, SE_left, SE_top, SE_right, SE_bottom, TRUE);
        MoveWindow(hSndTo, ST_left, ST_top, ST_right, ST_bottom, TRUE);
        MoveWindow(hSndCC, SC_left, SC_top, SC_right, SC_bottom, TRUE);
        MoveWindow(hSndSub, SS_left, SS_top, SS_right, SS_bottom, TRUE);
    }
}

void GetMainWndRec(HWND hwnd, HWND hList, crt::FILE *out) {
    crt::fprintf(out, "%s\n", kLayoutHeaders[kMainSection]);
    WriteRect(out, "Main", hwnd);
    WriteRect(out, "List", hList);
}

void GetSendWndRec(const LayoutFile &file, crt::FILE *out) {
    if (!IsSend) {
        CopySection(file, kSendSection, out);
        return;
    }
    crt::fprintf(out, "%s\n", kLayoutHeaders[kSendSection]);
    WriteRect(out, "Main", hSend);
    WriteRect(out, "Edit", hSndEdit);
    WriteRect(out, "To", hSndTo);
    WriteRect(out, "CC", hSndCC);
    WriteRect(out, "Subject", hSndSub);
}

void GetReadWndRec(const LayoutFile &file, crt::FILE *out) {
    if (!IsRead) {
        CopySection(file, kReadSection, out);
        return;
    }
    crt::fprintf(out, "%s\n", kLayoutHeaders[kReadSection]);
    WriteRect(out, "Main", hRd);
    WriteRect(out, "Edit", hRdEdit);
}

void SaveConfigCommand(HWND hwnd) {
    LayoutFile file;
    if (!ReadLayoutFile(&file)) {
        NoFileBox(hwnd, "Can not open the setup file");
        return;
    }
    WholeFileRewrite rewrite(kSetupFile, kTempFile, "w");
    crt::FILE *out = rewrite.out();
    if (!out) {
        NoFileBox(hwnd,
                  rewrite.Refused() ? "Can not open the setup file" : "Can not open the temp file");
        return;
    }
    // The lines before the layout as they were (placeholders for those a
    // short file lacks), then the three sections in their order, each found
    // by its header as the layout reader finds it.
    for (const std::string &line : file.head) {
        crt::fwrite(line.data(), 1, line.size(), out);
        crt::fputc('\n', out);
    }
    for (std::size_t k = file.head.size(); k < 3; ++k) crt::fprintf(out, "%s\n", kPlaceholder);
    // The list and the reader's text are saved at their own sizes, not as
    // they stand for the reader and its view.
    FitListToReader(false);
    FitReaderText(false);
    GetMainWndRec(hwnd, hListBox, out);
    GetSendWndRec(file, out);
    GetReadWndRec(file, out);
    FitListToReader(true);
    FitReaderText(true);
    if (!rewrite.Commit()) {
        NoFileBox(hwnd, kSetupNotWritten);
        return;
    }
    GetWinConfigs();
}

void OrigConfigCommand(HWND hwnd) {
    OrigConfig();
    ReConfig(hwnd, hListBox);
    // The list ends above an open reader again, and the reader's text takes
    // the height its view needs.
    FitListToReader(true);
    FitReaderText(true);
    AlertBox(hwnd, "You must make the 3 windows visible and do a SaveConfig to retain this setup");
}
