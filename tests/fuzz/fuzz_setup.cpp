// The setup file's readers and two of its rewrites on any setup file: the
// readers stay inside their buffers and end what they give with a zero
// byte; the Setup dialog's rewrite of lines 1 and 2 and the in-place flip
// of the order digit write exactly the bytes a plain reading of the file
// says they must.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

#include "config/config.h"
#include "fuzz_common.h"

namespace {

// The characters a text-mode read gives: CR LF as LF, up to a Ctrl-Z.
std::string Translate(const std::string &raw) {
    std::string t;
    for (size_t i = 0; i < raw.size() && raw[i] != '\x1a'; ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        t += raw[i];
    }
    return t;
}

std::string CrLf(const std::string &s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Checks that a reader wrote a zero-ended text into buf[0, size) and not a
// byte past it.
void CheckField(const char *buf, int size, const char *what) {
    fuzz::Check(std::memchr(buf, '\0', static_cast<size_t>(size)) != nullptr,
                std::string(what) + " ends inside its buffer");
    for (int i = size; i < size + 8; ++i)
        fuzz::Check(buf[i] == '#', std::string(what) + " wrote past its buffer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::EnterScratchDirectory();
    FuzzedDataProvider in(data, size);
    std::string mail = in.ConsumeRandomLengthString(130);
    std::string out = in.ConsumeRandomLengthString(130);
    std::string folder = in.ConsumeRandomLengthString(130);
    std::string raw = in.ConsumeRemainingBytesAsString();
    mail = mail.c_str(), out = out.c_str(), folder = folder.c_str();

    fuzz::WriteFile(kSetupFile, raw);
    char a[121 + 8], b[80 + 8], c[80 + 8];
    std::memset(a, '#', sizeof a);
    std::memset(b, '#', sizeof b);
    std::memset(c, '#', sizeof c);
    int16_t sort = 7;
    int r = ReadMailFileSetting(a, &sort);
    fuzz::Check(r == 1 || r == -1 || r == -2, "ReadMailFileSetting's result");
    if (r != -1) CheckField(a, 121, "the mail file");
    std::memset(b, '#', sizeof b);
    if (ReadOutputDir(b, 80) == 1) CheckField(b, 80, "the output directory");
    std::memset(b, '#', sizeof b);
    fuzz::Check(ReadFolderDir(b, 80) == 1, "ReadFolderDir opens the file");
    CheckField(b, 80, "the folder directory");
    std::memset(a, '#', sizeof a);
    std::memset(b, '#', sizeof b);
    fuzz::Check(ReadSetupFields(a, 121, b, 80, c, 80), "ReadSetupFields opens the file");
    CheckField(a, 121, "the Setup dialog's mail file");
    CheckField(b, 80, "the Setup dialog's output directory");
    CheckField(c, 80, "the Setup dialog's folder directory");

    // The order digit: on the first line that begins with "SORT:", the digit
    // after its blanks, which is overwritten in the raw bytes; a file whose
    // first such line has no digit there, or that has none, is left alone.
    {
        long digit = -1;
        for (size_t at = 0; at < raw.size();) {
            size_t eol = raw.find('\n', at);
            if (eol == std::string::npos) eol = raw.size();
            if (raw.compare(at, 5, "SORT:") == 0) {
                size_t d = at + 5;
                while (d < eol && (raw[d] == ' ' || raw[d] == '\t')) ++d;
                if (d < eol && raw[d] >= '0' && raw[d] <= '9') digit = static_cast<long>(d);
                break;
            }
            at = eol + 1;
        }
        std::string want = raw;
        int16_t s = static_cast<int16_t>(in.ConsumeBool());
        int16_t before = s;
        bool flips = digit >= 0;
        if (flips) want[static_cast<size_t>(digit)] = before ? '0' : '1';
        fuzz::Check(FlipSortDigit(&s) == (flips ? 1 : -2), "FlipSortDigit's result");
        fuzz::Check(s == (flips ? !before : before), "FlipSortDigit's Sort");
        fuzz::Check(fuzz::ReadFile(kSetupFile) == want, "FlipSortDigit's bytes");
        raw = want;
    }

    // Lines 1 and 2 rewritten, the lines after them copied as text-mode
    // streams copy them.
    {
        std::string t = Translate(raw);
        size_t first = t.find('\n');
        size_t second = first == std::string::npos ? first : t.find('\n', first + 1);
        std::string rest = second == std::string::npos ? "" : t.substr(second + 1);
        std::string want = CrLf("MAILFILE: " + mail + " OUTPATH: " + out +
                                "\nFOLDER PATH: " + folder + "\n" + rest);
        fuzz::Check(WriteSetupLines(mail.c_str(), out.c_str(), folder.c_str()) == 1,
                    "WriteSetupLines");
        fuzz::Check(fuzz::ReadFile(kSetupFile) == want, "WriteSetupLines' bytes");
    }
    return 0;
}
