// The end-to-end check of the script writer on a real host: "write DIR"
// makes DIR/quill.out from a table of hostile mails, exactly as the program
// writes it at Send and Done; "check CAPTURE" compares what the recording
// sendmail was given with the table, mail by mail.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/scriptform.h"

namespace {

// The four typed strings are what ComposeBlock is given; toWords and ccWords are the addresses
// Check looks for in the captured headers. Check sorts its own copies, so a row may list them in
// any order.
struct Mail {
    std::string to, cc, subject, body;  // as typed, CR LF line ends
    std::vector<std::string> toWords, ccWords;
};

// Puts CR LF between the lines and none after the last: {"hello", "", "bye"} gives
// "hello\r\n\r\nbye". The flag, unlike a test for an empty s, keeps the break after an empty first
// line.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    bool first = true;
    for (const std::string &l : lines) {
        if (!first) s += "\r\n";
        s += l;
        first = false;
    }
    return s;
}

// Write and Check run as separate processes and match mails by position, so the rows must come out
// the same and in the same order on each call.
std::vector<Mail> Table() {
    std::string longLine;
    // A tilde falls at 0, 13, 26 and so on, so this long line also opens with one.
    for (int i = 0; i < 5000; ++i)
        longLine += (i % 13 == 0) ? '~' : static_cast<char>('a' + i % 26);
    return {
        {"bob@example.org ann@example.org",
         "carl@example.org\r\ndora@example.org",
         "Plain",
         Lines({"hello", "", "bye"}),
         {"ann@example.org", "bob@example.org"},
         {"carl@example.org", "dora@example.org"}},
        {"bob@example.org",
         "",
         "Escapes ~!touch $HOME/pwned-subject",
         Lines({"~!touch $HOME/pwned-tilde", "~.", "d 1", "!touch $HOME/pwned-bang", "~|cat",
                "~~two", "~", "q"}),
         {"bob@example.org"},
         {}},
        {"bob@example.org",
         "",
         "Dots",
         Lines({".", "..", ". ", " .", "end"}),
         {"bob@example.org"},
         {}},
        {"bob@example.org",
         "",
         "Shell $HOME `touch $HOME/pwned-sub` $NOSUCHVAR",
         Lines({"$HOME", "`touch $HOME/pwned-backquote`", "$NOSUCHVAR", "@@@@", "'@@@@'", "'@@@@1'",
                "@@@@ ", "\"@@@@\"", "echo Done", "trailing backslash \\", "!!", "!ls"}),
         {"bob@example.org"},
         {}},
        {"bob@example.org",
         "",
         "Bytes",
         Lines({"tab\there", "   ", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "ctrl-z \x1a end",
                "cr\rinside", longLine}),
         {"bob@example.org"},
         {}},
        {"bob@example.org", "", "", "", {"bob@example.org"}, {}},
    };
}

// What the recipient must find: the typed lines, a lone "." as ". ".
std::string ExpectedBody(const Mail &m) {
    std::string out;
    // Each line gets an LF, the last one too. In the "Dots" mail both "." and ". " are expected as
    // ". ", while ".." and " ." stay as typed.
    for (const std::string &line : SplitFieldLines(m.body))
        out += (line == "." ? ". " : line) + "\n";
    return out;
}

// Expects bare LF ends: a CR LF in the input would come out as CR CR LF.
std::string Crlf(const std::string &lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

int Write(const std::string &dir) {
    std::string written;
    for (const char *line : kPreamble) written += Crlf(std::string(line) + "\n");
    for (const Mail &m : Table())
        written += Crlf(ComposeBlock('C', 0, {m.to, m.cc, m.subject, m.body}));
    for (const char *line : kClosing) written += Crlf(std::string(line) + "\n");
    // FinishScript gets the preamble, the blocks and the closing as one text; an empty result
    // leaves quill.out unwritten and the exit status 1.
    auto finished = FinishScript(written);
    if (!finished) {
        std::cerr << "the written script was not recognised\n";
        return 1;
    }
    std::ofstream out(dir + "/quill.out", std::ios::binary);
    out << *finished;
    return out.good() ? 0 : 1;
}

// Splits an address header at commas and spaces and sorts the pieces, so order and separators do
// not count in the comparison. A repeated address is kept twice and so differs from a list that
// has it once.
std::vector<std::string> Words(const std::string &header) {
    std::vector<std::string> words;
    std::string word;
    for (char c : header + ",") {
        if (c == ',' || c == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    std::sort(words.begin(), words.end());
    return words;
}

int Check(const std::string &capture) {
    std::ifstream in(capture, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string start = "--- message\n", end = "--- end\n";
    std::vector<std::string> messages;
    for (std::size_t at = all.find(start); at != std::string::npos; at = all.find(start, at)) {
        at += start.size();
        // The LF before the marker makes it count only at the start of a line. The stop + 1 below
        // keeps that LF in the message, as ExpectedBody ends each line with one.
        std::size_t stop = all.find("\n" + end, at);
        if (stop == std::string::npos) break;
        messages.push_back(all.substr(at, stop + 1 - at));
        at = stop;
    }
    std::vector<Mail> table = Table();
    int failures = 0;
    // A wrong count is one failure; the pairs that both lists have are still compared.
    if (messages.size() != table.size()) {
        std::cout << "sent " << messages.size() << " mails, want " << table.size() << "\n";
        ++failures;
    }
    for (std::size_t i = 0; i < std::min(messages.size(), table.size()); ++i) {
        const Mail &m = table[i];
        const std::string &msg = messages[i];
        std::size_t blank = msg.find("\n\n");
        // Without a blank line, blank is npos and blank + 1 wraps to 0, so head is empty and no
        // header is found.
        std::string head = msg.substr(0, blank + 1);
        std::string body = blank == std::string::npos ? "" : msg.substr(blank + 2);
        // A missing To or Cc reads as no addresses, but a missing Subject gets a text of its own,
        // so it is not taken for the last mail's empty subject.
        std::string to, cc, subject = "(no Subject header)";
        std::istringstream hs(head);
        for (std::string h; std::getline(hs, h);) {
            if (h.rfind("To: ", 0) == 0) to = h.substr(4);
            if (h.rfind("Cc: ", 0) == 0) cc = h.substr(4);
            if (h.rfind("Subject: ", 0) == 0) subject = h.substr(9);
        }
        std::vector<std::string> wantTo = m.toWords, wantCc = m.ccWords;
        std::sort(wantTo.begin(), wantTo.end());
        std::sort(wantCc.begin(), wantCc.end());
        const std::string &wantSubject = m.subject;
        auto fail = [&](const char *what, const std::string &got, const std::string &want) {
            std::cout << "mail " << i + 1 << ": " << what << "\n  got:  [" << got << "]\n  want: ["
                      << want << "]\n";
            ++failures;
        };
        if (Words(to) != wantTo) fail("To", to, m.to);
        if (Words(cc) != wantCc) fail("Cc", cc, m.cc);
        if (subject != wantSubject) fail("Subject", subject, wantSubject);
        if (body != ExpectedBody(m)) fail("body", body, ExpectedBody(m));
    }
    std::cout << (failures == 0 ? "every mail arrived as typed\n" : "") << std::flush;
    return failures == 0 ? 0 : 1;
}

}  // namespace

// Exit status 0 is success, 1 a failed write or comparison, 2 wrong arguments.
int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "write") return Write(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "check") return Check(argv[2]);
    std::cerr << "usage: script_e2e_tool write DIR | check CAPTURE\n";
    return 2;
}
