// The setup file "quill.sup": its first-run content and every reader and
// writer of its lines. Each function opens the file in text mode, does its
// work and closes it again; every rewrite goes whole through the temp file
// (wholefile.h), so the file holds its old content or its new one, never a
// part. Every reader takes whole lines, however long, so that a long line
// cannot shift the lines after it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/sizes.h"
#include "config/wholefile.h"

namespace {

// Whole lines are copied in pieces of one line read.
constexpr int kCopyPiece = kLineRead;

constexpr const char *kFirstRunLines[] = {"MAILFILE: none OUTPATH: none\n", "FOLDER PATH: none\n",
                                          "SORT: 0\n"};
constexpr int kPlaceholderLines = 12;

// Copies what is left to read of `from` into `to`, piece by piece, so that
// lines of any length and zero bytes come through unchanged.
void CopyRest(crt::FILE *from, crt::FILE *to) {
    char piece[kCopyPiece];
    long got;
    while ((got = crt::fgetsn(piece, sizeof piece, from)) > 0)
        crt::fwrite(piece, 1, static_cast<size_t>(got), to);
}

// Reads past one whole line, however long. False at the end of the file.
bool SkipLine(crt::FILE *fp) {
    char piece[kCopyPiece];
    long got = crt::fgetsn(piece, sizeof piece, fp);
    if (got < 0) return false;
    while (got > 0 && piece[got - 1] != '\n') {
        got = crt::fgetsn(piece, sizeof piece, fp);
    }
    return true;
}

// Copies `src` into `dst` of `size` bytes, cut to fit, always terminated.
void CopyCut(char *dst, int size, const char *src, size_t len) {
    if (size <= 0) return;
    if (len > static_cast<size_t>(size - 1)) len = static_cast<size_t>(size - 1);
    std::memcpy(dst, src, len);
    dst[len] = '\0';
}

// The first whole line that begins with `prefix`, without its line feed;
// false when none does.
bool FindLine(const std::vector<std::string> &lines, const char *prefix, std::string *line) {
    for (const std::string &l : lines) {
        if (l.starts_with(prefix)) {
            *line = l;
            return true;
        }
    }
    return false;
}

// The words of a line, separated by runs of blanks (spaces and tabs).
std::vector<std::string> Words(const std::string &line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole file, untranslated; false when it cannot be read.
bool ReadBytes(std::string *bytes) {
    crt::FILE *fp = crt::fopen(kSetupFile, "rb");
    if (!fp) return false;
    char piece[4096];
    std::size_t got;
    while ((got = crt::fread(piece, 1, sizeof piece, fp)) > 0) bytes->append(piece, got);
    bool read = crt::ferror(fp) == 0;
    crt::fclose(fp);
    return read;
}

// Where, in the file's raw bytes, the order line the scan reads begins (the
// first line that begins with "SORT:") and where its digit stands; false
// when there is no such line or no digit after its blanks.
bool FindOrderDigit(const std::string &bytes, std::size_t *lineStart, std::size_t *digit) {
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t eol = bytes.find('\n', at);
        if (eol == std::string::npos) eol = bytes.size();
        if (bytes.compare(at, 5, "SORT:") == 0) {
            std::size_t d = at + 5;
            while (d < eol && (bytes[d] == ' ' || bytes[d] == '\t')) ++d;
            if (d >= eol || bytes[d] < '0' || bytes[d] > '9') return false;
            *lineStart = at;
            *digit = d;
            return true;
        }
        at = eol + 1;
    }
    return false;
}

// Replaces the setup file whole with `bytes`, untranslated.
int WriteBytes(const std::string &bytes) {
    WholeFileRewrite rewrite(kSetupFile, kTempFile, "wb");
    if (!rewrite.out()) return 0;
    crt::fwrite(bytes.data(), 1, bytes.size(), rewrite.out());
    return rewrite.Commit() ? 1 : -1;
}

}  // namespace

BOOL CreateDefaultSetupFile() {
    WholeFileRewrite rewrite(kSetupFile, kTempFile, "w");
    if (!rewrite.out()) return FALSE;
    for (const char *line : kFirstRunLines) crt::fputs(line, rewrite.out());
    for (int i = 0; i < kPlaceholderLines; ++i) crt::fputs("^X\n", rewrite.out());
    return rewrite.Commit() ? TRUE : FALSE;
}

bool ReadSetupLines(std::vector<std::string> *lines) {
    crt::FILE *fp = crt::fopen(kSetupFile, "r");
    if (!fp) return false;
    lines->clear();
    char piece[kCopyPiece];
    long got;
    bool open = false;
    while ((got = crt::fgetsn(piece, sizeof piece, fp)) > 0) {
        if (!open) lines->emplace_back();
        bool ends = piece[got - 1] == '\n';
        lines->back().append(piece, static_cast<std::size_t>(ends ? got - 1 : got));
        open = !ends;
    }
    crt::fclose(fp);
    return true;
}

int ReadMailFileSetting(char *mailfile121, int16_t *sort, int16_t *envelopes,
                        int16_t *markOnSelect) {
    std::vector<std::string> lines;
    if (!ReadSetupLines(&lines)) return 0;
    std::string line;
    if (!FindLine(lines, "MAILFILE:", &line)) return -1;
    std::vector<std::string> words = Words(line);
    if (words.size() < 2) return -1;
    CopyCut(mailfile121, kPathBuf, words[1].data(), words[1].size());

    if (!FindLine(lines, "SORT:", &line)) return -2;
    words = Words(line);
    if (words.size() >= 2) {
        char *end = nullptr;
        long value = std::strtol(words[1].c_str(), &end, 10);
        if (end != words[1].c_str()) *sort = static_cast<int16_t>(value);
    }
    bool envelope = false, noRead = false;
    for (std::size_t k = 2; k < words.size(); ++k) {
        envelope = envelope || words[k] == "ENVELOPE";
        noRead = noRead || words[k] == "NOREAD";
    }
    if (envelopes) *envelopes = envelope ? 1 : 0;
    if (markOnSelect) *markOnSelect = noRead ? 0 : 1;
    return 1;
}

int ReadOutputDir(char *dir, int size) {
    std::vector<std::string> lines;
    if (!ReadSetupLines(&lines)) return 0;
    if (lines.empty()) return -1;
    std::vector<std::string> words = Words(lines[0]);
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "OUTPATH:") {
            CopyCut(dir, size, words[i + 1].data(), words[i + 1].size());
            return 1;
        }
    }
    return -1;
}

int ReadFolderDir(char *dir, int size) {
    std::vector<std::string> lines;
    if (!ReadSetupLines(&lines)) return 0;
    CopyCut(dir, size, "", 0);
    constexpr size_t kPrefix = 13;  // "FOLDER PATH: "
    if (lines.size() >= 2 && lines[1].size() > kPrefix)
        CopyCut(dir, size, lines[1].data() + kPrefix, lines[1].size() - kPrefix);
    return 1;
}

BOOL ReadSetupFields(char *mail, int mailSize, char *out, int outSize, char *folder,
                     int folderSize) {
    CopyCut(mail, mailSize, "", 0);
    CopyCut(out, outSize, "", 0);
    CopyCut(folder, folderSize, "", 0);
    std::vector<std::string> lines;
    if (!ReadSetupLines(&lines)) return FALSE;
    if (!lines.empty()) {
        std::vector<std::string> w = Words(lines[0]);
        if (w.size() >= 2) CopyCut(mail, mailSize, w[1].data(), w[1].size());
        if (w.size() >= 4) CopyCut(out, outSize, w[3].data(), w[3].size());
    }
    if (lines.size() >= 2) {
        std::vector<std::string> w = Words(lines[1]);
        if (w.size() >= 3) CopyCut(folder, folderSize, w[2].data(), w[2].size());
    }
    return TRUE;
}

int WriteSetupLines(const char *mail, const char *out, const char *folder) {
    crt::FILE *in = crt::fopen(kSetupFile, "r");
    if (!in) return 0;
    WholeFileRewrite rewrite(kSetupFile, kTempFile, "w");
    crt::FILE *setup = rewrite.out();
    if (!setup) {
        crt::fclose(in);
        return 0;
    }
    crt::fprintf(setup, "MAILFILE: %s OUTPATH: %s\n", mail, out);
    crt::fprintf(setup, "FOLDER PATH: %s\n", folder);
    if (SkipLine(in) && SkipLine(in)) CopyRest(in, setup);
    bool read = crt::ferror(in) == 0;
    crt::fclose(in);
    return read && rewrite.Commit() ? 1 : -1;
}

int WriteListChoices(BOOL envelopes, BOOL markOnSelect) {
    std::string bytes;
    if (!ReadBytes(&bytes)) return 0;
    std::size_t line, digit;
    if (!FindOrderDigit(bytes, &line, &digit)) return -2;
    // The rest of the order line after its digit becomes the choices; the
    // line keeps its own line end.
    std::size_t eol = bytes.find('\n', digit);
    std::size_t end = eol == std::string::npos ? bytes.size() : eol;
    if (end > digit && bytes[end - 1] == '\r') --end;
    std::string choices;
    if (envelopes) choices += " ENVELOPE";
    if (!markOnSelect) choices += " NOREAD";
    bytes.replace(digit + 1, end - digit - 1, choices);
    return WriteBytes(bytes);
}

int FlipSortDigit(int16_t *sort) {
    std::string bytes;
    if (!ReadBytes(&bytes)) return 0;
    std::size_t line, digit;
    if (!FindOrderDigit(bytes, &line, &digit)) return -2;
    bytes[digit] = *sort ? '0' : '1';
    int written = WriteBytes(bytes);
    if (written == 1) *sort = *sort ? 0 : 1;
    return written;
}
