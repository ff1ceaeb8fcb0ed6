// Global memory: stable addresses while a block grows, zero filling, handles,
// and reads past the end of a block being caught.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "internal.h"
#include "windows.h"

#if defined(PENSTAND_ASAN) || defined(__SANITIZE_ADDRESS__)
#define TEST_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_POISONED 1
#endif
#endif

namespace {

class GlobalMemTest : public ::testing::Test {
protected:
    void TearDown() override { win::ResetGlobalMemoryForTests(); }
};

TEST_F(GlobalMemTest, LockedBlockKeepsItsAddressWhileItGrows) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 110);
    ASSERT_NE(h, 0);
    auto *p = static_cast<unsigned char *>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 110; ++i) p[i] = static_cast<unsigned char>(i);
    // Past 64 KB, past the first MB, and on into hundreds of MB; each step
    // writes its last byte, so the grown part is really there.
    DWORD size = 110;
    for (DWORD next : {DWORD{210}, DWORD{65535}, DWORD{65537}, DWORD{1} << 20, DWORD{300} << 20}) {
        SCOPED_TRACE(next);
        ASSERT_EQ(GlobalReAlloc(h, next, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
        EXPECT_EQ(GlobalSize(h), next);
        EXPECT_EQ(GlobalLock(h), p);
        GlobalUnlock(h);
        EXPECT_EQ(p[size], 0) << "the grown part is zero";
        EXPECT_EQ(p[next - 1], 0);
        p[next - 1] = 0x5A;
        size = next;
    }
    for (int i = 0; i < 110; ++i) ASSERT_EQ(p[i], i);
    EXPECT_EQ(p[size - 1], 0x5A);
}

// A block reserves 1 GiB of address space to grow in. Beyond it, it grows in
// place only where the address space after it is free.
TEST_F(GlobalMemTest, GrowsPastItsReservationOnlyInPlace) {
    HGLOBAL above = GlobalAlloc(GMEM_MOVEABLE, 100);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_NE(above, 0);
    ASSERT_NE(h, 0);
    auto *in_the_way = static_cast<char *>(GlobalLock(above));
    auto *p = static_cast<char *>(GlobalLock(h));
    if (in_the_way - p != std::ptrdiff_t{1} << 30)
        GTEST_SKIP() << "the system placed the two reservations apart";
    std::strcpy(p, "kept");
    DWORD huge = (DWORD{1} << 30) + (DWORD{64} << 10);
    EXPECT_EQ(GlobalReAlloc(h, huge, GMEM_MOVEABLE), 0) << "the next block is in the way";
    EXPECT_EQ(GlobalSize(h), 100u);
    EXPECT_STREQ(p, "kept");

    GlobalFree(above);
    ASSERT_EQ(GlobalReAlloc(h, huge, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_STREQ(p, "kept");
    EXPECT_EQ(p[huge - 1], 0);
    p[huge - 1] = 1;
}

TEST_F(GlobalMemTest, ZeroInit) {
    HGLOBAL h = GlobalAlloc(GHND, 5000);
    ASSERT_NE(h, 0);
    auto *p = static_cast<unsigned char *>(GlobalLock(h));
    std::vector<unsigned char> zeros(5000, 0);
    EXPECT_EQ(std::memcmp(p, zeros.data(), 5000), 0);
    // Shrinking and growing again with GMEM_ZEROINIT clears what the block
    // held before it shrank.
    std::memset(p, 0xAA, 5000);
    ASSERT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), h);
    ASSERT_EQ(GlobalReAlloc(h, 5000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(p[9], 0xAA);
    EXPECT_EQ(std::memcmp(p + 10, zeros.data(), 4990), 0);
    // A freed and reallocated block starts clean too.
    std::memset(p, 0xAA, 5000);
    GlobalFree(h);
    HGLOBAL again = GlobalAlloc(GHND, 5000);
    ASSERT_EQ(again, h);
    EXPECT_EQ(std::memcmp(GlobalLock(again), zeros.data(), 5000), 0);
}

TEST_F(GlobalMemTest, HandlesAreSmallNeverZeroAndReused) {
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 80);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 80);
    HGLOBAL c = GlobalAlloc(GMEM_MOVEABLE, 80);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_NE(c, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(GlobalLock(a), GlobalLock(b));
    EXPECT_EQ(GlobalFree(b), 0);
    EXPECT_EQ(GlobalSize(b), 0u);
    EXPECT_EQ(GlobalLock(b), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 10), b);
    EXPECT_EQ(GlobalSize(b), 10u);
}

TEST_F(GlobalMemTest, LockCountsAndBadHandles) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(h, 0);
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalUnlock(h), TRUE) << "still locked once";
    EXPECT_EQ(GlobalUnlock(h), FALSE) << "unlocked now";
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    // A locked block can be freed.
    GlobalLock(h);
    EXPECT_EQ(GlobalFree(h), 0);

    for (HGLOBAL bad : {HGLOBAL{0}, h, HGLOBAL{0xFFFF}}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(GlobalUnlock(bad), FALSE);
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalReAlloc(bad, 100, GMEM_MOVEABLE), 0);
        EXPECT_EQ(GlobalFree(bad), bad);
    }
}

TEST_F(GlobalMemTest, ResetFreesEveryBlock) {
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 80);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 80);
    ASSERT_NE(b, 0);
    win::ResetGlobalMemoryForTests();
    EXPECT_EQ(GlobalSize(a), 0u);
    EXPECT_EQ(GlobalSize(b), 0u);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 1), a);
}

// Past the pages a block uses, the reservation has no access at all: any
// build catches that.
TEST_F(GlobalMemTest, AccessBeyondTheUsablePagesFaults) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4096);
    auto *p = static_cast<volatile char *>(GlobalLock(h));
    EXPECT_DEATH(p[1 << 20] = 1, "");
}

#ifdef TEST_POISONED
// In the sanitizer build the bytes between a block's size and the end of its
// last page are poisoned as well, also after the block grows and shrinks.
TEST_F(GlobalMemTest, ReadPastTheEndIsCaught) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
    auto *p = static_cast<volatile char *>(GlobalLock(h));
    EXPECT_DEATH((void)p[100], "AddressSanitizer");
    ASSERT_EQ(GlobalReAlloc(h, 300, GMEM_MOVEABLE), h);
    (void)p[299];
    EXPECT_DEATH((void)p[300], "AddressSanitizer");
    ASSERT_EQ(GlobalReAlloc(h, 50, GMEM_MOVEABLE), h);
    EXPECT_DEATH((void)p[50], "AddressSanitizer");
}
#endif

}  // namespace
