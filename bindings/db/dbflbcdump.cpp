// Dump built-ins of the load/BC binding file.
#include "bindings/db/dbflbcdump.h"

#include <iterator>

#include "bindings/common/dbblt.h"
#include "db/fa/lbc/lbcdump.h"

namespace {

// Lets scripts print the marker and load/BC tables by turning each script call into one
// dump-function call. Every wrapper describes its script arguments in a signature string and reads
// them by index from 0: with "i i", a.i(0) is the first integer and a.i(1) the second, so string
// and indexes have to change together. The comma expression runs the dump for its output and then
// yields 0, whatever the dump returns. kDbFlbcDumpRows pairs the wrappers with their script names,
// and DbFlbcDumpRows hands that table to the registration code.
DB_BLT_NONE(lbdBltMarker, "", (DbDumpMarker(), 0))
DB_BLT_NONE(lbdBltMarkerEntity, "", (DbDumpMarkerEntity(), 0))
DB_BLT_NONE(lbdBltMarkerEntity2, "", (DbDumpMarkerEntity2(), 0))
DB_BLT_NONE(lbdBltMarkerEntityById, "i", (DbDumpMarkerEntityById(a.i(0)), 0))
DB_BLT_NONE(lbdBltMarkerEntityByEntity, "i i", (DbDumpMarkerEntityByEntity(a.i(0), a.i(1)), 0))
DB_BLT_NONE(lbdBltLbcMarker, "", (DbDumpLbcMarker(), 0))
DB_BLT_NONE(lbdBltLbcMarkerById, "i", (DbDumpLbcMarkerById(a.i(0)), 0))
DB_BLT_NONE(lbdBltLbcMarkerByLbc, "i", (DbDumpLbcMarkerByLbc(a.i(0)), 0))
DB_BLT_NONE(lbdBltLbcMarkerEntity, "", (DbDumpLbcMarkerEntity(), 0))
DB_BLT_NONE(lbdBltLbcMarkerEntity2, "", (DbDumpLbcMarkerEntity2(), 0))
DB_BLT_NONE(lbdBltLbcMarkerEntityById, "i", (DbDumpLbcMarkerEntityById(a.i(0)), 0))
DB_BLT_NONE(lbdBltLbcMarkerEntityByEnt, "i i", (DbDumpLbcMarkerEntityByEnt(a.i(0), a.i(1)), 0))
DB_BLT_NONE(lbdBltLbcMarkerInMarker, "", (DbDumpLbcMarkerInMarker(), 0))
DB_BLT_NONE(lbdBltLbc, "", (DbDumpLbc(), 0))
DB_BLT_NONE(lbdBltLbcData, "", (DbDumpLbcData(), 0))
DB_BLT_NONE(lbdBltLbcAppRegion, "", (DbDumpLbcAppRegion(), 0))
DB_BLT_NONE(lbdBltLbcAppRegionByEntity, "i i", (DbDumpLbcAppRegionByEntity(a.i(0), a.i(1)), 0))
DB_BLT_NONE(lbdBltLbcFemRegion, "", (DbDumpLbcFemRegion(), 0))
DB_BLT_NONE(lbdBltLbcFemRegionByLbc, "i", (DbDumpLbcFemRegionByLbc(a.i(0)), 0))
DB_BLT_NONE(lbdBltLbcFemRegionByEntity, "i i", (DbDumpLbcFemRegionByEntity(a.i(0), a.i(1)), 0))
DB_BLT_NONE(lbdBltLbcFemData, "", (DbDumpLbcFemData(), 0))
DB_BLT_NONE(lbdBltLbcFemDataByLbc, "i", (DbDumpLbcFemDataByLbc(a.i(0)), 0))
DB_BLT_NONE(lbdBltLbcFemDataByRegion, "i", (DbDumpLbcFemDataByRegion(a.i(0)), 0))

const DbBltRow kDbFlbcDumpRows[] = {
    {"dump_marker", lbdBltMarker},
    {"dump_marker_entity", lbdBltMarkerEntity},
    {"dump_marker_entity2", lbdBltMarkerEntity2},
    {"dump_marker_entity_by_id", lbdBltMarkerEntityById},
    {"dump_marker_entity_by_entity", lbdBltMarkerEntityByEntity},
    {"dump_lbc_marker", lbdBltLbcMarker},
    {"dump_lbc_marker_by_id", lbdBltLbcMarkerById},
    {"dump_lbc_marker_by_lbc", lbdBltLbcMarkerByLbc},
    {"dump_lbc_marker_entity", lbdBltLbcMarkerEntity},
    {"dump_lbc_marker_entity2", lbdBltLbcMarkerEntity2},
    {"dump_lbc_marker_entity_by_id", lbdBltLbcMarkerEntityById},
    {"dump_lbc_marker_entity_by_ent", lbdBltLbcMarkerEntityByEnt},
    {"dump_lbc_marker_in_marker", lbdBltLbcMarkerInMarker},
    {"dump_lbc", lbdBltLbc},
    {"dump_lbc_data", lbdBltLbcData},
    {"dump_lbc_app_region", lbdBltLbcAppRegion},
    {"dump_lbc_app_region_by_entity", lbdBltLbcAppRegionByEntity},
    {"dump_lbc_fem_region", lbdBltLbcFemRegion},
    {"dump_lbc_fem_region_by_lbc", lbdBltLbcFemRegionByLbc},
    {"dump_lbc_fem_region_by_entity", lbdBltLbcFemRegionByEntity},
    {"dump_lbc_fem_data", lbdBltLbcFemData},
    {"dump_lbc_fem_data_by_lbc", lbdBltLbcFemDataByLbc},
    {"dump_lbc_fem_data_by_region", lbdBltLbcFemDataByRegion},
};

}  // namespace

// The rows sit in an unnamed namespace, so other files reach them through this function. The
// number comes from std::size, so a row added to the table is counted without a second edit. count
// is written at once and must not be null.
const DbBltRow* DbFlbcDumpRows(int* count) {
  *count = static_cast<int>(std::size(kDbFlbcDumpRows));
  // The table has static storage, so the pointer stays valid for the whole run and is not the
  // caller's to free.
  return kDbFlbcDumpRows;
}
