/*
 * Keeps the catalogue of result definitions in three families (nodal, gpf and element) and answers
 * lookups on it. Each family pairs definition rows with collectors, which list the rows they
 * deliver and, where there is one, the associated row of each. The nodal and element tables are
 * built on first use, while the gpf table is a compile-time constant. Rows also map to result type
 * ids: a fixed offset for nodal and gpf rows, a sorted and deduplicated numbering for element
 * rows. Only the element collectors change later, when DraStvAddPostCodeResDefs appends rows. The
 * dump and print routines at the end write the same tables as text.
 */
#include "results/DirectAccess/stvresdef.h"

#include "results/DirectAccess/qryutls.h"
#include "results/DirectAccess/stvtrace.h"

#include <algorithm>
#include <cstdio>
#include <array>
#include <vector>

namespace {

// The tables fill this type by position, so the field order matters: form comes before dataType
// here but after it in RdElemResDef. Both codes count from 1, as in DraStvNumericalFormName and
// DraStvDataTypeName.
struct RdNodalResDef {
  int primary, secondary, form, dataType, combine;
};
// The two arrays run in parallel: assoc[i] is the partner of rows[i], for example the imaginary
// row of a real one. A zero in assoc[0] means that the collector has no partners.
struct RdNodalEntryDef {
  int count;
  int rows[DRA_STV_NODAL_SLOTS];
  int assoc[DRA_STV_NODAL_SLOTS];
};
// Filled by position as well, with category between form and dataType; the category is 1 for a
// nodal and 2 for an element result.
struct RdGpfResDef {
  int primary, secondary, form, category, dataType, combine;
};
// Primary, secondary, dataType and form together identify a result type. The other four fields may
// differ between rows that share one. A postCode of 0 marks a row that is not selected by an
// output code.
struct RdElemResDef {
  int primary, secondary, dataType, coordType, form, elemPosKey, layerKey, postCode;
};

// Ten vector quantities of eight rows each, then the contact and crack-growth
// scalars and vectors.
struct RdNodalTables {
  // Rows and collectors count from 1, hence the extra element; index 0 stays zeroed and the range
  // checks refuse it.
  std::array<RdNodalResDef, DRA_STV_NODAL_RESDEFS + 1> rows{};
  std::array<RdNodalEntryDef, DRA_STV_NODAL_COLLECTORS + 1> entries{};
  RdNodalTables() {
    const int primaries[10] = {87, 24, 88, 89, 90, 91, 92, 93, 97, 98};
    const int combines[10] = {1, 2, 1, 1, 1, 1, 2, 1, 1, 1};
    // Each quantity takes eight consecutive rows: the secondary code alternates between 5 and 6,
    // and the form rises after every second row. For q = 1 and k = 3 this fills row 12 with
    // primary 24, secondary 6, form 2 (imaginary), data type 2 (vector) and combine rule 2.
    for (int q = 0; q < 10; ++q)
      for (int k = 0; k < 8; ++k) rows[8 * q + 1 + k] = {primaries[q], 5 + k % 2, 1 + k / 2, 2, combines[q]};
    // Each triple is primary, secondary and data type. These 19 quantities exist in real form only
    // and fill rows 81 to 99.
    const int tail[19][3] = {{114, 122, 1}, {115, 123, 1}, {115, 124, 1}, {116, 1, 1},   {117, 125, 1},
                             {118, 125, 1}, {119, 126, 1}, {119, 127, 1}, {119, 128, 1}, {120, 126, 2},
                             {120, 129, 2}, {121, 1, 1},   {121, 130, 1}, {121, 131, 1}, {121, 132, 1},
                             {122, 1, 2},   {123, 133, 2}, {123, 134, 2}, {123, 135, 2}};
    for (int i = 0; i < 19; ++i) rows[81 + i] = {tail[i][0], tail[i][1], 1, tail[i][2], 1};
    // Both lists must fit in DRA_STV_NODAL_SLOTS, since the copies have no limit of their own. An
    // empty second list leaves assoc at zero, which readers take as no partners.
    auto set = [&](int c, std::initializer_list<int> r, std::initializer_list<int> a) {
      RdNodalEntryDef& e = entries[c];
      e.count = static_cast<int>(r.size());
      std::copy(r.begin(), r.end(), e.rows);
      std::copy(a.begin(), a.end(), e.assoc);
    };
    // The first eight quantities get three collectors each: real only, real with imaginary, and
    // magnitude with phase. For q = 1, b is 8, so collector 4 lists rows 9 and 10, collector 5
    // lists 9, 11, 10, 12 with partners 11, 9, 12, 10, and collector 6 does the same with rows 13
    // to 16. The last two quantities are set by hand below because the ninth has no real with
    // imaginary collector.
    for (int q = 0; q < 8; ++q) {
      const int b = 8 * q;
      set(3 * q + 1, {b + 1, b + 2}, {});
      set(3 * q + 2, {b + 1, b + 3, b + 2, b + 4}, {b + 3, b + 1, b + 4, b + 2});
      set(3 * q + 3, {b + 5, b + 7, b + 6, b + 8}, {b + 7, b + 5, b + 8, b + 6});
    }
    set(25, {65, 66}, {});
    set(26, {69, 71, 70, 72}, {71, 69, 72, 70});
    set(27, {73, 74}, {});
    set(28, {73, 75, 74, 76}, {75, 73, 76, 74});
    set(29, {77, 79, 78, 80}, {79, 77, 80, 78});
    set(30, {81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91}, {});
    set(31, {92, 93, 94, 95, 96, 97, 98, 99}, {});
  }
};

// The table is built on the first call and stays constant, so references into it remain valid
// while the program runs.
const RdNodalTables& RdNodal() {
  static const RdNodalTables t;
  return t;
}

// The empty first entry keeps rows 1-based. Odd rows have primary 30 and even rows 31, in pairs
// that share a secondary code; DraStvGetGpfForceCode depends on those secondary codes.
constexpr RdGpfResDef kRdGpf[DRA_STV_GPF_RESDEFS + 1] = {
    {},
    {30, 78, 1, 2, 2, 1},
    {31, 78, 1, 2, 2, 1},
    {30, 55, 1, 1, 2, 2},
    {31, 55, 1, 1, 2, 2},
    {30, 80, 1, 1, 2, 2},
    {31, 80, 1, 1, 2, 2},
    {30, 81, 1, 1, 2, 2},
    {31, 81, 1, 1, 2, 2},
    {30, 82, 1, 1, 2, 2},
    {31, 82, 1, 1, 2, 2},
};

// Element rows: those the output-record descriptions define; any other row
// keeps primary 0 and takes no unique result type.
struct RdElemTables {
  // Rows that the constructor does not set keep primary 0. Collectors may list such rows, so being
  // listed does not prove that a row is defined.
  std::array<RdElemResDef, DRA_STV_ELEM_RESDEFS + 1> rows{};
  std::array<DraStvElemEntryDef, DRA_STV_ELEM_COLLECTORS + 1> entries{};
  // Result type id of each row, 0 for an undefined row; BuildUnique fills it together with
  // rowOfUnique.
  std::array<int, DRA_STV_ELEM_RESDEFS + 1> uniqueOfRow{};
  std::vector<int> rowOfUnique{0};  // representative row of each id, [0] unused
  RdElemTables() {
    // Bar forces: translational and rotational, real (form 1) and imaginary
    // (form 2); row 4 repeats row 2 and row 5 is its imaginary partner.
    rows[1] = {4, 5, 2, 1, 1, 1, 8, 0};
    rows[2] = {4, 6, 2, 1, 1, 1, 8, 0};
    rows[3] = {4, 5, 2, 1, 2, 1, 8, 0};
    // The copy has the same key as row 2, so both rows get one result type id. Collector 2 lists
    // row 4 paired with row 5, while collector 1 uses row 2.
    rows[4] = rows[2];
    rows[5] = {4, 6, 2, 1, 2, 1, 8, 0};
    rows[12] = {62, 7, 1, 0, 1, 4, 8, 0};
    rows[22] = {2, 16, 1, 0, 1, 5, 3, 0};
    rows[150] = {6, 1, 3, 1, 1, 1, 8, 0};
    rows[603] = {63, 92, 3, 1, 1, 4, 4, 0};
    rows[692] = {124, 150, 1, 0, 5, 2, 10, 0};
    // Nonlinear output quantities, chosen by the solver's output code.
    const int post[38][3] = {{49, 132, 1},  {128, 133, 1}, {129, 134, 1}, {69, 135, 1},  {78, 136, 1},  {9, 137, 1},
                             {10, 138, 1},  {17, 139, 1},  {59, 140, 1},  {127, 141, 1}, {7, 142, 1},   {8, 143, 1},
                             {48, 144, 1},  {58, 145, 1},  {68, 146, 1},  {28, 147, 1},  {108, 148, 1}, {241, 149, 1},
                             {242, 150, 1}, {243, 151, 1}, {91, 125, 1},  {19, 152, 1},  {29, 153, 1},  {39, 154, 1},
                             {547, 155, 1}, {548, 156, 1}, {549, 157, 1}, {531, 158, 1}, {341, 159, 3}, {301, 160, 3},
                             {401, 161, 3}, {321, 162, 3}, {331, 163, 3}, {371, 164, 3}, {501, 165, 3}, {511, 166, 3},
                             {111, 167, 3}, {541, 168, 3}};
    // The triples are output code, primary and data type, so the first value lands in the last
    // field. The triple 49, 132, 1 becomes the first post row, with primary 132, secondary 164,
    // data type 1 (scalar), form 1 and postCode 49.
    for (int i = 0; i < 38; ++i)
      rows[DRA_STV_FIRST_POST_ROW + i] = {post[i][1], 164, post[i][2], 0, 1, 2, 10, post[i][0]};

    // The number arguments follow the field order: positions, words per position, then the four
    // flags. Rows and partners are copied without a limit, so both lists must fit in
    // DRA_STV_ELEM_SLOTS. The flags are stored in 8 bits and are not all plain yes or no values:
    // collector 121 has 31 as its gridGauss.
    auto set = [&](int c, int ep, int words, int gg, int mid, int lay, int beam, const std::vector<int>& r,
                   const std::vector<int>& a) {
      DraStvElemEntryDef& e = entries[c];
      e.elemPositions = ep;
      e.wordsPerPosition = words;
      e.gridGauss = static_cast<std::uint8_t>(gg);
      e.elemMid = static_cast<std::uint8_t>(mid);
      e.layered = static_cast<std::uint8_t>(lay);
      e.beamStation = static_cast<std::uint8_t>(beam);
      e.count = static_cast<int>(r.size());
      std::copy(r.begin(), r.end(), e.rows);
      std::copy(a.begin(), a.end(), e.assoc);
    };
    // Both ends are included: span(22, 29) gives eight rows.
    auto span = [](int first, int last) {
      std::vector<int> v;
      for (int i = first; i <= last; ++i) v.push_back(i);
      return v;
    };
    // Joins two lists; the first is taken by value, so the caller's list is unchanged. For
    // collector 8 the joined lists pair row 22 with 38, 38 with 22, 46 with 54 and 54 with 46.
    auto cat = [](std::vector<int> a, const std::vector<int>& b) {
      a.insert(a.end(), b.begin(), b.end());
      return a;
    };
    set(1, 1, 2, 0, 0, 0, 0, {1, 2}, {});
    set(2, 1, 4, 0, 0, 0, 0, {1, 3, 4, 5}, {3, 1, 5, 4});
    set(4, 11, 9, 0, 0, 0, 1, {10, 11, 12}, {});
    // Rod stresses (real): the axial and torsional stresses as a tensor.
    set(30, 1, 6, 0, 0, 0, 0, {150}, {});
    set(8, 1, 32, 0, 0, 0, 0, cat(span(22, 29), span(38, 61)),
        cat(cat(span(38, 45), span(22, 29)), cat(span(54, 61), span(46, 53))));
    set(76, 9, 21, 1, 1, 0, 0, span(380, 394), {});
    set(111, 1, 9, 0, 0, 1, 0, span(557, 561), {});
    set(119, 4, 6, 2, 0, 1, 0, span(683, 706), {});
    set(121, 4, 1, 31, 0, 1, 0, {680, 681, 682}, {});
    set(128, 8, 10, 2, 0, 1, 0, {}, {});
    set(140, 1, 10, 2, 0, 1, 0, {}, {});
    // The count of this collector is still 0, so no reader that goes by count sees these values.
    // DraStvAddPostCodeResDefs overwrites them from slot 0 on.
    std::fill(std::begin(entries[140].rows), std::end(entries[140].rows), -1);

    // Must come after the last row assignment, because a row defined later would keep id 0.
    BuildUnique();
  }

  // Orders two rows by the four fields that make up a result type. Coordinate type, position key,
  // layer key and post code are left out on purpose of the key, so rows that differ only in those
  // compare equal and share an id.
  static int Compare(const RdElemResDef& a, const RdElemResDef& b) {
    if (a.primary != b.primary) return a.primary - b.primary;
    if (a.secondary != b.secondary) return a.secondary - b.secondary;
    if (a.dataType != b.dataType) return a.dataType - b.dataType;
    return a.form - b.form;
  }

  // Sorts the defined rows by (primary, secondary, data type, form), numbers
  // the distinct keys from 1 and keeps the last row in row order of each id.
  void BuildUnique() {
    // Ids follow the sorted order and not the row numbers, so defining a further row can shift the
    // ids that sort after it. Rows 2 and 4 have equal keys and get one id, for which the last loop
    // leaves row 4 as the representative.
    std::vector<int> order;
    for (int r = 1; r <= DRA_STV_ELEM_RESDEFS; ++r)
      if (rows[r].primary > 0) order.push_back(r);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(rows[a], rows[b]) < 0; });
    int id = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
      // Equal rows are neighbours after the sort, so comparing with the previous one is enough to
      // detect a new key.
      if (i == 0 || Compare(rows[order[i]], rows[order[i - 1]]) != 0) ++id;
      uniqueOfRow[order[i]] = id;
    }
    rowOfUnique.assign(static_cast<std::size_t>(id) + 1, -1);
    for (int r = 1; r <= DRA_STV_ELEM_RESDEFS; ++r)
      if (uniqueOfRow[r] > 0) rowOfUnique[uniqueOfRow[r]] = r;
  }
};

// Not const, unlike RdNodal, because DraStvAddPostCodeResDefs extends the collectors in place;
// later readers all see the added rows.
RdElemTables& RdElem() {
  static RdElemTables t;
  return t;
}

bool RdNodalRow(int r) { return r >= 1 && r <= DRA_STV_NODAL_RESDEFS; }
bool RdGpfRow(int r) { return r >= 1 && r <= DRA_STV_GPF_RESDEFS; }
bool RdElemRow(int r) { return r >= 1 && r <= DRA_STV_ELEM_RESDEFS; }
bool RdElemCollector(int c) { return c >= 1 && c <= DRA_STV_ELEM_COLLECTORS; }

// A null target skips the copy, so callers of the entry getters may ask for the count alone.
void RdCopyList(int count, const int* src, int* dst) {
  if (dst) std::copy(src, src + count, dst);
}

}  // namespace

// Returns 1 and leaves the outputs untouched for an unknown collector. Rows and assoc may be null,
// count may not; a given array needs room for the collector's full count.
int DraStvGetNodalEntryDef(int collector, int* count, int* rows, int* assoc) {
  if (collector < 1 || collector > DRA_STV_NODAL_COLLECTORS) return 1;
  const RdNodalEntryDef& e = RdNodal().entries[collector];
  *count = e.count;
  RdCopyList(e.count, e.rows, rows);
  RdCopyList(e.count, e.assoc, assoc);
  return 0;
}

int DraStvGetNodalResDef(int row, int* primary, int* secondary, int* dataType, int* form) {
  if (!RdNodalRow(row)) return 1;
  const RdNodalResDef& d = RdNodal().rows[row];
  *primary = d.primary;
  *secondary = d.secondary;
  *dataType = d.dataType;
  *form = d.form;
  return 0;
}

int DraStvGetNodalCombineRule(int row, int* rule) {
  if (!RdNodalRow(row)) return 1;
  *rule = RdNodal().rows[row].combine;
  return 0;
}

// Nodal ids are the row plus 10000 and gpf ids the row plus 20000, so nodal row 12 is 10012.
// Neither direction checks the upper range: an id below the offset gives a row of zero or less,
// which the row getters refuse.
int DraStvNodalResultTypeId(int row) { return row < 1 ? 0 : 10000 + row; }
int DraStvNodalResDefRow(int resultType) { return resultType < 1 ? 0 : resultType - 10000; }

// Collector 1 is the only one and lists all rows in order, without partners. Arrays that are
// passed need DRA_STV_GPF_RESDEFS elements.
int DraStvGetGpfEntryDef(int collector, int* count, int* rows, int* assoc) {
  if (collector != 1) return 1;
  *count = DRA_STV_GPF_RESDEFS;
  for (int i = 0; i < DRA_STV_GPF_RESDEFS; ++i) {
    if (rows) rows[i] = i + 1;
    if (assoc) assoc[i] = 0;
  }
  return 0;
}

int DraStvGetGpfResDef(int row, int* primary, int* secondary, int* category, int* dataType, int* form) {
  if (!RdGpfRow(row)) return 1;
  const RdGpfResDef& d = kRdGpf[row];
  *primary = d.primary;
  *secondary = d.secondary;
  *category = d.category;
  *dataType = d.dataType;
  *form = d.form;
  return 0;
}

int DraStvGetGpfCombineRule(int row, int* rule) {
  if (!RdGpfRow(row)) return 1;
  *rule = kRdGpf[row].combine;
  return 0;
}

int DraStvGpfResultTypeId(int row) { return row < 1 ? 0 : 20000 + row; }
int DraStvGpfResDefRow(int resultType) { return resultType < 1 ? 0 : resultType - 20000; }

// Derives the code from the secondary name code, so the two rows of a pair give the same answer:
// rows 3 and 4 give 0, rows 1 and 2 give -4. Unlike the other getters it also writes its output on
// failure, -999 for a row out of range.
int DraStvGetGpfForceCode(int row, int* code) {
  const int secondary = RdGpfRow(row) ? kRdGpf[row].secondary : 0;
  switch (secondary) {
    case 55:
      *code = 0;
      return 0;
    case 80:
      *code = -1;
      return 0;
    case 81:
      *code = -2;
      return 0;
    case 82:
      *code = -3;
      return 0;
    case 78:
      *code = -4;
      return 0;
    default:
      *code = -999;
      return 1;
  }
}

const char* DraStvResultCategoryName(int category) {
  switch (category) {
    case 1:
      return "NODAL_RESULT";
    case 2:
      return "ELEMENT_RESULT";
    default:
      return "UNKOWN_RESULT";
  }
}

// The pointer leads into the live table, so it also shows rows that DraStvAddPostCodeResDefs
// appends afterwards. It is null for an unknown collector.
const DraStvElemEntryDef* DraStvElemEntry(int collector) {
  return RdElemCollector(collector) ? &RdElem().entries[collector] : nullptr;
}

int DraStvGetElemEntryDef(int collector, int* count, int* rows, int* assoc) {
  const DraStvElemEntryDef* e = DraStvElemEntry(collector);
  if (!e) return 1;
  *count = e->count;
  RdCopyList(e->count, e->rows, rows);
  RdCopyList(e->count, e->assoc, assoc);
  return 0;
}

int DraStvGetElemPositionCount(int collector) {
  const DraStvElemEntryDef* e = DraStvElemEntry(collector);
  return e ? e->elemPositions : 0;
}

int DraStvGetElemEntryFlags(int collector, std::uint8_t* gridGauss, std::uint8_t* elemMid, std::uint8_t* layered,
                            std::uint8_t* beamStation) {
  const DraStvElemEntryDef* e = DraStvElemEntry(collector);
  if (!e) return 1;
  *gridGauss = e->gridGauss;
  *elemMid = e->elemMid;
  *layered = e->layered;
  *beamStation = e->beamStation;
  return 0;
}

// A row that is in range but undefined still returns 0, with primary 0; callers that need a
// defined row must test the primary.
int DraStvGetElemResDef(int row, int* primary, int* secondary, int* dataType, int* form) {
  if (!RdElemRow(row)) return 1;
  const RdElemResDef& d = RdElem().rows[row];
  *primary = d.primary;
  *secondary = d.secondary;
  *dataType = d.dataType;
  *form = d.form;
  return 0;
}

int DraStvGetElemResDefKeys(int row, int* coordType, int* elemPosKey, int* layerKey) {
  if (!RdElemRow(row)) return 1;
  const RdElemResDef& d = RdElem().rows[row];
  *coordType = d.coordType;
  *elemPosKey = d.elemPosKey;
  *layerKey = d.layerKey;
  return 0;
}

int DraStvGetElemPostCode(int row) { return RdElemRow(row) ? RdElem().rows[row].postCode : 0; }

// Appends to the collector the post rows whose output code is among the n codes. They follow table
// order and not the order of codes: the codes 10 and 49 add the row for 49 first. Codes without a
// row are ignored and the partner list is not touched.
int DraStvAddPostCodeResDefs(int collector, int n, const int* codes) {
  if (!RdElemCollector(collector)) return 1;
  RdElemTables& t = RdElem();
  DraStvElemEntryDef& e = t.entries[collector];
  int c = e.count;
  for (int row = DRA_STV_FIRST_POST_ROW; row <= DRA_STV_LAST_POST_ROW; ++row) {
    const int p = t.rows[row].postCode;
    if (p == 0) continue;
    // A full collector ends the search; the rows added so far are kept and the result is still 0.
    if (c >= DRA_STV_ELEM_SLOTS) break;
    // The max treats a negative n as an empty code list, which then matches nothing.
    if (std::find(codes, codes + std::max(n, 0), p) == codes + std::max(n, 0)) continue;
    // Rows already listed are skipped, so repeating a call with the same codes adds nothing.
    if (std::find(e.rows, e.rows + c, row) != e.rows + c) continue;
    e.rows[c++] = row;
  }
  e.count = c;
  return 0;
}

int DraStvElemResultTypeId(int row) {
  if (row < 1 || row > DRA_STV_ELEM_RESDEFS) return 0;
  return RdElem().uniqueOfRow[row];
}

// Slot 0 of rowOfUnique is unused and does not count; valid ids run from 1 to this value.
int DraStvElemResultTypeCount() { return static_cast<int>(RdElem().rowOfUnique.size()) - 1; }

// Goes from the id to its representative row. Any row of the same id would give the same four
// values, since they form the key; use the row itself for coordinate type or position keys.
int DraStvGetElemResultType(int id, int* primary, int* secondary, int* dataType, int* form) {
  const RdElemTables& t = RdElem();
  if (id < 1 || id >= static_cast<int>(t.rowOfUnique.size()) || t.rowOfUnique[id] < 1) return 1;
  return DraStvGetElemResDef(t.rowOfUnique[id], primary, secondary, dataType, form);
}

const char* DraStvDataTypeName(int code) {
  static const char* const names[] = {"SCALAR", "VECTOR", "TENSOR", "ENG_TENSOR", "ENG_TENSOR_CURV"};
  return code >= 1 && code <= 5 ? names[code - 1] : "Unknown Data Type";
}

const char* DraStvCoordTypeName(int code) {
  // Coordinate codes start at 0, so they index the table directly, while data type and form codes
  // start at 1.
  static const char* const names[] = {"Not Applicable", "ELEM_SYS",     "QUAD_BISEC_SYS", "CORDMAT_SYS",
                                      "HEXA_ELEM_SYS",  "GAP_ELEM_SYS", "MAT_SYS"};
  return code >= 0 && code <= 6 ? names[code] : "Unknown Coordinate Type";
}

const char* DraStvNumericalFormName(int code) {
  static const char* const names[] = {"REAL_TYPE", "IMAG_TYPE", "COMPLEX_MAG", "COMPLEX_PHASE"};
  return code >= 1 && code <= 4 ? names[code - 1] : "Unknown Numerical Form";
}

namespace {

// Looks up both names on construction. Each buffer holds 81 characters, of which the print
// routines show at most 80 and the dumps 32.
struct RdResNames {
  char primary[81];
  char secondary[81];
  RdResNames(int p, int s) {
    QryGetPrimaryResultName(p, primary);
    QryGetSecondaryResultName(s, secondary);
  }
};

// "%d," per entry, a line break after every `perLine` entries.
void RdDumpRowList(FILE* f, int count, const int* rows, int perLine) {
  for (int i = 0; i < count; ++i) {
    std::fprintf(f, "%d,", rows[i]);
    if ((i + 1) % perLine == 0) std::fprintf(f, "\n   ");
  }
}

// The partner block appears only when assoc[0] is set. Its length is found by running to the first
// zero, with maxAssoc as the limit for an array that has no zero in it.
void RdDumpLists(FILE* f, int count, const int* rows, const int* assoc, int maxAssoc, int perLine) {
  std::fprintf(f, "   Number of RES_DEFS= \"%d\" \n\n", count);
  std::fprintf(f, "   RES_DEF entries \n");
  std::fprintf(f, "   ++++++++++++++++\n");
  std::fprintf(f, "   ");
  RdDumpRowList(f, count, rows, perLine);
  std::fprintf(f, "\n");
  if (count > 0 && assoc[0] != 0) {
    std::fprintf(f, "   \n   associated RES_DEF entries \n");
    std::fprintf(f, "   ++++++++++++++++++++++++++ \n");
    std::fprintf(f, "   ");
    int n = 0;
    while (n < maxAssoc && assoc[n] != 0) ++n;
    RdDumpRowList(f, n, assoc, perLine);
  }
}

// Each dump routine passes its own static pointer. While the debug file is null it is asked for
// again on the next call; once obtained it is reused.
FILE* RdMapDump(FILE*& remembered) {
  if (!remembered) remembered = DraStvDebugFile(DRA_STV_DEBUG_MAP);
  return remembered;
}

void RdDumpNamedCode(FILE* f, const char* label, int code, const char* name) {
  std::fprintf(f, "       %s = \"(%d)\" \"%.32s\"\n", label, code, name);
}

}  // namespace

void DraStvDumpNodalEntryDef(int collector) {
  static FILE* remembered = nullptr;
  FILE* f = RdMapDump(remembered);
  if (!f || collector < 1 || collector > DRA_STV_NODAL_COLLECTORS) return;
  const RdNodalEntryDef& e = RdNodal().entries[collector];
  RdDumpLists(f, e.count, e.rows, e.assoc, DRA_STV_NODAL_SLOTS, 12);
  std::fprintf(f, "\n");
  for (int i = 0; i < e.count; ++i) {
    const RdNodalResDef& d = RdNodal().rows[e.rows[i]];
    const RdResNames names(d.primary, d.secondary);
    std::fprintf(f, " \n");
    std::fprintf(f, "       RES_DEF[ %d ]   \n", e.rows[i]);
    std::fprintf(f, "       ----------------\n\n");
    RdDumpNamedCode(f, "Result Type primary name", d.primary, names.primary);
    RdDumpNamedCode(f, "Result Type secondary name", d.secondary, names.secondary);
    RdDumpNamedCode(f, "Data Type", d.dataType, DraStvDataTypeName(d.dataType));
    RdDumpNamedCode(f, "Numerical Form", d.form, DraStvNumericalFormName(d.form));
  }
}

void DraStvDumpGpfEntryDef(int collector) {
  static FILE* remembered = nullptr;
  FILE* f = RdMapDump(remembered);
  if (!f || collector != 1) return;
  int count = 0, rows[DRA_STV_GPF_SLOTS], assoc[DRA_STV_GPF_SLOTS];
  // The getter writes DRA_STV_GPF_RESDEFS entries, so DRA_STV_GPF_SLOTS must not be smaller.
  DraStvGetGpfEntryDef(collector, &count, rows, assoc);
  RdDumpLists(f, count, rows, assoc, 4, 10);
  std::fprintf(f, "\n");
  for (int i = 0; i < count; ++i) {
    const RdGpfResDef& d = kRdGpf[rows[i]];
    const RdResNames names(d.primary, d.secondary);
    std::fprintf(f, " \n");
    std::fprintf(f, "       RES_DEF[ %d ]   \n", rows[i]);
    std::fprintf(f, "       ----------------\n\n");
    RdDumpNamedCode(f, "Result Type primary name", d.primary, names.primary);
    RdDumpNamedCode(f, "Result Type secondary name", d.secondary, names.secondary);
    std::fprintf(f, "       Result category= \"(%d)\" \"%.32s\"\n", d.category, DraStvResultCategoryName(d.category));
    RdDumpNamedCode(f, "Data Type", d.dataType, DraStvDataTypeName(d.dataType));
    RdDumpNamedCode(f, "Numerical Form", d.form, DraStvNumericalFormName(d.form));
  }
}

void DraStvDumpElemEntryDef(int collector) {
  static FILE* remembered = nullptr;
  FILE* f = RdMapDump(remembered);
  const DraStvElemEntryDef* e = DraStvElemEntry(collector);
  if (!f || !e) return;
  std::fprintf(f, "   Number of Element Positions, i.e. EP = \"%d\" \n", e->elemPositions);
  std::fprintf(f, "   Number of words per EP = \"%d\" \n", e->wordsPerPosition);
  std::fprintf(f, "   Grid/Gauss Flag= \"%d\" \n", e->gridGauss);
  std::fprintf(f, "   Element MID Flag= \"%d\" \n", e->elemMid);
  std::fprintf(f, "   Layered results Flag= \"%d\" \n", e->layered);
  std::fprintf(f, "   Beam with intermediate station flag= \"%d\" \n\n", e->beamStation);
  RdDumpLists(f, e->count, e->rows, e->assoc, e->count, 10);
  std::fprintf(f, "\n\n");
  for (int i = 0; i < e->count; ++i) {
    const int row = e->rows[i];
    // Guards the table access against row numbers out of range, such as the -1 filler.
    if (row < 1 || row > DRA_STV_ELEM_RESDEFS) continue;
    const RdElemResDef& d = RdElem().rows[row];
    // The names come from the representative row of the result type. For an undefined row the id
    // is 0, the lookup fails, and p and s keep the row's own codes. The lookup's dt and form are
    // not used; the lines below print those of the row.
    int p = d.primary, s = d.secondary, dt = 0, form = 0;
    DraStvGetElemResultType(DraStvElemResultTypeId(row), &p, &s, &dt, &form);
    const RdResNames names(p, s);
    std::fprintf(f, "       RES_DEF[ %d ]   \n", row);
    std::fprintf(f, "       ----------------\n\n");
    RdDumpNamedCode(f, "Result Type primary name", p, names.primary);
    RdDumpNamedCode(f, "Result Type secondary name", s, names.secondary);
    RdDumpNamedCode(f, "Data Type", d.dataType, DraStvDataTypeName(d.dataType));
    RdDumpNamedCode(f, "Coordinate Type", d.coordType, DraStvCoordTypeName(d.coordType));
    RdDumpNamedCode(f, "Numerical Form", d.form, DraStvNumericalFormName(d.form));
    std::fprintf(f, "       Element Position key= \"(%d)\" \n", d.elemPosKey);
    std::fprintf(f, "       Layer Position key= \"(%d)\" \n\n", d.layerKey);
  }
}

void DraStvPrintNodalResDefs() {
  for (int r = 1; r <= DRA_STV_NODAL_RESDEFS; ++r) {
    const RdNodalResDef& d = RdNodal().rows[r];
    const RdResNames names(d.primary, d.secondary);
    std::printf(" %3d %3d %3d\n", d.form, d.dataType, d.combine);
    std::printf("%.80s\n%.80s\n", names.primary, names.secondary);
  }
}

void DraStvPrintGpfResDefs() {
  for (int r = 1; r <= DRA_STV_GPF_RESDEFS; ++r) {
    const RdGpfResDef& d = kRdGpf[r];
    const RdResNames names(d.primary, d.secondary);
    std::printf(" %3d %3d %3d %3d\n", d.form, d.category, d.dataType, d.combine);
    std::printf("%.80s\n%.80s\n", names.primary, names.secondary);
  }
}

void DraStvPrintElemEntryDefs() {
  // Prints one row. The caller checks the range first, because the row indexes the table directly.
  auto line = [](int row) {
    const RdElemResDef& d = RdElem().rows[row];
    const RdResNames names(d.primary, d.secondary);
    std::printf(" %d: %3d %3d %3d %3d\n", row, d.dataType, d.form, d.coordType, d.elemPosKey);
    std::printf("%.80s\n%.80s\n", names.primary, names.secondary);
  };
  for (int c = 1; c <= DRA_STV_ELEM_COLLECTORS; ++c) {
    const DraStvElemEntryDef& e = RdElem().entries[c];
    std::printf("\n Entry_Def = %d:\n", c);
    if (e.count != 0) {
      std::printf("Res_Def:\n");
      for (int i = 0; i < e.count; ++i)
        if (e.rows[i] >= 1 && e.rows[i] <= DRA_STV_ELEM_RESDEFS) line(e.rows[i]);
    }
    // As in the dumps, assoc[0] decides whether there are partners; the range check in the loop
    // then passes over zeros further on.
    if (e.count != 0 && e.assoc[0] != 0) {
      std::printf("Assoc_Def:\n");
      for (int i = 0; i < e.count; ++i)
        if (e.assoc[i] >= 1 && e.assoc[i] <= DRA_STV_ELEM_RESDEFS) line(e.assoc[i]);
    }
    std::printf("\n");
  }
}
