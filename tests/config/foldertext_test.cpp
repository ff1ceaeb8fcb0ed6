// Which folder names and folder paths the save line carries literally to
// the host's mail programs, and the box text for those it does not.
#include <gtest/gtest.h>

#include "config/config.h"

namespace {

TEST(FolderText, RefusesWhatAHostProgramReadsSpecially) {
    struct Case {
        const char *text;
        const char *refusal;  // empty: taken literally
    };
    const Case cases[] = {
        {"projects", ""},           {"a+b&c|d<e>f#g%h!i]k}l^m=n:o@p,q(r)s-t", ""},
        {"sub/dir.old", ""},        {"caf\xc3\xa9 \xe6\x97\xa5", ""},
        {"ctrl\x01\x1b\x7f", ""},   {"x;!touch pwned", "P \";\""},
        {"end\\", "P \"\\\""},      {"it's", "P \"'\""},
        {"a\"b", "P \"\"\""},       {"`id`", "P \"`\""},
        {"$HOME", "P \"$\""},       {"{x,y}", "P \"{\""},
        {"*", "P \"*\""},           {"a?", "P \"?\""},
        {"[ab]", "P \"[\""},        {"a~b&c", "P \"~\""},
        {"z\x1a", "P \"\\x1A\""},   {"latin\xe9", "P \"\\xE9\""},
        {"cut\xc3", "P \"\\xC3\""}, {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(UnliteralFolderText(c.text, "P "), c.refusal) << c.text;
}

}  // namespace
