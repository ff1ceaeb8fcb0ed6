// The menu commands of the main window and the message list's selection.

#include "shell/commands.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "config/config.h"
#include "mailbox/mailbox.h"
#include "mailbox/mailcheck.h"
#include "mailbox/message.h"
#include "mailbox/mimetext.h"
#include "mailbox/statusline.h"
#include "script/mailcopy.h"
#include "script/script.h"
#include "script/scriptform.h"
#include "shell/find.h"
#include "shell/help.h"
#include "shell/shell.h"

namespace {

// Scan, and after a scan that worked, what depends on the file's messages
// starts again from them: the change check, Find's index, the copy's shape.
int32_t ScanMailFile() {
    DropCopyShape();
    int32_t result = Scan();
    if (result >= 0) {
        NoteMailFileScanned();
        ForgetFindIndex();
        BeginCopyShape(mailfile, msgmeta.back().fromOffset);
    }
    return result;
}

// A mark the user set in this run (a status other than the one the scan
// read), kept across a rescan by the identity of its message: its "From "
// line and Message-ID, as the host's script finds it.
struct Mark {
    int8_t status;
    int32_t folder;
};
using Marks = std::multimap<std::string, Mark>;

std::string Identity(int n) {
    const mailmeta &m = msgmeta[static_cast<std::size_t>(n)];
    std::string key(m.FromLine());
    key += '\n';
    key += m.MessageId();
    return key;
}

Marks MarksOfRun() {
    Marks marks;
    if (!minfo) return marks;
    for (int i = 1; minfo[i].pos != 0 && static_cast<std::size_t>(i) + 1 < msgmeta.size(); ++i) {
        if (minfo[i].status != ScanStatus(i))
            marks.emplace(Identity(i), Mark{minfo[i].status, minfo[i].folder});
    }
    return marks;
}

char MarkOf(int8_t status) {
    return status == 1 ? 'R' : status == 2 ? 'D' : status == 4 ? 'S' : ' ';
}

// After a scan that worked: each mark goes back to the message it was set
// on, found by its identity (messages of the same identity in their order
// in the file), and the list is made again with the marks, deleted lines
// at its end as Delete leaves them. Returns how many marks found no
// message.
std::size_t RestoreMarks(Marks &marks) {
    if (marks.empty()) return 0;
    bool restored = false;
    for (int i = 1; minfo[i].pos != 0 && !marks.empty(); ++i) {
        auto it = marks.find(Identity(i));
        if (it == marks.end()) continue;
        minfo[i].status = it->second.status;
        minfo[i].folder = it->second.folder;
        marks.erase(it);
        restored = true;
    }
    if (restored) {
        SendMessage(hListBox, LB_RESETCONTENT, 0, 0);
        UseListLineKeys(hListBox);
        const int32_t end = MaxItems;
        for (int deleted = 0; deleted < 2; ++deleted) {
            for (int32_t k = 1; k < end; ++k) {
                int32_t n = Sort == 0 ? end - k : k;
                if ((minfo[n].status == 2) == (deleted == 1))
                    InsertListLine(hListBox, -1, n, MarkOf(minfo[n].status));
            }
        }
    }
    return marks.size();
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

constexpr const char *kCannotOpenMailFile =
    "Can not open your mail file, execute the setup in the config menu";

// Scans the mail file again, keeping the marks of the run on the messages
// still in it, and says how many marks found no message.
int32_t ScanKeepingMarks(HWND hWnd) {
    Marks marks = MarksOfRun();
    int32_t result = ScanMailFile();
    if (result < 0) return result;
    if (std::size_t lost = RestoreMarks(marks); lost > 0)
        AlertBox(hWnd, "The mail file no longer holds " + std::to_string(lost) +
                           (lost == 1 ? " message you marked: its mark is gone"
                                      : " messages you marked: their marks are gone"));
    return result;
}

// Whether the setup file still names the mail file the last scan read, and
// the file is as the scan read it: then a rescan would change nothing.
bool MailFileAsScanned() {
    char named[kPathBuf];
    int16_t sort = 0, envelopes = 0;
    return ReadMailFileSetting(named, &sort, &envelopes) == 1 &&
           std::strcmp(named, mailfile) == 0 && MailFileUnchanged();
}

void ReadMailFile(HWND hWnd) {
    if (MessageBox(hWnd,
                   "Read the mail file again? The marks of the messages still in it are kept, "
                   "and the mail you sent stays in the output file",
                   "Alert", MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
        return;
    PlaceOutput(hWnd);
    int32_t result = ScanKeepingMarks(hWnd);
    if (result == -1)
        SendMessage(hWnd, WM_COMMAND, IDM_SETUP, 0);
    else if (result == -2)
        NoFileBox(hWnd, kCannotOpenMailFile);
    else
        ShowMailFileCaption(hWnd);
    StatusNote("The mail file was read again; the marks and the mail sent are kept");
}

void Setup(HWND hWnd) {
    lpfnSetupProc = MakeProcInstance(SetupProc, ghInstance);
    int accepted = DialogBox(ghInstance, "A_SETUP", hWnd, lpfnSetupProc);
    FreeProcInstance(lpfnSetupProc);
    // Cancelled: everything stays as it was.
    if (accepted != 1) return;
    // The list and its marks stay where the mail file is the one read.
    if (!MailFileAsScanned()) {
        int32_t result = ScanKeepingMarks(hWnd);
        if (result == -2)
            NoFileBox(hWnd, kCannotOpenMailFile);
        else if (result >= 0)
            ShowMailFileCaption(hWnd);
    }
    PlaceOutput(hWnd);
    StatusNote(ofp ? "Setup done: the script is in its output folder" : "Setup done: no script");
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

// The addresses of a header value, decoded, as the compose fields show
// them; those whose address proper is in `seen` are left out, and the rest
// added to it.
std::vector<std::string> HeaderAddresses(const std::string &value, std::vector<std::string> &seen) {
    std::vector<std::string> shown;
    std::vector<MailAddress> addresses;
    std::string bad;
    ParseAddresses(mimetext::HeaderText(value), addresses, bad);
    for (const MailAddress &a : addresses) {
        std::string key = a.spec;
        for (char &c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (a.spec.empty() || std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        shown.push_back(a.written);
    }
    return shown;
}

std::string Joined(const std::vector<std::string> &list) {
    std::string text;
    for (const std::string &item : list) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Whom a reply goes to and its subject, as the host's mail makes them: a
// reply to the sender goes to the From address alone, a reply to all to
// the sender and every To recipient, with the Cc recipients as its CC
// (where the message has no From header, the sender of its "From " line);
// the subject is the message's with "Re: " before it, unless it has one.
void ShowReplyHeaders(int number, const MessageParts &parts, bool all) {
    std::vector<std::string> seen;
    std::vector<std::string> to = HeaderAddresses(parts.from, seen);
    if (to.empty() && static_cast<std::size_t>(number) < msgmeta.size()) {
        std::string_view line = msgmeta[static_cast<std::size_t>(number)].FromLine();
        if (line.starts_with("From ")) line.remove_prefix(5);
        to.emplace_back(line.substr(0, line.find(' ')));
    }
    std::string cc;
    if (all) {
        for (std::string &a : HeaderAddresses(parts.to, seen)) to.push_back(std::move(a));
        cc = Joined(HeaderAddresses(parts.cc, seen));
    }
    std::string subject = mimetext::HeaderText(parts.subject);
    if (!subject.empty() && strncasecmp(subject.c_str(), "Re:", 3) != 0) subject = "Re: " + subject;
    std::string toText = Joined(to);
    SendMessage(hSndTo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(toText.c_str()));
    SendMessage(hSndCC, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cc.c_str()));
    SendMessage(hSndSub, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(subject.c_str()));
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
    // Only the headers are taken from the parts.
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
    ShowReplyHeaders(static_cast<int>(Mpos), parts, mode == 'R');
    DecodedTextOf(Mpos, true, decoded);
    std::string quoted = QuotedForReply(decoded);
    std::string().swap(decoded);
    SendMessage(hSndEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(quoted.c_str()));
}

// The selected message's number and status, or false when no line is
// selected or it names no listed message.
bool SelectedEntry(long &number) {
    number = SelectedNumber();
    return number >= 1 && number < MaxItems && minfo;
}

void Delete(HWND hWnd) {
    long was = SelectedNumber();
    Mpos = static_cast<DWORD>(update_LBstatus(hListBox, 'D', 2, minfo));
    if (was >= 1 && was < MaxItems)
        StatusNote("Message " + std::to_string(was) + " marked deleted");
    if (MailFileChangedFor(hWnd, static_cast<long>(Mpos))) return;
    display_mail(Mpos);
    ShowReaderText();
    if (MarkOnSelect) update_LBstatus(hListBox, 'R', 1, minfo);
    StatusRefresh();
}

void Undelete(HWND hWnd) {
    Mpos = static_cast<DWORD>(update_LBstatus(hListBox, 'R', -2, minfo));
    if (Mpos != 0) StatusNote("Message " + std::to_string(Mpos) + " is read, not deleted");
    if (MailFileChangedFor(hWnd, static_cast<long>(Mpos))) return;
    display_mail(Mpos);
    ShowReaderText();
}

// Del and d: Delete, or Undelete a message that is marked deleted.
void DeleteToggle(HWND hWnd) {
    long number = 0;
    if (SelectedEntry(number) && minfo[number].status == 2)
        Undelete(hWnd);
    else
        Delete(hWnd);
}

void MarkRead() {
    long number = 0;
    if (!SelectedEntry(number)) return;
    if (minfo[number].status == 2 || minfo[number].status == 4) {
        StatusNote("Message " + std::to_string(number) + " keeps its mark");
        return;
    }
    update_LBstatus(hListBox, 'R', 1, minfo);
    StatusNote("Message " + std::to_string(number) + " marked read");
}

// A read message becomes unread again; Done then writes nothing for it.
// A deleted message, or one to be saved, keeps its mark: Undelete, or the
// folder, come first.
void MarkUnread() {
    long number = 0;
    if (!SelectedEntry(number)) return;
    if (minfo[number].status != 1) {
        StatusNote(minfo[number].status == 0
                       ? "Message " + std::to_string(number) + " is unread"
                       : "Message " + std::to_string(number) + " keeps its mark");
        return;
    }
    update_LBstatus(hListBox, ' ', 0, minfo);
    StatusNote("Message " + std::to_string(number) + " marked unread");
}

void ListSelection(HWND hWnd, LPARAM lParam) {
    if (HIWORD(lParam) != LBN_SELCHANGE) return;
    ShowSelection(hWnd, MarkOnSelect != 0);
}

// Enter in the list: the reader shows the selected message and takes the
// keyboard, so that the arrows scroll it.
void OpenSelection(HWND hWnd) {
    if (SelectedNumber() < 0) return;
    ShowSelection(hWnd, MarkOnSelect != 0);
    if (IsRead) SetFocus(hRdEdit);
}

// Space in the list: the reader's next page; at the message's end, or with
// no reader open, the next message.
void PageOrNext(HWND hWnd) {
    if (!IsRead) {
        if (SelectedNumber() >= 0) ShowSelection(hWnd, MarkOnSelect != 0);
        return;
    }
    LRESULT top = SendMessage(hRdEdit, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessage(hRdEdit, WM_VSCROLL, SB_PAGEDOWN, 0);
    if (SendMessage(hRdEdit, EM_GETFIRSTVISIBLELINE, 0, 0) == top)
        SendMessage(hListBox, WM_KEYDOWN, VK_DOWN, 0);
}

void MarkOnSelectCommand(HWND hWnd) {
    BOOL want = MarkOnSelect ? FALSE : TRUE;
    int written = WriteListChoices(Envelopes ? TRUE : FALSE, want);
    if (written <= 0) {
        NoFileBox(hWnd, written == 0 ? "Can not open the quill.sup file" : kSetupNotWritten);
        return;
    }
    MarkOnSelect = want ? 1 : 0;
    CheckMenuItem(GetMenu(hWnd), IDM_MARKONSELECT, want ? MF_CHECKED : MF_UNCHECKED);
    StatusNote(want ? "Selecting a message marks it read"
                    : "Selecting a message shows it without marking it read");
}

void FolderFile(HWND hWnd) {
    lpfnFfldrProc = MakeProcInstance(FileFldrProc, ghInstance);
    DialogBox(ghInstance, "FOLDRFILES", hWnd, lpfnFfldrProc);
    FreeProcInstance(lpfnFfldrProc);
}

// The box for a change of the setup file's SORT line that did not happen.
void SortLineNotChangedBox(HWND hWnd, int result) {
    if (result == -2)
        AlertBox(hWnd, kNoSortLine);
    else
        SetupNotRewrittenBox(hWnd, result);
}

void ReverseSort(HWND hWnd) {
    int flipped = FlipSortDigit(&Sort);
    if (flipped <= 0) {
        SortLineNotChangedBox(hWnd, flipped);
        return;
    }
    RedisplayMailList(hListBox);
    StatusNote(Sort ? "The list is oldest first" : "The list is newest first");
}

// The list switches between its two forms; the choice is kept in the setup
// file.
void EnvelopesCommand(HWND hWnd) {
    BOOL want = Envelopes ? FALSE : TRUE;
    int written = WriteListChoices(want, MarkOnSelect ? TRUE : FALSE);
    if (written <= 0) {
        SortLineNotChangedBox(hWnd, written);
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
    StatusNote(std::string("Saved into ") +
               (folders + static_cast<size_t>(foldrptr - 1) * kFolderSlot));
}

bool SetupFileReadable() {
    crt::FILE *fp = crt::fopen(kSetupFile, "r");
    if (!fp) return false;
    crt::fclose(fp);
    return true;
}

void Done(HWND hWnd) {
    if (ComposeHoldsText() && !QuitLosingUnsentMail(hWnd)) return;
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

bool StatusesChangedSinceScan() {
    if (!minfo) return false;
    for (int i = 1; minfo[i].pos != 0; ++i) {
        if (minfo[i].status != ScanStatus(i)) return true;
    }
    return false;
}

void ShowSelection(HWND hWnd, bool mark) {
    create_open_readwin(&Rwndclass);
    // The message keeps its mark while its text cannot be shown.
    if (MailFileChangedFor(hWnd, SelectedNumber())) {
        SetFocus(hListBox);
        return;
    }
    if (mark) {
        Mpos = static_cast<DWORD>(update_LBstatus(hListBox, 'R', 1, minfo));
    } else {
        long number = SelectedNumber();
        Mpos = static_cast<DWORD>(number >= 1 && number < MaxItems ? number : 0);
    }
    display_mail(Mpos);
    ShowReaderText();
    // The list keeps the keyboard, so that the arrow keys go on reading.
    SetFocus(hListBox);
    StatusRefresh();
}

long SelectedNumber() {
    LRESULT sel = SendMessage(hListBox, LB_GETCURSEL, 0, 0);
    if (sel < 0) return -1;
    char line[kListLineBuf];
    if (!FetchListLine(hListBox, sel, line)) return -1;
    long number = 0;
    size_t markAt = 0;
    return ParseListLine(line, number, markAt) ? number : -1;
}

void Rescan(HWND hWnd, LPCSTR cannotOpen) {
    int32_t result = ScanMailFile();
    // A box of the scan may have seen the run end.
    if (!IsWindow(hWnd)) return;
    StatusRefresh();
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
        case IDM_MARKREAD:
            MarkRead();
            break;
        case IDM_MARKUNREAD:
            MarkUnread();
            break;
        case IDM_MARKONSELECT:
            MarkOnSelectCommand(hWnd);
            break;
        case IDM_FIND:
            FindCommand(hWnd);
            break;
        case IDM_FINDNEXT:
            FindAgain(hWnd, true);
            break;
        case IDM_FINDPREV:
            FindAgain(hWnd, false);
            break;
        case IDM_GOTO:
            GoToCommand(hWnd);
            break;
        case IDM_HELPKEYS:
            OpenHelp();
            break;
        case IDM_ABOUT:
            AboutBox(hWnd);
            break;
        case IDK_OPEN:
            OpenSelection(hWnd);
            break;
        case IDK_DELTOGGLE:
            DeleteToggle(hWnd);
            break;
        case IDK_DOWN:
            SendMessage(hListBox, WM_KEYDOWN, VK_DOWN, 0);
            break;
        case IDK_UP:
            SendMessage(hListBox, WM_KEYDOWN, VK_UP, 0);
            break;
        case IDK_PAGE:
            PageOrNext(hWnd);
            break;
        case IDK_CLOSE:
            SendMessage(hWnd, WM_CLOSE, 0, 0);
            break;
        case IDK_VIEW:
            if (IsRead) SwitchReaderView();
            break;
    }
}
