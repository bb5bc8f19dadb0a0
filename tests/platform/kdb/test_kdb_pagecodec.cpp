// Pages of the page cache are stored in a compact form when that saves bytes; pages stored as they
// are (every database written before the compact form) read as before.
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/kdb/src/kdb_internal.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

// The encoder as it was first written (one group of eight bytes at a time): every encoder must
// give its bytes, which stored databases hold.
namespace pagecodec_reference {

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

// The eight bytes at g less the bytes a stride earlier (g + 8 <= bytes).
std::uint64_t kdbCodecDelta(const unsigned char* p, std::size_t g, std::size_t s) {
  const std::uint64_t x = kdbCodecLoad(p + g);
  if (s == 0) return x;
  if (g >= s) return kdbCodecSub(x, kdbCodecLoad(p + g - s));
  unsigned char d[8];
  for (std::size_t k = 0; k < 8; ++k) d[k] = static_cast<unsigned char>(p[g + k] - (g + k >= s ? p[g + k - s] : 0));
  return kdbCodecLoad(d);
}

bool referenceEncode(const char* page, std::size_t bytes, std::vector<char>& out) {
  out.clear();
  if (bytes < 64 || bytes > 0x7fffffffu) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(page);
  const std::size_t sample = bytes > kKdbCodecSample ? kKdbCodecSample : bytes / 8 * 8;
  const std::size_t from = (bytes - sample) / 2 / 8 * 8;
  std::size_t stride = 0, best = 0;
  for (unsigned char s : kKdbCodecStrides) {
    std::size_t zeros = 0;
    for (std::size_t g = from; g < from + sample; g += 8)
      zeros += 8 - static_cast<std::size_t>(std::popcount(kdbCodecNonZero(kdbCodecDelta(p, g, s))));
    if (zeros > best) {
      best = zeros;
      stride = s;
    }
  }
  // Worth storing compact only when at least two fifths of the bytes become zero.
  if (best * 5 < sample * 2) return false;
  out.resize(kKdbCodecHeader + bytes + (bytes + 7) / 8 + 8);
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  o[0] = static_cast<unsigned char>(stride);
  for (int k = 0; k < 4; ++k) o[1 + k] = static_cast<unsigned char>((bytes >> (8 * k)) & 0xffu);
  std::size_t w = kKdbCodecHeader;
  const std::size_t whole = bytes / 8 * 8;
  for (std::size_t g = 0; g < whole; g += 8) {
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
  if (w * 10 > bytes * 9) {
    out.clear();
    return false;
  }
  out.resize(w);
  return true;
}
}  // namespace pagecodec_reference

namespace {

// Index entries: ascending ids with the record reference of each (page, offset).
std::vector<char> pagecodecIndexPage(std::size_t bytes) {
  std::vector<char> p(bytes, 0);
  for (std::size_t i = 0; i + 12 <= bytes; i += 12) {
    const auto k = static_cast<std::int32_t>(i / 12);
    const std::int32_t e[3] = {7000 + k, 12 + k / 2000, 8 + 64 * (k % 2000)};
    std::memcpy(p.data() + i, e, sizeof e);
  }
  return p;
}

// Node-like records of 64 bytes: a header, an id and coordinates.
std::vector<char> pagecodecRecordPage(std::size_t bytes) {
  std::vector<char> p(bytes, 0);
  for (std::size_t i = 0; i + 64 <= bytes; i += 64) {
    const auto k = static_cast<std::int32_t>(i / 64);
    const std::int32_t head[3] = {56, 3, 1000 + k};
    const double xy[2] = {0.1 * (k % 1001), 0.1 * (k / 1001)};
    std::memcpy(p.data() + i, head, sizeof head);
    std::memcpy(p.data() + i + 16, xy, sizeof xy);
    p[i + 52] = 1;
  }
  return p;
}

std::vector<char> pagecodecPlain(const KdbPageBytes& b) { return std::vector<char>(b.begin(), b.end()); }

std::vector<char> pagecodecRandomPage(std::size_t bytes) {
  std::vector<char> p(bytes);
  std::mt19937 g(17);
  for (char& c : p) c = static_cast<char>(g() & 0xff);
  return p;
}

std::vector<char> pagecodecSparsePage(std::size_t bytes) {
  std::vector<char> p(bytes, 0);
  for (std::size_t i = 0; i < bytes; i += 37) p[i] = static_cast<char>(i * 13 + 1);
  return p;
}

// Records of `period` bytes: a few fields that change from record to record among bytes that
// repeat, so that the period is the stride that leaves the most zeros.
std::vector<char> pagecodecPeriodicPage(std::size_t bytes, std::size_t period, unsigned seed) {
  std::vector<char> p(bytes);
  std::mt19937 g(seed);
  std::vector<char> record(period);
  for (char& c : record) c = static_cast<char>(g() & 0xff);
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::size_t k = i % period;
    p[i] = record[k];
    if (k < 4) p[i] = static_cast<char>(record[k] + static_cast<char>((i / period) >> (8 * k)));
    if (k == period / 2 && g() % 3 == 0) p[i] = static_cast<char>(g() & 0xff);
  }
  return p;
}

}  // namespace

TEST(KdbPageCodec, EncodersGiveTheReferenceBytes) {
  struct Case {
    std::string name;
    std::vector<char> page;
  };
  std::vector<Case> cases;
  const std::size_t lengths[] = {64, 65, 71, 100, 127, 128, 129, 255, 263, 300, 1000, 4093, 4096, 65536 + 5};
  const std::size_t periods[] = {4, 8, 12, 16, 20, 24, 32, 40, 48, 56, 64, 72, 80, 96, 112, 128, 6, 200};
  unsigned seed = 1;
  for (std::size_t n : lengths)
    for (std::size_t period : periods)
      cases.push_back({"period " + std::to_string(period) + ", " + std::to_string(n) + " bytes",
                       pagecodecPeriodicPage(n, period, seed++)});
  for (std::size_t n : lengths) {
    cases.push_back({"zeros, " + std::to_string(n), std::vector<char>(n, 0)});
    cases.push_back({"random, " + std::to_string(n), pagecodecRandomPage(n)});
    cases.push_back({"sparse, " + std::to_string(n), pagecodecSparsePage(n)});
    cases.push_back({"index entries, " + std::to_string(n), pagecodecIndexPage(n)});
    cases.push_back({"records, " + std::to_string(n), pagecodecRecordPage(n)});
  }
  // A four-byte pattern in runs of 1000 bytes, each run's bytes one above the last: at a stride of
  // 4 whole runs of groups repeat the four bytes before them.
  for (std::size_t n : {std::size_t{4096}, std::size_t{65536 + 5}}) {
    std::vector<char> runs(n);
    for (std::size_t i = 0; i < n; ++i) runs[i] = static_cast<char>("\x11\x22\x33\x44"[i % 4] + i / 1000);
    cases.push_back({"four-byte runs, " + std::to_string(n), runs});
  }
  // A page whose middle (the sample) repeats while the rest does not: chosen for the compact form,
  // then stored as it is; and the other way round.
  std::vector<char> middle = pagecodecRandomPage(8192);
  std::fill(middle.begin() + 3000, middle.begin() + 5000, '\0');
  cases.push_back({"repeating middle only", middle});
  std::vector<char> outside = pagecodecPeriodicPage(8192, 24, 99);
  const std::vector<char> noise = pagecodecRandomPage(1024);
  std::copy(noise.begin(), noise.end(), outside.begin() + 3584);
  cases.push_back({"random middle only", outside});
  // Every byte value in every position of a group, at a stride of 8 (the delta is the value).
  std::vector<char> masks(8 * 256 * 2);
  for (std::size_t m = 0; m < 256; ++m)
    for (std::size_t k = 0; k < 8; ++k) masks[8 * 256 + 8 * m + k] = static_cast<char>(m >> k & 1u ? 0x80 + k : 0);
  cases.push_back({"every mask", masks});

  std::size_t compact = 0;
  std::set<int> strides;
  for (const Case& c : cases) {
    // The page behind bytes that are not zero: an encoder reading before the page's start shows.
    std::vector<char> guarded(256, '\x5a');
    guarded.insert(guarded.end(), c.page.begin(), c.page.end());
    const char* page = guarded.data() + 256;
    std::vector<char> want;
    KdbPageBytes got, portable;
    const bool wantCompact = pagecodec_reference::referenceEncode(c.page.data(), c.page.size(), want);
    EXPECT_EQ(kdbPageEncode(page, c.page.size(), got), wantCompact) << c.name;
    EXPECT_EQ(pagecodecPlain(got), want) << c.name;
    EXPECT_EQ(kdbPageEncodePortable(page, c.page.size(), portable), wantCompact) << c.name;
    EXPECT_EQ(pagecodecPlain(portable), want) << c.name;
    if (!wantCompact) continue;
    ++compact;
    strides.insert(static_cast<unsigned char>(got[0]));
    if (c.name.rfind("four-byte runs", 0) == 0) {
      EXPECT_EQ(got[0], 4) << c.name;
    }
    std::vector<char> back(c.page.size());
    std::size_t bytes = 0;
    ASSERT_TRUE(kdbPageDecode(got.data(), got.size(), back.data(), back.size(), &bytes)) << c.name;
    EXPECT_EQ(back, c.page) << c.name;
  }
  // Both outcomes are covered, and every candidate stride is chosen somewhere.
  EXPECT_GT(compact, cases.size() / 2);
  EXPECT_LT(compact, cases.size());
  EXPECT_EQ(strides.size(), std::size(pagecodec_reference::kKdbCodecStrides));
}

// One buffer takes the forms of seeded pages of many lengths, up to a megabyte, one after the
// other, as a commit's encoder does: each form is the reference encoder's bytes whatever the
// buffer held before, and decodes to the page.
TEST(KdbPageCodec, OneBufferEncodesSeededPagesOfManyLengths) {
  const std::size_t periods[] = {4, 8, 12, 16, 24, 32, 40, 64, 96, 128, 6, 200};
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 g(seed);
    std::vector<std::size_t> lengths;
    for (int k = 0; k < 6; ++k) lengths.push_back(512 * 1024 + g() % (512 * 1024 + 1));
    for (int k = 0; k < 24; ++k) {
      const auto power = static_cast<std::size_t>(std::exp2(g() % 18));
      lengths.push_back(64 + power + g() % 4096);
    }
    std::shuffle(lengths.begin(), lengths.end(), g);
    KdbPageBytes vec, portable;
    std::size_t compact = 0;
    for (std::size_t n : lengths) {
      const auto period = periods[g() % std::size(periods)];
      std::vector<char> page = pagecodecPeriodicPage(n, period, g());
      // Some pages with stretches of noise, some wholly noise: stored as they are.
      const unsigned kind = g() % 4;
      if (kind == 1)
        for (std::size_t i = g() % n, end = std::min(n, i + g() % (n / 4 + 1)); i < end; ++i)
          page[i] = static_cast<char>(g() & 0xff);
      if (kind == 2)
        for (char& c : page) c = static_cast<char>(g() & 0xff);
      const std::string what =
          "seed " + std::to_string(seed) + ", " + std::to_string(n) + " bytes, kind " + std::to_string(kind);
      std::vector<char> want;
      const bool wantCompact = pagecodec_reference::referenceEncode(page.data(), n, want);
      ASSERT_EQ(kdbPageEncode(page.data(), n, vec), wantCompact) << what;
      ASSERT_EQ(pagecodecPlain(vec), want) << what;
      ASSERT_EQ(kdbPageEncodePortable(page.data(), n, portable), wantCompact) << what;
      ASSERT_EQ(pagecodecPlain(portable), want) << what;
      if (!wantCompact) continue;
      ++compact;
      std::vector<char> back(n + 8, '\x33');
      std::size_t bytes = 0;
      ASSERT_TRUE(kdbPageDecode(vec.data(), vec.size(), back.data(), back.size(), &bytes)) << what;
      ASSERT_EQ(bytes, n) << what;
      back.resize(n);
      ASSERT_EQ(back, page) << what;
    }
    EXPECT_GT(compact, lengths.size() / 3) << seed;
    EXPECT_LT(compact, lengths.size()) << seed;
  }
}

TEST(KdbPageCodec, CompactFormGivesBackEveryByte) {
  struct Case {
    const char* name;
    std::vector<char> page;
    bool compact;  // expected to be stored compact
  };
  const Case cases[] = {
      {"zeros", std::vector<char>(4096, 0), true},
      {"zeros, odd length", std::vector<char>(4093, 0), true},
      {"index entries", pagecodecIndexPage(4096), true},
      {"index entries, short page", pagecodecIndexPage(100), true},
      {"records", pagecodecRecordPage(131072), true},
      {"records, odd length", pagecodecRecordPage(131072 - 3), true},
      {"sparse bytes", pagecodecSparsePage(65), true},
      {"random bytes", pagecodecRandomPage(4096), false},
      {"too short to matter", std::vector<char>(63, 0), false},
  };
  for (const Case& c : cases) {
    KdbPageBytes out;
    const bool compact = kdbPageEncode(c.page.data(), c.page.size(), out);
    EXPECT_EQ(compact, c.compact) << c.name;
    if (!compact) {
      EXPECT_TRUE(out.empty()) << c.name;
      continue;
    }
    EXPECT_LT(out.size() * 10, c.page.size() * 9) << c.name;
    // Decoded into a larger buffer full of other bytes: the page, then zeros.
    std::vector<char> back(c.page.size() + 40, '\x77');
    std::size_t bytes = 0;
    ASSERT_TRUE(kdbPageDecode(out.data(), out.size(), back.data(), back.size(), &bytes)) << c.name;
    EXPECT_EQ(bytes, c.page.size()) << c.name;
    EXPECT_EQ(std::memcmp(back.data(), c.page.data(), c.page.size()), 0) << c.name;
    EXPECT_EQ(std::vector<char>(back.begin() + static_cast<long>(c.page.size()), back.end()), std::vector<char>(40, 0))
        << c.name;
  }
}

// Pages of a repeated record where single records change here and there, so that the groups that
// repeat the bytes a stride earlier come in runs of every length from one to past sixteen, at
// each stride the encoder picks (0 for a page of zeros with changed bytes, 4, 8, 12 and longer),
// ending at the page's end and short of it: each decodes to the page, and cut short anywhere in
// its last bytes it is refused.
TEST(KdbPageCodec, RunsOfRepeatedGroupsOfEveryLengthDecodeToThePage) {
  const std::size_t periods[] = {1, 4, 8, 12, 16, 24, 64, 96};
  for (unsigned seed : {11u, 12u, 13u}) {
    std::mt19937 g(seed);
    for (std::size_t period : periods) {
      const std::size_t n = 2048 + g() % 6000;
      std::vector<char> page(n);
      std::vector<char> record(period);
      for (char& c : record) c = period == 1 ? 0 : static_cast<char>(g() & 0xff);
      for (std::size_t i = 0; i < n; ++i) page[i] = record[i % period];
      // Changed bytes with gaps of 0 to 40 groups between them.
      for (std::size_t i = g() % 64; i < n; i += 1 + g() % 41 * 8 + g() % 8) page[i] = static_cast<char>(g() | 1);
      const std::string what =
          "seed " + std::to_string(seed) + ", period " + std::to_string(period) + ", " + std::to_string(n) + " bytes";
      KdbPageBytes out;
      std::vector<char> want;
      ASSERT_EQ(kdbPageEncode(page.data(), n, out), pagecodec_reference::referenceEncode(page.data(), n, want)) << what;
      if (out.empty()) continue;
      std::vector<char> back(n + 16, '\x55');
      std::size_t bytes = 0;
      ASSERT_TRUE(kdbPageDecode(out.data(), out.size(), back.data(), back.size(), &bytes)) << what;
      ASSERT_EQ(bytes, n) << what;
      EXPECT_EQ(std::vector<char>(back.begin(), back.begin() + static_cast<long>(n)), page) << what;
      for (std::size_t cut = 1; cut <= 40 && cut < out.size(); ++cut)
        EXPECT_FALSE(kdbPageDecode(out.data(), out.size() - cut, back.data(), back.size(), &bytes))
            << what << ", cut " << cut;
    }
  }
}

TEST(KdbPageCodec, MalformedCompactFormsAreRefused) {
  const std::vector<char> page = pagecodecIndexPage(4096);
  KdbPageBytes out;
  ASSERT_TRUE(kdbPageEncode(page.data(), page.size(), out));
  std::vector<char> back(4096);
  std::size_t bytes = 0;
  // Cut short, with a byte too many, longer than the buffer, a mask naming bytes past the end.
  EXPECT_FALSE(kdbPageDecode(out.data(), out.size() - 1, back.data(), back.size(), &bytes));
  KdbPageBytes longer = out;
  longer.push_back(1);
  EXPECT_FALSE(kdbPageDecode(longer.data(), longer.size(), back.data(), back.size(), &bytes));
  EXPECT_FALSE(kdbPageDecode(out.data(), out.size(), back.data(), 4095, &bytes));
  EXPECT_FALSE(kdbPageDecode(out.data(), 4, back.data(), back.size(), &bytes));
  // Cut off in the middle, where whole groups are decoded many at a time.
  EXPECT_FALSE(kdbPageDecode(out.data(), out.size() / 2, back.data(), back.size(), &bytes));
  const std::vector<char> records = pagecodecRecordPage(65536);
  ASSERT_TRUE(kdbPageEncode(records.data(), records.size(), out));
  std::vector<char> large(65536);
  EXPECT_FALSE(kdbPageDecode(out.data(), out.size() / 2, large.data(), large.size(), &bytes));
  EXPECT_FALSE(kdbPageDecode(out.data(), out.size() - 9, large.data(), large.size(), &bytes));
  ASSERT_TRUE(kdbPageDecode(out.data(), out.size(), large.data(), large.size(), &bytes));
  EXPECT_EQ(large, records);
  const char tail[] = {0, 3, 0, 0, 0, '\x0f', 1, 2, 3, 4};  // a 3-byte page whose mask names 4 bytes
  EXPECT_FALSE(kdbPageDecode(tail, sizeof tail, back.data(), back.size(), &bytes));
}

TEST_F(KdbTest, CompactPagesAreSmallerOnDiskAndReadTheSame) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  const std::vector<std::vector<char>> pages = {pagecodecRecordPage(131072), pagecodecIndexPage(4096),
                                                pagecodecRandomPage(4096)};
  std::vector<int> ids;
  for (const auto& page : pages) {
    int id = 0;
    char* a = nullptr;
    ASSERT_EQ(cf->allocPage(&id, static_cast<int>(page.size()), 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
    std::memcpy(a, page.data(), page.size());
    ids.push_back(id);
  }
  // A page holding less than its capacity keeps its length.
  ASSERT_EQ(cf->setPageCurrentSize(ids[1], 4000), kdfOk);
  ASSERT_TRUE(db->commit().isOk());
  db->close();

  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &s), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(s, "SELECT cap, length(data) FROM _kdb_page WHERE id=?1", -1, &q, nullptr), SQLITE_OK);
  const int caps[] = {-131072, -4096, 4096};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    sqlite3_bind_int(q, 1, ids[i]);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), caps[i]) << i;
    const int stored = sqlite3_column_int(q, 1);
    if (caps[i] < 0)
      EXPECT_LT(stored, static_cast<int>(pages[i].size()) / 2) << i;
    else
      EXPECT_EQ(stored, static_cast<int>(pages[i].size())) << i;
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  sqlite3_close(s);

  reopen();
  cf = db->getWriteFile()->getCacheFile();
  const std::size_t lengths[] = {131072, 4000, 4096};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    char* r = nullptr;
    ASSERT_EQ(cf->addrForRead(ids[i], &r, 0), kdfOk);
    int cur = 0;
    ASSERT_EQ(cf->getPageCurrentSize(ids[i], &cur), kdfOk);
    EXPECT_EQ(cur, static_cast<int>(lengths[i])) << i;
    EXPECT_EQ(std::memcmp(r, pages[i].data(), lengths[i]), 0) << i;
    for (std::size_t k = lengths[i]; k < pages[i].size(); ++k) ASSERT_EQ(r[k], 0) << i << " " << k;
  }
}

TEST_F(KdbTest, PagesStoredAsTheyAreReadAsBefore) {
  // Rows as every database written before the compact form holds them: the capacity, then the
  // page's bytes up to its length.
  db->close();
  const std::vector<char> page = pagecodecIndexPage(4096);
  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &s), SQLITE_OK);
  const int rows[][2] = {{901, 4096}, {902, 8192}};  // id, capacity (the second longer than its bytes)
  for (const auto& row : rows) ASSERT_TRUE(kdbPageRowStore(s, row[0], row[1], 108, 999, 0, page.data(), page.size()));
  sqlite3_close(s);

  reopen();
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  for (const auto& row : rows) {
    char* r = nullptr;
    ASSERT_EQ(cf->addrForRead(row[0], &r, 0), kdfOk);
    int cur = 0;
    ASSERT_EQ(cf->getPageCurrentSize(row[0], &cur), kdfOk);
    EXPECT_EQ(cur, 4096);
    EXPECT_EQ(std::memcmp(r, page.data(), page.size()), 0);
    for (int k = 4096; k < row[1]; ++k) ASSERT_EQ(r[k], 0) << k;
  }
  // Written again, they are stored compact and still read the same.
  char* w = nullptr;
  ASSERT_EQ(cf->addrForWrite(901, &w), kdfOk);
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  cf = db->getWriteFile()->getCacheFile();
  char* r = nullptr;
  ASSERT_EQ(cf->addrForRead(901, &r, 0), kdfOk);
  EXPECT_EQ(std::memcmp(r, page.data(), page.size()), 0);
}
