// Instance handles: cached rows, deferred writes, removal, re-filing; key structures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kdb/kdb.h"
#include "platform/kdb/kdb_numberview.h"
#include "platform/kdb/src/kdb_internal.h"

namespace {

// Used where a getter returns a plain value and so has no result to hand back. A kdbNullHandle
// result is also put out as a session message; other failures reach the caller through the
// exception alone.
[[noreturn]] void kdbHandleThrow(const KdbResult& r) {
  if (r.value() == kdbNullHandle) KdbSession::message("Access made to null instance", kdbMsgError);
  throw KdbException(r);
}

// A stored value without a copy: a cached cell or a column of a statement's current row.
struct KdbHandleView {
  // A view that nothing fills reads as null; the sqlite3_value overload counts on this for
  // SQLITE_NULL.
  KdbCell::Type t = KdbCell::Null;
  std::int64_t i = 0;
  double d = 0.0;
  // Borrowed from the cell or from SQLite, so it is good only until that cell changes or the
  // statement is stepped, reset or finalized.
  const char* p = "";  // Text: zero terminated
  std::size_t n = 0;   // Text and Blob bytes
};

KdbHandleView kdbHandleViewOf(const KdbCell& c) {
  KdbHandleView v;
  v.t = c.t;
  v.i = c.i;
  v.d = c.d;
  v.p = c.s.c_str();
  v.n = c.s.size();
  return v;
}

KdbHandleView kdbHandleViewOf(sqlite3_value* x) {
  KdbHandleView v;
  switch (sqlite3_value_type(x)) {
    case SQLITE_INTEGER:
      v.t = KdbCell::Int;
      v.i = sqlite3_value_int64(x);
      break;
    case SQLITE_FLOAT:
      v.t = KdbCell::Real;
      v.d = sqlite3_value_double(x);
      break;
    case SQLITE_TEXT: {
      v.t = KdbCell::Text;
      // The byte count is asked for after sqlite3_value_text, so that it measures the UTF-8 form p
      // points to. A null pointer here turns into empty text, not into a null value.
      const char* p = reinterpret_cast<const char*>(sqlite3_value_text(x));
      v.p = p ? p : "";
      v.n = p ? static_cast<std::size_t>(sqlite3_value_bytes(x)) : 0;
      break;
    }
    case SQLITE_BLOB: {
      v.t = KdbCell::Blob;
      // SQLite gives a null pointer for a zero-length blob. The view then has n = 0 but keeps the
      // type Blob, so an empty blob stays distinct from a null column.
      const void* p = sqlite3_value_blob(x);
      const int n = sqlite3_value_bytes(x);
      v.p = p && n > 0 ? static_cast<const char*>(p) : "";
      v.n = p && n > 0 ? static_cast<std::size_t>(n) : 0;
      break;
    }
    default:
      break;
  }
  return v;
}

// Reals lose their fraction towards zero (2.9 gives 2, -2.9 gives -2), text counts up to its first
// character that is no digit ("12ab" gives 12, "ab" gives 0), and null and blobs give 0.
std::int64_t kdbHandleViewInt(const KdbHandleView& c) {
  switch (c.t) {
    case KdbCell::Int:
      return c.i;
    case KdbCell::Real:
      return static_cast<std::int64_t>(c.d);
    case KdbCell::Text:
      return std::atoll(c.p);
    default:
      return 0;
  }
}

// Follows the same pattern as kdbHandleViewInt: "1.5x" gives 1.5, and null and blobs give 0.0.
double kdbHandleViewReal(const KdbHandleView& c) {
  switch (c.t) {
    case KdbCell::Int:
      return static_cast<double>(c.i);
    case KdbCell::Real:
      return c.d;
    case KdbCell::Text:
      return std::atof(c.p);
    default:
      return 0.0;
  }
}

std::string kdbHandleViewText(const KdbHandleView& c) {
  // The longest "%lld" output is 20 characters and the longest "%.17g" output of a double is 24,
  // so both fit with their terminator.
  char buf[40];
  switch (c.t) {
    case KdbCell::Int:
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(c.i));
      return buf;
    case KdbCell::Real:
      // Seventeen significant digits bring the same double back when the text is parsed; 0.1 comes
      // out as 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", c.d);
      return buf;
    case KdbCell::Text:
    case KdbCell::Blob:
      // Built with the length, so zero bytes inside the value are kept.
      return std::string(c.p, c.n);
    default:
      return std::string();
  }
}

std::int64_t kdbHandleCellInt(const KdbCell& c) {
  // A cell that already has the wanted type is answered directly; the view is built only for a
  // conversion.
  return c.t == KdbCell::Int ? c.i : kdbHandleViewInt(kdbHandleViewOf(c));
}
double kdbHandleCellReal(const KdbCell& c) {
  return c.t == KdbCell::Real ? c.d : kdbHandleViewReal(kdbHandleViewOf(c));
}
std::string kdbHandleCellText(const KdbCell& c) {
  return c.t == KdbCell::Text || c.t == KdbCell::Blob ? c.s : kdbHandleViewText(kdbHandleViewOf(c));
}

// Stored form of a value for a column of the given kind (integers truncated to their width).
void kdbHandleNormalise(KdbCell& c, KdbKind k) {
  // Null stays null whatever the column's kind, so the conversions below can't turn it into 0 or
  // "".
  if (c.t == KdbCell::Null) return;
  if (kdbIsIntKind(k)) {
    std::int64_t v = kdbHandleCellInt(c);
    switch (k) {
      case KdbKind::I8:
        // Only the low bits survive: 200 becomes -56 here, 300 becomes 44 under U8, and -1 becomes
        // 4294967295 under U32. Integer kinds without a case keep all 64 bits.
        v = static_cast<std::int8_t>(v);
        break;
      case KdbKind::U8:
        v = static_cast<std::uint8_t>(v);
        break;
      case KdbKind::I16:
        v = static_cast<std::int16_t>(v);
        break;
      case KdbKind::U16:
        v = static_cast<std::uint16_t>(v);
        break;
      case KdbKind::I32:
        v = static_cast<std::int32_t>(v);
        break;
      case KdbKind::U32:
        v = static_cast<std::uint32_t>(v);
        break;
      case KdbKind::LOG:
        v = v != 0;
        break;
      default:
        break;
    }
    // The cell is left with one form: text "12" for an I32 column ends as Int 12 with its string
    // emptied.
    c.t = KdbCell::Int;
    c.i = v;
    c.s.clear();
  } else if (kdbIsRealKind(k)) {
    double v = kdbHandleCellReal(c);
    // Rounding through float here makes the cached value the one a 32-bit column can hold: 0.1
    // becomes about 0.10000000149.
    if (k == KdbKind::F32) v = static_cast<float>(v);
    c.t = KdbCell::Real;
    c.d = v;
    c.s.clear();
  } else if (k == KdbKind::STR) {
    if (c.t != KdbCell::Text) {
      // The text is made before c.t changes, since the conversion goes by the old type. Int 42
      // becomes "42".
      std::string t = kdbHandleCellText(c);
      c.t = KdbCell::Text;
      c.s = t;
    }
  }
}

// Runs a bound statement once. It is reset whatever the outcome, so that the shared statement
// doesn't stay active and can be bound again; the result comes from the step's code, read before
// the reset. A row counts as success as well as the end.
KdbResult kdbHandleStep(KdbDbImpl* d, sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? KdbResult() : d->sqlFail(rc);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// KdbHandleOps

void KdbHandleOps::point(InstanceHandle& h, KdbDbImpl* d, int root, int type, std::int64_t rowid) {
  // The tie to a streaming cursor goes before the fields that describe the row are overwritten.
  // Unwritten changes of h are not written here: m_pending and m_dirty are simply cleared below,
  // so a caller that still wants them must settle first.
  detach(h);
  h.m_slot = d->slot;
  h.m_serial = d->serial;
  h.m_root = root;
  // A root without subtypes is the entity of each of its rows: no read needed to know it.
  h.m_type = type >= 0 || kdbSchema().ent[root].hierarchy ? type : root;
  h.m_rowid = rowid;
  h.m_has = true;
  h.m_pending = false;
  // Generation 0 marks the cached row as out of date, so the next read goes to the table unless
  // the caller fills the cache and sets m_gen itself.
  h.m_gen = 0;
  h.m_dirty.clear();
}

namespace {
KdbDamageHandler g_kdbDamageHandler = nullptr;

// The name of a root's table as the file has it.
std::string kdbHandleTableName(int root) { return kdb_entity_table[root].name; }
}  // namespace

// There is one handler for the whole process: a new one replaces the last, and null turns the call
// off.
void kdbSetDamageHandler(KdbDamageHandler handler) { g_kdbDamageHandler = handler; }

// Tells the handler, then the session, then throws. It does not return, and callers rely on that:
// kdbHandleRowType goes on to use the type code as an index straight after its check. The text
// passed to the handler lives only for the duration of the call.
void kdbDamaged(const std::string& what) {
  if (g_kdbDamageHandler) g_kdbDamageHandler(what.c_str());
  KdbSession::message(("The database is damaged: " + what + ".").c_str(), kdbMsgError);
  throw KdbException(KdbResult(kdbEngineError, -1011, "the file is damaged"));
}

// Concrete entity of the current row of a select (column 1 is the type code); a code outside the
// root's tree is damage.
static int kdbHandleRowType(const KdbEntityRt& r, int root, sqlite3_stmt* s) {
  // Without subtypes the table has no type code, so column 1 must not be read as one.
  if (!r.hierarchy) return root;
  // Kept in 64 bits for the range test, which comes before the code is used as an index. With four
  // entries in codeToEntity, code 4 is damage, and so is code 2 if its entry is negative.
  const sqlite3_int64 code = sqlite3_column_int64(s, 1);
  if (sqlite3_column_type(s, 1) != SQLITE_INTEGER || code < 0 ||
      code >= static_cast<sqlite3_int64>(r.codeToEntity.size()) || r.codeToEntity[code] < 0)
    kdbDamaged("table " + kdbHandleTableName(root) + " row " + std::to_string(sqlite3_column_int64(s, 0)) +
               " has the type code " + (sqlite3_column_type(s, 1) == SQLITE_NULL ? "NULL" : std::to_string(code)) +
               ", outside its range");
  return r.codeToEntity[code];
}

// Copies the columns of the current row of a select into h's cache (the row id column is not
// read again: it equals column 0).
static void kdbHandleReadRow(std::vector<KdbCell>& row, const KdbEntityRt& r, sqlite3_stmt* s, std::int64_t rowid) {
  const int n = static_cast<int>(r.columns.size());
  // The vector is resized only on a different column count, so a handle walked over many rows of
  // one table reuses its cells.
  if (static_cast<int>(row.size()) != n) row.resize(n);
  KdbCell* cells = row.data();
  for (int i = 0; i < n; ++i) {
    if (i == r.rowidCol) {
      cells[i].t = KdbCell::Int;
      cells[i].i = rowid;
    } else {
      // sel maps a column's place in the cache to its place in the select list, where the row id
      // comes first and, in a tree with subtypes, the type code second.
      kdbReadCell(s, r.sel[i], cells[i]);
    }
  }
}

// Copies the row, so h no longer depends on the statement afterwards; bindStream is the variant
// that leaves the values in the cursor.
void KdbHandleOps::fillFromStmt(InstanceHandle& h, KdbDbImpl* d, int root, sqlite3_stmt* s) {
  const KdbEntityRt& r = kdbSchema().ent[root];
  const std::int64_t rowid = sqlite3_column_int64(s, 0);
  // The type code is checked while the arguments are worked out, so a damaged row throws before h
  // is changed.
  point(h, d, root, kdbHandleRowType(r, root, s), rowid);
  kdbHandleReadRow(h.m_row, r, s, rowid);
  h.m_gen = d->gen;
}

// Makes h read its fields straight from the cursor's current row. No values are copied until
// unbind is called, which has to happen before the statement moves on if h is to keep this row.
void KdbHandleOps::bindStream(InstanceHandle& h, KdbDbImpl* d, KdbIterImpl* it) {
  const KdbEntityRt& r = kdbSchema().ent[it->root];
  const std::int64_t rowid = sqlite3_column_int64(it->st, 0);
  point(h, d, it->root, kdbHandleRowType(r, it->root, it->st), rowid);  // the cursor has no holder now
  // The two pointers form a pair: the handle knows its cursor and the cursor its holder. They are
  // set and cleared together, or one side would be left pointing at an object that may be gone.
  h.m_src = it;
  it->holder = &h;
  h.m_gen = d->gen;
}

// Ends streaming by copying the row the cursor stands on into the cache, so the statement must
// still be on that row. m_gen stays as bindStream set it, because the copy is as old as the
// binding. A handle that isn't streamed is left alone.
void KdbHandleOps::unbind(const InstanceHandle& h) {
  KdbIterImpl* it = h.m_src;
  if (!it) return;
  h.m_src = nullptr;
  it->holder = nullptr;
  kdbHandleReadRow(h.m_row, kdbSchema().ent[h.m_root], it->st, h.m_rowid);
}

// Turns h into an insert that exists only in memory: null in each column, apart from the key
// fields given and the row id. flush writes it later. As d->dirty is overwritten at the end,
// changes held by another handle have to be written before the call.
void KdbHandleOps::startPending(InstanceHandle& h, KdbDbImpl* d, int root, int e, std::int64_t rowid,
                                const KeyStructure* key) {
  const KdbSchemaRt& s = kdbSchema();
  point(h, d, root, e, rowid);
  defEntity(h, e);
  const int n = static_cast<int>(s.ent[root].columns.size());
  h.m_row.resize(n);
  for (KdbCell& c : h.m_row) c.setNull();
  if (key) {
    const KeyDesc* kd = key->getKeyDesc();
    for (int i = 0; i < kd->getFieldCount(); ++i) {
      const int a = kd->getField(i)->getId();
      KdbCell& c = h.m_row[s.attr[a].col];
      c = key->cell(i);
      // Brings the key value to its stored form, so that the cache agrees with what a later read
      // returns; 300 in a U8 field is held as 44.
      kdbHandleNormalise(c, kdb_attr_table[a].kind);
    }
  }
  // Where an attribute is the row id itself, its cell has to agree with m_rowid, since the insert
  // binds the cell. For other tables SQLite picks the id and flush fetches it.
  if (s.ent[root].rowidAttr >= 0) {
    KdbCell& c = h.m_row[s.attr[s.ent[root].rowidAttr].col];
    c.t = KdbCell::Int;
    c.i = rowid;
  }
  h.m_pending = true;
  // No column is marked, because an insert writes the whole row.
  h.m_dirty.assign(n, 0);
  h.m_gen = d->gen;
  // The database keeps the address of h, not a copy, so h has to be settled or discarded before it
  // goes away.
  d->dirty = &h;
}

// Reads h's row afresh. The flush comes first, because unwritten changes, perhaps those of h
// itself, could otherwise be missed by the select.
KdbResult KdbHandleOps::loadRow(const InstanceHandle& h, KdbDbImpl* d) {
  KdbResult r = flushFor(d, h.m_root);
  if (!r.isOk()) return r;
  if (current(h, d)) {  // written by the flush, cache still exact
    unbind(h);
    return KdbResult();
  }
  // The row is about to come from the table, so the cursor is let go without copying its values.
  detach(h);
  const KdbSchemaRt& s = kdbSchema();
  const KdbEntityRt& root = s.ent[h.m_root];
  // The statement is kept under the operation and the root, so its text may depend on nothing
  // else; the row id is bound.
  sqlite3_stmt* st = KDB_STMT(d, kdbKey(kdbOpRow, h.m_root, 0),
                              "SELECT " + root.selectList + " FROM " + root.table + " WHERE rowid=?1", &r);
  if (!st) return r;
  sqlite3_bind_int64(st, 1, h.m_rowid);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    // This is where a handle made from a bare reference, with m_type -1, learns its concrete
    // entity.
    h.m_type = kdbHandleRowType(root, h.m_root, st);
    kdbHandleReadRow(h.m_row, root, st, h.m_rowid);
    h.m_gen = d->gen;
    sqlite3_reset(st);
    return KdbResult();
  }
  sqlite3_reset(st);
  // A missing row gets the same code as a null handle. checkTarget uses this to tell a reference
  // to no row from other failures.
  if (rc == SQLITE_DONE) return KdbResult(kdbNullHandle, -10, "instance no longer exists");
  return d->sqlFail(rc);
}

// Gives the caller both the database and a cached row that is current. A null handle, or a slot
// and serial that no longer resolve, leaves d null.
KdbResult KdbHandleOps::ensure(const InstanceHandle& h, KdbDbImpl*& d) {
  d = h.m_has ? kdbResolve(h.m_slot, h.m_serial) : nullptr;
  if (!d) return KdbResult(kdbNullHandle);
  // A streamed row is copied into the cache here, since callers of ensure go on to use m_row.
  if (current(h, d)) {
    unbind(h);
    return KdbResult();
  }
  return loadRow(h, d);
}

// For places that have no result to return. The failure is parked in d->deferred, and a later one
// does not replace the first.
void KdbHandleOps::settleNow(const InstanceHandle& h, KdbDbImpl* d) {
  KdbResult r = flush(const_cast<InstanceHandle&>(h), d);
  if (!r.isOk() && d->deferred.isOk()) d->deferred = r;
}

// Drops unwritten changes instead of writing them. A pending insert has no row in the table, so
// its handle becomes null; after a pending update the handle keeps its row and reads it again.
void KdbHandleOps::discard(InstanceHandle& h) {
  KdbDbImpl* d = h.m_has ? kdbResolve(h.m_slot, h.m_serial) : nullptr;
  if (d && d->dirty == &h) d->dirty = nullptr;
  detach(h);
  if (h.m_pending) h.m_has = false;
  h.m_pending = false;
  h.m_dirty.clear();
  h.m_gen = 0;
}

// Writes what h holds, either as an insert of the whole row or as an update of the changed
// columns. d->dirty is given up first, so a write that fails is not tried again by the next flush.
KdbResult KdbHandleOps::flush(InstanceHandle& h, KdbDbImpl* d) {
  if (d->dirty == &h) d->dirty = nullptr;
  unbind(h);
  const KdbSchemaRt& s = kdbSchema();
  const KdbEntityRt& root = s.ent[h.m_root];
  // Open streaming cursors take their snapshots before the table changes under them.
  d->materialiseAll();
  d->changed = true;
  KdbResult r;
  const int n = static_cast<int>(root.columns.size());
  if (h.m_pending) {
    h.m_pending = false;
    h.m_dirty.clear();
    // The parameter number of column 0. With subtypes ?1 is the type code, so column i is ?(p + i)
    // in both layouts.
    const int p = root.hierarchy ? 2 : 1;
    sqlite3_stmt* st = d->stmtOr(
        kdbKey(kdbOpInsert, h.m_root),
        [&]() {
          std::string sql = "INSERT INTO " + root.table;
          // SQL has no form with an empty column list, so a table without columns of its own needs
          // DEFAULT VALUES.
          if (!root.hierarchy && n == 0) return sql + " DEFAULT VALUES";
          std::string vals;
          sql += "(";
          // Starts at -1 when there is a type code and at 0 otherwise. With subtypes and two
          // columns, i runs -1, 0, 1 and gives "_type", column 0 and column 1 as ?1, ?2 and ?3.
          for (int i = 1 - p; i < n; ++i) {
            if (i > 1 - p) {
              sql += ",";
              vals += ",";
            }
            if (i < 0)
              sql.append("\"_type\"");
            else
              sql.append(s.attr[root.columns[i]].colName);
            vals.append("?").append(std::to_string(p + i));
          }
          return sql + ") VALUES(" + vals + ")";
        },
        &r);
    if (!st) {
      // The row never came into being, so the handle has nothing to refer to and turns null.
      h.m_has = false;
      return r;
    }
    if (root.hierarchy) sqlite3_bind_int(st, 1, s.ent[h.m_type].typeCode);
    for (int i = 0; i < n; ++i) kdbBindCell(st, p + i, h.m_row[i], kdb_attr_table[root.columns[i]].kind);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    // Keeps the shared statement from holding on to this row's values until its next use.
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) {
      h.m_has = false;
      return d->sqlFail(rc);
    }
    // Until this point m_rowid is not the final id in such tables, which is why methods that hand
    // out or compare the id settle first. It must be read before another insert runs on this
    // connection.
    if (root.rowidAttr < 0) h.m_rowid = sqlite3_last_insert_rowid(d->db);
    for (int a : root.needs) {
      // A field of a subtype is needed in the rows of that subtype only.
      const KdbEntityRt& e = s.ent[kdb_attr_table[a].entity];
      // Type codes of a subtree form the range typeLo to typeHi. A needed field of a subtype with
      // codes 3 to 5 is skipped for a row with code 2; fields of the root entity, which has no
      // base, count for each row.
      if (e.base >= 0 && (s.ent[h.m_type].typeCode < e.typeLo || s.ent[h.m_type].typeCode > e.typeHi)) continue;
      d->noteNeed(h.m_root, h.m_rowid, a, h.m_row[static_cast<std::size_t>(s.attr[a].col)].t == KdbCell::Null);
    }
    return KdbResult();
  }
  // Update of the changed columns.
  std::string mask(static_cast<std::size_t>(n) + 8, '0');
  // Key of the update statement: the root's index in the leading bytes, padded to 8, then one
  // character per column. With columns 0 and 2 of 3 changed it ends in "101". The head keeps equal
  // patterns of different tables apart.
  std::memcpy(&mask[0], &h.m_root, sizeof(int));
  bool any = false;
  for (int i = 0; i < n && i < static_cast<int>(h.m_dirty.size()); ++i)
    if (h.m_dirty[i]) {
      mask[8 + i] = '1';
      any = true;
    }
  if (!any) {
    h.m_dirty.clear();
    return KdbResult();
  }
  // A reference to the map's entry, so a successful prepare stores the statement there. After a
  // failure the entry goes back to null and the next flush prepares again.
  sqlite3_stmt*& st = d->updStmts[mask];
  if (!st) {
    std::string sql = "UPDATE " + root.table + " SET ";
    int p = 1;
    for (int i = 0; i < n; ++i)
      if (mask[8 + i] == '1') {
        // Only changed columns get a number. For columns 0 and 2 the result is SET c0=?1,c2=?2
        // WHERE rowid=?3, and the binding loop below must walk the columns in the same order.
        sql += std::string(p > 1 ? "," : "") + s.attr[root.columns[i]].colName + "=?" + std::to_string(p);
        ++p;
      }
    sql += " WHERE rowid=?" + std::to_string(p);
    int rc = sqlite3_prepare_v3(d->db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
      st = nullptr;
      return d->sqlFail(rc);
    }
  }
  int p = 1;
  for (int i = 0; i < n; ++i)
    if (mask[8 + i] == '1') kdbBindCell(st, p++, h.m_row[i], kdb_attr_table[root.columns[i]].kind);
  sqlite3_bind_int64(st, p, h.m_rowid);
  h.m_dirty.clear();
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (rc != SQLITE_DONE) return d->sqlFail(rc);
  // Goes by the mask, since m_dirty has already been cleared.
  for (int i = 0; i < n; ++i)
    if (mask[8 + i] == '1') d->noteNeed(h.m_root, h.m_rowid, root.columns[i], h.m_row[i].t == KdbCell::Null);
  return KdbResult();
}

// ---------------------------------------------------------------------------------------------
// InstanceHandle

InstanceHandle::InstanceHandle() = default;

InstanceHandle::InstanceHandle(const Entity& e) : m_entity(e.getId()) {}

// The source is settled first, because an unwritten insert may get its row id, or fail and turn
// null, only then. It is also unbound, as a cursor has a single holder: the copy starts with a
// cached row, unstreamed and without unwritten changes.
InstanceHandle::InstanceHandle(const InstanceHandle& o) : ObjectHandle(o) {
  KdbHandleOps::settle(o);
  KdbHandleOps::unbind(o);
  m_entity = o.m_entity;
  m_root = o.m_root;
  m_type = o.m_type;
  m_has = o.m_has;
  m_slot = o.m_slot;
  m_serial = o.m_serial;
  m_rowid = o.m_rowid;
  m_gen = o.m_gen;
  m_row = o.m_row;
}

InstanceHandle& InstanceHandle::operator=(const InstanceHandle& o) {
  if (this == &o) return *this;
  // Changes this handle still holds belong to the row it is about to leave, so they are written
  // before its fields are replaced.
  KdbHandleOps::settle(*this);
  KdbHandleOps::settle(o);
  KdbHandleOps::unbind(o);
  KdbHandleOps::detach(*this);
  m_entity = o.m_entity;
  m_root = o.m_root;
  m_type = o.m_type;
  m_has = o.m_has;
  m_pending = false;
  m_slot = o.m_slot;
  m_serial = o.m_serial;
  m_rowid = o.m_rowid;
  m_gen = o.m_gen;
  m_row = o.m_row;
  m_dirty.clear();
  return *this;
}

InstanceHandle::~InstanceHandle() {
  // Last chance for deferred changes to reach the table. After these two calls neither the
  // database nor a cursor should point at this object.
  KdbHandleOps::settle(*this);
  KdbHandleOps::detach(*this);
}

// Tests the handle and its database only. The row itself isn't looked up and may have been removed
// through another handle.
bool InstanceHandle::checkValidHandle() const { return m_has && kdbResolve(m_slot, m_serial) != nullptr; }

// Packs root and row id into two 32-bit words. Row 5 of root 0 gives {65536, 5}; adding 1 to the
// root keeps its references apart from {0, 0}, the value of a null handle. The high half of the
// row id is mixed into the first word, so ids below 2^48 leave the root's bits untouched.
void InstanceHandle::getPageReference(std::int32_t ref[2]) const {
  if (!m_has) {
    ref[0] = ref[1] = 0;
    return;
  }
  KdbHandleOps::settle(*this);
  ref[0] = static_cast<std::int32_t>((static_cast<std::uint32_t>(m_root + 1) << 16) ^
                                     static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_rowid) >> 32));
  ref[1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_rowid));
}

// Unwritten changes are written, not dropped; discard does the latter. m_entity stays, so the
// handle keeps its declared entity while null.
void InstanceHandle::setNull() {
  KdbHandleOps::settle(*this);
  KdbHandleOps::detach(*this);
  m_has = false;
  m_pending = false;
  m_type = -1;
  m_rowid = 0;
  m_gen = 0;
  m_dirty.clear();
}

// Two null handles are the same, whatever their declared entities. Otherwise the row decides,
// after both have their final ids; types need no comparison, since a row id is unique within its
// root's table.
bool InstanceHandle::isSame(const InstanceHandle& o) const {
  if (!m_has || !o.m_has) return m_has == o.m_has;
  KdbHandleOps::settle(*this);
  KdbHandleOps::settle(o);
  return m_slot == o.m_slot && m_serial == o.m_serial && m_root == o.m_root && m_rowid == o.m_rowid;
}

// May read the database: a handle that came from a reference doesn't know its concrete entity
// until its row is loaded. If that fails, the declared entity is the answer, not an error.
const Entity* InstanceHandle::getEntity() const {
  if (m_has && m_type < 0) {
    KdbDbImpl* d = nullptr;
    if (!KdbHandleOps::ensure(*this, d).isOk()) return getDeclaredEntity();
  }
  if (m_has && m_type >= 0) return Schema::get().getEntity(m_type);
  return getDeclaredEntity();
}

const Entity* InstanceHandle::getDeclaredEntity() const { return Schema::get().getEntity(m_entity); }

Database* InstanceHandle::getDatabase() const {
  KdbDbImpl* d = m_has ? kdbResolve(m_slot, m_serial) : nullptr;
  return d ? d->owner : nullptr;
}

// Settling may run the insert that gives the row its id. A null handle answers 0.
std::int64_t InstanceHandle::getAutoId() const {
  if (!m_has) return 0;
  KdbHandleOps::settle(*this);
  return m_rowid;
}

// Writes deferred changes now and reports their failure directly. If this handle holds none, the
// call succeeds without touching the database.
KdbResult InstanceHandle::update(int) {
  KdbDbImpl* d = m_has ? kdbResolve(m_slot, m_serial) : nullptr;
  if (!d) return KdbResult(kdbNullHandle);
  if (d->dirty == this) return KdbHandleOps::flush(*this, d);
  return KdbResult();
}

namespace {

// Replaces every stored reference to (root, from) by `to` (null when to is 0 and nullTo is set).
KdbResult kdbHandleRedirect(KdbDbImpl* d, int root, std::int64_t from, std::int64_t to, bool toNull) {
  const KdbSchemaRt& s = kdbSchema();
  KdbResult r;
  for (int a : s.ent[root].refsIn) {
    const KdbAttrRt& ar = s.attr[a];
    const KdbKind k = kdb_attr_table[a].kind;
    sqlite3_stmt* st = nullptr;
    if (k == KdbKind::REF) {
      if (toNull && ar.need) {
        // Done while the referring rows can still be found by their old value; after the update
        // they hold null.
        r = d->noteNeedRefs(a, from);
        if (!r.isOk()) return r;
      }
      // One statement serves both uses: ?2 is bound to null on removal and to the new row id on
      // re-filing.
      st = KDB_STMT(d, kdbKey(kdbOpRefNull, a),
                    "UPDATE " + s.ent[ar.root].table + " SET " + ar.colName + "=?2 WHERE " + ar.colName + "=?1", &r);
    } else if (toNull) {
      // Must come before the delete, while the member's rows are still in the side table.
      d->forgetAggsOfMember(a, from);
      st = KDB_STMT(d, kdbKey(kdbOpSideDelMember, a), "DELETE FROM " + ar.side + " WHERE \"m\"=?1", &r);
    } else {
      // Membership is kept when a row is re-filed; only the member's id in the side table changes.
      st = KDB_STMT(d, kdbKey(kdbOpRekeyMember, a), "UPDATE " + ar.side + " SET \"m\"=?2 WHERE \"m\"=?1", &r);
    }
    if (!st) return r;
    sqlite3_bind_int64(st, 1, from);
    // The delete from a side table has a single parameter, so ?2 is bound only for the two
    // updates.
    if (k == KdbKind::REF || !toNull) {
      if (toNull)
        sqlite3_bind_null(st, 2);
      else
        sqlite3_bind_int64(st, 2, to);
    }
    r = kdbHandleStep(d, st);
    if (!r.isOk()) return r;
  }
  return r;
}

// Side tables of the aggregates owned by instances of `root`'s tree.
template <class F>
void kdbHandleOwnAggregates(int root, F f) {
  const KdbSchemaRt& s = kdbSchema();
  // Takes in attributes of subtypes as well. For a row of another type the statement run by f just
  // finds nothing under that owner. Table entries with a negative entity are passed over.
  for (int a = 0; a < kdb_attr_count; ++a)
    if (kdb_attr_table[a].entity >= 0 && s.attr[a].root == root && !s.attr[a].side.empty()) f(a);
}

}  // namespace

KdbResult InstanceHandle::remove() {
  KdbDbImpl* d = m_has ? kdbResolve(m_slot, m_serial) : nullptr;
  if (!d) return KdbResult(kdbNullHandle);
  KdbResult r = d->beforeWrite();  // also writes this handle when it has unwritten changes
  if (!r.isOk()) return r;
  // The write above may have run this handle's own pending insert; if that failed the handle is
  // now null.
  if (!m_has) return KdbResult(kdbNullHandle);
  const KdbSchemaRt& s = kdbSchema();
  const KdbEntityRt& root = s.ent[m_root];
  sqlite3_stmt* st = KDB_STMT(d, kdbKey(kdbOpDelete, m_root), "DELETE FROM " + root.table + " WHERE rowid=?1", &r);
  if (!st) return r;
  sqlite3_bind_int64(st, 1, m_rowid);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return d->sqlFail(rc);
  // Has to be read before the next statement that changes rows. No change means the row had gone
  // already, so the handle is made null and the caller hears kdbNotFound.
  if (sqlite3_changes(d->db) == 0) {
    setNull();
    return KdbResult(kdbNotFound);
  }
  kdbHandleOwnAggregates(m_root, [&](int a) {
    // The lambda can't end the walk, so after a failure the remaining calls return at once and r
    // keeps the first error.
    if (!r.isOk()) return;
    sqlite3_stmt* s2 =
        KDB_STMT(d, kdbKey(kdbOpSideDelOwner, a), "DELETE FROM " + s.attr[a].side + " WHERE \"o\"=?1", &r);
    if (!s2) return;
    sqlite3_bind_int64(s2, 1, m_rowid);
    r = kdbHandleStep(d, s2);
    d->aggKnown.erase(KdbAggOwner{a, m_rowid});
  });
  if (!r.isOk()) return r;
  // Needs m_rowid, so the handle is made null only after the references are cleared.
  r = kdbHandleRedirect(d, m_root, m_rowid, 0, true);
  if (!r.isOk()) return r;
  setNull();
  return KdbResult();
}

// Flushes first so that references not yet written count too. Each referring field or side-table
// entry counts once, so a row that names this one in two fields adds 2. The answer 0 can also mean
// a null handle or a failed flush.
int InstanceHandle::getReferenceCount() const {
  KdbDbImpl* d = m_has ? kdbResolve(m_slot, m_serial) : nullptr;
  if (!d || !d->flush().isOk()) return 0;
  const KdbSchemaRt& s = kdbSchema();
  int total = 0;
  KdbResult r;
  for (int a : s.ent[m_root].refsIn) {
    const KdbAttrRt& ar = s.attr[a];
    std::string sql = kdb_attr_table[a].kind == KdbKind::REF
                          ? "SELECT count(*) FROM " + s.ent[ar.root].table + " WHERE " + ar.colName + "=?1"
                          : "SELECT count(*) FROM " + ar.side + " WHERE \"m\"=?1";
    sqlite3_stmt* st = KDB_STMT(d, kdbKey(kdbOpRefCount, a), sql, &r);
    if (!st) continue;
    sqlite3_bind_int64(st, 1, m_rowid);
    if (sqlite3_step(st) == SQLITE_ROW) total += sqlite3_column_int(st, 0);
    sqlite3_reset(st);
  }
  return total;
}

namespace {

// Writes one column at once (key fields: a duplicate gives -803 and changes nothing).
KdbResult kdbHandleWriteNow(InstanceHandle& h, KdbDbImpl* d, int a, const KdbCell& v, std::int64_t rowid) {
  const KdbSchemaRt& s = kdbSchema();
  const KdbAttrRt& ar = s.attr[a];
  KdbResult r;
  sqlite3_stmt* st = KDB_STMT(d, kdbKey(kdbOpSetCol, a),
                              "UPDATE " + s.ent[ar.root].table + " SET " + ar.colName + "=?1 WHERE rowid=?2", &r);
  if (!st) return r;
  kdbBindCell(st, 1, v, kdb_attr_table[a].kind);
  sqlite3_bind_int64(st, 2, rowid);
  r = kdbHandleStep(d, st);
  if (r.isOk()) d->noteNeed(ar.root, rowid, a, v.t == KdbCell::Null);
  (void)h;
  return r;
}

// Whether a stored row other than h's unwritten insert holds the value v of attribute a together
// with h's values of the other fields, for a unique key of h's entity that has a among its fields.
KdbResult kdbHandleKeyTaken(const InstanceHandle& h, KdbDbImpl* d, int root, int type, int a, const KdbCell& v,
                            bool& taken) {
  const KdbSchemaRt& s = kdbSchema();
  const Entity* he = Schema::get().getEntity(type);
  KdbResult r;
  taken = false;
  for (int k = 0; k < kdb_key_count && !taken; ++k) {
    const KdbKeyInfo& ki = kdb_key_table[k];
    const KdbKeyRt& kr = s.key[k];
    // Only unique keys of this table matter, and those that are the row id itself are left to the
    // re-filing branch of the setter.
    if (!ki.unique || kr.root != root || kr.rowidKey) continue;
    if (std::find(ki.fields, ki.fields + ki.nfields, a) == ki.fields + ki.nfields) continue;
    const Entity* ke = Schema::get().getEntity(ki.entity);
    if (!he || !ke || !he->isSubtypeOf(*ke)) continue;  // the key's index leaves h's row out
    sqlite3_stmt* st =
        KDB_STMT(d, kdbKey(kdbOpProbe, k),
                 "SELECT 1 FROM " + s.ent[kr.root].table + " WHERE " + kr.where[ki.nfields] + " LIMIT 1", &r);
    if (!st) return r;
    for (int f = 0; f < ki.nfields; ++f) {
      const int fa = ki.fields[f];
      // Combines the new value with h's cached ones. With key (x, y), cached x = 1 and y = 2,
      // setting y to 3 probes for (1, 3).
      kdbBindCell(st, f + 1, fa == a ? v : KdbHandleOps::cachedCell(h, s.attr[fa].col), kdb_attr_table[fa].kind);
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_ROW)
      taken = true;
    else if (rc != SQLITE_DONE)
      return d->sqlFail(rc);
  }
  return r;
}

}  // namespace

// Sets one column of the instance: key fields and row ids at once, the others deferred.
static KdbResult kdbHandleSetCell(InstanceHandle& h, int a, KdbCell v);

// Checks and normalises a value, then takes one of three ways: a row id re-files the row, an
// immediate field is written at once or joins an unwritten insert, and the rest waits in the
// cached row until the next flush.
struct KdbHandleSetter {
  static KdbResult set(InstanceHandle& h, int a, KdbCell v) {
    if (a < 0 || a >= kdb_attr_count || kdb_attr_table[a].entity < 0)
      return KdbResult(kdbBadArgument, -14, "bad attribute");
    KdbDbImpl* d = h.m_has ? kdbResolve(h.m_slot, h.m_serial) : nullptr;
    if (!d) {
      KdbSession::message("Access made to null instance", kdbMsgError);
      return KdbResult(kdbNullHandle);
    }
    KdbResult r = d->checkWritable();
    if (!r.isOk()) return r;
    const KdbSchemaRt& s = kdbSchema();
    const KdbAttrRt& ar = s.attr[a];
    // A negative col means the attribute has no column in the table, so it can't be set through a
    // cell.
    if (ar.root != h.m_root || ar.col < 0) return KdbResult(kdbTypeMismatch, -11, "attribute of another entity");
    const KdbKind kind = kdb_attr_table[a].kind;
    // Done before the value is compared, bound or cached, so that each branch below sees the
    // stored form.
    kdbHandleNormalise(v, kind);
    if (ar.isRowid) {
      // Re-filing under a new row id: references follow.
      if (v.t != KdbCell::Int) return KdbResult(kdbBadArgument, -14, "null key value");
      // Writes h's own pending insert too, so that there is a row to re-file and m_rowid is final
      // for the comparison that follows.
      r = d->beforeWrite();
      if (!r.isOk()) return r;
      if (v.i == h.m_rowid) return KdbResult();
      const KdbEntityRt& root = s.ent[h.m_root];
      sqlite3_stmt* st = KDB_STMT(d, kdbKey(kdbOpRekey, h.m_root),
                                  "UPDATE " + root.table + " SET " + ar.colName + "=?1 WHERE rowid=?2", &r);
      if (!st) return r;
      sqlite3_bind_int64(st, 1, v.i);
      sqlite3_bind_int64(st, 2, h.m_rowid);
      // The main row goes first: an id already in use fails here, before side tables and
      // references are touched.
      r = kdbHandleStep(d, st);
      if (!r.isOk()) return r;
      kdbHandleOwnAggregates(h.m_root, [&](int agg) {
        if (!r.isOk()) return;
        sqlite3_stmt* s2 = KDB_STMT(d, kdbKey(kdbOpRekeyOwner, agg),
                                    "UPDATE " + s.attr[agg].side + " SET \"o\"=?2 WHERE \"o\"=?1", &r);
        if (!s2) return;
        sqlite3_bind_int64(s2, 1, h.m_rowid);
        sqlite3_bind_int64(s2, 2, v.i);
        r = kdbHandleStep(d, s2);
        auto known = d->aggKnown.find(KdbAggOwner{agg, h.m_rowid});
        if (known != d->aggKnown.end()) {
          // What is known about the aggregate moves to the new owner id. If nothing was known, an
          // entry left under the new id is dropped, as it would describe another owner.
          d->aggKnown[KdbAggOwner{agg, v.i}] = known->second;
          d->aggKnown.erase(KdbAggOwner{agg, h.m_rowid});
        } else {
          d->aggKnown.erase(KdbAggOwner{agg, v.i});
        }
      });
      if (!r.isOk()) return r;
      r = kdbHandleRedirect(d, h.m_root, h.m_rowid, v.i, false);
      if (!r.isOk()) return r;
      // Notes on needed fields that are null name their row by id, so they follow the move.
      for (auto& n : d->needNulls)
        if (n[0] == h.m_root && n[1] == h.m_rowid) n[1] = v.i;
      h.m_rowid = v.i;
      // The cached row still holds the old id in its key cell and must be read again.
      h.m_gen = 0;
      auto mx = d->maxRowid.find(h.m_root);
      // The known maximum only rises: with 10 known, moving to 15 makes it 15 and moving to 7
      // leaves 10. A root without an entry gets none.
      if (mx != d->maxRowid.end() && v.i > mx->second) mx->second = v.i;
      return KdbResult();
    }
    // A key of an unwritten insert that no stored row holds goes into the insert's row, written
    // with it; a key in use is refused at once, as by a write at once.
    bool intoInsert = false;
    if (ar.immediate && h.m_pending && d->dirty == &h) {
      bool taken = false;
      r = kdbHandleKeyTaken(h, d, h.m_root, h.m_type, a, v, taken);
      if (!r.isOk()) return r;
      intoInsert = !taken;
    }
    if (ar.immediate && !intoInsert) {
      r = d->beforeWriteKeepRows(h.m_root);
      if (!r.isOk()) return r;
      // The handle's own cached row stays current with the new value; other handles of its table
      // read their rows again.
      const bool kept = KdbHandleOps::current(h, d) && !h.m_src && ar.col < static_cast<int>(h.m_row.size());
      r = kdbHandleWriteNow(h, d, a, v, h.m_rowid);
      // Puts cached rows of this table out of date, this handle's included. That is why kept is
      // worked out before the write and m_gen is taken from d->gen afterwards.
      d->rowsChange(h.m_root);
      if (r.isOk() && kept) {
        h.m_row[ar.col] = std::move(v);
        h.m_gen = d->gen;
      } else {
        h.m_gen = 0;
      }
      return r;
    }
    // Deferred: the row is written when the database is next used.
    if (d->dirty && d->dirty != &h) {
      r = d->flush();
      if (!r.isOk()) return r;
    }
    // The other cells of m_row must be right before one is changed, because the whole row is
    // marked current below and getters read from it.
    if (!KdbHandleOps::current(h, d)) {
      r = KdbHandleOps::loadRow(h, d);
      if (!r.isOk()) return r;
    }
    // Cursors need their snapshots only when this handle starts to hold changes; further sets on
    // the same handle skip the step.
    if (d->dirty != &h) d->materialiseAll();
    KdbHandleOps::unbind(h);
    // Comes before m_gen is set, so that this handle stays current while other cached rows of the
    // table are read again.
    d->rowsChange(h.m_root);
    d->changed = true;
    h.m_row[ar.col] = std::move(v);
    if (h.m_dirty.size() != h.m_row.size()) h.m_dirty.assign(h.m_row.size(), 0);
    // A pending insert writes each column anyway, so only updates need the mark.
    if (!h.m_pending) h.m_dirty[ar.col] = 1;
    h.m_gen = d->gen;
    d->dirty = &h;
    // Success means that the value was accepted into the cached row. An error from the table
    // itself shows up when the row is written.
    return KdbResult();
  }
};

static KdbResult kdbHandleSetCell(InstanceHandle& h, int a, KdbCell v) {
  return KdbHandleSetter::set(h, a, std::move(v));
}
KdbResult kdbHandleSetCellExt(InstanceHandle& h, int a, KdbCell v) { return KdbHandleSetter::set(h, a, std::move(v)); }

namespace {
const KdbCell& kdbHandleCell(const InstanceHandle& h, int a, int root, int col) {
  static const KdbCell nullCell;
  (void)h;
  // Run by the slow path of KdbHandleGet::cell for its checks: it throws before a bad or foreign
  // attribute can be used as an index into the row.
  if (a < 0 || a >= kdb_attr_count || kdb_attr_table[a].entity < 0) kdbHandleThrow(KdbResult(kdbBadArgument));
  const KdbAttrRt& ar = kdbSchema().attr[a];
  if (ar.root != root || ar.col < 0) kdbHandleThrow(KdbResult(kdbTypeMismatch, -11, "attribute of another entity"));
  (void)col;
  return nullCell;
}
}  // namespace

// Row access for getters (throws KdbException on a null or vanished instance).
struct KdbHandleGet {
  // Column of a streamed row read straight from the cursor's statement; null when h is not
  // streamed or the value must come from the cache.
  // A bound handle is always current: every change of the database first turns streaming
  // cursors into snapshots, which copies their rows into the handles (unbind).
  static sqlite3_value* streamed(const InstanceHandle& h, int a) {
    // The cast to unsigned catches both ends with one comparison, since -1 becomes a huge number.
    if (!h.m_src || static_cast<unsigned>(a) >= static_cast<unsigned>(kdb_attr_count)) return nullptr;
    const KdbAttrRt& ar = kdbSchema().attr[a];
    if (ar.root != h.m_root || ar.sel < 0) return nullptr;
    return sqlite3_column_value(h.m_src->st, ar.sel);
  }
  // The reference points into the handle's cached row and is good only until that row is read
  // again or changed.
  static const KdbCell& cell(const InstanceHandle& h, int a) {
    // Fast path: row cached and current, attribute a column of the handle's table.
    if (h.m_has && !h.m_src && static_cast<unsigned>(a) < static_cast<unsigned>(kdb_attr_count)) {
      const KdbDbImpl* fd = kdbResolve(h.m_slot, h.m_serial);
      if (fd && KdbHandleOps::current(h, fd)) {
        const KdbAttrRt& ar = kdbSchema().attr[a];
        if (ar.root == h.m_root && ar.col >= 0) return h.m_row[ar.col];
      }
    }
    KdbDbImpl* d = nullptr;
    // Reached when the row is streamed, stale or missing, or the attribute doesn't fit. ensure
    // loads the row if it can; what remains is thrown.
    KdbResult r = KdbHandleOps::ensure(h, d);
    if (!r.isOk()) kdbHandleThrow(r);
    kdbHandleCell(h, a, KdbHandleOps::root(h), 0);
    return h.m_row[kdbSchema().attr[a].col];
  }
};

// Tries the cursor first, which spares copying the row, then the cache. A null field reads as 0,
// so kdbIsNull is needed to tell the two apart; a null handle throws.
std::int64_t InstanceHandle::kdbGetInt(int a) const {
  if (sqlite3_value* x = KdbHandleGet::streamed(*this, a)) return kdbHandleViewInt(kdbHandleViewOf(x));
  return kdbHandleCellInt(KdbHandleGet::cell(*this, a));
}
double InstanceHandle::kdbGetReal(int a) const {
  if (sqlite3_value* x = KdbHandleGet::streamed(*this, a)) return kdbHandleViewReal(kdbHandleViewOf(x));
  return kdbHandleCellReal(KdbHandleGet::cell(*this, a));
}
KdbString InstanceHandle::kdbGetStr(int a) const {
  if (sqlite3_value* x = KdbHandleGet::streamed(*this, a)) {
    const KdbHandleView v = kdbHandleViewOf(x);
    // Text and blobs go from the view into the result without a std::string in between.
    if (v.t == KdbCell::Text || v.t == KdbCell::Blob) return KdbString(std::string_view(v.p, v.n));
    return KdbString(kdbHandleViewText(v));
  }
  const KdbCell& c = KdbHandleGet::cell(*this, a);
  if (c.t == KdbCell::Text) return KdbString(std::string_view(c.s));
  return KdbString(kdbHandleCellText(c));
}
bool InstanceHandle::kdbIsNull(int a) const {
  if (sqlite3_value* x = KdbHandleGet::streamed(*this, a)) return sqlite3_value_type(x) == SQLITE_NULL;
  return KdbHandleGet::cell(*this, a).t == KdbCell::Null;
}

void InstanceHandle::kdbGetRef(int a, InstanceHandle& out) const {
  const KdbCell& c = KdbHandleGet::cell(*this, a);
  const int target = kdb_attr_table[a].target;
  // out is null from here on, with the declared target as its entity, so a null reference or a
  // later failure never leaves its old row behind.
  out.setNull();
  out.m_entity = target;
  if (c.t == KdbCell::Null) return;
  KdbDbImpl* d = kdbResolve(m_slot, m_serial);
  const KdbAttrRt& ar = kdbSchema().attr[a];
  if (c.t != KdbCell::Int)
    kdbDamaged("table " + kdbHandleTableName(ar.root) + " row " + std::to_string(m_rowid) + " field " +
               kdb_attr_table[a].name + " holds no row id");
  // The reference tells the root and the row only. Type -1 leaves the concrete entity to be read
  // from the row, unless the root has no subtypes.
  KdbHandleOps::point(out, d, ar.targetRoot, -1, c.i);
  // Reads the target row at once, so following a reference costs a select and the caller gets a
  // handle with a loaded row.
  KdbHandleOps::checkTarget(out, d, a, m_rowid);
}

// Loads the row a reference names and checks that it may stand there. Both a missing row and one
// of the wrong type are reported as damage; other failures are thrown as they are.
void KdbHandleOps::checkTarget(const InstanceHandle& h, KdbDbImpl* d, int a, std::int64_t from) {
  // Removing a row sets every reference to it to null: a reference to no row is never written.
  const KdbResult r = loadRow(h, d);
  const KdbSchemaRt& s = kdbSchema();
  const KdbAttrRt& ar = s.attr[a];
  const std::string field = "table " + kdbHandleTableName(ar.root) + " row " + std::to_string(from) + " field " +
                            kdb_attr_table[a].name + " names row " + std::to_string(h.m_rowid) + " of " +
                            kdbHandleTableName(ar.targetRoot);
  if (r.value() == kdbNullHandle) kdbDamaged(field + ", which does not exist");
  if (!r.isOk()) kdbHandleThrow(r);
  const int target = kdb_attr_table[a].target;
  const KdbEntityRt& t = s.ent[target];
  const int code = h.m_type >= 0 ? s.ent[h.m_type].typeCode : -1;
  // A target that is the root itself accepts each type in its table. For a subtype with codes 3 to
  // 5, a row with code 6 does not belong.
  if (h.m_type >= 0 && target != ar.targetRoot && (code < t.typeLo || code > t.typeHi))
    kdbDamaged(field + ", a " + kdb_entity_table[h.m_type].name + " where a " + kdb_entity_table[target].name +
               " belongs");
}

KdbResult InstanceHandle::kdbSetInt(int a, std::int64_t v) {
  KdbCell c;
  c.t = KdbCell::Int;
  c.i = v;
  return kdbHandleSetCell(*this, a, std::move(c));
}

KdbResult InstanceHandle::kdbSetReal(int a, double v) {
  KdbCell c;
  c.t = KdbCell::Real;
  c.d = v;
  return kdbHandleSetCell(*this, a, std::move(c));
}

KdbResult InstanceHandle::kdbSetStr(int a, const char* v) {
  KdbCell c;
  c.t = KdbCell::Text;
  // A null pointer is stored as empty text; a null field needs kdbSetNull.
  c.s = v ? v : "";
  return kdbHandleSetCell(*this, a, std::move(c));
}

KdbResult InstanceHandle::kdbSetRef(int a, const InstanceHandle& v) {
  if (a < 0 || a >= kdb_attr_count || kdb_attr_table[a].kind != KdbKind::REF) return KdbResult(kdbTypeMismatch);
  // Setting a null handle clears the field.
  if (v.isNull()) return kdbSetNull(a);
  KdbHandleOps::settle(v);
  // If v was an unwritten insert, settling it gave it its row id, or turned it null when the
  // insert failed.
  if (!v.m_has) return KdbResult(kdbNullHandle);
  // A row id means something only inside its own database.
  if (v.m_slot != m_slot || v.m_serial != m_serial)
    return KdbResult(kdbBadArgument, -14, "Cannot set attribute value to instance in another database");
  const Entity* ve = v.getEntity();
  const Entity* target = Schema::get().getEntity(kdb_attr_table[a].target);
  if (!ve || !target || !ve->isSubtypeOf(*target))
    return KdbResult(kdbTypeMismatch, -11, "reference of another entity");
  KdbCell c;
  c.t = KdbCell::Int;
  c.i = v.m_rowid;
  return kdbHandleSetCell(*this, a, std::move(c));
}

KdbResult kdbAggSetNullArray(InstanceHandle& owner, int a);  // aggregates.cpp

KdbResult InstanceHandle::kdbSetNull(int a) {
  // Reference arrays have no cell in the row, so they are cleared by the aggregate code.
  if (a >= 0 && a < kdb_attr_count && kdb_attr_table[a].kind == KdbKind::REFARR) return kdbAggSetNullArray(*this, a);
  return kdbHandleSetCell(*this, a, KdbCell());
}

// When the instance isn't a sub, out stays null but is declared as one, so callers test it with
// isNull. out must be a different handle from the one being cast, because it is set null before
// that one is read.
void InstanceHandle::kdbCast(const Entity& sub, InstanceHandle& out) const {
  out.setNull();
  out.m_entity = sub.getId();
  if (!m_has) return;
  const Entity* e = getEntity();
  if (e && e->isSubtypeOf(sub)) {
    out = *this;
    out.m_entity = sub.getId();
  }
}

KdbResult InstanceHandle::update(const KeyStructure& key) {
  KdbDbImpl* d = m_has ? kdbResolve(m_slot, m_serial) : nullptr;
  if (!d) return KdbResult(kdbNullHandle);
  const KeyDesc* kd = key.getKeyDesc();
  if (!kd) return KdbResult(kdbBadArgument, -14, "key structure without key");
  const Entity* e = getEntity();
  if (!e || !e->isSubtypeOf(*kd->getEntity())) return KdbResult(kdbTypeMismatch, -11, "key of another entity");
  // Earlier unwritten changes go in before the savepoint, so a rollback of the re-filing doesn't
  // take them along.
  KdbResult r = d->beforeWrite();
  if (!r.isOk()) return r;
  // Re-filing is one change: savepoint so that a duplicate leaves the instance as it was.
  r = d->exec("SAVEPOINT kdb_refile");
  if (!r.isOk()) return r;
  // Fields are set one after another through the normal setter, and the first error ends the loop.
  for (int i = 0; i < kd->getFieldCount() && r.isOk(); ++i)
    r = kdbHandleSetCell(*this, kd->getField(i)->getId(), key.cell(i));
  if (r.isOk()) return d->exec("RELEASE kdb_refile");
  std::int64_t keep = m_rowid;
  d->exec("ROLLBACK TO kdb_refile");
  // ROLLBACK TO undoes the changes but leaves the savepoint open, so it still has to be released.
  d->exec("RELEASE kdb_refile");
  m_rowid = keep;
  m_gen = 0;
  d->rowsChange(-1);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Reflective access

KdbResult InstanceHandle::getValue(const Attribute& a, std::int64_t& v) const {
  // The reflective getters turn the exceptions of the typed ones into results. On failure v keeps
  // its old value, and a null field gives 0 with success.
  try {
    v = kdbGetInt(a.getId());
  } catch (const KdbException& e) {
    return e.result();
  }
  return KdbResult();
}

KdbResult InstanceHandle::getValue(const Attribute& a, double& v) const {
  try {
    v = kdbGetReal(a.getId());
  } catch (const KdbException& e) {
    return e.result();
  }
  return KdbResult();
}

KdbResult InstanceHandle::getValue(const Attribute& a, KdbString& v) const {
  try {
    v = kdbGetStr(a.getId());
  } catch (const KdbException& e) {
    return e.result();
  }
  return KdbResult();
}

KdbResult InstanceHandle::getValue(const Attribute& a, InstanceHandle& v) const {
  if (a.getKind() != KdbKind::REF) return KdbResult(kdbTypeMismatch);
  try {
    kdbGetRef(a.getId(), v);
  } catch (const KdbException& e) {
    return e.result();
  }
  // Unlike the number and text getters, this one reports a null field, as kdbAbsent.
  return v.isNull() ? KdbResult(kdbAbsent) : KdbResult();
}

KdbResult InstanceHandle::setValue(const Attribute& a, std::int64_t v) {
  // References and arrays are turned away here; among scalars the setter converts the value to the
  // column's kind.
  if (!kdbIsScalar(a.getKind())) return KdbResult(kdbTypeMismatch);
  return kdbSetInt(a.getId(), v);
}

KdbResult InstanceHandle::setValue(const Attribute& a, double v) {
  if (!kdbIsScalar(a.getKind())) return KdbResult(kdbTypeMismatch);
  return kdbSetReal(a.getId(), v);
}

KdbResult InstanceHandle::setValue(const Attribute& a, const char* v) {
  if (!kdbIsScalar(a.getKind())) return KdbResult(kdbTypeMismatch);
  return kdbSetStr(a.getId(), v);
}

KdbResult InstanceHandle::setValue(const Attribute& a, const InstanceHandle& v) { return kdbSetRef(a.getId(), v); }

KdbResult InstanceHandle::setNull(const Attribute& a) { return kdbSetNull(a.getId()); }

// Hands out the array's stored bytes without a copy, so data is good only while the handle's row
// stays as it is and, for a streamed row, until the cursor moves. Null and empty arrays both
// succeed with a null pointer and 0 bytes.
KdbResult kdbViewNumbers(const InstanceHandle& h, const Attribute& a, const void*& data, std::size_t& bytes) {
  data = nullptr;
  bytes = 0;
  if (a.getKind() != KdbKind::ARR && a.getKind() != KdbKind::FIXARR) return KdbResult(kdbNotSupported);
  KdbHandleView v;
  try {
    if (sqlite3_value* x = KdbHandleGet::streamed(h, a.getId()))
      v = kdbHandleViewOf(x);
    else
      v = kdbHandleViewOf(KdbHandleGet::cell(h, a.getId()));
  } catch (const KdbException& e) {
    return e.result();
  }
  if (v.t == KdbCell::Null) return KdbResult();
  if (v.t != KdbCell::Blob) return KdbResult(kdbTypeMismatch);
  if (v.n > 0) {
    data = v.p;
    bytes = v.n;
  }
  return KdbResult();
}

bool InstanceHandle::isNull(const Attribute& a) const {
  try {
    return kdbIsNull(a.getId());
  } catch (const KdbException&) {
    // A handle that can't be read counts as null here, where kdbIsNull would throw.
    return true;
  }
}

AggregateHandle InstanceHandle::getAggregate(const Attribute& a) const { return AggregateHandle(*this, a); }

KdbResult InstanceHandle::setValueFromText(const Attribute& a, const char* text) {
  if (!text) text = "";
  const KdbKind k = a.getKind();
  char* end = nullptr;
  if (k == KdbKind::STR) return kdbSetStr(a.getId(), text);
  if (k == KdbKind::LOG) {
    // strchr also matches the terminator, so without the second test empty text would count as
    // true.
    bool t = std::strchr("1TtYy", text[0]) != nullptr && text[0];
    return kdbSetInt(a.getId(), t ? 1 : 0);
  }
  if (kdbIsIntKind(k)) {
    // Base 0 accepts prefixes: "0x1F" gives 31 and "010" gives 8. Characters after the number are
    // ignored.
    long long v = std::strtoll(text, &end, 0);
    if (end == text) return KdbResult(kdbTypeMismatch, -11, "not an integer");
    return kdbSetInt(a.getId(), v);
  }
  if (kdbIsRealKind(k)) {
    double v = std::strtod(text, &end);
    if (end == text) return KdbResult(kdbTypeMismatch, -11, "not a number");
    return kdbSetReal(a.getId(), v);
  }
  if (k == KdbKind::ARR || k == KdbKind::FIXARR) {
    // The whole list is parsed before the aggregate is touched, so bad text changes nothing. "1,
    // 2.5 3" gives three values, and repeated separators add none.
    std::vector<double> vals;
    const char* p = text;
    for (;;) {
      while (*p == ' ' || *p == ',' || *p == '\t') ++p;
      if (!*p) break;
      double v = std::strtod(p, &end);
      if (end == p) return KdbResult(kdbTypeMismatch, -11, "not a number list");
      vals.push_back(v);
      p = end;
    }
    AggregateHandle agg(*this, a);
    KdbResult r;
    // Only an ARR is sized to the list; for a FIXARR just the listed elements are set.
    if (k == KdbKind::ARR) r = agg.setSize(static_cast<int>(vals.size()));
    for (int i = 0; r.isOk() && i < static_cast<int>(vals.size()); ++i) {
      // Integer elements are rounded, with halves going away from zero: 2.5 becomes 3 and -2.5
      // becomes -3.
      if (kdbIsRealKind(a.getElementKind()))
        r = agg.setNumber(i, vals[i]);
      else
        r = agg.setNumber(i, static_cast<std::int64_t>(std::llround(vals[i])));
    }
    return r;
  }
  return KdbResult(kdbNotSupported);
}

int Attribute::compare(const InstanceHandle& a, const InstanceHandle& b) const {
  const KdbKind k = getKind();
  bool na = a.isNull(*this), nb = b.isNull(*this);
  // Nulls sort before values and are equal to each other. A handle that can't be read counts as
  // null too.
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  if (k == KdbKind::STR) return std::strcmp(a.kdbGetStr(m_id), b.kdbGetStr(m_id));
  if (kdbIsRealKind(k)) {
    double x = a.kdbGetReal(m_id), y = b.kdbGetReal(m_id);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Kinds that are neither text nor real are ordered by their integer value.
  std::int64_t x = a.kdbGetInt(m_id), y = b.kdbGetInt(m_id);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Keys

KeyStructure::KeyStructure(const KeyDesc& k, void*) : m_key(k.getId()), m_desc(k) {}

// Without a key there are 0 fields, and so the range checks in the setters refuse each index.
int KeyStructure::getFieldCount() const { return m_key < 0 ? 0 : m_desc.getFieldCount(); }

void KeyStructure::clear() {
  for (KdbCell& c : m_cells) c.setNull();
}

KdbResult KeyStructure::setField(int i, std::int64_t v) {
  if (i < 0 || i >= getFieldCount()) return KdbResult(kdbIndexRange);
  // The integer is kept as given; it is brought to the column's width when the cell reaches a row.
  m_cells[i].t = KdbCell::Int;
  m_cells[i].i = v;
  m_cells[i].s.clear();
  return KdbResult();
}

KdbResult KeyStructure::setFieldReal(int i, double v) {
  if (i < 0 || i >= getFieldCount()) return KdbResult(kdbIndexRange);
  m_cells[i].t = KdbCell::Real;
  // Rounded as a 32-bit column stores it, so that the key compares equal to the stored value.
  m_cells[i].d = m_desc.getField(i)->getKind() == KdbKind::F32 ? static_cast<float>(v) : v;
  m_cells[i].s.clear();
  return KdbResult();
}

KdbResult KeyStructure::setFieldText(int i, const char* v) {
  if (i < 0 || i >= getFieldCount()) return KdbResult(kdbIndexRange);
  m_cells[i].t = KdbCell::Text;
  m_cells[i].s = v ? v : "";
  // Text for a field of another kind is converted at once: "12" for an integer field is held as
  // Int 12.
  kdbHandleNormalise(m_cells[i], m_desc.getField(i)->getKind());
  return KdbResult();
}

KdbResult KeyStructure::setFieldRef(int i, const InstanceHandle& v) {
  if (i < 0 || i >= getFieldCount()) return KdbResult(kdbIndexRange);
  if (v.isNull()) return setFieldNull(i);
  // The referenced instance needs its final row id before that id goes into the key.
  KdbHandleOps::settle(v);
  KdbDbImpl* d = KdbHandleOps::db(v);
  // A cell holds the bare row id, so the key is tied to the database in which getRef can later
  // find it.
  if (d) KdbHandleOps::keyDb(*this, d);
  return setField(i, KdbHandleOps::rowid(v));
}

KdbResult KeyStructure::setFieldNull(int i) {
  if (i < 0 || i >= getFieldCount()) return KdbResult(kdbIndexRange);
  m_cells[i].setNull();
  return KdbResult();
}

std::int64_t KeyStructure::getInt(int i) const {
  // An index out of range reads as 0, just like a null field.
  return i < 0 || i >= getFieldCount() ? 0 : kdbHandleCellInt(m_cells[i]);
}
double KeyStructure::getReal(int i) const {
  return i < 0 || i >= getFieldCount() ? 0.0 : kdbHandleCellReal(m_cells[i]);
}
KdbString KeyStructure::getText(int i) const {
  return i < 0 || i >= getFieldCount() ? KdbString() : KdbString(kdbHandleCellText(m_cells[i]));
}

KdbResult KeyStructure::getRef(int i, InstanceHandle& out) const {
  if (i < 0 || i >= getFieldCount()) return KdbResult(kdbIndexRange);
  const Attribute* f = m_desc.getField(i);
  if (f->getKind() != KdbKind::REF) return KdbResult(kdbTypeMismatch);
  out.setNull();
  out.kdbSetEntity(*f->getTarget());
  if (m_cells[i].t == KdbCell::Null) return KdbResult(kdbAbsent);
  KdbDbImpl* d = kdbResolve(m_dbSlot, m_dbSerial);
  // A key that isn't tied to an open database falls back to the current one.
  if (!d) d = kdbImplOf(Db::m_current);
  if (!d) return KdbResult(kdbNoDatabase);
  // The row isn't read here, so a key that names no existing row is noticed only when out is first
  // used.
  KdbHandleOps::point(out, d, kdbSchema().attr[f->getId()].targetRoot, -1, kdbHandleCellInt(m_cells[i]));
  return KdbResult();
}

// Without a key description the index is -1, which the field setters refuse as out of range.
KeyValue::KeyValue(KeyStructure& k, const Attribute& a)
    : m_key(k), m_index(k.getKeyDesc() ? k.getKeyDesc()->getFieldIndex(a) : -1) {}
