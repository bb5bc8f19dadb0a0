// Schema tables of a program (no include guard): the production declarations of
// platform/kdb/schema/schema.def, followed by those of KDB_SCHEMA_EXTRA_DEF when the includer
// defines it (after the classes of that part are declared). Each program links one such unit.
#include "platform/kdb/kdb.h"
#include "platform/kdb/src/kdb_internal.h"

const KdbEntityInfo kdb_entity_table[] = {
#define KDB_ENTITY(N, B) {#N, kdb_eid_##B},
#include "platform/kdb/schema_nil.h"
#include "platform/kdb/schema/schema.def"
#ifdef KDB_SCHEMA_EXTRA_DEF
#include KDB_SCHEMA_EXTRA_DEF
#endif
#include "platform/kdb/schema_undef.h"
    {nullptr, -1}};
const int kdb_entity_count = static_cast<int>(sizeof kdb_entity_table / sizeof *kdb_entity_table) - 1;

const KdbAttrInfo kdb_attr_table[] = {
#define KDB_ENTITY(N, B) {-1, nullptr, KdbKind::I8, KdbKind::I8, -1, 0},
#define KDB_ATTR(E, a, T) {kdb_eid_##E, #a, KdbKind::T, KdbKind::T, -1, 0},
#define KDB_REF(E, a, U) {kdb_eid_##E, #a, KdbKind::REF, KdbKind::REF, kdb_eid_##U, 0},
#define KDB_SET(E, a, U) {kdb_eid_##E, #a, KdbKind::SET, KdbKind::REF, kdb_eid_##U, 0},
#define KDB_LIST(E, a, U) {kdb_eid_##E, #a, KdbKind::LIST, KdbKind::REF, kdb_eid_##U, 0},
#define KDB_REFARRAY(E, a, U) {kdb_eid_##E, #a, KdbKind::REFARR, KdbKind::REF, kdb_eid_##U, 0},
#define KDB_REFFIXARRAY(E, a, U, n) {kdb_eid_##E, #a, KdbKind::REFFIX, KdbKind::REF, kdb_eid_##U, n},
#define KDB_ARRAY(E, a, T) {kdb_eid_##E, #a, KdbKind::ARR, KdbKind::T, -1, 0},
#define KDB_FIXARRAY(E, a, T, n) {kdb_eid_##E, #a, KdbKind::FIXARR, KdbKind::T, -1, n},
#include "platform/kdb/schema_nil.h"
#include "platform/kdb/schema/schema.def"
#ifdef KDB_SCHEMA_EXTRA_DEF
#include KDB_SCHEMA_EXTRA_DEF
#endif
#include "platform/kdb/schema_undef.h"
    {-1, nullptr, KdbKind::I8, KdbKind::I8, -1, 0}};
const int kdb_attr_count = static_cast<int>(sizeof kdb_attr_table / sizeof *kdb_attr_table) - 1;

#define KDB_FIELDID_(E, i, f) E::a_##f.getId(),
#define KDB_KEYROW_(E, s, uniq, prim, ...) \
  {kdb_eid_##E, #E #s, uniq, prim, KDB_NARG(__VA_ARGS__), {KDB_FE(KDB_FIELDID_, E, __VA_ARGS__)}},
const KdbKeyInfo kdb_key_table[] = {
#define KDB_PKEY(E, s, ...) KDB_KEYROW_(E, s, true, true, __VA_ARGS__)
#define KDB_KEY(E, s, ...) KDB_KEYROW_(E, s, true, false, __VA_ARGS__)
#define KDB_INDEX(E, s, ...) KDB_KEYROW_(E, s, false, false, __VA_ARGS__)
#include "platform/kdb/schema_nil.h"
#include "platform/kdb/schema/schema.def"
#ifdef KDB_SCHEMA_EXTRA_DEF
#include KDB_SCHEMA_EXTRA_DEF
#endif
#include "platform/kdb/schema_undef.h"
    {-1, nullptr, false, false, 0, {}}};
const int kdb_key_count = static_cast<int>(sizeof kdb_key_table / sizeof *kdb_key_table) - 1;

// Fields whose stored null is damage: those marked KDB_NEED (the fields of primary keys are
// needed too, found from the key table).
const int kdb_need_table[] = {
#define KDB_NEED(E, a) kdb_aid_##E##_##a,
#include "platform/kdb/schema_nil.h"
#include "platform/kdb/schema/schema.def"
#ifdef KDB_SCHEMA_EXTRA_DEF
#include KDB_SCHEMA_EXTRA_DEF
#endif
#include "platform/kdb/schema_undef.h"
    -1};
const int kdb_need_count = static_cast<int>(sizeof kdb_need_table / sizeof *kdb_need_table) - 1;
