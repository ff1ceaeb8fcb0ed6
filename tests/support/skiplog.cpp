// Linked into every test program: each test that skips, with the reason it
// gave, is added to the file that PENSTAND_SKIP_LOG names, so that
// scripts/test.sh can list at its end what the run left out and why.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace {

class SkipLog : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo &test) override {
        const char *log = std::getenv("PENSTAND_SKIP_LOG");
        const testing::TestResult *result = test.result();
        if (!log || !*log || !result || !result->Skipped()) return;
        std::ofstream out(log, std::ios::app);
        for (int i = 0; i < result->total_part_count(); ++i) {
            const testing::TestPartResult &part = result->GetTestPartResult(i);
            if (!part.skipped()) continue;
            out << program_invocation_short_name << " " << test.test_suite_name() << "."
                << test.name() << ": " << part.message() << "\n";
        }
    }
};

const bool kSkipLog = (testing::UnitTest::GetInstance()->listeners().Append(new SkipLog), true);

}  // namespace
