// A flat plate of nx x ny four-node shells as a FEM deck: one shell property "PLATE" (geometry
// number 1, thickness 0.01), one isotropic material (number 1). Node k of row j and column i is
// j * (nx + 1) + i + 1 at (0.1 i, 0.1 j, 0); element e = j * nx + i + 1 joins the nodes
// a, a + 1, a + nx + 2, a + nx + 1 with a = j * (nx + 1) + i + 1.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

struct PlateDeck {
  int nx = 0;
  int ny = 0;
  int nodes() const { return (nx + 1) * (ny + 1); }
  int elements() const { return nx * ny; }
  double x(int node) const { return 0.1 * ((node - 1) % (nx + 1)); }
  double y(int node) const { return 0.1 * ((node - 1) / (nx + 1)); }
  // The four nodes of element e.
  void corners(int e, int out[4]) const {
    const int a = ((e - 1) / nx) * (nx + 1) + (e - 1) % nx + 1;
    out[0] = a;
    out[1] = a + 1;
    out[2] = a + nx + 2;
    out[3] = a + nx + 1;
  }
};

// The 16-column text of v as the FEM stream writes a field: "%16.8e" with an exponent of at least
// three digits (1.50000000e+000).
inline void plateDeckField(std::FILE* f, double v) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%.8e", v);
  if (n <= 0 || n >= static_cast<int>(sizeof text)) return;
  char wide[40];
  const char* e = static_cast<const char*>(std::memchr(text, 'e', static_cast<std::size_t>(n)));
  const int digits = e ? n - static_cast<int>(e - text) - 2 : 3;
  if (e && digits < 3) {
    const int head = static_cast<int>(e - text) + 2;
    std::memcpy(wide, text, static_cast<std::size_t>(head));
    std::memset(wide + head, '0', static_cast<std::size_t>(3 - digits));
    std::memcpy(wide + head + 3 - digits, e + 2, static_cast<std::size_t>(digits) + 1);
  } else {
    std::memcpy(wide, text, static_cast<std::size_t>(n) + 1);
  }
  std::fprintf(f, "%16s", wide);
}

// The 16 columns of v in the k-th of the forms other programs write (k taken modulo 6): the
// FEM stream's form; nine decimals with a three-digit exponent ("1.234567890E+001", eight for a
// negative number, all 16 columns); a lower-case exponent; Fortran's 'D' exponent; a whole number
// without a point (other numbers with nine significant digits); all 16 columns filled with ten
// decimals (nine for a negative number).
inline void plateDeckFormField(std::FILE* f, double v, int k) {
  char text[40];
  switch (k % 6) {
    case 0:
      plateDeckField(f, v);
      return;
    case 1: {
      const int n = std::snprintf(text, sizeof text, std::signbit(v) ? "%.8E" : "%.9E", v);
      const char* e = static_cast<const char*>(std::memchr(text, 'E', static_cast<std::size_t>(n)));
      if (e && n - (e - text) - 2 == 2) {
        char wide[40];
        std::snprintf(wide, sizeof wide, "%.*s0%s", static_cast<int>(e - text) + 2, text, e + 2);
        std::fprintf(f, "%16s", wide);
        return;
      }
      break;
    }
    case 2:
      std::snprintf(text, sizeof text, "%.8e", v);
      break;
    case 3:
      std::snprintf(text, sizeof text, "%.8E", v);
      for (char* c = text; *c; ++c)
        if (*c == 'E') *c = 'D';
      break;
    case 4:
      std::snprintf(text, sizeof text, "%.9g", v);
      break;
    default:
      std::snprintf(text, sizeof text, std::signbit(v) ? "%.9E" : "%.10E", v);
      break;
  }
  std::fprintf(f, "%16s", text);
}

// How a deck is written: every field in the FEM stream's form, or the fields going round the
// forms of plateDeckFormField with CR LF line ends and sequence numbers in columns 73-80.
enum class PlateDeckForms { Stream, Mixed };

// Writes the deck (without properties: nodes and elements only); false when
// the file cannot be written.
inline bool writePlateDeck(const PlateDeck& p, const std::string& path, bool properties = true,
                           PlateDeckForms forms = PlateDeckForms::Stream) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool mixed = forms == PlateDeckForms::Mixed;
  int field = 0, line = 0;
  auto end = [&](int fields) {
    if (mixed)
      std::fprintf(f, "%*s%08d\r\n", 16 * (4 - fields), "", ++line);
    else
      std::fputc('\n', f);
  };
  auto card = [&](const char* keyword, std::initializer_list<double> values) {
    std::fprintf(f, "%-8s", keyword);
    int i = 0;
    for (double v : values) {
      if (i > 0 && i % 4 == 0) {
        end(4);
        std::fputs("        ", f);
      }
      if (mixed)
        plateDeckFormField(f, v, field++);
      else
        plateDeckField(f, v);
      ++i;
    }
    end((i - 1) % 4 + 1);
  };
  card("IDENT", {1, 1, 1});
  if (properties) {
    // The shell property's name, for geometry number 1.
    card("TEXT", {6, 1, 1, 72});
    std::fputs(mixed ? "        PLATE\r\n" : "        PLATE\n", f);
  }
  for (int k = 1; k <= p.nodes(); ++k) {
    card("GNODE", {double(k), double(k), 6, 123456});
    card("GCOORD", {double(k), p.x(k), p.y(k), 0});
  }
  for (int e = 1; e <= p.elements(); ++e) {
    int c[4];
    p.corners(e, c);
    card("GELMNT1", {double(e), double(e), 24, 0, double(c[0]), double(c[1]), double(c[2]), double(c[3])});
  }
  if (properties) {
    for (int e = 1; e <= p.elements(); ++e) card("GELREF1", {double(e), 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    card("GELTH", {1, 0.01, 5});
    card("MISOSEL", {1, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  }
  card("IEND", {0, 0, 0, 0});
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

#ifdef KDBINIT_EXE
#include "tests/e2e/e2e_util.h"

// A new database e2eTmp()/dir/stem.db holding what the translator read from
// the plate's deck dir/stem.fem; "" when a step fails, *why saying which.
inline std::string e2eReadPlateIntoNewDatabase(const PlateDeck& p, const std::string& dir, const std::string& stem,
                                               std::string* why, bool properties = true) {
  mkdir((e2eTmp() + "/" + dir).c_str(), 0755);
  const std::string db = e2eNewDatabase(dir + "/" + stem + ".db");
  if (db.empty()) return *why = "no new database", "";
  const std::string deck = e2eTmp() + "/" + dir + "/" + stem + ".fem";
  if (!writePlateDeck(p, deck, properties)) return *why = "deck not written: " + deck, "";
  const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  if (rev.status != 0) return *why = rev.out, "";
  return db;
}
#endif
