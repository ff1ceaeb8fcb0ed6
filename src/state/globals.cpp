/*
 * Gives the variables declared in state.h their storage and the values they hold until the program
 * fills them.
 */
#include "state/state.h"

HINSTANCE ghInstance = 0;
HWND hWnd = 0;
const char gszAppName[9] = "Penstand";
HWND hListBox = 0;
crt::FILE *ofp = nullptr;
HGLOBAL hMemInfo = 0;
mailinfo *minfo = nullptr;
DWORD items = 0;
HGLOBAL hMemFoldr = 0;
char *folders = nullptr;
int32_t foldrptr = 0;
int16_t NoFile = 0;
int16_t DoneHit = 0;
int16_t IsRead = 0;
int16_t IsSend = 0;
// All bits set lies above every possible message number.
DWORD Mpos = 0xFFFFFFFFu;
char keyword[20] = {};
int16_t Sort = 0;
int16_t FFquit = 0;
DLGPROC lpfnSetupProc = nullptr, lpfnFoldrProc = nullptr, lpfnFfldrProc = nullptr;
WNDCLASS Rwndclass = {}, Swndclass = {};
