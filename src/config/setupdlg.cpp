// The Setup dialog: shows the mail file path, the output directory and the
// folder directory of the setup file and writes them back on OK.
#include <cctype>
#include <cstring>

#include "config/config.h"

namespace {

enum : int {
    kMailField = 102,
    kOkButton = 103,
    kFolderField = 105,
    kOutField = 107,
};

// Longest values whose lines still fit one read of every reader: line 1
// ("MAILFILE: " and " OUTPATH: " around the two paths) at most 78
// characters, line 2 ("FOLDER PATH: " and the directory) at most 118.
constexpr size_t kPathsTogether = 58;
constexpr size_t kFolderPath = 105;

bool HasBlank(const char *s) {
    for (; *s; ++s)
        if (std::isspace(static_cast<unsigned char>(*s))) return true;
    return false;
}

// Why the values cannot be stored, or empty when they can: the words of
// lines 1 and 2 are found by splitting at white space, each line has to
// fit one read, and the folder path begins every save line of the script.
std::string Refusal(const char *mail, const char *out, const char *folder) {
    if (!*mail || !*out) return "Enter a mail file name and an output path";
    if (HasBlank(mail) || HasBlank(out) || HasBlank(folder))
        return "A path may not contain a blank";
    if (std::strlen(mail) + std::strlen(out) > kPathsTogether)
        return "The mail file name and the output path may have 58 characters together";
    if (std::strlen(folder) > kFolderPath) return "The folder path may have 105 characters";
    return UnliteralFolderText(folder, "A path may not contain ");
}

void OnOk(HWND hDlg) {
    char mail[80], out[80], folder[120];
    GetDlgItemText(hDlg, kMailField, mail, sizeof mail);
    GetDlgItemText(hDlg, kOutField, out, sizeof out);
    GetDlgItemText(hDlg, kFolderField, folder, sizeof folder);
    if (std::string why = Refusal(mail, out, folder); !why.empty()) {
        MessageBox(hDlg, why.c_str(), "Alert", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    int written = WriteSetupLines(mail, out, folder);
    if (written == 0)
        MessageBox(hDlg, "Can not open  quill.sup file", "No File", MB_OK | MB_ICONEXCLAMATION);
    else if (written < 0)
        MessageBox(hDlg, kSetupNotWritten, "No File", MB_OK | MB_ICONEXCLAMATION);
    EndDialog(hDlg, 0);
}

}  // namespace

BOOL SetupProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            char mail[120], out[120], folder[120];
            ReadSetupFields(mail, sizeof mail, out, sizeof out, folder, sizeof folder);
            SetDlgItemText(hDlg, kMailField, mail);
            SetDlgItemText(hDlg, kOutField, out);
            SetDlgItemText(hDlg, kFolderField, folder);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == kOkButton) OnOk(hDlg);
            return TRUE;
        default:
            return FALSE;
    }
}
