/*
 * Answers two kinds of question from constant tables: which collector describes a result, and how
 * an element's nodes are laid out. The master map is generated once in table order, then copied
 * and sorted by key; lookups search the sorted copy, while the size and the dump use table order.
 * The name functions turn the map's codes into text for the dump. The second half leads from an
 * element kind to its shape and node set, and between shape, node count and topology code. Nothing
 * changes after it is built, so pointers into the tables stay valid.
 */
#include "results/DirectAccess/stvelemresmap.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvtrace.h"

namespace {

// (von/oct, stress/strain, form) -> collector, analysis flag.
struct MmEntry {
  // The type and ofp code are not part of an entry; Add supplies them, so that one list of entries
  // can serve several element types.
  int vonOct, stressStrain, form, collector, analysis;
};

// For results that are not split by stress/strain or von/oct: both are 0 in the row, and a lookup
// has to pass 0 for them as well.
MmEntry MmF(int form, int collector) { return {0, 0, form, collector, 0}; }
MmEntry MmV(int vonOct, int ss, int form, int collector) { return {vonOct, ss, form, collector, 0}; }

// Collector numbers are counted separately for each kind. Collector 1, for example, occurs in rows
// of kind 1 and of kind 2, so a number means something only together with its kind.
struct MmMasterMap {
  std::vector<DraStvMasterMapRow> rows;

  // Adds one row for every pairing of type and entry: three types with three entries make nine
  // rows. The codes are narrowed to 8 bits, so ofp must lie in -128 to 127 and the others in 0 to
  // 255, while element type and collector are not narrowed.
  void Add(int ofp, int kind, std::initializer_list<int> types, std::initializer_list<MmEntry> entries) {
    for (int t : types)
      for (const MmEntry& e : entries)
        rows.push_back({static_cast<std::int8_t>(ofp), static_cast<std::uint8_t>(kind), t,
                        static_cast<std::uint8_t>(e.vonOct), static_cast<std::uint8_t>(e.stressStrain),
                        static_cast<std::uint8_t>(e.form), e.collector, static_cast<std::uint8_t>(e.analysis)});
  }
  // One collector for a whole list of types, with form 1 and all other codes 0. A braced list
  // followed by a plain number selects this overload, and {10185} is then a list holding one type,
  // not a length.
  void Add(int ofp, int kind, const std::vector<int>& types, int collector) {
    for (int t : types)
      rows.push_back({static_cast<std::int8_t>(ofp), static_cast<std::uint8_t>(kind), t, 0, 0, 1, collector, 0});
  }
  // Six forms of rods: (0, stress/strain, form) for forms 1 to 3.
  void Rods(int ofp, std::initializer_list<int> types, int first) {
    // Takes six collector numbers in a row, stress before strain within each form. Rods(5, {2},
    // 36) uses 36 to 41, and strain in form 2 gets 36 + 3 = 39. The next group must start at least
    // six higher to stay apart.
    Add(ofp, 2, types,
        {MmV(0, 1, 1, first), MmV(0, 2, 1, first + 1), MmV(0, 1, 2, first + 2), MmV(0, 2, 2, first + 3),
         MmV(0, 1, 3, first + 4), MmV(0, 2, 3, first + 5)});
  }
  // Twelve forms of plates.
  void Plates(int ofp, std::initializer_list<int> types, int first) {
    // Takes twelve numbers in a row. Form 1 has separate collectors for von/oct 1 and 2; forms 2
    // and 3 have one with von/oct 0. Plates(5, {33, 74}, 58) uses 58 to 69, and von/oct 2 with
    // stress/strain 3 in form 1 gets 58 + 5 = 63.
    Add(ofp, 2, types,
        {MmV(1, 1, 1, first), MmV(2, 1, 1, first + 1), MmV(1, 2, 1, first + 2), MmV(2, 2, 1, first + 3),
         MmV(1, 3, 1, first + 4), MmV(2, 3, 1, first + 5), MmV(0, 1, 2, first + 6), MmV(0, 2, 2, first + 7),
         MmV(0, 3, 2, first + 8), MmV(0, 1, 3, first + 9), MmV(0, 2, 3, first + 10), MmV(0, 3, 3, first + 11)});
  }

  MmMasterMap() {
    Add(1, 1, {0}, {MmF(1, 1), MmF(3, 3)});
    Add(2, 1, {0}, {MmF(1, 4), MmF(2, 5), MmF(3, 6)});
    Add(3, 1, {0},
        {MmV(0, 0, 1, 7), MmV(0, 0, 2, 8), MmV(0, 0, 3, 9), MmV(0, 1, 1, 22), MmV(0, 1, 2, 23), MmV(0, 1, 3, 24),
         MmV(0, 2, 1, 25), MmV(0, 2, 2, 26), MmV(0, 2, 3, 27), MmV(0, 4, 1, 28), MmV(0, 4, 2, 29), MmV(0, 4, 3, 30)});
    // Types listed together share their collectors, so a change to one of these collector
    // definitions affects every type in the braces.
    Add(4, 2, {1, 3, 10}, {MmF(1, 1), MmF(2, 2), MmF(3, 3)});
    Add(4, 2, {2}, {MmF(1, 4), MmF(2, 5), MmF(3, 6)});
    Add(4, 2, {4}, {MmF(1, 7), MmF(2, 8), MmF(3, 9)});
    Add(4, 2, {11, 12, 20, 21}, {MmF(1, 10), MmF(2, 11), MmF(3, 12)});
    Add(4, 2, {24}, {MmF(2, 13), MmF(3, 14)});
    Add(4, 2, {33, 74}, {MmF(1, 15), MmF(2, 16), MmF(3, 17)});
    Add(4, 2, {34}, {MmF(1, 18), MmF(2, 19), MmF(3, 20)});
    Add(4, 2, {38}, {MmF(1, 21)});
    Add(4, 2, {64, 70, 75, 82, 144}, {MmF(1, 22), MmF(2, 23), MmF(3, 24)});
    Add(4, 2, {69}, {MmF(1, 25), MmF(2, 26), MmF(3, 27)});
    Add(4, 2, {100}, {MmF(1, 28)});
    Rods(5, {1, 3, 10}, 30);
    Rods(5, {2}, 36);
    Rods(5, {4}, 42);
    Rods(5, {11, 12}, 48);
    Add(5, 2, {24}, {MmV(0, 1, 2, 54), MmV(0, 2, 2, 55), MmV(0, 1, 3, 56), MmV(0, 2, 3, 57)});
    Plates(5, {33, 74}, 58);
    Rods(5, {34}, 70);
    Add(5, 2, {39, 67, 68},
        {MmV(1, 1, 1, 76), MmV(2, 1, 1, 77), MmV(1, 2, 1, 78), MmV(2, 2, 1, 79), MmV(0, 1, 2, 80), MmV(0, 2, 2, 81),
         MmV(0, 1, 3, 82), MmV(0, 2, 3, 83)});
    Add(5, 2, {53}, {MmV(1, 1, 1, 84), MmV(2, 1, 1, 85), MmV(1, 2, 1, 86), MmV(2, 2, 1, 87)});
    Plates(5, {64, 70, 75, 82, 144}, 88);
    Rods(5, {69}, 100);
    Add(5, 2, {85, 93}, {MmF(1, 106)});
    Add(5, 2, {91}, {MmV(0, 1, 1, 106)});
    Add(5, 2, {86}, {MmF(1, 107)});
    Add(5, 2, {87, 89, 92}, {MmF(1, 108)});
    // These two types have two rows that differ only in the analysis flag, so the caller must pass
    // 13 or 25 to find one; 0 matches neither.
    Add(5, 2, {88, 90}, {MmEntry{0, 0, 1, 109, 13}, MmEntry{0, 0, 1, 117, 25}});
    Add(5, 2, {94}, {MmF(1, 110)});
    Add(5, 2, {95, 96, 97, 98, 232, 233}, {MmV(1, 1, 1, 111), MmV(2, 1, 1, 112), MmV(1, 2, 1, 113), MmV(2, 2, 1, 114)});
    Add(5, 2, {100}, {MmV(0, 1, 1, 115), MmV(0, 2, 1, 116)});
    Add(5, 1, {0}, {MmV(0, 1, 1, 30)});
    // Both ofp codes lead to the same three collectors. The two loops below pair codes in the same
    // way.
    for (int ofp : {7, 14}) Add(ofp, 1, {0}, {MmF(1, 10), MmF(2, 11), MmF(3, 12)});
    for (int ofp : {10, 16}) Add(ofp, 1, {0}, {MmF(1, 13), MmF(2, 14), MmF(3, 15)});
    for (int ofp : {11, 17}) Add(ofp, 1, {0}, {MmF(1, 16), MmF(2, 17), MmF(3, 18)});
    Add(12, 1, {0}, {MmF(1, 19), MmF(2, 20), MmF(3, 21)});
    Add(15, 1, {0}, {MmF(1, 1), MmF(2, 2), MmF(3, 3)});
    Add(18, 2, {1, 2, 3, 4, 10, 11, 12, 20, 21, 24, 33, 34, 38, 39, 53, 64, 67, 68, 69, 70, 74, 75, 82, 144},
        {MmF(1, 29)});
    Add(19, 4, {0}, {MmF(1, 1)});
    Add(26, 3, {0}, {MmF(1, 1)});
    Add(27, 3, {0}, {MmF(1, 2)});
    Add(28, 3, {0}, {MmF(1, 3)});
    // Here the type field separates the rows: types 1 to 4 get collectors 32 to 35.
    for (int k = 0; k < 4; ++k) Add(41, 1, {k + 1}, {MmF(1, 32 + k)});

    // Composite and nonlinear datablocks by element type.
    const std::vector<int> general = {10018, 10022, 10030, 10075, 10085, 10086, 10139, 10140,
                                      10149, 10150, 10175, 10176, 10177, 10178, 10179, 10180};
    const std::vector<int> quadTria = {10151, 10152, 10153, 10154};
    Add(42, 5, general, 119);
    Add(42, 5, {10050, 10138, 10158, 10200}, 124);
    Add(42, 5, quadTria, 123);
    Add(42, 5, {10185}, 125);
    Add(42, 5, {184}, 132);
    Add(43, 2, {10007}, 128);
    Add(43, 2, {10011, 10149}, 136);
    Add(43, 2, {10027}, 137);
    Add(43, 2, {10125}, 138);
    Add(43, 2, {10134, 10185}, 140);
    Add(43, 2, {10151, 10152}, 139);
    Add(44, 5, general, 121);
    Add(44, 5, {10050, 10200}, 130);
    Add(44, 5, quadTria, 129);
    Add(44, 5, {10185}, 125);
    Add(44, 5, {184}, 132);
    Add(45, 1, {0}, {MmF(1, 31)});
    // Most types of the list get 122; 10086 gets 127, and 10177 and 10179 get 126.
    for (int t : general) Add(46, 5, {t}, t == 10086 ? 127 : (t == 10177 || t == 10179) ? 126 : 122);
    Add(46, 5, {10085}, 122);
    Add(46, 5, {10050, 10138, 10158, 10200}, 124);
    Add(46, 5, quadTria, 123);
    Add(46, 5, {10185}, 125);
    Add(46, 5, {184}, 132);
    Add(47, 2, {67}, {MmF(1, 118)});
    std::vector<int> all = general;
    // Extends the 16 general types by nine more, so the line below adds 25 rows that share
    // collector 120.
    for (int t : {10050, 10138, 10158, 10200, 10151, 10152, 10153, 10154, 10185}) all.push_back(t);
    Add(47, 5, all, 120);
  }
};

// Kind and collector take no part in the order, since they are the answer of a lookup and not its
// key. The sort and the binary search must both use this function, otherwise the search would miss
// rows.
int MmCompare(const DraStvMasterMapRow& a, const DraStvMasterMapRow& b) {
  if (a.ofpId != b.ofpId) return a.ofpId - b.ofpId;
  // Element types are full ints that come from callers, and a subtraction could overflow. The
  // other fields are 8 bits wide, so their difference always fits.
  if (a.elementType != b.elementType) return a.elementType < b.elementType ? -1 : 1;
  if (a.stressStrain != b.stressStrain) return a.stressStrain - b.stressStrain;
  if (a.vonOct != b.vonOct) return a.vonOct - b.vonOct;
  if (a.analysis != b.analysis) return a.analysis - b.analysis;
  return a.form - b.form;
}

// Table order, as compiled.
const std::vector<DraStvMasterMapRow>& MmTableRows() {
  // Built on the first call and kept for the life of the program.
  static const MmMasterMap m;
  return m.rows;
}

// Key order, for the lookups.
const std::vector<DraStvMasterMapRow>& MmSortedRows() {
  static const std::vector<DraStvMasterMapRow> sorted = [] {
    // Sorts a copy, because the dump and the size work on the table in its original order.
    std::vector<DraStvMasterMapRow> v = MmTableRows();
    // A stable sort keeps rows with equal keys in the order they were added, so the search returns
    // the earliest of them.
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return MmCompare(a, b) < 0; });
    return v;
  }();
  return sorted;
}

struct MmNamed {
  int code;
  const char* name;
};

// The fallback may be null, which DraStvOfpName uses to tell a missing code from a found one.
const char* MmFindName(const MmNamed* table, std::size_t n, int code, const char* other) {
  for (std::size_t i = 0; i < n; ++i)
    if (table[i].code == code) return table[i].name;
  return other;
}

}  // namespace

// The row belongs to the sorted table: callers may keep the pointer but must not free it.
const DraStvMasterMapRow* DraStvFindMasterMapRow(const DraStvMasterMapRow& key) {
  const auto& rows = MmSortedRows();
  auto it =
      std::lower_bound(rows.begin(), rows.end(), key, [](const auto& a, const auto& b) { return MmCompare(a, b) < 0; });
  // lower_bound gives the first row not less than the key, which may be a different row or the
  // end, so equality has to be tested.
  if (it == rows.end() || MmCompare(*it, key) != 0) return nullptr;
  return &*it;
}

int DraStvLookupMasterMap(int ofpId, int elementType, int form, int vonOct, int stressStrain, int analysis,
                          int* collector, int* kind) {
  *collector = 0;
  *kind = 0;
  // Codes outside the fields' widths match no row.
  if (ofpId < -128 || ofpId > 127 || form < 0 || form > 255 || vonOct < 0 || vonOct > 255 || stressStrain < 0 ||
      stressStrain > 255 || analysis < 0 || analysis > 255)
    return 1;
  // The range test has to come before these casts: form 257 would narrow to 1 and find the row of
  // another form. Kind and collector can be 0 because the comparison ignores them.
  DraStvMasterMapRow key{static_cast<std::int8_t>(ofpId),
                         0,
                         elementType,
                         static_cast<std::uint8_t>(vonOct),
                         static_cast<std::uint8_t>(stressStrain),
                         static_cast<std::uint8_t>(form),
                         0,
                         static_cast<std::uint8_t>(analysis)};
  // All six key fields must match; there is no fallback to a more general row. Ofp 5, type 2, form
  // 2, von/oct 0, stress/strain 2 and analysis 0 give collector 39 of kind 2.
  const DraStvMasterMapRow* row = DraStvFindMasterMapRow(key);
  if (!row) return 1;
  *collector = row->collector;
  *kind = row->kind;
  return 0;
}

// Counts rows, not collectors, so a collector shared by several types counts once for each of
// them.
int DraStvMasterMapSize() { return static_cast<int>(MmTableRows().size()); }

void DraStvDumpMasterMap(int ofpId) {
  FILE* f = DraStvDebugFile(DRA_STV_DEBUG_MAP);
  if (!f) return;
  const auto& rows = MmTableRows();
  std::fprintf(f, "************** Master Map able ***********\n");
  // This is the size of the whole table, even when only one ofp code is dumped.
  std::fprintf(f, "Number of Master Map enbtries = %d\n", static_cast<int>(rows.size()));
  for (const DraStvMasterMapRow& r : rows) {
    // An ofpId of 0 selects all rows.
    if (ofpId != 0 && r.ofpId != ofpId) continue;
    char ofp[128], ss[128], vo[128], kind[128], form[128], type[128], an[128];
    std::snprintf(ofp, sizeof ofp, " %d ( %s ) ", r.ofpId, DraStvOfpName(r.ofpId));
    std::snprintf(ss, sizeof ss, " %d ( %s ) ", r.stressStrain, DraStvStressStrainFormName(r.stressStrain, r.ofpId));
    std::snprintf(vo, sizeof vo, " %d ( %s ) ", r.vonOct, DraStvVonOctName(r.vonOct, r.ofpId));
    std::snprintf(kind, sizeof kind, " %d ( %s ) ", r.kind, DraStvResultKindName(r.kind));
    std::snprintf(form, sizeof form, " %d ( %s ) ", r.form, DraStvComplexFormName(r.form));
    std::snprintf(type, sizeof type, " %d ( %s ) ", r.elementType, DraStvElementTypeName(r.elementType));
    std::snprintf(an, sizeof an, " %d ( %s ) ", r.analysis, DraStvAnalysisFlagName(r.analysis));
    std::fprintf(f, " \n");
    std::fprintf(f, " ****************************************************\n");
    std::fprintf(f, " *OFP_ID =   %s   \n", ofp);
    std::fprintf(f, " *Result Type =   %s   \n", kind);
    std::fprintf(f, " *Element Type =   %s   \n", type);
    std::fprintf(f, " *Von/OCT Flag =   %s   \n", vo);
    std::fprintf(f, " *Sress/Strain Form  =   %s   \n", ss);
    std::fprintf(f, " *Result Numerical Form  =   %s   \n", form);
    std::fprintf(f, " *Analysis Type Flag =   %s   \n", an);
    std::fprintf(f, " * \n");
    std::fprintf(f, " *Result Collector ID  =   %d \n", r.collector);
    std::fprintf(f, " */ \n\n");
    // Repeats the row as plain numbers, in the field order the rows are built with.
    std::fprintf(f, "{ %6d,%6d,%6d,%6d,%6d, %6d,%6d,%6d   }, \n\n", r.ofpId, r.kind, r.elementType, r.vonOct,
                 r.stressStrain, r.form, r.collector, r.analysis);
    std::fflush(f);
    // The kind decides which definition table the collector number refers to. Rows of other kinds
    // are printed without a definition.
    if (r.kind == DRA_STV_KIND_ELEMENT) DraStvDumpElemEntryDef(r.collector);
    if (r.kind == DRA_STV_KIND_NODAL_VECTOR) DraStvDumpNodalEntryDef(r.collector);
  }
}

const char* DraStvOfpName(int ofpId) {
  static const MmNamed names[] = {{1, "OUGV1"},
                                  {2, "OPG1"},
                                  {3, "OQG1"},
                                  {4, "OEF1"},
                                  {5, "OES1"},
                                  {7, "OPHIG"},
                                  {10, "OUPV1_V"},
                                  {11, "OUPV1_A"},
                                  {12, "OPNL1"},
                                  {14, "OPHID"},
                                  {15, "OUDV1_D"},
                                  {16, "OUDV1_V"},
                                  {17, "OUDV1_A"},
                                  {18, "ONRGY1"},
                                  {19, "OGPFB1"},
                                  {26, "Grid Point Stress ( Surface )"},
                                  {27, "Grid Point Stress ( Volume - Direct )"},
                                  {28, "Grid Point Stress ( Volume - Principal )"}};
  const char* name = MmFindName(names, std::size(names), ofpId, nullptr);
  if (name) return name;
  // A code without an entry, such as 42, is noted in the debug file when there is one. The caller
  // still gets a printable string and needs no null check.
  if (FILE* f = DraStvDebugFile(DRA_STV_DEBUG_MAP)) std::fprintf(f, "What is OFP_ID = %d ?\n", ofpId);
  return "UN_KNOWN";
}

const char* DraStvResultKindName(int kind) {
  static const MmNamed names[] = {
      {1, "NODAL_VECTOR"}, {2, "ELEMENT"}, {3, "GRID_POINT_STRESS"}, {4, "GRID_POINT_FORCE"}, {5, "COMPOSITE"}};
  return MmFindName(names, std::size(names), kind, "UNKNOWN_RES_TYPE");
}

const char* DraStvAnalysisFlagName(int flag) { return flag == 1 ? "THERMAL Analysis" : "Not Applicable"; }

const char* DraStvComplexFormName(int form) {
  static const MmNamed names[] = {{1, "REAL"}, {2, "R_I"}, {3, "M_P"}};
  return MmFindName(names, std::size(names), form, "UN_KNOWN_RI");
}

const char* DraStvVonOctName(int flag, int ofpId) {
  // Only rows of ofp 5 carry a nonzero von/oct code, so the field has no meaning for the others.
  if (ofpId != 5) return "NOT APPLICABLE";
  static const MmNamed names[] = {{1, "OCTAHEDRAL"}, {2, "VON_MISES"}};
  return MmFindName(names, std::size(names), flag, "UN_KNOWN_VO");
}

// The same field means different things by ofp code: 1 is STRESS under 5 but MPC Forces under 3.
// That is why the ofp code is needed to name it.
const char* DraStvStressStrainFormName(int form, int ofpId) {
  if (ofpId == 5) {
    static const MmNamed names[] = {{1, "STRESS"}, {2, "STRAIN"}, {3, "STRAIN_CURVATURE"}};
    return MmFindName(names, std::size(names), form, "UN_KNOWN_SE");
  }
  if (ofpId == 3) {
    static const MmNamed names[] = {
        {0, "SPC Forces"}, {1, "MPC Forces"}, {2, "User SPC Forces"}, {4, "Auto SPC Forces"}};
    return MmFindName(names, std::size(names), form, "NOT APPLICABLE");
  }
  return "NOT APPLICABLE";
}

// A key outside the six listed gives 0, which no row uses as a shape.
int DraStvElementShape(int key) {
  static const int shapes[][2] = {{33, 3}, {74, 2}, {39, 4}, {67, 6}, {68, 5}, {34, 1}};
  for (const auto& s : shapes)
    if (s[0] == key) return s[1];
  return 0;
}

namespace {

// Only the first "nodes" positions count; the rest stay zero. The largest set has 20 nodes and
// fills the array, so a bigger set needs a bigger array here and in the callers' buffers.
struct MmNodeSet {
  int corners, nodes;
  int positions[20];
};

// Makes a set whose nodes lie in consecutive words: MmRun(4, 8, 3) has 4 corners and 8 nodes at
// positions 3 to 10. The node count must not exceed 20, since the loop does not check it.
MmNodeSet MmRun(int corners, int nodes, int first) {
  MmNodeSet s{corners, nodes, {}};
  for (int i = 0; i < nodes; ++i) s.positions[i] = first + i;
  return s;
}

const MmNodeSet* MmNodeSetRow(int set) {
  // Set numbers count from 1 and are used in the kind table below, so new sets belong at the end.
  // Set 8 is written out because its positions are not a run: 3, 5 and 7 come before 4, 6 and 8.
  static const MmNodeSet sets[15] = {MmRun(1, 1, 2),  MmRun(1, 2, 3),  MmRun(3, 6, 3),  MmRun(4, 8, 3),
                                     MmRun(4, 10, 3), MmRun(6, 15, 3), MmRun(8, 20, 3), {3, 6, {3, 5, 7, 4, 6, 8}},
                                     MmRun(4, 4, 3),  MmRun(3, 3, 3),  MmRun(1, 2, 2),  MmRun(1, 2, 5),
                                     MmRun(3, 3, 5),  MmRun(4, 4, 5),  MmRun(4, 9, 3)};
  return set >= 1 && set <= 15 ? &sets[set - 1] : nullptr;
}

// (shape, node count, topology code of the element library).
constexpr int kMmTopology[][3] = {
    {0, 1, 1},  {1, 2, 2},   {1, 3, 33},  {1, 4, 24},  {2, 3, 3},   {2, 6, 6},   {2, 4, 35},  {2, 7, 40},
    {2, 9, 48}, {2, 13, 54}, {3, 4, 4},   {3, 8, 8},   {3, 5, 34},  {3, 9, 39},  {3, 12, 49}, {3, 16, 53},
    {4, 4, 14}, {4, 10, 10}, {4, 5, 36},  {4, 11, 41}, {4, 14, 44}, {4, 15, 47}, {4, 16, 50}, {4, 40, 55},
    {5, 6, 26}, {5, 15, 25}, {5, 21, 21}, {5, 7, 37},  {5, 16, 42}, {5, 20, 45}, {5, 24, 51}, {5, 52, 56},
    {6, 8, 28}, {6, 20, 20}, {6, 27, 27}, {6, 9, 38},  {6, 21, 43}, {6, 26, 46}, {6, 32, 52}, {6, 64, 57}};

}  // namespace

namespace {

// (element kind, shape, node set) of the model import's element kinds: the
// shape of the kind's node-location rows and the node set whose word
// positions are the kind's node words. Kinds 14, 22, 28 and 29 have no row.
constexpr int kMmKindShapes[][3] = {
    {1, 1, 11}, {2, 1, 2},   {3, 1, 2},  {4, 1, 2},  {5, 3, 9},  {6, 1, 1},  {7, 1, 1},   {8, 1, 2},   {9, 1, 2},
    {10, 1, 2}, {11, 1, 2},  {12, 1, 2}, {13, 1, 2}, {15, 3, 9}, {16, 1, 2}, {17, 4, 5},  {18, 6, 7},  {19, 1, 2},
    {20, 5, 6}, {21, 2, 10}, {23, 2, 3}, {24, 3, 4}, {25, 2, 8}, {26, 3, 9}, {27, 2, 10}, {30, 3, 15}, {31, 1, 10}};

// Returns the three numbers of the row, with the shape at index 1 and the node set at index 2, or
// null for a kind that is not listed.
const int* MmKindRow(int kind) {
  for (const auto& r : kMmKindShapes)
    if (r[0] == kind) return r;
  return nullptr;
}

}  // namespace

// Kind 21 gives shape 2; a kind without a row, such as 14, gives 0.
int DraStvElementKindShape(int kind) {
  const int* r = MmKindRow(kind);
  return r ? r[1] : 0;
}

void DraStvElementNodeSet(int kind, int* corners, int* nodes, int* positions, int* status) {
  // Kind 20 leads to node set 6, that is 6 corners and 15 nodes at words 3 to 17. A kind without a
  // row leaves all outs untouched, status included.
  if (const int* r = MmKindRow(kind)) DraStvNodeSet(r[2], corners, nodes, positions, status);
}

void DraStvNodeSet(int set, int* corners, int* nodes, int* positions, int* status) {
  const MmNodeSet* s = MmNodeSetRow(set);
  // Status is written only on success, with 0. The caller has to preset it to something else to
  // notice a set number outside 1 to 15.
  if (!s) return;
  *corners = s->corners;
  *nodes = s->nodes;
  // Copies only the nodes in use, so the caller's array needs room for up to 20 positions and
  // anything beyond the count keeps its old value.
  std::copy(s->positions, s->positions + s->nodes, positions);
  *status = 0;
}

void DraStvTopologyNodeCount(int topology, int* nodes) {
  *nodes = 0;
  // Each topology code occurs once in the table, so the first match is the only one. Code 25 gives
  // 15 nodes, and an unknown code leaves the 0 set above.
  for (const auto& r : kMmTopology)
    if (r[2] == topology) {
      *nodes = r[1];
      return;
    }
}

void DraStvShapeTopology(int shape, int nodes, int* topology) {
  // Values above 1000 are handed back unchanged as the topology, without regard to the node count.
  if (shape > 1000) {
    *topology = shape;
    return;
  }
  *topology = 0;
  // Shape and node count must both match: shape 5 with 15 nodes gives 25, while shape 5 with 8
  // nodes is not listed and leaves 0.
  for (const auto& r : kMmTopology)
    if (r[0] == shape && r[1] == nodes) {
      *topology = r[2];
      return;
    }
}
