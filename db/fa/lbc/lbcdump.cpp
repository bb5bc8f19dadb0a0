// Dumps of the marker and LBC tables.
#include "db/fa/lbc/lbcdump.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/marker.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "platform/kdb/kdb.h"

namespace {

// Key of a row in its index: up to three words, compared in order.
using LdKey = std::array<long long, 3>;

// A record with its index key worked out beforehand, so that ldDump can sort, search and stop
// without knowing the record type.
template <class Row>
struct LdRow {
  LdKey key;
  Row row;
};

// Dumps the rows of a table in key order from the first row at or after the
// start key (the given words, then zeros); a keyed dump (keyWords > 0) stops
// at the first row whose leading key words differ. beforeRow, when set, runs
// before each printed row with its index among the printed rows.
template <class Row>
void ldDump(std::vector<LdRow<Row>> rows, int keyWords, LdKey start, const char* empty, const char* header,
            const std::function<void(const Row&, int)>& print) {
  // The sort is stable, so rows with equal keys stay in the order their reader delivered them.
  // This matters where the key is shorter than the row's identity, as for marker entities keyed by
  // marker id alone.
  std::stable_sort(rows.begin(), rows.end(), [](const LdRow<Row>& a, const LdRow<Row>& b) { return a.key < b.key; });
  // Arrays compare word by word, so this finds the first row whose key is not below the start key.
  // With ids 3, 7 and 9 and a start of 7, the dump begins at 7. An unkeyed dump starts at zeros,
  // so a row with a negative first word would lie before it and not be printed.
  auto it =
      std::lower_bound(rows.begin(), rows.end(), start, [](const LdRow<Row>& r, const LdKey& k) { return r.key < k; });
  if (it == rows.end()) {
    std::fputs(empty, stdout);
    std::fflush(stdout);
    return;
  }
  bool headerDue = true;
  int printed = 0;
  for (; it != rows.end(); ++it) {
    // With keyWords 0 the compared range is empty and always equal, so the loop runs to the last
    // row. With ids 3 and 7, a start of 5 and one key word, the search lands on 7, the words
    // differ at once, and neither header nor row is printed.
    if (!std::equal(start.begin(), start.begin() + keyWords, it->key.begin())) break;
    if (headerDue) {
      // The count is that of the whole table, not of the rows a keyed dump goes on to print. The
      // header waits for the first matching row.
      std::printf(header, static_cast<int>(rows.size()));
      headerDue = false;
    }
    print(it->row, printed++);
  }
  std::fflush(stdout);
}

// Words left out become 0, the lowest value for non-negative ids, so a partial key used as a start
// lands before all rows that share its leading words.
LdKey ldKey(long long a = 0, long long b = 0, long long c = 0) { return LdKey{a, b, c}; }

// Calls visit on every row of a schema entity, in one walk.
template <class Visit>
void ldWalkAll(const Entity& entity, Visit visit) {
  // Without an open database nothing is visited. An exception ends the walk quietly, and the rows
  // visited so far stay with the caller, so a dump may be shorter than the table without any
  // message.
  if (!Db::m_current) return;
  try {
    BaseIter it;
    if (!Db::m_current->getAll(it, entity).isOk()) return;
    InstanceHandle h;
    while (it.next(h).isOk()) visit(h);
  } catch (const KdbException&) {
  }
}

// ---- rows of each table ------------------------------------------------------------------------

std::vector<DbMarkerRecord> ldMarkers() {
  // A walk that cannot start gives an empty list, which the dump shows in the same way as an empty
  // table. Records are copied out, so the list does not depend on the pointer the walk returns.
  std::vector<DbMarkerRecord> out;
  if (DbInitMarker() != 0) return out;
  while (DbMarkerRecord* rec = DbNextMarker()) out.push_back(*rec);
  return out;
}

std::vector<DbMarkerEntityRecord> ldMarkerEntities() {
  std::vector<DbMarkerEntityRecord> out;
  // ldMarkers finishes its own walk and returns a list before the first entity walk starts, so the
  // two walks are never nested. A marker whose entity walk cannot start is left out and the rest
  // still follow.
  for (const DbMarkerRecord& marker : ldMarkers()) {
    if (DbInitMarkerEntities(marker.id) != 0) continue;
    while (DbMarkerEntityRecord* rec = DbNextMarkerEntity()) out.push_back(*rec);
  }
  return out;
}

std::vector<DbLbcRecord> ldLbcs() {
  std::vector<DbLbcRecord> out;
  if (DbInitAllLbcs() != 0) return out;
  while (DbLbcRecord* rec = DbNextLbcRecord()) out.push_back(*rec);
  return out;
}

// Records of an in-memory relation read through its first index.
template <class Record>
std::vector<Record> ldRelationRows(int relation) {
  // Record must be the plain struct stored in the given relation: the bytes are copied straight
  // into it, with no check of the type here. A wrong pairing of relation and Record would compile
  // and give meaningless fields.
  std::vector<Record> out;
  unsigned char key[DB_REL_WALK_MAX_KEY];
  RecordKey data{0, 0};
  DbRelWalk walk{};
  // The walk fills key and data for each row; only data is used, to reach the record. Any nonzero
  // status ends the loop, whether it is the end or a failure.
  for (int st = dbRelWalkFirst(&walk, relation, 0, 0, nullptr, key, &data); st == 0;
       st = dbRelWalkNext(&walk, key, &data)) {
    const char* address = nullptr;
    // A record that cannot be read is skipped; continue still runs dbRelWalkNext in the loop
    // header, so the walk moves on.
    if (dbRecordRead(data, std::int64_t{sizeof(Record)}, &address) != 0 || !address) continue;
    Record rec;
    // Copied with memcpy instead of through a cast pointer, so the stored bytes need not be
    // aligned for Record.
    std::memcpy(&rec, address, sizeof rec);
    out.push_back(rec);
  }
  return out;
}

std::vector<DbLbcAppRegionRecord> ldAppRegions() {
  std::vector<DbLbcAppRegionRecord> out;
  for (const DbLbcRecord& lbc : ldLbcs()) {
    // Region rows are fetched LBC by LBC, with up to two application regions each. The count call
    // supplies the region ids and the sizes for the arrays below, so it has to come before the
    // bulk read.
    int regionIds[2] = {0, 0}, counts[2] = {0, 0};
    if (DbFCountLbcApplRegionEntity(lbc.id, regionIds, counts) != 0) continue;
    for (int r = 0; r < 2; ++r) {
      // A slot without a region id or without members is passed over; this also keeps the
      // conversion to size_t from seeing a negative count.
      if (regionIds[r] <= 0 || counts[r] <= 0) continue;
      const size_t n = static_cast<size_t>(counts[r]);
      std::vector<int> types(n), ids(n), subs(n), sets(n), orders(n);
      int got = 0;
      if (DbGetBulkLbcAppRegion(lbc.id, regionIds[r], &got, types.data(), ids.data(), subs.data(), sets.data(),
                                orders.data()) != 0)
        continue;
      // Only the rows actually delivered are used; got may be lower than the count the arrays were
      // sized by.
      for (size_t i = 0; i < static_cast<size_t>(got); ++i) {
        DbLbcAppRegionRecord rec{};
        rec.lbcId = lbc.id;
        rec.entityType = types[i];
        rec.entityId = ids[i];
        // The sub id, set and order are narrowed to 16 bits, as the record holds them. A value
        // above 65535 would wrap: 65537 becomes 1.
        rec.entitySubId = static_cast<std::uint16_t>(subs[i]);
        rec.appRegionId = regionIds[r];
        rec.regionSet = static_cast<std::uint16_t>(sets[i]);
        rec.setOrder = static_cast<std::uint16_t>(orders[i]);
        out.push_back(rec);
      }
    }
  }
  return out;
}

std::vector<DbLbcFemRegionRecord> ldFemRegions() {
  std::vector<DbLbcFemRegionRecord> out;
  if (DbInitLbcFemRegionAllEntity() != 0) return out;
  while (DbLbcFemRegionRecord* rec = DbNextLbcFemRegionAllEntity()) out.push_back(*rec);
  return out;
}

std::vector<DbLbcFemDataRecord> ldFemData() {
  std::vector<DbLbcFemDataRecord> out;
  if (DbInitAllLbcFemData() != 0) return out;
  while (DbLbcFemDataRecord* rec = DbNextLbcFemData()) out.push_back(*rec);
  return out;
}

// Rows keyed by a function of the record.
template <class Record, class KeyOf>
std::vector<LdRow<Record>> ldKeyed(const std::vector<Record>& records, KeyOf keyOf) {
  // Keeps the order of the records, which the stable sort in ldDump relies on for equal keys.
  std::vector<LdRow<Record>> out;
  out.reserve(records.size());
  for (const Record& r : records) out.push_back({keyOf(r), r});
  return out;
}

// ---- headers and printers -----------------------------------------------------------------------

constexpr const char* kLdMarkerHeader =
    "\n==================== Marker Table (%d) ====================\n\n    Id     Name\n---------- "
    "---------------------------------------------------\n";
// Each table header is used as a printf format with the row count as its single argument, so it
// must hold exactly one %d and any literal percent sign would have to be doubled.
constexpr const char* kLdMarkerEntityHeader = "\n==================== MarkerEntity Table (%d) ====================\n\n";
constexpr const char* kLdLbcMarkerHeader =
    "\n==================== LbcMarker Table (%d) ====================\n\nMarker Tbl               Dynamic    Use  "
    "Disp.\n    Id       LBC ID    Eval. Value  Flag Lines\n---------- ---------- ------------- ---- -----\n";
constexpr const char* kLdLbcMarkerEntityHeader =
    "\n==================== LbcMarkerEntity Table (%d) ====================\n\n";
constexpr const char* kLdLbcHeader = "\n==================== Lbc Table (%d) ====================\n\n";
constexpr const char* kLdLinkHeader =
    "\n==================== LbcMarkerInMarker Table (%d) ====================\n\n                    Marker "
    "Tbl\nMarker Table ID  LBC Marker Table ID\n---------------  -------------------\n";
constexpr const char* kLdLbcDataHeader = "\n==================== LbcData Table (%d) ====================\n\n";
constexpr const char* kLdAppRegionHeader =
    "\n==================== LbcAppRegion Table (%d) ====================\n\n           Entity   Entity    Sub  "
    "Region Region  Set\n  Lbc ID    Type      ID       ID    ID     Set  Order\n---------- ------ ---------- ----- "
    "------ ------ -----\n";
constexpr const char* kLdFemRegionHeader =
    "\n==================== LbcFemRegion Table (%d) ====================\n\n           ------- Entity -------- App "
    "Region FEM Region Node  AppReg AppReg  FEM     FEM \n  LBC ID    Type     ID     Sub ID Set Order  Set Order  "
    "Pos.    ID    Set    Set    Region \n---------- ----- ---------- ------ ---------- ---------- ----- ------ ------ "
    "----- ----------\n";
constexpr const char* kLdFemDataHeader =
    "\n==================== LbcFemData Table (%d) ====================\n\n           Var     Fem     Data Scalar Dyn  "
    "Integer\n  LBC ID   ID   Region ID  Type Vector Flg   Value          Real Values         Dyn Field "
    "IDs\n---------- ---- ---------- ---- ------ --- ---------- ----------------------- -----------------\n";
// Column headings for the one-line forms. They are written with fputs, not as a format, and have
// to be kept in step with the field order and widths in the matching line printer.
constexpr const char* kLdMarkerEntityColumns =
    "\nTab Ent Ent   Sub FA  Vec Anc     Lab InH         CRes\nID  Typ ID    ID  Typ Typ Stl ULF Stl Alt CRF CID "
    "Array      Label\n--- --- ----- --- --- --- --- --- --- --- --- --- ---------- -----\n";
constexpr const char* kLdLbcMarkerEntityColumns =
    "\nTab Ent Ent   Sub CBx Vec Anc Var         Lab     InH     CRes           Ent\nID  Typ ID    ID  ID  Typ Stl ID "
    " ULF DOF Stl CID Alt CRF Array      Ord Ord Label\n--- --- ----- --- --- --- --- --- --- --- --- --- --- --- "
    "---------- --- --- -----\n";
// The headings come again before printed rows 0, 51, 102 and so on. Each row takes two output
// lines, so that is every 102 lines.
constexpr int kLdColumnRepeat = 51;

double ldD(float v) { return static_cast<double>(v); }

// The unused index is there because ldDump calls every printer with the record and its position
// among the printed rows.
void ldMarkerLine(const DbMarkerRecord& r, int) { std::printf("%10d %s\n", r.id, r.name); }

void ldMarkerEntityBlock(const DbMarkerEntityRecord& r, int) {
  std::printf("\n  Marker Table ID .. %-d\n", r.markerId);
  std::printf("    Entity ID ........ %-d\n", r.entityId);
  std::printf("    Entity Type ...... %-d\n", r.entityType);
  std::printf("    Entity Sub ID .... %-d\n", r.entitySubId);
  // Four significant digits, not four decimals: 1234.56 prints as 1235. The one-line form shows
  // six digits instead.
  std::printf("    Location ......... %.4g %.4g %.4g\n", ldD(r.location[0]), ldD(r.location[1]), ldD(r.location[2]));
  std::printf("    Normal ........... %.4g %.4g %.4g\n", ldD(r.normal[0]), ldD(r.normal[1]), ldD(r.normal[2]));
  std::printf("    FA Type .......... %-d\n", r.faType);
  std::printf("    Vector Type ...... %-d\n", r.vectorType);
  std::printf("    Anchor Style ..... %-d\n", r.anchorStyle);
  std::printf("    Label ............ %-s\n", r.label);
  std::printf("    Use Loc. Flag .... %-d\n", r.useLocationFlag);
  std::printf("    Label Style ...... %-d\n", r.labelStyle);
  std::printf("    Inhibit Alt. CID . %-d\n", r.inhibitAltCidDisplay);
  std::printf("    Conf. Res. Flag .. %-d\n", r.conflictResolutionFlag);
  std::printf("    CID .............. %-d\n", r.cFrameId);
  const int* c = r.conflictResolution;
  std::printf("    Conf. Res. ....... %-d %-d %-d %-d %-d\n", c[0], c[1], c[2], c[3], c[4]);
}

// Second output line of both one-line entity forms: the location in square brackets, then the
// normal in angle brackets. The width of 7 is a minimum, so long numbers push the rest of the line
// to the right.
void ldVectorLine(const float* location, const float* normal) {
  std::printf("    [%7g %7g %7g] <%7g %7g %7g>\n", ldD(location[0]), ldD(location[1]), ldD(location[2]), ldD(normal[0]),
              ldD(normal[1]), ldD(normal[2]));
}

void ldMarkerEntityLine(const DbMarkerEntityRecord& r, int index) {
  if (index % kLdColumnRepeat == 0) std::fputs(kLdMarkerEntityColumns, stdout);
  const int* c = r.conflictResolution;
  // The five conflict resolution values share one heading column of ten characters, two for each
  // and no separator: 1, 0, 2, 0, 0 prints as 1 0 2 0 0 after a leading blank. A value of two
  // digits would touch its neighbour. The frame id comes after the conflict flag here, but before
  // the inhibit flag in ldLbcMarkerEntityLine.
  std::printf("%3d %3d %5d %3d %3d %3d %3d %3d %3d %3d %3d %3d %2d%2d%2d%2d%2d %s\n", r.markerId, r.entityType,
              r.entityId, r.entitySubId, r.faType, r.vectorType, r.anchorStyle, r.useLocationFlag, r.labelStyle,
              r.inhibitAltCidDisplay, r.conflictResolutionFlag, r.cFrameId, c[0], c[1], c[2], c[3], c[4], r.label);
  ldVectorLine(r.location, r.normal);
}

void ldLbcMarkerLine(const DbLbcMarkerRecord& r, int) {
  // The evaluated value is shown with eight significant digits, more than the other printers give,
  // so that close values can be told apart.
  std::printf("%10d %10d %12.8g %4d %5d\n", r.markerId, r.lbcId, ldD(r.dynamicEvalValue), r.useFlag, r.displayLines);
}

void ldLbcMarkerEntityBlock(const DbLbcMarkerEntityRecord& r, int) {
  std::printf("\n   Marker Table ID .. %-d\n", r.markerId);
  std::printf("   Entity ID ........ %-d\n", r.entityId);
  std::printf("   Entity Type ...... %-d\n", r.entityType);
  std::printf("   Entity Sub ID .... %-d\n", r.entitySubId);
  std::printf("   Order ............ %-d\n", r.order);
  std::printf("   Entity Order ..... %-d\n", r.entityOrder);
  std::printf("   Location ......... %.4g %.4g %.4g\n", ldD(r.location[0]), ldD(r.location[1]), ldD(r.location[2]));
  std::printf("   Normal ........... %.4g %.4g %.4g\n", ldD(r.normal[0]), ldD(r.normal[1]), ldD(r.normal[2]));
  std::printf("   Color Box ID ..... %-d\n", r.colorBoxId);
  std::printf("   Vector Type ...... %-d\n", r.vectorType);
  std::printf("   Anchor Style ..... %-d\n", r.anchorStyle);
  std::printf("   Variable ID ...... %-d\n", r.variableId);
  std::printf("   Use Loc. Flag .... %-d\n", r.useLocationFlag);
  std::printf("   Disp. DOF ........ %-d\n", r.displacementDof);
  std::printf("   Label ............ %-s\n", r.label);
  std::printf("   Label Style ...... %-d\n", r.labelStyle);
  std::printf("   CID .............. %-d\n", r.cFrameId);
  std::printf("   Inhibit Alt. CID . %-d\n", r.inhibitAltCidDisplay);
  std::printf("   Conf. Res. Flag .. %-d\n", r.conflictResolutionFlag);
  const int* c = r.conflictResolution;
  std::printf("   Conf. Res. ....... %-d %-d %-d %-d %-d\n", c[0], c[1], c[2], c[3], c[4]);
}

void ldLbcMarkerEntityLine(const DbLbcMarkerEntityRecord& r, int index) {
  if (index % kLdColumnRepeat == 0) std::fputs(kLdLbcMarkerEntityColumns, stdout);
  const int* c = r.conflictResolution;
  // Fourteen numbers precede the five packed conflict values, and the two order numbers and the
  // label follow. printf does not check its arguments at run time, so a field added here needs its
  // own conversion in the format and its own heading in kLdLbcMarkerEntityColumns.
  std::printf("%3d %3d %5d %3d %3d %3d %3d %3d %3d %3d %3d %3d %3d %3d %2d%2d%2d%2d%2d %3d %3d %s\n", r.markerId,
              r.entityType, r.entityId, r.entitySubId, r.colorBoxId, r.vectorType, r.anchorStyle, r.variableId,
              r.useLocationFlag, r.displacementDof, r.labelStyle, r.cFrameId, r.inhibitAltCidDisplay,
              r.conflictResolutionFlag, c[0], c[1], c[2], c[3], c[4], r.order, r.entityOrder, r.label);
  ldVectorLine(r.location, r.normal);
}

// One link row reduced to its two ids. lbcMarkerId is filled from lbcId() of the row, and
// ldLinkLine prints it under the LBC marker heading.
struct LdLink {
  int markerId, lbcMarkerId;
};

void ldLinkLine(const LdLink& r, int) { std::printf("%15d  %19d\n", r.markerId, r.lbcMarkerId); }

void ldLbcBlock(const DbLbcRecord& r, int) {
  std::printf("\n   Lbc ID ........... %-d\n", r.id);
  std::printf("   Name ............. %-s\n", r.name);
  std::printf("   Target Elem Dim .. %-d, %d, %d\n", r.targetElemDim[0], r.targetElemDim[1], r.targetElemDim[2]);
  std::printf("   CID .............. %-d\n", r.cFrameId);
  std::printf("   Scale Factor ..... %-.4g\n", ldD(r.scaleFactor));
  std::printf("   Lbc Type ID ...... %-d\n", r.lbcTypeId);
  std::printf("   Category ......... %-d\n", r.category);
  std::printf("   App Region Couple. %-d\n", r.appRegionCouple);
  std::printf("   Dynamic Flag ..... %-d\n", r.dynamicFlag);
  std::printf("   All Fem Flag. %-d, %d, %d\n", r.allFem[0], r.allFem[1], r.allFem[2]);
  std::printf("   App Region Order . %-d\n", r.appRegionOrder);
  std::printf("   Equiv. Flag ...... %-d\n", r.equivFlag);
  std::printf("   Mod ACID Flag .... %-d\n", r.modAcidFlag);
}

void ldLbcDataBlock(const DbLbcDataRecord& r, int) {
  std::printf("\n   Lbc ID ........... %-d\n", r.lbcId);
  std::printf("   Variable ID ...... %-d\n", r.lbcVariableId);
  std::printf("   Data Type ........ %-d\n", r.dataType);
  std::printf("   Scalar/Vector Flg. %-d\n", r.scalarOrVector);
  std::printf("   Dynamic Flag ..... %-d\n", r.dynamicFlag);
  std::printf("   Eval. Flag ....... %-d\n", r.evalFlag);
  std::printf("   Integer Value .... %-d\n", r.integerValue);
  std::printf("   Char Value ....... %-s\n", r.charValue);
  // A component that DbCreateLbcSV marked as absent is stored as a quiet NaN, so it prints as nan
  // and not as a number.
  std::printf("   Real Value ....... %.4g %.4g %.4g\n", ldD(r.realValue[0]), ldD(r.realValue[1]), ldD(r.realValue[2]));
  std::printf("   Field IDs ........ %-d %-d %-d\n", r.fieldId[0], r.fieldId[1], r.fieldId[2]);
  std::printf("   Dynamic Field IDs. %-d %-d %-d\n", r.dynFieldId[0], r.dynFieldId[1], r.dynFieldId[2]);
  std::printf("   App Region IDs ... %-d %-d %-d\n", r.appRegionId[0], r.appRegionId[1], r.appRegionId[2]);
  std::printf("   Node ID .......... %-d\n", r.nodeId);
}

void ldAppRegionLine(const DbLbcAppRegionRecord& r, int) {
  std::printf("%10d %6d %10d %5d %6d %6d %5d\n", r.lbcId, r.entityType, r.entityId, r.entitySubId, r.appRegionId,
              r.regionSet, r.setOrder);
}

void ldFemRegionLine(const DbLbcFemRegionRecord& r, int) {
  std::printf("%10d %5d %10d %6d %10d %10d %5d %6d %6d %5d %10d\n", r.lbcId, r.entityType, r.entityId, r.entitySubId,
              r.appRegionSetOrder, r.femRegionSetOrder, r.nodePosition, r.appRegionId, r.appRegionSet, r.femSet,
              r.femRegionId);
}

void ldFemDataLine(const DbLbcFemDataRecord& r, int) {
  // The three dynamic field ids are joined by commas under one heading, unlike the real values,
  // which are separated by blanks.
  std::printf("%10d %4d %10d %4d %6d %3d %10d %7g %7g %7g %5d,%5d,%5d\n", r.lbcId, r.lbcVariableId, r.femRegionId,
              r.dataType, r.scalarOrVector, r.dynamicFlag, r.integerValue, ldD(r.realValue[0]), ldD(r.realValue[1]),
              ldD(r.realValue[2]), r.dynFieldId[0], r.dynFieldId[1], r.dynFieldId[2]);
}

// ---- the tables with their index keys ------------------------------------------------------------

void ldMarkerTable(int keyWords, LdKey start) {
  // keyWords and start go straight to ldDump: 0 prints the whole table, 1 just the marker whose id
  // is in start.
  ldDump<DbMarkerRecord>(ldKeyed(ldMarkers(), [](const DbMarkerRecord& r) { return ldKey(r.id); }), keyWords, start,
                         "The MARKER table is empty\n", kLdMarkerHeader, ldMarkerLine);
}

void ldMarkerEntityTable(bool byEntity, int keyWords, LdKey start, bool lines) {
  // Chooses which index the dump imitates. By entity the key has two words, type then id, so a
  // dump for one entity passes keyWords 2; by marker it has one. The flag, the word count and the
  // start key must agree, or the loop in ldDump compares unrelated values.
  auto keyOf = [byEntity](const DbMarkerEntityRecord& r) {
    return byEntity ? ldKey(r.entityType, r.entityId) : ldKey(r.markerId);
  };
  ldDump<DbMarkerEntityRecord>(ldKeyed(ldMarkerEntities(), keyOf), keyWords, start,
                               "The MARKER_ENTITY table is empty\n", kLdMarkerEntityHeader,
                               lines ? ldMarkerEntityLine : ldMarkerEntityBlock);
}

void ldLbcMarkerTable(bool byLbc, int keyWords, LdKey start) {
  // By LBC the marker id is the second word, so a dump for one LBC, which passes a single key
  // word, lists its markers in ascending id order.
  auto keyOf = [byLbc](const DbLbcMarkerRecord& r) { return byLbc ? ldKey(r.lbcId, r.markerId) : ldKey(r.markerId); };
  // This table is read directly from the in-memory relation, not through an Init and Next pair, so
  // the relation constant and the record type given here have to belong together.
  ldDump<DbLbcMarkerRecord>(ldKeyed(ldRelationRows<DbLbcMarkerRecord>(DB_REL_LBC_MARKER), keyOf), keyWords, start,
                            "The LBC_MARKER table is empty\n", kLdLbcMarkerHeader, ldLbcMarkerLine);
}

void ldLbcMarkerEntityTable(bool byEntity, int keyWords, LdKey start, bool lines) {
  // Same two indexes as ldMarkerEntityTable: entity type and id, or marker id alone. Entities of
  // one marker share a key and keep the order of the relation walk.
  auto keyOf = [byEntity](const DbLbcMarkerEntityRecord& r) {
    return byEntity ? ldKey(r.entityType, r.entityId) : ldKey(r.markerId);
  };
  ldDump<DbLbcMarkerEntityRecord>(ldKeyed(ldRelationRows<DbLbcMarkerEntityRecord>(DB_REL_LBC_MARKER_ENTITY), keyOf),
                                  keyWords, start, "The LBC_MARKER_ENTITY table is empty\n", kLdLbcMarkerEntityHeader,
                                  lines ? ldLbcMarkerEntityLine : ldLbcMarkerEntityBlock);
}

void ldLbcTable(int keyWords, LdKey start) {
  ldDump<DbLbcRecord>(ldKeyed(ldLbcs(), [](const DbLbcRecord& r) { return ldKey(r.id); }), keyWords, start,
                      "The LBC table is empty\n", kLdLbcHeader, ldLbcBlock);
}

void ldLbcDataTable(int keyWords, LdKey start) {
  std::vector<DbLbcDataRecord> rows;
  // Visits every row of the table in one walk, not LBC by LBC, so a row is listed even if its LBC
  // can no longer be found. The record starts zeroed, and the sort by LBC and variable id takes
  // place afterwards in ldDump.
  ldWalkAll(LbcData::entity, [&rows](InstanceHandle& h) {
    DbLbcDataRecord rec{};
    DbLbcDataFillRecord(KdbRef<LbcData>(h), &rec);
    rows.push_back(rec);
  });
  ldDump<DbLbcDataRecord>(ldKeyed(rows, [](const DbLbcDataRecord& r) { return ldKey(r.lbcId, r.lbcVariableId); }),
                          keyWords, start, "The LBC_DATA table is empty\n", kLdLbcDataHeader, ldLbcDataBlock);
}

void ldAppRegionTable(bool byEntity, int keyWords, LdKey start) {
  // An entity can belong to regions of several LBCs. Keyed by entity those rows come together, and
  // equal keys keep the order in which ldAppRegions went through the LBCs.
  auto keyOf = [byEntity](const DbLbcAppRegionRecord& r) {
    return byEntity ? ldKey(r.entityType, r.entityId) : ldKey(r.lbcId);
  };
  ldDump<DbLbcAppRegionRecord>(ldKeyed(ldAppRegions(), keyOf), keyWords, start, "The LBC_APP_REGION table is empty\n",
                               kLdAppRegionHeader, ldAppRegionLine);
}

void ldFemRegionTable(bool byEntity, int keyWords, LdKey start) {
  // The key is either the entity or the LBC alone; set and node order are not part of it, so rows
  // within one LBC stay as the walk delivered them.
  auto keyOf = [byEntity](const DbLbcFemRegionRecord& r) {
    return byEntity ? ldKey(r.entityType, r.entityId) : ldKey(r.lbcId);
  };
  ldDump<DbLbcFemRegionRecord>(ldKeyed(ldFemRegions(), keyOf), keyWords, start, "The LBC_FEM_REGION table is empty\n",
                               kLdFemRegionHeader, ldFemRegionLine);
}

void ldFemDataTable(bool byRegion, int keyWords, LdKey start) {
  // Either key is a single word, so both keyed dumps pass keyWords 1 and only the flag tells an FE
  // region id from an LBC id.
  auto keyOf = [byRegion](const DbLbcFemDataRecord& r) { return byRegion ? ldKey(r.femRegionId) : ldKey(r.lbcId); };
  ldDump<DbLbcFemDataRecord>(ldKeyed(ldFemData(), keyOf), keyWords, start, "The LBC_FEM_DATA table is empty\n",
                             kLdFemDataHeader, ldFemDataLine);
}

}  // namespace

// In the entry points from here on, a dump of a whole table passes 0 key words and a zero start,
// and a keyed one passes as many words as it puts into ldKey. Keep those two in step: a higher
// count would demand zeros in the remaining words, and a lower one would let rows of other keys
// through.
void DbDumpMarker() { ldMarkerTable(0, ldKey()); }
void DbDumpMarkerById(int markerId) { ldMarkerTable(1, ldKey(markerId)); }
void DbDumpMarkerEntity() { ldMarkerEntityTable(false, 0, ldKey(), false); }
// The last argument picks the one-line form; the keyed marker entity dumps use the block form.
void DbDumpMarkerEntity2() { ldMarkerEntityTable(false, 0, ldKey(), true); }
void DbDumpMarkerEntityById(int markerId) { ldMarkerEntityTable(false, 1, ldKey(markerId), false); }
// Entity ids are matched together with the type: 2 key words stop the dump at the first row with
// another type or id, so equal ids of different types are not mixed.
void DbDumpMarkerEntityByEntity(int entityType, int entityId) {
  ldMarkerEntityTable(true, 2, ldKey(entityType, entityId), false);
}
void DbDumpLbcMarker() { ldLbcMarkerTable(false, 0, ldKey()); }
void DbDumpLbcMarkerById(int markerId) { ldLbcMarkerTable(false, 1, ldKey(markerId)); }
void DbDumpLbcMarkerByLbc(int lbcId) { ldLbcMarkerTable(true, 1, ldKey(lbcId)); }
void DbDumpLbcMarkerEntity() { ldLbcMarkerEntityTable(false, 0, ldKey(), false); }
void DbDumpLbcMarkerEntity2() { ldLbcMarkerEntityTable(false, 0, ldKey(), true); }
void DbDumpLbcMarkerEntityById(int markerId) { ldLbcMarkerEntityTable(false, 1, ldKey(markerId), false); }
void DbDumpLbcMarkerEntityByEnt(int entityType, int entityId) {
  ldLbcMarkerEntityTable(true, 2, ldKey(entityType, entityId), false);
}

void DbDumpLbcMarkerInMarker() {
  std::vector<LdLink> links;
  ldWalkAll(LbcMarkerInMarker::entity, [&links](InstanceHandle& h) {
    KdbRef<LbcMarkerInMarker> link(h);
    KdbRef<Marker> marker = link->marker();
    // A link whose marker reference is null has no id to sort or print by and is left out, also
    // from the count in the header.
    if (!marker.isNull()) links.push_back({marker->id(), link->lbcId()});
  });
  // Sorted by marker id, then by the second id. There is no keyed form of this dump, so no key
  // words are compared.
  ldDump<LdLink>(ldKeyed(links, [](const LdLink& r) { return ldKey(r.markerId, r.lbcMarkerId); }), 0, ldKey(),
                 "The LBC_MARKER_IN_MARKER table is empty\n", kLdLinkHeader, ldLinkLine);
}

void DbDumpLbc() { ldLbcTable(0, ldKey()); }

void DbDumpLbcById(int lbcId) {
  // The table is read once for this check and again by ldLbcTable for the dump itself.
  const std::vector<DbLbcRecord> lbcs = ldLbcs();
  const DbLbcRecord* first = nullptr;
  // Finds the lowest id at or above the wanted one, which is where ldDump would start. With ids 3
  // and 7 and a request for 5 this gives 7, so the message below is printed; without the check
  // ldDump would stop at its first comparison and print nothing.
  for (const DbLbcRecord& r : lbcs)
    if (r.id >= lbcId && (!first || r.id < first->id)) first = &r;
  if (first && first->id != lbcId) {
    std::printf("The specified LBC ID (%d) does not exist.\n", lbcId);
    std::fflush(stdout);
    return;
  }
  ldLbcTable(1, ldKey(lbcId));
}

void DbDumpLbcData() { ldLbcDataTable(0, ldKey()); }
// One key word out of two: all variables of the LBC are listed, in ascending variable id.
void DbDumpLbcDataByLbc(int lbcId) { ldLbcDataTable(1, ldKey(lbcId)); }
void DbDumpLbcAppRegion() { ldAppRegionTable(false, 0, ldKey()); }
void DbDumpLbcAppRegionByLbc(int lbcId) { ldAppRegionTable(false, 1, ldKey(lbcId)); }
void DbDumpLbcAppRegionByEntity(int entityType, int entityId) {
  ldAppRegionTable(true, 2, ldKey(entityType, entityId));
}
void DbDumpLbcFemRegion() { ldFemRegionTable(false, 0, ldKey()); }
void DbDumpLbcFemRegionByLbc(int lbcId) { ldFemRegionTable(false, 1, ldKey(lbcId)); }
void DbDumpLbcFemRegionByEntity(int entityType, int entityId) {
  ldFemRegionTable(true, 2, ldKey(entityType, entityId));
}
void DbDumpLbcFemData() { ldFemDataTable(false, 0, ldKey()); }
void DbDumpLbcFemDataByLbc(int lbcId) { ldFemDataTable(false, 1, ldKey(lbcId)); }
// The id is compared with the FE region id of each row, so rows of that region are listed
// whichever LBC they name.
void DbDumpLbcFemDataByRegion(int femRegionId) { ldFemDataTable(true, 1, ldKey(femRegionId)); }
