/*
 * Cuts the attribute texts of display tools into tokens, turns them into codes and numbers, and
 * writes label formats back as text. Apart from the marker parser, which goes through the list
 * processor, the parsers put a Words cursor on the text and read the fields strictly in the order
 * they stand there. A keyword's code is its position in its table, and some positions are tested
 * as literal numbers further down, so the order of the tables is part of the interface. The StdDev
 * filter also leaves a factor in two file-level variables, whose flag stays set until the next
 * filter parse or an explicit clear.
 */
#include "results/util/rdmattr.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "results/DataRegister/drtoken.h"
#include "utilities/sys/applist.h"

namespace {

// Compared on 3 characters, which is what separates "Black" from "Blue" and "LtOrange" from
// "LtGreen".
const char* const kColours[] = {"Black",  "Red",    "Green",     "Yellow",    "Blue",    "Magenta",
                                "Cyan",   "White",  "Orange",    "LtOrange",  "DkGreen", "LtGreen",
                                "DkBlue", "LtBlue", "DkMagenta", "LtMagenta", "Spectrum"};
// Four characters are compared because "Dotted" and "DotDash" first differ at the fourth.
const char* const kLineStyles[] = {"Solid", "Dash", "Dotted", "DotDash", "Cylinder"};
const char* const kFillStyles[] = {"None", "Flat", "Shade", "Transparent"};
// "Transparent", at position 6, is the style that takes a further integer; that 6 is written out
// in renderFrom and RDMUtlParseRenderColour, so an entry inserted before it would break both.
const char* const kRenderStyles[] = {"Wireframe", "FreeEdge",   "FreeFace",    "FlatFill",
                                     "Shaded",    "HiddenLine", "Transparent", "None"};
const char* const kEdgeDisplays[] = {"None", "FreeEdge", "ElemEdge"};
const char* const kSizeModes[] = {"ScreenConstant", "ScreenScaled", "ModelConstant", "ModelScaled"};
const char* const kSwitches[] = {"OFF", "ON"};
const char* const kFillModes[] = {"None", "Wireframe", "Filled"};
const char* const kScaleModes[] = {"True", "Model"};
const char* const kSortOrders[] = {"Ascending", "Descending"};
const char* const kSortKinds[] = {"Algebraic", "Absolute"};
// The positions are the case labels in RDMUtlParseFilter, and two characters suffice to tell
// "Minimum" from "Maximum".
const char* const kFilters[] = {"None", "Minimum", "Range", "Maximum", "Exclude", "StdDev"};
const char* const kNumberFormats[] = {"Fixed", "Exponential", "Integer"};
// An entry shorter than the 5 compared characters, such as "XY", matches only a word that ends
// where it does, which keeps "XY" apart from "XYENG". "ZX" must stay at position 18, the number
// RDMUtlParseResultItem falls back to.
const char* const kComponents[] = {
    "VONM",    "OCT",    "HYDRO",   "TRESCA", "INV1",     "INV2",      "INV3",      "MXSHR",    "MAXCMP",
    "MINCMP",  "MAJOR",  "INTER",   "MINOR",  "XX",       "YY",        "ZZ",        "XY",       "YZ",
    "ZX",      "XYENG",  "YZENG",   "ZXENG",  "MXSH2D",   "MXCP2D",    "MNCP2D",    "MJR2D",    "MNR2D",
    "MJVXX",   "MJVYY",  "MJVZZ",   "INVXX",  "INVYY",    "INVZZ",     "MNVXX",     "MNVYY",    "MNVZZ",
    "MJV2XX",  "MJV2YY", "MJV2ZZ",  "MNV2XX", "MNV2YY",   "MNV2ZZ",    "TRES2D",    "MAG",      "AVG",
    "SCALAR",  "ID",     "LCID",    "SCID",   "LPID",     "XLOC",      "YLOC",      "ZLOC",     "CID",
    "CIDTYPE", "MID",    "MATNAME", "PID",    "PROPNAME", "ETYPE",     "NID",       "EPID",     "EP1",
    "EP2",     "EP3",    "EP4",     "ACID",   "NSHAPE",   "YZPROJMAG", "ZXPROJMAG", "XYPROJMAG"};

// One keyword table: count is the number of entries and n how many leading characters take part in
// a comparison.
struct Table {
  const char* name;
  const char* const* entries;
  int count;
  int n;
};

// The entry count is deduced from the array, so a word added to a table is counted without further
// change; n still has to be large enough to tell the words apart.
template <size_t N>
constexpr Table table(const char* name, const char* const (&entries)[N], int n) {
  return Table{name, entries, static_cast<int>(N), n};
}

const Table kTables[] = {
    table("colour", kColours, 3),
    table("line style", kLineStyles, 4),
    table("fill style", kFillStyles, 1),
    table("render style", kRenderStyles, 5),
    table("edge display", kEdgeDisplays, 3),
    table("size mode", kSizeModes, 7),
    table("switch", kSwitches, 2),
    table("fill mode", kFillModes, 2),
    table("scale mode", kScaleModes, 2),
    table("sort order", kSortOrders, 2),
    table("sort kind", kSortKinds, 2),
    table("filter", kFilters, 2),
    table("number format", kNumberFormats, 1),
    table("component", kComponents, 5),
};

// A name not listed yields the first table, colours, so the reference is valid for whatever name
// is passed; RDMUtlKeywordTable answers null in the same case.
const Table& tableOf(const char* name) {
  for (const Table& t : kTables)
    if (std::strcmp(t.name, name) == 0) return t;
  return kTables[0];
}

// A cursor over an attribute text.
class Words {
 public:
  // A null text is read as an empty one. The cursor keeps a pointer and no copy, so the text must
  // outlive it.
  explicit Words(const char* text) : at_(text ? text : "") {}
  // The next word into buf (empty at the end): false at the end.
  bool next(char* buf, int room = 15) {
    // The variable carries the buffer size in and the number of consumed characters out, separator
    // included, which is how far the cursor moves.
    int used = room;
    const int st = RDMUtlNextToken(at_, buf, &used);
    at_ += used;
    return st == 0;
  }
  // The code of the next word in a table; -1 when unknown or absent.
  int code(const char* tableName, int room = 15) {
    char buf[96] = {};
    // The result of next can be ignored: at the end of the text the buffer is empty, and an empty
    // word matches no entry, so the code is -1.
    next(buf, room);
    const Table& t = tableOf(tableName);
    return RDMUtlKeywordIndex(buf, t.entries, t.count, t.n);
  }
  int integer(int room = 15) {
    char buf[96] = {};
    int v = 0;
    // A missing, empty or non-numeric word leaves the 0 set above.
    if (next(buf, room)) std::sscanf(buf, "%d", &v);
    return v;
  }
  float real(int room = 15) {
    char buf[96] = {};
    float v = 0.0f;
    if (next(buf, room)) std::sscanf(buf, "%f", &v);
    return v;
  }
  bool atEnd() const {
    // Looks past blanks without moving the cursor, so trailing blanks do not count as another
    // word.
    const char* p = at_;
    while (*p == ' ') ++p;
    return *p == '\0';
  }

 private:
  const char* at_;
};

// The pending outlier clamp, shared by RDMUtlParseFilter, which sets it, and the two accessors.
// Clearing resets the flag alone; the factor goes back to 0 at the next filter parse.
float pendingFactor = 0.0f;
int pendingFlag = 0;

// Reads a render style at the cursor, so that the parsers in which it ends a longer text can share
// it. For styles other than 6 the transparency is left as the caller had it.
int renderFrom(Words& w, int* render, int* transparency) {
  *render = w.code("render style");
  if (*render < 0) return RDM_STS_RENDER_STYLE;
  if (*render == 6) *transparency = w.integer();
  return 0;
}

}  // namespace

// For " Red,5" the blank is skipped, "Red" is copied and *room becomes 5, the offset of the "5".
// Blanks after a word stay in the output. An empty field before a separator counts as a token with
// status 0; -1 needs both nothing copied and the end of the text. The output must have space for
// *room characters, terminator included.
int RDMUtlNextToken(const char* text, char* output, int* room) {
  const int limit = *room;
  int i = 0;
  while (text[i] == ' ') ++i;
  int copied = 0;
  while (text[i] && text[i] != ',' && text[i] != '=' && copied < limit - 1) output[copied++] = text[i++];
  output[copied] = '\0';
  const bool atEnd = text[i] == '\0';
  *room = i + (atEnd ? 0 : 1);
  return copied == 0 && atEnd ? -1 : 0;
}

// strncasecmp stops at a terminator, so a word shorter than n matches only an entry of the same
// length: "Re" is not "Red", while "Redder" is, with n = 3.
int RDMUtlKeywordIndex(const char* text, const char* const* entries, int count, int n) {
  while (*text == ' ') ++text;
  for (int k = 0; k < count; ++k)
    if (strncasecmp(text, entries[k], static_cast<size_t>(n)) == 0) return k;
  return -1;
}

const char* const* RDMUtlKeywordTable(const char* name, int* count, int* n) {
  for (const Table& t : kTables)
    if (std::strcmp(t.name, name) == 0) {
      *count = t.count;
      *n = t.n;
      return t.entries;
    }
  *count = 0;
  *n = 0;
  return nullptr;
}

int RDMUtlParseFillStyle(const char* text, int* style, int* transparency) {
  Words w(text);
  *style = w.code("fill style");
  if (*style < 0) return RDM_STS_FILL_STYLE;
  // Position 3 is "Transparent"; for the other styles *transparency keeps the caller's value.
  if (*style == 3) *transparency = w.integer();
  return 0;
}

int RDMUtlParseRenderStyle(const char* text, int* style, int* transparency) {
  Words w(text);
  return renderFrom(w, style, transparency);
}

int RDMUtlParseLineAttrs(const char* text, int* colour, int* style, int* width) {
  Words w(text);
  if ((*colour = w.code("colour")) < 0) return RDM_STS_LINE_COLOUR;
  if ((*style = w.code("line style")) < 0) return RDM_STS_LINE_STYLE;
  *width = w.integer();
  return 0;
}

int RDMUtlParseEdgeDisplay(const char* text, int* edge, int* colour, int* style, int* width) {
  Words w(text);
  if ((*edge = w.code("edge display")) < 0) return RDM_STS_EDGE_DISPLAY;
  if ((*colour = w.code("colour")) < 0) return RDM_STS_LINE_COLOUR;
  if ((*style = w.code("line style")) < 0) return RDM_STS_LINE_STYLE;
  *width = w.integer();
  return 0;
}

int RDMUtlParseSizeMode(const char* text, int* mode, float* size) {
  Words w(text);
  // "ScreenConstant" has 14 characters and fills the default room of 15 exactly; 24 also takes
  // blanks that follow it.
  if ((*mode = w.code("size mode", 24)) < 0) return RDM_STS_SIZE_MODE;
  *size = w.real(24);
  return 0;
}

namespace {

// Reads up to count words from one table; a null out checks the words without storing codes. Words
// beyond count are not looked at, and an empty field between two commas is an unknown word and
// gives the status.
int parseList(const char* text, int count, int* out, const char* tableName, int status) {
  Words w(text);
  int k = 0;
  for (; k < count && !w.atEnd(); ++k) {
    const int c = w.code(tableName);
    if (c < 0) return status;
    if (out) out[k] = c;
  }
  // Repeats the last code over the rest: "Red,Blue" with count 4 gives 1, 4, 4, 4. With an empty
  // text there is nothing to repeat, so the outputs stay as they were and the result is still 0.
  if (out && k > 0)
    for (int j = k; j < count; ++j) out[j] = out[k - 1];
  return 0;
}

}  // namespace

int RDMUtlParseColourList(const char* text, int count, int* colours) {
  return parseList(text, count, colours, "colour", RDM_STS_COLOUR_LIST);
}

int RDMUtlParseSwitchList(const char* text, int count, int* switches) {
  return parseList(text, count, switches, "switch", RDM_STS_SWITCH_LIST);
}

int RDMUtlParseSwitches(const char* text, int count) {
  return parseList(text, count, nullptr, "switch", RDM_STS_SWITCH_LIST);
}

int RDMUtlParseSwitchFill(const char* text, int* on, int* fillMode) {
  Words w(text);
  if ((*on = w.code("switch")) < 0) return RDM_STS_SWITCH;
  *fillMode = 0;
  // The fill mode is read only after "ON" (code 1). An unknown one leaves -1 in *fillMode along
  // with the status.
  if (*on == 1 && (*fillMode = w.code("fill mode")) < 0) return RDM_STS_FILL_MODE;
  return 0;
}

int RDMUtlParseEdgeAttrs(const char* text, int* on, int* colour, int* style, int* width, int* render,
                         int* transparency) {
  Words w(text);
  if ((*on = w.code("switch")) < 0) return RDM_STS_EDGE_SWITCH;
  if ((*colour = w.code("colour")) < 0) return RDM_STS_EDGE_COLOUR;
  if ((*style = w.code("line style")) < 0) return RDM_STS_EDGE_STYLE;
  *width = w.integer();
  return renderFrom(w, render, transparency);
}

int RDMUtlParseLineRender(const char* text, int* colour, int* style, int* width, int* render, int* transparency) {
  Words w(text);
  if ((*colour = w.code("colour")) < 0) return RDM_STS_LINE_RENDER_COLOUR;
  if ((*style = w.code("line style")) < 0) return RDM_STS_LINE_RENDER_STYLE;
  *width = w.integer();
  return renderFrom(w, render, transparency);
}

int RDMUtlParseScaleMode(const char* text, int* mode, float* scale) {
  Words w(text);
  if ((*mode = w.code("scale mode")) < 0) return RDM_STS_SCALE_MODE;
  *scale = w.real();
  return 0;
}

// A text that ends too early gives -1, while a word that is present but unknown gives the status
// of its field. The integer between style and colour is expected only after style 6.
int RDMUtlParseRenderColour(const char* text, int* render, int* transparency, int* colour) {
  Words w(text);
  char buf[16] = {};
  if (!w.next(buf)) return -1;
  const Table& r = tableOf("render style");
  if ((*render = RDMUtlKeywordIndex(buf, r.entries, r.count, r.n)) < 0) return RDM_STS_RENDER_STYLE;
  if (*render == 6) {
    if (!w.next(buf)) return -1;
    std::sscanf(buf, "%d", transparency);
  }
  if (!w.next(buf)) return -1;
  const Table& c = tableOf("colour");
  if ((*colour = RDMUtlKeywordIndex(buf, c.entries, c.count, c.n)) < 0) return RDM_STS_RENDER_COLOUR;
  return 0;
}

// Each pair takes two tokens because "=" separates like ",". The keys are read and dropped
// unchecked, so the position of a pair decides its output: values 1, 2, 3, 4, 5 are stored as 1,
// 2, 3, 5, 4.
int RDMUtlParseFiveInts(const char* text, int outputs[5]) {
  static const int kOrder[5] = {0, 1, 2, 4, 3};
  Words w(text);
  char buf[16] = {};
  for (int k = 0; k < 5; ++k) {
    if (!w.next(buf)) return -1;  // the key
    if (!w.next(buf)) return -1;  // the value after "="
    int v = 0;
    std::sscanf(buf, "%d", &v);
    outputs[kOrder[k]] = v;
  }
  return 0;
}

// Fills a local item and appends it last, so an unknown component leaves the vector unchanged.
int RDMUtlParseResultItem(const char* text, std::vector<RDMResultItem>* items) {
  Words w(text);
  RDMResultItem item;
  char buf[96] = {};
  w.next(buf, 80);
  std::sscanf(buf, "%d", &item.id);
  w.next(item.name, 80);
  w.next(buf, 80);
  const Table& c = tableOf("component");
  item.component = RDMUtlKeywordIndex(buf, c.entries, c.count, c.n);
  if (item.component < 0) {
    const char* p = buf;
    while (*p == ' ') ++p;
    // Catches words such as "ZX shear", which differ from the entry "ZX" within the 5 compared
    // characters; "ZXENG" has been found in the table before this point.
    if (strncasecmp(p, "ZX", 2) != 0) return RDM_STS_RESULT_COMPONENT;
    item.component = 18;
  }
  w.next(item.text, 80);
  items->push_back(item);
  return 0;
}

int RDMUtlParseSortSpec(const char* text, int* number, int* order, int* kind) {
  Words w(text);
  *number = w.integer(20);
  if ((*order = w.code("sort order", 20)) < 0) return -1;
  *kind = w.code("sort kind", 20);
  return 0;
}

// The outputs are zeroed first and written again only after the last check, which is what keeps
// them 0 on failure. The evaluated list is held through a handle that has to be cleaned up on the
// way out, also when the evaluation fails but has set it.
int RDMUtlParseMarkerSpec(const char* text, int* frameId, int* option) {
  *frameId = 0;
  *option = 0;
  constexpr int frameClass = 4, idAttribute = 1, labelAttribute = 2, intType = 1, textType = 3, intSize = 4;
  constexpr int labelRoom = 32;
  int handle = 0;
  const int evaluated = LP_EVAL(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0, &frameClass, &handle);
  if (evaluated != 0) {
    if (handle != 0) LP_EVAL_CLEANUP(&handle);
    return evaluated;
  }
  int id = 0, length = 0;
  char label[labelRoom + 1] = {};
  int st = LP_SUBLIST_ATTRIBUTE_GET(&handle, &idAttribute, &intType, &intSize, &id, &length);
  if (st == 0) st = LP_SUBLIST_ATTRIBUTE_GET(&handle, &labelAttribute, &textType, &labelRoom, label, &length);
  LP_EVAL_CLEANUP(&handle);
  if (st != 0) return st;
  // The terminator is placed by the returned length, clamped to 0..32 so that it stays inside the
  // 33-byte buffer.
  label[std::clamp(length, 0, labelRoom)] = '\0';
  // The field after the first point, read as a whole integer.
  char field[labelRoom + 1] = {};
  if (std::strchr(label, '.') == nullptr || DrGetNthToken(label, '.', 1, 0, sizeof field, field) == 0)
    return RDM_STS_MARKER_SPEC;
  char* end = nullptr;
  const long k = std::strtol(field, &end, 10);
  // Refuses a field without digits, one with trailing characters such as "2a", and numbers outside
  // 1 to 3.
  if (end == field || *end != '\0' || k < 1 || k > 3) return RDM_STS_MARKER_SPEC;
  *frameId = id;
  *option = static_cast<int>(k);
  return 0;
}

int RDMUtlParseInt(const char* text, int* value) {
  Words w(text);
  char buf[16] = {};
  // Without a readable number *value keeps what the caller put there, and the status is 0 all the
  // same.
  if (w.next(buf)) std::sscanf(buf, "%d", value);
  return 0;
}

int RDMUtlParseFilter(const char* text, int* type, float* lower, float* upper) {
  // Done before the type is known, so even a text with an unknown filter drops the clamp of an
  // earlier one.
  RDMUtlClearPendingClamp();
  pendingFactor = 0.0f;
  Words w(text);
  if ((*type = w.code("filter")) < 0) return RDM_STS_FILTER;
  switch (*type) {
    case 1:
      *lower = w.real();
      break;
    case 3:
      *upper = w.real();
      break;
    case 2:
    case 4:
      *lower = w.real();
      *upper = w.real();
      break;
    case 5:
      *upper = w.real();
      // The factor is kept besides *upper so that RDMUtlPendingClamp can hand it out later; it has
      // to be fetched before another filter is parsed.
      pendingFactor = *upper;
      pendingFlag = 1;
      break;
    default:
      break;
  }
  return 0;
}

int RDMUtlPendingClamp(float* factor) {
  if (factor) *factor = pendingFactor;
  return pendingFlag;
}

void RDMUtlClearPendingClamp() { pendingFlag = 0; }

int RDMUtlParseLabelFormat(const char* text, RDMLabelFormat* out) {
  Words w(text);
  if ((out->format = w.code("number format")) < 0) return RDM_STS_NUMBER_FORMAT;
  out->digits = w.integer();
  if ((out->colour = w.code("colour")) < 0) return RDM_STS_LINE_COLOUR;
  out->size = w.integer();
  return 0;
}

void RDMUtlFormatLabelFormat(const RDMLabelFormat& format, const char* label, std::string* output) {
  // The limits 3 and 17 are the lengths of the two tables and must follow them; a code outside
  // prints as an empty word.
  const char* word = format.format >= 0 && format.format < 3 ? kNumberFormats[format.format] : "";
  const char* colour = format.colour >= 0 && format.colour < 17 ? kColours[format.colour] : "";
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s: %s, %d, %s, %d", label ? label : "", word, format.digits, colour, format.size);
  *output = buf;
}

void RDMUtlAppendAt(const char* text, int capacity, char* output, int* position) {
  // One byte is for the terminator and one stays unused: with capacity 10 and position 4 at most 4
  // characters go in, and the terminator lands at 8. A longer text is cut; when there is no room,
  // neither output nor position changes.
  const int room = capacity - *position - 2;
  if (room <= 0 || !text) return;
  const int n = std::min(static_cast<int>(std::strlen(text)), room);
  std::memcpy(output + *position, text, static_cast<size_t>(n));
  *position += n;
  output[*position] = '\0';
}
