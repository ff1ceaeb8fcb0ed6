// The setup file's readers and writers: formats on disk, piece lengths, and
// what each gives for a file that is missing, short or odd.
#include <string>
#include <vector>

#include "config/config.h"
#include "fixture.h"

namespace {

using SetupFile = cfgtest::InTempDir;

// Fifteen lines with CR LF: the three settings and twelve placeholders, one for each line that a
// saved layout will fill.
const std::string kFirstRun =
    "MAILFILE: none OUTPATH: none\r\nFOLDER PATH: none\r\nSORT: 0\r\n"
    "^X\r\n^X\r\n^X\r\n^X\r\n^X\r\n^X\r\n^X\r\n^X\r\n^X\r\n^X\r\n^X\r\n^X\r\n";

TEST_F(SetupFile, FirstRunContent) {
    ASSERT_TRUE(CreateDefaultSetupFile());
    EXPECT_EQ(Read("quill.sup"), kFirstRun);
    // Both outputs start with values that differ from the file's, so the checks show that they
    // were really set.
    char mail[121] = "old";
    int16_t sort = 5;
    EXPECT_EQ(ReadMailFileSetting(mail, &sort), 1);
    EXPECT_STREQ(mail, "none");
    EXPECT_EQ(sort, 0);
}

// The results tell how far the reading came: 1 when a mail path and a SORT line were found, -2
// when the SORT line is missing, -1 when there is no path, 0 when there is no file. A SORT line
// without an integer still counts as 1 and leaves the order as it was. Blanks before the path are
// skipped, so an empty field yields the next word, "OUTPATH:".
TEST_F(SetupFile, MailFileAndOrder) {
    struct Case {
        const char *name;
        std::string file;
        int result;
        const char *mail;
        int16_t sort;
    };
    const std::vector<Case> cases = {
        {"CR LF", "MAILFILE: m.box OUTPATH: out\r\nFOLDER PATH: f\r\nSORT: 1\r\n", 1, "m.box", 1},
        {"LF", "MAILFILE: m.box OUTPATH: out\nFOLDER PATH: f\nSORT: 1\n", 1, "m.box", 1},
        {"runs of blanks", "MAILFILE:    m.box   OUTPATH: o\nSORT: 1\n", 1, "m.box", 1},
        {"empty mail field", "MAILFILE:  OUTPATH: out\nSORT: 1\n", 1, "OUTPATH:", 1},
        {"no integer after SORT:", "MAILFILE: m OUTPATH: o\nSORT: x\n", 1, "m", 9},
        {"missing SORT line", "MAILFILE: m OUTPATH: o\n", -2, "m", 9},
        {"no path", "MAILFILE:\nSORT: 1\n", -1, "keep", 9},
        {"empty file", "", -1, "keep", 9},
        {"cut short", "MAILFI", -1, "keep", 9},
        // Lines are read whole: text inside a long line is no line of its own.
        {"long first line", "MAILFILE: m OUTPATH: " + std::string(158, 'o') + "SORT: 1\n", -2, "m",
         9},
        {"SORT line not third",
         "MAILFILE: m OUTPATH: " + std::string(158, 'o') + "\nx\ny\nSORT: 1\n", 1, "m", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Write("quill.sup", c.file);
        // Start values that show what was left alone: on -1 both stay, on -2 the path is already
        // replaced and just the order stays.
        char mail[121] = "keep";
        int16_t sort = 9;
        EXPECT_EQ(ReadMailFileSetting(mail, &sort), c.result);
        EXPECT_STREQ(mail, c.mail);
        EXPECT_EQ(sort, c.sort);
    }
    std::filesystem::remove("quill.sup");
    char mail[121] = "keep";
    int16_t sort = 9;
    EXPECT_EQ(ReadMailFileSetting(mail, &sort), 0);
}

TEST_F(SetupFile, OutputAndFolderDirectories) {
    char dir[120];
    // 0 means no file; a file whose first line has no output field gives -1 further down.
    EXPECT_EQ(ReadOutputDir(dir, sizeof dir), 0);
    EXPECT_EQ(ReadFolderDir(dir, sizeof dir), 0);
    Write("quill.sup", "MAILFILE: m OUTPATH: /out/dir\r\nFOLDER PATH: /u/ann/Mail\r\nSORT: 0\r\n");
    EXPECT_EQ(ReadOutputDir(dir, sizeof dir), 1);
    EXPECT_STREQ(dir, "/out/dir");
    EXPECT_EQ(ReadFolderDir(dir, sizeof dir), 1);
    EXPECT_STREQ(dir, "/u/ann/Mail");
    // Room for four characters and the terminator: "/out/dir" is cut to "/out" and the result is
    // still 1, so a caller is not told of the cut.
    char small[5];
    EXPECT_EQ(ReadOutputDir(small, sizeof small), 1);
    EXPECT_STREQ(small, "/out");
    // The blank after the output directory is not part of it, and an empty folder path counts as
    // read, with an empty string.
    Write("quill.sup", "MAILFILE: m OUTPATH: d \nFOLDER PATH: \n");
    EXPECT_EQ(ReadOutputDir(dir, sizeof dir), 1);
    EXPECT_STREQ(dir, "d");
    EXPECT_EQ(ReadFolderDir(dir, sizeof dir), 1);
    EXPECT_STREQ(dir, "");
    Write("quill.sup", "MAILFILE: m\n");
    EXPECT_EQ(ReadOutputDir(dir, sizeof dir), -1);
    // A first line longer than one read still leaves line 2 its own.
    Write("quill.sup", "MAILFILE: /home/ann/mail/" + std::string(60, 'm') +
                           " OUTPATH: /o\r\nFOLDER PATH: /h/Mail\r\nSORT: 0\r\n");
    EXPECT_EQ(ReadOutputDir(dir, sizeof dir), 1);
    EXPECT_STREQ(dir, "/o");
    EXPECT_EQ(ReadFolderDir(dir, sizeof dir), 1);
    EXPECT_STREQ(dir, "/h/Mail");
}

TEST_F(SetupFile, SetupFields) {
    char m[80], o[80], f[120];
    // The buffers are uninitialised, so the next check holds because the call empties the mail
    // field even when there is no file.
    EXPECT_FALSE(ReadSetupFields(m, sizeof m, o, sizeof o, f, sizeof f));
    EXPECT_STREQ(m, "");
    Write("quill.sup", "MAILFILE: a.box OUTPATH: c:\\out\r\nFOLDER PATH: /u/f\r\nSORT: 0\r\n");
    EXPECT_TRUE(ReadSetupFields(m, sizeof m, o, sizeof o, f, sizeof f));
    EXPECT_STREQ(m, "a.box");
    EXPECT_STREQ(o, "c:\\out");
    EXPECT_STREQ(f, "/u/f");
    // Missing fields become empty strings and the call still succeeds, where ReadOutputDir gives
    // -1 for the same file.
    Write("quill.sup", "MAILFILE: a.box\n");
    EXPECT_TRUE(ReadSetupFields(m, sizeof m, o, sizeof o, f, sizeof f));
    EXPECT_STREQ(m, "a.box");
    EXPECT_STREQ(o, "");
    EXPECT_STREQ(f, "");
}

TEST_F(SetupFile, RewriteOfLinesOneAndTwo) {
    const std::string rest = "SORT: 1\r\n^Main:\r\nMain -4 -4 640 480\r\n" + std::string(300, 'z') +
                             "\r\n^X\r\nextra line 16\r\n";
    Write("quill.sup", "MAILFILE: " + std::string(200, 'x') + "\r\nFOLDER PATH: f\r\n" + rest);
    ASSERT_TRUE(WriteSetupLines("new.box", "out", "/u/f"));
    EXPECT_EQ(Read("quill.sup"), "MAILFILE: new.box OUTPATH: out\r\nFOLDER PATH: /u/f\r\n" + rest);
    // The new content was written to the temp file and renamed over the old.
    EXPECT_FALSE(std::filesystem::exists("quill.tmp"));

    // A file of one line gets both new lines, with CR LF though it had LF, and no placeholders are
    // added.
    Write("quill.sup", "one line\n");
    ASSERT_TRUE(WriteSetupLines("m", "o", "f"));
    EXPECT_EQ(Read("quill.sup"), "MAILFILE: m OUTPATH: o\r\nFOLDER PATH: f\r\n");

    std::filesystem::remove("quill.sup");
    // The rewrite needs an existing file and must not create one.
    EXPECT_FALSE(WriteSetupLines("m", "o", "f"));
    EXPECT_FALSE(std::filesystem::exists("quill.sup"));
}

TEST_F(SetupFile, OrderDigitInPlace) {
    ASSERT_TRUE(CreateDefaultSetupFile());
    int16_t sort = 0;
    ASSERT_TRUE(FlipSortDigit(&sort));
    EXPECT_EQ(sort, 1);
    std::string once = kFirstRun;
    // "SORT: " is six characters long, so the digit stands six after the S. The rest of the file
    // must stay as it was.
    once[once.find("SORT: 0") + 6] = '1';
    EXPECT_EQ(Read("quill.sup"), once);
    ASSERT_TRUE(FlipSortDigit(&sort));
    EXPECT_EQ(sort, 0);
    EXPECT_EQ(Read("quill.sup"), kFirstRun);

    // LF line ends: the same place.
    Write("quill.sup", "MAILFILE: m OUTPATH: o\nFOLDER PATH: f\nSORT: 0\n^X\n");
    // The digit is changed in place, so the LF line ends stay, unlike in a rewrite by
    // WriteSetupLines.
    ASSERT_TRUE(FlipSortDigit(&sort));
    EXPECT_EQ(Read("quill.sup"), "MAILFILE: m OUTPATH: o\nFOLDER PATH: f\nSORT: 1\n^X\n");

    // The SORT line the scan reads is the one changed, wherever it stands;
    // a file without one is left alone.
    const std::string odd =
        "MAILFILE: m OUTPATH: " + std::string(150, 'o') + "\nF\nSORT:  0 ENVELOPE\n";
    Write("quill.sup", odd);
    // The flip before left 1 here; it is set back to agree with the 0 in the new file.
    sort = 0;
    ASSERT_EQ(FlipSortDigit(&sort), 1);
    EXPECT_EQ(sort, 1);
    std::string flipped = odd;
    // Two blanks after the colon put the digit seven after the S; the word behind it must survive.
    flipped[flipped.find("SORT:  0") + 7] = '1';
    EXPECT_EQ(Read("quill.sup"), flipped);
    const std::string none = "MAILFILE: m OUTPATH: o\nFOLDER PATH: f\nSORT: x\n";
    Write("quill.sup", none);
    // Without an integer after SORT: there is no digit to change: the result is -2, and both sort
    // and the file keep their values. WriteListChoices refuses the same file in the same way.
    EXPECT_EQ(FlipSortDigit(&sort), -2);
    EXPECT_EQ(WriteListChoices(TRUE, TRUE), -2);
    EXPECT_EQ(sort, 1);
    EXPECT_EQ(Read("quill.sup"), none);
    std::filesystem::remove("quill.sup");
    EXPECT_FALSE(FlipSortDigit(&sort));
}

// Renaming a temp file onto the link itself would put a plain file in its place, so the rewrite
// has to work on the file the link names. The checks want the link still there, the new text in
// the real file and no temp file left in either directory.
TEST_F(SetupFile, ALinkedFileIsRewrittenWhereTheLinkLeads) {
    namespace fs = std::filesystem;
    fs::create_directory("real");
    Write("real/quill.sup", kFirstRun);
    fs::create_symlink("real/quill.sup", "quill.sup");
    ASSERT_EQ(WriteSetupLines("m.box", "out", "/u/f"), 1);
    int16_t sort = 0;
    ASSERT_EQ(FlipSortDigit(&sort), 1);
    EXPECT_TRUE(fs::is_symlink("quill.sup"));
    std::string want = kFirstRun;
    want.replace(0, want.find("SORT"), "MAILFILE: m.box OUTPATH: out\r\nFOLDER PATH: /u/f\r\n");
    want[want.find("SORT: 0") + 6] = '1';
    EXPECT_EQ(Read("real/quill.sup"), want);
    EXPECT_FALSE(fs::exists("quill.tmp"));
    EXPECT_FALSE(fs::exists("real/quill.tmp"));

    // A link that leads nowhere is not replaced by a file of its own.
    fs::remove("real/quill.sup");
    // Opening a dangling link for writing would normally create its target, so both the link and
    // the absence of a target are checked after the two calls.
    EXPECT_FALSE(CreateDefaultSetupFile());
    EXPECT_EQ(WriteSetupLines("m", "o", "f"), 0);
    EXPECT_TRUE(fs::is_symlink("quill.sup"));
    EXPECT_FALSE(fs::exists("real/quill.sup"));
}

}  // namespace
