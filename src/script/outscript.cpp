// The output script's file: created with its preamble, finished at Done
// with the action and closing lines, and rewritten with LF line ends.
//
// Every write is checked. A write that fails is shown in the program's own
// words; nothing reports success that failed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "config/config.h"
#include "mailbox/mailbox.h"
#include "script/hostblock.h"
#include "script/script.h"
#include "script/scriptform.h"
#include "shell/shell.h"

namespace {

// The path of the script that OpenOutPutFile last created. StripM reads
// its bytes back through it, untranslated, so that a Ctrl-Z in a mail
// cannot end the copy early.
char scriptPath[121];

void NoSetupFileBox() {
    MessageBox(hWnd, "Can not open the quill.sup file", "No File", MB_OK | MB_ICONEXCLAMATION);
}

// The script's path from the setup file: 1, 0 when the setup file cannot be
// read (after its message box), -1 when it names no output directory or
// the path does not fit.
int BuildScriptPath(char *path, std::size_t size) {
    char dir[121];
    int found = ReadOutputDir(dir, sizeof dir);
    if (found == 0) {
        NoSetupFileBox();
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

bool WriteRaw(const char *path, const std::string &bytes) {
    crt::FILE *fp = crt::fopen(path, "wb");
    if (fp == nullptr) return false;
    bool ok = WriteAll(fp, bytes);
    return crt::fclose(fp) == 0 && ok;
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
    MessageBox(owner, "Can not write the output file, it is not complete", "No File",
               MB_OK | MB_ICONEXCLAMATION);
}

crt::FILE *OpenOutPutFile() {
    char path[121];
    if (BuildScriptPath(path, sizeof path) != 1) return nullptr;
    crt::FILE *fp = crt::fopen(path, "w+");
    if (fp == nullptr) return nullptr;
    std::string preamble;
    for (const char *line : kPreamble) preamble += std::string(line) + '\n';
    if (!WriteAll(fp, preamble)) {
        crt::fclose(fp);
        return nullptr;
    }
    std::strcpy(scriptPath, path);
    return fp;
}

BOOL CloseOutPutFile() {
    return FinishOutPutFile(true);
}

BOOL FinishOutPutFile(bool withActions) {
    std::string tail;
    if (withActions) {
        char folderDir[121];
        if (ReadFolderDir(folderDir, sizeof folderDir) == 0) {
            NoSetupFileBox();
            return FALSE;
        }
        auto *index = static_cast<mailinfo *>(GlobalLock(hMemInfo));
        auto *table = static_cast<char *>(GlobalLock(hMemFoldr));
        if (index != nullptr) {
            std::size_t tableBytes = table != nullptr ? GlobalSize(hMemFoldr) : 0;
            tail = ActionLines(index, table, tableBytes, folderDir);
        }
        if (table != nullptr) GlobalUnlock(hMemFoldr);
        if (index != nullptr) GlobalUnlock(hMemInfo);
    }
    for (const char *line : kClosing) tail += std::string(line) + '\n';

    if (!WriteAll(ofp, tail)) {
        ScriptWriteFailedBox(hWnd);
        crt::fclose(ofp);
    } else {
        StripM(ofp);
    }
    ofp = nullptr;
    return TRUE;
}

// Rewrites the script with LF line ends and its closing word settled. The
// temp file keeps the script as it was written (CR LF). Returns 1, or 0
// after the write-failure box; the script then keeps what it held unless
// the rewrite itself failed part way. `of` is closed on return.
int16_t StripM(crt::FILE *of) {
    std::string written;
    bool ok = crt::fflush(of) == 0 && crt::ferror(of) == 0 && ReadRaw(scriptPath, written);
    ok = crt::fclose(of) == 0 && ok;
    std::optional<std::string> finished;
    if (ok) finished = FinishScript(written);
    if (finished) finished = AddHostBlock(*finished, msgmeta, ScriptId(*finished), HeaderText);
    if (!finished || !WriteRaw(kTempFile, written)) {
        ScriptWriteFailedBox(hWnd);
        return 0;
    }
    int fd = Open_OF_Bin();
    if (fd <= 0) {
        ScriptWriteFailedBox(hWnd);
        return 0;
    }
    const char *p = finished->data();
    std::size_t left = finished->size();
    while (left > 0) {
        unsigned chunk = left > 65536 ? 65536u : static_cast<unsigned>(left);
        int put = crt::_write(fd, p, chunk);
        if (put <= 0) break;
        p += put;
        left -= static_cast<std::size_t>(put);
    }
    if (crt::_close(fd) != 0 || left > 0) {
        ScriptWriteFailedBox(hWnd);
        return 0;
    }
    return 1;
}

int16_t Open_OF_Bin() {
    char path[121];
    int found = BuildScriptPath(path, sizeof path);
    if (found == 0) return 0;
    if (found < 0) return -1;
    return static_cast<int16_t>(
        crt::_open(path, crt::_O_RDWR | crt::_O_CREAT | crt::_O_TRUNC | crt::_O_BINARY));
}
