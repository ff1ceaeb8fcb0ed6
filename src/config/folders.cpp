// The folder list file and its two dialogs: Folder Files edits the list,
// Choose Folder puts the name the user accepts into the folder-name table.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/config.h"
#include "config/sizes.h"
#include "config/wholefile.h"
#include "state/boxes.h"
#include "state/state.h"

namespace {

// A name in the folder-name table: at most 78 characters.
constexpr int kSlotName = 78;

// Reads the next name of the folder list file, a whole line however long,
// without its line feed; false at its end.
bool ReadName(crt::FILE *fp, std::string *name) {
    char piece[kLineRead];
    long got = crt::fgetsn(piece, sizeof piece, fp);
    if (got <= 0) return false;
    name->clear();
    while (got > 0) {
        bool ends = piece[got - 1] == '\n';
        name->append(piece, static_cast<size_t>(ends ? got - 1 : got));
        if (ends) break;
        got = crt::fgetsn(piece, sizeof piece, fp);
    }
    return true;
}

// Folder Files opened while there was no folders.dat: the first Add makes it.
bool noFolderFile = false;

void AddItem(HWND hDlg, int id, const char *name) {
    SendDlgItemMessage(hDlg, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
}

// Fills the list from folders.dat and rewrites folders.bak with the names
// as they were read; a backup that cannot be written whole ends the dialog
// before anything can change.
void FilesInit(HWND hDlg) {
    crt::FILE *in = crt::fopen(kFolderFile, "r");
    noFolderFile = !in && errno == ENOENT;
    if (noFolderFile) return;  // a first list: it starts empty, and there is nothing to back up
    if (!in) {
        ExclamationBox(hDlg, "Can not open folders.dat", "No File");
        EndDialog(hDlg, 0);
        return;
    }
    WholeFileRewrite backup(kFolderBackup, kFolderTemp, "w");
    crt::FILE *bak = backup.out();
    if (!bak) {
        ExclamationBox(hDlg, "Can not open a backup file for folders.dat", "No File");
        EndDialog(hDlg, 0);
        crt::fclose(in);
        return;
    }
    std::string name;
    while (ReadName(in, &name)) {
        crt::fprintf(bak, "%s\n", name.c_str());
        AddItem(hDlg, IDC_FILES_COMBO, name.c_str());
    }
    bool read = crt::ferror(in) == 0;
    crt::fclose(in);
    if (!read || !backup.Commit()) {
        ExclamationBox(hDlg, "Can not write a backup file for folders.dat", "No File");
        EndDialog(hDlg, 0);
    }
}

// Writes the list back, in the list's sorted order. The file is replaced
// whole or, when that fails, left as it was.
void FilesDone(HWND hDlg) {
    WholeFileRewrite rewrite(kFolderFile, kFolderTemp, "w");
    crt::FILE *out = rewrite.out();
    if (!out) {
        ExclamationBox(hDlg, "Can not open folders.dat file", "No File");
        EndDialog(hDlg, 0);
        return;
    }
    LRESULT count = SendDlgItemMessage(hDlg, IDC_FILES_COMBO, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT len = SendDlgItemMessage(hDlg, IDC_FILES_COMBO, CB_GETLBTEXTLEN, i, 0);
        if (len < 0) continue;
        std::string name(static_cast<size_t>(len) + 1, '\0');
        SendDlgItemMessage(hDlg, IDC_FILES_COMBO, CB_GETLBTEXT, i,
                           reinterpret_cast<LPARAM>(name.data()));
        crt::fprintf(out, "%s\n", name.c_str());
    }
    if (!rewrite.Commit())
        ExclamationBox(hDlg, "Can not write folders.dat file, it is left as it was", "No File");
    EndDialog(hDlg, 0);
}

constexpr const char *kNameLead = "A folder name may not contain ";

bool HasSpace(const char *name) {
    for (const char *p = name; *p; ++p)
        if (std::isspace(static_cast<unsigned char>(*p))) return true;
    return false;
}

// Why a name typed or picked in Choose Folder cannot be a folder, or empty.
std::string FolderNameRefusal(const char *name) {
    if (!*name) return "Enter a folder name";
    if (HasSpace(name)) return "A folder name may not contain a blank";
    return UnliteralFolderText(name, kNameLead);
}

// The length of the UTF-8 sequence at p, or 0 when p does not start one.
int Utf8Length(const unsigned char *p) {
    int n = p[0] < 0x80                    ? 1
            : p[0] >= 0xc2 && p[0] <= 0xdf ? 2
            : p[0] >= 0xe0 && p[0] <= 0xef ? 3
            : p[0] >= 0xf0 && p[0] <= 0xf4 ? 4
                                           : 0;
    for (int i = 1; i < n; ++i)
        if ((p[i] & 0xc0) != 0x80) return 0;
    return n;
}

// Puts the accepted name into slot foldrptr of the folder-name table, when
// the table has that slot.
void StoreFolder(const char *name) {
    if (!hMemFoldr || foldrptr < 0) return;
    if (GlobalSize(hMemFoldr) < static_cast<size_t>(kFolderSlot) * (foldrptr + 1)) return;
    char *table = static_cast<char *>(GlobalLock(hMemFoldr));
    if (!table) return;
    char *slot = table + static_cast<size_t>(kFolderSlot) * foldrptr;
    std::memcpy(slot, name, std::strlen(name) + 1);
    GlobalUnlock(hMemFoldr);
}

}  // namespace

std::string UnliteralFolderText(const char *text, const char *lead) {
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        int n = Utf8Length(p);
        bool refused = n == 0 || *p == 0x1a;
        if (n == 1 && std::strchr(";\\'\"`${*?[~", *p) != nullptr) refused = true;
        if (refused) {
            char shown[8];
            if (*p >= 0x20 && *p < 0x7f)
                std::snprintf(shown, sizeof shown, "\"%c\"", *p);
            else
                std::snprintf(shown, sizeof shown, "\"\\x%02X\"", *p);
            return std::string(lead) + shown;
        }
        p += n;
    }
    return {};
}

BOOL FileFldrProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            FilesInit(hDlg);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:  // Enter
                case IDC_FILES_ADD: {
                    // One character short of a line's read, so that every
                    // name added is read back whole.
                    char name[kLineRead - 1];
                    GetDlgItemText(hDlg, IDC_FILES_COMBO, name, sizeof name);
                    // A name that Choose Folder would refuse (an empty one,
                    // or one the host's mail would not take literally) is
                    // refused here, where it is typed.
                    std::string why = FolderNameRefusal(name);
                    if (!why.empty()) {
                        ExclamationBox(hDlg, why.c_str(), "Alert");
                        break;
                    }
                    AddItem(hDlg, IDC_FILES_COMBO, name);
                    if (noFolderFile) {
                        crt::FILE *made = crt::fopen(kFolderFile, "w");
                        if (made) {
                            crt::fclose(made);
                            noFolderFile = false;
                        } else {
                            ExclamationBox(hDlg, "Can not open folders.dat file", "No File");
                        }
                    }
                    break;
                }
                case IDC_FILES_REMOVE: {
                    LRESULT sel = SendDlgItemMessage(hDlg, IDC_FILES_COMBO, CB_GETCURSEL, 0, 0);
                    if (sel != CB_ERR)
                        SendDlgItemMessage(hDlg, IDC_FILES_COMBO, CB_DELETESTRING, sel, 0);
                    break;
                }
                case IDC_FILES_DONE:
                    FilesDone(hDlg);
                    break;
                default:
                    break;
            }
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL FoldrProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            FFquit = 0;
            crt::FILE *in = crt::fopen(kFolderFile, "r");
            if (!in && errno == ENOENT) {
                ExclamationBox(
                    hDlg,
                    "There is no folders.dat yet: use Folder Files in the Configure menu to make "
                    "your folder list",
                    "No File");
                SetFocus(GetDlgItem(hDlg, IDC_CHOOSE_COMBO));
                return FALSE;
            }
            if (!in) {
                ExclamationBox(hDlg, "Can not open the folders.dat file. Did you create one?",
                               "NoFile");
                SetFocus(GetDlgItem(hDlg, IDC_CHOOSE_COMBO));
                return FALSE;
            }
            std::string name;
            while (ReadName(in, &name)) AddItem(hDlg, IDC_CHOOSE_COMBO, name.c_str());
            crt::fclose(in);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_CHOOSE_COMBO:
                    // A double click on a name chooses it, as OK does.
                    if (HIWORD(lParam) != CBN_DBLCLK) break;
                    [[fallthrough]];
                case IDC_CHOOSE_OK: {
                    // One character more than a slot takes, to tell a name
                    // that does not fit, which is refused rather than cut
                    // into the name of another folder.
                    char name[kSlotName + 2];
                    GetDlgItemText(hDlg, IDC_CHOOSE_COMBO, name, sizeof name);
                    if (std::strlen(name) > static_cast<size_t>(kSlotName)) {
                        ExclamationBox(hDlg, "A folder name may have at most 78 characters",
                                       "Alert");
                        break;
                    }
                    // The name ends the save line of the output script: an
                    // empty one names the folder directory itself, and a
                    // blank would split it into more words for the host.
                    if (std::string why = FolderNameRefusal(name); !why.empty()) {
                        ExclamationBox(hDlg, why.c_str(), "Alert");
                        break;
                    }
                    StoreFolder(name);
                    EndDialog(hDlg, 0);
                    break;
                }
                case IDC_CHOOSE_CANCEL:
                    ExclamationBox(hDlg, "You are canceling, no file folder accepted?",
                                   "Canceling");
                    EndDialog(hDlg, 0);
                    FFquit = 1;
                    break;
                default:
                    break;
            }
            return TRUE;
        default:
            return FALSE;
    }
}
