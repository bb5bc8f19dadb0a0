/*
 * Expands title templates whose $ keywords stand for dates, names, results and plot settings, and
 * opens and closes text output streams. A register title gathers its values in a RegisterTitle and
 * passes them to the overload that takes RDMTitleValues. That one runs expandTemplate, which
 * offers a '$' it meets to RDMUtlExpandKeyword first and to the switch words only when no keyword
 * takes it. Keyword lookups share one sorted table, built on first use. Finished titles go to a
 * process-wide last-title store, which records them only while RDMUtlKeepLastTitle has switched it
 * on.
 */
#include "results/util/rdmutil.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/lc/dbjob.h"
#include "db/fem/group/currentgroup.h"
#include "db/util/dbsession.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drsource.h"
#include "results/util/femindex.h"
#include "solidtools/pstools/psfilename.h"
#include "utilities/blt/refstring.h"
#include "utilities/io/filename.h"
#include "utilities/strings/str.h"
#include "utilities/strings/utltime.h"

namespace {

// One spelling of a keyword: a type with an alias has two rows, alike in all but the keyword, so
// either spelling reaches the same case of expand().
struct KeywordRow {
  std::string keyword;
  int type;
  int flag;
  const char* description;
  const char* prefix;
};

// A row's index in kTypes is its type, so reordering rows means changing the case labels of
// expand() too. The flag is what expand() tests, together with as-is, before it writes a label or
// "None" for an absent value.
struct TypeRow {
  const char* keyword;
  const char* alias;
  int flag;
  const char* description;
  const char* prefix;
};

// By type, 1 to 36.
const TypeRow kTypes[37] = {
    {"", "", 0, "", ""},
    {"$DATE2", "$DA2", 0, "Date only", "Date:"},
    {"$DATE", "$DA", 0, "Date and Time", "Date:"},
    {"$TIME", "$TI", 0, "Time only", "Time:"},
    {"$PAGE", "", 0, "", ""},
    {"$NNODES", "", 0, "", ""},
    {"$MAXNOD", "", 0, "", ""},
    {"$DEFMAX", "", 0, "", ""},
    {"$NDMAX", "", 0, "", ""},
    {"$NWIDTH", "", 0, "", ""},
    {"$DATA_TITLE", "", 0, "Register Title", ""},
    {"$PRODUCT", "", 0, "Product + Time Built", ""},
    {"$PROD", "", 0, "Product", ""},
    {"$DB_NAME", "$DBN", 0, "Database Name", "Db:"},
    {"$DB_PATH", "$DBP", 0, "Database Path Name", "Db:"},
    {"$JOB_NAME", "$JN", 0, "Job Name", "Job:"},
    {"$CODE_NAME", "$CN", 0, "Analysis Code Name", "ACode:"},
    {"$GV", "", 0, "Global Variable ", ""},
    {"$LC_NAME", "$LCN", 0, "Loadcase Name", "Loadcase:"},
    {"$SC_NAME", "$SCN", 0, "Subcase Name", "Subcase:"},
    {"$PRES_NAME", "$PRN", 0, "Primary Result Name", "PrimRes:"},
    {"$SRES_NAME", "$SRN", 1, "Secondary Result Name", "SecRes:"},
    {"$LYR_NAME", "$LN", 1, "Layer Name", "Layer:"},
    {"$LOCATION", "$LOC", 0, "Location", "Loc:"},
    {"$PLOT_TYPE", "$PT", 0, "Plot Type", ""},
    {"$DATA_TYPE", "$DT", 0, "Data Type", "DataType:"},
    {"$DERIVATION_L", "$DRVL", 1, "Component (Derivation)", "Deriv:"},
    {"$DERIVATION", "$DRV", 1, "", "Deriv:"},
    {"$COORD_TRANS", "$CT", 1, "Coordinate Transformation", "CoordTrans:"},
    {"$EXTRAP_METH", "$EM", 1, "Extrapolation Method", "ExtrapMeth:"},
    {"$AVG_DOM", "$AD", 1, "Averaging Domain", "AvgDom:"},
    {"$AVG_METH", "$AM", 1, "Averaging Method", "AvgMeth:"},
    {"$SCALE_FACT", "$SF", 0, "Scale Factor", "Scale:"},
    {"$FILTER", "$FTR", 1, "Filter", "Filter:"},
    {"$CUR_GROUP", "$CG", 0, "Current Group", "Group:"},
    {"$FRINGE_STYLE", "$FS", 0, "Fringe Style", "FringeStyle:"},
    {"$KVS", "", 0, "", ""},
};

// Every keyword and alias, in descending byte order: a keyword is tried
// before its prefixes.
const std::vector<KeywordRow>& keywordTable() {
  static const std::vector<KeywordRow> rows = [] {
    std::vector<KeywordRow> r;
    // Row 0 and empty aliases are left out: an empty keyword compares equal to any text, so it
    // would match where no keyword stands.
    for (int t = 1; t <= 36; ++t) {
      r.push_back({kTypes[t].keyword, t, kTypes[t].flag, kTypes[t].description, kTypes[t].prefix});
      if (*kTypes[t].alias) r.push_back({kTypes[t].alias, t, kTypes[t].flag, kTypes[t].description, kTypes[t].prefix});
    }
    // For example "$DATA_TITLE" sorts ahead of "$DA", which would otherwise take its first three
    // characters as the date and time.
    std::sort(r.begin(), r.end(), [](const KeywordRow& a, const KeywordRow& b) { return a.keyword > b.keyword; });
    return r;
  }();
  return rows;
}

// The text counts only while has is set; keep decides whether new titles are recorded at all.
struct LastTitle {
  int keep = 0;
  std::string text;
  bool has = false;
};

LastTitle& lastTitle() {
  static LastTitle store;
  return store;
}

// Cuts trailing blanks and zero bytes; a field of nothing else gives an empty string.
std::string trimmed(const char* text, int length) {
  std::string s(text, static_cast<size_t>(length));
  // The explicit count 2 puts the zero byte into the set. Without it the set would end at the
  // blank, and a terminator written by a getter would stay in the text.
  const size_t end = s.find_last_not_of(" \0", std::string::npos, 2);
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string appText(int (*get)(char*, int)) {
  char buffer[81];
  // Blank filling lets trimmed() drop whatever part of the field the getter leaves unwritten.
  std::memset(buffer, ' ', sizeof buffer);
  get(buffer, 80);
  return trimmed(buffer, 80);
}

const char* kDerivationNames[][2] = {
    {"VONM", "von Mises"},          {"OCT", "Octahedral"},
    {"HYDRO", "Hydrostatic"},       {"TRESCA", "Tresca"},
    {"TRES2D", "Tresca 2D"},        {"INV1", "1st Invariant"},
    {"INV2", "2nd Invariant"},      {"INV3", "3rd Invariant"},
    {"MXSHR", "Max Shear"},         {"MXSH2D", "Max Shear 2D"},
    {"MAXCMP", "Max Component"},    {"MINCMP", "Min Component"},
    {"MXCP2D", "Max Component 2D"}, {"MNCP2D", "Min Component 2D"},
    {"MAJOR", "Max Principal"},     {"MAJORV", "Max Principal"},
    {"INTER", "Mid Principal"},     {"INTERV", "Mid Principal"},
    {"MINOR", "Min Principal"},     {"MINORV", "Min Principal"},
    {"MJR2D", "Max Principal 2D"},  {"MJRV2D", "Max Principal 2D"},
    {"MNR2D", "Min Principal 2D"},  {"MNRV2D", "Min Principal 2D"},
    {"MJRDEV", "Max Prin Dev"},     {"INTDEV", "Mid Prin Dev"},
    {"MNRDEV", "Min Prin Dev"},     {"DETERM", "Determinant"},
    {"XX", "X Component"},          {"YY", "Y Component"},
    {"ZZ", "Z Component"},          {"XY", "XY Component"},
    {"YZ", "YZ Component"},         {"ZX", "ZX Component"},
    {"XZ", "XZ Component"},         {"NRMLCOMPS", "Component"},
    {"MAG", "Magnitude"},           {"AVG", "Average"},
    {"Scalar", "Scalar Value"},
};

// The match is exact and case-sensitive, so "VONM" gives "von Mises" and "vonm" gives null, on
// which the caller writes nothing.
const char* derivationLongName(const std::string& text) {
  for (const auto& row : kDerivationNames)
    if (text == row[0]) return row[1];
  return nullptr;
}

// Indexed by the location code: codes 4 to 12 are the "PElement" entries numbered code - 3, so 6
// gives "PElement:3".
const char* kLocations[13] = {"Nodal",      "Element",    "ENodal",     "Centroidal", "PElement:1",
                              "PElement:2", "PElement:3", "PElement:4", "PElement:5", "PElement:6",
                              "PElement:7", "PElement:8", "PElement:9"};
// Indexed by the plot type; 0 and 14 share a name, as do 1 and 2, so the text does not tell those
// types apart.
const char* kPlotTypes[15] = {"Fringe", "Contour",    "Contour", "Vector",     "Tensor", "Scalar", "Element", "Cursor",
                              "Deform", "Isosurface", "Value",   "Streamline", "Graph",  "Report", "Fringe"};

// 64 bytes are enough for "%f" of the largest float, which has 39 digits before the point and 6
// after it.
std::string fmt(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string fmtInt(const char* format, int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The expansion of one keyword row; false when it gives no value.
bool expand(const KeywordRow& row, const RDMTitleValues& v, const char* text, int* position, bool prefix, bool asIs,
            std::string& out) {
  // A true result does not mean that text was written: an out-of-range code or an absent value may
  // add nothing and still count as expanded. False comes only from a $GV without a value or an
  // unknown type.
  const std::string label = prefix ? row.prefix : "";
  auto str = [](const char* s) { return std::string(s ? s : ""); };
  // A texted value whose label shows only when it is not empty, or when
  // as-is is on and the row is flagged.
  auto optional = [&](const std::string& value) {
    // With a value "Top" and labels on, "$LN" gives "Layer:Top"; with an empty value it gives
    // "Layer:" while as-is is on and nothing while it is off.
    if (!value.empty() || (asIs && row.flag)) out += label;
    out += value;
  };
  switch (row.type) {
    case 1:
    case 2:
    case 3: {
      char date[20] = {};
      UtlDateText(date);
      const std::string all = date;
      // The date is the first 9 characters and the time starts at offset 10, so the character at
      // offset 9 is in neither. The min() keeps substr from throwing on a shorter text.
      out += label + (row.type == 1   ? all.substr(0, 9)
                      : row.type == 2 ? all
                                      : all.substr(std::min<size_t>(10, all.size())));
      return true;
    }
    case 4:
      out += fmtInt("%04d", v.page);
      return true;
    case 5:
      out += fmtInt("%9d", v.nodeCount);
      return true;
    case 6:
      out += fmtInt("%9d", v.maxNode);
      return true;
    case 7:
      out += fmt("%15.6e", v.maxValue);
      return true;
    case 8: {
      // The position is an index into the node ids, not an id itself; without an index, or out of
      // range, the keyword vanishes from the title.
      const FEMIndex* x = FEMIndexGet();
      if (x && v.nodePosition >= 0 && v.nodePosition < x->nodeCount)
        out += fmtInt("%9d", x->nodeIds[static_cast<size_t>(v.nodePosition)]);
      return true;
    }
    case 9:
      out += fmtInt("%5d", v.nodeWidth);
      return true;
    case 10:
      out += str(v.registerTitle);
      return true;
    case 11:
      out += appText(APP_GET_NAME) + " " + appText(APP_GET_RELEASE) + " " + appText(APP_GET_BUILD);
      return true;
    case 12:
      out += appText(APP_GET_NAME) + " " + appText(APP_GET_RELEASE);
      return true;
    case 13:
    case 14: {
      char name[1024] = {};
      // One byte less than the array is offered, so the last zero of the initializer stays as
      // terminator.
      DbNameGet(sizeof name - 1, name);
      if (row.type == 14) {
        out += label + name;
        return true;
      }
      char base[1024] = {};
      PsFileBaseName(name, sizeof base, base);
      // The extension is looked for behind the last slash only, so a dot in a directory name is
      // not taken for it. At most 6 of its characters are kept.
      std::string last = name;
      const size_t slash = last.find_last_of('/');
      if (slash != std::string::npos) last.erase(0, slash + 1);
      const size_t dot = last.find_last_of('.');
      const std::string ext = dot == std::string::npos ? std::string() : last.substr(dot + 1, 6);
      out += label + base + "." + ext;
      return true;
    }
    case 15: {
      char job[96] = {};
      DbFGetLastJobname(job);
      out += label + job;
      return true;
    }
    case 16: {
      char code[96] = {};
      DbFGetDefaultAnalysisCode(code);
      out += code;
      return true;
    }
    case 17: {
      // The variable's name follows the keyword directly, in single quotes if it contains blanks.
      std::string name;
      int at = *position;
      if (text[at] == '\'') {
        const char* close = std::strchr(text + at + 1, '\'');
        // Without a closing quote the rest of the template becomes the name.
        const int end = close ? static_cast<int>(close - text) : static_cast<int>(std::strlen(text));
        name.assign(text + at + 1, text + end);
        at = close ? end + 1 : end;
      } else {
        while (text[at] && text[at] != ' ' && std::strncmp(text + at, "@@@", 3) != 0) name += text[at++];
      }
      *position = at;
      float value = 0.0f;
      // The position is already past the name here, so a failed lookup still consumes the whole
      // "$GV" text. expandTemplate relies on that move to tell this case from an unknown keyword.
      if (!v.globalVariable || !v.globalVariable(v.globalContext, name.c_str(), &value)) return false;
      out += fmt("%f", value);
      return true;
    }
    case 18:
    case 19:
    case 20:
    case 21:
    case 22: {
      // The five names are set only for a source of kind 0; for other kinds the keywords are
      // consumed and leave nothing.
      if (v.sourceKind != 0) return true;
      const char* names[5] = {v.loadCase, v.subcase, v.primary, v.secondary, v.layer};
      const std::string value = str(names[row.type - 18]);
      // Types 21 and 22 are the flagged ones and may drop their label when empty; 18 to 20 write
      // the label even for an empty name.
      if (row.type >= 21)
        optional(value);
      else
        out += label + value;
      return true;
    }
    case 23:
      if (v.location >= 0 && v.location <= 12) out += label + kLocations[v.location];
      return true;
    case 24:
      if (v.plotType >= 0 && v.plotType <= 14) out += kPlotTypes[v.plotType];
      return true;
    case 25: {
      static const char* types[3] = {"Scalar", "Vector", "Tensor"};
      if (v.dataType >= 0 && v.dataType <= 2) out += label + types[v.dataType];
      return true;
    }
    case 26: {
      const std::string value = str(v.derivation);
      // A derivation missing from the name table gives nothing here, even with as-is on; type 27
      // writes the raw code instead.
      if (const char* name = derivationLongName(value)) optional(name);
      return true;
    }
    case 27:
      optional(str(v.derivation));
      return true;
    case 28:
    case 29:
    case 30:
    case 31: {
      const char* texts[4] = {v.coordTrans, v.extrapMethod, v.avgDomain, v.avgMethod};
      const std::string value = str(texts[row.type - 28]);
      // "AsIs" is treated like an empty value: it shows only while as-is is on.
      if (!value.empty() && value != "AsIs")
        out += label + value;
      else if (asIs && row.flag)
        out += label + value;
      return true;
    }
    case 32:
      out += label + fmt("%g", v.scaleFactor);
      return true;
    case 33: {
      // With limits 1 and 5.5, type 2 gives "Filter:Range:1,5.5" when labels are on. Type 0 writes
      // "None" without the label, and only while as-is is on.
      const std::string lower = fmt("%g", v.filterLower), upper = fmt("%g", v.filterUpper);
      switch (v.filterType) {
        case 0:
          if (asIs && row.flag) out += "None";
          break;
        case 1:
          out += label + "Minimum:" + lower;
          break;
        case 2:
          out += label + "Range:" + lower + "," + upper;
          break;
        case 3:
          out += label + "Maximum:" + upper;
          break;
        case 4:
          out += label + "Exclude:" + lower + "," + upper;
          break;
        default:
          break;
      }
      return true;
    }
    case 34: {
      char group[64] = {};
      if (DbGetCurrentGroupName(group) == 0) out += label + group;
      return true;
    }
    case 35:
      if (v.fringeAttributeId != 0 && v.plotType == 0) out += label;
      return true;
    case 36:
      if (v.kvs) out += "KVS";
      return true;
    default:
      return false;
  }
}

// The switch keywords of a title: 1 when one was consumed.
struct Switches {
  // These defaults apply at the start of each title; a switch word affects only the keywords
  // behind it.
  bool prefix = false;
  bool asIs = true;
  // 0 is left, 1 right and 2 middle, the same codes as in the word table of switchKeyword().
  int alignment = 0;
};

bool switchKeyword(const char* text, int* position, Switches& s, bool alignments) {
  static const struct {
    const char* word;
    int what;
  } words[] = {{"$LEFT", 0}, {"$RIGHT", 1},   {"$MIDDLE", 2}, {"$PREFIX_ON", 3}, {"$PON", 3},  {"$PREFIX_OFF", 4},
               {"$POFF", 4}, {"$ASIS_ON", 5}, {"$ASON", 5},   {"$ASIS_OFF", 6},  {"$ASOFF", 6}};
  for (const auto& w : words) {
    // Where alignments are not accepted, the word is not consumed and stays in the title as plain
    // text.
    if (!alignments && w.what <= 2) continue;
    const size_t n = std::strlen(w.word);
    if (std::strncmp(text + *position, w.word, n) != 0) continue;
    *position += static_cast<int>(n);
    if (w.what <= 2) s.alignment = w.what;
    if (w.what == 3 || w.what == 4) s.prefix = w.what == 3;
    if (w.what == 5 || w.what == 6) s.asIs = w.what == 5;
    return true;
  }
  return false;
}

// Copies the template with its keywords expanded, at most room characters.
std::string expandTemplate(const char* templateText, const RDMTitleValues& values, size_t room, bool lines, Switches& s,
                           int* mainTitle) {
  // Leading blanks are dropped. The loop stops once room characters are made, so a switch word
  // behind that point has no effect.
  std::string out;
  int at = 0;
  while (templateText[at] == ' ') ++at;
  while (templateText[at] && out.size() < room) {
    if (std::strncmp(templateText + at, "@@@", 3) == 0) {
      at += 3;
      continue;
    }
    if (lines && std::strncmp(templateText + at, "%N%", 3) == 0) {
      out += '\n';
      at += 3;
      continue;
    }
    if (templateText[at] != '$') {
      out += templateText[at++];
      continue;
    }
    // The piece holds what is left of room plus a terminator, so a long value is cut rather than
    // overrunning. It must start zeroed because RDMUtlExpandKeyword appends to it.
    std::vector<char> piece(room - out.size() + 1, '\0');
    const int before = at;
    // A result of 0 with a moved position means a recognised keyword without a value. Testing the
    // result alone would send the text behind it to the switch words and the literal copy.
    if (RDMUtlExpandKeyword(values, templateText, &at, s.prefix, s.asIs, static_cast<int>(piece.size()),
                            piece.data()) ||
        at != before) {
      out += piece.data();
      continue;
    }
    // The longer word is tested first for the step, since "$NOM" also matches the start of
    // "$NOMAIN" and would leave "AIN" in the title.
    if (lines &&
        (std::strncmp(templateText + at, "$NOMAIN", 7) == 0 || std::strncmp(templateText + at, "$NOM", 4) == 0)) {
      at += std::strncmp(templateText + at, "$NOMAIN", 7) == 0 ? 7 : 4;
      if (mainTitle) *mainTitle = 0;
      continue;
    }
    if (switchKeyword(templateText, &at, s, !lines)) continue;
    // A '$' that starts no known word is ordinary text, so "$5" is copied unchanged.
    out += templateText[at++];
  }
  if (out.size() > room) out.resize(room);
  return out;
}

}  // namespace

// On a missing name or a failed file lookup *stream stays stdout; when the open itself fails it is
// null. RDMUtlCloseOutput accepts both.
int RDMUtlOpenOutput(const char* mode, const char* fileName, std::FILE** stream) {
  *stream = stdout;
  if (mode && StrCmpNoCase(mode, "STDOUT") == 0) return 0;
  if (!fileName || !*fileName) return RDM_STS_NO_FILE_NAME;
  const bool newFile = mode && std::strcmp(mode, "NewFile") == 0;
  char expanded[258] = {};
  if (const int st = UtlFindFile(fileName, newFile ? "VWN" : "VWNO", 257, expanded)) return st;
  // Modes other than "NewFile" and "Overwrite", a null mode included, append to the file. These
  // two compare case-sensitively, unlike "STDOUT".
  const bool overwrite = newFile || (mode && std::strcmp(mode, "Overwrite") == 0);
  *stream = std::fopen(expanded, overwrite ? "w" : "a");
  return *stream ? 0 : RDM_STS_CANNOT_OPEN;
}

void RDMUtlCloseOutput(std::FILE* stream) {
  if (stream && stream != stdout) std::fclose(stream);
}

int RDMUtlKeywordTypeCount() { return 36; }

// Appends the value to output, which must already be a terminated string. The position moves only
// when a keyword matches, and for $GV also past the variable's name.
int RDMUtlExpandKeyword(const RDMTitleValues& values, const char* text, int* position, int prefix, int asIs,
                        int capacity, char* output) {
  if (!text || capacity <= 0) return 0;
  const char* at = text + *position;
  for (const KeywordRow& row : keywordTable()) {
    if (std::strncmp(at, row.keyword.c_str(), row.keyword.size()) != 0) continue;
    *position += static_cast<int>(row.keyword.size());
    std::string out;
    const bool made = expand(row, values, text, position, prefix != 0, asIs != 0, out);
    RDMUtlAppend(output, capacity, out.c_str());
    return made ? 1 : 0;
  }
  return 0;
}

int RDMUtlExpandTitleLine(const char* templateText, const RDMTitleValues& values, int alignment, int width,
                          char* output) {
  // Works on a copy, so the caller's plot values survive the resets below.
  RDMTitleValues line = values;
  line.plotType = 0;
  // Codes 13 and 3 lie just past the location and data type names, so those keywords write nothing
  // in a title line.
  line.location = 13;
  line.dataType = 3;
  line.derivation = line.coordTrans = line.extrapMethod = line.avgDomain = line.avgMethod = nullptr;
  Switches s;
  s.alignment = alignment;
  // A width of 80 leaves 78 characters for the text; widths above 257 count as 257 here.
  const int limit = std::min(width, 257) - 2;
  std::string text =
      limit > 0 ? expandTemplate(templateText ? templateText : "", line, static_cast<size_t>(limit), false, s, nullptr)
                : std::string();
  // Taken before the newline is added. With width 80 and 20 characters of text, pad is 60: right
  // alignment puts 60 blanks in front, middle 30.
  const int pad = width - static_cast<int>(text.size());
  text += '\n';
  std::string aligned;
  if (s.alignment == 1 && pad > 0) aligned.assign(static_cast<size_t>(pad), ' ');
  if (s.alignment == 2 && pad > 0) aligned.assign(static_cast<size_t>(pad / 2), ' ');
  aligned += text;
  // Output must therefore have room for 258 bytes, terminator included.
  if (aligned.size() > 257) aligned.resize(257);
  std::memcpy(output, aligned.c_str(), aligned.size() + 1);
  RDMUtlStoreLastTitle(output);
  return 0;
}

int RDMUtlExpandTitle(const char* templateText, const RDMTitleValues& values, int capacity, int* mainTitle,
                      char* output) {
  *mainTitle = 1;
  // An empty template leaves both output and the stored last title as they were; only *mainTitle
  // has been set, to 1.
  if (capacity <= 0 || !templateText || !*templateText) return 0;
  std::string text;
  try {
    Switches s;
    text =
        expandTemplate(templateText, values, capacity >= 2 ? static_cast<size_t>(capacity - 2) : 0, true, s, mainTitle);
  } catch (const std::bad_alloc&) {
    // Output is written only after the expansion succeeded, so it is untouched when memory runs
    // out.
    return RDM_STS_NO_MEMORY;
  }
  output[0] = '\0';
  RDMUtlAppend(output, capacity, text.c_str());
  RDMUtlStoreLastTitle(output);
  return 0;
}

void RDMUtlKeywordCatalogue(int rowCount, int width, int* rowsMade, char** keywords, char** aliases,
                            char** descriptions, char** prefixes, int* flags) {
  // Row t describes type t, so the first row is the empty row 0 and 37 rows give the full table.
  const int rows = std::min(rowCount, 37);
  auto put = [width](char* to, const char* from) {
    // A text is cut to width - 1 characters; even for width 0 one byte is written, the terminator.
    const size_t n = std::min(std::strlen(from), static_cast<size_t>(std::max(width - 1, 0)));
    std::memcpy(to, from, n);
    to[n] = '\0';
  };
  for (int t = 0; t < rows; ++t) {
    const TypeRow& r = kTypes[t];
    // The longer spelling goes to keywords and the shorter to aliases, whichever way round the
    // table has them.
    const bool aliasLonger = std::strlen(r.alias) > std::strlen(r.keyword);
    put(keywords[t], aliasLonger ? r.alias : r.keyword);
    put(aliases[t], aliasLonger ? r.keyword : r.alias);
    put(descriptions[t], r.description);
    put(prefixes[t], r.prefix);
    flags[t] = r.flag;
  }
  *rowsMade = std::max(rows, 0);
}

// Forgets the stored title on every call, also when keeping stays on.
void RDMUtlKeepLastTitle(int keep) {
  LastTitle& s = lastTitle();
  s.text.clear();
  s.has = false;
  s.keep = keep;
}

void RDMUtlStoreLastTitle(const char* text) {
  LastTitle& s = lastTitle();
  // An empty title does not replace the one stored before.
  if (!s.keep || !text || !*text) return;
  s.text = text;
  s.has = true;
}

// Reading does not clear the store. The length is that of the text as cut to capacity, not of the
// stored title.
void RDMUtlGetLastTitle(int capacity, int* length, char* output) {
  const LastTitle& s = lastTitle();
  *length = 0;
  if (capacity <= 0) return;
  output[0] = '\0';
  if (!s.has) return;
  RDMUtlAppend(output, capacity, s.text.c_str());
  *length = static_cast<int>(std::strlen(output));
}

// Output must be terminated even when capacity is 0, since its length is taken first.
void RDMUtlAppend(char* output, int capacity, const char* text) {
  const size_t used = std::strlen(output);
  if (capacity <= 0 || used + 1 >= static_cast<size_t>(capacity)) return;
  // With capacity 10 and 6 characters used, 3 more fit beside the terminator; a longer text is cut
  // without notice.
  const size_t room = static_cast<size_t>(capacity) - 1 - used;
  const size_t n = std::min(std::strlen(text), room);
  std::memcpy(output + used, text, n);
  output[used + n] = '\0';
}

// ---- titles of a data register ----------------------------------------------------------

namespace {

// The names and texts a register title is written from, kept alive while
// the title is expanded.
struct RegisterTitle {
  // Its pointers lead into the other members and its context is this object, so a RegisterTitle
  // must not be copied and must outlive the expansion.
  RDMTitleValues values;
  char label[DR_DESC_LABEL_BYTES] = {};
  char names[5][81] = {};
  DrRequestAttributes attributes{};
  std::unique_ptr<DrDataSource> registerSource;

  RegisterTitle(const DrDataDescriptor* reg, DrDataSource* source, const RDMTitleContext& c) {
    values.nodeCount = c.nodeCount;
    values.maxNode = c.maxNode;
    values.nodeWidth = c.nodeWidth;
    values.page = c.page;
    values.maxValue = c.maxValue;
    values.nodePosition = c.nodePosition;
    int count = 0;
    if (reg && reg->GetLabelCount(&count) == 0 && count >= 1) {
      char* out[1] = {label};
      if (reg->GetLabels(1, DR_DESC_LABEL_BYTES - 1, out) == 0) values.registerTitle = label;
    }
    // Only a database source of kind 0 can name its load case and results; for another source just
    // the kind is passed on, which blanks those keywords unless it is 0.
    if (auto* db = dynamic_cast<DrDbDataSource*>(source); db && db->kind == 0) {
      db->GetDescription(names[0], names[1], names[2], names[3], names[4]);
      values.sourceKind = 0;
      values.loadCase = names[0];
      values.subcase = names[1];
      values.primary = names[2];
      values.secondary = names[3];
      values.layer = names[4];
    } else if (source) {
      values.sourceKind = source->kind;
    }
    if (reg) {
      values.globalContext = this;
      // Turns the source's status, 0 for success, into the 1 or 0 that expand() tests.
      values.globalVariable = [](void* context, const char* name, float* value) {
        auto* self = static_cast<RegisterTitle*>(context);
        return self->registerSource && self->registerSource->GetGlobalVariable(name, value) == 0 ? 1 : 0;
      };
      // Global variables are read from a source made for the register itself, not from the source
      // argument. It is owned here and freed with the title.
      registerSource.reset(DrDescCreateSource(*reg, 0));
    }
  }
  // Kept apart from the constructor because only the full title needs it; a title line clears
  // these five values anyway. If the attributes cannot be read, the values stay as they were.
  void useAttributes(const DrDataDescriptor* reg) {
    if (!reg || reg->GetAttributes(&attributes) != 0) return;
    values.derivation = attributes.derivation;
    values.coordTrans = attributes.coordinates;
    values.extrapMethod = attributes.extrapolation;
    values.avgDomain = attributes.avgDomain;
    values.avgMethod = attributes.avgMethod;
  }
};

}  // namespace

int RDMUtlExpandTitleLine(const char* templateText, int, const DrDataDescriptor* reg, DrDataSource* source,
                          int alignment, int width, const RDMTitleContext& context, char* output) {
  // This object lives until the call below returns, which keeps the names and label that t.values
  // points to valid.
  const RegisterTitle t(reg, source, context);
  return RDMUtlExpandTitleLine(templateText, t.values, alignment, width, output);
}

int RDMUtlExpandTitle(const char* templateText, int, const DrDataDescriptor* reg, DrDataSource* source,
                      int fringeAttributeId, int plotType, int location, int dataType, int capacity,
                      const RDMTitleContext& context, float scaleFactor, int filterType, float filterLower,
                      float filterUpper, int kvs, int* mainTitle, char* output) {
  // Not const, unlike in the title line overload, because the attributes and plot settings are
  // filled in after construction.
  RegisterTitle t(reg, source, context);
  t.useAttributes(reg);
  t.values.fringeAttributeId = fringeAttributeId;
  t.values.plotType = plotType;
  t.values.location = location;
  t.values.dataType = dataType;
  t.values.scaleFactor = scaleFactor;
  t.values.filterType = filterType;
  t.values.filterLower = filterLower;
  t.values.filterUpper = filterUpper;
  t.values.kvs = kvs;
  return RDMUtlExpandTitle(templateText, t.values, capacity, mainTitle, output);
}
