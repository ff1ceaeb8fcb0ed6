// The CellGrid: a Painter surface of character cells for the terminal and
// for text snapshots in tests. One cell stands for 8 x 16 pixels of the
// layer's coordinates. A rectangle covers the cells whose centres lie in
// it, so that a window's frame, caption and client area, a few pixels
// apart, land on whole rows and columns.
//
// A frame claims the ring of cells it is drawn on: what the window draws
// inside it later (its client area, its children) cannot overwrite that
// ring, so frames and title rows stay readable although the layer's edges
// are thinner than a cell. A later window on top overwrites it as usual.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend.h"
#include "paint.h"

namespace front {

// A rectangle of cells: columns [left, right), rows [top, bottom).
struct CellRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const CellRect &) const = default;
};

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// The cells whose centres lie in r.
CellRect SnapRect(const RECT &r);
// The smallest rectangle of whole cells, in pixels, that holds r.
RECT CoverRect(const RECT &r);

class CellGrid : public win::Painter {
public:
    struct Cell {
        char32_t ch = U' ';
        win::Color fg = win::Color::WindowText;
        win::Color bg = win::Color::Desktop;
        uint8_t flags = 0;
        // The scope of the frame that claims this cell; 0 for none.
        uint32_t guard = 0;
    };
    // Cell flags.
    static constexpr uint8_t kWide = 1;       // the first half of a wide character
    static constexpr uint8_t kTail = 2;       // the second half; ch is not shown
    static constexpr uint8_t kEdge = 4;       // a thin frame's top or bottom line
    static constexpr uint8_t kPressed = 8;    // a button held down: shown inverted
    static constexpr uint8_t kMarked = 16;    // the focus mark: shown inverted
    static constexpr uint8_t kMnemonic = 32;  // a mnemonic letter: underlined, or bright
    static constexpr uint8_t kBright = 64;    // bright (bold) text

    // A grid of cols x rows cells, all blank on the desktop colour.
    CellGrid(int cols, int rows);

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    // A new size; every cell becomes blank.
    void Resize(int cols, int rows);
    const Cell &At(int col, int row) const;

    // The rows of characters, each ended by a line feed; trailing blanks
    // are kept so that columns line up.
    std::string ToString() const;
    // One row as UTF-8.
    std::string RowText(int row) const;
    // The rows as ToString gives them, each mnemonic letter in brackets and
    // each run of bright text in braces: "[F]ile", "{   2   ann}".
    std::string MarkedString() const;
    // One letter per cell for the background colour of each cell (see
    // ColorLetter), rows ended by line feeds.
    std::string BackgroundString() const;

    // Where the caret was last drawn; false when no caret shows.
    bool CaretCell(int &col, int &row) const;

    void PushClip(const RECT &r) override;
    void PopClip() override;
    void Fill(const RECT &r, win::Color c) override;
    void FlatFrame(const RECT &r, win::Color c) override;
    void Bevel(const RECT &r, bool raised) override;
    void ThickFrame(const RECT &r, int width, bool active) override;
    void CaptionBar(const RECT &r, std::string_view title, bool active, bool sysmenu, bool minbox,
                    bool maxbox) override;
    void Text(int x, int y, std::string_view bytes, win::Color fg, win::Color bg,
              const RECT &clip) override;
    void BoldText(int x, int y, std::string_view bytes, win::Color fg, win::Color bg,
                  const RECT &clip) override;
    void Caret(int x, int y, int height) override;
    void ScrollBar(const RECT &r, bool vertical, long pos, long page, long total) override;
    void DrawIcon(int x, int y, win::Icon icon) override;
    void HighlightBar(const RECT &r) override;
    int LinesShown(int y, const RECT &area) override;
    void ButtonFace(const RECT &r, bool isDefault, bool pressed) override;
    void Label(int x, int y, std::string_view bytes, win::Color fg, win::Color bg, const RECT &clip,
               const RECT &room) override;
    void MnemonicLabel(int x, int y, std::string_view bytes, size_t mark, win::Color fg,
                       win::Color bg, const RECT &clip, const RECT &room) override;
    bool LabelsRunOn() const override { return true; }
    // Where CaptionBar put the boxes of the caption bar `r` when it last
    // drew it: a cell each, inside the window's frame.
    win::CaptionBoxes CaptionBoxesAt(const RECT &r, bool sysmenu, bool minbox, bool maxbox) const;

private:
    // How a draw treats cells that a frame claims.
    enum class Claim { None, Frame };
    Cell &CellAt(int col, int row) { return cells_[static_cast<size_t>(row) * cols_ + col]; }
    bool InClip(int col, int row) const;
    uint32_t CurrentScope() const;
    bool Claimed(const Cell &c) const;
    // True when a draw of the given kind may change the cell.
    bool Writable(int col, int row, Claim claim);
    // Writes one cell (and the tail of a wide character) where the clip and
    // the frames allow; the background stays when keepBg is set.
    bool Put(int col, int row, char32_t ch, win::Color fg, win::Color bg, Claim claim,
             bool keepBg = false, uint8_t flags = 0);
    // Makes a cell that held half of a wide character blank.
    void SplitWide(int col, int row);
    // Draws a ring of box characters on r and claims it; thin frames claim
    // only their sides.
    void Ring(const CellRect &r, const char32_t *box, bool claimEdges, bool keepBg);
    void SetFlag(const CellRect &r, uint8_t flag);
    // How far text of the current scope moves to keep off a frame.
    struct Shift {
        int cols = 0, rows = 0;
    };
    Shift Indent(int col, int row, const CellRect &cut);
    // Brackets at both ends of each row of r, claimed.
    void Brackets(const CellRect &r);

    int cols_;
    int rows_;
    std::vector<Cell> cells_;
    CellRect clip_;
    std::vector<CellRect> clipStack_;
    // The open scopes, one per PushClip; a frame drawn in a scope claims
    // its cells until that scope is popped.
    std::vector<uint32_t> scopes_;
    uint32_t nextScope_ = 1;
    // The scope whose text starts one cell in; 0 for none.
    uint32_t indentScope_ = 0;
    Shift indent_;
    // The byte of the text being drawn whose character is marked as a
    // mnemonic; npos for none.
    size_t markByte_ = std::string_view::npos;
    // Flags every character Text draws gets besides its own (kBright).
    uint8_t textFlags_ = 0;
    bool caret_ = false;
    int caretCol_ = 0;
    int caretRow_ = 0;
};

// A letter for each colour role, for the colour grids of tests: D desktop,
// W window, w window text, F button face, s shadow, l light, b button text,
// g grey text, A/I active/inactive caption, c/i their texts, H highlight,
// h highlight text, f frame, t scroll track.
char ColorLetter(win::Color c);

}  // namespace front
