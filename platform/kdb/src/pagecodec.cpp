// Compact form of a stored page: the bytes less the bytes one stride earlier (byte-wise, modulo
// 256), then each group of eight bytes as a mask of its non-zero bytes followed by those bytes.
// Records and index entries of one kind lie at a fixed distance, so most of their bytes repeat
// and become zero; the stride is the one of a few candidates that leaves the most zero bytes in
// a sample of the page (0: the bytes themselves). Where the processor has byte shuffles, groups
// are encoded sixteen bytes at a time with them; elsewhere eight at a time with word arithmetic.
// Both give the same bytes.
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KDB_CODEC_VECTOR 1
#endif

#include "platform/kdb/src/kdb_internal.h"

namespace {

constexpr unsigned char kKdbCodecStrides[] = {0, 4, 8, 12, 16, 20, 24, 32, 40, 48, 56, 64, 72, 80, 96, 112, 128};
constexpr std::size_t kKdbCodecSample = 256;
constexpr std::size_t kKdbCodecHeader = 5;  // stride, then the page's length (4 bytes, little-endian)
constexpr std::uint64_t kKdbCodecHigh = 0x8080808080808080ull;

std::uint64_t kdbCodecLoad(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Byte-wise x - y and x + y (modulo 256 in each byte).
std::uint64_t kdbCodecSub(std::uint64_t x, std::uint64_t y) {
  return ((x | kKdbCodecHigh) - (y & ~kKdbCodecHigh)) ^ ((x ^ ~y) & kKdbCodecHigh);
}
std::uint64_t kdbCodecAdd(std::uint64_t x, std::uint64_t y) {
  return ((x & ~kKdbCodecHigh) + (y & ~kKdbCodecHigh)) ^ ((x ^ y) & kKdbCodecHigh);
}

// The high bit of each non-zero byte of v.
std::uint64_t kdbCodecNonZero(std::uint64_t v) { return (((v & ~kKdbCodecHigh) + ~kKdbCodecHigh) | v) & kKdbCodecHigh; }

// The number of non-zero bytes, from their high bits (kdbCodecNonZero).
std::size_t kdbCodecCount(std::uint64_t nz) {
  return static_cast<std::size_t>(((nz >> 7) * 0x0101010101010101ull) >> 56);
}

// The number of bits set in each byte value.
constexpr std::array<unsigned char, 256> kKdbCodecOnes = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned m = 0; m < 256; ++m)
    for (unsigned b = m; b != 0; b &= b - 1) ++t[m];
  return t;
}();

// The eight bytes at g less the bytes a stride earlier (g + 8 <= bytes).
std::uint64_t kdbCodecDelta(const unsigned char* p, std::size_t g, std::size_t s) {
  const std::uint64_t x = kdbCodecLoad(p + g);
  if (s == 0) return x;
  if (g >= s) return kdbCodecSub(x, kdbCodecLoad(p + g - s));
  unsigned char d[8];
  for (std::size_t k = 0; k < 8; ++k) d[k] = static_cast<unsigned char>(p[g + k] - (g + k >= s ? p[g + k - s] : 0));
  return kdbCodecLoad(d);
}

// The stride that leaves the most zero bytes in the sample of the page (the first of equals), and
// that count of zero bytes and the sample's length.
std::size_t kdbCodecStride(const unsigned char* p, std::size_t bytes, std::size_t& best, std::size_t& sample) {
  sample = bytes > kKdbCodecSample ? kKdbCodecSample : bytes / 8 * 8;
  const std::size_t from = (bytes - sample) / 2 / 8 * 8;
  std::size_t stride = 0;
  best = 0;
  for (unsigned char s : kKdbCodecStrides) {
    std::size_t nonZero = 0;
    for (std::size_t g = from; g < from + sample; g += 8)
      nonZero += kdbCodecCount(kdbCodecNonZero(kdbCodecDelta(p, g, s)));
    const std::size_t zeros = sample - nonZero;
    if (zeros > best) {
      best = zeros;
      stride = s;
    }
  }
  return stride;
}

// The groups of eight bytes from g to `to` in compact form at o + w; the new end of the output.
std::size_t kdbCodecGroups(const unsigned char* p, std::size_t g, std::size_t to, std::size_t stride, unsigned char* o,
                           std::size_t w) {
  for (; g < to; g += 8) {
    const std::uint64_t d = kdbCodecDelta(p, g, stride);
    if (d == 0) {
      o[w++] = 0;
      continue;
    }
    const std::uint64_t nz = kdbCodecNonZero(d);
    // The mask: bit k for byte k (the high bits of the bytes gathered into one byte).
    o[w++] = static_cast<unsigned char>(((nz >> 7) * 0x0102040810204080ull) >> 56);
    for (int k = 0; k < 8; ++k) {
      const auto b = static_cast<unsigned char>(d >> (8 * k));
      o[w] = b;
      w += b != 0;
    }
  }
  return w;
}

#ifdef KDB_CODEC_VECTOR
// For each mask of non-zero bytes, the positions of those bytes in order (a byte shuffle).
constexpr std::array<std::array<unsigned char, 8>, 256> kKdbCodecGather = [] {
  std::array<std::array<unsigned char, 8>, 256> t{};
  for (unsigned m = 0; m < 256; ++m) {
    unsigned n = 0;
    for (unsigned k = 0; k < 8; ++k)
      if (m >> k & 1u) t[m][n++] = static_cast<unsigned char>(k);
    for (; n < 8; ++n) t[m][n] = 0x80;
  }
  return t;
}();

// kdbCodecGroups sixteen bytes at a time with byte shuffles, for g >= stride; each group's bytes
// are written as eight bytes of which the next group's output overwrites those past its count
// (the output has room for eight bytes past its longest form).
__attribute__((target("ssse3,popcnt"))) std::size_t kdbCodecGroupsVector(const unsigned char* p, std::size_t g,
                                                                         std::size_t to, std::size_t stride,
                                                                         unsigned char* o, std::size_t w) {
  const __m128i zero = _mm_setzero_si128();
  for (; g + 16 <= to; g += 16) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + g));
    if (stride != 0) d = _mm_sub_epi8(d, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + g - stride)));
    const unsigned nz = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(d, zero))) & 0xffffu;
    if (nz == 0) {
      o[w] = 0;
      o[w + 1] = 0;
      w += 2;
      continue;
    }
    const unsigned lo = nz & 0xffu, hi = nz >> 8;
    o[w++] = static_cast<unsigned char>(lo);
    const __m128i gatherLo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKdbCodecGather[lo].data()));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + w), _mm_shuffle_epi8(d, gatherLo));
    w += static_cast<std::size_t>(__builtin_popcount(lo));
    o[w++] = static_cast<unsigned char>(hi);
    const __m128i gatherHi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKdbCodecGather[hi].data()));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + w), _mm_shuffle_epi8(_mm_unpackhi_epi64(d, d), gatherHi));
    w += static_cast<std::size_t>(__builtin_popcount(hi));
  }
  return kdbCodecGroups(p, g, to, stride, o, w);
}

bool kdbCodecHasVector() {
  static const bool has = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
  return has;
}
#endif

bool kdbCodecEncode(const char* page, std::size_t bytes, KdbPageBytes& out, bool vector) {
  out.clear();
  if (bytes < 64 || bytes > 0x7fffffffu) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(page);
  std::size_t best = 0, sample = 0;
  const std::size_t stride = kdbCodecStride(p, bytes, best, sample);
  // Worth storing compact only when at least two fifths of the bytes become zero.
  if (best * 5 < sample * 2) return false;
  out.resize(kKdbCodecHeader + bytes + (bytes + 7) / 8 + 8);
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  o[0] = static_cast<unsigned char>(stride);
  for (int k = 0; k < 4; ++k) o[1 + k] = static_cast<unsigned char>((bytes >> (8 * k)) & 0xffu);
  std::size_t w = kKdbCodecHeader;
  const std::size_t whole = bytes / 8 * 8;
  // The groups that reach before the page's start, then the rest.
  const std::size_t head = (stride + 7) / 8 * 8 < whole ? (stride + 7) / 8 * 8 : whole;
  w = kdbCodecGroups(p, 0, head, stride, o, w);
#ifdef KDB_CODEC_VECTOR
  if (vector)
    w = kdbCodecGroupsVector(p, head, whole, stride, o, w);
  else
#endif
    w = kdbCodecGroups(p, head, whole, stride, o, w);
  (void)vector;
  if (whole < bytes) {
    const std::size_t maskAt = w++;
    unsigned mask = 0;
    for (std::size_t i = whole; i < bytes; ++i) {
      const auto b = static_cast<unsigned char>(p[i] - (stride != 0 && i >= stride ? p[i - stride] : 0));
      o[w] = b;
      const unsigned nz = b != 0;
      w += nz;
      mask |= nz << (i - whole);
    }
    o[maskAt] = static_cast<unsigned char>(mask);
  }
  // The form never outgrows the room made for it: a header, a mask per group and every byte.
  assert(w <= out.size());
  if (w * 10 > bytes * 9) {
    out.clear();
    return false;
  }
  out.resize(w);
  return true;
}

}  // namespace

bool kdbPageEncode(const char* page, std::size_t bytes, KdbPageBytes& out) {
#ifdef KDB_CODEC_VECTOR
  return kdbCodecEncode(page, bytes, out, kdbCodecHasVector());
#else
  return kdbCodecEncode(page, bytes, out, false);
#endif
}

bool kdbPageEncodePortable(const char* page, std::size_t bytes, KdbPageBytes& out) {
  return kdbCodecEncode(page, bytes, out, false);
}

namespace {

// Decodes the groups of the page from g up to to (a multiple of eight, or the page's length) one
// byte at a time; false when the compact form is malformed.
bool kdbCodecDecodeGroups(const unsigned char* in, std::size_t n, std::size_t& r, unsigned char* p, std::size_t g,
                          std::size_t to, std::size_t stride) {
  for (; g < to; g += 8) {
    if (r >= n) return false;
    const unsigned mask = in[r++];
    const std::size_t end = g + 8 < to ? g + 8 : to;
    if (mask >> (end - g)) return false;
    const auto count = static_cast<std::size_t>(kKdbCodecOnes[mask]);
    if (n - r < count) return false;
    unsigned char d[8] = {};
    for (unsigned bits = mask; bits != 0; bits &= bits - 1) d[std::countr_zero(bits)] = in[r++];
    if (stride >= 8 && end - g == 8 && g >= stride) {
      const std::uint64_t x = kdbCodecAdd(kdbCodecLoad(d), kdbCodecLoad(p + g - stride));
      std::memcpy(p + g, &x, sizeof x);
    } else {
      for (std::size_t i = g; i < end; ++i)
        p[i] = static_cast<unsigned char>(d[i - g] + (stride != 0 && i >= stride ? p[i - stride] : 0));
    }
  }
  return true;
}

#ifdef KDB_CODEC_VECTOR
// For each mask of non-zero bytes, the byte shuffle that puts the bytes given in order at their
// places and zeros elsewhere.
constexpr std::array<std::array<unsigned char, 8>, 256> kKdbCodecExpand = [] {
  std::array<std::array<unsigned char, 8>, 256> t{};
  for (unsigned m = 0; m < 256; ++m) {
    unsigned n = 0;
    for (unsigned k = 0; k < 8; ++k) t[m][k] = m >> k & 1u ? static_cast<unsigned char>(n++) : 0x80;
  }
  return t;
}();

// Whole groups from g up to to with byte shuffles, while eight bytes of the input are left to
// read (the bytes of a group are read as eight of which those past its count are not used), for
// a stride of 0, 4 or at least eight with g >= stride; the place it stopped. With a stride of 4
// a group's second half adds to its own first half: the four bytes before the group go to both
// halves, and the first half's deltas to the second. The place in the input is kept in a local
// while the groups are written: through the reference each group's mask would wait on the store
// of the last group's place.
__attribute__((target("ssse3,popcnt"))) std::size_t kdbCodecDecodeVector(const unsigned char* in, std::size_t n,
                                                                         std::size_t& at, unsigned char* p,
                                                                         std::size_t g, std::size_t to,
                                                                         std::size_t stride) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t r = at;
  while (g + 8 <= to && n - r >= 9) {
    // A run of groups without a non-zero byte, up to sixteen of them found with one look at their
    // masks: each is the bytes a stride earlier.
    if (in[r] == 0 && n - r >= 16 + 9) {
      const __m128i masks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + r));
      const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(masks, zero)));
      const std::size_t run = std::min<std::size_t>(static_cast<std::size_t>(std::countr_one(zeros)), (to - g) / 8);
      const std::size_t end = g + 8 * run;
      if (stride == 0) {
        for (; g < end; g += 8) _mm_storel_epi64(reinterpret_cast<__m128i*>(p + g), zero);
      } else if (stride == 4) {
        std::int32_t before;
        std::memcpy(&before, p + g - 4, sizeof before);
        const __m128i repeat = _mm_set1_epi32(before);
        for (; g < end; g += 8) _mm_storel_epi64(reinterpret_cast<__m128i*>(p + g), repeat);
      } else {
        for (; g < end; g += 8)
          _mm_storel_epi64(reinterpret_cast<__m128i*>(p + g),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + g - stride)));
      }
      r += run;
      continue;
    }
    const unsigned mask = in[r];
    const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + r + 1));
    __m128i d =
        _mm_shuffle_epi8(packed, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKdbCodecExpand[mask].data())));
    if (stride == 4) {
      std::int32_t before;
      std::memcpy(&before, p + g - 4, sizeof before);
      d = _mm_add_epi8(_mm_add_epi8(d, _mm_slli_epi64(d, 32)), _mm_set1_epi32(before));
    } else if (stride != 0) {
      d = _mm_add_epi8(d, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + g - stride)));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + g), d);
    r += 1 + static_cast<std::size_t>(__builtin_popcount(mask));
    g += 8;
  }
  at = r;
  return g;
}
#endif

}  // namespace

bool kdbPageDecode(const char* data, std::size_t n, char* page, std::size_t cap, std::size_t* bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(data);
  if (n < kKdbCodecHeader) return false;
  const std::size_t stride = in[0];
  std::size_t len = 0;
  for (int k = 0; k < 4; ++k) len |= static_cast<std::size_t>(in[1 + k]) << (8 * k);
  if (len > cap) return false;
  auto* p = reinterpret_cast<unsigned char*>(page);
  std::size_t r = kKdbCodecHeader;
  std::size_t g = 0;
#ifdef KDB_CODEC_VECTOR
  if ((stride == 0 || stride == 4 || stride >= 8) && kdbCodecHasVector()) {
    // The groups wholly within the first stride have nothing to add: whole groups as at a stride
    // of 0. Then a group that reaches before the page's start one byte at a time, then whole
    // groups at the stride.
    const std::size_t whole = len / 8 * 8;
    const std::size_t before = std::min(stride / 8 * 8, whole);
    g = kdbCodecDecodeVector(in, n, r, p, 0, before, 0);
    if (g == before) {
      const std::size_t head = std::min((stride + 7) / 8 * 8, whole);
      if (!kdbCodecDecodeGroups(in, n, r, p, g, head, stride)) return false;
      g = kdbCodecDecodeVector(in, n, r, p, head, whole, stride);
    }
    if (r > n) return false;
  }
#endif
  if (!kdbCodecDecodeGroups(in, n, r, p, g, len, stride)) return false;
  if (r != n) return false;
  // A form decodes to no more than the room given and reads exactly its own bytes.
  assert(len <= cap && r == n);
  if (len < cap) std::memset(page + len, 0, cap - len);
  *bytes = len;
  return true;
}

namespace {

constexpr std::uint64_t kKdbSumMul = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kKdbSumMul2 = 0xC2B2AE3D27D4EB4Full;

std::uint64_t kdbSumRound(std::uint64_t h, std::uint64_t v) {
  return std::rotl(h ^ (v * kKdbSumMul2), 31) * kKdbSumMul;
}

}  // namespace

std::uint64_t kdbPageDigestTerm(std::uint64_t ident, int id, std::int64_t sum) {
  std::uint64_t h =
      kdbSumRound(0x510E527FADE682D1ull ^ ident, static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)));
  h = kdbSumRound(h, static_cast<std::uint64_t>(sum));
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return h;
}

std::int64_t kdbPageSum(int id, int cap, int owner, int tag, int flag, const void* data, std::size_t n,
                        std::uint64_t ident) {
  const auto word = [](int lo, int hi) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(lo)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(hi)) << 32;
  };
  std::uint64_t h = 0x6A09E667F3BCC909ull ^ (static_cast<std::uint64_t>(n) * kKdbSumMul);
  h = kdbSumRound(h, word(id, cap));
  h = kdbSumRound(h, word(owner, tag));
  h = kdbSumRound(h, word(flag, 0));
  if (ident != 0) h = kdbSumRound(h, ident);
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  if (p && n >= 32) {
    // Four lanes side by side, joined at the end.
    std::uint64_t a = h, b = h ^ kKdbSumMul, c = h ^ kKdbSumMul2, e = ~h;
    for (; i + 32 <= n; i += 32) {
      a = kdbSumRound(a, kdbCodecLoad(p + i));
      b = kdbSumRound(b, kdbCodecLoad(p + i + 8));
      c = kdbSumRound(c, kdbCodecLoad(p + i + 16));
      e = kdbSumRound(e, kdbCodecLoad(p + i + 24));
    }
    h = a ^ std::rotl(b, 17) ^ std::rotl(c, 29) ^ std::rotl(e, 43);
  }
  for (; p && i + 8 <= n; i += 8) h = kdbSumRound(h, kdbCodecLoad(p + i));
  if (p && i < n) {
    unsigned char tail[8] = {};
    std::memcpy(tail, p + i, n - i);
    h = kdbSumRound(h, kdbCodecLoad(tail) ^ (static_cast<std::uint64_t>(n - i) << 56));
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return static_cast<std::int64_t>(h);
}
