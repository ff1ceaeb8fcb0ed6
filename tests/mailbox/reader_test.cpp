// The reader's raw text: from the message's "Date:" line to where the next
// message begins, with CR LF line ends; and its decoded view.
#include <string>

#include "config/config.h"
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
    RawView = 1;
    display_mail(1);
    EXPECT_EQ(readerText, "\r\nDate: d1\r\n\r\nbody\r\n\r\nFrom me, a line\r\n" + longLine +
                              "\r\nlast line\r\n\r\n");
    // No "Date:": from the line after the "From " line to the end of the file.
    display_mail(2);
    EXPECT_EQ(readerText, "Subject: b\r\n\r\nno date\r\n");

    // Not a listed message: an empty text.
    display_mail(0);
    EXPECT_EQ(readerText, "");
    display_mail(3);
    EXPECT_EQ(readerText, "");

    // The mail file gone: the previous text stays.
    display_mail(2);
    std::filesystem::remove("mbox");
    display_mail(1);
    EXPECT_EQ(readerText, "Subject: b\r\n\r\nno date\r\n");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ReaderText, CrLfFileAndManyShortLines) {
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "\r\n";
    const std::string mbox =
        "From a" + kDate + "\r\nDate: d\r\n\r\n" + body + "From b" + kDate + "\r\nDate: e\r\n\r\nx";
    ASSERT_EQ(Scan(mbox), 2);
    RawView = 1;
    display_mail(1);
    EXPECT_EQ(readerText, "Date: d\r\n\r\n" + body);
    display_mail(2);
    EXPECT_EQ(readerText, "Date: e\r\n\r\nx");
}

}  // namespace

namespace {

// The decoded view is the default; the view button switches to the raw text
// and back, says which one shows and keeps the choice for the next message.
TEST_F(ReaderText, DecodedByDefaultRawOneClickAway) {
    const std::string a = "From a" + kDate +
                          "\nFrom: =?utf-8?q?Ren=C3=A9e?= <r@example.org>\nSubject: a\nDate: d1\n"
                          "Content-Transfer-Encoding: quoted-printable\n\nit=E2=80=99s=\n one\n\n";
    const std::string b = "From b" + kDate + "\nDate: d2\n\nplain\n";
    ASSERT_EQ(Scan(a + b), 2);
    // (A file with bare line feeds: the raw text begins with an empty line.)
    display_mail(1);
    EXPECT_EQ(readerText,
              "From: Ren\u00E9e <r@example.org>\r\nDate: d1\r\nSubject: a\r\n\r\nit\u2019s "
              "one\r\n");
    display_mail(0);
    EXPECT_EQ(readerText, "");

    create_open_readwin(&Rwndclass);
    char text[64];
    auto shown = [&] {
        GetWindowText(hRdEdit, text, sizeof text);
        return std::string(text);
    };
    GetWindowText(hRdShown, text, sizeof text);
    EXPECT_STREQ(text, "Decoded view");
    Mpos = 2;
    display_mail(Mpos);
    SendMessage(hRd, WM_COMMAND, 2002, 0);
    EXPECT_EQ(RawView, 1);
    GetWindowText(hRdShown, text, sizeof text);
    EXPECT_STREQ(text, "Raw text");
    GetWindowText(hRdView, text, sizeof text);
    EXPECT_STREQ(text, "&Decoded");
    EXPECT_EQ(shown(), "\r\nDate: d2\r\n\r\nplain\r\n");
    display_mail(1);
    EXPECT_EQ(readerText.substr(0, 12), "\r\nDate: d1\r\n");
    SendMessage(hRd, WM_COMMAND, 2002, 0);  // back to the decoded view
    EXPECT_EQ(shown(), "Date: d2\r\n\r\nplain\r\n");

    // The mail file gone: the text shown stays.
    std::filesystem::remove("mbox");
    for (DWORD n : {1, 0}) {
        display_mail(n);
        ShowReaderText();
        EXPECT_EQ(shown(), "Date: d2\r\n\r\nplain\r\n");
    }
    Mpos = 0xFFFFFFFFu;
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace

namespace {

using ReaderWindow = mailtest::MailboxTest;

TEST_F(ReaderWindow, BuiltAnewAtTheLayoutAndClosedByQuit) {
    RD_left = 30, RD_top = 40, RD_right = 300, RD_bottom = 200;
    RE_left = 2, RE_top = 30, RE_right = 250, RE_bottom = 120;
    create_open_readwin(&Rwndclass);
    ASSERT_EQ(IsRead, 1);
    HWND first = hRd;
    char text[40];
    GetClassName(hRd, text, sizeof text);
    EXPECT_STREQ(text, "Read_Mail");
    GetWindowText(hRd, text, sizeof text);
    EXPECT_STREQ(text, "Reading Mail");
    EXPECT_EQ(GetWindow(hRd, GW_OWNER), hWnd);
    RECT r;
    GetWindowRect(hRd, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_EQ(GetDlgCtrlID(hRdEdit), 2000);
    EXPECT_EQ(GetDlgCtrlID(hRdQuit), 2001);
    GetWindowText(hRdQuit, text, sizeof text);
    EXPECT_STREQ(text, "Quit");
    EXPECT_EQ(Rwndclass.style, CS_HREDRAW | CS_VREDRAW | CS_PARENTDC);

    // A second call closes the first window and builds a new one (which
    // may reuse the freed handle).
    SetWindowText(first, "moved by the user");
    create_open_readwin(&Rwndclass);
    EXPECT_EQ(IsRead, 1);
    int readers = 0;
    for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT)) {
        GetClassName(w, text, sizeof text);
        readers += std::string(text) == "Read_Mail";
    }
    EXPECT_EQ(readers, 1);
    GetWindowText(hRd, text, sizeof text);
    EXPECT_STREQ(text, "Reading Mail");

    // The edit control's notifications do nothing; Quit closes the window.
    SendMessage(hRd, WM_COMMAND, 2000, 0);
    EXPECT_TRUE(IsWindow(hRd));
    SendMessage(hRd, WM_COMMAND, 2001, 0);
    EXPECT_EQ(IsRead, 0);
    EXPECT_FALSE(IsWindow(hRd));
    EXPECT_TRUE(RegisterClass(&Rwndclass));
}

}  // namespace
