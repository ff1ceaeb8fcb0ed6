// The Windows interface the application is written against.
//
// Sections: types; message numbers; styles and flags; window functions;
// message loop; dialogs and message boxes; global memory; resources and
// miscellany.
//
// Handles and UINT are 16 bits wide, LONG and DWORD 32 bits. WPARAM and
// LPARAM are as wide as an address, because the application passes string
// and buffer addresses in them; LOWORD, HIWORD and MAKELONG keep their 16-bit
// meaning. 0 is never a valid handle, and freed handles are reused.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- types

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint16_t UINT;
typedef int32_t LONG;
typedef uint32_t DWORD;
typedef int16_t BOOL;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef void *LPVOID;

typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef LONG LRESULT;

typedef WORD HANDLE;
typedef WORD HWND;
typedef WORD HINSTANCE;
typedef WORD HMENU;
typedef WORD HICON;
typedef WORD HCURSOR;
typedef WORD HBRUSH;
typedef WORD HGDIOBJ;
typedef WORD HGLOBAL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

#define LOWORD(l) ((WORD)((uintptr_t)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((uintptr_t)(l) >> 16) & 0xFFFF))
#define MAKELONG(lo, hi) ((LONG)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))

struct POINT {
    int x;
    int y;
};

struct RECT {
    int left;
    int top;
    int right;
    int bottom;
};
typedef RECT *LPRECT;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG *LPMSG;

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
};

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*FARPROC)();

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// ------------------------------------------------------- message numbers

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
// Sent to every top-level window when the screen's size has changed, before
// the layer moves the windows that no longer fit onto it; lParam holds the
// new width in its low word and the height in its high word.
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_MOUSEWHEEL 0x020A
#define WM_USER 0x0400

// WM_SYSCOMMAND codes
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// Edit control messages
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_LINESCROLL (WM_USER + 6)
#define EM_GETLINECOUNT (WM_USER + 10)
#define EM_LINEINDEX (WM_USER + 11)
#define EM_LINELENGTH (WM_USER + 17)
#define EM_REPLACESEL (WM_USER + 18)
#define EM_GETLINE (WM_USER + 20)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_LINEFROMCHAR (WM_USER + 25)
#define EM_GETFIRSTVISIBLELINE (WM_USER + 30)
#define EM_SETREADONLY (WM_USER + 31)
// This layer's own: the number of whole lines the control shows, as the
// screen showed them at its last paint.
#define EM_GETLINESSHOWN (WM_USER + 41)
// This layer's own: WM_SETTEXT from a std::string (lParam) whose bytes a
// multi-line control takes over without a copy, leaving it empty; as with
// WM_SETTEXT, the text ends at its first NUL byte.
#define EM_TAKETEXT (WM_USER + 40)

// Scroll codes: the low word of wParam of WM_VSCROLL and WM_HSCROLL
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7

// Edit control notifications
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300

// List box messages
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_SETTOPINDEX (WM_USER + 24)
// This layer's own: the number of whole lines the list shows, as the screen
// showed them at its last paint.
#define LB_GETLINESSHOWN (WM_USER + 54)
// This layer's own: a line given by a key (lParam) in place of its text,
// inserted as LB_INSERTSTRING inserts (before wParam; -1: at the end); its
// text is made when it is first needed (shown, fetched or compared), by the
// function that LB_SETKEYSOURCE gave the list, and kept.
#define LB_INSERTKEY (WM_USER + 50)
// This layer's own: lParam is the ListKeySource that makes the texts of the
// lines inserted by their keys.
#define LB_SETKEYSOURCE (WM_USER + 51)
// This layer's own: reverses the order of all lines, in time linear in
// their number; lines keep their keys and texts, and no line is selected.
#define LB_REVERSE (WM_USER + 52)
// This layer's own: lParam is a ListKeyMap; every line inserted by its key
// takes the key the map gives for its key, and its text is made again from
// it when it is next needed. Order and selection stay.
#define LB_MAPKEYS (WM_USER + 53)
// This layer's own: the key of line wParam into the ListKey lParam points
// to, without making the line's text: LB_OKAY, or LB_ERR for a line put in
// as text.
#define LB_GETKEY (WM_USER + 56)
// A line's key: 64 bits, as LB_INSERTKEY's lParam carries them.
typedef std::uint64_t ListKey;
// Writes the text of the line of key into out (max bytes, 1,024), without a
// zero byte; returns its length.
typedef std::size_t (*ListKeySource)(ListKey key, char *out, std::size_t max);
typedef ListKey (*ListKeyMap)(ListKey key);
// This layer's own: lParam is a ListEmphasis that says which lines the list
// draws in bold (a terminal: bright); 0 for none.
#define LB_SETEMPHASIS (WM_USER + 55)
typedef bool (*ListEmphasis)(const char *line, std::size_t length);
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

// List box notifications
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

// Combo box messages
#define CB_GETEDITSEL (WM_USER + 0)
#define CB_LIMITTEXT (WM_USER + 1)
#define CB_SETEDITSEL (WM_USER + 2)
#define CB_ADDSTRING (WM_USER + 3)
#define CB_DELETESTRING (WM_USER + 4)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_FINDSTRING (WM_USER + 12)
#define CB_SELECTSTRING (WM_USER + 13)
#define CB_SETCURSEL (WM_USER + 14)
#define CB_SHOWDROPDOWN (WM_USER + 15)
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// Combo box notifications
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_EDITCHANGE 5
#define CBN_DROPDOWN 7

// Button notifications
#define BN_CLICKED 0

// WM_GETDLGCODE results
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// ----------------------------------------------------- styles and flags

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L

#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_HASSTRINGS 0x0040L
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L

#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L

#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_PARENTDC 0x0080

#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L

#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ICONHAND 0x0010
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_TYPEMASK 0x000F
#define MB_ICONMASK 0x00F0

#define IDOK 1
#define IDCANCEL 2

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CYMENU 15
#define SM_CXFRAME 32
#define SM_CYFRAME 33

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define BLACK_BRUSH 4

// Virtual key codes delivered with WM_KEYDOWN and WM_SYSKEYDOWN.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F6 0x75
#define VK_F10 0x79

// -------------------------------------------------------- window functions

BOOL RegisterClass(const WNDCLASS *lpWndClass);
BOOL UnregisterClass(LPCSTR lpszClassName, HINSTANCE hInstance);
HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance,
                  LPVOID lpCreateParams);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int nCmdShow);
void UpdateWindow(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
void GetWindowRect(HWND hwnd, LPRECT lprc);
void GetClientRect(HWND hwnd, LPRECT lprc);
// Counts one row of menu bar, as the platform does, however wide the bar.
void AdjustWindowRect(LPRECT lprc, DWORD dwStyle, BOOL bMenu);
// The height of the menu bar hmenu in a window whose client area is width
// pixels wide: one row, or more where its entries do not fit in one row
// and the bar wraps. (The platform has no call for it: a program learns it
// from GetClientRect once its window stands; this tells it beforehand.)
int MenuBarHeight(HMENU hmenu, int width);
void SetWindowText(HWND hwnd, LPCSTR lpsz);
int GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax);
int GetWindowTextLength(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
int GetSystemMetrics(int nIndex);
BOOL EnableWindow(HWND hwnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsIconic(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
int GetDlgCtrlID(HWND hwnd);
// GWL_STYLE gives the window's style; any other index gives 0.
#define GWL_STYLE (-16)
LONG GetWindowLong(HWND hwnd, int index);
// GWL_STYLE sets the window's style (a control shows the new one from its
// next paint) and returns the old; any other index does nothing and gives 0.
LONG SetWindowLong(HWND hwnd, int index, LONG value);
int GetClassName(HWND hwnd, LPSTR lpszClassName, int cchClassName);
void InvalidateRect(HWND hwnd, const RECT *lprc, BOOL bErase);
// Negative (the high bit set) while the key is down, for VK_SHIFT,
// VK_CONTROL and VK_MENU during the input event being handled.
int16_t GetKeyState(int nVirtKey);
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
void ScreenToClient(HWND hwnd, POINT *ppt);
void ClientToScreen(HWND hwnd, POINT *ppt);

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
// Children and top-level windows are ordered from the top of the z-order down.
HWND GetWindow(HWND hwnd, UINT uCmd);
HWND GetTopWindow(HWND hwnd);

// ----------------------------------------------------------- message loop

BOOL GetMessage(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessage(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemove);
#define PM_NOREMOVE 0
#define PM_REMOVE 1
BOOL TranslateMessage(const MSG *lpMsg);
LRESULT DispatchMessage(const MSG *lpMsg);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
// Gives the window a new window procedure and returns the one it had, which
// the new one passes on to with CallWindowProc what it does not handle.
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// -------------------------------------------- dialogs and message boxes

// A procedure instance is the procedure itself: MakeProcInstance gives back
// the procedure it is given, of the same type, so that no procedure is ever
// called through a pointer of another type.
template <class Proc>
inline Proc MakeProcInstance(Proc proc, HINSTANCE) {
    return proc;
}
template <class Proc>
inline void FreeProcInstance(Proc) {}

int DialogBox(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc);
void EndDialog(HWND hwndDlg, int nResult);
HWND GetDlgItem(HWND hwndDlg, int nIDDlgItem);
int GetDlgItemText(HWND hwndDlg, int nIDDlgItem, LPSTR lpsz, int cbMax);
void SetDlgItemText(HWND hwndDlg, int nIDDlgItem, LPCSTR lpsz);
LRESULT SendDlgItemMessage(HWND hwndDlg, int nIDDlgItem, UINT msg, WPARAM wParam, LPARAM lParam);
int MessageBox(HWND hwndOwner, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle);

// ---------------------------------------------------------- global memory

// A block's address stays the same for its whole life, also while it grows:
// the address space is reserved when the block is allocated and committed as
// the block grows. A block has no 64 KB limit: its size, as in Win32, is
// as wide as an address, so that a block may hold more than 4 GB.
HGLOBAL GlobalAlloc(UINT fuAlloc, std::size_t cbAlloc);
HGLOBAL GlobalReAlloc(HGLOBAL hglb, std::size_t cbNewSize, UINT fuAlloc);
void *GlobalLock(HGLOBAL hglb);
BOOL GlobalUnlock(HGLOBAL hglb);
HGLOBAL GlobalFree(HGLOBAL hglb);
std::size_t GlobalSize(HGLOBAL hglb);

// ---------------------------------------------- resources and miscellany

HICON LoadIcon(HINSTANCE hinst, LPCSTR pszIcon);
HCURSOR LoadCursor(HINSTANCE hinst, LPCSTR pszCursor);
HGDIOBJ GetStockObject(int fnObject);
HMENU LoadMenu(HINSTANCE hinst, LPCSTR lpszMenuName);
HMENU GetMenu(HWND hwnd);
// Menu item states, found by command id.
#define MF_BYCOMMAND 0x0000
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
// Sets or clears an item's check mark; returns its previous state
// (MF_CHECKED or MF_UNCHECKED), or -1 when the menu has no such item.
DWORD CheckMenuItem(HMENU hmenu, UINT uIDCheckItem, UINT uCheck);
// The item's state: MF_CHECKED or MF_UNCHECKED, or -1 when there is none.
UINT GetMenuState(HMENU hmenu, UINT uId, UINT uFlags);

// Formats as sprintf does, for the conversions %d %u %ld %lu %x %lx %c %s
// with flags, width and precision; at most 1024 characters are written.
int wsprintf(LPSTR lpszOut, LPCSTR lpszFormat, ...);
