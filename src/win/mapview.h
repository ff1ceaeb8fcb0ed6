// Read-only windows of a file mapped into memory, for streams that read
// large files without copying them through a buffer.
//
// A window stays safe to read when the file is cut short under it: the
// pages that the file no longer has read as zero bytes, and the window says
// it was lost, instead of the process being killed by SIGBUS.
#pragma once

#include <cstddef>

namespace crt {

struct MappedWindow;

// The size that window offsets are a multiple of.
size_t MapPageSize();

// Maps length bytes of the file at offset (a multiple of MapPageSize()),
// which the file must hold. Returns null when the window cannot be had; the
// caller then reads the file instead.
MappedWindow *MapWindow(int fd, long long offset, size_t length);
const char *WindowData(const MappedWindow *w);
// Whether the file lost bytes under the window while it was mapped.
bool WindowLost(const MappedWindow *w);
// Lets a window go.
void UnmapWindow(MappedWindow *w);

// The same on a thread of the process's own, so that a reader going through
// a large file does not wait while the kernel sets up the page tables of its
// next window or tears down those of its last one.
struct WindowRequest;
// Asks for MapWindow(fd, offset, length) and returns at once; the
// descriptor must stay open until the request is taken back. Null when no
// such thread can be had.
WindowRequest *MapWindowAhead(int fd, long long offset, size_t length);
// Waits for the window asked for and returns it (null when it could not be
// had); the request is then gone.
MappedWindow *TakeWindow(WindowRequest *r);
// Lets a window go on that thread, or at once where there is none. Its
// bytes are not to be read after the call.
void UnmapWindowLater(MappedWindow *w);

}  // namespace crt
