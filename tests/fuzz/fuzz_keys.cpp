// The terminal's key decoder on any sequence of characters (code points, as
// ncurses gives them), key codes, mouse reports and clock ticks: it never
// waits longer than its wait, lets a waiting Escape or a report begun go once
// the wait is over, and gives characters as well-formed UTF-8.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_common.h"
#include "terminal/keys.h"

namespace {

// Whether bytes are one UTF-8 sequence.
bool OneUtf8(const std::string &b) {
    if (b.empty() || b.size() > 4) return false;
    auto u = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    size_t want = u(0) < 0x80                   ? 1
                  : u(0) >= 0xC2 && u(0) < 0xE0 ? 2
                  : u(0) >= 0xE0 && u(0) < 0xF0 ? 3
                  : u(0) >= 0xF0 && u(0) < 0xF5 ? 4
                                                : 0;
    if (want != b.size()) return false;
    for (size_t i = 1; i < b.size(); ++i)
        if ((u(i) & 0xC0) != 0x80) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    front::KeyDecoder d;
    long now = in.ConsumeIntegralInRange<long>(0, 1000000);
    while (in.remaining_bytes() > 0) {
        now += in.ConsumeIntegralInRange<long>(0, 60);
        int op = in.ConsumeIntegralInRange<int>(0, 4);
        switch (op) {
            case 0: {
                wint_t ch = in.ConsumeBool() ? in.ConsumeIntegralInRange<wint_t>(0, 130)
                                             : in.ConsumeIntegralInRange<wint_t>(0, 0x10FFFF);
                d.Char(ch, now);
                break;
            }
            case 1:
                d.Code(in.ConsumeIntegralInRange<int>(KEY_MIN, KEY_MAX), now);
                break;
            case 2:
                d.Mouse(in.ConsumeIntegralInRange<int>(0, 300),
                        in.ConsumeIntegralInRange<int>(0, 100), in.ConsumeIntegral<mmask_t>(), now);
                break;
            case 3:
                d.Tick(now);
                break;
            default: {
                long wait = d.WaitMs(now);
                fuzz::Check(wait >= -1 && wait <= front::KeyDecoder::kReportWaitMs,
                            "WaitMs in range");
                if (wait >= 0) {
                    now += wait;
                    d.Tick(now);
                    fuzz::Check(d.WaitMs(now) == -1,
                                "no Escape or report waits once its wait is over");
                }
                break;
            }
        }
        win::InputEvent ev;
        while (d.Next(ev)) {
            if (ev.type == win::EventType::Char)
                fuzz::Check(OneUtf8(ev.bytes), "a character is one UTF-8 sequence");
        }
    }
    return 0;
}
