// Messages: the queue, SendMessage and PostMessage, GetMessage (which asks
// the front end for input when the queue is empty and hands each event to
// input.cpp), TranslateMessage, DispatchMessage, modal loops and the
// program's end.
//
// Sections: the front end and the end; the queue; the modal loop; the API.

#include <csignal>
#include <deque>

#include "core.h"
#include "frontend.h"

namespace win {

namespace {

std::deque<MSG> g_queue;
bool g_quit = false;
int g_quitCode = 0;
FrontEnd *g_fe = nullptr;
bool g_ending = false;
volatile std::sig_atomic_t g_endRequested = 0;

}  // namespace

// ------------------------------------------------- the front end and the end

void SetFrontEnd(FrontEnd *fe) {
    g_fe = fe;
}
FrontEnd *GetFrontEnd() {
    return g_fe;
}
bool Ending() {
    return g_ending;
}
void RequestEnd() {
    g_endRequested = 1;
}
bool EndRequested() {
    return g_endRequested != 0;
}

// ------------------------------------------------------------------ the queue

bool NextMessage(MSG &m, bool modal) {
    for (;;) {
        if (modal && (g_ending || g_quit)) return false;
        if (!g_queue.empty()) {
            m = g_queue.front();
            g_queue.pop_front();
            return true;
        }
        if (g_quit || g_ending) {
            m = MSG{};
            m.message = WM_QUIT;
            m.wParam = static_cast<WPARAM>(g_quitCode);
            return false;
        }
        if (g_endRequested) {
            g_ending = true;
            continue;
        }
        InputEvent ev;
        if (!g_fe || !g_fe->NextEvent(ev)) {
            g_ending = true;
            continue;
        }
        HandleEvent(ev);
        // Back to the loop after every event, so that a modal loop sees at
        // once that its dialog has ended; input waits until it has.
        if (g_queue.empty()) {
            m = MSG{};
            m.message = WM_NULL;
            return true;
        }
    }
}

// ------------------------------------------------------------- the modal loop

bool RunModal(HWND dlg, HWND owner) {
    HWND ownerTop = TopLevelOf(owner);
    bool reenable = ownerTop && IsWindowEnabled(ownerTop);
    if (ownerTop) EnableWindow(ownerTop, FALSE);
    if (W(dlg) && !W(dlg)->visible && !W(dlg)->dlgEnded) ShowWindow(dlg, SW_SHOW);
    while (W(dlg) && !W(dlg)->dlgEnded) {
        MSG m;
        if (!NextMessage(m, true)) break;
        if (W(dlg) && DialogKey(dlg, m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (reenable && W(ownerTop)) EnableWindow(ownerTop, TRUE);
    return reenable;
}

void ResetMessagesForTests() {
    g_queue.clear();
    g_quit = false;
    g_quitCode = 0;
    g_ending = false;
    g_endRequested = 0;
    ResetInputForTests();
}

}  // namespace win

// -------------------------------------------------------------------- the API

using namespace win;

BOOL GetMessage(LPMSG msg, HWND, UINT, UINT) {
    MSG m;
    bool ok = NextMessage(m, false);
    if (msg) *msg = m;
    return ok ? TRUE : FALSE;
}

// With the queue empty, PeekMessage asks the front end for input that is
// there already, as the platform's yields to input.
BOOL PeekMessage(LPMSG msg, HWND, UINT, UINT, UINT remove) {
    if (g_queue.empty() && g_fe && !g_ending && !g_quit) {
        InputEvent ev;
        if (g_fe->PollEvent(ev)) HandleEvent(ev);
    }
    if (g_queue.empty()) return FALSE;
    if (msg) *msg = g_queue.front();
    if (remove & PM_REMOVE) g_queue.pop_front();
    return TRUE;
}

BOOL TranslateMessage(const MSG *m) {
    if (!m || m->message != WM_KEYDOWN) return FALSE;
    int c = -1;
    WPARAM vk = m->wParam;
    if (vk == VK_RETURN)
        c = '\r';
    else if (vk == VK_BACK)
        c = 8;
    else if (vk == VK_TAB)
        c = '\t';
    else if (vk == VK_ESCAPE)
        c = 27;
    else if (GetKeyState(VK_CONTROL) < 0 && vk >= 'A' && vk <= 'Z')
        c = static_cast<int>(vk - 'A' + 1);
    if (c < 0) return FALSE;
    MSG ch = *m;
    ch.message = WM_CHAR;
    ch.wParam = static_cast<WPARAM>(c);
    g_queue.push_front(ch);
    return TRUE;
}

LRESULT DispatchMessage(const MSG *m) {
    if (!m || !W(m->hwnd)) return 0;
    return SendMessage(m->hwnd, m->message, m->wParam, m->lParam);
}

BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    MSG m{};
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    g_queue.push_back(m);
    return TRUE;
}

WNDPROC SubclassWindow(HWND h, WNDPROC proc) {
    Wnd *w = W(h);
    if (!w || !proc) return nullptr;
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return proc && W(h) ? proc(h, msg, wp, lp) : 0;
}

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Wnd *w = W(h);
    if (!w || !w->proc) return 0;
    return w->proc(h, msg, wp, lp);
}

void PostQuitMessage(int code) {
    g_quit = true;
    g_quitCode = code;
}
