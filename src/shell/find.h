// Finding a message by a text in its sender and subject, or in its whole
// text, and going to a message by its number. A message found is selected
// and shown in the reader; it is not marked read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/windows.h"

// The Find dialog, then the first message from the selected one on that
// holds its text.
void FindCommand(HWND hWnd);
// The next (forward) or previous message that holds the last text found,
// going round the list's end with a word in the status line; the dialog
// when nothing was looked for yet.
void FindAgain(HWND hWnd, bool forward);
// The Go to dialog, then that message.
void GoToCommand(HWND hWnd);
// Selects message `number` and shows it, or says that there is none.
void GoToMessage(HWND hWnd, long number);
// The scan changed the messages: the index of senders and subjects is made
// again at the next find.
void ForgetFindIndex();

// Which messages hold `lowered` (a lowercased text): entry n of found for
// message n. In the senders and subjects (the index, made at the first call
// after a scan), or in the messages' whole text as the mail file holds it,
// read kFindPiece bytes at a time; after each piece `going` hears how far
// the search is (percent) and stops it by returning false, which the result
// then is.
constexpr size_t kFindPiece = size_t{4} << 20;
bool MessagesHolding(const std::string &lowered, bool wholeText, std::vector<bool> &found,
                     const std::function<bool(int)> &going = {});

BOOL FindProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GoToProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
