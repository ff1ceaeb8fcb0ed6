// Screenshots of windows and controls made by the layer: the facts a person
// checks on the picture, read from the pixels of the Framebuffer.
#include <gtest/gtest.h>

#include "framebuffer/framebuffer.h"
#include "headless/headless.h"
#include "win/internal.h"

namespace {

using front::Framebuffer;

constexpr uint32_t kNavy = 0x000080, kWhite = 0xFFFFFF, kBlack = 0x000000, kShadow = 0x808080;

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

class ScreenShot : public ::testing::Test {
protected:
    void SetUp() override {
        win::ResetForTests();
        win::SetFrontEnd(&fe);
        std::string error;
        font = front::SystemFont(&error);
        ASSERT_NE(font, nullptr) << error;
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "ShotTest";
        RegisterClass(&wc);
        main = CreateWindow("ShotTest", "Penstand", WS_OVERLAPPEDWINDOW, 20, 10, 400, 300, 0, 0, 1,
                            nullptr);
        ShowWindow(main, SW_SHOW);
    }
    void TearDown() override {
        win::ResetForTests();
        win::SetFrontEnd(nullptr);
    }
    HWND Child(const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id) {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, main,
                            static_cast<HMENU>(id), 1, nullptr);
    }
    // Runs the message loop until the queued input is used up.
    void Run() {
        MSG m;
        while (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    Framebuffer Shot() {
        Framebuffer fb(640, 480, *font);
        win::PaintScreen(fb, RECT{0, 0, 640, 480});
        // Left in the temporary folder for a person to look at.
        const char *name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fb.WritePng(::testing::TempDir() + "penstand_shot_" + name + ".png");
        return fb;
    }

    front::Headless fe{640, 480};
    const front::Font *font = nullptr;
    HWND main = 0;
};

TEST_F(ScreenShot, ActiveCaptionIsDarkBlueAcrossItsWidthInactiveIsNot) {
    RECT w;
    GetWindowRect(main, &w);
    Framebuffer fb = Shot();
    // The caption row just under the frame's top edge, between the
    // system-menu box and the minimise box.
    int y = w.top + GetSystemMetrics(SM_CYFRAME);
    int left = w.left + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION);
    int right = w.right - GetSystemMetrics(SM_CXFRAME) - 2 * GetSystemMetrics(SM_CYCAPTION);
    for (int x = left + 1; x < right; ++x) ASSERT_EQ(fb.Pixel(x, y + 1), kNavy) << "x " << x;

    HWND other = CreateWindow("ShotTest", "Other", WS_OVERLAPPEDWINDOW, 300, 300, 200, 100, 0, 0, 1,
                              nullptr);
    ShowWindow(other, SW_SHOW);
    SetActiveWindow(other);
    Framebuffer after = Shot();
    EXPECT_NE(after.Pixel(left + 1, y + 1), kNavy);
    EXPECT_EQ(after.Pixel(left + 1, y + 1), after.Pixel(right - 1, y + 1));
}

TEST_F(ScreenShot, PushButtonHasLightAndDarkEdges) {
    HWND ok = Child("BUTTON", "OK", BS_PUSHBUTTON, 40, 40, 80, 26, 1);
    RECT r;
    GetWindowRect(ok, &r);
    Framebuffer fb = Shot();
    int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    EXPECT_EQ(fb.Pixel(midX, r.top), kBlack);  // the black border
    EXPECT_EQ(fb.Pixel(midX, r.top + 1), kWhite);
    EXPECT_EQ(fb.Pixel(r.left + 1, midY), kWhite);
    EXPECT_EQ(fb.Pixel(midX, r.bottom - 2), kShadow);
    EXPECT_EQ(fb.Pixel(r.right - 2, midY), kShadow);
    EXPECT_EQ(fb.Pixel(midX, r.bottom - 1), kBlack);
}

TEST_F(ScreenShot, CaretStandsAfterTheTypedText) {
    HWND edit = Child("EDIT", "", WS_BORDER, 40, 40, 200, 24, 2);
    SetFocus(edit);
    fe.Push(front::Typed("abc"));
    Run();
    RECT r;
    GetWindowRect(edit, &r);
    Framebuffer fb = Shot();
    // The text starts at some column of the field; the caret stands three
    // character cells after the cell of "a", whose leftmost ink is in the
    // cell's column 1.
    int firstInk = -1;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x = r.left + 1; x < r.right - 1; ++x)
            if (fb.Pixel(x, y) == kBlack && (firstInk < 0 || x < firstInk)) firstInk = x;
    ASSERT_GE(firstInk, 0) << "no text in the field";
    int textLeft = firstInk - 1, caretX = textLeft + 3 * 8;
    int midY = (r.top + r.bottom) / 2;
    EXPECT_EQ(fb.Pixel(caretX, midY), kBlack);
    EXPECT_EQ(fb.Pixel(caretX + 1, midY), kWhite);
    EXPECT_EQ(fb.Pixel(caretX + 8, midY), kWhite);
}

TEST_F(ScreenShot, SelectedListLineIsHighlightedAcrossTheList) {
    HWND list = Child("LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 40, 40, 240, 120, 3);
    for (const char *line : {"1   alice", "2   bob", "3   carol"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    SendMessage(list, LB_SETCURSEL, 1, 0);
    RECT r;
    GetWindowRect(list, &r);
    Framebuffer fb = Shot();
    // Find the highlighted band: rows whose left pixel inside the border is
    // navy.
    int bandTop = -1, bandBottom = -1;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        if (fb.Pixel(r.left + 1, y) == kNavy) {
            if (bandTop < 0) bandTop = y;
            bandBottom = y + 1;
        }
    ASSERT_GE(bandTop, 0) << "no highlighted line";
    EXPECT_EQ(bandBottom - bandTop, 16);
    EXPECT_EQ(bandTop - (r.top + 1), 16);  // the second line
    // The band runs to the scroll bar, and its text is white.
    int scrollLeft = r.right - 1 - GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(fb.Pixel(scrollLeft - 1, bandTop + 8), kNavy);
    int white = 0;
    for (int x = r.left + 1; x < scrollLeft; ++x) white += fb.Pixel(x, bandTop + 8) == kWhite;
    EXPECT_GT(white, 4);
    EXPECT_EQ(fb.Pixel(r.left + 1, bandTop - 1), kWhite);
}

}  // namespace
