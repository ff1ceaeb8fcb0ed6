// Text-mode and untranslated streams against a model of the bytes: every
// piece, skip, character, block read and seek gives what the raw bytes say
// (CR LF read as LF, a lone CR kept, Ctrl-Z ending the text, raw offsets
// from ftell), with the 32-byte and the 16-byte searches.
//
// Input: a few bytes of operations, then the file. The file may be put
// behind a run of lines that nearly fills the stream's buffer, so that its
// bytes straddle the buffer's end.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "win/crt.h"

namespace {

struct Op {
    int kind;
    int arg;
    long offset;
};

// The model of a read-only stream over raw.
struct Model {
    const std::string &raw;
    bool text;
    size_t at = 0;
    size_t end = 0;  // where the readable bytes stop

    void From(size_t to) {
        at = to;
        end = raw.size();
        if (text && at < raw.size()) end = std::min(raw.find('\x1a', at), raw.size());
        if (at > end) end = at;
    }
    // The next character and the raw bytes it takes, or false at the end.
    bool Char(char &c) {
        if (at >= end) return false;
        if (text && raw[at] == '\r' && at + 1 < end && raw[at + 1] == '\n') {
            c = '\n';
            at += 2;
        } else {
            c = raw[at++];
        }
        return true;
    }
    std::string Piece(int limit) {
        std::string t;
        char c;
        while (t.size() + 1 < static_cast<size_t>(limit) && Char(c)) {
            t += c;
            if (c == '\n') break;
        }
        return t;
    }
    long Skip() {
        while (at < end) {
            size_t lf = raw.find('\n', at);
            if (lf == std::string::npos || lf >= end) break;
            bool empty = lf == at || (text && lf == at + 1 && raw[at] == '\r');
            at = lf + 1;
            if (empty) return static_cast<long>(at);
        }
        at = std::max(at, end);
        return -1;
    }
};

void Run(const std::string &raw, const std::vector<Op> &ops, bool text) {
    crt::FILE *fp = crt::fopen("stream", text ? "r" : "rb");
    fuzz::Check(fp != nullptr, "fopen");
    Model m{raw, text};
    m.From(0);
    std::vector<char> buf(300);
    for (size_t step = 0; step < ops.size(); ++step) {
        const Op &op = ops[step];
        std::string where = "step " + std::to_string(step) + (text ? " (text)" : " (binary)");
        switch (op.kind) {
            case 0: {  // fgetsn
                int limit = 1 + op.arg % 200;
                std::string want = m.Piece(limit);
                long n = crt::fgetsn(buf.data(), limit, fp);
                if (want.empty() && limit > 1) {
                    fuzz::Check(n == -1, where + ": fgetsn at the end");
                } else {
                    fuzz::Check(n == static_cast<long>(want.size()) &&
                                    std::string(buf.data(), static_cast<size_t>(n)) == want &&
                                    buf[static_cast<size_t>(n)] == '\0',
                                where + ": fgetsn piece");
                }
                break;
            }
            case 1: {  // fskipparagraph
                long want = m.Skip();
                fuzz::Check(crt::fskipparagraph(fp) == want, where + ": fskipparagraph");
                break;
            }
            case 2: {  // fgetc
                char c;
                int want = m.Char(c) ? static_cast<unsigned char>(c) : crt::kEOF;
                fuzz::Check(crt::fgetc(fp) == want, where + ": fgetc");
                break;
            }
            case 3: {  // fread
                size_t count = static_cast<size_t>(op.arg) % 300;
                std::string want;
                char c;
                while (want.size() < count && m.Char(c)) want += c;
                size_t got = crt::fread(buf.data(), 1, count, fp);
                fuzz::Check(got == want.size() && std::string(buf.data(), got) == want,
                            where + ": fread");
                break;
            }
            default: {  // fseek
                int whence = op.arg % 3;
                long long base = whence == crt::kSeekSet   ? 0
                                 : whence == crt::kSeekCur ? static_cast<long long>(m.at)
                                                           : static_cast<long long>(raw.size());
                long long target = base + op.offset;
                int got = crt::fseek(fp, op.offset, whence);
                if (target < 0) {
                    fuzz::Check(got != 0, where + ": fseek before the start fails");
                } else {
                    fuzz::Check(got == 0, where + ": fseek");
                    m.From(static_cast<size_t>(target));
                }
                break;
            }
        }
        fuzz::Check(crt::ftell(fp) == static_cast<long>(m.at), where + ": ftell");
    }
    fuzz::Check(!crt::ferror(fp), "no error flag");
    fuzz::Check(crt::fclose(fp) == 0, "fclose");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::EnterScratchDirectory();
    FuzzedDataProvider in(data, size);
    std::vector<Op> ops(in.ConsumeIntegralInRange<size_t>(0, 40));
    for (Op &op : ops) {
        op.kind = in.ConsumeIntegralInRange<int>(0, 5);
        op.arg = in.ConsumeIntegral<uint8_t>();
        op.offset = op.kind >= 4 ? in.ConsumeIntegralInRange<long>(-600, 600) : 0;
    }
    bool straddle = in.ConsumeBool();
    std::string raw;
    if (straddle) {
        // Lines up to a little before the buffer's end; a seek forward (an
        // offset past the lines) gets there at once.
        size_t to = crt::kStreamBufferSize - in.ConsumeIntegralInRange<size_t>(0, 200);
        while (raw.size() + 64 <= to) raw += std::string(63, 'a') + "\n";
        raw.append(to - raw.size(), 'b');
        for (Op &op : ops)
            if (op.kind >= 4 && op.arg % 3 == crt::kSeekSet && op.offset >= 0)
                op.offset += static_cast<long>(raw.size()) - 300;
    }
    raw += in.ConsumeRemainingBytesAsString();
    fuzz::WriteFile("stream", raw);
    for (bool wide : {true, false}) {
        crt::UseWideSearchesForTests(wide);
        Run(raw, ops, true);
        Run(raw, ops, false);
    }
    crt::UseWideSearchesForTests(true);
    return 0;
}
