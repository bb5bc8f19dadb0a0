// Set, list and array attributes. Reference aggregates live in side tables (owner, position,
// member); number arrays are packed little-endian in a column of the owner's row.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "platform/kdb/kdb.h"
#include "platform/kdb/src/kdb_internal.h"

namespace {

// What one call needs to work on one aggregate. kdbAggCtx fills it anew for each operation, and
// its members may be unset when that fails, so the result has to be checked before d or ar is
// used.
struct KdbAggCtx {
  KdbDbImpl* d = nullptr;
  KdbKind kind = KdbKind::I8;
  const KdbAttrRt* ar = nullptr;
  std::int64_t owner = 0;
};

// Entry step of the operations on an aggregate: it checks the attribute id and the owner, and
// finds the database, the schema entry and the owner's row id. For side-table kinds it also
// flushes what the coming statement may read, so a query sees changes made through handles.
KdbResult kdbAggCtx(const InstanceHandle& owner, int a, KdbAggCtx& c) {
  if (a < 0 || a >= kdb_attr_count || kdb_attr_table[a].entity < 0)
    return KdbResult(kdbBadArgument, -14, "bad attribute");
  if (owner.isNull()) return KdbResult(kdbNullHandle);
  c.kind = kdb_attr_table[a].kind;
  // A number array is a column of the owner's row, read and changed through the owner's cache:
  // the owner's unwritten changes (an unwritten insert too) stay unwritten, to be written with it.
  const bool inRow = c.kind == KdbKind::ARR || c.kind == KdbKind::FIXARR;
  // Rows of the side table carry the owner's row id, which is taken further down, so the owner is
  // settled first. The null test is repeated after this in case the handle has become null.
  if (!inRow) KdbHandleOps::settle(owner);
  c.d = KdbHandleOps::db(owner);
  if (!c.d || owner.isNull()) return KdbResult(kdbNullHandle);
  c.ar = &kdbSchema().attr[a];
  // An id can be valid in the attribute table and still belong elsewhere. Roots are compared and
  // not exact entities, as the rows are stored by root.
  if (c.ar->root != KdbHandleOps::root(owner)) return KdbResult(kdbTypeMismatch, -11, "attribute of another entity");
  c.owner = KdbHandleOps::rowid(owner);
  // The side table's statements read the owner's and the members' tables at most.
  return inRow ? KdbResult() : KdbHandleOps::flushFor(c.d, c.ar->root, c.ar->targetRoot);
}

// True for the kinds whose members are rows of a side table. A set's rows are (o, m), the other
// three hold (o, p, m), where p is a sort position for a list and a slot number for the arrays.
bool kdbAggIsRef(KdbKind k) {
  return k == KdbKind::SET || k == KdbKind::LIST || k == KdbKind::REFARR || k == KdbKind::REFFIX;
}

// Statement on the side table of c; `sql` names that table "@". The text is built only when the
// statement is first prepared.
sqlite3_stmt* kdbAggStmt(KdbAggCtx& c, std::uint64_t key, const char* sql) {
  // The preparation result ends here: callers get a null statement and report SQLITE_ERROR
  // themselves.
  KdbResult r;
  return c.d->stmtOr(
      key,
      [&] {
        std::string out;
        // Each "@" is replaced wherever it stands, so the SQL passed in must not use that
        // character for anything else. The list removal relies on this, naming the table twice.
        for (const char* p = sql; *p; ++p)
          if (*p == '@')
            out += c.ar->side;
          else
            out += *p;
        return out;
      },
      &r);
}

// Runs a one-value query on the side table; returns SQLITE_ROW with *v, SQLITE_DONE, or an error.
int kdbAggQuery(KdbAggCtx& c, std::uint64_t key, const char* sql, std::int64_t b2, std::int64_t* v, bool useB2 = true) {
  sqlite3_stmt* st = kdbAggStmt(c, key, sql);
  if (!st) return SQLITE_ERROR;
  // The owner is bound as ?1 in all these statements. A query without a ?2 must be run with useB2
  // false.
  sqlite3_bind_int64(st, 1, c.owner);
  if (useB2) sqlite3_bind_int64(st, 2, b2);
  int rc = sqlite3_step(st);
  // An aggregate function yields a row even when nothing matches: max("p") of an empty list gives
  // SQLITE_ROW with NULL, passed on as INT64_MIN. Callers test for that value and not for
  // SQLITE_DONE.
  if (rc == SQLITE_ROW && v) *v = sqlite3_column_type(st, 0) == SQLITE_NULL ? INT64_MIN : sqlite3_column_int64(st, 0);
  // The column is read before the reset, which ends the statement's hold on the row and makes the
  // cached statement ready for its next use.
  sqlite3_reset(st);
  return rc;
}

// nb is the number of bound parameters with the owner included, so 1 binds just the owner and 3
// binds b2 and b3 too. These statements return no rows, hence success is SQLITE_DONE and not
// SQLITE_OK.
int kdbAggExec(KdbAggCtx& c, std::uint64_t key, const char* sql, std::int64_t b2, std::int64_t b3, int nb) {
  sqlite3_stmt* st = kdbAggStmt(c, key, sql);
  if (!st) return SQLITE_ERROR;
  sqlite3_bind_int64(st, 1, c.owner);
  if (nb >= 2) sqlite3_bind_int64(st, 2, b2);
  if (nb >= 3) sqlite3_bind_int64(st, 3, b3);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc;
}

// Cache key of a prepared statement. An op number stands for one SQL text per attribute, and 1 to
// 20 are in use; giving a number to a different text would run whichever statement was prepared
// first. The same text may share its number between methods, as the delete by position does.
std::uint64_t kdbAggKey(int a, int op) {
  return kdbKey(kdbOpSide, static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(op));
}

// Creates the entry when there is none. A count below 0 means not counted yet, and last may be
// used only while lastKnown is set.
KdbAggKnown& kdbAggKnown(const KdbAggCtx& c, int a) { return c.d->aggKnown[KdbAggOwner{a, c.owner}]; }

// Every member of the aggregate was removed.
void kdbAggKnownEmpty(const KdbAggCtx& c, int a) {
  KdbAggKnown& k = kdbAggKnown(c, a);
  // Empty is a known state here and not a forgotten one: the next list insert takes position 1024
  // without asking for the maximum.
  k.count = 0;
  k.last = INT64_MIN;
  k.lastKnown = true;
}

// `removed` members were taken out.
void kdbAggKnownRemoved(const KdbAggCtx& c, int a, int removed) {
  // Uses find and not kdbAggKnown, since there is nothing to correct when nothing was remembered.
  auto it = c.d->aggKnown.find(KdbAggOwner{a, c.owner});
  if (it == c.d->aggKnown.end()) return;
  if (it->second.count >= 0) it->second.count -= removed;
  // The item taken out may have been the last one, so the next insert has to query the maximum
  // again. A call with 0 removed, as made before renumbering, forgets just this and leaves the
  // count.
  it->second.lastKnown = false;
}

// A member was added at list position p (any position for a set).
void kdbAggKnownAdded(const KdbAggCtx& c, int a, std::int64_t p) {
  auto it = c.d->aggKnown.find(KdbAggOwner{a, c.owner});
  if (it == c.d->aggKnown.end()) return;
  // An unknown count stays unknown; raising it from a negative value could make it look like a
  // real 0.
  if (it->second.count >= 0) ++it->second.count;
  // An item placed inside the list leaves the maximum alone: with last 3072, an insert at 1536
  // changes nothing.
  if (it->second.lastKnown && p > it->second.last) it->second.last = p;
}

// Member row id of a reference, checked against the aggregate's target.
KdbResult kdbAggMember(const KdbAggCtx& c, int a, const InstanceHandle& v, std::int64_t& m) {
  if (v.isNull()) return KdbResult(kdbNullHandle);
  // The row id read below is what gets stored as the member, so the member's handle is settled
  // before it is used.
  KdbHandleOps::settle(v);
  // A row id means something only within its own database; stored here, one from another database
  // would name an unrelated row.
  if (KdbHandleOps::db(v) != c.d)
    return KdbResult(kdbBadArgument, -14, "Cannot set attribute value to instance in another database");
  const Entity* ve = v.getEntity();
  const Entity* t = Schema::get().getEntity(kdb_attr_table[a].target);
  // Instances of subtypes of the target entity are accepted as well.
  if (!ve || !t || !ve->isSubtypeOf(*t)) return KdbResult(kdbTypeMismatch, -11, "member of another entity");
  m = KdbHandleOps::rowid(v);
  return KdbResult();
}

// Reads one packed integer and widens it to 64 bits, keeping the sign: the byte 0xFF gives -1 as
// I8 and 255 as U8. memcpy is used because an entry need not be aligned. Real kinds would fall
// into the default and be read as integer bits, so callers sort them out first.
std::int64_t kdbAggDecode(const char* p, KdbKind k) {
  switch (k) {
    case KdbKind::I8: {
      std::int8_t x;
      std::memcpy(&x, p, 1);
      return x;
    }
    case KdbKind::U8: {
      std::uint8_t x;
      std::memcpy(&x, p, 1);
      return x;
    }
    case KdbKind::I16: {
      std::int16_t x;
      std::memcpy(&x, p, 2);
      return x;
    }
    case KdbKind::U16: {
      std::uint16_t x;
      std::memcpy(&x, p, 2);
      return x;
    }
    case KdbKind::I32: {
      std::int32_t x;
      std::memcpy(&x, p, 4);
      return x;
    }
    case KdbKind::U32: {
      std::uint32_t x;
      std::memcpy(&x, p, 4);
      return x;
    }
    default: {
      std::int64_t x;
      std::memcpy(&x, p, 8);
      return x;
    }
  }
}

// Integer entries are widened to double, which is exact up to 2^53 in magnitude; larger 64-bit
// values may be rounded.
double kdbAggDecodeReal(const char* p, KdbKind k) {
  if (k == KdbKind::F32) {
    float x;
    std::memcpy(&x, p, 4);
    return x;
  }
  if (k == KdbKind::F64) {
    double x;
    std::memcpy(&x, p, 8);
    return x;
  }
  return static_cast<double>(kdbAggDecode(p, k));
}

// Stores v, or dv when real is set; the other value is ignored. Reals lose their fraction in
// integer kinds, so 2.9 becomes 2. Signed and unsigned kinds of one width share a case because the
// low bits are the same: -1 is written as 0xFF and decoded as -1 for I8. Integers are not range
// checked, so 300 stored as U8 becomes 44.
void kdbAggEncode(char* p, KdbKind k, std::int64_t v, double dv, bool real) {
  switch (k) {
    case KdbKind::I8:
    case KdbKind::U8: {
      auto x = static_cast<std::uint8_t>(real ? static_cast<std::int64_t>(dv) : v);
      std::memcpy(p, &x, 1);
      break;
    }
    case KdbKind::I16:
    case KdbKind::U16: {
      auto x = static_cast<std::uint16_t>(real ? static_cast<std::int64_t>(dv) : v);
      std::memcpy(p, &x, 2);
      break;
    }
    case KdbKind::I32:
    case KdbKind::U32: {
      auto x = static_cast<std::uint32_t>(real ? static_cast<std::int64_t>(dv) : v);
      std::memcpy(p, &x, 4);
      break;
    }
    case KdbKind::F32: {
      float x = static_cast<float>(real ? dv : static_cast<double>(v));
      std::memcpy(p, &x, 4);
      break;
    }
    case KdbKind::F64: {
      double x = real ? dv : static_cast<double>(v);
      std::memcpy(p, &x, 8);
      break;
    }
    default: {
      std::int64_t x = real ? static_cast<std::int64_t>(dv) : v;
      std::memcpy(p, &x, 8);
      break;
    }
  }
}

// Writes `count` numbers of kind fromKind at `from` as entries of kind k at `to`.
void kdbAggConvert(char* to, KdbKind k, const void* from, KdbKind fromKind, int count) {
  const std::size_t es = static_cast<std::size_t>(kdbElemSize(k));
  const char* src = static_cast<const char*>(from);
  // Equal kinds need no decoding, so the bytes are copied whole and 64-bit integers and reals keep
  // their exact bits. The caller provides room for count entries at `to`.
  if (fromKind == k) {
    std::memcpy(to, src, es * static_cast<std::size_t>(count));
    return;
  }
  const std::size_t fs = static_cast<std::size_t>(kdbElemSize(fromKind));
  const bool real = kdbIsRealKind(fromKind);
  for (int i = 0; i < count; ++i, src += fs, to += es) {
    // Integers travel as int64 and only reals as double, so converting a large integer to another
    // integer kind does not round it on the way. Source and target advance by their own sizes, for
    // example 2 and 8 bytes from I16 to F64.
    if (real)
      kdbAggEncode(to, k, 0, kdbAggDecodeReal(src, fromKind), true);
    else
      kdbAggEncode(to, k, kdbAggDecode(src, fromKind), 0.0, false);
  }
}

// Current blob of a number array (null when absent).
KdbResult kdbAggBlob(const InstanceHandle& owner, int a, KdbCell& out) {
  KdbString s;
  // The owner's getters report failure by KdbException, while the aggregate methods return a
  // KdbResult, so the exception is turned into its result here.
  try {
    if (owner.kdbIsNull(a)) {
      // Absent is a success with a null cell. The caller decides what it means: kdbAbsent for a
      // variable array, zeros for a fixed one.
      out.setNull();
      return KdbResult();
    }
    s = owner.kdbGetStr(a);
  } catch (const KdbException& e) {
    return e.result();
  }
  out.t = KdbCell::Blob;
  out.s = s.str();
  return KdbResult();
}

// The members' rows in member order, read with the walk of the side table (one statement for the
// whole aggregate). The text depends on the attribute only and is built once.
const std::string& kdbAggMemberSql(const KdbAggCtx& c, int a) {
  // One text per attribute, shared by all databases. The vector gets its full size at once and
  // never grows, so a returned reference stays valid while other entries are filled.
  static std::vector<std::string> known(static_cast<std::size_t>(kdb_attr_count));
  std::string& sql = known[static_cast<std::size_t>(a)];
  if (!sql.empty()) return sql;
  const KdbEntityRt& target = kdbSchema().ent[c.ar->targetRoot];
  std::string cols;
  // Puts the table name before each column, because the join brings in a second table: the list
  // "a, b" of table T becomes "T.a, T.b". The order of selectList is kept.
  for (std::size_t at = 0; at <= target.selectList.size();) {
    std::size_t end = target.selectList.find(", ", at);
    // The last column has no separator after it; setting end to the size moves `at` past the size
    // and ends the loop.
    if (end == std::string::npos) end = target.selectList.size();
    if (!cols.empty()) cols += ", ";
    cols += target.table + "." + target.selectList.substr(at, end - at);
    at = end + 2;
  }
  // The inner join gives a row only where the member's row exists, so empty slots of a reference
  // array do not show up in the walk. Sets have no position and come in row id order.
  sql = "SELECT " + cols + " FROM " + c.ar->side + " AS \"_kdb_s\" JOIN " + target.table + " ON " + target.table +
        ".rowid=\"_kdb_s\".\"m\" WHERE \"_kdb_s\".\"o\"=?1 ORDER BY \"_kdb_s\"." +
        (c.kind == KdbKind::SET ? "\"m\"" : "\"p\"");
  return sql;
}

// Empty slots a reference array may hold besides its members. Slots are emptied one at a time
// (a member removed, a slot set to null) or left by growing the array; a stored size beyond its
// members by more is damage, so that a walk over the slots stays within what the file holds.
constexpr std::int64_t kdbAggEmptySlots = std::int64_t(1) << 16;

// The stored size of a reference array, checked once against the members held for it (positions
// 0 to size - 1); a size that is negative, past the int range or beyond the members and the empty
// slots allowed is damage.
int kdbAggRefArraySize(KdbAggCtx& c, const InstanceHandle& owner, int a) {
  // The size is a column of the owner's row, kept apart from the member rows, so the two can
  // disagree in a damaged file.
  std::int64_t n = 0;
  try {
    n = owner.kdbGetInt(a);
  } catch (const KdbException&) {
    // A size that cannot be read counts as an empty array.
    return 0;
  }
  // Up to 65536 even an array without members is within the allowance, so the usual sizes need no
  // count query.
  if (n >= 0 && n <= kdbAggEmptySlots) return static_cast<int>(n);
  const bool inRange = n > 0 && n <= INT_MAX;
  KdbAggKnown& k = kdbAggKnown(c, a);
  // A larger size that passed the check is remembered with its value; another value in the column
  // is checked anew.
  if (inRange && k.size == n) return static_cast<int>(n);
  std::int64_t held = 0;
  if (inRange && kdbAggQuery(c, kdbAggKey(a, 20), "SELECT count(*) FROM @ WHERE \"o\"=?1 AND \"p\">=0 AND \"p\"<?2", n,
                             &held) != SQLITE_ROW)
    return 0;
  // With size 100000, 40000 members leave 60000 empty slots and pass, while 30000 leave 70000 and
  // are reported as damage. For a size out of range the members are not counted and held is 0 in
  // the message.
  if (!inRange || n - held > kdbAggEmptySlots)
    kdbDamaged("table " + std::string(kdb_entity_table[c.ar->root].name) + " row " + std::to_string(c.owner) +
               " field " + kdb_attr_table[a].name + " holds the size " + std::to_string(n) +
               " of a reference array that holds " + std::to_string(held) + " members");
  k.size = n;
  return static_cast<int>(n);
}

}  // namespace

// Writes cell v as the value of attribute a; a default KdbCell makes it null.
KdbResult kdbHandleSetCellExt(InstanceHandle& h, int a, KdbCell v);  // handles.cpp

// Forgets the remembered count and last position of each owner that has row m in attribute a. The
// owners are found through the side table, so this has to run while its rows still name m.
// Reference arrays are passed over because their size does not change when a member goes.
void KdbDbImpl::forgetAggsOfMember(int a, std::int64_t m) {
  if (aggKnown.empty()) return;
  const KdbKind k = kdb_attr_table[a].kind;
  if (k != KdbKind::SET && k != KdbKind::LIST) return;
  KdbResult r;
  // DISTINCT because a list may hold the same member several times.
  sqlite3_stmt* st = KDB_STMT(this, kdbAggKey(a, 19),
                              "SELECT DISTINCT \"o\" FROM " + kdbSchema().attr[a].side + " WHERE \"m\"=?1", &r);
  if (!st) {
    // Without the owners it is unknown which entries are stale, so all are dropped. That costs new
    // queries but no correctness; a walk that breaks off below is handled alike.
    aggKnown.clear();
    return;
  }
  sqlite3_bind_int64(st, 1, m);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) aggKnown.erase(KdbAggOwner{a, sqlite3_column_int64(st, 0)});
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) aggKnown.clear();
}

// Makes a reference array absent (its members are dropped).
KdbResult kdbAggSetNullArray(InstanceHandle& owner, int a) {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(owner, a, c);
  if (!r.isOk()) return r;
  r = c.d->beforeWriteKeepRows(c.ar->root, c.ar->targetRoot);
  if (!r.isOk()) return r;
  // The members go first and the size column is made null last. Absent differs from a size of 0:
  // isNull is true for the first alone.
  int rc = kdbAggExec(c, kdbAggKey(a, 1), "DELETE FROM @ WHERE \"o\"=?1", 0, 0, 1);
  if (rc != SQLITE_DONE) return c.d->sqlFail(rc);
  kdbAggKnownEmpty(c, a);
  return kdbHandleSetCellExt(owner, a, KdbCell());
}

// ---------------------------------------------------------------------------------------------
// AggregateHandle

AggregateHandle::AggregateHandle(const InstanceHandle& owner, const Attribute& a) : m_owner(owner), m_attr(a.getId()) {}

// Does not check that the attribute fits the owner; kdbAggCtx does that at each operation.
bool AggregateHandle::checkValidHandle() const { return m_attr >= 0 && m_owner.checkValidHandle(); }

void AggregateHandle::getPageReference(std::int32_t ref[2]) const {
  m_owner.getPageReference(ref);
  // Mixes in the attribute id so that two aggregates of one owner get different references;
  // attribute 3, for example, flips the bits of 768.
  ref[0] ^= m_attr << 8;
}

const Attribute* AggregateHandle::getAttribute() const {
  if (m_attr < 0 || m_attr >= kdb_attr_count) return nullptr;
  const Entity* e = Schema::get().getEntity(kdb_attr_table[m_attr].entity);
  return e ? e->getAttribute(kdb_attr_table[m_attr].name) : nullptr;
}

// Number of entries, or 0 on failure too, so a caller cannot tell an error from an empty
// aggregate. Sets and lists are counted once and then answered from aggKnown, which insert and the
// removals keep up to date.
int AggregateHandle::getCount() const {
  KdbAggCtx c;
  if (!kdbAggCtx(m_owner, m_attr, c).isOk()) return 0;
  std::int64_t v = 0;
  switch (c.kind) {
    case KdbKind::SET:
    case KdbKind::LIST: {
      KdbAggKnown& k = kdbAggKnown(c, m_attr);
      if (k.count < 0) {
        if (kdbAggQuery(c, kdbAggKey(m_attr, 2), "SELECT count(*) FROM @ WHERE \"o\"=?1", 0, &v, false) != SQLITE_ROW)
          return 0;
        k.count = v;
      }
      return static_cast<int>(k.count);
    }
    case KdbKind::REFARR:
      return kdbAggRefArraySize(c, m_owner, m_attr);
    case KdbKind::REFFIX:
    case KdbKind::FIXARR:
      // Fixed arrays have their size from the schema, whatever is stored; storedCount tells what
      // is really there.
      return kdb_attr_table[m_attr].fixed;
    case KdbKind::ARR: {
      KdbCell b;
      if (!kdbAggBlob(m_owner, m_attr, b).isOk()) return 0;
      // Counts whole entries: 10 bytes of 4-byte numbers are 2.
      return static_cast<int>(b.s.size()) / kdbElemSize(kdb_attr_table[m_attr].elem);
    }
    default:
      return 0;
  }
}

// Like getCount except for a fixed number array, where it counts the numbers present in the
// column, with 0 for null. A fixed size of 8 with 20 bytes of F32 gives 5; a longer column is cut
// to the fixed size.
int AggregateHandle::storedCount() const {
  KdbAggCtx c;
  if (!kdbAggCtx(m_owner, m_attr, c).isOk()) return 0;
  if (c.kind != KdbKind::FIXARR) return getCount();
  KdbCell b;
  if (!kdbAggBlob(m_owner, m_attr, b).isOk() || b.t == KdbCell::Null) return 0;
  const int n = static_cast<int>(b.s.size()) / kdbElemSize(kdb_attr_table[m_attr].elem);
  return std::min(n, kdb_attr_table[m_attr].fixed);
}

// Only variable arrays can be absent. Sets, lists and fixed arrays answer false even when empty,
// and a failure answers true.
bool AggregateHandle::isNull() const {
  KdbAggCtx c;
  if (!kdbAggCtx(m_owner, m_attr, c).isOk()) return true;
  if (c.kind == KdbKind::REFARR || c.kind == KdbKind::ARR) {
    try {
      return m_owner.kdbIsNull(m_attr);
    } catch (const KdbException&) {
      return true;
    }
  }
  return false;
}

// Makes a variable array absent. Kinds that cannot be absent are emptied instead.
KdbResult AggregateHandle::setNull() {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (c.kind == KdbKind::REFARR) return kdbAggSetNullArray(m_owner, m_attr);
  if (c.kind == KdbKind::ARR) return kdbHandleSetCellExt(m_owner, m_attr, KdbCell());
  return removeAll();
}

// True for an empty slot, and also when get fails for another reason such as an index out of
// range.
bool AggregateHandle::isNull(int index) const {
  InstanceHandle h;
  return !get(index, h).isOk();
}

KdbResult AggregateHandle::setNull(int index) {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  // A number entry has no null, so it becomes 0.
  if (c.kind == KdbKind::ARR || c.kind == KdbKind::FIXARR) return setNumber(index, static_cast<std::int64_t>(0));
  if (c.kind != KdbKind::REFARR && c.kind != KdbKind::REFFIX) return KdbResult(kdbNotSupported);
  if (index < 0 || index >= getCount()) return KdbResult(kdbIndexRange);
  r = c.d->beforeWriteKeepRows(c.ar->root, c.ar->targetRoot);
  if (!r.isOk()) return r;
  // An empty slot is a missing row at that position. The other members keep their slots and the
  // size stays, and clearing a slot that is already empty succeeds.
  int rc = kdbAggExec(c, kdbAggKey(m_attr, 3), "DELETE FROM @ WHERE \"o\"=?1 AND \"p\"=?2", index, 0, 2);
  return rc == SQLITE_DONE ? KdbResult() : c.d->sqlFail(rc);
}

// Empties the aggregate without making a variable array absent: a number array gets size 0, and a
// reference array keeps its size with all slots empty. A fixed number array is stored as null,
// which reads back as zeros.
KdbResult AggregateHandle::removeAll() {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (c.kind == KdbKind::ARR) return setSize(0);
  if (c.kind == KdbKind::FIXARR) return kdbHandleSetCellExt(m_owner, m_attr, KdbCell());
  if (!kdbAggIsRef(c.kind)) return KdbResult(kdbNotSupported);
  // Called before each change of a side table, with the roots of the owner and the members. A
  // failure returns before any row is touched.
  r = c.d->beforeWriteKeepRows(c.ar->root, c.ar->targetRoot);
  if (!r.isOk()) return r;
  int rc = kdbAggExec(c, kdbAggKey(m_attr, 1), "DELETE FROM @ WHERE \"o\"=?1", 0, 0, 1);
  if (rc != SQLITE_DONE) return c.d->sqlFail(rc);
  kdbAggKnownEmpty(c, m_attr);
  return KdbResult();
}

KdbResult AggregateHandle::initIterator(BaseIter& it) const {
  // Cleared first, so that a failure does not leave the iterator on an earlier walk.
  it.empty();
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (!kdbAggIsRef(c.kind)) return KdbResult(kdbNotSupported);
  KdbIterOps::startMembers(it, c.d, c.ar->targetRoot, kdb_attr_table[m_attr].target, kdbAggKey(m_attr, 4),
                           kdbAggMemberSql(c, m_attr), c.owner, &r);
  return r;
}

// Adds a member to a set, or at the end of a list. Arrays are refused since their entries are
// placed by slot with set.
KdbResult AggregateHandle::insert(const InstanceHandle& v) {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (c.kind != KdbKind::SET && c.kind != KdbKind::LIST) return KdbResult(kdbNotSupported);
  std::int64_t m = 0;
  r = kdbAggMember(c, m_attr, v, m);
  if (!r.isOk()) return r;
  r = c.d->beforeWriteKeepRows(c.ar->root, c.ar->targetRoot);
  if (!r.isOk()) return r;
  int rc;
  std::int64_t p = 0;
  if (c.kind == KdbKind::SET) {
    rc = kdbAggExec(c, kdbAggKey(m_attr, 5), "INSERT INTO @(\"o\",\"m\") VALUES(?1,?2)", m, 0, 2);
  } else {
    KdbAggKnown& k = kdbAggKnown(c, m_attr);
    // The maximum is queried once and then tracked in memory, so a run of inserts costs one
    // statement each.
    if (!k.lastKnown) {
      std::int64_t last = INT64_MIN;
      rc = kdbAggQuery(c, kdbAggKey(m_attr, 6), "SELECT max(\"p\") FROM @ WHERE \"o\"=?1", 0, &last, false);
      if (rc != SQLITE_ROW) return c.d->sqlFail(rc);
      k.last = last;
      k.lastKnown = true;
    }
    // Positions are 1024 apart: the first item gets 1024, the next 2048. The gaps let
    // addItemAfterCurrent halve the space about ten times in one spot before it has to renumber.
    p = k.last == INT64_MIN ? 1024 : k.last + 1024;
    rc = kdbAggExec(c, kdbAggKey(m_attr, 7), "INSERT INTO @(\"o\",\"p\",\"m\") VALUES(?1,?2,?3)", p, m, 3);
  }
  if (rc != SQLITE_DONE) return c.d->sqlFail(rc);
  // Updated only after the row is in, so a failed insert leaves the remembered values true.
  kdbAggKnownAdded(c, m_attr, p);
  return KdbResult();
}

KdbResult AggregateHandle::remove(const InstanceHandle& v) {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (!kdbAggIsRef(c.kind)) return KdbResult(kdbNotSupported);
  if (v.isNull()) return KdbResult(kdbNotFound);
  KdbHandleOps::settle(v);
  std::int64_t m = KdbHandleOps::rowid(v);
  r = c.d->beforeWriteKeepRows(c.ar->root, c.ar->targetRoot);
  if (!r.isOk()) return r;
  int rc;
  // A list loses just the first occurrence, the one with the lowest position. Other kinds lose
  // every row naming the member, which in a reference array empties each slot that held it.
  if (c.kind == KdbKind::LIST) {
    rc = kdbAggExec(c, kdbAggKey(m_attr, 8),
                    "DELETE FROM @ WHERE \"o\"=?1 AND \"p\"=(SELECT min(\"p\") FROM @ WHERE \"o\"=?1 AND \"m\"=?2)", m,
                    0, 2);
  } else {
    rc = kdbAggExec(c, kdbAggKey(m_attr, 9), "DELETE FROM @ WHERE \"o\"=?1 AND \"m\"=?2", m, 0, 2);
  }
  if (rc != SQLITE_DONE) return c.d->sqlFail(rc);
  // sqlite3_changes reports the most recent change on the connection, so no other writing
  // statement may come between the delete and this call.
  const int removed = sqlite3_changes(c.d->db);
  if (removed > 0) kdbAggKnownRemoved(c, m_attr, removed);
  return removed > 0 ? KdbResult() : KdbResult(kdbNotFound);
}

// Also false when the owner or the attribute is unusable, or for a kind without references.
bool AggregateHandle::contains(const InstanceHandle& v) const {
  KdbAggCtx c;
  if (!kdbAggCtx(m_owner, m_attr, c).isOk() || !kdbAggIsRef(c.kind) || v.isNull()) return false;
  KdbHandleOps::settle(v);
  std::int64_t x = 0;
  return kdbAggQuery(c, kdbAggKey(m_attr, 10), "SELECT 1 FROM @ WHERE \"o\"=?1 AND \"m\"=?2 LIMIT 1",
                     KdbHandleOps::rowid(v), &x) == SQLITE_ROW;
}

KdbResult AggregateHandle::get(int index, InstanceHandle& out) const {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (!kdbAggIsRef(c.kind)) return KdbResult(kdbNotSupported);
  if (index < 0 || index >= getCount()) return KdbResult(kdbIndexRange);
  std::int64_t m = 0;
  int rc;
  // Positions of a list have gaps and a set has none at all, so the index is counted off with
  // OFFSET, and its cost grows with the index; initIterator reads all members with one statement.
  // In arrays the index is the position itself. Both texts can share one op number because an
  // attribute has a single kind.
  if (c.kind == KdbKind::SET || c.kind == KdbKind::LIST) {
    rc = kdbAggQuery(c, kdbAggKey(m_attr, 11),
                     c.kind == KdbKind::SET ? "SELECT \"m\" FROM @ WHERE \"o\"=?1 ORDER BY \"m\" LIMIT 1 OFFSET ?2"
                                            : "SELECT \"m\" FROM @ WHERE \"o\"=?1 ORDER BY \"p\" LIMIT 1 OFFSET ?2",
                     index, &m);
  } else {
    rc = kdbAggQuery(c, kdbAggKey(m_attr, 12), "SELECT \"m\" FROM @ WHERE \"o\"=?1 AND \"p\"=?2", index, &m);
  }
  // The handle passed in may still refer to another row, so it is settled before being emptied or
  // pointed elsewhere.
  KdbHandleOps::settle(out);
  // Within the range no row means an empty slot: the handle is made null and kdbAbsent returned.
  // An index out of range leaves the handle as it was.
  if (rc == SQLITE_DONE) {
    out.setNull();
    return KdbResult(kdbAbsent);
  }
  if (rc != SQLITE_ROW) return c.d->sqlFail(rc);
  KdbHandleOps::point(out, c.d, c.ar->targetRoot, -1, m);
  KdbHandleOps::defEntity(out, kdb_attr_table[m_attr].target);
  KdbHandleOps::checkTarget(out, c.d, m_attr, c.owner);
  return KdbResult();
}

// ----- list cursor

KdbResult AggregateHandle::positionStart() {
  // Cursor states: 0 is before the first item, 1 is on the item at m_pos, 2 is past the end. m_pos
  // counts only in state 1.
  m_cursor = 0;
  return KdbResult();
}

KdbResult AggregateHandle::positionEnd() {
  // From here next reports the end, while addItemAfterCurrent appends.
  m_cursor = 2;
  return KdbResult();
}

namespace {
// Position and member of the first item after p (or the first item when first).
int kdbAggListAfter(KdbAggCtx& c, int a, bool first, std::int64_t p, std::int64_t& np, std::int64_t& m) {
  KdbResult r;
  // Looks for positions strictly above p, so it works even when the item at p has been deleted.
  // The two texts differ in their parameters and therefore have separate op numbers.
  sqlite3_stmt* st = KDB_STMT(c.d, kdbAggKey(a, first ? 13 : 14),
                              "SELECT \"p\",\"m\" FROM " + c.ar->side + " WHERE \"o\"=?1" +
                                  (first ? "" : " AND \"p\">?2") + " ORDER BY \"p\" LIMIT 1",
                              &r);
  if (!st) return SQLITE_ERROR;
  sqlite3_bind_int64(st, 1, c.owner);
  if (!first) sqlite3_bind_int64(st, 2, p);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    np = sqlite3_column_int64(st, 0);
    m = sqlite3_column_int64(st, 1);
  }
  sqlite3_reset(st);
  return rc;
}
}  // namespace

// Moves to the following item and points the handle at it. A failing query leaves the cursor where
// it was. Once the end is reached the cursor stays there, and items appended through insert are
// not seen until it is positioned again.
KdbResult AggregateHandle::next(InstanceHandle& out) {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (c.kind != KdbKind::LIST) return KdbResult(kdbNotSupported);
  if (m_cursor == 2) return KdbResult(kdbEndOfCursor);
  std::int64_t np = 0, m = 0;
  int rc = kdbAggListAfter(c, m_attr, m_cursor == 0, m_pos, np, m);
  if (rc == SQLITE_DONE) {
    m_cursor = 2;
    return KdbResult(kdbEndOfCursor);
  }
  if (rc != SQLITE_ROW) return c.d->sqlFail(rc);
  m_cursor = 1;
  m_pos = np;
  KdbHandleOps::settle(out);
  KdbHandleOps::point(out, c.d, c.ar->targetRoot, -1, m);
  KdbHandleOps::defEntity(out, kdb_attr_table[m_attr].target);
  KdbHandleOps::checkTarget(out, c.d, m_attr, c.owner);
  return KdbResult();
}

// Inserts v behind the current item, before the first one when the cursor is at the start, or
// after the last one at the end. The new item becomes current, so repeated calls add items in call
// order.
KdbResult AggregateHandle::addItemAfterCurrent(const InstanceHandle& v) {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (c.kind != KdbKind::LIST) return KdbResult(kdbNotSupported);
  std::int64_t m = 0;
  r = kdbAggMember(c, m_attr, v, m);
  if (!r.isOk()) return r;
  r = c.d->beforeWriteKeepRows(c.ar->root, c.ar->targetRoot);
  if (!r.isOk()) return r;
  // The second round is for the case that the list had to be renumbered; the neighbours are then
  // read again with gaps of 1024 between them.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool hasPrev = false, hasNext = false;
    std::int64_t prev = 0, next = 0, mm = 0;
    int rc;
    if (m_cursor == 0) {
      rc = kdbAggListAfter(c, m_attr, true, 0, next, mm);
      hasNext = rc == SQLITE_ROW;
    } else if (m_cursor == 1) {
      prev = m_pos;
      hasPrev = true;
      rc = kdbAggListAfter(c, m_attr, false, m_pos, next, mm);
      hasNext = rc == SQLITE_ROW;
    } else {
      std::int64_t last = INT64_MIN;
      rc = kdbAggQuery(c, kdbAggKey(m_attr, 6), "SELECT max(\"p\") FROM @ WHERE \"o\"=?1", 0, &last, false);
      // INT64_MIN stands for an empty list, where prev has no meaning.
      hasPrev = last != INT64_MIN;
      prev = last;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return c.d->sqlFail(rc);
    // Between 1024 and 2048 the new item gets 1536; between 1024 and 1025 nothing fits. Before a
    // first item at 1024 it gets 0, and the next one there -1024: positions may be negative, as
    // only their order matters.
    std::int64_t p;
    if (!hasPrev && !hasNext)
      p = 1024;
    else if (!hasPrev)
      p = next - 1024;
    else if (!hasNext)
      p = prev + 1024;
    else if (next - prev >= 2)
      p = prev + (next - prev) / 2;
    else {
      // No gap: renumber the list 1024, 2048, ... keeping its order, then retry.
      kdbAggKnownRemoved(c, m_attr, 0);
      // The positions are collected before any update, since changing "p" under a walk ordered by
      // it could bring the same row up again.
      std::vector<std::int64_t> ps;
      KdbResult qr;
      sqlite3_stmt* st = KDB_STMT(c.d, kdbAggKey(m_attr, 15),
                                  "SELECT \"p\" FROM " + c.ar->side + " WHERE \"o\"=?1 ORDER BY \"p\"", &qr);
      if (!st) return qr;
      sqlite3_bind_int64(st, 1, c.owner);
      while (sqlite3_step(st) == SQLITE_ROW) ps.push_back(sqlite3_column_int64(st, 0));
      sqlite3_reset(st);
      const char* upd = "UPDATE @ SET \"p\"=?3 WHERE \"o\"=?1 AND \"p\"=?2";
      // Items are first moved to a far negative range and then to their new positions. Going there
      // directly, positions 1024, 1025, 2048 would put the second item on 2048 while the third
      // still stands there, and the next update by position would move both.
      const std::int64_t tmp = -(std::int64_t(1) << 52);
      for (std::size_t i = 0; i < ps.size(); ++i)
        if (kdbAggExec(c, kdbAggKey(m_attr, 16), upd, ps[i], tmp - static_cast<std::int64_t>(i), 3) != SQLITE_DONE)
          return KdbResult(kdbEngineError);
      for (std::size_t i = 0; i < ps.size(); ++i) {
        if (m_cursor == 1 && ps[i] == m_pos) m_pos = 1024 * static_cast<std::int64_t>(i + 1);
        if (kdbAggExec(c, kdbAggKey(m_attr, 16), upd, tmp - static_cast<std::int64_t>(i),
                       1024 * static_cast<std::int64_t>(i + 1), 3) != SQLITE_DONE)
          return KdbResult(kdbEngineError);
      }
      continue;
    }
    // Same text and op number as the list insert in insert, so both use one prepared statement.
    rc = kdbAggExec(c, kdbAggKey(m_attr, 7), "INSERT INTO @(\"o\",\"p\",\"m\") VALUES(?1,?2,?3)", p, m, 3);
    if (rc != SQLITE_DONE) return c.d->sqlFail(rc);
    kdbAggKnownAdded(c, m_attr, p);
    m_cursor = 1;
    m_pos = p;
    return KdbResult();
  }
  return KdbResult(kdbEngineError);
}

// Deletes the current item but leaves m_pos at its position. next then goes on with the item after
// it, and a second call finds no row and returns kdbNotFound.
KdbResult AggregateHandle::removeCurrent() {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (c.kind != KdbKind::LIST) return KdbResult(kdbNotSupported);
  if (m_cursor != 1) return KdbResult(kdbNotFound);
  r = c.d->beforeWriteKeepRows(c.ar->root, c.ar->targetRoot);
  if (!r.isOk()) return r;
  int rc = kdbAggExec(c, kdbAggKey(m_attr, 3), "DELETE FROM @ WHERE \"o\"=?1 AND \"p\"=?2", m_pos, 0, 2);
  if (rc != SQLITE_DONE) return c.d->sqlFail(rc);
  const int removed = sqlite3_changes(c.d->db);
  if (removed > 0) kdbAggKnownRemoved(c, m_attr, removed);
  return removed > 0 ? KdbResult() : KdbResult(kdbNotFound);
}

// ----- arrays

KdbResult AggregateHandle::setSize(int n, int) {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (n < 0) return KdbResult(kdbBadArgument, -14, "negative size");
  if (c.kind == KdbKind::REFARR) {
    r = c.d->beforeWriteKeepRows(c.ar->root, c.ar->targetRoot);
    if (!r.isOk()) return r;
    // Shrinking from 5 to 3 deletes the members at positions 3 and 4 before the size is written.
    // Growing adds no rows, so the new slots are empty.
    int rc = kdbAggExec(c, kdbAggKey(m_attr, 17), "DELETE FROM @ WHERE \"o\"=?1 AND \"p\">=?2", n, 0, 2);
    if (rc != SQLITE_DONE) return c.d->sqlFail(rc);
    r = m_owner.kdbSetInt(m_attr, n);
    // A size written here is the array's own (its slots are filled after it): it is not checked.
    if (r.isOk() && n > kdbAggEmptySlots) kdbAggKnown(c, m_attr).size = n;
    return r;
  }
  if (c.kind == KdbKind::ARR) {
    KdbCell b;
    r = kdbAggBlob(m_owner, m_attr, b);
    if (!r.isOk()) return r;
    // An absent array becomes present by this, even with n = 0.
    b.t = KdbCell::Blob;
    // Leading entries are kept and new ones are zero bytes, which read as 0 in every number kind.
    // Three I32 grown to 5 go from 12 to 20 bytes.
    b.s.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(kdbElemSize(kdb_attr_table[m_attr].elem)), '\0');
    return kdbHandleSetCellExt(m_owner, m_attr, std::move(b));
  }
  return KdbResult(kdbNotSupported);
}

KdbResult AggregateHandle::set(int index, const InstanceHandle& v) {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (c.kind != KdbKind::REFARR && c.kind != KdbKind::REFFIX) return KdbResult(kdbNotSupported);
  // An absent reference array has no slots; setSize has to come first.
  if (c.kind == KdbKind::REFARR && isNull()) return KdbResult(kdbAbsent);
  if (index < 0 || index >= getCount()) return KdbResult(kdbIndexRange);
  // A null handle empties the slot.
  if (v.isNull()) return setNull(index);
  std::int64_t m = 0;
  r = kdbAggMember(c, m_attr, v, m);
  if (!r.isOk()) return r;
  r = c.d->beforeWriteKeepRows(c.ar->root, c.ar->targetRoot);
  if (!r.isOk()) return r;
  int rc =
      kdbAggExec(c, kdbAggKey(m_attr, 18), "INSERT OR REPLACE INTO @(\"o\",\"p\",\"m\") VALUES(?1,?2,?3)", index, m, 3);
  return rc == SQLITE_DONE ? KdbResult() : c.d->sqlFail(rc);
}

namespace {
// Common step of reading and writing one number: checks the access, loads the whole blob and gives
// the byte offset of the entry. The setters change the blob in place and write it back entire. For
// U16 entries index 3 gives offset 6.
KdbResult kdbAggNumberAt(const InstanceHandle& owner, int a, int index, KdbCell& blob, std::size_t& off) {
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(owner, a, c);
  if (!r.isOk()) return r;
  if (c.kind != KdbKind::ARR && c.kind != KdbKind::FIXARR) return KdbResult(kdbNotSupported);
  r = kdbAggBlob(owner, a, blob);
  if (!r.isOk()) return r;
  const std::size_t es = static_cast<std::size_t>(kdbElemSize(kdb_attr_table[a].elem));
  if (c.kind == KdbKind::ARR && blob.t == KdbCell::Null) return KdbResult(kdbAbsent);
  // A fixed array with a null or short column is filled up with zeros in this copy; the column
  // itself changes only when a setter writes it back.
  if (c.kind == KdbKind::FIXARR) blob.s.resize(es * static_cast<std::size_t>(kdb_attr_table[a].fixed), '\0');
  if (index < 0 || static_cast<std::size_t>(index) >= blob.s.size() / es) return KdbResult(kdbIndexRange);
  // The padded blob of a null fixed array needs its type too, or a setter would write back a null
  // cell.
  blob.t = KdbCell::Blob;
  off = static_cast<std::size_t>(index) * es;
  return KdbResult();
}
}  // namespace

// Converts the entry from its stored kind; v is left alone on failure.
KdbResult AggregateHandle::getNumber(int index, double& v) const {
  KdbCell b;
  std::size_t off = 0;
  KdbResult r = kdbAggNumberAt(m_owner, m_attr, index, b, off);
  if (r.isOk()) v = kdbAggDecodeReal(b.s.data() + off, kdb_attr_table[m_attr].elem);
  return r;
}

KdbResult AggregateHandle::getNumber(int index, std::int64_t& v) const {
  KdbCell b;
  std::size_t off = 0;
  KdbResult r = kdbAggNumberAt(m_owner, m_attr, index, b, off);
  if (!r.isOk()) return r;
  const KdbKind k = kdb_attr_table[m_attr].elem;
  // Real entries are cut toward zero, so 2.9 reads as 2, while integers are decoded without
  // passing through double.
  v = kdbIsRealKind(k) ? static_cast<std::int64_t>(kdbAggDecodeReal(b.s.data() + off, k))
                       : kdbAggDecode(b.s.data() + off, k);
  return r;
}

KdbResult AggregateHandle::setNumber(int index, double v) {
  KdbCell b;
  std::size_t off = 0;
  KdbResult r = kdbAggNumberAt(m_owner, m_attr, index, b, off);
  if (!r.isOk()) return r;
  kdbAggEncode(&b.s[off], kdb_attr_table[m_attr].elem, 0, v, true);
  // One number costs a rewrite of the whole blob, so setNumbers is the better choice for a run of
  // entries.
  return kdbHandleSetCellExt(m_owner, m_attr, std::move(b));
}

// Takes the integer as int64 all the way, which keeps large values exact in 64-bit integer
// entries.
KdbResult AggregateHandle::setNumber(int index, std::int64_t v) {
  KdbCell b;
  std::size_t off = 0;
  KdbResult r = kdbAggNumberAt(m_owner, m_attr, index, b, off);
  if (!r.isOk()) return r;
  kdbAggEncode(&b.s[off], kdb_attr_table[m_attr].elem, v, 0.0, false);
  return kdbHandleSetCellExt(m_owner, m_attr, std::move(b));
}

// Overwrites count entries from index on with one write of the blob. The array keeps its size: a
// range past its end is refused, not grown.
KdbResult AggregateHandle::setNumbers(int index, int count, const void* from, KdbKind fromKind) {
  if (count < 0 || (count > 0 && !from)) return KdbResult(kdbBadArgument, -14, "bad number range");
  // Relies on the number kinds standing together in KdbKind, from I8 to F64.
  if (fromKind < KdbKind::I8 || fromKind > KdbKind::F64) return KdbResult(kdbBadArgument, -14, "not a number kind");
  KdbAggCtx c;
  KdbResult r = kdbAggCtx(m_owner, m_attr, c);
  if (!r.isOk()) return r;
  if (c.kind != KdbKind::ARR && c.kind != KdbKind::FIXARR) return KdbResult(kdbNotSupported);
  KdbCell b;
  r = kdbAggBlob(m_owner, m_attr, b);
  if (!r.isOk()) return r;
  const KdbKind k = kdb_attr_table[m_attr].elem;
  const std::size_t es = static_cast<std::size_t>(kdbElemSize(k));
  if (c.kind == KdbKind::ARR && b.t == KdbCell::Null) return KdbResult(kdbAbsent);
  if (c.kind == KdbKind::FIXARR) b.s.resize(es * static_cast<std::size_t>(kdb_attr_table[m_attr].fixed), '\0');
  const std::size_t n = b.s.size() / es;
  // Added as size_t, where two non-negative ints cannot overflow. In an array of 10, index 8 with
  // count 3 ends at 11 and is refused.
  if (index < 0 || static_cast<std::size_t>(index) + static_cast<std::size_t>(count) > n)
    return KdbResult(kdbIndexRange);
  // Placed after the checks, so an empty range with a bad index still fails; nothing is written
  // for it.
  if (count == 0) return KdbResult();
  b.t = KdbCell::Blob;
  kdbAggConvert(&b.s[static_cast<std::size_t>(index) * es], k, from, fromKind, count);
  return kdbHandleSetCellExt(m_owner, m_attr, std::move(b));
}

// Replaces the whole array, so the old value is not read and an absent array may be filled
// directly, unlike with AggregateHandle::setNumbers. For a variable array count becomes the new
// size.
KdbResult InstanceHandle::setNumbers(const Attribute& a, int count, const void* from, KdbKind fromKind) {
  if (count < 0 || (count > 0 && !from)) return KdbResult(kdbBadArgument, -14, "bad number range");
  if (fromKind < KdbKind::I8 || fromKind > KdbKind::F64) return KdbResult(kdbBadArgument, -14, "not a number kind");
  const KdbKind kind = a.getKind();
  if (kind != KdbKind::ARR && kind != KdbKind::FIXARR) return KdbResult(kdbNotSupported);
  if (kind == KdbKind::FIXARR && count != a.getFixedSize()) return KdbResult(kdbIndexRange);
  const KdbKind k = a.getElementKind();
  KdbCell b;
  b.t = KdbCell::Blob;
  const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(kdbElemSize(k));
  if (fromKind == k) {
    // With count 0 `from` may be null and the blob stays empty, which stores a present array of
    // size 0.
    if (bytes > 0) b.s.assign(static_cast<const char*>(from), bytes);
  } else {
    b.s.resize(bytes);
    if (count > 0) kdbAggConvert(&b.s[0], k, from, fromKind, count);
  }
  return kdbHandleSetCellExt(*this, a.getId(), std::move(b));
}
