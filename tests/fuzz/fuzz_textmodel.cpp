// The edit control's text model against a string mirror: after every edit
// the text is the mirror's, the caret and the anchor lie inside it and never
// between the CR and the LF of a line end, Backspace and Delete take one
// whole character (a line end counts as one), and the incrementally kept
// line index and wrapped lines equal those worked out from the mirror's
// bytes. The model's blocks of lines are made small (a few lines, a few
// bytes), so that the short texts here span many of them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_common.h"
#include "win/controls/textmodel.h"

namespace {

std::string Hex(const std::string &s) {
    std::string h;
    char b[4];
    for (unsigned char c : s.substr(0, 40)) {
        std::snprintf(b, sizeof b, "%02x ", c);
        h += b;
    }
    return h;
}

bool InBreak(const std::string &s, size_t at) {
    return at > 0 && at < s.size() && s[at - 1] == '\r' && s[at] == '\n';
}

// Where an offset lands as the model takes it: at most the end, and at the
// CR of a line end it would cut.
size_t Land(const std::string &s, size_t at) {
    at = std::min(at, s.size());
    return InBreak(s, at) ? at - 1 : at;
}

// The lines a text has, worked out on their own from the bytes: each CR LF
// ends one, and with columns > 0 each is cut into its wrapped pieces.
std::vector<std::pair<size_t, size_t>> ReferenceLines(const std::string &s, size_t columns) {
    std::vector<std::pair<size_t, size_t>> hard, shown;
    size_t start = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == '\r' && s[i + 1] == '\n') {
            hard.emplace_back(start, i - start);
            start = i + 2;
        }
    }
    hard.emplace_back(start, s.size() - start);
    if (columns == 0) return hard;
    for (auto [at, length] : hard)
        for (auto [offset, piece] :
             win::WrapPieces(std::string_view(s).substr(at, length), columns))
            shown.emplace_back(at + offset, piece);
    return shown;
}

void CheckAgainstReference(const win::TextModel &m, const std::string &mirror, size_t wrap) {
    fuzz::Check(m.Text() == mirror, "text equals the mirror");
    fuzz::Check(m.Caret() <= mirror.size() && !InBreak(mirror, m.Caret()), "caret in the text");
    fuzz::Check(m.Anchor() <= mirror.size() && !InBreak(mirror, m.Anchor()), "anchor in the text");
    auto lines = ReferenceLines(mirror, wrap);
    fuzz::Check(m.LineCount() == lines.size(), "line count");
    for (size_t i = 0; i < lines.size(); ++i)
        fuzz::Check(m.LineStart(i) == lines[i].first && m.LineLength(i) == lines[i].second,
                    "line " + std::to_string(i));
    // LineOf: the last line that starts at or before the offset.
    size_t line = 0;
    for (size_t at = 0; at <= mirror.size() + 1; ++at) {
        while (line + 1 < lines.size() && lines[line + 1].first <= at) ++line;
        fuzz::Check(m.LineOf(at) == line, "LineOf " + std::to_string(at));
    }
    // The caret's column: the characters that begin before it in its line,
    // counted from the line's start (a character the caret stands inside of
    // is counted whole).
    size_t caretLine = m.LineOf(m.Caret());
    size_t end = std::min(m.Caret(), lines[caretLine].first + lines[caretLine].second);
    size_t column = 0;
    for (size_t i = lines[caretLine].first; i < end; i += win::CharLength(mirror, i))
        column = win::Advance(mirror, i, column);
    fuzz::Check(m.ColumnOf(m.Caret()) == column, "ColumnOf the caret");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    size_t blockLines = in.ConsumeIntegralInRange<size_t>(1, 6);
    size_t blockBytes = in.ConsumeIntegralInRange<size_t>(1, 48);
    win::TextModel m(blockLines, blockBytes);
    std::string mirror = in.ConsumeRandomLengthString(200);
    m.SetText(mirror);
    size_t wrap = 0;
    while (in.remaining_bytes() > 0) {
        int op = in.ConsumeIntegralInRange<int>(0, 6);
        size_t a = in.ConsumeIntegralInRange<size_t>(0, mirror.size() + 2);
        size_t b = in.ConsumeIntegralInRange<size_t>(0, mirror.size() + 2);
        switch (op) {
            case 0: {  // Replace
                std::string text = in.ConsumeRandomLengthString(12);
                size_t from = std::min(a, b), to = std::max(a, b);
                size_t t = std::min(to, mirror.size());
                size_t f = Land(mirror, std::min(from, t));
                if (from >= t)
                    t = f;
                else if (InBreak(mirror, t))
                    ++t;
                m.Replace(from, to, text);
                mirror.replace(f, t - f, text);
                fuzz::Check(m.Caret() == Land(mirror, f + text.size()), "caret after Replace");
                break;
            }
            case 1:
                m.Select(a, b);
                fuzz::Check(m.Anchor() == Land(mirror, a) && m.Caret() == Land(mirror, b),
                            "Select");
                break;
            case 2:
            case 3: {  // Backspace, Delete
                bool back = op == 2;
                size_t caret = m.Caret();
                bool sel = m.HasSelection();
                size_t s0 = m.SelStart(), s1 = m.SelEnd();
                bool changed = back ? m.DeleteBack() : m.DeleteForward();
                if (sel) {
                    fuzz::Check(changed, "a selection is deleted");
                    mirror.erase(s0, s1 - s0);
                    break;
                }
                size_t gone = mirror.size() - m.Text().size();
                size_t at = back ? caret - gone : caret;
                fuzz::Check(changed == (gone > 0), "Backspace/Delete says what it did");
                if (!changed) {
                    fuzz::Check(back ? caret == 0 : caret == mirror.size(), "nothing to delete");
                    break;
                }
                std::string piece = mirror.substr(at, gone);
                // A caret inside a UTF-8 sequence has only a byte before it.
                bool inside = false;
                for (size_t k = caret >= 3 ? caret - 3 : 0; back && k < caret; ++k)
                    inside = inside || k + win::CharLength(mirror, k) > caret;
                fuzz::Check(
                    piece == "\r\n" || gone == win::CharLength(mirror, at) || (inside && gone == 1),
                    std::string(back ? "Backspace" : "Delete") +
                        " deletes one whole character: " + std::to_string(gone) + " bytes at " +
                        std::to_string(at) + " of " + Hex(mirror));
                mirror.erase(at, gone);
                break;
            }
            case 4:
                m.MoveCaret(static_cast<win::TextModel::Move>(a % 12), b % 2 == 1, 1 + b % 5);
                break;
            case 5:
                wrap = a % 20;
                m.SetWrapColumns(wrap);
                break;
            default: {
                // The selection's ends never cut a line end: it is replaced
                // as it stands.
                std::string text = in.ConsumeRandomLengthString(6);
                size_t s0 = m.SelStart(), s1 = m.SelEnd();
                m.ReplaceSelection(text);
                mirror.replace(s0, s1 - s0, text);
                fuzz::Check(m.Caret() == Land(mirror, s0 + text.size()), "caret after typing");
                break;
            }
        }
        CheckAgainstReference(m, mirror, wrap);
    }
    return 0;
}
