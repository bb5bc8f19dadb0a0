/*
 * Turns the text of one coordinate into a float, taken either from a numeric constant or from a
 * stored point or node. LpReadCoordinate clears both outputs, then lets the first non-blank
 * character choose the form: a letter starts a keyword reference, which lpCoordLookup resolves in
 * the database, and the rest goes to strtof. Both outputs change again only once the whole text is
 * accepted.
 */
#include "lp/util/lpcoord.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "db/fem/node/dbnode.h"
#include "db/geometry/geomlabel.h"
#include "lp/decoder/lpkeywords.h"
#include "sgm/sgmdbread.h"

namespace {

const char* lpCoordSkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// The coordinate `axis` of the point with that label, or of the node with
// that id; false when there is none.
bool lpCoordLookup(bool node, int id, int axis, float* value) {
  if (node) {
    DbNodeQueryRecord record{};
    record.id = id;
    if (DbFGetNodeRecord(&record) != 0) return false;
    *value = record.xyz[axis];
    return true;
  }
  // Points take two steps: the label finds the record, then the record's own id, not the label,
  // finds the coordinates.
  DbPointRecord record{};
  record.label = id;
  if (DbGetPointRecordByLabel(&record) != 0) return false;
  const float* xyz = nullptr;
  if (SgmUGetPointBlobById(record.id, &xyz) != 0 || !xyz) return false;
  *value = xyz[axis];
  return true;
}

}  // namespace

const char* LpReadCoordinate(const char* text, float* value, int* kind) {
  *kind = 0;
  *value = 0.0f;
  // Null would mean success, so missing text is answered with an empty string.
  if (!text) return "";
  const char* p = lpCoordSkipBlanks(text);
  if (std::isalpha(static_cast<unsigned char>(*p))) {
    char word[64];
    int n = 0;
    for (; std::isalpha(static_cast<unsigned char>(p[n])); ++n) {
      if (n >= 63) return p;
      word[n] = p[n];
    }
    word[n] = '\0';
    const int code = LpKeywordCode(word, LP_ROW_DIRECTION);
    if (code < 1 || code > 6) return p;
    const char* at = lpCoordSkipBlanks(p + n);
    if (!std::isdigit(static_cast<unsigned char>(*at))) return at;
    char* end = nullptr;
    errno = 0;
    const long id = std::strtol(at, &end, 10);
    // long may be wider than int, so the range is tested before the cast below.
    if (errno || id > 0x7fffffff) return at;
    if (const char* rest = lpCoordSkipBlanks(end); *rest) return rest;
    float found = 0.0f;
    // Codes 4 to 6 mean a node; code 5 gives axis (5 - 1) % 3 = 1, the y value.
    if (!lpCoordLookup(code > 3, static_cast<int>(id), (code - 1) % 3, &found)) return at;
    *value = found;
    *kind = code;
    return nullptr;
  }
  char* end = nullptr;
  const float number = std::strtof(p, &end);
  // Overflow and signed forms such as "-inf" end here as non-finite numbers.
  if (end == p || !std::isfinite(number)) return p;
  if (const char* rest = lpCoordSkipBlanks(end); *rest) return rest;
  *value = number;
  return nullptr;
}
