// Text-mode and untranslated files: what reaches the disk, what comes back,
// and the raw offsets in between.
#include "crt.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CrtTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/crt_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "f").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    void WriteRaw(const std::string &bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string ReadRaw() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string path_;
};

// A piece as fgetsn gives it, with ftell right after it.
struct Piece {
    std::string text;
    long tell;
};

std::vector<Piece> ReadPieces(crt::FILE *fp, int limit) {
    std::vector<Piece> out;
    std::vector<char> buf(static_cast<size_t>(limit));
    long n;
    // The bytes after the zero byte stay as they were.
    std::fill(buf.begin(), buf.end(), '#');
    while ((n = crt::fgetsn(buf.data(), limit, fp)) >= 0) {
        EXPECT_EQ(buf[static_cast<size_t>(n)], '\0');
        for (size_t i = static_cast<size_t>(n) + 1; i < buf.size(); ++i)
            if (buf[i] != '#') {
                ADD_FAILURE() << "byte " << i << " after the zero byte changed";
                break;
            }
        out.push_back({std::string(buf.data(), static_cast<size_t>(n)), crt::ftell(fp)});
        std::fill(buf.begin(), buf.end(), '#');
        if (out.size() > 100000) break;
    }
    return out;
}

std::string Show(const std::vector<Piece> &pieces) {
    std::string s;
    for (const Piece &p : pieces) {
        s += "[";
        for (char c : p.text) {
            if (c == '\r')
                s += "\\r";
            else if (c == '\n')
                s += "\\n";
            else if (c == '\0')
                s += "\\0";
            else
                s += c;
        }
        s += "]@" + std::to_string(p.tell) + " ";
    }
    return s;
}

struct ReadCase {
    const char *name;
    const char *mode;
    std::string bytes;
    int limit;
    std::vector<Piece> want;
};

TEST_F(CrtTest, ReadsPiecesWithRawOffsets) {
    const std::vector<ReadCase> cases = {
        {"crlf", "r", "ab\r\ncd\r\n", 80, {{"ab\n", 4}, {"cd\n", 8}}},
        {"lf only", "r", "ab\ncd\n", 80, {{"ab\n", 3}, {"cd\n", 6}}},
        {"lone cr stays", "r", "a\rb\r\n", 80, {{"a\rb\n", 5}}},
        {"cr cr lf", "r", "a\r\r\nb", 80, {{"a\r\n", 4}, {"b", 5}}},
        {"cr at end of file", "r", "ab\r", 80, {{"ab\r", 3}}},
        {"no line end at the end", "rt", "x\r\nyz", 80, {{"x\n", 3}, {"yz", 5}}},
        {"ctrl-z ends the file",
         "r",
         "ab\r\n\x1A"
         "cd\r\n",
         80,
         {{"ab\n", 4}}},
        {"ctrl-z mid-line",
         "r",
         "ab\x1A"
         "cd\n",
         80,
         {{"ab", 2}}},
        {"cr before ctrl-z", "r", "a\r\x1A\n", 80, {{"a\r", 2}}},
        {"long line in pieces", "r", "abcdefgh\r\n", 4, {{"abc", 3}, {"def", 6}, {"gh\n", 10}}},
        {"crlf split by the limit", "r", "abc\r\nx", 4, {{"abc", 3}, {"\n", 5}, {"x", 6}}},
        {"limit of one char plus lf", "r", "ab\r\n", 3, {{"ab", 2}, {"\n", 4}}},
        {"zero bytes are counted",
         "r",
         std::string("a\0b\r\n", 5),
         80,
         {{std::string("a\0b\n", 4), 5}}},
        {"binary keeps cr and ctrl-z", "rb", "ab\r\n\x1A\n", 80, {{"ab\r\n", 4}, {"\x1A\n", 6}}},
        {"empty file", "r", "", 80, {}},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(c.bytes);
        crt::FILE *fp = crt::fopen(path_.c_str(), c.mode);
        ASSERT_NE(fp, nullptr);
        std::vector<Piece> got = ReadPieces(fp, c.limit);
        EXPECT_EQ(Show(got), Show(c.want));
        EXPECT_TRUE(crt::feof(fp));
        EXPECT_FALSE(crt::ferror(fp));
        // Every offset ftell gave is a place to come back to.
        long start = 0;
        for (const Piece &p : got) {
            ASSERT_EQ(crt::fseek(fp, start, crt::kSeekSet), 0);
            EXPECT_FALSE(crt::feof(fp));
            std::vector<Piece> again = ReadPieces(fp, c.limit);
            ASSERT_FALSE(again.empty());
            EXPECT_EQ(Show({again[0]}), Show({p})) << "after fseek to " << start;
            start = p.tell;
        }
        EXPECT_EQ(crt::fclose(fp), 0);
    }
}

// The characters a text-mode read gives for raw bytes, and the raw offset
// after each of them.
std::vector<std::pair<char, long>> Translate(const std::string &raw) {
    std::vector<std::pair<char, long>> out;
    for (size_t i = 0; i < raw.size() && raw[i] != '\x1A'; ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        out.emplace_back(raw[i], static_cast<long>(i + 1));
    }
    return out;
}

// Cuts translated characters into pieces as fgetsn with the limit does.
std::vector<Piece> ExpectedPieces(const std::string &raw, int limit) {
    std::vector<Piece> out;
    Piece cur{"", 0};
    for (auto [c, tell] : Translate(raw)) {
        cur.text += c;
        cur.tell = tell;
        if (c == '\n' || cur.text.size() == static_cast<size_t>(limit - 1)) {
            out.push_back(cur);
            cur.text.clear();
        }
    }
    if (!cur.text.empty()) out.push_back(cur);
    return out;
}

TEST_F(CrtTest, CrLfAcrossTheBufferBoundary) {
    const size_t kBuf = crt::kStreamBufferSize;
    // The CR of a CR LF, or a lone CR, falls on the last byte of the first
    // buffer, the first byte of the second, and around them; a short and a
    // long read limit put the piece boundary elsewhere each time, and a limit
    // larger than the buffer takes a line longer than the buffer whole.
    for (size_t cr_at : {kBuf - 2, kBuf - 1, kBuf, kBuf + 1}) {
        for (const char *after : {"\nnext\r\n", "x\r\n", ""}) {
            for (int limit : {79, 128, static_cast<int>(2 * kBuf)}) {
                std::string raw;
                while (raw.size() < cr_at)
                    raw += limit > 128 ? std::string(kBuf, 'a') : std::string(60, 'a') + "\r\n";
                raw.resize(cr_at);
                raw += '\r';
                raw += after;
                SCOPED_TRACE(testing::Message()
                             << "CR at " << cr_at << ", then \"" << (*after == '\n' ? "LF" : after)
                             << "\", limit " << limit);
                WriteRaw(raw);
                crt::FILE *fp = crt::fopen(path_.c_str(), "r");
                ASSERT_NE(fp, nullptr);
                std::vector<Piece> got = ReadPieces(fp, limit);
                std::vector<Piece> want = ExpectedPieces(raw, limit);
                ASSERT_EQ(got.size(), want.size());
                for (size_t i = 0; i < got.size(); ++i) {
                    if (got[i].text != want[i].text || got[i].tell != want[i].tell) {
                        ADD_FAILURE() << "piece " << i << ": " << Show({got[i]}) << " want "
                                      << Show({want[i]});
                        break;
                    }
                }
                crt::fclose(fp);
            }
        }
    }
}

TEST_F(CrtTest, RandomTextMatchesTheTranslation) {
    std::mt19937 rng(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\x1A', '\0'};
    for (int round = 0; round < 200; ++round) {
        std::string raw;
        size_t len = rng() % 400;
        for (size_t i = 0; i < len; ++i) {
            // Mostly letters, so that lines and pieces have some length.
            unsigned r = rng() % 20;
            raw += r < 14 ? 'a' : alphabet[r - 14];
        }
        int limit = 2 + static_cast<int>(rng() % 12);
        SCOPED_TRACE(testing::Message() << "round " << round << ", limit " << limit);
        WriteRaw(raw);
        crt::FILE *fp = crt::fopen(path_.c_str(), "r");
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(Show(ReadPieces(fp, limit)), Show(ExpectedPieces(raw, limit)));
        crt::fclose(fp);
    }
}

TEST_F(CrtTest, CharacterAndBlockReads) {
    WriteRaw(
        "a\r\nb\rc\x1A"
        "d");
    crt::FILE *fp = crt::fopen(path_.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    std::string got;
    int c;
    while ((c = crt::fgetc(fp)) != crt::kEOF) got += static_cast<char>(c);
    EXPECT_EQ(got, "a\nb\rc");
    EXPECT_EQ(crt::ftell(fp), 6);
    crt::rewind(fp);
    char buf[16] = {};
    EXPECT_EQ(crt::fread(buf, 1, sizeof buf, fp), 5u);
    EXPECT_EQ(std::string(buf, 5), "a\nb\rc");
    crt::fclose(fp);
}

TEST_F(CrtTest, SeekToTheEndGivesTheRawSize) {
    WriteRaw("ab\r\ncd\r\n\x1A");
    crt::FILE *fp = crt::fopen(path_.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char buf[80];
    ASSERT_NE(crt::fgets(buf, sizeof buf, fp), nullptr);
    ASSERT_EQ(crt::fseek(fp, 0, crt::kSeekEnd), 0);
    EXPECT_EQ(crt::ftell(fp), 9);
    ASSERT_EQ(crt::fseek(fp, -5, crt::kSeekCur), 0);
    EXPECT_EQ(crt::ftell(fp), 4);
    ASSERT_NE(crt::fgets(buf, sizeof buf, fp), nullptr);
    EXPECT_STREQ(buf, "cd\n");
    // A seek that fails leaves the stream where it was.
    crt::rewind(fp);
    ASSERT_NE(crt::fgets(buf, sizeof buf, fp), nullptr);
    for (auto [offset, whence] : {std::pair{-1L, crt::kSeekSet}, std::pair{-10L, crt::kSeekEnd},
                                  std::pair{-5L, crt::kSeekCur}}) {
        SCOPED_TRACE(testing::Message() << "fseek(" << offset << ", " << whence << ")");
        EXPECT_NE(crt::fseek(fp, offset, whence), 0);
        EXPECT_EQ(crt::ftell(fp), 4);
    }
    ASSERT_NE(crt::fgets(buf, sizeof buf, fp), nullptr);
    EXPECT_STREQ(buf, "cd\n");
    crt::fclose(fp);
}

struct WriteCase {
    const char *name;
    const char *mode;
    std::string before;  // the file's bytes before it is opened
    void (*write)(crt::FILE *);
    std::string after;
};

TEST_F(CrtTest, WritesReachTheDiskAsTheModeSays) {
    const std::vector<WriteCase> cases = {
        {"text lf becomes crlf", "w", "old content",
         [](crt::FILE *fp) { crt::fputs("a\nb\n\nc", fp); }, "a\r\nb\r\n\r\nc"},
        {"fputc, fprintf and fwrite translate", "wt", "",
         [](crt::FILE *fp) {
             crt::fputc('\n', fp);
             crt::fprintf(fp, "%4d %c %s\n", 3, 'R', "joe");
             crt::fwrite("x\ny", 1, 3, fp);
         },
         "\r\n   3 R joe\r\nx\r\ny"},
        {"a cr of the program stays one cr", "w", "",
         [](crt::FILE *fp) { crt::fputs("a\r\n", fp); }, "a\r\r\n"},
        {"binary is untranslated", "wb", "", [](crt::FILE *fp) { crt::fputs("a\nb\r\n", fp); },
         "a\nb\r\n"},
        {"append adds at the end", "a", "x\r\n", [](crt::FILE *fp) { crt::fputs("y\n", fp); },
         "x\r\ny\r\n"},
        {"append ignores a seek", "a+", "x\r\n",
         [](crt::FILE *fp) {
             crt::fseek(fp, 0, crt::kSeekSet);
             crt::fputs("y\n", fp);
         },
         "x\r\ny\r\n"},
        {"r+ overwrites one digit in place", "r+",
         "MAILFILE: m\r\nFOLDER PATH: f\r\nSORT: 0\r\n^X\r\n",
         [](crt::FILE *fp) {
             char buf[120];
             crt::fgets(buf, 120, fp);
             crt::fgets(buf, 120, fp);
             long line3 = crt::ftell(fp);
             crt::fseek(fp, line3 + 6, crt::kSeekSet);
             crt::fputc('1', fp);
         },
         "MAILFILE: m\r\nFOLDER PATH: f\r\nSORT: 1\r\n^X\r\n"},
        {"r+ write straight after a read", "r+", "one\r\ntwo\r\nthree\r\n",
         [](crt::FILE *fp) {
             char buf[80];
             crt::fgets(buf, 80, fp);
             crt::fputs("TWO", fp);
         },
         "one\r\nTWO\r\nthree\r\n"},
        {"a large write goes out whole", "w", "",
         [](crt::FILE *fp) {
             std::string s(3 * crt::kStreamBufferSize + 5, 'q');
             crt::fwrite(s.data(), 1, s.size(), fp);
         },
         std::string(3 * crt::kStreamBufferSize + 5, 'q')},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(c.before);
        crt::FILE *fp = crt::fopen(path_.c_str(), c.mode);
        ASSERT_NE(fp, nullptr);
        c.write(fp);
        EXPECT_FALSE(crt::ferror(fp));
        EXPECT_EQ(crt::fclose(fp), 0);
        EXPECT_EQ(ReadRaw(), c.after);
    }
}

TEST_F(CrtTest, UpdateModeReadsBackWhatItWrote) {
    WriteRaw("stale");
    crt::FILE *fp = crt::fopen(path_.c_str(), "w+");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(ReadRaw(), "");
    crt::fputs("one\ntwo\n", fp);
    EXPECT_EQ(crt::ftell(fp), 10);
    char buf[129];
    EXPECT_EQ(crt::fgetsn(buf, sizeof buf, fp), -1);
    EXPECT_TRUE(crt::feof(fp));
    crt::rewind(fp);
    EXPECT_FALSE(crt::feof(fp));
    std::vector<Piece> got = ReadPieces(fp, sizeof buf);
    EXPECT_EQ(Show(got), Show({{"one\n", 5}, {"two\n", 10}}));
    // And writing goes on at the end after reading up to it.
    crt::fputs("three\n", fp);
    EXPECT_EQ(crt::fclose(fp), 0);
    EXPECT_EQ(ReadRaw(), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(CrtTest, OpeningFails) {
    EXPECT_EQ(crt::fopen((dir_ / "missing").c_str(), "r"), nullptr);
    EXPECT_EQ(crt::fopen((dir_ / "no" / "such").c_str(), "w"), nullptr);
    for (const char *mode : {"r", "rb", "r+", "w", "a", "w+"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(crt::fopen(dir_.c_str(), mode), nullptr);
    }
    EXPECT_EQ(crt::_open(dir_.c_str(), crt::_O_RDONLY), -1);
    WriteRaw("x");
    EXPECT_EQ(crt::fopen(path_.c_str(), "q"), nullptr);
    EXPECT_EQ(crt::fopen(path_.c_str(), "rz"), nullptr);
}

TEST_F(CrtTest, ReadingAWriteOnlyStreamIsAnError) {
    crt::FILE *fp = crt::fopen(path_.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    char buf[8];
    EXPECT_EQ(crt::fgets(buf, sizeof buf, fp), nullptr);
    EXPECT_TRUE(crt::ferror(fp));
    crt::clearerr(fp);
    EXPECT_FALSE(crt::ferror(fp));
    EXPECT_EQ(crt::fclose(fp), 0);
}

// Runs in a child whose files may not grow past 1000 bytes; reports what did
// not hold on stderr and exits with 1 then.
void WriteBeyondTheSizeLimit(const std::string &path) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &lim);
    bool ok = true;
    auto check = [&](bool held, const char *what) {
        if (!held) {
            std::fprintf(stderr, "did not hold: %s\n", what);
            ok = false;
        }
    };

    // A small write waits in the buffer; flushing it fails.
    crt::FILE *fp = crt::fopen(path.c_str(), "w");
    check(fp != nullptr, "fopen");
    if (!fp) _exit(1);
    std::string line(99, 'x');
    line += '\n';
    for (int i = 0; i < 20; ++i) check(crt::fputs(line.c_str(), fp) == 0, "buffered fputs");
    check(crt::fflush(fp) == crt::kEOF, "fflush fails");
    check(crt::ferror(fp) != 0, "ferror after fflush");
    check(crt::fclose(fp) == crt::kEOF, "fclose of a failed stream");

    // A write larger than the buffer fails in the call itself.
    fp = crt::fopen(path.c_str(), "w");
    std::string big(2 * crt::kStreamBufferSize, 'y');
    check(crt::fwrite(big.data(), 1, big.size(), fp) == 0, "large fwrite fails");
    check(crt::ferror(fp) != 0, "ferror after fwrite");
    crt::clearerr(fp);
    check(crt::fprintf(fp, "%s", big.c_str()) < 0, "large fprintf fails");
    crt::clearerr(fp);
    check(crt::fputs(big.c_str(), fp) == crt::kEOF, "large fputs fails");
    check(crt::fclose(fp) == crt::kEOF, "fclose after failed writes");

    // So does an untranslated write past the limit.
    int fd = crt::_open(path.c_str(), crt::_O_WRONLY | crt::_O_TRUNC);
    check(crt::_write(fd, big.data(), 1000) == 1000, "_write up to the limit");
    check(crt::_write(fd, big.data(), 10) == -1, "_write past the limit");
    crt::_close(fd);
    _exit(ok ? 0 : 1);
}

TEST_F(CrtTest, WriteFailuresAreReported) {
    EXPECT_EXIT(WriteBeyondTheSizeLimit(path_), ::testing::ExitedWithCode(0), "");
}

TEST_F(CrtTest, DescriptorsAreUntranslated) {
    WriteRaw("old contents that are longer");
    int fd = crt::_open(path_.c_str(), crt::_O_RDWR | crt::_O_CREAT | crt::_O_TRUNC | crt::_O_TEXT);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(crt::_write(fd,
                          "a\nb\r\n\x1A"
                          "c",
                          7),
              7);
    EXPECT_EQ(crt::_lseek(fd, 0, crt::kSeekCur), 7);
    EXPECT_EQ(crt::_lseek(fd, 2, crt::kSeekSet), 2);
    char buf[16];
    EXPECT_EQ(crt::_read(fd, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5),
              "b\r\n\x1A"
              "c");
    EXPECT_EQ(crt::_lseek(fd, -1, crt::kSeekEnd), 6);
    EXPECT_EQ(crt::_close(fd), 0);
    EXPECT_EQ(ReadRaw(),
              "a\nb\r\n\x1A"
              "c");

    EXPECT_EQ(crt::_open(path_.c_str(), crt::_O_WRONLY | crt::_O_CREAT | crt::_O_EXCL), -1);
    std::string fresh = (dir_ / "fresh").string();
    fd = crt::_open(fresh.c_str(), crt::_O_WRONLY | crt::_O_CREAT | crt::_O_APPEND, crt::_S_IREAD);
    ASSERT_GE(fd, 0);
    crt::_close(fd);
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u) << "a file made with _S_IREAD alone is read-only";
}

}  // namespace

namespace {

// Turns the wide searches back on when a test that turned them off ends.
struct WideSearchesAfter {
    ~WideSearchesAfter() { crt::UseWideSearchesForTests(true); }
};

// Where each skip past an empty line should stop, found line by line.
std::vector<long> SkipsByLines(std::string bytes, bool text) {
    if (text) bytes = bytes.substr(0, bytes.find('\x1a'));
    std::vector<long> stops;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t lf = bytes.find('\n', at);
        if (lf == std::string::npos) break;
        std::string_view line(bytes.data() + at, lf - at);
        at = lf + 1;
        if (line.empty() || (text && line == "\r")) stops.push_back(static_cast<long>(at));
    }
    return stops;
}

TEST_F(CrtTest, SkipsToTheLinesAfterEmptyLines) {
    std::mt19937 rng(11);
    const char *parts[] = {"From a\n",           "text\n", "\n", "\r\n", "\r", "x", "\x1a", "\n\n",
                           "long line of words "};
    std::vector<std::string> files = {"",        "\n",          "a\n\nb\n", "\r\n\r\nx",
                                      "a\n\r\n", "no line end", "a\n\n"};
    for (int f = 0; f < 40; ++f) {
        std::string s;
        // Some of the files outgrow the stream's buffer, so that empty lines
        // and CR LF pairs fall across its end.
        size_t want = f % 4 == 0 ? 3 * crt::kStreamBufferSize / 2 : 200;
        while (s.size() < want) {
            const char *p = parts[rng() % std::size(parts)];
            if (f % 3 != 0 && p[0] == '\x1a') continue;
            s += p;
        }
        files.push_back(s);
    }
    WideSearchesAfter restore;
    for (bool wide : {true, false}) {
        crt::UseWideSearchesForTests(wide);
        SCOPED_TRACE(wide ? "wide searches" : "16-byte searches");
        for (const std::string &bytes : files) {
            for (const char *mode : {"r", "rb"}) {
                WriteRaw(bytes);
                crt::FILE *fp = crt::fopen(path_.c_str(), mode);
                ASSERT_NE(fp, nullptr);
                std::vector<long> got;
                long at;
                while ((at = crt::fskipparagraph(fp)) >= 0) {
                    got.push_back(at);
                    ASSERT_EQ(crt::ftell(fp), at);
                }
                EXPECT_TRUE(crt::feof(fp));
                crt::fclose(fp);
                EXPECT_EQ(got, SkipsByLines(bytes, mode[1] == 0))
                    << mode << " on " << bytes.size() << " bytes";
            }
        }
    }
}

}  // namespace

namespace {

// What a stream should give from the raw offset at on: one piece of at most
// limit - 1 characters, or the offset after the next empty line for a skip
// from a line start. end is where the readable bytes stop (a Ctrl-Z in text
// mode, else the file's end).
std::string PieceFrom(const std::string &raw, size_t &at, size_t end, int limit, bool text) {
    std::string t;
    while (at < end && t.size() < static_cast<size_t>(limit - 1)) {
        char c = raw[at];
        if (text && c == '\r' && at + 1 < end && raw[at + 1] == '\n') {
            at += 2;
            t += '\n';
            break;
        }
        ++at;
        t += c;
        if (c == '\n') break;
    }
    return t;
}

long SkipFrom(const std::string &raw, size_t &at, size_t end, bool text) {
    while (at < end) {
        size_t lf = raw.find('\n', at);
        if (lf == std::string::npos || lf >= end) break;
        bool empty = lf == at || (text && lf == at + 1 && raw[at] == '\r');
        at = lf + 1;
        if (empty) return static_cast<long>(at);
    }
    at = end;
    return -1;
}

// Files larger than a mapped window (4 MB) are read through windows of the
// file mapped into memory; pieces, skips and seeks must give what the bytes
// say across the windows' ends as anywhere else.
TEST_F(CrtTest, LargeFilesReadAcrossWindows) {
    const char *parts[] = {"From a\n", "text\n", "\n",   "\r\n",
                           "\r",       "x",      "\n\n", "long line of words in a mailbox body "};
    WideSearchesAfter restore;
    for (int f = 0; f < 3; ++f) {
        // The last file is read with the 16-byte searches.
        crt::UseWideSearchesForTests(f != 2);
        std::mt19937 rng(static_cast<unsigned>(31 + f));
        std::string raw;
        while (raw.size() < (size_t{9} << 20)) raw += parts[rng() % std::size(parts)];
        // The second file ends its text part at a Ctrl-Z in its second window.
        if (f == 1) raw[(size_t{6} << 20) + 17] = '\x1a';
        WriteRaw(raw);
        for (const char *mode : {"r", "rb"}) {
            bool text = mode[1] == 0;
            size_t end = text ? std::min(raw.find('\x1a'), raw.size()) : raw.size();
            SCOPED_TRACE(testing::Message() << "file " << f << ", mode " << mode);
            crt::FILE *fp = crt::fopen(path_.c_str(), mode);
            ASSERT_NE(fp, nullptr);
            size_t at = 0;
            bool lineStart = true;
            std::vector<size_t> lineStarts = {0};
            int seeks = 0;
            char buf[80];
            for (long step = 0; at < end; ++step) {
                unsigned r = rng() % 100;
                if (r < 1 && lineStarts.size() > 1 && seeks < 4 && rng() % 2000 == 0) {
                    ++seeks;
                    // Back to one of the last few line starts, so that the
                    // walk still gets to the end.
                    size_t back = 1 + rng() % std::min<size_t>(lineStarts.size(), 16);
                    at = lineStarts[lineStarts.size() - back];
                    ASSERT_EQ(crt::fseek(fp, static_cast<long>(at), crt::kSeekSet), 0);
                    lineStart = true;
                } else if (r < 40 && lineStart) {
                    long want = SkipFrom(raw, at, end, text);
                    ASSERT_EQ(crt::fskipparagraph(fp), want) << "skip " << step;
                    if (want >= 0) lineStarts.push_back(at);
                } else {
                    std::string want = PieceFrom(raw, at, end, sizeof buf, text);
                    long n = crt::fgetsn(buf, sizeof buf, fp);
                    ASSERT_EQ(std::string(buf, static_cast<size_t>(std::max(n, 0L))), want)
                        << "piece " << step << " ending at " << at;
                    lineStart = want.back() == '\n';
                }
                ASSERT_EQ(crt::ftell(fp), static_cast<long>(at)) << "step " << step;
            }
            EXPECT_EQ(crt::fgetsn(buf, sizeof buf, fp), -1);
            EXPECT_TRUE(crt::feof(fp));
            EXPECT_FALSE(crt::ferror(fp));
            EXPECT_EQ(crt::fclose(fp), 0);
        }
    }
}

// Each window is set up while the one before it is read, for a reader that
// comes to within a page of its end. Reads of lines longer than a page,
// which ask for more further from the end, and a seek that leaves the
// window asked for ahead unused, still give the file's bytes.
TEST_F(CrtTest, LongLinesAcrossWindowsSetUpAhead) {
    std::mt19937 rng(5);
    std::string raw;
    while (raw.size() < (size_t{14} << 20)) raw += static_cast<char>('a' + rng() % 26);
    WriteRaw(raw);
    for (int limit : {100, 3000, 20000, 200000}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << limit - 1);
        crt::FILE *fp = crt::fopen(path_.c_str(), "r");
        ASSERT_NE(fp, nullptr);
        std::string got, buf(static_cast<size_t>(limit), '\0');
        bool sought = false;
        long n;
        while ((n = crt::fgetsn(buf.data(), limit, fp)) > 0) {
            got.append(buf, 0, static_cast<size_t>(n));
            // Once, back to the middle of the second window, after the
            // third was asked for.
            if (!sought && got.size() >= (size_t{9} << 20)) {
                sought = true;
                ASSERT_EQ(crt::fseek(fp, 6 << 20, crt::kSeekSet), 0);
                got.resize(size_t{6} << 20);
            }
        }
        EXPECT_EQ(got.size(), raw.size());
        EXPECT_TRUE(got == raw);
        EXPECT_FALSE(crt::ferror(fp));
        EXPECT_EQ(crt::fclose(fp), 0);
    }
}

// A mailbox in which an empty line begins on the last byte of a 64-byte
// search block (counted from the line where the skip after "x" starts) and
// lies beyond the bytes that earlier reads checked for a Ctrl-Z; `after` is
// the byte that follows the empty line. With a Ctrl-Z there, the 32-byte
// search stops checking at the block's end; the 16-byte one does so in any
// case. 423 bytes.
std::string EmptyLineAtABlockEnd(char after) {
    std::string s = "From a@b Mon Jan  3 10:00:00 1994\nDate: Mon, 3 Jan 1994\n\nx\n";
    for (int i = 0; i < 5; ++i) s += std::string(63, 'l') + "\n";
    s += "\n";
    s += after;
    s += "\n\nFrom c@d Mon Jan  3 10:00:00 1994\nDate:\n";
    return s;
}

// Reads as the scanner does, a piece at a time and a skip after the first
// line after an empty one unless it begins with "From ", and checks each
// result and ftell against the bytes.
TEST_F(CrtTest, EmptyLineOnTheLastByteOfASearchBlock) {
    WideSearchesAfter restore;
    for (char after : {'\x1a', 'z'}) {
        const std::string raw = EmptyLineAtABlockEnd(after);
        ASSERT_EQ(raw.size(), 423u);
        WriteRaw(raw);
        for (bool wide : {true, false}) {
            crt::UseWideSearchesForTests(wide);
            for (const char *mode : {"r", "rb"}) {
                bool text = mode[1] == 0;
                SCOPED_TRACE(testing::Message() << (after == 'z' ? "no Ctrl-Z" : "Ctrl-Z") << ", "
                                                << (wide ? "wide" : "16-byte") << ", " << mode);
                size_t end = text ? std::min(raw.find('\x1a'), raw.size()) : raw.size();
                crt::FILE *fp = crt::fopen(path_.c_str(), mode);
                ASSERT_NE(fp, nullptr);
                size_t at = 0;
                bool skipNext = false, afterEmpty = true;
                char buf[80];
                for (int step = 0; at < end && step < 100; ++step) {
                    if (skipNext) {
                        long want = SkipFrom(raw, at, end, text);
                        ASSERT_EQ(crt::fskipparagraph(fp), want) << "skip " << step;
                        skipNext = false;
                    } else {
                        bool lineStart = at == 0 || raw[at - 1] == '\n';
                        std::string want = PieceFrom(raw, at, end, sizeof buf, text);
                        long n = crt::fgetsn(buf, sizeof buf, fp);
                        ASSERT_EQ(std::string(buf, static_cast<size_t>(std::max(n, 0L))), want)
                            << "piece " << step;
                        bool line = lineStart && want.back() == '\n';
                        skipNext = line && afterEmpty && want.size() > 1 &&
                                   want.compare(0, 5, "From ") != 0;
                        if (lineStart) afterEmpty = want == "\n";
                    }
                    ASSERT_EQ(crt::ftell(fp), static_cast<long>(at)) << "step " << step;
                }
                EXPECT_EQ(crt::fgetsn(buf, sizeof buf, fp), -1);
                EXPECT_EQ(crt::ftell(fp), static_cast<long>(end));
                EXPECT_EQ(crt::fclose(fp), 0);
            }
        }
    }
}

// A file cut short while a window of it is mapped: the stream gives what
// was there, then reports an error, and the process goes on.
TEST_F(CrtTest, FileCutShortUnderAWindow) {
    std::string line = std::string(70, 'a') + "\n";
    std::string raw;
    while (raw.size() < (size_t{9} << 20)) raw += line;
    WriteRaw(raw);
    crt::FILE *fp = crt::fopen(path_.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char buf[80];
    long pieces = 0;
    // Past the first buffer's worth, the stream reads through a window.
    while (crt::ftell(fp) < 512 * 1024 && crt::fgetsn(buf, sizeof buf, fp) == 71) ++pieces;
    ASSERT_EQ(truncate(path_.c_str(), 1 << 20), 0);
    while (crt::fgetsn(buf, sizeof buf, fp) >= 0) ++pieces;
    EXPECT_TRUE(crt::ferror(fp));
    EXPECT_GE(pieces, (1 << 20) / 71);
    crt::fclose(fp);
}

}  // namespace
