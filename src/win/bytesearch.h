// The byte searches that a stream's line reads and paragraph skips go
// through: where the next line feed lies, and where the next empty line
// lies. Both look at a whole block of bytes at a time (64 or 128), so they
// load bytes after the ones they are given and ignore them; the caller must
// have that many readable bytes there: at most 128 bytes from where a
// search is given its bytes, and at most 127 past their end (see each
// below). A stream's buffer keeps 128 bytes after its end (kPadding in
// crt.cpp), and a mapped window keeps the page after its bytes, for them: a
// search may be given any bytes up to the end of either.
// What lies in those bytes does not change what a search finds.
//
// Private to the core's library: crt.cpp uses them.
#pragma once

#ifndef PENSTAND_WIN_CORE_INTERNALS
#error "bytesearch.h belongs to the core's library"
#endif

#include <cstddef>

namespace crt {

// The byte that ends a text-mode file where it stands.
constexpr char kCtrlZ = 0x1A;

// The index of the first LF among the w bytes at p, or w when there is
// none. When w is at most 128 (what a line read asks for), it loads the 64
// bytes from p on, and the 64 after those when w is over 64: up to 128 bytes
// from p, whatever w is, so up to 127 bytes past p + w. A longer w is looked
// at with memchr, which reads no further than p + w.
size_t FindLineFeed(const char *p, size_t w);

// Where the first empty line that follows a line feed lies among the n
// bytes at b: an LF followed by an LF, or, in text mode, by CR LF.
//   returns  the index of that first line feed; n when no empty line lies
//            wholly among the n bytes, or when ctrlz was set.
//   len      set, when one is found, to the empty line's length: 1 (LF) or
//            2 (CR LF, text mode only); left alone otherwise.
//   ctrlz    set true, in text mode only, when a Ctrl-Z lies among the
//            bytes before the first empty line (or after it in the same
//            64-byte block); the search then returns n. Never set false.
//   checked  set, when one is found, to how many bytes from b on are known
//            to hold no Ctrl-Z: at least up to the empty line's end, at most
//            n; left alone otherwise. (In binary mode a Ctrl-Z is an
//            ordinary byte and checked only counts bytes passed over.)
// The bytes are looked at 64 at a time from b, and each block with the two
// bytes after it: loads may run up to 65 bytes past b + n (b[n + 64] at
// most). Without SSE2 the search is byte by byte and reads only the n bytes.
size_t FindEmptyLine(const char *b, size_t n, bool text, size_t *len, bool *ctrlz, size_t *checked);

// Whether the searches may use 32-byte registers where the processor has
// them (the default); off, they use the 16-byte ones, so tests can reach
// both on one machine.
void UseWideByteSearches(bool wide);

}  // namespace crt
