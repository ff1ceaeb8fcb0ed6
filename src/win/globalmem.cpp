// Global memory blocks with addresses that stay put.
//
// Each block owns a reservation of address space (no access, no swap) that is
// much larger than the block, and only its first pages are made usable. A
// block grows by making more of its reservation usable, so an address taken
// with GlobalLock stays valid while the block grows. A block that outgrows
// its reservation extends it in place where the address space after it is
// free; where it is not, GlobalReAlloc fails and the block stays as it was.
//
// In the sanitizer build the usable bytes past a block's size are poisoned,
// so that reading or writing past the end of a block is reported; beyond the
// usable pages the reservation itself has no access at all.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "internal.h"
#include "windows.h"

#if defined(PENSTAND_ASAN) || defined(__SANITIZE_ADDRESS__)
#define PENSTAND_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PENSTAND_POISON 1
#endif
#endif

#ifdef PENSTAND_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kMinReservation = size_t{1} << 30;
constexpr size_t kMaxHandles = 0xFFFF;

struct Block {
    char *base = nullptr;
    size_t reserved = 0;   // bytes of address space owned
    size_t committed = 0;  // bytes from base that may be accessed
    size_t size = 0;       // bytes the program asked for
    unsigned locks = 0;
};

// Slot h - 1 holds the block with handle h; a slot whose base is null is free.
std::vector<Block> blocks;

size_t PageSize() {
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

size_t RoundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

void Poison(const Block &b) {
#ifdef PENSTAND_POISON
    if (b.committed > b.size) ASAN_POISON_MEMORY_REGION(b.base + b.size, b.committed - b.size);
#else
    (void)b;
#endif
}

void Unpoison([[maybe_unused]] const char *p, [[maybe_unused]] size_t n) {
#ifdef PENSTAND_POISON
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

Block *Find(HGLOBAL h) {
    if (h == 0 || h > blocks.size() || !blocks[h - 1].base) return nullptr;
    return &blocks[h - 1];
}

// Reserves address space for a block of size bytes, generously so that it can
// grow in place; settles for less where the address space is limited.
bool Reserve(Block &b, size_t size) {
    size_t page = PageSize();
    size_t want = RoundUp(std::max({kMinReservation, size * 4, page}), page);
    size_t least = RoundUp(std::max(size, page), page);
    for (size_t len : {want, least}) {
        void *p =
            ::mmap(nullptr, len, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            b.base = static_cast<char *>(p);
            b.reserved = len;
            b.committed = 0;
            return true;
        }
    }
    return false;
}

void Release(Block &b) {
    Unpoison(b.base, b.committed);
    ::munmap(b.base, b.reserved);
    b = Block{};
}

// Makes the first size bytes of the reservation usable; pages made usable
// for the first time read as zeros.
bool Commit(Block &b, size_t size) {
    size_t need = RoundUp(size, PageSize());
    if (need <= b.committed) return true;
    if (::mprotect(b.base + b.committed, need - b.committed, PROT_READ | PROT_WRITE) != 0)
        return false;
    b.committed = need;
    return true;
}

// Extends the reservation in place to hold size bytes, if the address space
// right after it is free.
bool ExtendReservation(Block &b, size_t size) {
    size_t page = PageSize();
    void *want = b.base + b.reserved;
    // Room to grow on if the space is there, else just what is needed.
    for (size_t total : {std::max(size * 2, b.reserved * 2), size}) {
        size_t len = RoundUp(total, page) - b.reserved;
        void *p = ::mmap(want, len, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
        if (p == want) {
            b.reserved += len;
            return true;
        }
        // Kernels without MAP_FIXED_NOREPLACE take the address as a hint.
        if (p != MAP_FAILED) ::munmap(p, len);
    }
    return false;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT fuAlloc, size_t cbAlloc) {
    (void)fuAlloc;  // fresh pages are zero, so GMEM_ZEROINIT costs nothing here
    size_t slot = 0;
    while (slot < blocks.size() && blocks[slot].base) ++slot;
    if (slot == kMaxHandles) return 0;
    Block b;
    if (!Reserve(b, cbAlloc)) return 0;
    if (!Commit(b, cbAlloc)) {
        Release(b);
        return 0;
    }
    b.size = cbAlloc;
    Poison(b);
    if (slot == blocks.size()) blocks.emplace_back();
    blocks[slot] = b;
    return static_cast<HGLOBAL>(slot + 1);
}

HGLOBAL GlobalReAlloc(HGLOBAL hglb, size_t cbNewSize, UINT fuAlloc) {
    Block *b = Find(hglb);
    if (!b) return 0;
    size_t size = cbNewSize;
    // Bytes up to old_usable may hold earlier contents; pages committed
    // afterwards are zero already.
    size_t old_usable = b->committed;
    if (size > b->reserved && !ExtendReservation(*b, size)) return 0;
    if (!Commit(*b, size)) return 0;
    if (size > b->size) {
        Unpoison(b->base + b->size, size - b->size);
        if (fuAlloc & GMEM_ZEROINIT) {
            size_t end = std::min(size, old_usable);
            if (end > b->size) std::memset(b->base + b->size, 0, end - b->size);
        }
    }
    b->size = size;
    Poison(*b);
    return hglb;
}

void *GlobalLock(HGLOBAL hglb) {
    Block *b = Find(hglb);
    if (!b) return nullptr;
    ++b->locks;
    return b->base;
}

BOOL GlobalUnlock(HGLOBAL hglb) {
    Block *b = Find(hglb);
    if (!b || b->locks == 0) return FALSE;
    --b->locks;
    return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL hglb) {
    Block *b = Find(hglb);
    if (!b) return hglb;
    Release(*b);
    while (!blocks.empty() && !blocks.back().base) blocks.pop_back();
    return 0;
}

size_t GlobalSize(HGLOBAL hglb) {
    Block *b = Find(hglb);
    return b ? b->size : 0;
}

namespace win {

void ResetGlobalMemoryForTests() {
    for (Block &b : blocks)
        if (b.base) Release(b);
    blocks.clear();
}

}  // namespace win
