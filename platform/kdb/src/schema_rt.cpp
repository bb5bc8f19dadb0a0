// Runtime form of the compiled schema: tables, columns, keys, SQL fragments and DDL.
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <set>
#include <string_view>

#include "platform/kdb/kdb.h"
#include "platform/kdb/src/kdb_internal.h"

namespace {

// The parts one after another, in a string allocated once.
std::string kdbSchemaJoin(std::initializer_list<std::string_view> parts) {
  // The sizes are summed first so that the appends never reallocate. The views must stay valid
  // until the call returns, which temporaries in the caller's braces do.
  size_t n = 0;
  for (std::string_view p : parts) n += p.size();
  std::string out;
  out.reserve(n);
  for (std::string_view p : parts) out.append(p);
  return out;
}

// Embedded quotes are not doubled, so schema names must not contain any. The result is exactly two
// characters longer than the name; code below relies on that to strip the quotes again.
std::string kdbSchemaQuote(std::string_view s) { return kdbSchemaJoin({"\"", s, "\""}); }

// References and integers share the default. The INTEGER spelling matters for the rowid attribute:
// SQLite makes a column an alias of the rowid only when it is declared INTEGER PRIMARY KEY.
const char* kdbSchemaDeclType(KdbKind k) {
  switch (k) {
    case KdbKind::F32:
    case KdbKind::F64:
      return "REAL";
    case KdbKind::STR:
      return "TEXT";
    case KdbKind::ARR:
    case KdbKind::FIXARR:
      return "BLOB";
    default:
      return "INTEGER";
  }
}

// SET, LIST and REFFIX are absent: their members live only in a side table. REFARR has both a
// column and a side table.
bool kdbSchemaIsColumn(KdbKind k) {
  return kdbIsScalar(k) || k == KdbKind::REF || k == KdbKind::REFARR || k == KdbKind::ARR || k == KdbKind::FIXARR;
}

bool kdbSchemaIsRefAgg(KdbKind k) {
  return k == KdbKind::SET || k == KdbKind::LIST || k == KdbKind::REFARR || k == KdbKind::REFFIX;
}

// The phases depend on each other: roots and children come before type codes, type codes before
// columns and filters, columns before key SQL, and all of them before the DDL and its hash. The
// vectors get their final size first, so references into them stay valid throughout.
KdbSchemaRt* kdbSchemaBuild() {
  auto* s = new KdbSchemaRt;
  const int ne = kdb_entity_count, na = kdb_attr_count, nk = kdb_key_count;
  s->ent.resize(ne);
  s->attr.resize(na);
  s->key.resize(nk);
  s->entityByName.reserve(static_cast<size_t>(ne));
  s->keyByName.reserve(static_cast<size_t>(nk));
  for (int i = 0; i < ne; ++i) {
    KdbEntityRt& e = s->ent[i];
    e.id = i;
    e.base = kdb_entity_table[i].base;
    s->entityByName[kdb_entity_table[i].name] = i;
  }
  for (int i = 0; i < ne; ++i) {
    // Follows base links to the top: with 5 derived from 2 and 2 from 0, entity 5 gets root 0. All
    // bases were stored by the previous loop, so declaration order does not matter here.
    int r = i;
    while (s->ent[r].base >= 0) r = s->ent[r].base;
    s->ent[i].root = r;
    if (s->ent[i].base >= 0) s->ent[s->ent[i].base].children.push_back(i);
  }
  // Attributes, base first (bases are declared before their subtypes).
  for (int i = 0; i < ne; ++i) {
    // Copying the base's list first gives an inherited attribute the same position in every
    // subtype, so an index obtained from the base also fits its subtypes.
    KdbEntityRt& e = s->ent[i];
    if (e.base >= 0) e.attrs = s->ent[e.base].attrs;
    for (int a = 0; a < na; ++a)
      if (kdb_attr_table[a].entity == i) e.attrs.push_back(a);
  }
  for (int k = 0; k < nk; ++k) {
    s->keyByName[kdb_key_table[k].name] = k;
    KdbEntityRt& e = s->ent[kdb_key_table[k].entity];
    e.keys.push_back(k);
    if (kdb_key_table[k].primary) e.pkey = k;
  }
  // An entity without its own primary key takes its base's. Ascending order settles the base
  // first, so a key passes down several levels in one sweep.
  for (int i = 0; i < ne; ++i)
    if (s->ent[i].pkey < 0 && s->ent[i].base >= 0) s->ent[i].pkey = s->ent[s->ent[i].base].pkey;

  // Type codes in preorder within each root.
  std::function<void(int, int&)> number = [&](int id, int& code) {
    // A subtree gets a contiguous range. If R has children A and B, and A has child C, the codes
    // are R 0, A 1, C 2, B 3; A then spans 1 to 2, which covers A and C but not B. Each push lands
    // at index typeCode, so codeToEntity maps a code straight back to its entity.
    KdbEntityRt& e = s->ent[id];
    e.typeCode = code++;
    e.typeLo = e.typeCode;
    s->ent[e.root].codeToEntity.push_back(id);
    for (int c : e.children) number(c, code);
    e.typeHi = code - 1;
  };
  for (int i = 0; i < ne; ++i)
    if (s->ent[i].base < 0) {
      // Codes restart for each root, so they identify a type only within that root's table.
      int code = 0;
      number(i, code);
    }
  for (int i = 0; i < ne; ++i) {
    // Roots keep an empty filter, as their table holds nothing but their own hierarchy. The
    // leading " AND " is five characters long, which is what the substr(5) calls below remove.
    KdbEntityRt& e = s->ent[i];
    if (e.base >= 0)
      e.typeFilter = " AND \"_type\" BETWEEN " + std::to_string(e.typeLo) + " AND " + std::to_string(e.typeHi);
  }

  // Columns of each root table.
  for (int r = 0; r < ne; ++r) {
    // Only roots own a table; instances of subtypes are rows in it, told apart by "_type".
    KdbEntityRt& root = s->ent[r];
    if (root.base >= 0) continue;
    root.hierarchy = !root.children.empty();
    root.table = kdbSchemaQuote(kdb_entity_table[r].name);
    // A single-field primary key declared on the root itself can serve as the rowid, which saves a
    // column and an index. The kind test relies on the order of the KdbKind enumerators: those
    // after I64 do not qualify.
    if (root.pkey >= 0 && kdb_key_table[root.pkey].entity == r && kdb_key_table[root.pkey].nfields == 1) {
      int f = kdb_key_table[root.pkey].fields[0];
      KdbKind k = kdb_attr_table[f].kind;
      if (k <= KdbKind::I64 && kdb_attr_table[f].entity == r) root.rowidAttr = f;
    }
    // Names the table needs for itself, plus SQLite's names for the rowid: a column called "rowid"
    // would hide the real one that the generated SQL selects and sorts by.
    std::set<std::string> used = {"_type", "_kdb_id", "rowid", "oid", "_rowid_"};
    // Going by type code puts the root's columns first and then each subtype's in preorder, which
    // fixes the column numbering.
    for (int code = 0; code < static_cast<int>(root.codeToEntity.size()); ++code) {
      int id = root.codeToEntity[code];
      for (int a = 0; a < na; ++a) {
        if (kdb_attr_table[a].entity != id) continue;
        KdbAttrRt& ar = s->attr[a];
        // Set before the column test, so that side-table attributes learn their root too.
        ar.root = r;
        if (!kdbSchemaIsColumn(kdb_attr_table[a].kind)) continue;
        std::string name = kdb_attr_table[a].name;
        // Sibling subtypes may declare the same attribute name within one table. If A and B both
        // have "size", the first keeps "size" and B's column becomes "B_size".
        if (used.count(name)) name = std::string(kdb_entity_table[id].name) + "_" + name;
        used.insert(name);
        ar.col = static_cast<int>(root.columns.size());
        ar.colName = kdbSchemaQuote(name);
        ar.isRowid = (a == root.rowidAttr);
        root.columns.push_back(a);
      }
    }
    if (root.rowidAttr >= 0) root.rowidCol = s->attr[root.rowidAttr].col;
    size_t selectBytes = 16;
    for (int a : root.columns) selectBytes += 2 + s->attr[a].colName.size();
    root.selectList.reserve(selectBytes);
    root.selectList = root.hierarchy ? "rowid, \"_type\"" : "rowid";
    // Result position 0 is the rowid and, in a hierarchy, 1 is "_type". The rowid attribute reads
    // position 0 instead of being selected twice. For columns id (the rowid), name and size in a
    // hierarchy, the positions are 0, 2 and 3.
    int next = root.hierarchy ? 2 : 1;
    root.sel.reserve(root.columns.size());
    for (int a : root.columns) {
      if (a == root.rowidAttr) {
        s->attr[a].sel = 0;
      } else {
        s->attr[a].sel = next++;
        root.selectList.append(", ").append(s->attr[a].colName);
      }
      // Parallel to root.columns: entry i is the result position of column i.
      root.sel.push_back(s->attr[a].sel);
    }
  }
  for (int a = 0; a < na; ++a) {
    const KdbAttrInfo& ai = kdb_attr_table[a];
    // A negative entity marks an unused slot of the attribute table; kdbAttrOk rejects the same
    // slots.
    if (ai.entity < 0) continue;
    KdbAttrRt& ar = s->attr[a];
    if (ar.root < 0) ar.root = s->ent[ai.entity].root;
    if (ai.target >= 0) ar.targetRoot = s->ent[ai.target].root;
    if (kdbSchemaIsRefAgg(ai.kind))
      ar.side = kdbSchemaQuote(std::string(kdb_entity_table[ai.entity].name) + "." + ai.name);
    // Collects, for each root table, the attributes that can point into it. Needs targetRoot from
    // above, so each reference kind must have a target.
    if (ai.kind == KdbKind::REF || kdbSchemaIsRefAgg(ai.kind)) s->ent[ar.targetRoot].refsIn.push_back(a);
    if (ar.isRowid) ar.immediate = true;
  }
  for (int i = 0; i < kdb_need_count; ++i) s->attr[kdb_need_table[i]].need = true;

  // Keys.
  for (int k = 0; k < nk; ++k) {
    const KdbKeyInfo& ki = kdb_key_table[k];
    KdbKeyRt& kr = s->key[k];
    const KdbEntityRt& e = s->ent[ki.entity];
    kr.root = e.root;
    // A root without a rowid attribute has -1 there, which no field id equals.
    kr.rowidKey = ki.nfields == 1 && ki.fields[0] == s->ent[e.root].rowidAttr;
    std::string cond;
    // With no fields bound, a root key matches every row through the constant 1, while a subtype
    // key still limits the rows to its type range.
    kr.where[0] = e.typeFilter.empty() ? std::string("1") : e.typeFilter.substr(5);
    for (int f = 0; f < ki.nfields; ++f) {
      KdbAttrRt& ar = s->attr[ki.fields[f]];
      if (ki.unique) ar.immediate = true;
      if (ki.primary) ar.need = true;
      if (f) cond += " AND ";
      cond += ar.colName + "=?" + std::to_string(f + 1);
      // where[n] binds the first n fields, so a key can be searched by prefix. For a root key on a
      // and b, where[1] is "a"=?1 and where[2] is "a"=?1 AND "b"=?2. The array needs one entry
      // more than the key has fields.
      kr.where[f + 1] = cond + e.typeFilter;
      if (f) {
        kr.order += ",";
        kr.orderDesc += ",";
        kr.rowValue += ",";
      }
      kr.order += ar.colName;
      kr.orderDesc += ar.colName + " DESC";
      kr.rowValue += ar.colName;
    }
    // The rowid breaks ties between equal keys, giving a total order. It follows the direction of
    // the fields, so the descending order is the exact reverse of the ascending one.
    kr.order += ",rowid";
    kr.orderDesc += ",rowid DESC";
    kr.rowValue = "(" + kr.rowValue + ")";
  }

  for (int a = 0; a < na; ++a) {
    const KdbAttrRt& ar = s->attr[a];
    // Runs after the key loop because primary keys set need there as well. The rowid attribute and
    // attributes without a column are left out.
    if (ar.need && kdb_attr_table[a].entity >= 0 && ar.col >= 0 && !ar.isRowid) s->ent[ar.root].needs.push_back(a);
  }

  // DDL.
  s->ddl.reserve(static_cast<size_t>(2 + 2 * ne + 2 * na + nk));
  // The order of the statements is part of the generation hash below, so reordering them changes
  // the generation even if the tables stay the same.
  s->ddl.push_back("CREATE TABLE \"_kdb_meta\"(\"key\" TEXT PRIMARY KEY, \"value\" TEXT) WITHOUT ROWID");
  s->ddl.push_back(
      "CREATE TABLE \"_kdb_page\"(\"id\" INTEGER PRIMARY KEY, \"cap\" INTEGER, \"owner\" INTEGER, \"tag\" INTEGER, "
      "\"flag\" INTEGER, \"data\" BLOB, \"sum\" INTEGER)");
  for (int r = 0; r < ne; ++r) {
    const KdbEntityRt& root = s->ent[r];
    if (root.base >= 0) continue;
    size_t tableBytes = 64 + root.table.size();
    for (int a : root.columns) tableBytes += 32 + s->attr[a].colName.size();
    std::string t;
    t.reserve(tableBytes);
    t.append("CREATE TABLE ").append(root.table).append("(");
    bool first = true;
    // Without a rowid attribute the table still gets an explicit integer primary key: SQLite may
    // renumber plain rowids during VACUUM, which would break stored references.
    if (root.rowidAttr < 0) {
      t += "\"_kdb_id\" INTEGER PRIMARY KEY";
      first = false;
    }
    if (root.hierarchy) {
      t.append(first ? "" : ", ").append("\"_type\" INTEGER NOT NULL");
      first = false;
    }
    for (int a : root.columns) {
      t.append(first ? "" : ", ")
          .append(s->attr[a].colName)
          .append(" ")
          .append(kdbSchemaDeclType(kdb_attr_table[a].kind));
      if (a == root.rowidAttr) t += " PRIMARY KEY";
      first = false;
    }
    t += ")";
    s->ddl.push_back(std::move(t));
    // Each single reference gets an index for finding the rows that point at a given instance.
    // Null references are left out of it. Using the column name, already unique within the table,
    // keeps the index names apart.
    for (int a : root.columns) {
      if (kdb_attr_table[a].kind != KdbKind::REF) continue;
      const std::string& c = s->attr[a].colName;
      const std::string_view bare = std::string_view(c).substr(1, c.size() - 2);
      s->ddl.push_back(kdbSchemaJoin({"CREATE INDEX \"", kdb_entity_table[r].name, "#", bare, "\" ON ", root.table, "(",
                                      c, ") WHERE ", c, " IS NOT NULL"}));
    }
  }
  for (int a = 0; a < na; ++a) {
    const KdbAttrRt& ar = s->attr[a];
    if (ar.side.empty()) continue;
    // The quotes come off so that "#m" can be added inside a new pair.
    std::string base = ar.side.substr(1, ar.side.size() - 2);
    if (kdb_attr_table[a].kind == KdbKind::SET)
      s->ddl.push_back("CREATE TABLE " + ar.side +
                       "(\"o\" INTEGER NOT NULL, \"m\" INTEGER NOT NULL, PRIMARY KEY(\"o\", \"m\")) WITHOUT ROWID");
    else
      s->ddl.push_back("CREATE TABLE " + ar.side +
                       "(\"o\" INTEGER NOT NULL, \"p\" INTEGER NOT NULL, \"m\" INTEGER NOT NULL, "
                       "PRIMARY KEY(\"o\", \"p\")) WITHOUT ROWID");
    // The primary key starts with the owner "o", so searching by member needs this index. A set's
    // key on o and m admits a member once per owner; the other kinds are keyed by position "p" and
    // may repeat a member.
    s->ddl.push_back("CREATE INDEX " + kdbSchemaQuote(base + "#m") + " ON " + ar.side + "(\"m\")");
  }
  for (int k = 0; k < nk; ++k) {
    const KdbKeyInfo& ki = kdb_key_table[k];
    const KdbKeyRt& kr = s->key[k];
    // The table's own primary key already serves this lookup.
    if (kr.rowidKey) continue;
    const KdbEntityRt& e = s->ent[ki.entity];
    std::string cols;
    for (int f = 0; f < ki.nfields; ++f) cols += std::string(f ? "," : "") + s->attr[ki.fields[f]].colName;
    std::string d = std::string(ki.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + kdbSchemaQuote(ki.name) +
                    " ON " + s->ent[kr.root].table + "(" + cols + ")";
    // The index covers just the subtype's rows, so uniqueness is enforced within that type range
    // and not across the whole table. Key conditions carry the same filter text, which allows
    // SQLite to use the partial index.
    if (!e.typeFilter.empty()) d += " WHERE " + e.typeFilter.substr(5);
    s->ddl.push_back(d);
  }
  // Each byte is xored in and then multiplied, so order counts. The ';' after each statement keeps
  // moved boundaries distinct: "ab","c" and "a","bc" hash differently. A change that reaches no
  // DDL text, such as an array's fixed size, leaves the result the same.
  std::uint64_t h = 1469598103934665603ULL;
  for (const std::string& d : s->ddl) {
    for (unsigned char c : d) {
      h ^= c;
      h *= 1099511628211ULL;
    }
    h ^= ';';
    h *= 1099511628211ULL;
  }
  char buf[40];
  // Zero padding keeps the text at 21 characters, well within the buffer.
  std::snprintf(buf, sizeof buf, "kdb1-%016llx", static_cast<unsigned long long>(h));
  s->generation = buf;
  return s;
}

}  // namespace

const KdbSchemaRt* g_kdbSchemaRt = nullptr;

const KdbSchemaRt& kdbSchemaInit() {
  // The static initializer runs the build once, even with concurrent first calls; later calls
  // store the same pointer again. The schema is never freed.
  static const KdbSchemaRt* s = kdbSchemaBuild();
  g_kdbSchemaRt = s;
  return *s;
}

int kdbElemSize(KdbKind k) {
  switch (k) {
    case KdbKind::I8:
    case KdbKind::U8:
      return 1;
    case KdbKind::I16:
    case KdbKind::U16:
      return 2;
    case KdbKind::I32:
    case KdbKind::U32:
    case KdbKind::F32:
      return 4;
    // Covers the 64-bit kinds, and also returns 8 for kinds that are not numeric elements.
    default:
      return 8;
  }
}

// ---------------------------------------------------------------------------------------------
// Descriptors

namespace {
// Filled completely before first use and never freed, so the descriptor pointers handed out stay
// valid until the process ends. An object's position equals its id.
std::vector<Entity>& kdbEntityObjs() {
  static std::vector<Entity>* v = [] {
    auto* p = new std::vector<Entity>;
    for (int i = 0; i < kdb_entity_count; ++i) p->emplace_back(i);
    return p;
  }();
  return *v;
}
// Unused slots get an object too, to keep position and id equal.
std::vector<Attribute>& kdbAttrObjs() {
  static std::vector<Attribute>* v = [] {
    auto* p = new std::vector<Attribute>;
    for (int i = 0; i < kdb_attr_count; ++i) p->emplace_back(i);
    return p;
  }();
  return *v;
}
std::vector<KeyDesc>& kdbKeyObjs() {
  static std::vector<KeyDesc>* v = [] {
    auto* p = new std::vector<KeyDesc>;
    for (int i = 0; i < kdb_key_count; ++i) p->emplace_back(i);
    return p;
  }();
  return *v;
}
bool kdbEntityOk(int id) { return id >= 0 && id < kdb_entity_count; }
bool kdbAttrOk(int id) { return id >= 0 && id < kdb_attr_count && kdb_attr_table[id].entity >= 0; }
bool kdbKeyOk(int id) { return id >= 0 && id < kdb_key_count; }
}  // namespace

const char* Entity::getName() const { return kdbEntityOk(m_id) ? kdb_entity_table[m_id].name : ""; }
const Entity* Entity::getBase() const {
  return kdbEntityOk(m_id) && kdb_entity_table[m_id].base >= 0 ? &kdbEntityObjs()[kdb_entity_table[m_id].base]
                                                               : nullptr;
}
const Entity* Entity::getRoot() const {
  return kdbEntityOk(m_id) ? &kdbEntityObjs()[kdbSchema().ent[m_id].root] : nullptr;
}
// Reflexive: an entity counts as a subtype of itself. The walk ends at a root, whose base is
// negative, and an invalid id gives false at once.
bool Entity::isSubtypeOf(const Entity& other) const {
  for (int e = m_id; kdbEntityOk(e); e = kdb_entity_table[e].base)
    if (e == other.m_id) return true;
  return false;
}
int Entity::getAttributeCount() const {
  return kdbEntityOk(m_id) ? static_cast<int>(kdbSchema().ent[m_id].attrs.size()) : 0;
}
const Attribute* Entity::getAttribute(int i) const {
  // An invalid entity has count 0, so this check also covers a bad m_id.
  if (i < 0 || i >= getAttributeCount()) return nullptr;
  return &kdbAttrObjs()[kdbSchema().ent[m_id].attrs[i]];
}
const Attribute* Entity::getAttribute(const char* name) const {
  if (!kdbEntityOk(m_id) || !name) return nullptr;
  // The list is base first, so a name declared at both levels finds the base's attribute.
  for (int a : kdbSchema().ent[m_id].attrs)
    if (std::strcmp(kdb_attr_table[a].name, name) == 0) return &kdbAttrObjs()[a];
  return nullptr;
}
const KeyDesc* Entity::getPrimaryKey() const {
  if (!kdbEntityOk(m_id)) return nullptr;
  int k = kdbSchema().ent[m_id].pkey;
  return k < 0 ? nullptr : &kdbKeyObjs()[k];
}
// Counts only keys declared on this entity, whereas getPrimaryKey may return one inherited from a
// base.
int Entity::getKeyCount() const { return kdbEntityOk(m_id) ? static_cast<int>(kdbSchema().ent[m_id].keys.size()) : 0; }
const KeyDesc* Entity::getKey(int i) const {
  if (i < 0 || i >= getKeyCount()) return nullptr;
  return &kdbKeyObjs()[kdbSchema().ent[m_id].keys[i]];
}

const char* Attribute::getName() const { return kdbAttrOk(m_id) ? kdb_attr_table[m_id].name : ""; }
const Entity* Attribute::getEntity() const {
  return kdbAttrOk(m_id) ? &kdbEntityObjs()[kdb_attr_table[m_id].entity] : nullptr;
}
// An invalid attribute reports I8, the same as a real one of that kind, so callers must check
// validity by other means.
KdbKind Attribute::getKind() const { return kdbAttrOk(m_id) ? kdb_attr_table[m_id].kind : KdbKind::I8; }
KdbKind Attribute::getElementKind() const { return kdbAttrOk(m_id) ? kdb_attr_table[m_id].elem : KdbKind::I8; }
const Entity* Attribute::getTarget() const {
  return kdbAttrOk(m_id) && kdb_attr_table[m_id].target >= 0 ? &kdbEntityObjs()[kdb_attr_table[m_id].target] : nullptr;
}
int Attribute::getFixedSize() const { return kdbAttrOk(m_id) ? kdb_attr_table[m_id].fixed : 0; }

const char* KeyDesc::getName() const { return kdbKeyOk(m_id) ? kdb_key_table[m_id].name : ""; }
const Entity* KeyDesc::getEntity() const {
  return kdbKeyOk(m_id) ? &kdbEntityObjs()[kdb_key_table[m_id].entity] : nullptr;
}
int KeyDesc::getFieldCount() const { return kdbKeyOk(m_id) ? kdb_key_table[m_id].nfields : 0; }
const Attribute* KeyDesc::getField(int i) const {
  if (i < 0 || i >= getFieldCount()) return nullptr;
  return &kdbAttrObjs()[kdb_key_table[m_id].fields[i]];
}
// Returns the field's zero-based position, or -1 if the attribute is not in the key or the key is
// invalid.
int KeyDesc::getFieldIndex(const Attribute& a) const {
  for (int i = 0; i < getFieldCount(); ++i)
    if (kdb_key_table[m_id].fields[i] == a.getId()) return i;
  return -1;
}
bool KeyDesc::isUnique() const { return kdbKeyOk(m_id) && kdb_key_table[m_id].unique; }
bool KeyDesc::isPrimary() const { return kdbKeyOk(m_id) && kdb_key_table[m_id].primary; }

const Schema& Schema::get() {
  static Schema s;
  return s;
}
int Schema::getEntityCount() const { return kdb_entity_count; }
const Entity* Schema::getEntity(int id) const { return kdbEntityOk(id) ? &kdbEntityObjs()[id] : nullptr; }
const Entity* Schema::getEntity(const char* name) const {
  if (!name) return nullptr;
  auto it = kdbSchema().entityByName.find(name);
  return it == kdbSchema().entityByName.end() ? nullptr : &kdbEntityObjs()[it->second];
}
const KeyDesc* Schema::getKey(const char* name) const {
  if (!name) return nullptr;
  auto it = kdbSchema().keyByName.find(name);
  return it == kdbSchema().keyByName.end() ? nullptr : &kdbKeyObjs()[it->second];
}
// The pointer refers to the string inside the permanent schema, so callers need not copy or free
// it.
const char* Schema::getGeneration() const { return kdbSchema().generation.c_str(); }
