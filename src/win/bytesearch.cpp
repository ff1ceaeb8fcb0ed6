// The line-feed and empty-line searches that a stream's reads are built
// on, with SSE2 and, where the processor has it, AVX2 (see bytesearch.h).
#include "bytesearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace crt {

#if defined(__SSE2__)
namespace {

// How far ahead of the search the next bytes are asked for: a page, since
// the processor's own look-ahead stops at page ends, and in a mapped window
// most bytes come from memory, not from a cache.
constexpr size_t kPrefetchAhead = 4096;
// How many bytes after an empty line the search checks for a Ctrl-Z on its
// way, for the line reads that follow.
constexpr size_t kCheckAfter = 256;

// The low count bits set (all 64 for a count of 64 or more).
uint64_t Below(size_t count) {
    return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
}

// One bit for each of the 64 bytes in v that equals c.
uint64_t Equal64(const __m128i *v, char c) {
    const __m128i k = _mm_set1_epi8(c);
    uint64_t m = 0;
    for (int i = 0; i < 4; ++i)
        m |=
            static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[i], k))))
            << (16 * i);
    return m;
}

// One bit for each of the 64 bytes at p that is an LF.
uint64_t LineFeeds64(const char *p) {
    __m128i v[4];
    for (int j = 0; j < 4; ++j)
        v[j] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * j));
    return Equal64(v, '\n');
}

// Whether the processor has 32-byte registers (AVX2): the searches that
// most bytes of a large file go through use them where it does (and where
// a test has not turned them off).
const bool g_haveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
bool g_avx2 = g_haveAvx2;

// One bit for each of the 64 bytes in lo and hi that equals c.
__attribute__((target("avx2"))) uint64_t Equal64Avx2(__m256i lo, __m256i hi, char c) {
    const __m256i k = _mm256_set1_epi8(c);
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, k))) |
           static_cast<uint64_t>(
               static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, k))))
               << 32;
}

__attribute__((target("avx2"))) size_t FindLineFeedAvx2(const char *p, size_t w) {
    auto load = [p](int at) __attribute__((target("avx2"))) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + at));
    };
    uint64_t lo = Equal64Avx2(load(0), load(32), '\n') & Below(w);
    if (lo) return static_cast<size_t>(__builtin_ctzll(lo));
    if (w <= 64) return w;
    uint64_t hi = Equal64Avx2(load(64), load(96), '\n') & Below(w - 64);
    return hi ? 64 + static_cast<size_t>(__builtin_ctzll(hi)) : w;
}

}  // namespace
#endif

// The index of the first LF among the w bytes at p (a place in a stream's
// buffer), or w when there is none. Windows of up to 128 bytes, which is
// what line reads ask for, are scanned as a whole without a loop that ends
// at the LF, since for lines of varying length that loop's exit is what costs.
size_t FindLineFeed(const char *p, size_t w) {
#if defined(__SSE2__)
    if (w <= 128 && g_avx2) return FindLineFeedAvx2(p, w);
    if (w <= 128) {
        uint64_t lo = LineFeeds64(p) & Below(w);
        if (lo) return static_cast<size_t>(__builtin_ctzll(lo));
        if (w <= 64) return w;
        uint64_t hi = LineFeeds64(p + 64) & Below(w - 64);
        return hi ? 64 + static_cast<size_t>(__builtin_ctzll(hi)) : w;
    }
#endif
    const void *lf = std::memchr(p, '\n', w);
    return lf ? static_cast<size_t>(static_cast<const char *>(lf) - p) : w;
}

#if defined(__SSE2__)
namespace {

// The first empty line that follows a line feed in the 64-byte block at
// b + i, of whose bytes the first left are at hand, from the block's LF and
// CR bits: the block index of that line feed, with len set to the empty
// line's length (1 for an LF, 2 for a CR LF), or 64 when there is none.
// Bit k counts for an LF at k and k + 1, or an LF at k, a CR at k + 1 and an
// LF at k + 2; the bytes after the block are read from b[i + 64] on.
inline size_t EmptyLineInBlock(const char *b, size_t i, size_t left, uint64_t lf, uint64_t crs,
                               bool text, size_t *len) {
    uint64_t lf1 = b[i + 64] == '\n', cr1 = b[i + 64] == '\r', lf2 = b[i + 65] == '\n';
    uint64_t two = lf & ((lf >> 1) | (lf1 << 63)) & Below(left >= 1 ? left - 1 : 0);
    uint64_t three = 0;
    if (text && (crs | cr1))
        three = lf & ((crs >> 1) | (cr1 << 63)) & ((lf >> 2) | (lf1 << 62) | (lf2 << 63)) &
                Below(left >= 2 ? left - 2 : 0);
    uint64_t any = two | three;
    if (!any) return 64;
    auto k = static_cast<size_t>(__builtin_ctzll(any));
    *len = (two >> k) & 1 ? 1 : 2;
    return k;
}

size_t FindEmptyLineSse2(const char *b, size_t n, bool text, size_t *len, bool *ctrlz,
                         size_t *checked) {
    const __m128i cr = _mm_set1_epi8('\r'), z = _mm_set1_epi8(kCtrlZ);
    for (size_t i = 0; i < n; i += 64) {
        _mm_prefetch(b + i + kPrefetchAhead, _MM_HINT_T0);
        __m128i v[4];
        for (int j = 0; j < 4; ++j)
            v[j] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i + 16 * j));
        size_t left = n - i;
        uint64_t lf = Equal64(v, '\n');
        uint64_t crs = 0;
        if (text) {
            __m128i any = _mm_setzero_si128();
            for (int j = 0; j < 4; ++j)
                any = _mm_or_si128(any,
                                   _mm_or_si128(_mm_cmpeq_epi8(v[j], cr), _mm_cmpeq_epi8(v[j], z)));
            if (_mm_movemask_epi8(any)) {
                if (Equal64(v, kCtrlZ) & Below(left)) {
                    *ctrlz = true;
                    return n;
                }
                crs = Equal64(v, '\r');
            }
        }
        size_t k = EmptyLineInBlock(b, i, left, lf, crs, text, len);
        if (k < 64) {
            // An empty line that begins at the block's last byte ends in
            // the next block.
            *checked = std::max(std::min(i + 64, n), i + k + 1 + *len);
            return i + k;
        }
    }
    return n;
}

// FindEmptyLineSse2 with 32-byte registers, and a quick pass over the many
// blocks that hold nothing to look at.
__attribute__((target("avx2"))) size_t FindEmptyLineAvx2(const char *b, size_t n, bool text,
                                                         size_t *len, bool *ctrlz,
                                                         size_t *checked) {
    const __m256i lfs = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r'),
                  z = _mm256_set1_epi8(kCtrlZ);
    for (size_t i = 0; i < n; i += 64) {
        const auto *p = reinterpret_cast<const __m256i *>(b + i);
        const auto *p1 = reinterpret_cast<const __m256i *>(b + i + 1);
        _mm_prefetch(b + i + kPrefetchAhead, _MM_HINT_T0);
        __m256i lo = _mm256_loadu_si256(p), hi = _mm256_loadu_si256(p + 1);
        // Most blocks hold no LF right after an LF, no CR after their first
        // byte (up to the one after the block) and no Ctrl-Z: they are passed
        // with one test, without working out their bits.
        __m256i next = _mm256_loadu_si256(p1), nextHi = _mm256_loadu_si256(p1 + 1);
        __m256i pairs = _mm256_or_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(lo, lfs), _mm256_cmpeq_epi8(next, lfs)),
            _mm256_and_si256(_mm256_cmpeq_epi8(hi, lfs), _mm256_cmpeq_epi8(nextHi, lfs)));
        __m256i special = _mm256_setzero_si256();
        if (text)
            special = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi8(next, cr), _mm256_cmpeq_epi8(lo, z)),
                _mm256_or_si256(_mm256_cmpeq_epi8(nextHi, cr), _mm256_cmpeq_epi8(hi, z)));
        __m256i any = _mm256_or_si256(pairs, special);
        if (_mm256_testz_si256(any, any)) continue;
        size_t left = n - i;
        uint64_t crs = 0;
        if (text && !_mm256_testz_si256(special, special)) {
            if (Equal64Avx2(lo, hi, kCtrlZ) & Below(left)) {
                *ctrlz = true;
                return n;
            }
            crs = Equal64Avx2(lo, hi, '\r');
        }
        size_t k = EmptyLineInBlock(b, i, left, Equal64Avx2(lo, hi, '\n'), crs, text, len);
        if (k < 64) {
            // The lines after an empty one are usually read next: the blocks
            // after this one are checked for a Ctrl-Z now, while at hand.
            size_t upto = i + 64;
            while (text && upto < n && upto < i + 64 + kCheckAfter) {
                const auto *q = reinterpret_cast<const __m256i *>(b + upto);
                __m256i zs = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(q), z),
                                             _mm256_cmpeq_epi8(_mm256_loadu_si256(q + 1), z));
                if (!_mm256_testz_si256(zs, zs)) break;
                upto += 64;
            }
            *checked = std::max(std::min(upto, n), i + k + 1 + *len);
            return i + k;
        }
    }
    return n;
}

}  // namespace
#endif

// Where the first empty line that follows a line feed lies among the n bytes
// at b: returns the index of that line feed and sets len to the empty line's
// length (1 for an LF, 2 for a CR LF in text mode), or returns n when no
// empty line lies wholly among the bytes. In text mode, sets ctrlz (and
// returns n) when a Ctrl-Z comes before one is found. When one is found,
// checked tells how many bytes from b on are known to hold no Ctrl-Z (at
// least up to the empty line's end). The bytes are looked at 64 at a time,
// with loads that may run up to 65 bytes past b + n.
size_t FindEmptyLine(const char *b, size_t n, bool text, size_t *len, bool *ctrlz,
                     size_t *checked) {
#if defined(__SSE2__)
    return g_avx2 ? FindEmptyLineAvx2(b, n, text, len, ctrlz, checked)
                  : FindEmptyLineSse2(b, n, text, len, ctrlz, checked);
#else
    for (size_t i = 0; i < n; ++i) {
        if (text && b[i] == kCtrlZ) {
            *ctrlz = true;
            return n;
        }
        if (b[i] != '\n' || i + 1 >= n) continue;
        if (b[i + 1] == '\n') {
            *len = 1;
            *checked = i + 2;
            return i;
        }
        if (text && i + 2 < n && b[i + 1] == '\r' && b[i + 2] == '\n') {
            *len = 2;
            *checked = i + 3;
            return i;
        }
    }
    return n;
#endif
}

void UseWideByteSearches(bool wide) {
#if defined(__SSE2__)
    g_avx2 = wide && g_haveAvx2;
#else
    (void)wide;
#endif
}

}  // namespace crt
