// The setup file "quill.sup": its first-run content and every reader and
// writer of its lines. Each function opens the file in text mode, does its
// work and closes it again; every rewrite goes whole through the temp file
// (wholefile.h), so the file holds its old content or its new one, never a
// part. The read sizes are part of the format: a line is read in pieces of
// 79 or 119 characters, so a longer line is seen as several lines by the
// readers that count lines.
#include <cstdio>
#include <cstring>
#include <string>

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

void DropLineFeed(char *s) {
    size_t n = std::strlen(s);
    if (n > 0 && s[n - 1] == '\n') s[n - 1] = '\0';
}

// Reads pieces of at most 79 characters from the start of the file until one
// begins with `prefix`; false when none does.
bool FindPiece(crt::FILE *fp, const char *prefix, char (&piece)[kShortRead]) {
    crt::rewind(fp);
    size_t n = std::strlen(prefix);
    while (crt::fgets(piece, sizeof piece, fp)) {
        if (std::strncmp(piece, prefix, n) == 0) return true;
    }
    return false;
}

}  // namespace

BOOL CreateDefaultSetupFile() {
    WholeFileRewrite rewrite(kSetupFile, kTempFile, "w");
    if (!rewrite.out()) return FALSE;
    for (const char *line : kFirstRunLines) crt::fputs(line, rewrite.out());
    for (int i = 0; i < kPlaceholderLines; ++i) crt::fputs("^X\n", rewrite.out());
    return rewrite.Commit() ? TRUE : FALSE;
}

int ReadMailFileSetting(char *mailfile121, int16_t *sort, int16_t *envelopes,
                        int16_t *markOnSelect) {
    crt::FILE *fp = crt::fopen(kSetupFile, "r");
    if (!fp) return 0;
    char piece[kShortRead];
    if (!FindPiece(fp, "MAILFILE:", piece)) {
        crt::fclose(fp);
        return -1;
    }
    // The second word, words being separated by runs of blanks (a line feed
    // is part of a word).
    const char *word = nullptr;
    size_t len = 0;
    int count = 0;
    for (const char *p = piece; *p;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        const char *start = p;
        while (*p && *p != ' ') ++p;
        if (++count == 2) {
            word = start;
            len = static_cast<size_t>(p - start);
            break;
        }
    }
    if (!word) {
        crt::fclose(fp);
        return -1;
    }
    CopyCut(mailfile121, kPathBuf, word, len);

    if (!FindPiece(fp, "SORT:", piece)) {
        crt::fclose(fp);
        return -2;
    }
    char label[kShortRead];
    int value;
    int used = 0;
    int got = std::sscanf(piece, "%79s %d%n", label, &value, &used);
    if (got >= 2) *sort = static_cast<int16_t>(value);
    bool envelope = false, noRead = false;
    if (got >= 2) {
        char word[kShortRead];
        int step = 0;
        for (const char *p = piece + used; std::sscanf(p, "%79s%n", word, &step) == 1; p += step) {
            envelope = envelope || std::strcmp(word, "ENVELOPE") == 0;
            noRead = noRead || std::strcmp(word, "NOREAD") == 0;
        }
    }
    if (envelopes) *envelopes = envelope ? 1 : 0;
    if (markOnSelect) *markOnSelect = noRead ? 0 : 1;
    crt::fclose(fp);
    return 1;
}

int ReadOutputDir(char *dir, int size) {
    crt::FILE *fp = crt::fopen(kSetupFile, "r");
    if (!fp) return 0;
    char line[kLineRead];
    bool found = false;
    if (crt::fgets(line, sizeof line, fp)) {
        DropLineFeed(line);
        bool next = false;
        for (char *save = nullptr, *w = strtok_r(line, " ", &save); w;
             w = strtok_r(nullptr, " ", &save)) {
            if (next) {
                CopyCut(dir, size, w, std::strlen(w));
                found = true;
                break;
            }
            next = std::strcmp(w, "OUTPATH:") == 0;
        }
    }
    crt::fclose(fp);
    return found ? 1 : -1;
}

int ReadFolderDir(char *dir, int size) {
    crt::FILE *fp = crt::fopen(kSetupFile, "r");
    if (!fp) return 0;
    char line1[kShortRead];
    char line2[kLineRead];
    CopyCut(dir, size, "", 0);
    if (crt::fgets(line1, sizeof line1, fp) && crt::fgets(line2, sizeof line2, fp)) {
        DropLineFeed(line2);
        constexpr size_t kPrefix = 13;  // "FOLDER PATH: "
        size_t n = std::strlen(line2);
        if (n > kPrefix) CopyCut(dir, size, line2 + kPrefix, n - kPrefix);
    }
    crt::fclose(fp);
    return 1;
}

BOOL ReadSetupFields(char *mail, int mailSize, char *out, int outSize, char *folder,
                     int folderSize) {
    CopyCut(mail, mailSize, "", 0);
    CopyCut(out, outSize, "", 0);
    CopyCut(folder, folderSize, "", 0);
    crt::FILE *fp = crt::fopen(kSetupFile, "r");
    if (!fp) return FALSE;
    char line[kLineRead];
    char w[4][kLineRead];
    if (crt::fgets(line, sizeof line, fp)) {
        int got = std::sscanf(line, "%119s %119s %119s %119s", w[0], w[1], w[2], w[3]);
        if (got >= 2) CopyCut(mail, mailSize, w[1], std::strlen(w[1]));
        if (got >= 4) CopyCut(out, outSize, w[3], std::strlen(w[3]));
    }
    if (crt::fgets(line, sizeof line, fp)) {
        int got = std::sscanf(line, "%119s %119s %119s", w[0], w[1], w[2]);
        if (got >= 3) CopyCut(folder, folderSize, w[2], std::strlen(w[2]));
    }
    crt::fclose(fp);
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
    crt::FILE *in = crt::fopen(kSetupFile, "r");
    if (!in) return 0;
    // Lines as 119-character reads count them, as FlipSortDigit finds the
    // third; the third must be a whole order line.
    std::string head;
    char line[kLineRead];
    bool ok = false;
    for (int k = 0; k < 3 && crt::fgets(line, sizeof line, in); ++k) {
        if (k == 2) {
            ok = std::strncmp(line, "SORT: ", 6) == 0 && line[6] >= '0' && line[6] <= '9' &&
                 std::strchr(line, '\n') != nullptr;
            if (!ok) break;
            head.append(line, 7);
            if (envelopes) head += " ENVELOPE";
            if (!markOnSelect) head += " NOREAD";
            head += "\n";
        } else {
            head += line;
        }
    }
    if (!ok) {
        crt::fclose(in);
        return 0;
    }
    WholeFileRewrite rewrite(kSetupFile, kTempFile, "w");
    if (!rewrite.out()) {
        crt::fclose(in);
        return 0;
    }
    crt::fputs(head.c_str(), rewrite.out());
    CopyRest(in, rewrite.out());
    bool read = crt::ferror(in) == 0;
    crt::fclose(in);
    return read && rewrite.Commit() ? 1 : -1;
}

int FlipSortDigit(int16_t *sort) {
    crt::FILE *fp = crt::fopen(kSetupFile, "r");
    if (!fp) return 0;
    char line[kLineRead];
    long line3 = -1;
    if (crt::fgets(line, sizeof line, fp) && crt::fgets(line, sizeof line, fp)) {
        line3 = crt::ftell(fp);
        if (!crt::fgets(line, sizeof line, fp)) line3 = -1;
    }
    crt::fclose(fp);
    // Only an order line is changed: on a file whose third read is anything
    // else the digit's place would fall inside another line.
    if (line3 < 0 || std::strncmp(line, "SORT: ", 6) != 0 || line[6] < '0' || line[6] > '9')
        return 0;
    // The whole file, untranslated, with the one digit changed.
    std::string bytes;
    fp = crt::fopen(kSetupFile, "rb");
    if (!fp) return 0;
    char piece[4096];
    std::size_t got;
    while ((got = crt::fread(piece, 1, sizeof piece, fp)) > 0) bytes.append(piece, got);
    bool read = crt::ferror(fp) == 0;
    crt::fclose(fp);
    if (!read || bytes.size() <= static_cast<std::size_t>(line3 + 6)) return 0;
    bytes[static_cast<std::size_t>(line3 + 6)] = *sort ? '0' : '1';

    WholeFileRewrite rewrite(kSetupFile, kTempFile, "wb");
    if (!rewrite.out()) return 0;
    crt::fwrite(bytes.data(), 1, bytes.size(), rewrite.out());
    if (!rewrite.Commit()) return -1;
    *sort = *sort ? 0 : 1;
    return 1;
}
