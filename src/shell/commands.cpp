// The menu commands of the main window and the message list's selection.

#include "shell/commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "mailbox/mailbox.h"
#include "mailbox/mailcheck.h"
#include "mailbox/message.h"
#include "mailbox/mimetext.h"
#include "script/mailcopy.h"
#include "script/script.h"
#include "shell/shell.h"

namespace {

// The statuses of the last scan that worked, entry i for message i.
std::vector<int8_t> scanStatuses;

int32_t Scan() {
    DropCopyShape();
    int32_t result = FillList(hListBox, hMemInfo, minfo, &items);
    if (result >= 0) {
        NoteMailFileScanned();
        BeginCopyShape(mailfile, msgmeta.back().fromOffset);
        scanStatuses.assign(1, 0);
        for (int i = 1; minfo[i].pos != 0; ++i) scanStatuses.push_back(minfo[i].status);
    }
    return result;
}

// The number of the message on the selected line of the list, or -1.
long SelectedNumber() {
    LRESULT sel = SendMessage(hListBox, LB_GETCURSEL, 0, 0);
    if (sel < 0) return -1;
    char line[kListLineBuf];
    if (!FetchListLine(hListBox, sel, line)) return -1;
    long number = 0;
    size_t markAt = 0;
    return ParseListLine(line, number, markAt) ? number : -1;
}

// Before a message's text is taken from the mail file: when the file is no
// longer what the scan read, its text there would be another's. The reader
// is emptied instead, no text counts as loaded, and the box says what to
// do. True when that happened.
bool MailFileChangedFor(HWND hWnd, long number) {
    if (number < 0 || !MailFileChanged(static_cast<DWORD>(number))) return false;
    if (IsRead) SendMessage(hRdEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    Mpos = 0xFFFFFFFFu;
    NoFileBox(hWnd, "The mail file has changed since it was read: choose ReadMailFile");
    return true;
}

// Closes the output script and starts it anew (ReadMailFile: the work of
// the run is given up, as the user confirmed); a failure leaves this run
// without one. Only a script somewhere else, of an earlier run, is kept.
void ReopenOutput(HWND hWnd) {
    bool own = OutputStaysInPlace();
    if (ofp) crt::fclose(ofp);
    ofp = nullptr;
    ofp = own ? OpenOutPutFile() : StartOutput(hWnd);
    if (!ofp) NoFileBox(hWnd, "Can not open the output file");
    NoFile = ofp ? 0 : 1;
}

// After the Setup dialog the output script follows the setup file: it
// stays as it is where the output folder is the same, and moves, with
// everything written so far, where the folder changed. A run that had no
// script gets one now.
void PlaceOutput(HWND hWnd) {
    if (ofp && OutputStaysInPlace()) {
        NoFile = 0;
        return;
    }
    if (!ofp) {
        ofp = StartOutput(hWnd);
        if (!ofp) NoFileBox(hWnd, "Can not open the output file");
        NoFile = ofp ? 0 : 1;
        return;
    }
    KeptScript kept;
    int keep = KeepEarlierScript(kept);
    if (keep < 0) {
        KeepFailedBox(hWnd);
        return;
    }
    if (keep > 0) KeptBox(hWnd, kept);
    if (crt::FILE *moved = MoveOutPutFile()) {
        ofp = moved;
        NoFile = 0;
    } else {
        // The script stays where it was, with all it holds.
        NoFileBox(hWnd, "Can not open the output file");
    }
}

void ReadMailFile(HWND hWnd) {
    if (MessageBox(hWnd, "If you reread the mailfile you will lose your work?", "Alert",
                   MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
        return;
    ReopenOutput(hWnd);
    Rescan(hWnd, "Can not open your mail file, execute the setup in the config menu");
}

void Setup(HWND hWnd) {
    lpfnSetupProc = MakeProcInstance(SetupProc, ghInstance);
    DialogBox(ghInstance, "A_SETUP", hWnd, lpfnSetupProc);
    FreeProcInstance(lpfnSetupProc);
    int32_t result = Scan();
    if (result == -2)
        NoFileBox(hWnd, "Can not open your mail file, execute the setup in the config menu");
    else if (result >= 0)
        ShowMailFileCaption(hWnd);
    PlaceOutput(hWnd);
}

void SetComposeFieldsReadOnly(BOOL readOnly) {
    if (!IsSend) return;
    SendMessage(hSndTo, EM_SETREADONLY, static_cast<WPARAM>(readOnly), 0);
    SendMessage(hSndCC, EM_SETREADONLY, static_cast<WPARAM>(readOnly), 0);
    SendMessage(hSndSub, EM_SETREADONLY, static_cast<WPARAM>(readOnly), 0);
}

void Compose() {
    bool wasOpen = IsSend != 0;
    keyword[0] = 'C';
    create_open_sendwin(SendProc, &Swndclass);
    SetComposeFieldsReadOnly(FALSE);
    // A new mail is written from its addressees on.
    if (IsSend && !wasOpen) SetFocus(hSndTo);
}

// Forward ('F') and the replies ('A' to the sender, 'R' to all) act on the
// message whose text was last loaded.
void ForwardOrReply(HWND hWnd, char mode) {
    if (Mpos == 0xFFFFFFFFu || Mpos == 0) {
        AlertBox(hWnd, "Select a message first");
        return;
    }
    bool wasOpen = IsSend != 0;
    keyword[0] = mode;
    if (mode != 'F')
        snprintf(keyword + 2, sizeof keyword - 2, "%lu", static_cast<unsigned long>(Mpos));
    create_open_sendwin(SendProc, &Swndclass);
    if (!IsSend) return;
    SetComposeFieldsReadOnly(mode == 'F' ? FALSE : TRUE);
    if (wasOpen) return;
    // A forward is addressed first; a reply goes to its sender, so its
    // text comes first.
    SetFocus(mode == 'F' ? hSndTo : hSndEdit);
    MessageParts parts;
    if (!ReadMessageParts(Mpos, parts)) return;
    // Only the subject is taken from the parts.
    std::string().swap(parts.body);
    // Both use the text as the reader decodes it, whichever view it shows.
    std::string decoded;
    if (mode == 'F') {
        std::string subject = "Fwd: " + mimetext::HeaderText(parts.subject);
        SendMessage(hSndSub, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(subject.c_str()));
        DecodedTextOf(Mpos, false, decoded);
        SendMessage(hSndEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(decoded.c_str()));
        return;
    }
    DecodedTextOf(Mpos, true, decoded);
    std::string quoted = QuotedForReply(decoded);
    std::string().swap(decoded);
    SendMessage(hSndEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(quoted.c_str()));
}

void Delete(HWND hWnd) {
    Mpos = static_cast<DWORD>(update_LBstatus(hListBox, 'D', 2, minfo));
    if (MailFileChangedFor(hWnd, static_cast<long>(Mpos))) return;
    display_mail(Mpos);
    ShowReaderText();
    update_LBstatus(hListBox, 'R', 1, minfo);
}

void Undelete(HWND hWnd) {
    Mpos = static_cast<DWORD>(update_LBstatus(hListBox, 'R', -2, minfo));
    if (MailFileChangedFor(hWnd, static_cast<long>(Mpos))) return;
    display_mail(Mpos);
    ShowReaderText();
}

void ListSelection(HWND hWnd, LPARAM lParam) {
    if (HIWORD(lParam) != LBN_SELCHANGE) return;
    create_open_readwin(&Rwndclass);
    // The message keeps its mark while its text cannot be shown.
    if (MailFileChangedFor(hWnd, SelectedNumber())) {
        SetFocus(hListBox);
        return;
    }
    Mpos = static_cast<DWORD>(update_LBstatus(hListBox, 'R', 1, minfo));
    display_mail(Mpos);
    ShowReaderText();
    // The list keeps the keyboard, so that the arrow keys go on reading.
    SetFocus(hListBox);
}

void FolderFile(HWND hWnd) {
    lpfnFfldrProc = MakeProcInstance(FileFldrProc, ghInstance);
    DialogBox(ghInstance, "FOLDRFILES", hWnd, lpfnFfldrProc);
    FreeProcInstance(lpfnFfldrProc);
}

void ReverseSort(HWND hWnd) {
    int flipped = FlipSortDigit(&Sort);
    if (flipped <= 0) {
        NoFileBox(hWnd, flipped == 0 ? "Can not open the quill.sup file" : kSetupNotWritten);
        return;
    }
    RedisplayMailList(hListBox);
}

// The list switches between its two forms; the choice is kept in the setup
// file.
void EnvelopesCommand(HWND hWnd) {
    BOOL want = Envelopes ? FALSE : TRUE;
    int written = WriteEnvelopeChoice(want);
    if (written <= 0) {
        NoFileBox(hWnd, written == 0 ? "Can not open the quill.sup file" : kSetupNotWritten);
        return;
    }
    Envelopes = want ? 1 : 0;
    CheckMenuItem(GetMenu(hWnd), IDM_ENVELOPES, want ? MF_CHECKED : MF_UNCHECKED);
    ReshowMailList(hListBox);
}

void Save(HWND hWnd) {
    LRESULT sel = SendMessage(hListBox, LB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    char line[kListLineBuf];
    if (!FetchListLine(hListBox, sel, line)) return;
    long number = 0;
    size_t markAt = 0;
    if (!ParseListLine(line, number, markAt) || number < 1 || number >= MaxItems) return;

    lpfnFoldrProc = MakeProcInstance(FoldrProc, ghInstance);
    DialogBox(ghInstance, "A_FOLDERS", hWnd, lpfnFoldrProc);
    FreeProcInstance(lpfnFoldrProc);
    if (FFquit) return;

    // The table grows by one slot, so that every saved message keeps its own
    // folder name until Done.
    HGLOBAL grown = GlobalReAlloc(hMemFoldr, static_cast<size_t>(foldrptr + 2) * kFolderSlot,
                                  GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) {
        AlertBox(hWnd, "There is not enough memory to save another message");
        return;
    }
    hMemFoldr = grown;
    minfo[number].status = 4;
    minfo[number].folder = foldrptr;
    ++foldrptr;

    SendMessage(hListBox, LB_DELETESTRING, static_cast<WPARAM>(sel), 0);
    InsertListLine(hListBox, sel, static_cast<int32_t>(number), 'S');
    SendMessage(hListBox, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
}

bool SetupFileReadable() {
    crt::FILE *fp = crt::fopen(kSetupFile, "r");
    if (!fp) return false;
    crt::fclose(fp);
    return true;
}

void Done(HWND hWnd) {
    DoneHit = 1;
    if (NoFile == 0 && !CloseOutPutFile()) {
        // The script could not be finished (its box said why): everything
        // stays as it was, so that Done can be chosen again.
        DoneHit = 0;
        if (!SetupFileReadable())
            AlertBox(hWnd,
                     "The output file is not complete. Choose Done again when quill.sup is back");
        return;
    }
    GlobalFree(hMemInfo);
    GlobalFree(hMemFoldr);
    minfo = nullptr;
    folders = nullptr;
    readerText = std::string();
    DestroyWindow(hWnd);
}

}  // namespace

void KeptBox(HWND owner, const KeptScript &kept) {
    std::string text = "The earlier output file was kept as " + kept.name +
                       (kept.finished ? "; it is finished" : "; it is not finished");
    MessageBox(owner, text.c_str(), "Alert", MB_OK | MB_ICONASTERISK);
}

void KeepFailedBox(HWND owner) {
    NoFileBox(owner, "Can not keep the earlier output file, it is left as it was");
}

crt::FILE *StartOutput(HWND hWnd) {
    KeptScript kept;
    int keep = KeepEarlierScript(kept);
    if (keep < 0) {
        KeepFailedBox(hWnd);
        return nullptr;
    }
    if (keep > 0) KeptBox(hWnd, kept);
    return OpenOutPutFile();
}

int8_t ScanStatus(int number) {
    if (number < 0 || static_cast<std::size_t>(number) >= scanStatuses.size()) return 0;
    return scanStatuses[static_cast<std::size_t>(number)];
}

bool StatusesChangedSinceScan() {
    if (!minfo) return false;
    for (int i = 1; minfo[i].pos != 0; ++i) {
        if (minfo[i].status != ScanStatus(i)) return true;
    }
    return false;
}

void Rescan(HWND hWnd, LPCSTR cannotOpen) {
    int32_t result = Scan();
    if (result == -1)
        SendMessage(hWnd, WM_COMMAND, IDM_SETUP, 0);
    else if (result == -2)
        NoFileBox(hWnd, cannotOpen);
    else
        ShowMailFileCaption(hWnd);
}

void DoCommand(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
        case kListBoxId:
            ListSelection(hWnd, lParam);
            break;
        case IDM_READMAILFILE:
            ReadMailFile(hWnd);
            break;
        case IDM_DELETE:
            Delete(hWnd);
            break;
        case IDM_UNDELETE:
            Undelete(hWnd);
            break;
        case IDM_FORWARD:
            ForwardOrReply(hWnd, 'F');
            break;
        case IDM_REPLYALL:
            ForwardOrReply(hWnd, 'R');
            break;
        case IDM_REPLYSENDER:
            ForwardOrReply(hWnd, 'A');
            break;
        case IDM_COMPOSE:
            Compose();
            break;
        case IDM_SETUP:
            Setup(hWnd);
            break;
        case IDM_REVERSESORT:
            ReverseSort(hWnd);
            break;
        case IDM_ENVELOPES:
            EnvelopesCommand(hWnd);
            break;
        case IDM_FOLDERFILE:
            FolderFile(hWnd);
            break;
        case IDM_SAVECONFIG:
            SaveConfigCommand(hWnd);
            break;
        case IDM_ORIGCONFIG:
            OrigConfigCommand(hWnd);
            break;
        case IDM_SAVE:
            Save(hWnd);
            break;
        case IDM_DONE:
            Done(hWnd);
            break;
    }
}
