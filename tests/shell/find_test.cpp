// Which messages hold a text: in the senders and subjects as the list
// shows them, and in the whole text of the mail file, read in pieces.
#include "shell/find.h"

#include <gtest/gtest.h>

#include "../mailbox/fixture.h"

namespace {

using mailtest::MailboxTest;

class Find : public MailboxTest {
protected:
    void TearDown() override {
        ForgetFindIndex();
        MailboxTest::TearDown();
    }
    // The numbers of the messages that hold text.
    static std::vector<int> Holding(const std::string &text, bool whole) {
        std::vector<bool> found;
        EXPECT_TRUE(MessagesHolding(text, whole, found));
        std::vector<int> numbers;
        for (size_t n = 0; n < found.size(); ++n)
            if (found[n]) numbers.push_back(static_cast<int>(n));
        return numbers;
    }
};

// Message 2's body holds "needle" across the border of the first two pieces
// the mail file is read in; message 3's subject is encoded.
std::string Mailbox() {
    std::string one =
        "From ann@example.org Mon Jan  3 10:00:00 1994\nDate: Mon, 3 Jan 1994\n"
        "From: Ann <ann@example.org>\nSubject: Invoice for March\n\n";
    std::string two_head =
        "From bob@example.org Tue Jan  4 11:00:00 1994\nDate: Tue, 4 Jan 1994\n"
        "Subject: lunch\n\n";
    // Lines of 63 x's, the last one cut to fit.
    size_t before = kFindPiece - 3 - one.size() - 2 - two_head.size();
    std::string filler;
    while (filler.size() + 64 <= before) filler += std::string(63, 'x') + "\n";
    filler += std::string(before - filler.size(), 'x');
    std::string mbox = one + "\n\n" + two_head + filler + "NeedLe in two\n\n";
    mbox +=
        "From cy@example.org Wed Jan  5 12:00:00 1994\nDate: Wed, 5 Jan 1994\n"
        "Subject: =?UTF-8?Q?INVOICE_f=C3=BCr_April?=\n\nthird\n";
    return mbox;
}

TEST_F(Find, SendersSubjectsAndWholeText) {
    std::string mbox = Mailbox();
    ASSERT_EQ(mbox.find("NeedLe"), kFindPiece - 3);
    ASSERT_EQ(Scan(mbox), 3);
    const struct {
        const char *text;
        bool whole;
        std::vector<int> want;
    } cases[] = {
        {"invoice", false, {1, 3}},   // a decoded subject too
        {"bob@example", false, {2}},  // the sender's address of the "From " line
        {"ann", false, {1}},         {"needle", false, {}},  // the body is no header
        {"needle", true, {2}},                               // across the pieces' border
        {"third", true, {3}},                                // the last message, to the file's end
        {"lunch", true, {2}},        {"nowhere", true, {}}, {"nowhere", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.whole ? " in the whole text" : " in the headers"));
        EXPECT_EQ(Holding(c.text, c.whole), c.want);
    }
}

TEST_F(Find, WholeTextStopsWhenAsked) {
    ASSERT_EQ(Scan(Mailbox()), 3);
    std::vector<int> heard;
    std::vector<bool> found;
    EXPECT_FALSE(MessagesHolding("third", true, found, [&](int percent) {
        heard.push_back(percent);
        return false;
    }));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_GT(heard[0], 90);  // the first piece is most of the file
    EXPECT_FALSE(found[3]);
}

}  // namespace
