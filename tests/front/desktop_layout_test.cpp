// The desktop's look of the program's dialogs and message boxes: each drawn
// into a Framebuffer with the labels' proportional font, laid out as the
// desktop front end lays them out. No label, button or message text may be
// cut, and the dialogs keep the size their templates give at 2 pixels a
// dialog unit, as they had on the platform. The pictures are left in the
// temporary folder for a person to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "framebuffer/framebuffer.h"
#include "headless/headless.h"
#include "win/internal.h"
#include "win/resource.h"

namespace {

using front::Framebuffer;

// The headless screen measuring labels as the desktop does.
class DesktopMeasured : public front::Headless {
public:
    DesktopMeasured(int w, int h, Framebuffer &fb) : Headless(w, h), fb_(fb) {}
    int LabelWidth(std::string_view bytes) override { return fb_.LabelWidth(bytes); }
    int LabelPadding(bool button) override { return front::DesktopLabelPadding(button); }

private:
    Framebuffer &fb_;
};

BOOL PlainDialog(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

class DesktopLayout : public ::testing::Test {
protected:
    void SetUp() override {
        shown_ = false;
        label_ = front::SystemLabelFont();
        if (!label_) GTEST_SKIP() << "none of the labels' fonts is installed (fonts-liberation)";
        std::string error;
        const front::Font *font = front::SystemFont(&error);
        ASSERT_NE(font, nullptr) << error;
        fb_ = std::make_unique<Framebuffer>(640, 480, *font);
        fb_->SetLabelFont(label_);
        fe_ = std::make_unique<DesktopMeasured>(640, 480, *fb_);
        win::ResetForTests();
        win::res::InstallProgramResources();
        win::SetFrontEnd(fe_.get());
        fe_->onIdle = [this] {
            win::PaintScreen(*fb_, RECT{0, 0, 640, 480});
            for (HWND t = GetTopWindow(0); t && !shown_; t = GetWindow(t, GW_HWNDNEXT))
                if (IsWindowVisible(t)) GetWindowRect(t, &rect_), shown_ = true;
            return false;
        };
    }
    void TearDown() override {
        win::SetFrontEnd(nullptr);
        win::ResetForTests();
    }
    void Look(const std::string &name) {
        fb_->WritePng(::testing::TempDir() + "penstand_desktop_" + name + ".png");
    }

    const front::LabelFont *label_ = nullptr;
    std::unique_ptr<Framebuffer> fb_;
    std::unique_ptr<DesktopMeasured> fe_;
    bool shown_ = false;
    RECT rect_{};
};

TEST_F(DesktopLayout, DialogsShowEveryTextWholeAtTheirTemplatesSize) {
    static const struct {
        const char *name;
        int cx, cy;  // dialog units, from the templates
    } kDialogs[] = {{"A_SETUP", 222, 84}, {"FOLDRFILES", 140, 124}, {"A_FOLDERS", 147, 104}};
    for (const auto &d : kDialogs) {
        SCOPED_TRACE(d.name);
        SetUp();
        DialogBox(1, d.name, 0, PlainDialog);
        ASSERT_TRUE(shown_);
        EXPECT_EQ(fb_->CutLabels(), std::vector<std::string>{});
        // The frame of 3 and the caption of 18 around 2 pixels a unit.
        EXPECT_EQ(rect_.right - rect_.left, d.cx * 2 + 6);
        EXPECT_EQ(rect_.bottom - rect_.top, d.cy * 2 + 24);
        Look(d.name);
        TearDown();
    }
}

TEST_F(DesktopLayout, MessageBoxesShowTheirTextWhole) {
    const char *const kTexts[] = {
        "Can not open your mail file, execute the setup in the config menu",
        ("There is no folders.dat yet: use Folder Files in the Configure menu to make your "
         "folder list"),
        ("Read the mail file again? The marks of the messages still in it are kept, and the mail "
         "you sent stays in the output file"),
        "Enter a folder name",
    };
    int n = 0;
    for (const char *text : kTexts) {
        SCOPED_TRACE(text);
        SetUp();
        MessageBox(0, text, "No File", MB_OKCANCEL | MB_ICONEXCLAMATION);
        ASSERT_TRUE(shown_);
        EXPECT_EQ(fb_->CutLabels(), std::vector<std::string>{});
        Look("box" + std::to_string(++n));
        TearDown();
    }
}

// Where the labels' font lacks a character, unifont's glyph takes its
// place, and the text is measured with it.
TEST_F(DesktopLayout, CharactersTheLabelsFontLacksComeFromUnifont) {
    const char32_t kHan = U'\u6F22';
    ASSERT_FALSE(label_->Find(kHan).present) << label_->Path() << " has the character after all";
    EXPECT_EQ(fb_->LabelWidth("\xE6\xBC\xA2"), 16);
    EXPECT_GT(fb_->LabelWidth("W"), fb_->LabelWidth("i"));
}

}  // namespace
