// A fresh layer, a temp directory as the current directory, a main window
// with the message list (a real LISTBOX) and the message index block, as
// start-up leaves them; message boxes are recorded and answered with OK.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "mailbox/mailbox.h"
#include "shell/shell.h"
#include "win/internal.h"
#include "win/windows.h"

namespace mailtest {

inline LRESULT PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProc(h, msg, wp, lp);
}

struct Box {
    std::string caption, text;
    UINT flags;
};

// The mailbox state is in globals such as hListBox, minfo and items, which outlive a test, so
// SetUp gives them known values and TearDown drops the handles and the pointer. A test can call
// Scan, then look at the globals, Lines() and boxes_.
class MailboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::ResetForTests();
        win::SetFrontEnd(&fe_);
        // The box is recorded before Return is queued to close it, so boxes_ holds it once the
        // call that showed it is back.
        fe_.onBox = [this](HWND, const char *caption, const char *text, UINT flags) {
            boxes_.push_back({caption, text, flags});
            fe_.Push(front::KeyPress(VK_RETURN));
        };
        // mkdtemp writes the name over the X's, so it needs an array it may change.
        char tmpl[] = "/tmp/mailboxtestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);

        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "MailboxTestMain";
        ASSERT_TRUE(RegisterClass(&wc));
        hWnd = CreateWindow("MailboxTestMain", "Penstand", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0,
                            0, 1, nullptr);
        ShowWindow(hWnd, SW_SHOW);
        hListBox = CreateWindow("LISTBOX", "Select Mail",
                                WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS, 0,
                                0, 500, 300, hWnd, static_cast<HMENU>(kListBoxId), 1, nullptr);
        // GHND gives a zero-filled movable block, whose address comes from GlobalLock; hMemInfo
        // and minfo both name this one block.
        hMemInfo = GlobalAlloc(GHND, kFirstIndexEntries * sizeof(mailinfo));
        minfo = static_cast<mailinfo *>(GlobalLock(hMemInfo));
        ASSERT_NE(minfo, nullptr);
        MaxItems = 0;
        items = 0;
        Sort = 0;
        mailfile[0] = '\0';
        msgmeta.clear();
        readerText.clear();
        IsRead = 0;
        RawView = 0;
        Envelopes = 0;
    }
    void TearDown() override {
        // The directory is left before it is removed, and the front end is detached before fe_ is
        // destroyed with the fixture.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        win::SetFrontEnd(nullptr);
        win::ResetForTests();
        hWnd = hListBox = 0;
        hMemInfo = 0;
        minfo = nullptr;
        readerText.clear();
    }

    // The unnamed stream closes at the end of the statement, so the file can be read as soon as
    // Write returns.
    static void Write(const std::string &name, const std::string &bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string &name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A setup file naming `mail` with the given order digit, and the
    // envelope form of the list when `envelope` is set.
    static void Setup(const std::string &mail, int sort = 0, bool envelope = false) {
        // Setup("mbox", 1, true) makes the third line "SORT: 1 ENVELOPE".
        Write("quill.sup", "MAILFILE: " + mail + " OUTPATH: out\r\nFOLDER PATH: /u/f\r\nSORT: " +
                               std::to_string(sort) + (envelope ? " ENVELOPE" : "") + "\r\n");
    }
    // Scans `mbox` as the mail file. With PENSTAND_FIXTURE_DIR set, each
    // mailbox is also written there, for the host agreement test.
    int Scan(const std::string &mbox, int sort = 0, bool envelope = false) {
        // FillList is given no file name, so mbox and the setup file that names it are both
        // written before the call.
        Write("mbox", mbox);
        // A relative directory here would be looked up inside the test's temp directory, so an
        // absolute one is needed. dumped_ tells the scans of one test apart: -1, -2 and so on.
        if (const char *out = std::getenv("PENSTAND_FIXTURE_DIR")) {
            const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
            Write(std::string(out) + "/" + info->test_suite_name() + "." + info->name() + "-" +
                      std::to_string(++dumped_),
                  mbox);
        }
        Setup("mbox", sort, envelope);
        return FillList(hListBox, hMemInfo, minfo, &items);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        LRESULT n = SendMessage(hListBox, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            // LB_GETTEXTLEN leaves out the zero byte that LB_GETTEXT writes; that byte lands on
            // the string's own terminator.
            std::string s(static_cast<size_t>(SendMessage(hListBox, LB_GETTEXTLEN, i, 0)), '\0');
            SendMessage(hListBox, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()));
            out.push_back(s);
        }
        return out;
    }
    static void AddLine(const std::string &s) {
        // LB_INSERTSTRING at -1 appends and, unlike LB_ADDSTRING, does not sort, even in an
        // LBS_SORT list.
        SendMessage(hListBox, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                    reinterpret_cast<LPARAM>(s.c_str()));
    }

    front::Headless fe_{640, 480};
    std::vector<Box> boxes_;
    int dumped_ = 0;
    std::filesystem::path dir_, old_;
};

}  // namespace mailtest
