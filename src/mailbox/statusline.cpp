#include "mailbox/statusline.h"

#include "config/config.h"
#include "mailbox/mailbox.h"
#include "state/state.h"

namespace {

HWND hStatus = 0;
std::string lastNote;
int mailsSent = 0;

constexpr int kStatusLineId = IDC_MAIN_STATUS;

}  // namespace

void CreateStatusLine(HWND main) {
    hStatus =
        CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 0, kStatusLineHeight,
                     main, static_cast<HMENU>(kStatusLineId), ghInstance, nullptr);
    lastNote.clear();
    mailsSent = 0;
    PlaceStatusLine(main);
}

void PlaceStatusLine(HWND main) {
    if (!hStatus || !IsWindow(hStatus)) return;
    RECT c{};
    GetClientRect(main, &c);
    MoveWindow(hStatus, 0, c.bottom - kStatusLineHeight, c.right, kStatusLineHeight, TRUE);
}

std::string StatusLineText() {
    long messages = 0, unread = 0, deleted = 0, saved = 0;
    if (minfo) {
        for (int32_t i = 1; i < MaxItems; ++i) {
            ++messages;
            switch (minfo[i].status) {
                case 0:
                    ++unread;
                    break;
                case 2:
                    ++deleted;
                    break;
                case 4:
                    ++saved;
                    break;
            }
        }
    }
    // The counts that are not 0, so that the line leaves room for the note.
    std::string text = std::to_string(messages) + (messages == 1 ? " message  " : " messages  ") +
                       std::to_string(unread) + " unread";
    if (deleted) text += "  " + std::to_string(deleted) + " deleted";
    if (saved) text += "  " + std::to_string(saved) + " to save";
    if (mailsSent) text += "  " + std::to_string(mailsSent) + " sent";
    if (!lastNote.empty()) text += "  | " + lastNote;
    return text;
}

void StatusRefresh() {
    if (hStatus && IsWindow(hStatus)) SetWindowText(hStatus, StatusLineText().c_str());
}

void StatusNote(const std::string &what) {
    lastNote = what;
    StatusRefresh();
}

void NoteMailSent(const std::string &what) {
    ++mailsSent;
    StatusNote(what);
}
