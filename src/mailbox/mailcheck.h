// Whether the mail file is still the one the last scan read. The scan's
// view of the file is noted after each scan that worked; a message's text
// is taken from the file only while the file still holds that message
// where the scan found it.
#pragma once

#include "win/windows.h"

// The scan calls these around its reading of the open mail file fd: the
// file's digest is taken on a thread of its own meanwhile, so that the list
// does not wait for a second reading of a file of gigabytes. End waits for
// it (the scan then closes fd).
void BeginScanDigest(int fd);
void EndScanDigest();

// Notes the mail file as it is now; called right after a scan that worked.
// The digest taken beside the scan stands for its bytes where the file is
// the one the scan opened and of the size it had then.
void NoteMailFileScanned();

// True when the mail file is gone, shorter than the scan saw it, written
// to (or another file put in its place) with other bytes anywhere in those
// the scan read (a rewrite that keeps every message's size included), or
// no longer holds message `number` (0 for the text above the first message)
// where the scan found it. False before any scan has worked: no text has
// been read that could have changed.
bool MailFileChanged(DWORD number);

// True when a scan has worked and the mail file is the same file, of the
// same size and modification time, as then: the bytes the scan read.
bool MailFileUnchanged();
