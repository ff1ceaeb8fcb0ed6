// The message list: marks, places and the selection after read, Delete and
// Undelete, and the reversal of the order.
#include <string>
#include <string_view>
#include <vector>

#include "fixture.h"

namespace {

using mailtest::MailboxTest;

class MessageList : public MailboxTest {
protected:
    // A list of lines for messages 1..n in the given order, all unread,
    // each with the text `text`, as the scanner makes them.
    void Make(const std::vector<int> &order, std::string_view text = "ann") {
        int n = 0;
        for (int k : order) n = std::max(n, k);
        ASSERT_TRUE(
            GlobalReAlloc(hMemInfo, static_cast<size_t>(n + 2) * sizeof(mailinfo), GMEM_MOVEABLE));
        for (int i = 1; i <= n; ++i) minfo[i] = {i, 100 * i, 0, 0};
        MaxItems = n + 1;
        msgmeta.assign(static_cast<size_t>(n) + 2, mailmeta{});
        for (mailmeta &m : msgmeta) {
            m.SetTexts(text, 0, 0);
            m.listMade = true;
        }
        UseListLineKeys(hListBox);
        for (int k : order) InsertListLine(hListBox, -1, k, ' ');
    }
    static int Selected() { return static_cast<int>(SendMessage(hListBox, LB_GETCURSEL, 0, 0)); }
    static void Select(int i) { SendMessage(hListBox, LB_SETCURSEL, i, 0); }
};

TEST_F(MessageList, DeleteMovesToTheBottomAndReversalFollows) {
    Make({3, 2, 1});
    Select(0);
    EXPECT_EQ(update_LBstatus(hListBox, 'D', 2, minfo), 2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"   2   ann", "   1   ann", "   3 D ann"}));
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(minfo[3].status, 2);
    RedisplayMailList(hListBox);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"   3 D ann", "   1   ann", "   2   ann"}));
}

TEST_F(MessageList, StatusChanges) {
    Make({1, 2, 3});
    // Delete on the last line: stays there, selected, its own number.
    Select(2);
    EXPECT_EQ(update_LBstatus(hListBox, 'D', 2, minfo), 3);
    EXPECT_EQ(Lines().back(), "   3 D ann");
    EXPECT_EQ(Selected(), 2);
    // Reading a deleted message leaves it deleted.
    EXPECT_EQ(update_LBstatus(hListBox, 'R', 1, minfo), 3);
    EXPECT_EQ(Lines().back(), "   3 D ann");
    EXPECT_EQ(minfo[3].status, 2);
    // So does reading a message marked for a folder.
    minfo[2].status = 4;
    Select(1);
    EXPECT_EQ(update_LBstatus(hListBox, 'R', 1, minfo), 2);
    EXPECT_EQ(minfo[2].status, 4);
    Select(2);
    // Undelete gives status 1 and "R", deleted or not.
    EXPECT_EQ(update_LBstatus(hListBox, 'R', -2, minfo), 3);
    EXPECT_EQ(minfo[3].status, 1);
    Select(0);
    EXPECT_EQ(update_LBstatus(hListBox, 'R', -2, minfo), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"   1 R ann", "   2   ann", "   3 R ann"}));
    // Delete on a deleted line moves it to the bottom again.
    EXPECT_EQ(update_LBstatus(hListBox, 'D', 2, minfo), 2);
    EXPECT_EQ(update_LBstatus(hListBox, 'D', 2, minfo), 3);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"   3 R ann", "   1 D ann", "   2 D ann"}));
}

TEST_F(MessageList, NothingUsableSelected) {
    EXPECT_EQ(update_LBstatus(hListBox, 'R', 1, minfo), 0);
    RedisplayMailList(hListBox);
    EXPECT_TRUE(Lines().empty());
    Make({1});
    EXPECT_EQ(update_LBstatus(hListBox, 'R', 1, minfo), 0);  // no selection
    RedisplayMailList(hListBox);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"   1   ann"}));
    for (const char *bad : {"no number", "   2   beyond the end marker", "   0   zero"}) {
        SCOPED_TRACE(bad);
        AddLine(bad);
        Select(1);
        EXPECT_EQ(update_LBstatus(hListBox, 'D', 2, minfo), 0);
        EXPECT_EQ(Lines()[1], bad);
        SendMessage(hListBox, LB_DELETESTRING, 1, 0);
    }
    EXPECT_EQ(minfo[1].status, 0);
}

// Numbers of five and more digits, past 16 bits among them, through a
// read, a Delete and the reversal.
TEST_F(MessageList, NumbersOfMoreThanFourDigits) {
    const std::string sender(73, 's');
    for (int n : {10000, 32767, 32768, 65535, 65536, 1000000}) {
        SCOPED_TRACE(n);
        SendMessage(hListBox, LB_RESETCONTENT, 0, 0);
        Make({n, n - 1}, sender);
        Select(0);
        EXPECT_EQ(update_LBstatus(hListBox, 'R', 1, minfo), n);
        EXPECT_EQ(Lines()[0], std::to_string(n) + " R " + sender);
        EXPECT_EQ(minfo[n].status, 1);
        EXPECT_EQ(update_LBstatus(hListBox, 'D', 2, minfo), n - 1);
        EXPECT_EQ(minfo[n].status, 2);
        RedisplayMailList(hListBox);
        EXPECT_EQ(Lines(), (std::vector<std::string>{std::to_string(n) + " D " + sender,
                                                     std::to_string(n - 1) + "   " + sender}));
    }
    // The largest number a line's key holds.
    SendMessage(hListBox, LB_RESETCONTENT, 0, 0);
    InsertListLine(hListBox, -1, INT32_MAX, 'D');
    EXPECT_EQ(Lines(), (std::vector<std::string>{"2147483647 D "}));
}

}  // namespace
