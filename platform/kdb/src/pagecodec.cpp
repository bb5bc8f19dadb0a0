// Compact form of a stored page: the bytes less the bytes one stride earlier (byte-wise, modulo
// 256), then each group of eight bytes as a mask of its non-zero bytes followed by those bytes.
// Records and index entries of one kind lie at a fixed distance, so most of their bytes repeat
// and become zero; the stride is the one of a few candidates that leaves the most zero bytes in
// a sample of the page (0: the bytes themselves).
#include <cstring>

#include "platform/kdb/src/kdb_internal.h"

namespace {

constexpr unsigned char kKdbCodecStrides[] = {0, 4, 8, 12, 16, 20, 24, 32, 40, 48, 56, 64, 72, 80, 96, 112, 128};
constexpr std::size_t kKdbCodecSample = 512;
constexpr std::size_t kKdbCodecHeader = 5;  // stride, then the page's length (4 bytes, little-endian)

// Zero bytes left in [from, to) of `p` by the stride `s`.
std::size_t kdbCodecZeros(const unsigned char* p, std::size_t from, std::size_t to, std::size_t s) {
  std::size_t zeros = 0;
  for (std::size_t i = from; i < to; ++i)
    zeros += static_cast<unsigned char>(p[i] - (s != 0 && i >= s ? p[i - s] : 0)) == 0;
  return zeros;
}

}  // namespace

bool kdbPageEncode(const char* page, std::size_t bytes, std::vector<char>& out) {
  out.clear();
  if (bytes < 64 || bytes > 0x7fffffffu) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(page);
  const std::size_t from = bytes > kKdbCodecSample ? (bytes - kKdbCodecSample) / 2 : 0;
  const std::size_t to = from + (bytes > kKdbCodecSample ? kKdbCodecSample : bytes);
  std::size_t stride = 0, best = 0;
  for (unsigned char s : kKdbCodecStrides) {
    const std::size_t z = kdbCodecZeros(p, from, to, s);
    if (z > best) {
      best = z;
      stride = s;
    }
  }
  // Worth storing compact only when at least a fifth of the bytes is saved.
  if (best * 5 < (to - from) * 2) return false;
  out.resize(kKdbCodecHeader + bytes + (bytes + 7) / 8);
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  o[0] = static_cast<unsigned char>(stride);
  for (int k = 0; k < 4; ++k) o[1 + k] = static_cast<unsigned char>((bytes >> (8 * k)) & 0xffu);
  std::size_t w = kKdbCodecHeader;
  for (std::size_t g = 0; g < bytes; g += 8) {
    const std::size_t end = g + 8 < bytes ? g + 8 : bytes;
    const std::size_t maskAt = w++;
    unsigned mask = 0;
    for (std::size_t i = g; i < end; ++i) {
      const auto d = static_cast<unsigned char>(p[i] - (stride != 0 && i >= stride ? p[i - stride] : 0));
      o[w] = d;
      const unsigned nz = d != 0;
      w += nz;
      mask |= nz << (i - g);
    }
    o[maskAt] = static_cast<unsigned char>(mask);
  }
  if (w * 10 > bytes * 9) {
    out.clear();
    return false;
  }
  out.resize(w);
  return true;
}

bool kdbPageDecode(const char* data, std::size_t n, char* page, std::size_t cap, std::size_t* bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(data);
  if (n < kKdbCodecHeader) return false;
  const std::size_t stride = in[0];
  std::size_t len = 0;
  for (int k = 0; k < 4; ++k) len |= static_cast<std::size_t>(in[1 + k]) << (8 * k);
  if (len > cap) return false;
  auto* p = reinterpret_cast<unsigned char*>(page);
  std::size_t r = kKdbCodecHeader;
  for (std::size_t g = 0; g < len; g += 8) {
    if (r >= n) return false;
    const unsigned mask = in[r++];
    const std::size_t end = g + 8 < len ? g + 8 : len;
    if (mask >> (end - g)) return false;
    for (std::size_t i = g; i < end; ++i) {
      unsigned char d = 0;
      if (mask >> (i - g) & 1u) {
        if (r >= n) return false;
        d = in[r++];
      }
      p[i] = static_cast<unsigned char>(d + (stride != 0 && i >= stride ? p[i - stride] : 0));
    }
  }
  if (r != n) return false;
  if (len < cap) std::memset(page + len, 0, cap - len);
  *bytes = len;
  return true;
}
