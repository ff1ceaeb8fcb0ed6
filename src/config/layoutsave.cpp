// Saving the window layout into the setup file (the SaveConfig command) and
// resetting it to the screen defaults (the OrigConfig command).
#include "config/config.h"
#include "config/sizes.h"
#include "config/wholefile.h"
#include "mailbox/mailbox.h"
#include "script/script.h"
#include "shell/boxes.h"
#include "shell/shell.h"

namespace {

constexpr const char *kPlaceholder = "^X\n";

// Copies one whole line of the old setup file to the new one, however long,
// so that a long line 1 cannot push the lines after it out of the file. A
// line the old file no longer has is written as a placeholder, and a last
// line without its line feed gets one, so that the new file always has its
// fixed number of lines.
void CopyLine(crt::FILE *in, crt::FILE *out) {
    char buf[kLineRead];
    long n = crt::fgetsn(buf, sizeof buf, in);
    if (n <= 0) {
        crt::fputs(kPlaceholder, out);
        return;
    }
    for (;;) {
        crt::fwrite(buf, 1, static_cast<size_t>(n), out);
        if (buf[n - 1] == '\n') return;
        n = crt::fgetsn(buf, sizeof buf, in);
        if (n <= 0) {
            crt::fputc('\n', out);
            return;
        }
    }
}

void CopyLines(crt::FILE *in, crt::FILE *out, int count) {
    for (int i = 0; i < count; ++i) CopyLine(in, out);
}

// Reads past whole lines, however long.
void SkipLines(crt::FILE *in, int count) {
    char buf[kLineRead];
    for (int i = 0; i < count; ++i) {
        long n;
        do {
            n = crt::fgetsn(buf, sizeof buf, in);
        } while (n > 0 && buf[n - 1] != '\n');
    }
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

void GetMainWndRec(HWND hwnd, HWND hList, crt::FILE *in, crt::FILE *out) {
    SkipLines(in, 3);
    crt::fputs("^Main:\n", out);
    WriteRect(out, "Main", hwnd);
    WriteRect(out, "List", hList);
}

void GetSendWndRec(crt::FILE *in, crt::FILE *out) {
    if (!IsSend) {
        CopyLines(in, out, 6);
        return;
    }
    crt::fputs("^Send:\n", out);
    WriteRect(out, "Main", hSend);
    WriteRect(out, "Edit", hSndEdit);
    WriteRect(out, "To", hSndTo);
    WriteRect(out, "CC", hSndCC);
    WriteRect(out, "Subject", hSndSub);
    SkipLines(in, 6);
}

void GetReadWndRec(crt::FILE *in, crt::FILE *out) {
    if (!IsRead) {
        CopyLines(in, out, 3);
        return;
    }
    crt::fputs("^Read:\n", out);
    WriteRect(out, "Main", hRd);
    WriteRect(out, "Edit", hRdEdit);
    SkipLines(in, 3);
}

void SaveConfigCommand(HWND hwnd) {
    crt::FILE *in = crt::fopen(kSetupFile, "r");
    if (!in) {
        NoFileBox(hwnd, "Can not open the setup file");
        return;
    }
    WholeFileRewrite rewrite(kSetupFile, kTempFile, "w");
    crt::FILE *out = rewrite.out();
    if (!out) {
        NoFileBox(hwnd,
                  rewrite.Refused() ? "Can not open the setup file" : "Can not open the temp file");
        crt::fclose(in);
        return;
    }
    CopyLines(in, out, 3);
    // The list and the reader's text are saved at their own sizes, not as
    // they stand for the reader and its view.
    FitListToReader(false);
    FitReaderText(false);
    GetMainWndRec(hwnd, hListBox, in, out);
    GetSendWndRec(in, out);
    GetReadWndRec(in, out);
    FitListToReader(true);
    FitReaderText(true);
    bool read = crt::ferror(in) == 0;
    crt::fclose(in);
    if (!read || !rewrite.Commit()) {
        NoFileBox(hwnd, kSetupNotWritten);
        return;
    }
    GetWinConfigs();
}

void OrigConfigCommand(HWND hwnd) {
    OrigConfig();
    ReConfig(hwnd, hListBox);
    AlertBox(hwnd, "You must make the 3 windows visible and do a SaveConfig to retain this setup");
}
