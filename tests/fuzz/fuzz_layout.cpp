// The layout reader on any setup file: it reads the file to its end
// whatever the sections hold, and a file with no section line leaves the
// default layout.
#include <string>

#include "config/config.h"
#include "fuzz_common.h"
#include "headless/headless.h"
#include "win/internal.h"

namespace {

std::vector<int16_t> Layout() {
    return {ScrWth,   ScrHgt,    MN_left, MN_top, MN_right, MN_bottom, LB_left, LB_top,
            LB_right, LB_bottom, RD_left, RD_top, RD_right, RD_bottom, RE_left, RE_top,
            RE_right, RE_bottom, SD_left, SD_top, SD_right, SD_bottom, SE_left, SE_top,
            SE_right, SE_bottom, ST_left, ST_top, ST_right, ST_bottom, SC_left, SC_top,
            SC_right, SC_bottom, SS_left, SS_top, SS_right, SS_bottom};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::EnterScratchDirectory();
    static front::Headless fe(640, 480);
    static bool once = [] {
        win::SetFrontEnd(&fe);
        return true;
    }();
    (void)once;
    std::string raw(reinterpret_cast<const char *>(data), size);
    fuzz::WriteFile(kSetupFile, raw);
    WinOffset = 21;
    OrigConfig();
    std::vector<int16_t> defaults = Layout();
    GetWinConfigs();
    // A section begins at a line that is its header alone ("^Main:",
    // "^Send:", "^Read:", blanks after it allowed), lines read whole.
    bool section = false;
    std::string t;
    for (size_t i = 0; i < raw.size() && raw[i] != '\x1a'; ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        t += raw[i];
    }
    for (size_t at = 0; at < t.size();) {
        size_t lf = t.find('\n', at);
        size_t end = lf == std::string::npos ? t.size() : lf;
        std::string line = t.substr(at, end - at);
        line.erase(line.find_last_not_of(" \t") + 1);
        if (line == "^Main:" || line == "^Send:" || line == "^Read:") section = true;
        at = end + 1;
    }
    if (!section) fuzz::Check(Layout() == defaults, "no section, the default layout");
    return 0;
}
