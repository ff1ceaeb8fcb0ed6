// The output script's file: created with its preamble, finished at Done
// with the action and closing lines, and rewritten with LF line ends.
//
// Every write is checked. A write that fails is shown in the program's own
// words; nothing reports success that failed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/sizes.h"
#include "config/wholefile.h"
#include "mailbox/mailbox.h"
#include "mailbox/mailcheck.h"
#include "script/hostblock.h"
#include "script/mailcopy.h"
#include "script/script.h"
#include "script/scriptform.h"
#include "state/boxes.h"
#include "state/state.h"

namespace {

// The path of the open script (the one OpenOutPutFile or MoveOutPutFile
// last made), and its folder. StripM reads its bytes back through the open
// stream, untranslated, so that a Ctrl-Z in a mail cannot end the copy
// early, and puts the finished script at this path, also where the file
// was removed meanwhile.
char scriptPath[kPathBuf];
char scriptDir[kPathBuf];
// The raw length of the open script's preamble: what it holds beyond that
// is mail sent in this run.
long preambleEnd = 0;
// How many earlier scripts are kept beside the script: quill.out.1 (the
// latest) to quill.out.9.
constexpr int kKeptScripts = 9;
// The script of a run that ended without Done and sent no mail: it says so
// on the host, where the preamble alone would say Penstand must finish it.
constexpr const char *kUnusedScript =
    "# !/bin/csh\n"
    "echo 'quill: Penstand was closed without Done and put no work into this script; nothing "
    "was done'\n"
    "exit 0\n";

void NoSetupFileBox() {
    NoFileBox(hWnd, kCannotOpenSetup);
}

// The script's path from the setup file, and its folder into dir when
// given: 1, 0 when the setup file cannot be read (after its message box
// unless quiet), -1 when it names no output directory or the path does not
// fit.
int BuildScriptPath(char *path, std::size_t size, char *dir = nullptr, bool quiet = false) {
    char own[kPathBuf];
    if (dir == nullptr) dir = own;
    int found = ReadOutputDir(dir, sizeof own);
    if (found == 0) {
        if (!quiet) NoSetupFileBox();
        return 0;
    }
    if (found < 0 || dir[0] == '\0') return -1;
    int n = std::snprintf(path, size, "%s/%s", dir, kOutputName);
    if (n < 0 || static_cast<std::size_t>(n) >= size) return -1;
    return 1;
}

bool WriteAll(crt::FILE *fp, const std::string &text) {
    if (crt::fwrite(text.data(), 1, text.size(), fp) != text.size()) return false;
    return crt::fflush(fp) == 0 && crt::ferror(fp) == 0;
}

// The whole file, untranslated; false when it cannot be read.
bool ReadRaw(const char *path, std::string &bytes) {
    crt::FILE *fp = crt::fopen(path, "rb");
    if (fp == nullptr) return false;
    char buf[4096];
    std::size_t got;
    while ((got = crt::fread(buf, 1, sizeof buf, fp)) > 0) bytes.append(buf, got);
    bool ok = crt::ferror(fp) == 0;
    crt::fclose(fp);
    return ok;
}

// Everything written through the open script's stream, untranslated, read
// through the stream's own descriptor: the text is there while the program
// runs, also where the file was removed or replaced by another meanwhile.
// False when the stream cannot be flushed or read.
bool ReadWritten(crt::FILE *fp, std::string &bytes) {
    if (fp == nullptr || crt::fflush(fp) != 0 || crt::ferror(fp) != 0) return false;
    const int fd = crt::_fileno(fp);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return false;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The preamble as a text-mode stream puts it on disk, CR LF line ends.
std::string PreambleOnDisk() {
    std::string bytes;
    for (const char *line : kPreamble) bytes += std::string(line) + "\r\n";
    return bytes;
}

// LF line ends for CR LF, the form a text-mode stream reads back.
std::string TextOf(std::string_view disk) {
    std::string text;
    text.reserve(disk.size());
    for (std::size_t i = 0; i < disk.size(); ++i) {
        if (disk[i] == '\r' && i + 1 < disk.size() && disk[i + 1] == '\n') continue;
        text += disk[i];
    }
    return text;
}

// A script as written during a run has CR LF line ends; the finishing
// rewrite gives it LF line ends. So its first line end tells which it is.
bool LooksFinished(std::string_view bytes) {
    std::size_t lf = bytes.find('\n');
    return lf != std::string_view::npos && (lf == 0 || bytes[lf - 1] != '\r');
}

bool SameFolder(const char *a, const char *b) {
    struct stat sa, sb;
    if (::stat(a, &sa) == 0 && ::stat(b, &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return std::strcmp(a, b) == 0;
}

bool Exists(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Creates the script at path anew ("w+", text mode) holding `text` (the
// preamble, or a script carried from elsewhere); null, leaving no part of
// it, when it cannot.
crt::FILE *CreateScript(const char *path, const std::string &text) {
    crt::FILE *fp = crt::fopen(path, "w+");
    if (fp == nullptr) return nullptr;
    if (!WriteAll(fp, text)) {
        crt::fclose(fp);
        ::unlink(path);
        return nullptr;
    }
    return fp;
}

// The script at path in dir is the open one from now on.
void BecomeOpenScript(const char *path, const char *dir) {
    std::strcpy(scriptPath, path);
    std::strcpy(scriptDir, dir);
}

// Message n's header text in the mail file: the lines after its "From "
// line, up to the next message; empty where the file cannot be read.
std::string HeaderText(int n) {
    constexpr long kMaxHeader = 1L << 20;
    const auto k = static_cast<std::size_t>(n);
    if (k == 0 || k + 1 >= msgmeta.size()) return {};
    const long from = msgmeta[k].fromOffset;
    const long size = std::min(msgmeta[k + 1].fromOffset - from, kMaxHeader);
    if (size <= 0) return {};
    crt::FILE *fp = crt::fopen(mailfile, "rb");
    if (fp == nullptr) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    if (crt::fseek(fp, from, crt::kSeekSet) == 0) got = crt::fread(text.data(), 1, text.size(), fp);
    crt::fclose(fp);
    text.resize(got);
    std::size_t eol = text.find('\n');
    return eol == std::string::npos ? std::string() : text.substr(eol + 1);
}

// The mail file's bytes as the scan read them, for the host's check; none
// where the file was written to since the scan or cannot be read whole.
// Their shape was taken after the scan; the file is read here only where
// that could not be had (or was used by a Done that failed).
std::optional<CopyShape> CopyOfMailFile() {
    if (msgmeta.size() < 2 || !MailFileUnchanged()) return std::nullopt;
    const long end = msgmeta.back().fromOffset;
    if (std::optional<CopyShape> shape = TakeCopyShape(); shape && shape->Size() == end)
        return shape;
    crt::FILE *fp = crt::fopen(mailfile, "rb");
    if (fp == nullptr) return std::nullopt;
    CopyShape copy;
    std::string chunk(1 << 20, '\0');
    long left = end;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<long>(left, 1 << 20));
        const std::size_t got = crt::fread(chunk.data(), 1, want, fp);
        copy.Feed(std::string_view(chunk.data(), got));
        left -= static_cast<long>(got);
        if (got < want) break;
    }
    crt::fclose(fp);
    if (left != 0) return std::nullopt;
    return copy;
}

// The script's name in the host's run record: the time of Done and a hash
// of the finished text.
std::string ScriptId(const std::string &finished) {
    char when[32];
    std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", std::localtime(&now));
    return std::string(when) + "-" +
           std::to_string(std::hash<std::string>{}(finished) % 1000000007u);
}

}  // namespace

void ScriptWriteFailedBox(HWND owner) {
    const std::string text =
        std::string("Can not write the output file, it is not complete (") + scriptPath + ")";
    NoFileBox(owner, text.c_str());
}

crt::FILE *OpenOutPutFile() {
    char path[kPathBuf], dir[kPathBuf];
    if (BuildScriptPath(path, sizeof path, dir) != 1) return nullptr;
    std::string preamble;
    for (const char *line : kPreamble) preamble += std::string(line) + '\n';
    crt::FILE *fp = CreateScript(path, preamble);
    if (fp == nullptr) return nullptr;
    BecomeOpenScript(path, dir);
    preambleEnd = crt::ftell(fp);
    return fp;
}

int KeepEarlierScript(KeptScript &kept) {
    char path[kPathBuf];
    if (BuildScriptPath(path, sizeof path, nullptr, true) != 1) return 0;
    std::string bytes;
    if (!ReadRaw(path, bytes)) return 0;
    // A preamble, whole or cut short, holds no work; nor does the script of
    // a run closed without Done that sent nothing.
    if (PreambleOnDisk().starts_with(bytes) || bytes == kUnusedScript) return 0;
    const std::string base = path;
    for (int k = kKeptScripts - 1; k >= 1; --k) {
        std::string from = base + "." + std::to_string(k);
        if (Exists(from) &&
            std::rename(from.c_str(), (base + "." + std::to_string(k + 1)).c_str()) != 0)
            return -1;
    }
    kept.name = base + ".1";
    kept.finished = LooksFinished(bytes);
    return std::rename(path, kept.name.c_str()) == 0 ? 1 : -1;
}

bool OutputStaysInPlace() {
    char path[kPathBuf], dir[kPathBuf];
    if (ofp == nullptr || BuildScriptPath(path, sizeof path, dir, true) != 1) return false;
    return SameFolder(dir, scriptDir);
}

crt::FILE *MoveOutPutFile() {
    char path[kPathBuf], dir[kPathBuf];
    if (ofp == nullptr || BuildScriptPath(path, sizeof path, dir) != 1) return nullptr;
    std::string written;
    if (!ReadWritten(ofp, written)) return nullptr;
    crt::FILE *moved = CreateScript(path, TextOf(written));
    if (moved == nullptr) return nullptr;
    // The old script is removed only once the new one is on the disk, so
    // that a power cut in between leaves one of them.
    if (!SyncToDisk(path)) {
        crt::fclose(moved);
        ::unlink(path);
        return nullptr;
    }
    // Everything it held is in the new script now.
    crt::fclose(ofp);
    ::unlink(scriptPath);
    BecomeOpenScript(path, dir);
    return moved;
}

void CloseUnusedOutPutFile() {
    if (ofp == nullptr) return;
    crt::fclose(ofp);
    ofp = nullptr;
    const std::string temp = std::string(scriptDir) + "/" + kOutputName + ".tmp";
    WholeFileRewrite rewrite(scriptPath, temp.c_str(), "wb");
    if (rewrite.out() == nullptr) return;
    crt::fputs(kUnusedScript, rewrite.out());
    rewrite.Commit();
}

bool ScriptHoldsMail() {
    return ofp != nullptr && crt::ftell(ofp) > preambleEnd;
}

BOOL CloseOutPutFile() {
    char folderDir[kPathBuf];
    if (ReadFolderDir(folderDir, sizeof folderDir) == 0) {
        NoSetupFileBox();
        return FALSE;
    }
    // A message the copy already had as read gets no number line, so that
    // the host leaves its status as it is.
    std::string tail;
    auto *index = static_cast<const mailinfo *>(GlobalLock(hMemInfo));
    auto *table = static_cast<char *>(GlobalLock(hMemFoldr));
    if (index != nullptr) {
        std::size_t tableBytes = table != nullptr ? GlobalSize(hMemFoldr) : 0;
        tail = ActionLines(index, table, tableBytes, folderDir, ScanStatus);
        GlobalUnlock(hMemInfo);
    }
    if (table != nullptr) GlobalUnlock(hMemFoldr);
    for (const char *line : kClosing) tail += std::string(line) + '\n';
    if (StripM(ofp, tail) != 1) return FALSE;
    ofp = nullptr;
    return TRUE;
}

BOOL FinishOutPutFileWithoutActions() {
    std::string tail;
    for (const char *line : kClosing) tail += std::string(line) + '\n';
    if (StripM(ofp, tail) != 1) return FALSE;
    ofp = nullptr;
    return TRUE;
}

// The finishing rewrite: the script as written so far with `tail` (the
// action and closing lines) after it, with LF line ends, its closing word
// settled and the host block in place, replaces the script whole; nothing
// is written anywhere else, so only the script's folder need be writable.
// Returns 1 and closes `of`; or 0 after the write-failure box, with `of` open and the
// script on disk as it was, so that the finishing can be tried again.
int16_t StripM(crt::FILE *of, std::string_view tail) {
    std::string written;
    if (!ReadWritten(of, written)) {
        ScriptWriteFailedBox(hWnd);
        return 0;
    }
    for (char c : tail) {
        if (c == '\n') written += '\r';
        written += c;
    }
    const std::optional<std::string> finished = FinishScript(written);
    if (!finished) {
        ScriptWriteFailedBox(hWnd);
        return 0;
    }
    const std::string temp = std::string(scriptDir) + "/" + kOutputName + ".tmp";
    WholeFileRewrite rewrite(scriptPath, temp.c_str(), "wb");
    if (rewrite.out() == nullptr) {
        ScriptWriteFailedBox(hWnd);
        return 0;
    }
    // Written to the new file as it is made: the script of a mailbox of
    // a million messages may be tens of megabytes.
    auto write = [&](std::string_view piece) {
        return crt::fwrite(piece.data(), 1, piece.size(), rewrite.out()) == piece.size();
    };
    if (!WriteHostScript(*finished, msgmeta, ScriptId(*finished), HeaderText, CopyOfMailFile,
                         write) ||
        !rewrite.Commit()) {
        ScriptWriteFailedBox(hWnd);
        return 0;
    }
    crt::fclose(of);
    return 1;
}
