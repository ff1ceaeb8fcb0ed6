// The message list: marks, places and the selection after read, Delete and
// Undelete, and the reversal of the order.
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using mailtest::MailboxTest;

class MessageList : public MailboxTest {
protected:
    // A list of lines for messages 1..n in the given order, all unread.
    void Make(const std::vector<int> &order) {
        int n = 0;
        for (int k : order) n = std::max(n, k);
        for (int i = 1; i <= n; ++i) minfo[i] = {static_cast<int16_t>(i), 100 * i, 0, 0};
        MaxItems = n + 1;
        for (int k : order) {
            char line[82];
            std::snprintf(line, sizeof line, "%4d %c %s", k, ' ', "ann");
            AddLine(line);
        }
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

TEST_F(MessageList, FiveColumnNumbers) {
    ASSERT_TRUE(GlobalReAlloc(hMemInfo, 10002 * sizeof(mailinfo), GMEM_MOVEABLE));
    minfo[10000] = {10000, 5, 0, 0};
    MaxItems = 10001;
    const std::string sender(73, 's');
    AddLine("10000   " + sender);
    Select(0);
    EXPECT_EQ(update_LBstatus(hListBox, 'R', 1, minfo), 10000);
    EXPECT_EQ(Lines()[0], "10000 R " + sender);
    EXPECT_EQ(minfo[10000].status, 1);
}

}  // namespace
