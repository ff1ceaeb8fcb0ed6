// Files as the Windows C runtime has them.
//
// A stream opened in text mode (the default, or "t" in the mode) writes "\n"
// as CR LF; reading turns CR LF into "\n", keeps a CR that no LF follows, and
// takes Ctrl-Z (0x1A) as the end of the file. ftell and fseek work on raw
// byte offsets in the file, carriage returns included. "b" in the mode opens
// the stream untranslated. Opening a directory fails.
//
// The descriptor functions (_open, _read, _write, _close, _lseek) never
// translate.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace crt {

struct FILE;

constexpr int kEOF = -1;
constexpr int kSeekSet = 0;
constexpr int kSeekCur = 1;
constexpr int kSeekEnd = 2;
// How many bytes a stream reads from its file at once.
constexpr size_t kStreamBufferSize = 256 * 1024;

// Modes "r", "w", "a", "r+", "w+", "a+", each with an optional "t" or "b".
FILE *fopen(const char *path, const char *mode);
int fclose(FILE *fp);

// Reads at most n - 1 characters, stopping after a line feed, and adds a zero
// byte. Returns buf, or null when nothing could be read (end of file).
char *fgets(char *buf, int n, FILE *fp);
// As fgets, but returns the number of characters stored (which may include
// zero bytes of the file), or -1 at the end of the file.
long fgetsn(char *buf, int n, FILE *fp);
int fgetc(FILE *fp);
// Reads on, from the start of a line, past the next empty line (a line of no
// characters: an LF, or in text mode a CR LF; the line it starts at counts)
// without handing the bytes out. Returns the raw offset of the line after
// the empty one, or -1 when the file ends first. For readers that look only
// at the lines after empty lines, such as a mailbox's message separators.
long fskipparagraph(FILE *fp);
size_t fread(void *buf, size_t size, size_t count, FILE *fp);

int fputs(const char *s, FILE *fp);
int fputc(int c, FILE *fp);
size_t fwrite(const void *buf, size_t size, size_t count, FILE *fp);
int fprintf(FILE *fp, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(FILE *fp, const char *fmt, va_list ap);

long ftell(FILE *fp);
int fseek(FILE *fp, long offset, int whence);
void rewind(FILE *fp);
int fflush(FILE *fp);
int feof(FILE *fp);
int ferror(FILE *fp);
void clearerr(FILE *fp);

constexpr int _O_RDONLY = 0x0000;
constexpr int _O_WRONLY = 0x0001;
constexpr int _O_RDWR = 0x0002;
constexpr int _O_APPEND = 0x0008;
constexpr int _O_CREAT = 0x0100;
constexpr int _O_TRUNC = 0x0200;
constexpr int _O_EXCL = 0x0400;
constexpr int _O_TEXT = 0x4000;
constexpr int _O_BINARY = 0x8000;
constexpr int _S_IREAD = 0x0100;
constexpr int _S_IWRITE = 0x0080;

// Returns a descriptor, or -1. Every descriptor is untranslated.
int _open(const char *path, int oflag, int pmode = _S_IREAD | _S_IWRITE);
int _read(int fd, void *buf, unsigned count);
int _write(int fd, const void *buf, unsigned count);
long _lseek(int fd, long offset, int whence);
int _close(int fd);
// The descriptor a stream reads and writes through; -1 for none. Reading
// it with pread leaves the stream's own position alone.
int _fileno(FILE *fp);

// For tests: whether the searches through a stream's bytes may use the
// processor's 32-byte registers where it has them (the default); false
// makes them take the path that every x86-64 processor has.
void UseWideSearchesForTests(bool wide);

}  // namespace crt
