// The Setup dialog: shows the mail file path, the output directory and the
// folder directory of the setup file and writes them back on OK; it ends
// with 1 on OK, with 0 on Cancel, which changes nothing.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "config/config.h"
#include "config/sizes.h"
#include "state/boxes.h"
#include "state/ids.h"

namespace {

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
    // Every save line begins with the folder path: without one the host's
    // mail would save into folders it takes from the root or the working folder.
    if (!*folder) return "Enter the folder path of your mail folders on the host";
    if (HasBlank(mail) || HasBlank(out) || HasBlank(folder))
        return "A path may not contain a blank";
    if (std::strlen(mail) + std::strlen(out) > kPathsTogether)
        return "The mail file name and the output path may have 58 characters together";
    if (std::strlen(folder) > kFolderPath) return "The folder path may have 105 characters";
    return UnliteralFolderText(folder, "A path may not contain ");
}

// Makes the folder path and the folders it lies in; true when it stands.
bool MakeFolders(const std::string &path) {
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        std::string part = path.substr(0, at);
        struct stat st;
        if (::stat(part.c_str(), &st) != 0 && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos) break;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An output folder that does not exist is made where the user agrees;
// false, with the dialog staying open, where not.
bool OutputFolderStands(HWND hDlg, const char *out) {
    struct stat st;
    if (::stat(out, &st) == 0 || errno != ENOENT) return true;
    std::string question = std::string("The output folder ") + out + " does not exist: make it?";
    if (MessageBox(hDlg, question.c_str(), "Alert", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    if (MakeFolders(out)) return true;
    NoFileBox(hDlg, (std::string("Can not make the output folder ") + out).c_str());
    return false;
}

void OnOk(HWND hDlg) {
    char mail[80], out[80], folder[kLineRead];
    GetDlgItemText(hDlg, IDC_SETUP_MAILFILE, mail, sizeof mail);
    GetDlgItemText(hDlg, IDC_SETUP_OUTPATH, out, sizeof out);
    GetDlgItemText(hDlg, IDC_SETUP_FOLDERPATH, folder, sizeof folder);
    if (std::string why = Refusal(mail, out, folder); !why.empty()) {
        AlertBox(hDlg, why.c_str());
        return;
    }
    if (!OutputFolderStands(hDlg, out)) return;
    // The dialog's own words for a setup file it cannot open.
    int written = WriteSetupLines(mail, out, folder);
    if (written <= 0) SetupNotRewrittenBox(hDlg, written, "Can not open  quill.sup file");
    EndDialog(hDlg, 1);
}

}  // namespace

void SetupNotRewrittenBox(HWND owner, int result, const char *cannotOpen) {
    NoFileBox(owner, result == 0 ? cannotOpen : kSetupNotWritten);
}

BOOL SetupProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            char mail[kLineRead], out[kLineRead], folder[kLineRead];
            ReadSetupFields(mail, sizeof mail, out, sizeof out, folder, sizeof folder);
            SetDlgItemText(hDlg, IDC_SETUP_MAILFILE, mail);
            SetDlgItemText(hDlg, IDC_SETUP_OUTPATH, out);
            SetDlgItemText(hDlg, IDC_SETUP_FOLDERPATH, folder);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_SETUP_OK)
                OnOk(hDlg);
            else if (LOWORD(wParam) == IDCANCEL)  // Cancel, Escape, Close
                EndDialog(hDlg, 0);
            return TRUE;
        default:
            return FALSE;
    }
}
