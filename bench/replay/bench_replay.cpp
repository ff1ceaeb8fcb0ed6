// The identity check of the output script on the host, timed: a mailbox of
// 32,767 messages (most with a Message-ID, some without, some sharing a
// "From " line), a finished script that acts on every one of them, and for
// each host mail program installed (bsd-mailx, s-nail, GNU mail) the time it
// takes to open the mailbox and leave ("x") and to list every message's size
// ("size *"), beside the time of the check: alone, as the script runs it
// under csh (its helper program, the program's list of sizes of a private
// copy and, at the same time, the awk pass), and within the user's run of
// the whole script, whose program leaves at once: what the check adds is
// that run's time less the run with no check and the program's own opening
// of the mailbox. Each runs on two host mailboxes: the copy with a new mail
// after it (each message known by its place) and the copy without its first
// message (each message found by what identifies it). Medians of nine runs
// each, taken in turn. The answers are checked too: every message found,
// and all but the deleted one. Run by root, it runs the programs as nobody:
// GNU mail rewrites a mailbox that it may write, even when it leaves with
// "x".
//
// Then the user's whole run, beside the same here-document fed to the same
// program with no check (one session, mails and all, as the script was
// before it had its host block), on the mailbox that begins with the copy,
// for two works: every message acted on, and one new mail and 100 actions.
// Each run's mail goes to a stand-in sendmail that reads and drops it; the
// whole run must end with "Done". Run it under taskset to see one or two
// processors.
//
// usage: bench_replay [WORKDIR [MESSAGES [RUNS [whole|check|both [AWK [PROGRAM]]]]]]
//   (default /tmp/penstand-bench-replay; "whole" times only the whole runs,
//   "check" only the check; AWK, mawk or gawk, only that awk; PROGRAM, bsd,
//   snail or gnu, only that program)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "script/hostblock.h"
#include "script/scriptform.h"
#include "script/scriptparts.h"

namespace {

// The mailbox's messages (32,767 unless told) and the runs of each timing
// (nine unless told, as the machine's speed wanders).
int kMessages = 32767;
int kRuns = 9;

struct Made {
    std::string mailbox;
    std::size_t secondAt = 0;  // where message 2 begins
    std::vector<mailmeta> meta;
    std::vector<std::string> headers;  // each message's header text
};

// The texts msgmeta's views point into.
std::deque<std::string> g_texts;

Made MakeMailbox() {
    Made m;
    m.meta.resize(kMessages + 2);
    m.headers.resize(kMessages + 2);
    for (int n = 1; n <= kMessages; ++n) {
        // Every 50th message shares its "From " line with the one before;
        // every 7th has no Message-ID.
        int stamp = n % 50 == 0 ? n - 1 : n;
        char from[128];
        std::snprintf(from, sizeof from, "From user%d@example.org Mon Jan  1 %02d:%02d:%02d 2024",
                      stamp % 977, stamp / 3600 % 24, stamp / 60 % 60, stamp % 60);
        std::string head = "From: user" + std::to_string(stamp % 977) + "@example.org\n" +
                           "To: list@example.org\nSubject: message " + std::to_string(n) +
                           "\nDate: Mon, 1 Jan 2024 10:00:00 +0000\n";
        std::string id;
        if (n % 7 != 0) {
            id = "<" + std::to_string(n) + ".bench@example.org>";
            head += "Message-ID: " + id + "\n";
        }
        if (n == 2) m.secondAt = m.mailbox.size();
        m.meta[n].fromOffset = static_cast<long>(m.mailbox.size());
        m.meta[n].SetTexts(g_texts.emplace_back(std::string(from) + id), std::strlen(from),
                           id.size());
        m.headers[n] = head + "\n";
        m.mailbox += std::string(from) + "\n" + head + "\n";
        for (int l = 0; l < 40; ++l) m.mailbox += "a line of the body of an ordinary list mail\n";
        m.mailbox += "\n";
    }
    m.meta[kMessages + 1].fromOffset = static_cast<long>(m.mailbox.size());
    return m;
}

// The work of a script: every message acted on (odd ones deleted, even
// ones read); the same with its program told to leave ("x") before the
// first action, so that the script's run is the check and one opening of
// the mailbox; or one new mail and 100 actions spread over the mailbox (40
// deletes, 40 reads and 20 saves into two folders).
enum class Work { kAll, kLeave, kHundred };

std::string Script(const Made &m, Work work) {
    std::string written;
    for (const char *line : kPreamble) written += std::string(line) + "\r\n";
    if (work == Work::kLeave) written += "x\r\n";
    if (work == Work::kHundred) {
        ComposeFields mail{"alice@example.org, bob@example.org", "carol@example.org",
                           "the bench's new mail", "first line\r\n\r\nlast line"};
        for (char c : ComposeBlock('N', 0, mail))
            written += c == '\n' ? std::string("\r\n") : std::string(1, c);
        for (int i = 0; i < 100; ++i) {
            const std::string n = std::to_string(1 + static_cast<long long>(i) * kMessages / 100);
            written += i % 5 == 0  ? "s " + n + " saved-" + std::to_string(i % 2)
                       : i % 5 < 3 ? "d " + n
                                   : n;
            written += "\r\n";
        }
    } else {
        for (int n = 1; n <= kMessages; ++n)
            written += (n % 2 ? "d " : "") + std::to_string(n) + "\r\n";
    }
    for (const char *line : kClosing) written += std::string(line) + "\r\n";
    auto finished = FinishScript(written);
    if (!finished) return {};
    auto script = AddHostBlock(
        *finished, m.meta, "bench-1", [&](int n) { return m.headers[static_cast<std::size_t>(n)]; },
        [&] {
            CopyShape copy;
            copy.Feed(m.mailbox);
            return std::optional<CopyShape>(copy);
        });
    return script ? *script : std::string();
}

// The time `command` takes; a command that may end with a status other
// than 0 says `mayFail`.
double Run(const std::string &command, bool mayFail = false) {
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    auto t1 = std::chrono::steady_clock::now();
    if (rc != 0 && !mayFail)
        std::fprintf(stderr, "bench_replay: failed (%d): %s\n", rc, command.c_str());
    return std::chrono::duration<double>(t1 - t0).count();
}

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// `s` with its first `what` replaced by `with`; the benchmark stops where
// the script no longer holds `what`, so that no variant is timed unchanged.
std::string Replaced(std::string s, const std::string &what, const std::string &with) {
    std::size_t at = s.find(what);
    if (at == std::string::npos) {
        std::fprintf(stderr, "bench_replay: the script has no line \"%s\"\n", what.c_str());
        std::exit(1);
    }
    s.replace(at, what.size(), with);
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp/penstand-bench-replay";
    if (argc > 2) kMessages = std::max(2, std::atoi(argv[2]));
    if (argc > 3) kRuns = std::max(1, std::atoi(argv[3]));
    const std::string mode = argc > 4 ? argv[4] : "";
    std::filesystem::create_directories(dir);
    const Made made = MakeMailbox();
    // The host mailboxes: the copy and a new mail after it; the copy without
    // its first message.
    const std::string grown = dir + "/spool-grown", shrunk = dir + "/spool-shrunk";
    std::ofstream(grown, std::ios::binary)
        << made.mailbox << "From new@example.org Tue Jan  2 10:00:00 2024\nSubject: new\n\nnew\n\n";
    std::ofstream(shrunk, std::ios::binary) << made.mailbox.substr(made.secondAt);
    const std::string script = Script(made, Work::kAll), leaving = Script(made, Work::kLeave);
    if (script.empty()) {
        std::fprintf(stderr, "bench_replay: the script was not made\n");
        return 1;
    }
    const std::string self = dir + "/quill.out";
    std::ofstream(self, std::ios::binary) << script;
    // The leaving script as it runs for bsd-mailx and s-nail (its check
    // beside the program), with its check run before the program (as for
    // GNU mail), and with no check at all (nor a mailbox to open).
    std::ofstream(dir + "/beside.out", std::ios::binary) << leaving;
    std::ofstream(dir + "/first.out", std::ios::binary) << Replaced(
        leaving, "if ($qp != gnu && " + std::to_string(kMessages) + " > 0 && ! $qcheck) then",
        "if (0) then");
    std::ofstream(dir + "/none.out", std::ios::binary)
        << Replaced(leaving, "if (-r \"$qbox\" && ! -z \"$qbox\") then", "if (0) then");
    std::ofstream(dir + "/answer");
    // The whole runs' scripts, and their here-documents as each program is
    // fed them bare: the mailbox lines in one session with the settings the
    // script pins (without them bsd-mailx starts a pager for every message
    // it prints), s-nail's reads as "type N", and each new mail sent after it
    // in the program's send mode (GNU mail reads no tilde escape from an
    // input that is not a terminal, so it would take the rest of the
    // here-document as the mail's text).
    const Work works[] = {Work::kAll, Work::kHundred};
    const char *workNames[] = {"every message acted on", "100 actions, one new mail"};
    for (int w = 0; w < 2; ++w) {
        const std::string s = Script(made, works[w]);
        const std::optional<ScriptParts> sp = ReadScriptParts(s);
        if (!sp) {
            std::fprintf(stderr, "bench_replay: the script's parts cannot be read\n");
            return 1;
        }
        const std::string at = dir + "/bare-" + std::to_string(w);
        std::ofstream(dir + "/whole-" + std::to_string(w) + ".out", std::ios::binary) << s;
        for (const char *word : {"bsd", "snail", "gnu"}) {
            const bool snail = std::string(word) == "snail";
            std::ofstream doc(at + "-" + word, std::ios::binary);
            std::ofstream sends(at + "-" + word + ".sh", std::ios::binary);
            if (std::string(word) == "bsd") doc << "set autoprint crt\n";
            doc << "unset autoprint crt\n";
            int mails = 0;
            for (std::size_t i = 0; i < sp->mailLines.size(); ++i) {
                const std::string &line = sp->mailLines[i];
                if (!line.starts_with("mail ")) {
                    const bool number =
                        !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
                    doc << (snail && number ? "type " : "") << line << "\n";
                    continue;
                }
                const std::string body = at + "-" + word + ".mail" + std::to_string(++mails);
                std::ofstream text(body, std::ios::binary);
                std::string subject, to = line.substr(5);
                for (++i; i < sp->mailLines.size() && sp->mailLines[i] != "~."; ++i) {
                    const std::string &l = sp->mailLines[i];
                    if (l.starts_with("~s "))
                        subject = l.substr(3);
                    else if (l.starts_with("~c "))
                        to += ", " + l.substr(3);
                    else
                        text << l << "\n";
                }
                std::replace(to.begin(), to.end(), ',', ' ');
                sends << "mail -s \"" << subject << "\" " << to << " < \"" << body << "\"\n";
            }
        }
    }
    {
        std::ofstream sm(dir + "/sendmail");
        sm << "#!/bin/sh\ncat > /dev/null\n";
    }
    std::filesystem::permissions(dir + "/sendmail", std::filesystem::perms(0755));
    std::ofstream(dir + "/mailrc-bsd") << "set sendmail=" << dir << "/sendmail\n";
    std::ofstream(dir + "/mailrc-snail") << "set mta=" << dir << "/sendmail\n";
    std::ofstream(dir + "/mailrc-gnu") << "set sendmail=sendmail://" << dir << "/sendmail\n";
    std::printf("mailbox: %d messages, %.1f MB; script %.1f MB, longest line %zu bytes\n",
                kMessages, made.mailbox.size() / 1e6, script.size() / 1e6, LongestLine(script));

    // The check as the script runs it where it runs before the program (GNU
    // mail): its helper program, which copies the mailbox and has the
    // program list the sizes of that private copy while it reads it.
    const std::optional<ScriptParts> parts = ReadScriptParts(script);
    if (!parts || parts->form != ScriptParts::Form::kHosted) {
        std::fprintf(stderr, "bench_replay: the script's parts cannot be read\n");
        return 1;
    }
    const std::vector<std::string_view> helper(parts->helperLines.begin(),
                                               parts->helperLines.end());
    const std::string word = HelperWord("BENCH_AWK", helper);
    std::string check = "cat > \"$qtmp/awk\" <<" + word + "\n";
    for (std::string_view line : helper) check += std::string(line) + "\n";
    check += word +
             "\nsetenv MAIL \"$qbox\"\nset qc = (`awk -v task=check -v prog=$qp -v "
             "tmpdir=\"$qtmp\" -v dataline=" +
             std::to_string(parts->dataLine) + " -f \"$qtmp/awk\" < /dev/null`)\n";
    struct Program {
        const char *name, *word, *binary, *session;
    };
    // The invocations of the script's own program where messages are acted on.
    const Program programs[] = {
        {"bsd-mailx", "bsd", "/usr/bin/bsd-mailx", "mail -I"},
        {"s-nail", "snail", "/usr/bin/s-nail",
         "mail '-#' -S noquote -S ttycharset=iso-8859-1 -S sendcharsets=iso-8859-1 -f \"%:$MAIL\""},
        {"GNU mail", "gnu", "/usr/bin/mail.mailutils", "mail"}};
    struct Host {
        const char *what;
        std::string box, answer;
    };
    const Host hosts[] = {
        {"the copy and a new mail", grown, "ok " + std::to_string(kMessages + 1) + " 0 place\n"},
        {"first message deleted", shrunk, "ok " + std::to_string(kMessages - 1) + " 1 identity\n"}};
    std::vector<std::string> awks;
    for (const char *a : {"mawk", "gawk"}) {
        if (argc > 5 && argv[5] != std::string(a)) continue;
        if (access((std::string("/usr/bin/") + a).c_str(), X_OK) == 0) awks.push_back(a);
    }
    const bool root = geteuid() == 0;
    const std::string as = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string own = root ? "chown -R 65534:65534 " : "true ";
    int failed = 0;
    for (const Program &p : programs) {
        if (argc > 6 && argv[6] != std::string(p.word)) continue;
        if (access(p.binary, X_OK) != 0) {
            std::printf("%-9s  not installed\n", p.name);
            continue;
        }
        const std::string bin = dir + "/bin-" + p.word;
        std::filesystem::create_directories(bin);
        std::filesystem::remove(bin + "/mail");
        std::filesystem::create_symlink(p.binary, bin + "/mail");
        const std::string path = "PATH=\"" + bin + ":/usr/bin:/bin\" ";
        const std::string env =
            as + "env -u MAILRC QUILL_SELF=\"" + self + "\" " + path + "LC_ALL=C ";
        const std::string open =
            env + "sh -c 'printf \"x\\n\" | mail -N -f \"" + grown + "\" > /dev/null 2>&1'";
        // The program's list of sizes alone, which the check waits for: no
        // check is quicker than it.
        const std::string list = env + "sh -c 'printf \"size *\\nx\\n\" | mail -N -f \"" + grown +
                                 "\" > /dev/null 2>&1'";
        // The leaving script as the user runs it on a fresh copy of the host
        // mailbox. What its check adds: its time, less that of the script
        // with no check and of its program opening the mailbox and leaving.
        const std::string run = dir + "/run-" + p.word, home = run + "/home";
        auto fresh = [&](const std::string &script, const std::string &spool) {
            return "rm -rf \"" + run + "\" && mkdir -p \"" + home + "\" && cp \"" + spool +
                   "\" \"" + run + "/spool\" && cp \"" + dir + "/" + script + "\" \"" + run +
                   "/quill.out\" && " + own + "\"" + run + "\" && cd \"" + run + "\" && ";
        };
        const std::string runEnv = as + "env -i HOME=\"" + home + "\" USER=nobody MAIL=\"" + run +
                                   "/spool\" MAILRC=\"" + dir + "/mailrc-" + p.word + "\" " + path +
                                   "LC_ALL=C ";
        auto alone = [&](const std::string &spool) {
            return fresh("none.out", spool) + runEnv + "sh -c 'printf \"x\\n\" | " + p.session +
                   " > log 2>&1'";
        };
        std::vector<double> opens, lists, alones[2];
        for (int i = 0; i < kRuns && mode != "whole"; ++i) {
            opens.push_back(Run(open));
            lists.push_back(Run(list));
            for (int h = 0; h < 2; ++h) alones[h].push_back(Run(alone(hosts[h].box)));
        }
        const double o = mode == "whole" ? 0 : Median(opens);
        if (mode == "whole")
            std::printf("%s\n", p.name);
        else
            std::printf("%-9s  open %.2f s   list %.2f s   open as the script's program %.2f s\n",
                        p.name, o, Median(lists), Median(alones[0]));
        for (const std::string &awk : awks) {
            std::filesystem::remove(bin + "/awk");
            std::filesystem::create_symlink("/usr/bin/" + awk, bin + "/awk");
            std::printf("  %s\n", awk.c_str());
            // The whole run beside the here-document fed bare, in turn.
            for (int w = 0; w < 2 && mode != "check"; ++w) {
                const std::string ws = "whole-" + std::to_string(w) + ".out";
                std::vector<double> whole, bare;
                bool done = true;
                for (int i = 0; i < kRuns; ++i) {
                    whole.push_back(
                        Run(fresh(ws, grown) + runEnv + "csh quill.out > said 2>&1", true));
                    const std::string said = ReadAll(run + "/said");
                    done = done && said.ends_with("Done\n");
                    if (!said.ends_with("Done\n") && i == 0)
                        std::printf(
                            "    the whole run did not end with Done:\n%s\n",
                            said.substr(said.size() > 1500 ? said.size() - 1500 : 0).c_str());
                    const std::string b = dir + "/bare-" + std::to_string(w) + "-" + p.word;
                    bare.push_back(Run(fresh(ws, grown) + runEnv + "sh -c '" + p.session + " < \"" +
                                           b + "\" > log 2>&1; sh \"" + b + ".sh\" >> log 2>&1'",
                                       true));
                }
                failed += !done;
                std::printf(
                    "    %-26s whole run %.2f s, the here-document fed bare %.2f s: %.2f x%s\n",
                    workNames[w], Median(whole), Median(bare), Median(whole) / Median(bare),
                    done ? "" : "   NOT Done");
            }
            if (mode == "whole") continue;
            const std::string tmp = dir + "/tmp-" + p.word;
            const char *variants[] = {"beside.out", "first.out", "none.out"};
            std::vector<double> checks[2], scripts[2][3];
            std::string answers[2], said[2];
            for (int i = 0; i < kRuns; ++i) {
                for (int h = 0; h < 2; ++h) {
                    const std::string csh =
                        dir + "/check-" + p.word + "-" + std::to_string(h) + ".csh";
                    std::ofstream(csh) << "set qtmp = \"" << tmp << "\"\nset qp = " << p.word
                                       << "\nset qbox = \"" << hosts[h].box << "\"\n"
                                       << check << "echo $qc > \"" << dir << "/answer\"\n";
                    checks[h].push_back(Run("rm -rf \"" + tmp + "\" && mkdir -m 700 \"" + tmp +
                                            "\" && " + own + "\"" + tmp + "\" \"" + dir +
                                            "/answer\" && " + env + "csh -f \"" + csh + "\""));
                    answers[h] = ReadAll(dir + "/answer");
                    for (int v = 0; v < 3; ++v) {
                        scripts[h][v].push_back(Run(
                            fresh(variants[v], hosts[h].box) + runEnv + "csh quill.out > said 2>&1",
                            true));
                        if (v == 0) said[h] = ReadAll(run + "/said");
                    }
                }
            }
            for (int h = 0; h < 2; ++h) {
                const bool right = answers[h] == hosts[h].answer;
                failed += !right;
                std::printf(
                    "    check, %-24s %.2f s   ratio to open %.2f   %s", hosts[h].what,
                    Median(checks[h]), Median(checks[h]) / o,
                    right ? "every message found\n" : ("check said: " + answers[h]).c_str());
            }
            // What the user's run says: each message at its place on the
            // grown mailbox; only the deleted message not found on the other.
            const bool found[2] = {
                said[0].find("each message is found at its place") != std::string::npos,
                said[1].find("message 1 of the copy") != std::string::npos &&
                    said[1].find("no message is acted on") == std::string::npos};
            for (int h = 0; h < 2; ++h) {
                failed += !found[h];
                const double none = Median(scripts[h][2]), a = Median(alones[h]);
                for (int v = 0; v < 2; ++v) {
                    if (v == 1 && std::string(p.word) == "gnu") continue;
                    const double added = Median(scripts[h][v]) - none - a;
                    std::printf(
                        "    the script on %-24s its check %-18s %.2f s (no check %.2f s, "
                        "program %.2f s): the check adds %.2f s, ratio to open %.2f; the "
                        "whole run %.2f x the program's alone%s\n",
                        (std::string(hosts[h].what) + ",").c_str(),
                        v == 0 && std::string(p.word) != "gnu" ? "beside the program"
                                                               : "before the program",
                        Median(scripts[h][v]), none, a, added, added / o,
                        Median(scripts[h][v]) / (none + a),
                        v == 0 ? (found[h] ? "   as it should" : "   NOT as it should") : "");
                }
            }
        }
    }
    return failed ? 1 : 0;
}
