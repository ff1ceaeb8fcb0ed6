// The mail file's shape taken on a thread after the scan: the same as the
// shape of its bytes read in one go, of exactly the bytes asked for, and
// handed over once.
#include "script/mailcopy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

std::string Mailbox(int n) {
    std::string m;
    for (int i = 1; i <= n; ++i) {
        m += "From a" + std::to_string(i) +
             " Mon Jan  1 10:00:00 2024\nSubject: " + std::to_string(i) + "\n\nFrom the body\n" +
             std::string(static_cast<size_t>(i % 300), 'x') + "\n\n";
    }
    return m;
}

void ExpectSame(const CopyShape &a, const CopyShape &b) {
    EXPECT_EQ(a.Size(), b.Size());
    EXPECT_EQ(a.Cksum(), b.Cksum());
    EXPECT_EQ(a.Lines(), b.Lines());
    EXPECT_EQ(a.EndsEmpty(), b.EndsEmpty());
    EXPECT_EQ(a.FromCount(), b.FromCount());
    EXPECT_TRUE(a.FromLines() == b.FromLines());
}

TEST(MailCopy, ShapeOfTheListedBytesHandedOverOnce) {
    const std::string path = testing::TempDir() + "mailcopy-" + std::to_string(::getpid());
    // Several of the thread's reads, and bytes after those listed.
    const std::string mbox = Mailbox(20000);
    std::ofstream(path, std::ios::binary) << mbox << "From late Mon Jan  1 10:00:00 2024\n";
    CopyShape whole;
    whole.Feed(mbox);

    BeginCopyShape(path.c_str(), static_cast<long long>(mbox.size()));
    std::optional<CopyShape> shape = TakeCopyShape();
    ASSERT_TRUE(shape.has_value());
    ExpectSame(*shape, whole);
    EXPECT_FALSE(TakeCopyShape().has_value());

    // More bytes than the file holds, a file that is not there, one dropped.
    BeginCopyShape(path.c_str(), static_cast<long long>(mbox.size()) + 100);
    EXPECT_FALSE(TakeCopyShape().has_value());
    BeginCopyShape((path + "-none").c_str(), 10);
    EXPECT_FALSE(TakeCopyShape().has_value());
    BeginCopyShape(path.c_str(), static_cast<long long>(mbox.size()));
    DropCopyShape();
    EXPECT_FALSE(TakeCopyShape().has_value());
    // A new one replaces the one before.
    BeginCopyShape(path.c_str(), 5);
    BeginCopyShape(path.c_str(), static_cast<long long>(mbox.size()));
    shape = TakeCopyShape();
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->Size(), static_cast<long long>(mbox.size()));
    ::unlink(path.c_str());
}

}  // namespace
