// The folder list file through its two dialogs, Folder Files and Choose
// Folder, with keys typed, items picked and buttons pressed: the backup is
// the file's names as text-mode reads of whole lines give them; closing
// Folder Files with nothing added or removed writes back the same names in
// the list's sorted order; a name Choose Folder accepts fills its slot of
// the folder-name table whole, with at most 78 characters and no blank.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "fuzz_common.h"
#include "headless/headless.h"
#include "shell/shell.h"
#include "win/controls/listmodel.h"
#include "win/internal.h"
#include "win/resource.h"

namespace {

LRESULT PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProc(h, msg, wp, lp);
}

// The names a text-mode read of whole lines gives, each cut at a zero byte
// as the list takes it.
std::vector<std::string> Names(const std::string &raw) {
    std::string t;
    for (size_t i = 0; i < raw.size() && raw[i] != '\x1a'; ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        t += raw[i];
    }
    std::vector<std::string> names;
    for (size_t at = 0; at < t.size();) {
        size_t lf = t.find('\n', at);
        size_t len = lf == std::string::npos ? t.size() - at : lf - at + 1;
        std::string name = t.substr(at, len);
        if (!name.empty() && name.back() == '\n') name.pop_back();
        names.push_back(name.substr(0, name.find('\0')));
        at += len;
    }
    return names;
}

std::string Lines(const std::vector<std::string> &names) {
    std::string s;
    for (const std::string &n : names) s += n + "\r\n";
    return s;
}

// One user action in the open dialog, chosen by the input.
void Act(front::Headless &fe, FuzzedDataProvider &in, const std::vector<int> &ids, bool &edited) {
    HWND dlg = GetActiveWindow();
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: {  // a button or the combo box clicked
            int id = ids[in.ConsumeIntegralInRange<size_t>(0, ids.size() - 1)];
            HWND item = GetDlgItem(dlg, id);
            if (!item) break;
            RECT r;
            GetWindowRect(item, &r);
            front::Click(fe, item, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            if (id == 402 || id == 403) edited = true;
            break;
        }
        case 1: {
            static const int keys[] = {VK_UP,   VK_DOWN,   VK_RETURN, VK_ESCAPE, VK_TAB,
                                       VK_BACK, VK_DELETE, VK_HOME,   VK_END,    VK_SPACE};
            int vk = keys[in.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)];
            fe.Push(front::KeyPress(vk));
            if (vk == VK_RETURN || vk == VK_SPACE) edited = true;  // may press Add or Remove
            break;
        }
        default: {
            // A blank or a line end typed may press a button that has the
            // focus.
            std::string text = in.ConsumeRandomLengthString(20);
            if (text.find_first_of(" \r\n") != std::string::npos) edited = true;
            fe.Push(front::Typed(text));
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::EnterScratchDirectory();
    FuzzedDataProvider in(data, size);
    std::vector<uint8_t> actions =
        in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 64));
    std::string raw = in.ConsumeRemainingBytesAsString();
    fuzz::WriteFile(kFolderFile, raw);
    std::remove(kFolderBackup);

    const std::vector<std::string> names = Names(raw);
    FuzzedDataProvider acts(actions.data(), actions.size());
    // Each dialog runs in a fresh layer: the actions meant for it run out,
    // the layer ends the program and its modal loop returns.
    auto run = [&](const char *name, DLGPROC proc, std::vector<int> ids, size_t count) {
        win::ResetForTests();
        front::Headless fe(640, 480);
        win::SetFrontEnd(&fe);
        win::res::InstallProgramResources();
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "FuzzMain";
        RegisterClass(&wc);
        hWnd = CreateWindow("FuzzMain", "Penstand", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 1,
                            nullptr);
        ShowWindow(hWnd, SW_SHOW);
        hMemFoldr = GlobalAlloc(GHND, 80);
        foldrptr = 0;
        bool edited = false;
        size_t done = 0;
        fe.onBox = [&](HWND, const char *, const char *, UINT) {
            fe.Push(front::KeyPress(VK_RETURN));
        };
        fe.onIdle = [&] {
            if (done++ >= count || acts.remaining_bytes() == 0) return false;
            Act(fe, acts, ids, edited);
            return true;
        };
        DialogBox(ghInstance, name, hWnd, proc);
        std::string slot(static_cast<const char *>(GlobalLock(hMemFoldr)), 80);
        GlobalUnlock(hMemFoldr);
        win::SetFrontEnd(nullptr);
        win::ResetForTests();
        hWnd = 0;
        hMemFoldr = 0;
        return std::make_pair(edited, slot);
    };

    bool edited = run("FOLDRFILES", FileFldrProc, {401, 402, 403, 404}, 32).first;
    fuzz::Check(fuzz::ReadFile(kFolderBackup) == Lines(names), "folders.bak holds the names");
    std::string after = fuzz::ReadFile(kFolderFile);
    if (!edited && after != raw) {
        // Written back: the same names in the list's order.
        std::vector<std::string> sorted = names;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const std::string &a, const std::string &b) {
                             return win::CompareListText(a, b) < 0;
                         });
        fuzz::Check(after == Lines(sorted), "folders.dat written back with the same names");
    }

    std::string slot = run("A_FOLDERS", FoldrProc, {201, 202, 203}, 32).second;
    size_t len = slot.find('\0');
    fuzz::Check(len != std::string::npos && len <= 78,
                "the slot holds a name of at most 78 characters");
    fuzz::Check(slot.find_first_of(" \t\r\n\v\f") >= len, "no blank in a folder name");
    return 0;
}
