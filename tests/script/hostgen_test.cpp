// The build step that joins the host script's parts: it takes the parts as
// they are, and stops on one that the generator would fill in or the C shell
// would read otherwise than it is written.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "script/hostblock.h"

namespace {

namespace fs = std::filesystem;

// Taken from the source tree's path, fixed at compile time, so the parts are found whatever folder
// the test is run from.
const fs::path kHostDir = fs::path(PENSTAND_SOURCE_DIR) / "src/script/host";

// Binary mode keeps a CR or a stray byte as it stands. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Changes the first occurrence only. When `what` is absent, the ASSERT marks the test failed but
// returns from this function alone: the caller goes on with the text unchanged.
void Replace(std::string &text, const std::string &what, const std::string &with) {
    const std::size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

// A status of -1 means that no folder could be made or that the command did not exit by itself. An
// empty `out` stands for a missing out.cpp as well as an empty one.
struct GenRun {
    int status;
    std::string err;
    std::string out;
};

// hostgen on these parts, in a folder of its own.
GenRun Hostgen(const std::string &frame, const std::string &helper) {
    char tmpl[] = "/tmp/hostgen_test_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return {-1, "mkdtemp", ""};
    const fs::path dir = tmpl;
    WriteFile(dir / "quill.csh", frame);
    WriteFile(dir / "helper.awk", helper);
    // Running inside the folder lets the parts be given by bare name, which is how the expected
    // messages begin, as in "helper.awk:".
    const std::string cmd = "cd '" + dir.string() +
                            "' && '" PENSTAND_HOSTGEN "' quill.csh helper.awk out.cpp 2>err.txt";
    const int status = std::system(cmd.c_str());
    // Both files have to be read here, before the folder is removed below.
    GenRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "err.txt"),
               fs::exists(dir / "out.cpp") ? ReadFile(dir / "out.cpp") : ""};
    fs::remove_all(dir);
    return run;
}

TEST(HostScriptBuildStep, JoinsThePartsAsTheProgramHasThem) {
    const std::string frame = ReadFile(kHostDir / "quill.csh");
    const std::string helper = ReadFile(kHostDir / "helper.awk");
    const GenRun run = Hostgen(frame, helper);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("kHostTemplate"), std::string::npos);
    // The program's text is the frame with the helper in place of its line.
    std::string joined = frame;
    // The helper brings its own last line end, so none is added after it; the "\n" in front is the
    // one that ended the line before.
    Replace(joined, "\n@HELPER@\n", "\n" + helper);
    EXPECT_EQ(std::string(kHostTemplate), joined);
}

TEST(HostScriptBuildStep, StopsOnAPartItWouldNotJoinAsWritten) {
    const std::string frame = ReadFile(kHostDir / "quill.csh");
    const std::string helper = ReadFile(kHostDir / "helper.awk");
    const std::size_t helperLines = std::count(helper.begin(), helper.end(), '\n');
    const std::string last = std::to_string(helperLines + 1);
    struct Case {
        const char *what;
        std::function<void(std::string &frame, std::string &helper)> change;
        std::string err;
    };
    // Each `err` needs only to occur somewhere in the output. Those that begin with ": " leave the
    // line number open.
    const Case cases[] = {
        {"the helper names a placeholder", [](auto &, auto &h) { h += "# at @ID@\n"; },
         "helper.awk:" + last + ": a placeholder @ID@\n"},
        {"an unknown placeholder", [](auto &f, auto &) { f += "echo @NAMES@\n"; },
         "quill.csh:" + std::to_string(std::count(frame.begin(), frame.end(), '\n') + 1) +
             ": an unknown placeholder @NAMES@\n"},
        {"no helper line", [](auto &f, auto &) { Replace(f, "\n@HELPER@\n", "\n"); },
         "quill.csh: not one line @HELPER@\n"},
        {"the helper outside its here-document",
         [](auto &f, auto &) {
             // The old line goes first: Replace would otherwise leave two helper lines, which is a
             // different error.
             Replace(f, "\n@HELPER@\n", "\n");
             Replace(f, "\n@DATA@\n", "\n@DATA@\n@HELPER@\n");
         },
         ": @HELPER@ must be the one line of a here-document closed by @AWK@\n"},
        {"a line placeholder within a line",
         [](auto &f, auto &) { Replace(f, "\n@DATA@\n", "\nx @DATA@\n"); },
         ": @DATA@ must be a line of its own\n"},
        {"a CR", [](auto &, auto &h) { h += "x\r\n"; }, "helper.awk:" + last + ": a CR"},
        {"a byte that is not ASCII", [](auto &, auto &h) { h += "# caf\xc3\xa9\n"; },
         "helper.awk:" + last + ": a byte that is not printable ASCII\n"},
        {"a line too long", [](auto &, auto &h) { h += std::string(8001, '#') + "\n"; },
         "helper.awk:" + last + ": a line longer than the script may hold\n"},
        {"no line end at the end", [](auto &, auto &h) { h += "# end"; },
         "helper.awk: does not end with a line end\n"},
    };
    for (const Case &c : cases) {
        // Fresh copies, so that one case's change does not reach the next.
        std::string f = frame, h = helper;
        c.change(f, h);
        const GenRun run = Hostgen(f, h);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.what << ": " << run.err;
    }
}

}  // namespace
