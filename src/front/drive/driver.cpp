// penstand-drive: the parser of the step language, and the steps run
// against the program through the headless front end.
//
// Sections: the step file; finding windows; actions; expectations; the run.

#include "driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend.h"
#include "headless/headless.h"
#include "windows.h"

namespace drive {

namespace {

ShotWriter g_shot;
MailLinesReader g_mailLines;
ControlNames g_controlNames;
CellsRenderer g_cells;
CellsRenderer g_marks;

// The layer's own ids, which a dialog's controls may have too (Setup's
// Cancel is IDCANCEL, so that Escape presses it).
const ControlNames kLayerNames = {{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}};
const ControlNames *const kNameTables[] = {&g_controlNames, &kLayerNames};

// The id a control's name gives: the program's names, then the layer's;
// null for a name neither has.
const int *NamedId(const std::string &name) {
    for (const ControlNames *names : kNameTables)
        if (auto at = names->find(name); at != names->end()) return &at->second;
    return nullptr;
}

// How a failed step names a control: by its name where it has one.
std::string ControlLabel(int id) {
    for (const ControlNames *names : kNameTables)
        for (const auto &[name, named] : *names)
            if (named == id) return name;
    return std::to_string(id);
}

// ------------------------------------------------------------ the step file

struct Word {
    // The word with its escapes already decoded, so it may hold any byte, line feeds included.
    std::string text;
    // Tells a TEXT from a plain word: ArgsFit demands it for t and *, and HereDocumentAt refuses a
    // quoted "<<WORD" so that such a text can still be written literally.
    bool quoted = false;
};

struct Step {
    // The line the step starts on; for a here-document this is the line with the verb, not the
    // closing one.
    int line = 0;
    // The step as written, cut and trimmed by Main, for the message of a failed step.
    std::string source;
    std::vector<Word> words;
    // Does not check i: a step is run only after CheckStep has found the words its verb needs.
    const std::string &Arg(size_t i) const { return words[i].text; }
};

// The steps in order. A step written more than once (a session of a hundred
// thousand Deletes) is kept once, so that the driver adds little to the
// memory of the run it drives.
struct Steps {
    std::vector<Step> unique;
    std::vector<std::pair<int, uint32_t>> order;  // each step's line and its place in unique
    size_t size() const { return order.size(); }
    const Step &operator[](size_t i) const { return unique[order[i].second]; }
    int Line(size_t i) const { return order[i].first; }
};

// The value of a hex digit in either case, or -1; SplitLine tests for the negative value before it
// joins two digits, so \x4a becomes 4 * 16 + 10 = 74.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits a line into words; a TEXT is a double-quoted word with the escapes
// \n \r \t \\ \" and \xHH (any byte, two hex digits). Returns false, with a
// reason, for a malformed line.
bool SplitLine(const std::string &line, std::vector<Word> &out, std::string &error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // The carriage return counts as a blank, so a step file with CR LF line ends splits like
        // one without.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A comment starts only where a word could: in a#b the mark is part of the word, and
        // inside quotes it is text.
        if (c == '#') break;
        Word w;
        if (c == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    // A backslash as the last character leaves closed false, so the line is
                    // refused below for its missing quote.
                    if (i >= line.size()) break;
                    char e = line[i++];
                    switch (e) {
                        case 'n':
                            w.text += '\n';
                            break;
                        case 'r':
                            w.text += '\r';
                            break;
                        case 't':
                            w.text += '\t';
                            break;
                        case '\\':
                            w.text += '\\';
                            break;
                        case '"':
                            w.text += '"';
                            break;
                        case 'x': {
                            int hi = i < line.size() ? HexDigit(line[i]) : -1;
                            // Both digits are looked up with their own bounds check, so a line
                            // that ends after \x or \x4 is refused instead of read past its end.
                            int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
                            if (hi < 0 || lo < 0) {
                                error = "\\x takes two hex digits";
                                return false;
                            }
                            w.text += static_cast<char>(hi * 16 + lo);
                            i += 2;
                            break;
                        }
                        default:
                            error = std::string("unknown escape \\") + e;
                            return false;
                    }
                    continue;
                }
                w.text += d;
            }
            if (!closed) {
                error = "a text has no closing quote";
                return false;
            }
            // Refuses "a""b" and "a"b, which would otherwise split into two words without a blank
            // between them.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                error = "a text must be followed by a blank";
                return false;
            }
        } else {
            // In an unquoted word, quotes and backslashes are ordinary characters; no escape is
            // decoded here.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                w.text += line[i++];
        }
        // A pair of quotes with nothing between them also gets here and gives an empty TEXT, which
        // differs from a missing word.
        out.push_back(std::move(w));
    }
    return true;
}

// The word of a step that opens a here-document: "<<WORD" in place of the
// TEXT of "write PATH", "expect file PATH" or "expect heredoc PATH",
// optionally followed by "crlf". The TEXT is then the lines that follow,
// up to a line that is WORD alone. Returns the word's index, or 0.
size_t HereDocumentAt(const Step &s) {
    const auto &w = s.words;
    // Zero can stand for "none" because word 0 is the verb, so a here-document can never open
    // there.
    size_t at = 0;
    if (w.size() >= 3 && w[0].text == "write")
        at = 2;
    else if (w.size() >= 4 && w[0].text == "expect" &&
             (w[1].text == "file" || w[1].text == "heredoc"))
        at = 3;
    // The length of at least 3 demands a closing word after the two marks; a bare << stays an
    // ordinary word, which CheckStep then refuses as no TEXT.
    if (!at || w[at].quoted || w[at].text.size() < 3 || w[at].text.compare(0, 2, "<<") != 0)
        return 0;
    if (w.size() == at + 1 || (w.size() == at + 2 && w[at + 1].text == "crlf")) return at;
    return 0;
}

// Reads the lines of a here-document up to the line that is word alone,
// each taken byte for byte and ended by a line feed (CR LF with crlf);
// counts them in line. False when the file ends first.
bool ReadHereDocument(std::istream &in, const std::string &word, bool crlf, std::string &text,
                      int &line) {
    text.clear();
    std::string l;
    // getline also returns a last line that has no line feed, so the closing word may be the very
    // end of the file.
    while (std::getline(in, l)) {
        ++line;
        if (l == word) return true;
        text += l + (crlf ? "\r\n" : "\n");
    }
    return false;
}

// Takes digits with an optional minus, so that a step can expect a value such as -1; an empty
// word, a lone minus and a plus sign are refused.
bool IsNumber(const std::string &s) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The size must be two numbers with nothing behind them: the %c would catch a trailing character,
// so "640x480z" scans three values, not 2, and fails. The limits of 64 and 8192 are those Main
// sets for --screen. Reads w[1] unchecked, which holds because ArgsFit has run first.
bool IsSize(const std::vector<Word> &w) {
    int width = 0, height = 0;
    char extra = 0;
    return sscanf(w[1].text.c_str(), "%dx%d%c", &width, &height, &extra) == 2 && width >= 64 &&
           height >= 64 && width <= 8192 && height <= 8192;
}

// ------------------------------------------------------------ finding windows

std::string TextOf(HWND h) {
    // The length leaves out the terminating zero, so the buffer gets one more byte and is then cut
    // to what was really copied: "OK" has length 2, needs 3 bytes and ends as 2.
    int n = GetWindowTextLength(h);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    int got = GetWindowText(h, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(0, got)));
    return s;
}

// The callers compare the result exactly with names in capitals, such as "LISTBOX" and "EDIT".
std::string ClassOf(HWND h) {
    char buf[64];
    GetClassName(h, buf, sizeof buf);
    return buf;
}

// A combo box's edit field and list are parts of it, not controls of their
// own: their ids are not looked at.
HWND FindDescendant(HWND parent, int id) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(c) == id && IsWindowVisible(c)) return c;
        if (ClassOf(c) == "COMBOBOX") continue;
        if (HWND d = FindDescendant(c, id)) return d;
    }
    return 0;
}

// The control with this id in the frontmost enabled window that has one.
HWND FindControl(int id) {
    for (HWND t = GetTopWindow(0); t; t = GetWindow(t, GW_HWNDNEXT)) {
        // A disabled window is passed over, as a user could not work its controls either; this way
        // a dialog in front of its disabled owner is the one that is searched.
        if (!IsWindowVisible(t) || !IsWindowEnabled(t)) continue;
        if (HWND c = FindDescendant(t, id)) return c;
    }
    return 0;
}

// The loop does not stop at the first hit, so of several top-level windows with a menu the
// rearmost is taken. It may be disabled; the menu step tests that itself.
HWND MainWindow() {
    HWND main = 0;
    for (HWND t = GetTopWindow(0); t; t = GetWindow(t, GW_HWNDNEXT))
        if (GetMenu(t)) main = t;
    return main;
}

// The first list box that is a direct child of the main window, or 0 when there is no main window
// or no such child; deeper ones are not looked at.
HWND MessageList() {
    HWND main = MainWindow();
    for (HWND c = main ? GetWindow(main, GW_CHILD) : 0; c; c = GetWindow(c, GW_HWNDNEXT))
        if (ClassOf(c) == "LISTBOX") return c;
    return 0;
}

// The client area of a window in screen pixels.
RECT ClientOnScreen(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    POINT at{0, 0};
    ClientToScreen(h, &at);
    // The client rectangle starts at 0,0, so its right and bottom are its width and height: a 100
    // x 50 area at 10,20 gives 10,20 to 110,70.
    return RECT{at.x, at.y, at.x + r.right, at.y + r.bottom};
}

// Made unsigned so that it can be masked and compared with the WS_ constants.
DWORD StyleOf(HWND h) {
    return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
}

// Asks the list box for its lines one by one. A negative count runs no loop, and a negative length
// or result gives an empty string, so an error does not become a huge size.
std::vector<std::string> ListLines(HWND lb) {
    std::vector<std::string> lines;
    LRESULT n = SendMessage(lb, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        LRESULT len = SendMessage(lb, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::string s(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, '\0');
        LRESULT got =
            SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
        lines.push_back(s);
    }
    return lines;
}

bool ReadFile(const std::string &path, std::string &bytes) {
    struct stat st;
    // Opening a directory as a stream can succeed on some systems, so a directory is ruled out
    // first; to the steps it is no file, and "expect nofile" holds for it.
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    // For an empty file this puts ss into a failed state, but its string is then just empty, and
    // the file still counts as read.
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

const char *IconName(UINT flags) {
    // The icon is one value within the masked bits and not a set of flags, so it is compared as a
    // whole; testing single bits would confuse icons that share one.
    switch (flags & MB_ICONMASK) {
        case MB_ICONQUESTION:
            return "question";
        case MB_ICONEXCLAMATION:
            return "exclamation";
        case MB_ICONASTERISK:
            return "information";
        case MB_ICONHAND:
            return "stop";
    }
    return "none";
}

// ------------------------------------------------------------ the run

struct Verb;

class Run {
public:
    Run(std::string file, Steps steps, int w, int h, Entry entry)
        : file_(std::move(file)), steps_(std::move(steps)), fe_(w, h), entry_(std::move(entry)) {}

    int Go();

    // The steps' handlers, which the table of verbs names; each is false
    // when its step failed.
    bool Start(const Step &s);
    bool Write(const Step &s);
    bool SetupFile(const Step &s);
    bool Remove(const Step &s);
    bool Shot(const Step &s);
    bool Cells(const Step &s);
    bool Show(const Step &s);
    bool Menu(const Step &s);
    bool Select(const Step &s);
    bool Key(const Step &s);
    bool Type(const Step &s);
    bool Click(const Step &s);
    bool ClickAt(const Step &s);
    bool Pick(const Step &s);
    bool Answer(const Step &s);
    bool Resize(const Step &s);
    bool Signal(const Step &s);
    bool ExpectBox(const Step &s);
    bool ExpectEnded(const Step &s);
    bool ExpectWindow(const Step &s);
    bool ExpectList(const Step &s);
    bool ExpectSelected(const Step &s);
    bool ExpectFocus(const Step &s);
    bool ExpectActive(const Step &s);
    bool ExpectTopline(const Step &s);
    bool ExpectLines(const Step &s);
    bool ExpectShows(const Step &s);
    bool ExpectOnscreen(const Step &s);
    bool ExpectMarked(const Step &s);
    bool ExpectText(const Step &s);
    bool ExpectFile(const Step &s);
    bool ExpectHeredoc(const Step &s);

private:
    // Runs steps until one gives the program input (true) or none is left or
    // one failed (false).
    bool Advance();
    // Runs a step by its verb's handler; a Look fails unless the program
    // runs.
    bool Do(const Verb &v, const Step &s);
    bool Fail(const Step &s, const std::string &found);
    void Watchdog();

    std::string file_;
    Steps steps_;
    size_t next_ = 0;
    int line_ = 0;  // the line of the step being run
    front::Headless fe_;
    Entry entry_;
    // True just while entry_ is being called.
    bool running_ = false;
    // Set when entry_ has returned and not cleared again, which is why a second start is refused.
    bool ended_ = false;
    // Set by Fail; it stops the loops of both Go and Advance and decides the exit status.
    bool failed_ = false;
    // Set at the first wait for which there is no input left; it keeps a second watchdog from
    // being started and tells Go that the program was cut short.
    std::atomic<bool> endingWatch_{false};
    // Shared with the watchdog thread, which may still read it after this object is gone.
    std::shared_ptr<std::atomic<bool>> returned_ = std::make_shared<std::atomic<bool>>(false);
};

// The steps of the language, one entry a verb ("expect" with the word after
// it), and the only place that says what each one runs. args gives the
// words after the name: w any word, t a TEXT, n a number, i a control's id
// (a number, or a name: one SetControlNames gave, IDOK or IDCANCEL), * any
// number of TEXTs; check, where there is one, must also hold (with args
// null it alone decides). kind says when the step runs: a Setup step at
// once, also before start and after the end; a Look at once, on the
// running program; an Action gives the running program input, so it waits
// for the program to wait (one that also sets up runs before start too).
// run is the step's handler; the run itself starts the program, so start's
// handler only refuses a second start.
enum class Kind { Setup, Look, Action, SetupOrAction };

struct Verb {
    const char *name;
    Kind kind;
    const char *args;
    bool (*check)(const std::vector<Word> &w);
    const char *usage;
    bool (Run::*run)(const Step &s);
};

const Verb kVerbs[] = {
    {"start", Kind::Setup, "", nullptr, "start takes nothing", &Run::Start},
    {"write", Kind::Setup, "wt", nullptr, "write takes a PATH and a TEXT", &Run::Write},
    {"setupfile", Kind::Setup, nullptr,
     [](const std::vector<Word> &w) {
         auto bare = [&](size_t i) { return !w[i].quoted && !w[i].text.empty(); };
         return (w.size() == 5 || (w.size() == 6 && w[5].text == "ENVELOPE")) && bare(1) &&
                bare(2) && bare(3) && IsNumber(w[4].text);
     },
     "setupfile takes a MAILFILE, an OUTPATH, a FOLDERPATH, a SORT digit and maybe ENVELOPE",
     &Run::SetupFile},
    {"remove", Kind::Setup, "w", nullptr, "remove takes a PATH", &Run::Remove},
    {"shot", Kind::Setup, "w", nullptr, "shot takes a FILE", &Run::Shot},
    {"cells", Kind::Setup, "w", nullptr, "cells takes a FILE", &Run::Cells},
    {"show", Kind::Setup, nullptr,
     [](const std::vector<Word> &w) {
         return (w.size() == 2 && (w[1].text == "list" || w[1].text == "windows")) ||
                (w.size() == 3 && w[1].text == "file");
     },
     "show takes list, windows or file PATH", &Run::Show},
    {"menu", Kind::Action, "w", nullptr, "menu takes a NAME", &Run::Menu},
    {"select", Kind::Action, "n", nullptr, "select takes a line number", &Run::Select},
    {"key", Kind::Action, "w", nullptr, "key takes a NAME", &Run::Key},
    {"type", Kind::Action, "it", nullptr, "type takes an ID and a TEXT", &Run::Type},
    {"click", Kind::Action, "i", nullptr, "click takes an ID", &Run::Click},
    {"clickat", Kind::Action, "nn", nullptr, "clickat takes an X and a Y", &Run::ClickAt},
    {"pick", Kind::Action, "it", nullptr, "pick takes an ID and a TEXT", &Run::Pick},
    {"doublepick", Kind::Action, "it", nullptr, "doublepick takes an ID and a TEXT", &Run::Pick},
    {"answer", Kind::Action, "w",
     [](const std::vector<Word> &w) { return w[1].text == "OK" || w[1].text == "Cancel"; },
     "answer takes OK or Cancel", &Run::Answer},
    {"resize", Kind::SetupOrAction, "w", IsSize, "resize takes WIDTHxHEIGHT", &Run::Resize},
    {"signal", Kind::Action, "w",
     [](const std::vector<Word> &w) { return w[1].text == "TERM" || w[1].text == "HUP"; },
     "signal takes TERM or HUP", &Run::Signal},
    {"expect box", Kind::Look, "tt", nullptr, "expect box takes a CAPTION and a TEXT",
     &Run::ExpectBox},
    {"expect nobox", Kind::Look, "", nullptr, "expect nobox takes nothing", &Run::ExpectBox},
    {"expect ended", Kind::Setup, "", nullptr, "expect ended takes nothing", &Run::ExpectEnded},
    {"expect window", Kind::Look, "t", nullptr, "expect window takes a CAPTION",
     &Run::ExpectWindow},
    {"expect nowindow", Kind::Look, "t", nullptr, "expect nowindow takes a CAPTION",
     &Run::ExpectWindow},
    {"expect list", Kind::Look, "*", nullptr, "expect list takes TEXTs", &Run::ExpectList},
    {"expect selected", Kind::Look, "n", nullptr, "expect selected takes a number",
     &Run::ExpectSelected},
    {"expect focus", Kind::Look, "i", nullptr, "expect focus takes an ID", &Run::ExpectFocus},
    {"expect active", Kind::Look, "t", nullptr, "expect active takes a CAPTION",
     &Run::ExpectActive},
    {"expect topline", Kind::Look, "in", nullptr, "expect topline takes an ID and a number",
     &Run::ExpectTopline},
    {"expect lines", Kind::Look, "in", nullptr, "expect lines takes an ID and a number",
     &Run::ExpectLines},
    {"expect shows", Kind::Look, "t", nullptr, "expect shows takes a TEXT", &Run::ExpectShows},
    {"expect hides", Kind::Look, "t", nullptr, "expect hides takes a TEXT", &Run::ExpectShows},
    {"expect onscreen", Kind::Look, "t", nullptr, "expect onscreen takes a CAPTION",
     &Run::ExpectOnscreen},
    {"expect marked", Kind::Look, "t", nullptr, "expect marked takes a TEXT", &Run::ExpectMarked},
    {"expect text", Kind::Look, "it", nullptr, "expect text takes an ID and a TEXT",
     &Run::ExpectText},
    {"expect file", Kind::Setup, "wt", nullptr, "expect file takes a PATH and a TEXT",
     &Run::ExpectFile},
    {"expect nofile", Kind::Setup, "w", nullptr, "expect nofile takes a PATH", &Run::ExpectFile},
    {"expect heredoc", Kind::Setup, "wt", nullptr, "expect heredoc takes a PATH and a TEXT",
     &Run::ExpectHeredoc},
};

// The verb of a step, or null for none the language has.
const Verb *VerbOf(const std::vector<Word> &w) {
    // Needs at least one word, which Main ensures by skipping lines without any. The result points
    // into kVerbs and so stays valid.
    std::string name = w[0].text;
    if (name == "expect" && w.size() >= 2) name += " " + w[1].text;
    for (const Verb &v : kVerbs)
        if (name == v.name) return &v;
    return nullptr;
}

// Whether the words after a verb's name fit its args; a bare word where a
// control's id is due that names no control is given in unnamed.
bool ArgsFit(const char *args, const std::vector<Word> &w, size_t from, std::string &unnamed) {
    size_t i = from;
    for (const char *a = args; *a; ++a) {
        if (*a == '*') {
            for (; i < w.size(); ++i)
                if (!w[i].quoted) return false;
            return true;
        }
        if (i >= w.size()) return false;
        if ((*a == 't' && !w[i].quoted) || (*a == 'n' && !IsNumber(w[i].text))) return false;
        if (*a == 'i' && (w[i].quoted || (!IsNumber(w[i].text) && !NamedId(w[i].text)))) {
            if (!w[i].quoted) unnamed = w[i].text;
            return false;
        }
        ++i;
    }
    return i == w.size();
}

// Checks a step's shape; returns an empty string when it is well formed.
std::string CheckStep(const Step &s) {
    const auto &w = s.words;
    if (w[0].text == "expect" && w.size() < 2) return "expect takes what to expect";
    const Verb *v = VerbOf(w);
    if (!v)
        return w[0].text == "expect" ? "unknown expectation " + w[1].text
                                     : "unknown step " + w[0].text;
    const size_t from = w[0].text == "expect" ? 2 : 1;
    std::string unnamed;
    bool fits =
        v->args ? ArgsFit(v->args, w, from, unnamed) && (!v->check || v->check(w)) : v->check(w);
    if (!unnamed.empty()) return "no control is named " + unnamed;
    return fits ? "" : v->usage;
}

// A step with each control named by its id, as the handlers take it.
void NameIdsByNumber(Step &s) {
    const Verb *v = VerbOf(s.words);
    size_t i = s.words[0].text == "expect" ? 2 : 1;
    for (const char *a = v->args; a && *a && *a != '*'; ++a, ++i)
        if (*a == 'i' && !IsNumber(s.words[i].text))
            s.words[i].text = std::to_string(*NamedId(s.words[i].text));
}

// The steps that give the running program input.
bool IsAction(const Verb &v) {
    return v.kind == Kind::Action || v.kind == Kind::SetupOrAction;
}

// A mouse move that stands nowhere: input that lets the program take a
// turn without changing anything.
win::InputEvent Idle() {
    win::InputEvent idle;
    idle.type = win::EventType::MouseMove;
    idle.x = idle.y = -1;
    return idle;
}

bool Run::Fail(const Step &s, const std::string &found) {
    std::cout << file_ << ":" << line_ << ": failed: " << s.source << "\n";
    if (!found.empty()) std::cout << "  found: " << found << "\n";
    failed_ = true;
    return false;
}

bool Run::Advance() {
    while (next_ < steps_.size() && !failed_) {
        line_ = steps_.Line(next_);
        const Step &s = steps_[next_++];
        const Verb &v = *VerbOf(s.words);
        if (IsAction(v) && !running_)
            return Fail(s, ended_ ? "the program has ended" : "the program has not started");
        if (!Do(v, s)) return false;
        if (IsAction(v)) return true;
    }
    return false;
}

bool Run::Do(const Verb &v, const Step &s) {
    if (v.kind == Kind::Look && !running_)
        return Fail(s, ended_ ? "the program has ended" : "the program has not started");
    return (this->*v.run)(s);
}

// The watchdog thread outlives the run when the program ends in time, so
// it holds what it reads itself instead of pointing into the run.
void Run::Watchdog() {
    // Takes failed_ as it is at this moment; it later picks the exit status.
    std::thread([returned = returned_, file = file_, failed = failed_] {
        // Polls 100 times at 10 ms, about a second in total, so that the thread goes soon after
        // the program has ended instead of sleeping the second out.
        for (int i = 0; i < 100; ++i) {
            if (*returned) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!*returned) {
            // Needs endl and its flush, since _exit leaves without writing out what is still
            // buffered.
            std::cout << file << ": the program did not end within a second; stopped it"
                      << std::endl;
            // The main thread is still inside the program, so the whole process is ended from
            // here, without destructors. Status 3 tells a program that would not end from a failed
            // step, which stays 1.
            _exit(failed ? 1 : 3);
        }
    }).detach();
}

int Run::Go() {
    fe_.onBox = [](HWND box, const char *caption, const char *text, UINT flags) {
        (void)box;
        bool cancel = (flags & MB_TYPEMASK) == MB_OKCANCEL;
        std::cout << "box " << win::Quoted(caption) << " " << win::Quoted(text) << " ["
                  << (cancel ? "OK Cancel" : "OK") << "] " << IconName(flags) << "\n";
    };
    fe_.onIdle = [this] {
        if (Advance()) return true;
        if (!endingWatch_.exchange(true)) Watchdog();
        return false;
    };
    win::SetFrontEnd(&fe_);
    while (next_ < steps_.size() && !failed_) {
        line_ = steps_.Line(next_);
        const Step &s = steps_[next_];
        const Verb &v = *VerbOf(s.words);
        if (v.run == &Run::Start) {
            ++next_;
            if (ended_) {
                Fail(s, "the program has already run once");
                break;
            }
            running_ = true;
            entry_(fe_);
            *returned_ = true;
            running_ = false;
            ended_ = true;
            if (endingWatch_ && !failed_ && next_ >= steps_.size()) {
                std::cout << file_ << ": the steps ran out while the program ran; ended it\n";
            } else if (failed_) {
                std::cout << file_ << ": ended the program after the failed step\n";
            }
            // Whatever the program left open goes as when it is closed.
            while (HWND t = GetTopWindow(0)) DestroyWindow(t);
            continue;
        }
        ++next_;
        if (v.kind == Kind::Action || (v.kind == Kind::SetupOrAction && ended_)) {
            Fail(s, ended_ ? "the program has ended" : "the program has not started");
            break;
        }
        if (!Do(v, s)) break;
    }
    win::SetFrontEnd(nullptr);
    return failed_ ? 1 : 0;
}

// A key's name: a base name or one character, after any of the prefixes
// "Ctrl+", "Shift+" and "Alt+". One character alone is typed text; with a
// prefix it is the key of that letter or digit.
int KeyCode(const std::string &name, bool &shift, bool &ctrl, bool &alt, bool &ch) {
    shift = ctrl = alt = ch = false;
    static const struct {
        const char *name;
        int vk;
    } keys[] = {{"Up", VK_UP},         {"Down", VK_DOWN},     {"Left", VK_LEFT},
                {"Right", VK_RIGHT},   {"Home", VK_HOME},     {"End", VK_END},
                {"PageUp", VK_PRIOR},  {"PageDown", VK_NEXT}, {"Enter", VK_RETURN},
                {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},       {"Backspace", VK_BACK},
                {"Delete", VK_DELETE}, {"Space", VK_SPACE}};
    std::string base = name;
    for (bool more = true; more && base.size() > 1;) {
        more = false;
        for (auto [prefix, flag] : {std::pair<const char *, bool *>{"Ctrl+", &ctrl},
                                    {"Shift+", &shift},
                                    {"Alt+", &alt}}) {
            size_t n = std::strlen(prefix);
            if (base.size() > n && base.compare(0, n, prefix) == 0) {
                *flag = true;
                base.erase(0, n);
                more = true;
            }
        }
    }
    for (const auto &k : keys)
        if (base == k.name) return k.vk;
    if (base.size() >= 2 && base[0] == 'F' && std::isdigit(static_cast<unsigned char>(base[1]))) {
        int f = std::atoi(base.c_str() + 1);
        if (f >= 1 && f <= 12 && base == "F" + std::to_string(f)) return VK_F1 + f - 1;
        return -1;
    }
    if (base.size() != 1) return -1;
    unsigned char c = static_cast<unsigned char>(base[0]);
    if (!shift && !ctrl && !alt) {
        ch = true;
        return c;
    }
    if (c == ' ') return VK_SPACE;
    return std::toupper(c);
}

bool Run::Write(const Step &s) {
    std::filesystem::path parent = std::filesystem::path(s.Arg(1)).parent_path();
    std::error_code ec;
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(s.Arg(1), std::ios::binary | std::ios::trunc);
    out << s.Arg(2);
    if (!out) return Fail(s, "cannot write the file");
    return true;
}

// The setup file as a first run makes it, with its three paths and its
// SORT line given, and the twelve lines of a layout never saved: CR LF line
// ends, as the program's text-mode files have them.
bool Run::SetupFile(const Step &s) {
    std::string text = "MAILFILE: " + s.Arg(1) + " OUTPATH: " + s.Arg(2) +
                       "\r\nFOLDER PATH: " + s.Arg(3) + "\r\nSORT: " + s.Arg(4) +
                       (s.words.size() == 6 ? " ENVELOPE" : "") + "\r\n";
    for (int i = 0; i < 12; ++i) text += "^X\r\n";
    std::ofstream out("quill.sup", std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return Fail(s, "cannot write the file");
    return true;
}

bool Run::Remove(const Step &s) {
    if (::remove(s.Arg(1).c_str()) != 0) return Fail(s, "no such file");
    return true;
}

bool Run::Shot(const Step &s) {
    if (!g_shot) return Fail(s, "this build cannot take screenshots");
    std::string err;
    if (!g_shot(s.Arg(1), err)) return Fail(s, err);
    return true;
}

bool Run::Cells(const Step &s) {
    if (!g_cells) return Fail(s, "this build has no terminal screen");
    std::ofstream out(s.Arg(1), std::ios::binary | std::ios::trunc);
    out << g_cells();
    if (!out) return Fail(s, "cannot write the file");
    return true;
}

bool Run::Show(const Step &s) {
    const std::string &what = s.Arg(1);
    if (what == "list") {
        HWND lb = MessageList();
        std::cout << "list:";
        if (!lb) std::cout << " (no message list)";
        std::cout << "\n";
        if (lb) {
            LRESULT sel = SendMessage(lb, LB_GETCURSEL, 0, 0);
            auto lines = ListLines(lb);
            for (size_t i = 0; i < lines.size(); ++i)
                std::cout << (static_cast<LRESULT>(i) == sel ? " > " : "   ")
                          << win::Quoted(lines[i]) << "\n";
        }
    } else if (what == "windows") {
        std::cout << "windows, frontmost first:\n";
        for (HWND t = GetTopWindow(0); t; t = GetWindow(t, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(t, &r);
            std::cout << "  " << win::Quoted(TextOf(t)) << " " << ClassOf(t) << " at " << r.left
                      << "," << r.top << " " << (r.right - r.left) << "x" << (r.bottom - r.top)
                      << (IsWindowVisible(t) ? "" : " hidden")
                      << (IsWindowEnabled(t) ? "" : " disabled")
                      << (GetActiveWindow() == t ? " active" : "") << "\n";
        }
    } else {
        std::string bytes;
        if (!ReadFile(s.Arg(2), bytes))
            std::cout << "file " << s.Arg(2) << ": none\n";
        else
            std::cout << "file " << s.Arg(2) << ": " << win::Quoted(bytes) << "\n";
    }
    return true;
}

bool Run::Menu(const Step &s) {
    win::InputEvent idle = Idle();
    HWND main = MainWindow();
    if (!main) return Fail(s, "no window has a menu");
    if (!IsWindowEnabled(main)) return Fail(s, "the main window is disabled");
    // A message box is modal whether or not it has an owner to disable.
    if (fe_.OpenBox()) return Fail(s, "a message box is open");
    int id = 0;
    if (!win::FindMenuItem(GetMenu(main), s.Arg(1), id))
        return Fail(s, "the menu has no item " + s.Arg(1));
    PostMessage(main, WM_COMMAND, static_cast<WPARAM>(id), 0);
    fe_.Push(idle);
    return true;
}

bool Run::Select(const Step &s) {
    HWND lb = MessageList();
    if (!lb) return Fail(s, "there is no message list");
    long n = std::stol(s.Arg(1));
    LRESULT count = SendMessage(lb, LB_GETCOUNT, 0, 0);
    if (n < 0 || n >= count) return Fail(s, "the list has " + std::to_string(count) + " lines");
    RECT c = ClientOnScreen(lb);
    int rows = std::max(1, (c.bottom - c.top) / win::kCharHeight);
    LRESULT top = SendMessage(lb, LB_GETTOPINDEX, 0, 0);
    if (n < top || n >= top + rows) {
        SendMessage(lb, LB_SETTOPINDEX, static_cast<WPARAM>(n), 0);
        top = SendMessage(lb, LB_GETTOPINDEX, 0, 0);
    }
    front::Click(fe_, lb, c.left + 4,
                 c.top + static_cast<int>(n - top) * win::kCharHeight + win::kCharHeight / 2);
    return true;
}

bool Run::Key(const Step &s) {
    bool shift, ctrl, alt, ch;
    int vk = KeyCode(s.Arg(1), shift, ctrl, alt, ch);
    if (vk < 0) return Fail(s, "unknown key " + s.Arg(1));
    if (ch)
        fe_.Push(front::Typed(s.Arg(1)));
    else
        fe_.Push(front::KeyPress(vk, shift, ctrl, alt));
    return true;
}

bool Run::Type(const Step &s) {
    HWND c = FindControl(std::stoi(s.Arg(1)));
    if (!c) return Fail(s, "no enabled window has control " + s.Arg(1));
    if (ClassOf(c) == "COMBOBOX") {
        for (HWND k = GetWindow(c, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT))
            if (ClassOf(k) == "EDIT") c = k;
    }
    RECT r = ClientOnScreen(c);
    front::Click(fe_, c, r.left + 2, r.top + 2);
    fe_.Push(front::KeyPress('A', false, true));
    fe_.Push(front::KeyPress(VK_DELETE));
    std::string run;
    for (char b : s.Arg(2)) {
        if (b == '\n') {
            if (!run.empty()) fe_.Push(front::Typed(run));
            run.clear();
            fe_.Push(front::KeyPress(VK_RETURN));
        } else {
            run += b;
        }
    }
    if (!run.empty()) fe_.Push(front::Typed(run));
    return true;
}

bool Run::Click(const Step &s) {
    HWND c = FindControl(std::stoi(s.Arg(1)));
    if (!c) return Fail(s, "no enabled window has control " + s.Arg(1));
    RECT r = ClientOnScreen(c);
    front::Click(fe_, c, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return true;
}

bool Run::ClickAt(const Step &s) {
    // A click wherever it lands on the screen, as the mouse gives it.
    front::Click(fe_, 0, std::stoi(s.Arg(1)), std::stoi(s.Arg(2)));
    return true;
}

bool Run::Pick(const Step &s) {
    const std::string &v = s.Arg(0);
    HWND c = FindControl(std::stoi(s.Arg(1)));
    if (!c) return Fail(s, "no enabled window has control " + s.Arg(1));
    HWND lb = 0;
    for (HWND k = GetWindow(c, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT))
        if (ClassOf(k) == "LISTBOX") lb = k;
    if (!lb) return Fail(s, "control " + s.Arg(1) + " has no list");
    auto lines = ListLines(lb);
    long at = -1;
    for (size_t i = 0; i < lines.size() && at < 0; ++i)
        if (lines[i] == s.Arg(2)) at = static_cast<long>(i);
    if (at < 0) return Fail(s, "the list does not hold " + win::Quoted(s.Arg(2)));
    if (!IsWindowVisible(lb)) SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessage(lb, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
    LRESULT top = SendMessage(lb, LB_GETTOPINDEX, 0, 0);
    RECT r = ClientOnScreen(lb);
    front::Click(fe_, lb, r.left + 4,
                 r.top + static_cast<int>(at - top) * win::kCharHeight + win::kCharHeight / 2,
                 v == "doublepick");
    return true;
}

bool Run::Signal(const Step &s) {
    win::InputEvent idle = Idle();
    // Delivered to the program's own thread: its handler has run when
    // raise returns, and the program sees it when it next waits.
    raise(s.Arg(1) == "TERM" ? SIGTERM : SIGHUP);
    fe_.Push(idle);
    return true;
}

bool Run::Answer(const Step &s) {
    const front::OpenedBox *open = fe_.OpenBox();
    if (!open) return Fail(s, "no message box is open");
    for (HWND k = GetWindow(open->box, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
        if (ClassOf(k) == "BUTTON" && TextOf(k) == s.Arg(1)) {
            RECT r = ClientOnScreen(k);
            front::Click(fe_, k, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return true;
        }
    }
    return Fail(s, "the message box has no button " + s.Arg(1));
}

bool Run::ExpectEnded(const Step &s) {
    return ended_ ? true : Fail(s, "the program is still running");
}

bool Run::ExpectHeredoc(const Step &s) {
    std::string bytes, lines;
    if (!ReadFile(s.Arg(2), bytes)) return Fail(s, "no such file");
    if (!g_mailLines) return Fail(s, "this build cannot read output scripts");
    if (!g_mailLines(bytes, lines)) return Fail(s, "the file holds no mail here-document");
    return lines == s.Arg(3) ? true : Fail(s, win::Quoted(lines));
}

bool Run::ExpectFile(const Step &s) {
    const std::string &k = s.Arg(1);
    std::string bytes;
    bool have = ReadFile(s.Arg(2), bytes);
    if (k == "nofile") return have ? Fail(s, "the file exists") : true;
    if (!have) return Fail(s, "no such file");
    return bytes == s.Arg(3) ? true : Fail(s, win::Quoted(bytes));
}

bool Run::ExpectBox(const Step &s) {
    const std::string &k = s.Arg(1);
    const front::OpenedBox *box = fe_.OpenBox();
    std::string found = "no message box";
    if (box) found = "box " + win::Quoted(box->caption) + " " + win::Quoted(box->text);
    if (k == "nobox") return box ? Fail(s, found) : true;
    if (box && box->caption == s.Arg(2) && box->text == s.Arg(3)) return true;
    return Fail(s, found);
}

bool Run::ExpectWindow(const Step &s) {
    const std::string &k = s.Arg(1);
    bool found = false;
    std::string all;
    std::function<void(HWND)> visit = [&](HWND h) {
        for (; h; h = GetWindow(h, GW_HWNDNEXT)) {
            bool top = GetParent(h) == 0 || !(StyleOf(h) & WS_CHILD);
            if (top || (StyleOf(h) & WS_CAPTION) == WS_CAPTION) {
                std::string t = TextOf(h);
                if (t == s.Arg(2)) found = true;
                all += (all.empty() ? "" : ", ") + win::Quoted(t);
            }
            visit(GetWindow(h, GW_CHILD));
        }
    };
    visit(GetTopWindow(0));
    if (k == "window") return found ? true : Fail(s, all.empty() ? "no windows" : all);
    return found ? Fail(s, all) : true;
}

bool Run::ExpectList(const Step &s) {
    HWND lb = MessageList();
    if (!lb) return Fail(s, "there is no message list");
    auto lines = ListLines(lb);
    std::vector<std::string> want;
    for (size_t i = 2; i < s.words.size(); ++i) want.push_back(s.Arg(i));
    if (lines == want) return true;
    std::string found;
    for (const auto &l : lines) found += (found.empty() ? "" : " ") + win::Quoted(l);
    return Fail(s, found.empty() ? "an empty list" : found);
}

bool Run::ExpectSelected(const Step &s) {
    HWND lb = MessageList();
    if (!lb) return Fail(s, "there is no message list");
    LRESULT sel = SendMessage(lb, LB_GETCURSEL, 0, 0);
    return sel == std::stol(s.Arg(2)) ? true : Fail(s, std::to_string(sel));
}

bool Run::ExpectFocus(const Step &s) {
    HWND f = GetFocus();
    // A combo box's edit field counts as the combo box.
    if (f && GetParent(f) && ClassOf(GetParent(f)) == "COMBOBOX") f = GetParent(f);
    std::string found = "nothing has the focus";
    if (f) {
        HWND top = f;
        while (GetParent(top) && (StyleOf(top) & WS_CHILD)) top = GetParent(top);
        found = (f == top ? "the window " : "control " + ControlLabel(GetDlgCtrlID(f)) + " of ") +
                win::Quoted(TextOf(top));
    }
    bool child = f && (StyleOf(f) & WS_CHILD);
    return child && GetDlgCtrlID(f) == std::stoi(s.Arg(2)) ? true : Fail(s, found);
}

bool Run::ExpectActive(const Step &s) {
    HWND a = GetActiveWindow();
    std::string t = a ? TextOf(a) : "";
    return a && t == s.Arg(2) ? true : Fail(s, a ? win::Quoted(t) : "no active window");
}

bool Run::ExpectTopline(const Step &s) {
    HWND c = FindControl(std::stoi(s.Arg(2)));
    if (!c) return Fail(s, "no window has control " + s.Arg(2));
    LRESULT top = ClassOf(c) == "LISTBOX" ? SendMessage(c, LB_GETTOPINDEX, 0, 0)
                                          : SendMessage(c, EM_GETFIRSTVISIBLELINE, 0, 0);
    return top == std::stol(s.Arg(3)) ? true : Fail(s, std::to_string(top));
}

bool Run::ExpectLines(const Step &s) {
    // Painted as a terminal shows the screen, whose frames take whole
    // rows: the fewest lines either front end shows.
    HWND c = FindControl(std::stoi(s.Arg(2)));
    if (!c) return Fail(s, "no window has control " + s.Arg(2));
    if (g_cells) g_cells();
    LRESULT shown = ClassOf(c) == "LISTBOX" ? SendMessage(c, LB_GETLINESSHOWN, 0, 0)
                                            : SendMessage(c, EM_GETLINESSHOWN, 0, 0);
    return shown >= std::stol(s.Arg(3)) ? true : Fail(s, std::to_string(shown) + " lines");
}

bool Run::ExpectMarked(const Step &s) {
    if (!g_marks) return Fail(s, "this build has no terminal screen");
    std::string screen = g_marks();
    for (size_t at = 0, end; at < screen.size(); at = end + 1) {
        end = screen.find('\n', at);
        if (end == std::string::npos) end = screen.size();
        if (std::string_view(screen).substr(at, end - at).find(s.Arg(2)) != std::string_view::npos)
            return true;
    }
    return Fail(s, "the screen with its marks:\n" + screen);
}

bool Run::ExpectShows(const Step &s) {
    const std::string &k = s.Arg(1);
    if (!g_cells) return Fail(s, "this build has no terminal screen");
    std::string screen = g_cells();
    bool there = screen.find(s.Arg(2)) != std::string::npos;
    if (k == "shows") return there ? true : Fail(s, "the screen:\n" + screen);
    return there ? Fail(s, "the screen:\n" + screen) : true;
}

bool Run::ExpectOnscreen(const Step &s) {
    // The window and every child it shows stand wholly on the screen.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    for (HWND t = GetTopWindow(0); t; t = GetWindow(t, GW_HWNDNEXT)) {
        if (!IsWindowVisible(t) || TextOf(t) != s.Arg(2)) continue;
        std::function<std::string(HWND)> off = [&](HWND h) -> std::string {
            RECT r;
            GetWindowRect(h, &r);
            if (r.left < 0 || r.top < 0 || r.right > sw || r.bottom > sh)
                return win::Quoted(TextOf(h)) + " at " + std::to_string(r.left) + "," +
                       std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
                       std::to_string(r.bottom) + " on a screen of " + std::to_string(sw) + "x" +
                       std::to_string(sh);
            for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                if (IsWindowVisible(c))
                    if (std::string o = off(c); !o.empty()) return o;
            return "";
        };
        std::string o = off(t);
        return o.empty() ? true : Fail(s, o);
    }
    return Fail(s, "no such window");
}

bool Run::ExpectText(const Step &s) {
    HWND c = FindControl(std::stoi(s.Arg(2)));
    if (!c) return Fail(s, "no window has control " + s.Arg(2));
    std::string t = TextOf(c);
    return t == s.Arg(3) ? true : Fail(s, win::Quoted(t));
}

bool Run::Resize(const Step &s) {
    int w = 0, h = 0;
    sscanf(s.Arg(1).c_str(), "%dx%d", &w, &h);
    // Before start, the size the program starts with.
    if (running_)
        fe_.Resize(w, h);
    else
        fe_.SetSize(w, h);
    return true;
}

bool Run::Start(const Step &s) {
    return Fail(s, "the program is already running");
}

}  // namespace

// To be called before Main by a build that can take screenshots; a later call replaces the writer.
void SetShotWriter(ShotWriter writer) {
    g_shot = std::move(writer);
}

void SetControlNames(ControlNames names) {
    g_controlNames = std::move(names);
}

void SetMailLinesReader(MailLinesReader reader) {
    g_mailLines = std::move(reader);
}

void SetCellsRenderer(CellsRenderer renderer) {
    g_cells = std::move(renderer);
}

void SetMarksRenderer(CellsRenderer renderer) {
    g_marks = std::move(renderer);
}

int Main(int argc, char **argv, const Entry &entry) {
    int w = 640, h = 480;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--screen" && i + 1 < argc) {
            if (sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 ||
                h > 8192) {
                std::cerr << "penstand-drive: --screen takes WIDTHxHEIGHT\n";
                return 2;
            }
        } else if (file.empty() && a.rfind("--", 0) != 0) {
            file = a;
        } else {
            std::cerr << "usage: penstand-drive [--screen WxH] FILE\n";
            return 2;
        }
    }
    if (file.empty()) {
        std::cerr << "usage: penstand-drive [--screen WxH] FILE\n";
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "penstand-drive: cannot read " << file << "\n";
        return 2;
    }
    Steps steps;
    // Where each line written before is among the steps kept.
    std::unordered_map<std::string, uint32_t> seen;
    std::string line;
    int n = 0;
    bool bad = false;
    while (std::getline(in, line)) {
        ++n;
        if (auto at = seen.find(line); at != seen.end()) {
            steps.order.emplace_back(n, at->second);
            continue;
        }
        Step s;
        s.line = n;
        std::string error;
        if (!SplitLine(line, s.words, error)) {
            std::cerr << file << ":" << n << ": " << error << "\n";
            bad = true;
            continue;
        }
        if (s.words.empty()) continue;
        std::string source = line;
        const size_t hereAt = HereDocumentAt(s);
        if (size_t at = hereAt) {
            const std::string word = s.words[at].text.substr(2);
            const bool crlf = s.words.size() == at + 2;
            if (!ReadHereDocument(in, word, crlf, s.words[at].text, n)) {
                std::cerr << file << ":" << s.line << ": the here-document has no closing line "
                          << word << "\n";
                bad = true;
                break;
            }
            s.words[at].quoted = true;
            s.words.resize(at + 1);
        }
        std::string shape = CheckStep(s);
        if (!shape.empty()) {
            std::cerr << file << ":" << n << ": " << shape << "\n";
            bad = true;
            continue;
        }
        NameIdsByNumber(s);
        s.source = source.size() > 200 ? source.substr(0, 200) + "..." : source;
        while (!s.source.empty() && (s.source.back() == '\r' || s.source.back() == ' '))
            s.source.pop_back();
        // A step with a here-document reads the lines after it.
        if (hereAt == 0) seen.emplace(line, static_cast<uint32_t>(steps.unique.size()));
        steps.order.emplace_back(n, static_cast<uint32_t>(steps.unique.size()));
        steps.unique.push_back(std::move(s));
    }
    if (bad) return 2;
    Run run(file, std::move(steps), w, h, entry);
    return run.Go();
}

}  // namespace drive
