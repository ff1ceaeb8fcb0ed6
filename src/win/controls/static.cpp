// STATIC: a label. Its text wraps at word boundaries to its width and is
// aligned left, centred or right (SS_LEFT, SS_CENTER, SS_RIGHT); it takes no
// input.
#include <algorithm>
#include <string_view>
#include <vector>

#include "common.h"
#include "textmodel.h"

namespace win {

namespace {

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_SETTEXT:
        case WM_ENABLE:
        case WM_SIZE: {
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            Invalidate(hwnd);
            return r;
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void PaintStatic(HWND hwnd, Painter &p, const RECT &client) {
    p.PushClip(client);
    // Windows and dialogs have the window colour behind their controls.
    Color back = Color::Window;
    p.Fill(client, back);
    DWORD align = GetWindowStyle(hwnd) & 0x0F;
    Color fg = IsWindowEnabled(hwnd) ? Color::WindowText : Color::GrayText;
    std::string text = WithoutMnemonics(WindowTextRef(hwnd));
    const size_t mark = MnemonicAt(WindowTextRef(hwnd));
    int width = client.right - client.left;
    // A left-aligned line wider than the control but not than the room to
    // its right runs on into that room instead of wrapping.
    RECT room = align == SS_LEFT && p.LabelsRunOn() ? LabelRoom(hwnd) : client;
    int y = client.top;
    size_t from = 0;
    while (from <= text.size() && y < client.bottom) {
        size_t eol = text.find('\n', from);
        if (eol == std::string::npos) eol = text.size();
        std::string_view line(text.data() + from, eol - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string_view> pieces{line};
        if (p.LabelWidth(line) > std::max(width, static_cast<int>(room.right - client.left)))
            pieces = WrapToWidth(p, line, width);
        for (std::string_view piece : pieces) {
            if (y >= client.bottom) break;
            while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
            int shown = p.LabelWidth(piece);
            int x = client.left;
            if (align == SS_CENTER) x += (width - shown) / 2;
            if (align == SS_RIGHT) x = client.right - shown;
            const size_t at = static_cast<size_t>(piece.data() - text.data());
            p.MnemonicLabel(
                std::max<int>(client.left, x), y, piece,
                mark >= at && mark < at + piece.size() ? mark - at : std::string_view::npos, fg,
                back, client, room);
            y += kCharHeight;
        }
        from = eol + 1;
    }
    p.PopClip();
}

}  // namespace

void RegisterStatic() {
    RegisterSystemClass("STATIC", StaticProc, PaintStatic);
}

}  // namespace win
