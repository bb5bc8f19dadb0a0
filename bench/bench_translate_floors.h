// The floors of bench_translate: the least work that gives what the translator gives for a plate
// deck's nodes and elements.
//   floorReadWork   reads the deck in 1 MiB blocks, parses every 16-column field of its first four
//                   with std::from_chars and inserts the nodes (id and coordinates, held in single
//                   precision as the translator holds them) and the elements (id, type, four
//                   nodes) into plain SQLite tables, with prepared statements in one transaction.
//   floorWriteWork  reads those rows back and writes the node and element cards the translator
//                   writes for them, byte for byte: the nodes numbered 1, 2, 3 ... in the order of
//                   the elements that use them, GNODE and GCOORD in that order, then GELMNT1 and
//                   GELREF1 of every element; every number written from its digits by the FEM
//                   stream's own field writer, in its "%16.8e" with three-digit exponents, in
//                   1 MiB writes.
#pragma once

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "trans/krv7zep/stream/zepstream.h"

namespace floors {

// Bytes of one read of the deck and one write of the file.
constexpr std::size_t kFloorBlock = std::size_t{1} << 20;

inline bool sqlOk(int rc) { return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW; }

// The number in a field's 16 columns (fewer at the end of its line): leading blanks skipped, a
// 'D' exponent read as an 'E' one, a leading '+' read; 0 where no number starts.
inline double floorFieldValue(const char* p, std::size_t n) {
  while (n > 0 && *p == ' ') ++p, --n;
  if (n > 0 && *p == '+') ++p, --n;
  double v = 0;
  const char* d = static_cast<const char*>(std::memchr(p, 'D', n));
  if (!d) d = static_cast<const char*>(std::memchr(p, 'd', n));
  if (d) {
    char text[16];
    std::memcpy(text, p, n);
    text[d - p] = 'E';
    (void)std::from_chars(text, text + n, v);
  } else {
    (void)std::from_chars(p, p + n, v);
  }
  return v;
}

// The rows of the plate deck `deck` in the SQLite database `dbPath` (made new); false when a step
// failed.
inline bool floorReadWork(const std::string& deck, const std::string& dbPath) {
  sqlite3* db = nullptr;
  // One thread uses the connection: it takes no locks.
  bool ok = sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK;
  ok = ok && sqlOk(sqlite3_exec(db,
                                "CREATE TABLE node(id INTEGER PRIMARY KEY, x REAL, y REAL, z REAL);"
                                "CREATE TABLE element(id INTEGER PRIMARY KEY, type INTEGER, n1 INTEGER, "
                                "n2 INTEGER, n3 INTEGER, n4 INTEGER);"
                                "BEGIN",
                                nullptr, nullptr, nullptr));
  sqlite3_stmt *node = nullptr, *elem = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO node VALUES(?1,?2,?3,?4)", -1, &node, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO element VALUES(?1,?2,?3,?4,?5,?6)", -1, &elem, nullptr) == SQLITE_OK;
  const int fd = ok ? ::open(deck.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  ok = ok && fd >= 0;
  enum Kind { kOther, kCoord, kElement } kind = kOther;
  double v[12];
  int nv = 0;
  auto finish = [&]() {
    if (kind == kCoord) {
      sqlite3_bind_int64(node, 1, static_cast<sqlite3_int64>(v[0]));
      for (int i = 1; i < 4; ++i) sqlite3_bind_double(node, i + 1, static_cast<float>(i < nv ? v[i] : 0.0));
      ok = sqlOk(sqlite3_step(node)) && ok;
      sqlite3_reset(node);
    } else if (kind == kElement) {
      for (int i = nv; i < 8; ++i) v[i] = 0;
      sqlite3_bind_int64(elem, 1, static_cast<sqlite3_int64>(v[0]));
      sqlite3_bind_int64(elem, 2, static_cast<sqlite3_int64>(v[2]));
      for (int i = 0; i < 4; ++i) sqlite3_bind_int64(elem, i + 3, static_cast<sqlite3_int64>(v[4 + i]));
      ok = sqlOk(sqlite3_step(elem)) && ok;
      sqlite3_reset(elem);
    }
  };
  auto line = [&](const char* p, std::size_t len) {
    while (len > 0 && (p[len - 1] == '\n' || p[len - 1] == '\r')) --len;
    if (len == 0 || p[0] != ' ') {
      finish();
      const std::size_t k = len < 8 ? len : 8;
      auto is = [&](const char* word) {
        const std::size_t w = std::strlen(word);
        if (k < w || std::memcmp(p, word, w) != 0) return false;
        for (std::size_t i = w; i < k; ++i)
          if (p[i] != ' ') return false;
        return true;
      };
      kind = is("GCOORD") ? kCoord : is("GELMNT1") ? kElement : kOther;
      nv = 0;
    }
    for (std::size_t i = 0, at = 8; i < 4 && nv < 12; ++i, at += 16)
      v[nv++] = at < len ? floorFieldValue(p + at, len - at < 16 ? len - at : 16) : 0.0;
  };
  std::vector<char> buf(kFloorBlock + 256);
  std::size_t have = 0;
  while (ok) {
    const ssize_t n = ::read(fd, buf.data() + have, buf.size() - have);
    if (n < 0) {
      ok = false;
      break;
    }
    const std::size_t end = have + static_cast<std::size_t>(n);
    std::size_t at = 0;
    while (at < end) {
      const char* nl = static_cast<const char*>(std::memchr(buf.data() + at, '\n', end - at));
      if (!nl) break;
      const std::size_t eol = static_cast<std::size_t>(nl - buf.data()) + 1;
      line(buf.data() + at, eol - at);
      at = eol;
    }
    if (n == 0) {
      if (at < end) line(buf.data() + at, end - at);
      break;
    }
    // The part line waits for the rest of it; a line longer than the room is read in pieces.
    have = end - at;
    if (have >= buf.size() / 2) {
      line(buf.data() + at, have);
      have = 0;
    } else {
      std::memmove(buf.data(), buf.data() + at, have);
    }
  }
  finish();
  if (fd >= 0) ::close(fd);
  sqlite3_finalize(node);
  sqlite3_finalize(elem);
  ok = ok && sqlOk(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
  sqlite3_close(db);
  return ok;
}

// ----- writing

// The 16 columns of "%16.8e" with an exponent of at least three digits, written from the
// value's digits as the FEM stream writes them: whole numbers below 10^9 from their decimal digits,
// values a float holds exactly from exact integer arithmetic, others from std::to_chars. The
// floor takes the stream's own field writer, the fastest of these conversions known here, so that
// it bounds the rest of the work.
inline char* floorField(char* out, double v) { return out + zepstream::formatReal(v, out); }

// A card of a keyword and its fields, four to a line.
inline char* floorCard(char* out, const char* keyword, std::initializer_list<double> values) {
  std::memset(out, ' ', 8);
  std::memcpy(out, keyword, std::strlen(keyword));
  out += 8;
  int i = 0;
  for (double v : values) {
    if (i > 0 && i % 4 == 0) {
      *out++ = '\n';
      std::memset(out, ' ', 8);
      out += 8;
    }
    out = floorField(out, v);
    ++i;
  }
  *out++ = '\n';
  return out;
}

// Bytes gathered and written in blocks of kFloorBlock.
struct FloorOut {
  int fd = -1;
  bool ok = true;
  std::vector<char> buf = std::vector<char>(kFloorBlock);
  std::size_t used = 0;
  void flush() {
    for (std::size_t at = 0; at < used && ok;) {
      const ssize_t n = ::write(fd, buf.data() + at, used - at);
      if (n <= 0)
        ok = false;
      else
        at += static_cast<std::size_t>(n);
    }
    used = 0;
  }
  // Room for one card's bytes (at most 512).
  char* room() {
    if (used + 512 > buf.size()) flush();
    return buf.data() + used;
  }
  void put(const char* end) { used = static_cast<std::size_t>(end - buf.data()); }
};

// The node and element cards of the rows of `dbPath` (as floorReadWork made them) in the file
// `fem`; false when a step failed.
inline bool floorWriteWork(const std::string& dbPath, const std::string& fem) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
  struct Node {
    std::int32_t id;
    float xyz[3];
  };
  std::vector<Node> nodes;
  std::vector<std::int32_t> elements;  // id, type and four nodes' indexes (-1: none) each
  sqlite3_stmt* st = nullptr;
  // The rows' counts first: the arrays take their room once.
  auto rows = [&](const char* sql) -> std::size_t {
    sqlite3_stmt* c = nullptr;
    sqlite3_int64 n = 0;
    if (ok && sqlite3_prepare_v2(db, sql, -1, &c, nullptr) == SQLITE_OK && sqlite3_step(c) == SQLITE_ROW)
      n = sqlite3_column_int64(c, 0);
    sqlite3_finalize(c);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  };
  nodes.reserve(rows("SELECT count(*) FROM node"));
  elements.reserve(6 * rows("SELECT count(*) FROM element"));
  ok = ok && sqlite3_prepare_v2(db, "SELECT id,x,y,z FROM node ORDER BY id", -1, &st, nullptr) == SQLITE_OK;
  int rc = SQLITE_DONE;
  while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW)
    nodes.push_back(
        {sqlite3_column_int(st, 0),
         {static_cast<float>(sqlite3_column_double(st, 1)), static_cast<float>(sqlite3_column_double(st, 2)),
          static_cast<float>(sqlite3_column_double(st, 3))}});
  ok = ok && rc == SQLITE_DONE;
  sqlite3_finalize(st);
  st = nullptr;
  // A node id's index: straight where the ids run 1, 2, 3 ..., else by a binary search.
  auto indexOf = [&](std::int32_t id) -> std::int32_t {
    if (id >= 1 && static_cast<std::size_t>(id) <= nodes.size() && nodes[static_cast<std::size_t>(id - 1)].id == id)
      return id - 1;
    auto it = std::lower_bound(nodes.begin(), nodes.end(), id, [](const Node& n, std::int32_t k) { return n.id < k; });
    return it != nodes.end() && it->id == id ? static_cast<std::int32_t>(it - nodes.begin()) : -1;
  };
  // The nodes' numbers in the order of the elements that use them.
  std::vector<std::int32_t> number(nodes.size(), 0);
  std::vector<std::int32_t> order;
  order.reserve(nodes.size());
  ok = ok &&
       sqlite3_prepare_v2(db, "SELECT id,type,n1,n2,n3,n4 FROM element ORDER BY id", -1, &st, nullptr) == SQLITE_OK;
  while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    elements.push_back(sqlite3_column_int(st, 0));
    elements.push_back(sqlite3_column_int(st, 1));
    for (int i = 2; i < 6; ++i) {
      const std::int32_t id = sqlite3_column_int(st, i);
      const std::int32_t k = id ? indexOf(id) : -1;
      elements.push_back(k);
      if (k >= 0 && number[static_cast<std::size_t>(k)] == 0) {
        order.push_back(k);
        number[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(order.size());
      }
    }
  }
  ok = ok && rc == SQLITE_DONE;
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (!ok) return false;
  FloorOut out;
  out.fd = ::open(fem.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out.fd < 0) return false;
  for (const std::int32_t k : order) {
    const Node& n = nodes[static_cast<std::size_t>(k)];
    const auto id = static_cast<double>(n.id), no = static_cast<double>(number[static_cast<std::size_t>(k)]);
    char* p = floorCard(out.room(), "GNODE", {id, no, 6.0, 123456.0});
    out.put(floorCard(p, "GCOORD", {no, n.xyz[0], n.xyz[1], n.xyz[2]}));
  }
  const std::size_t count = elements.size() / 6;
  for (std::size_t e = 0; e < count; ++e) {
    const std::int32_t* c = &elements[6 * e];
    double at[4];
    for (int i = 0; i < 4; ++i) at[i] = c[2 + i] >= 0 ? number[static_cast<std::size_t>(c[2 + i])] : 0.0;
    const auto no = static_cast<double>(e + 1);
    out.put(floorCard(out.room(), "GELMNT1",
                      {no, static_cast<double>(c[0]), static_cast<double>(c[1]), 0.0, at[0], at[1], at[2], at[3]}));
  }
  for (std::size_t e = 0; e < count; ++e)
    out.put(floorCard(out.room(), "GELREF1",
                      {static_cast<double>(e + 1), 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0}));
  out.flush();
  return ::close(out.fd) == 0 && out.ok;
}

}  // namespace floors
