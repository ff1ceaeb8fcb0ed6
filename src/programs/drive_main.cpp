// penstand-drive runs Penstand from a file of steps (docs/penstand-drive.md).

#include <optional>
#include <string>

#include "drive/driver.h"
#include "script/scriptparts.h"
#include "shell/run.h"
#ifdef PENSTAND_HAVE_FRAMEBUFFER
#include "framebuffer/screenshot.h"
#endif
#ifdef PENSTAND_HAVE_CELLGRID
#include "frontend.h"
#include "terminal/cellgrid.h"
#endif

// The control ids by the names of state/ids.h (made by the build).
drive::ControlNames ControlIdNames();

// The setters run before drive::Main takes over, because its result is the exit code and nothing
// here runs after it. RunPenstand is handed over as a function, not called here.
int main(int argc, char **argv) {
    drive::SetControlNames(ControlIdNames());
    // An empty mail text still counts as found. Without a text the reader returns false and leaves
    // lines as it was.
    drive::SetMailLinesReader([](const std::string &script, std::string &lines) {
        const std::optional<std::string> text = MailText(script);
        if (text) lines = *text;
        return text.has_value();
    });
#ifdef PENSTAND_HAVE_FRAMEBUFFER
    drive::SetShotWriter(front::SaveScreenshot);
#endif
#ifdef PENSTAND_HAVE_CELLGRID
    // Integer division gives whole cells: were a cell 8 pixels wide, 805 pixels would give 100
    // columns.
    drive::SetCellsRenderer([] {
        int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        front::CellGrid grid(width / front::kCellWidth, height / front::kCellHeight);
        win::PaintScreen(grid, RECT{0, 0, width, height});
        return grid.ToString();
    });
    // Paints a fresh grid too, so neither renderer depends on the other having run.
    drive::SetMarksRenderer([] {
        int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        front::CellGrid grid(width / front::kCellWidth, height / front::kCellHeight);
        win::PaintScreen(grid, RECT{0, 0, width, height});
        return grid.MarkedString();
    });
#endif
    return drive::Main(argc, argv, RunPenstand);
}
