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

}  // namespace crt
