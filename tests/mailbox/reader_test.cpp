// The reader's text: from the message's "Date:" line to where the next
// message begins, with CR LF line ends.
#include <string>

#include "fixture.h"

namespace {

using mailtest::MailboxTest;
using ReaderText = MailboxTest;

const std::string kDate = " Mon Jan  3 10:00:00 1994";

TEST_F(ReaderText, FromTheDateLineToTheNextMessage) {
    const std::string longLine(250, 'q');
    const std::string a = "From a" + kDate + "\nSubject: a\nDate: d1\n\nbody\n\nFrom me, a line\n" +
                          longLine + "\nlast line\n";
    const std::string b = "From b" + kDate + "\nSubject: b\n\nno date\n";
    const std::string mbox = "\n" + a + "\n" + b;
    ASSERT_EQ(Scan(mbox), 2);
    display_mail(1);
    ASSERT_NE(readbuff, nullptr);
    EXPECT_EQ(std::string(readbuff), "\r\nDate: d1\r\n\r\nbody\r\n\r\nFrom me, a line\r\n" +
                                         longLine + "\r\nlast line\r\n\r\n");
    // No "Date:": from the line after the "From " line to the end of the file.
    display_mail(2);
    EXPECT_EQ(std::string(readbuff), "Subject: b\r\n\r\nno date\r\n");

    // Not a listed message: an empty text.
    display_mail(0);
    EXPECT_EQ(std::string(readbuff), "");
    display_mail(3);
    EXPECT_EQ(std::string(readbuff), "");

    // The mail file gone: the previous text stays.
    display_mail(2);
    std::filesystem::remove("mbox");
    display_mail(1);
    EXPECT_EQ(std::string(readbuff), "Subject: b\r\n\r\nno date\r\n");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ReaderText, CrLfFileAndManyShortLines) {
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "\r\n";
    const std::string mbox =
        "From a" + kDate + "\r\nDate: d\r\n\r\n" + body + "From b" + kDate + "\r\nDate: e\r\n\r\nx";
    ASSERT_EQ(Scan(mbox), 2);
    display_mail(1);
    EXPECT_EQ(std::string(readbuff), "Date: d\r\n\r\n" + body);
    display_mail(2);
    EXPECT_EQ(std::string(readbuff), "Date: e\r\n\r\nx");
}

}  // namespace
