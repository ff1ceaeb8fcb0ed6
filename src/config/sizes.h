// The sizes the program's files are read and kept in. A read size is a
// buffer's size: a read takes at most one character less, as fgets does.
#pragma once

#include <cstddef>

// A path from the setup file (the mail file, the output script and its
// folder), with its terminating NUL: at most 120 characters.
constexpr int kPathBuf = 121;
// One read of the setup file, the layout or the folder list: 119 characters
// of a line, which is read whole piece by piece.
constexpr int kLineRead = 120;
// One slot of the folder-name table: a name of at most 78 characters and
// its NUL.
constexpr std::size_t kFolderSlot = 80;
