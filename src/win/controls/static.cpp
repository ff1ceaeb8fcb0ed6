// STATIC: a label. Its text wraps at word boundaries to its width and is
// aligned left, centred or right (SS_LEFT, SS_CENTER, SS_RIGHT); it takes no
// input.
#include <algorithm>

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
    size_t columns =
        static_cast<size_t>(std::max(1, static_cast<int>(client.right - client.left) / kCharWidth));
    int y = client.top;
    size_t from = 0;
    while (from <= text.size() && y < client.bottom) {
        size_t eol = text.find('\n', from);
        if (eol == std::string::npos) eol = text.size();
        std::string_view line(text.data() + from, eol - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (auto [offset, length] : WrapPieces(line, columns)) {
            if (y >= client.bottom) break;
            std::string_view piece = line.substr(offset, length);
            while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
            int width = static_cast<int>(Columns(piece)) * kCharWidth;
            int x = client.left;
            if (align == SS_CENTER) x += (client.right - client.left - width) / 2;
            if (align == SS_RIGHT) x = client.right - width;
            DrawTextLine(p, std::max<int>(client.left, x), y, piece, fg, back, client);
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
