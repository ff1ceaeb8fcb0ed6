// The mailbox the listing benchmarks read: list mail of ordinary lines,
// every third message read, some unquoted "From " body lines after empty
// lines. With `mime`, every message has an encoded name in its From:
// header and an encoded, folded subject, in Q and B forms and several
// charsets, and a quoted-printable body.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Writes `messages` messages of about `perMessage` bytes each to path, a
// few megabytes at a time, as a program copying a mailbox writes it: the
// kernel then keeps the file in its cache in large pieces (a file written
// in small pieces costs a reader that maps it more). Ends the benchmark
// where the file cannot be written.
inline void WriteListMailbox(const std::string &path, int messages, long long perMessage,
                             bool mime) {
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        std::exit(1);
    }
    constexpr size_t kWriteChunk = size_t{4} << 20;
    std::string m, chunk;
    for (int i = 1; i <= messages; ++i) {
        m.clear();
        m += "From user" + std::to_string(i % 97) +
             "@example.org  Mon Jan  3 10:00:" + std::to_string(10 + i % 50) + " 1994\n";
        m += "Received: from mail.example.org by host.example.org; Mon, 3 Jan 1994 10:00 +0000\n";
        m += "Message-ID: <" + std::to_string(i) + "@example.org>\n";
        m += "Date: Mon, 3 Jan 1994 10:00:00 +0000\n";
        if (!mime) {
            m += "From: user" + std::to_string(i % 97) + "@example.org\n";
            m += "Subject: message number " + std::to_string(i) + "\n";
        } else {
            static const char *const kNames[] = {
                "=?utf-8?q?Ren=C3=A9e_Dupont?=", "=?iso-8859-1?q?J=FCrgen_M=FCller?=",
                "=?utf-8?b?5bGx55Sw5aSq6YOO?=", "\"=?koi8-r?b?8NLJ18XU?=\""};
            static const char *const kSubjects[] = {
                "=?utf-8?q?R=C3=A9union_de_l=E2=80=99=C3=A9quipe?=",
                "=?iso-8859-1?b?w5xiZXIgZGllIFN0cmHfZQ==?=",
                "=?utf-8?b?5pel5pys6Kqe44Gu5Lu25ZCN?="};
            m += "From: " + std::string(kNames[i % 4]) + " <user" + std::to_string(i % 97) +
                 "@example.org>\n";
            m += "Subject: " + std::string(kSubjects[i % 3]) + "\n =?utf-8?q?number_" +
                 std::to_string(i) + "?=\n";
            m += "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
                 "Content-Transfer-Encoding: quoted-printable\n";
        }
        if (i % 3 == 0) m += "Status: RO\n";
        m += "\n";
        int line = 0;
        while (static_cast<long long>(m.size()) < perMessage - 80) {
            if (++line % 20 == 0)
                m += "\nFrom what I remember, this line is part of the body.\n";
            else if (mime)
                m += "Body text of a mail in quoted-printable, it=E2=80=99s a typical lin=\ne.\n";
            else
                m += "Body text of an ordinary mail, long enough to be a typical line here.\n";
        }
        m += "\n";
        chunk += m;
        if (chunk.size() >= kWriteChunk) {
            std::fwrite(chunk.data(), 1, chunk.size(), out);
            chunk.clear();
        }
    }
    std::fwrite(chunk.data(), 1, chunk.size(), out);
    if (std::fclose(out) != 0) std::perror(path.c_str());
}

// Waits until the kernel has written the file's pages to the disk, so that
// a timed read finds them in its cache as a file at rest, not as dirty ones.
inline void SyncFile(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || fsync(fd) != 0) std::perror(path.c_str());
    if (fd >= 0) close(fd);
}
