// The shape of the mail file as the scan read it (CopyShape: its size, cksum
// and "From " lines), which the finished script's check needs, taken on a
// thread of its own right after the scan, while the list is on the screen:
// Done then writes the script without reading the mail file again, and the
// list does not wait for the cksum of a file of gigabytes.
#pragma once

#include <optional>

#include "script/hostblock.h"

// Starts taking the shape of the first `size` bytes of the file at `path`
// (the bytes the scan listed); one taken or being taken before is dropped.
void BeginCopyShape(const char *path, long long size);

// Waits for the shape begun last and hands it over; none when none was
// begun, it could not read all those bytes, or it was handed over before.
std::optional<CopyShape> TakeCopyShape();

// Waits until the shape begun last is taken (or could not be), without
// handing it over.
void AwaitCopyShape();

// Drops the shape begun last, stopping it where it is still being taken.
void DropCopyShape();
