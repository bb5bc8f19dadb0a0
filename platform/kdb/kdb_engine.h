// The kdb engine: open databases, schema descriptors, handles, keys, iterators, aggregates and the
// page cache of the write file. Generated entity classes are in platform/kdb/schema.h.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/kdb/kdb_types.h"

class Database;
class Db;
class Entity;
class Attribute;
class KeyDesc;
class Schema;
class BaseIter;
class InstanceHandle;
class AggregateHandle;
class KeyStructure;
class DbFile;
class DbFileTransaction;
struct KdbIterImpl;

// ---------------------------------------------------------------------------------------------
// Schema descriptors

// Kinds of attributes (also the type tokens of the .def files).
enum class KdbKind : std::uint8_t {
  I8,
  U8,
  I16,
  U16,
  I32,
  U32,
  I64,
  F32,
  F64,
  STR,
  LOG,     // scalars
  REF,     // reference to one instance (nullable)
  SET,     // set of references
  LIST,    // ordered list of references
  REFARR,  // variable array of references (slots may be empty; the array may be absent)
  REFFIX,  // fixed array of references
  ARR,     // variable array of numbers
  FIXARR   // fixed array of numbers
};

// An entity (one stored class). Descriptors compare by identity of the entity.
class Entity {
 public:
  constexpr explicit Entity(int id) : m_id(id) {}
  constexpr int getId() const { return m_id; }
  const char* getName() const;
  const Entity* getBase() const;                // null for a root entity
  const Entity* getRoot() const;                // root of the inheritance tree (owner of the table)
  bool isSubtypeOf(const Entity& other) const;  // true also for the entity itself
  int getAttributeCount() const;                // own and inherited attributes
  const Attribute* getAttribute(int i) const;
  const Attribute* getAttribute(const char* name) const;  // own or inherited; null when absent
  const KeyDesc* getPrimaryKey() const;                   // null when the entity has none
  int getKeyCount() const;                                // keys declared on the entity itself
  const KeyDesc* getKey(int i) const;
  bool operator==(const Entity& o) const { return m_id == o.m_id; }
  bool operator!=(const Entity& o) const { return m_id != o.m_id; }

 private:
  int m_id;
};

// An attribute of an entity (`T::a_name`).
class Attribute {
 public:
  constexpr explicit Attribute(int id) : m_id(id) {}
  constexpr int getId() const { return m_id; }
  const char* getName() const;
  const Entity* getEntity() const;  // declaring entity
  KdbKind getKind() const;
  KdbKind getElementKind() const;   // element kind of ARR/FIXARR; REF for reference aggregates
  const Entity* getTarget() const;  // target entity of references and reference aggregates
  int getFixedSize() const;         // entries of a fixed array, else 0
  // Orders two instances by this attribute: negative, 0 or positive (null sorts first).
  int compare(const InstanceHandle& a, const InstanceHandle& b) const;
  bool operator==(const Attribute& o) const { return m_id == o.m_id; }

 private:
  int m_id;
};

// A key of an entity (`Materialname::key`): fields in order, unique or not.
class KeyDesc {
 public:
  constexpr explicit KeyDesc(int id) : m_id(id) {}
  constexpr int getId() const { return m_id; }
  const char* getName() const;  // e.g. "Materialname"
  const Entity* getEntity() const;
  int getFieldCount() const;
  const Attribute* getField(int i) const;
  int getFieldIndex(const Attribute& a) const;  // -1 when not a field of the key
  bool isUnique() const;
  bool isPrimary() const;

 private:
  int m_id;
};

// The compiled schema (reflective access by name).
class Schema {
 public:
  static const Schema& get();
  int getEntityCount() const;
  const Entity* getEntity(int id) const;
  const Entity* getEntity(const char* name) const;
  const KeyDesc* getKey(const char* name) const;
  // Text identifying the schema generation (differs whenever tables or keys change).
  const char* getGeneration() const;
};

// ---------------------------------------------------------------------------------------------
// Values

// One stored value (a column of a row or a key field).
struct KdbCell {
  enum Type : std::uint8_t { Null = 0, Int = 1, Real = 2, Text = 3, Blob = 4 };
  Type t = Null;
  std::int64_t i = 0;
  double d = 0.0;
  std::string s;  // Text and Blob
  void setNull() {
    t = Null;
    s.clear();
  }
};

constexpr int kKdbMaxKeyFields = 16;

// ---------------------------------------------------------------------------------------------
// Handles

class BaseHandle {
 public:
  virtual ~BaseHandle() = default;
  // True when the handle designates something in an open database.
  virtual bool checkValidHandle() const = 0;
  // Two words identifying the designated instance (equal words = same instance).
  virtual void getPageReference(std::int32_t ref[2]) const = 0;
};

class ObjectHandle : public BaseHandle {
 public:
  KdbResult init(DbFileTransaction*) { return KdbResult(); }
};

// Handle on one stored instance. Values read are cached in the handle until the database changes.
// Changes of non-key attributes are written when the database is next used (or at commit).
class InstanceHandle : public ObjectHandle {
 public:
  InstanceHandle();
  explicit InstanceHandle(const Entity& e);
  InstanceHandle(const InstanceHandle& o);
  InstanceHandle& operator=(const InstanceHandle& o);
  ~InstanceHandle() override;

  bool checkValidHandle() const override;
  void getPageReference(std::int32_t ref[2]) const override;

  bool isNull() const { return !m_has; }
  void setNull();  // designates nothing afterwards
  bool isSame(const InstanceHandle& o) const;
  bool operator==(const InstanceHandle& o) const { return isSame(o); }
  bool operator!=(const InstanceHandle& o) const { return !isSame(o); }

  // Concrete entity of the designated instance (declared entity for a null handle).
  const Entity* getEntity() const;
  const Entity* getDeclaredEntity() const;
  Database* getDatabase() const;
  std::int64_t getAutoId() const;  // 0 for a null handle

  KdbResult remove();                         // deletes the instance; references to it become null
  KdbResult update(const KeyStructure& key);  // re-files the instance under the key's values
  KdbResult update(int mode = 0);             // writes pending changes now
  int getReferenceCount() const;              // stored references to the instance

  // Reflective access (any attribute of the instance's entity).
  KdbResult getValue(const Attribute& a, std::int64_t& v) const;
  KdbResult getValue(const Attribute& a, double& v) const;
  KdbResult getValue(const Attribute& a, KdbString& v) const;
  KdbResult getValue(const Attribute& a, InstanceHandle& v) const;
  KdbResult setValue(const Attribute& a, std::int64_t v);
  KdbResult setValue(const Attribute& a, double v);
  KdbResult setValue(const Attribute& a, const char* v);
  KdbResult setValue(const Attribute& a, const InstanceHandle& v);
  KdbResult setValueFromText(const Attribute& a, const char* text);  // parsed by the attribute's kind
  KdbResult setNull(const Attribute& a);
  bool isNull(const Attribute& a) const;
  AggregateHandle getAggregate(const Attribute& a) const;
  // Makes number array a hold exactly the `count` numbers at `from`, each of kind `fromKind` (I8 to
  // F64), converted as AggregateHandle::setNumber converts (a fixed array takes exactly its size).
  // The change joins the handle's other unwritten changes (an unwritten insert too): no copy of
  // the handle, so the row is written once with all of them.
  KdbResult setNumbers(const Attribute& a, int count, const void* from, KdbKind fromKind);

  // Used by generated classes.
  std::int64_t kdbGetInt(int attr) const;
  double kdbGetReal(int attr) const;
  KdbString kdbGetStr(int attr) const;
  bool kdbIsNull(int attr) const;
  void kdbGetRef(int attr, InstanceHandle& out) const;
  KdbResult kdbSetInt(int attr, std::int64_t v);
  KdbResult kdbSetReal(int attr, double v);
  KdbResult kdbSetStr(int attr, const char* v);
  KdbResult kdbSetRef(int attr, const InstanceHandle& v);
  KdbResult kdbSetNull(int attr);
  void kdbCast(const Entity& sub, InstanceHandle& out) const;
  void kdbSetEntity(const Entity& e) { m_entity = e.getId(); }

 private:
  friend class Database;
  friend class BaseIter;
  friend class AggregateHandle;
  friend struct KdbDbImpl;
  friend struct KdbHandleOps;
  friend struct KdbHandleSetter;
  friend struct KdbHandleGet;

  int m_entity = -1;        // declared entity
  int m_root = -1;          // root entity (table) of the designated instance
  mutable int m_type = -1;  // concrete entity, -1 when not yet known
  bool m_has = false;
  mutable bool m_pending = false;  // inserted, row not yet written
  int m_slot = -1;                 // database slot and serial
  std::uint32_t m_serial = 0;
  std::int64_t m_rowid = 0;
  mutable std::uint64_t m_gen = 0;  // generation of the cached row, 0 = none
  mutable std::vector<KdbCell> m_row;
  mutable std::vector<std::uint8_t> m_dirty;  // per column: 1 when to be written
  mutable KdbIterImpl* m_src = nullptr;       // cursor whose current row is this row (m_row not filled)
};

// Base reference type (what reference getters produce before typing).
using BaseRef = InstanceHandle;

// Root of every generated entity class.
class KdbInstance : public InstanceHandle {
 protected:
  explicit KdbInstance(const Entity& e) : InstanceHandle(e) {}
};

// Typed reference on an instance of T (or a subtype). `ref->attr()`, `ref.attr()`.
template <class T>
class KdbRef : public T {
 public:
  static constexpr const Entity& m_entity = T::entity;
  KdbRef() = default;
  KdbRef(const KdbRef&) = default;
  KdbRef& operator=(const KdbRef&) = default;
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  KdbRef(const KdbRef<U>& o) : T() {
    assignFrom(o);
  }
  // Untyped handle; designates nothing when its instance is not a T.
  explicit KdbRef(const InstanceHandle& h) : T() { assignFrom(h); }
  KdbRef& operator=(const InstanceHandle& h) {
    assignFrom(h);
    return *this;
  }
  T* operator->() { return this; }
  const T* operator->() const { return this; }
  T& operator*() { return *this; }
  const T& operator*() const { return *this; }

 private:
  void assignFrom(const InstanceHandle& h) {
    InstanceHandle::operator=(h);
    if (!h.isNull() && !h.getEntity()->isSubtypeOf(T::entity)) InstanceHandle::setNull();
    this->kdbSetEntity(T::entity);
  }
};

// ---------------------------------------------------------------------------------------------
// Keys

// Values of a key's fields. Fields are set in order by generated key classes or with KeyValue.
class KeyStructure {
 public:
  KeyStructure() = default;
  explicit KeyStructure(const KeyDesc& k, void* buffer = nullptr);
  const KeyDesc* getKeyDesc() const { return m_key < 0 ? nullptr : &m_desc; }
  int getFieldCount() const;
  void clear();

  KdbResult setField(int i, std::int64_t v);
  KdbResult setFieldReal(int i, double v);
  KdbResult setFieldText(int i, const char* v);
  KdbResult setFieldRef(int i, const InstanceHandle& v);
  KdbResult setFieldNull(int i);
  template <class T>
  KdbResult setAny(int i, const T& v) {
    if constexpr (std::is_base_of_v<InstanceHandle, T>)
      return setFieldRef(i, v);
    else if constexpr (std::is_same_v<T, KdbString> || std::is_same_v<T, std::string>)
      return setFieldText(i, v.c_str());
    else if constexpr (std::is_same_v<T, KdbLogical>)
      return setField(i, v ? 1 : 0);
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
      return setField(i, static_cast<std::int64_t>(v));
    else if constexpr (std::is_floating_point_v<T>)
      return setFieldReal(i, static_cast<double>(v));
    else
      return setFieldText(i, v);
  }

  // Field values (after lookupMax/lookupMin or as set).
  std::int64_t getInt(int i) const;
  double getReal(int i) const;
  KdbString getText(int i) const;
  KdbResult getRef(int i, InstanceHandle& out) const;
  const KdbCell& cell(int i) const { return m_cells[i]; }
  KdbCell& cell(int i) { return m_cells[i]; }

 private:
  friend struct KdbHandleOps;
  int m_key = -1;
  KeyDesc m_desc{-1};
  int m_dbSlot = -1;  // database of reference fields
  std::uint32_t m_dbSerial = 0;
  KdbCell m_cells[kKdbMaxKeyFields];
};

// One field of a key structure, named by its attribute descriptor (`Materialname::a_name`).
class KeyValue {
 public:
  KeyValue(KeyStructure& k, const Attribute& a);
  template <class T>
  KdbResult set(const T& v) {
    if (m_index < 0) return KdbResult(kdbBadArgument);
    return m_key.setAny(m_index, v);
  }
  KdbResult set(const char* v) { return m_index < 0 ? KdbResult(kdbBadArgument) : m_key.setFieldText(m_index, v); }
  KdbResult setNull() { return m_index < 0 ? KdbResult(kdbBadArgument) : m_key.setFieldNull(m_index); }
  std::int64_t getInt() const { return m_index < 0 ? 0 : m_key.getInt(m_index); }
  double getReal() const { return m_index < 0 ? 0.0 : m_key.getReal(m_index); }
  KdbString getText() const { return m_index < 0 ? KdbString() : m_key.getText(m_index); }
  KdbResult getRef(InstanceHandle& out) const {
    return m_index < 0 ? KdbResult(kdbBadArgument) : m_key.getRef(m_index, out);
  }

 private:
  KeyStructure& m_key;
  int m_index;
};

// ---------------------------------------------------------------------------------------------
// Iterators

// Cursor over instances. Safe against changes of the database during the walk: once the
// database changes, the remaining instances are those that matched when the change was made.
class BaseIter {
 public:
  BaseIter();
  ~BaseIter();
  BaseIter(const BaseIter&) = delete;
  BaseIter& operator=(const BaseIter&) = delete;

  KdbResult next(InstanceHandle& h);  // SQL code 100 / value 2 at the end
  int getCount();                     // instances in the cursor
  void empty();                       // drops the cursor; next() then ends at once
  KdbResult reset();                  // restarts the cursor from its first instance
  bool isActive() const;              // a cursor was started and not emptied

 private:
  friend struct KdbIterOps;
  KdbIterImpl* m_impl;
};

template <class T>
class KdbIter : public BaseIter {
 public:
  KdbResult next(InstanceHandle& h) { return BaseIter::next(h); }
};

// ---------------------------------------------------------------------------------------------
// Aggregates (set, list and array attributes of one instance)

class AggregateHandle : public BaseHandle {
 public:
  AggregateHandle() = default;
  AggregateHandle(const InstanceHandle& owner, const Attribute& a);
  bool checkValidHandle() const override;
  void getPageReference(std::int32_t ref[2]) const override;
  const Attribute* getAttribute() const;
  const InstanceHandle& getOwner() const { return m_owner; }

  int getCount() const;  // members / entries (0 when absent)
  bool isEmpty() const { return getCount() == 0; }
  bool isNull() const;           // array absent
  KdbResult setNull();           // array: make absent; set/list: remove all
  bool isNull(int index) const;  // reference array slot empty
  KdbResult setNull(int index);  // empties a reference array slot
  KdbResult removeAll();
  KdbResult initIterator(BaseIter& it) const;  // members in order (empty slots skipped)

  // Sets and lists (membership); insert appends to a list.
  KdbResult insert(const InstanceHandle& v);  // set: value 3 when already a member
  KdbResult remove(const InstanceHandle& v);  // value 1 when not a member
  bool contains(const InstanceHandle& v) const;
  KdbResult get(int index, InstanceHandle& out) const;  // by position (value 8 outside, 7 empty slot)

  // List cursor.
  KdbResult positionStart();                               // before the first item
  KdbResult positionEnd();                                 // after the last item
  KdbResult next(InstanceHandle& out);                     // moves to the next item; value 2 at the end
  KdbResult addItemAfterCurrent(const InstanceHandle& v);  // new item becomes current
  KdbResult removeCurrent();                               // the cursor stays before the following item

  // Arrays.
  KdbResult setSize(int n, int mode = 0);  // creates an absent array; new entries empty / 0
  int getSize() const { return getCount(); }
  // Entries the stored value holds: for a fixed array, those its stored
  // bytes cover (an absent or short value reads as zeros beyond them);
  // otherwise getSize().
  int storedCount() const;
  KdbResult set(int index, const InstanceHandle& v);  // reference arrays
  KdbResult getNumber(int index, double& v) const;    // number arrays
  KdbResult getNumber(int index, std::int64_t& v) const;
  KdbResult setNumber(int index, double v);
  KdbResult setNumber(int index, std::int64_t v);
  // Sets the `count` entries from `index` on to the numbers at `from`, each of kind `fromKind`
  // (I8 to F64), converted as setNumber converts; the array is written once.
  KdbResult setNumbers(int index, int count, const void* from, KdbKind fromKind);

 protected:
  InstanceHandle m_owner;
  int m_attr = -1;
  // list cursor: 0 before first, 1 on item m_pos, 2 after last
  int m_cursor = 0;
  std::int64_t m_pos = 0;
};

using SetHandle = AggregateHandle;
using ListHandle = AggregateHandle;
using VarArrayHandle = AggregateHandle;
using FixedArrayHandle = AggregateHandle;

template <class T>
class KdbSet : public AggregateHandle {
 public:
  using AggregateHandle::AggregateHandle;
  KdbSet() = default;
  KdbResult initIterator(KdbIter<T>& it) const { return AggregateHandle::initIterator(it); }
  using AggregateHandle::initIterator;
};

template <class T>
class KdbRefList : public AggregateHandle {
 public:
  using AggregateHandle::AggregateHandle;
  KdbRefList() = default;
  KdbResult initIterator(KdbIter<T>& it) const { return AggregateHandle::initIterator(it); }
  using AggregateHandle::initIterator;
};

template <class T>
class KdbRefVarArray : public AggregateHandle {
 public:
  using AggregateHandle::AggregateHandle;
  KdbRefVarArray() = default;
  // Entry at index (null reference for an empty slot or an index outside the array).
  KdbRef<T> operator[](int index) const {
    KdbRef<T> r;
    InstanceHandle h;
    if (get(index, h).isOk()) r = h;
    return r;
  }
  KdbResult initIterator(KdbIter<T>& it) const { return AggregateHandle::initIterator(it); }
  using AggregateHandle::initIterator;
};

template <class T>
class KdbRefFixedArray : public KdbRefVarArray<T> {
 public:
  using KdbRefVarArray<T>::KdbRefVarArray;
  KdbRefFixedArray() = default;
};

// The number kind of a C++ number type.
template <class T>
constexpr KdbKind kdbNumberKind() {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "number type");
  if constexpr (std::is_same_v<T, float>)
    return KdbKind::F32;
  else if constexpr (std::is_same_v<T, double>)
    return KdbKind::F64;
  else if constexpr (sizeof(T) == 1)
    return std::is_signed_v<T> ? KdbKind::I8 : KdbKind::U8;
  else if constexpr (sizeof(T) == 2)
    return std::is_signed_v<T> ? KdbKind::I16 : KdbKind::U16;
  else if constexpr (sizeof(T) == 4)
    return std::is_signed_v<T> ? KdbKind::I32 : KdbKind::U32;
  else
    return KdbKind::I64;
}

template <class T>
class KdbVarArray : public AggregateHandle {
 public:
  using AggregateHandle::AggregateHandle;
  KdbVarArray() = default;
  T get(int index) const {
    if constexpr (std::is_floating_point_v<T>) {
      double v = 0;
      getNumber(index, v);
      return static_cast<T>(v);
    } else {
      std::int64_t v = 0;
      getNumber(index, v);
      return static_cast<T>(v);
    }
  }
  T operator[](int index) const { return get(index); }
  KdbResult set(int index, T v) {
    if constexpr (std::is_floating_point_v<T>)
      return setNumber(index, static_cast<double>(v));
    else
      return setNumber(index, static_cast<std::int64_t>(v));
  }
  // Entries index .. index + count - 1 from values, in one write of the array.
  KdbResult set(int index, int count, const T* values) { return setNumbers(index, count, values, kdbNumberKind<T>()); }
  // Appends count entries (an absent array is created).
  KdbResult append(int count, const T* values) {
    const int old = getSize();
    KdbResult r = setSize(old + count);
    return r.isOk() ? set(old, count, values) : r;
  }
};

template <class T>
class KdbFixedArray : public KdbVarArray<T> {
 public:
  using KdbVarArray<T>::KdbVarArray;
  KdbFixedArray() = default;
};

// Value at one index of an aggregate.
class DbValue {
 public:
  DbValue(const AggregateHandle& a, int index) : m_agg(a), m_index(index) {}
  KdbResult get(InstanceHandle& v) const { return m_agg.get(m_index, v); }
  KdbResult get(double& v) const { return m_agg.getNumber(m_index, v); }
  KdbResult get(float& v) const {
    double d = 0;
    KdbResult r = m_agg.getNumber(m_index, d);
    v = static_cast<float>(d);
    return r;
  }
  template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
  KdbResult get(T& v) const {
    std::int64_t x = 0;
    KdbResult r = m_agg.getNumber(m_index, x);
    v = static_cast<T>(x);
    return r;
  }

 private:
  const AggregateHandle& m_agg;
  int m_index;
};

class DbSetValue {
 public:
  DbSetValue(AggregateHandle& a, int index) : m_agg(a), m_index(index) {}
  KdbResult set(const InstanceHandle& v) { return m_agg.set(m_index, v); }
  KdbResult set(double v) { return m_agg.setNumber(m_index, v); }
  KdbResult set(float v) { return m_agg.setNumber(m_index, static_cast<double>(v)); }
  template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
  KdbResult set(T v) {
    return m_agg.setNumber(m_index, static_cast<std::int64_t>(v));
  }
  KdbResult setNull() { return m_agg.setNull(m_index); }

 private:
  AggregateHandle& m_agg;
  int m_index;
};

// ---------------------------------------------------------------------------------------------
// Page cache of the write file: numbered pages stored in the database file, written back at
// commit and restored by rollback. Page numbers start at 1 (0 names no page).

struct KdbCacheImpl;

// The page holds unsaved changes (dropCleanPage keeps it).
constexpr KdfResult kdfPageChanged = 7;

class CacheFile {
 public:
  // New page of at least `bytes` bytes (zero filled); owner, tag and flag are kept with it.
  KdfResult allocPage(int* cachePage, int bytes, int owner, int tag, int flag);
  template <class P>
  KdfResult addrForRead(int cachePage, P** addr, int flag) {
    void* a = nullptr;
    KdfResult r = addrRead(cachePage, &a, flag);
    *addr = static_cast<P*>(a);
    return r;
  }
  template <class P>
  KdfResult addrForWrite(int cachePage, P** addr) {
    void* a = nullptr;
    KdfResult r = addrWrite(cachePage, &a);
    *addr = static_cast<P*>(a);
    return r;
  }
  KdfResult lockPageInMemory(int cachePage);
  KdfResult unlockAllPagesInMemory(int owner, int tag);
  KdfResult deletePage(int cachePage, int = 0, int = 0);
  // Bytes of the page that are saved (initially its allocated size).
  KdfResult getPageCurrentSize(int cachePage, int* size);
  KdfResult setPageCurrentSize(int cachePage, int size);
  // Gives back the memory of a page whose bytes are those saved (neither written nor made since
  // the last commit): its buffer's span goes to the next page read or made, and the next use of
  // the page reads its saved bytes into a new buffer (addresses handed out for it are no longer
  // valid). kdfOk, also for a page not held; kdfPageChanged for a page written or made since the
  // last commit (it stays); kdfNotOpen, kdfNoSuchPage.
  KdfResult dropCleanPage(int cachePage);

  KdfResult addrRead(int cachePage, void** addr, int flag);
  KdfResult addrWrite(int cachePage, void** addr);

 protected:
  explicit CacheFile(Database* db) : m_db(db) {}
  Database* m_db;
};

// The database's write file; it holds the page cache.
class DbFile : public CacheFile {
 public:
  explicit DbFile(Database* db) : CacheFile(db) {}
  CacheFile* getCacheFile() { return this; }
};

// Handle bookkeeping of the engine (no work needed here).
class DbFileTransaction {
 public:
  int removeHandle(int handle) { return handle; }
  KdbResult markDirty2(const BaseHandle&) { return KdbResult(); }
};

// ---------------------------------------------------------------------------------------------
// Databases

struct KdbDbImpl;

enum : int { kdbModeReadOnly = 2, kdbModeReadWrite = 3 };

class Database {
 public:
  Database();
  virtual ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens an existing model database (mode 2 read-only, 3 read/write). Never creates or changes the
  // file. Results: kdbOpenFailed (missing/unreadable), kdbNotKdbFile, kdbNotModelDb,
  // kdbSchemaMismatch (only when checkSchema), kdbForeignPlatform.
  KdbResult open(const char* path, int mode, bool checkSchema = true);
  // Creates a new model database (fails when the file exists) and leaves it open read/write.
  KdbResult create(const char* path, const char* productVersion = "");
  KdbResult close();  // uncommitted changes are discarded
  bool isOpen() const;
  const char* getPath() const;
  int getMode() const;

  KdbResult lookup(InstanceHandle& h, const KeyStructure& key);
  KdbResult partialLookup(BaseIter& it, const KeyStructure& key, int nFields);
  KdbResult rangeLookup(BaseIter& it, const KeyStructure& low, const KeyStructure& high, bool lowIncluded = true,
                        bool highIncluded = true);
  KdbResult getAll(BaseIter& it, const Entity& e);
  int getCount(const Entity& e);
  KdbResult lookupMax(KeyStructure& key, int nFields, InstanceHandle* h = nullptr);
  KdbResult lookupMax(KeyStructure& key, int nFields, InstanceHandle& h) { return lookupMax(key, nFields, &h); }
  KdbResult lookupMin(KeyStructure& key, int nFields, InstanceHandle* h = nullptr);
  KdbResult lookupMin(KeyStructure& key, int nFields, InstanceHandle& h) { return lookupMin(key, nFields, &h); }
  KdbResult lookupByAutoId(InstanceHandle& h, std::int64_t autoId, const Entity* e = nullptr);
  KdbResult insert(InstanceHandle& h, const KeyStructure& key);
  KdbResult insert(InstanceHandle& h, const Entity& e);  // entity without key (automatic id)
  // As insert(h, e), but the row is written with the values set on h in one statement when h is
  // next settled (update(), a copy, an id asked for) or the database is next used; its automatic
  // id is known from then on.
  KdbResult insertDeferred(InstanceHandle& h, const Entity& e);

  KdbResult commit();    // makes every change durable and starts the next transaction
  KdbResult rollback();  // back to the last commit (pages and handle caches included)
  KdbResult redo();      // not supported (value 100)
  KdbResult compact(std::int64_t& bytesRecovered);
  KdbResult getFrag(double& ratio, std::int64_t& amount);
  KdbResult getFileSize(std::int64_t& bytes);
  bool hasChanges() const;  // uncommitted changes exist
  // A stamp that differs after any change to the contents (rollback included) and between
  // sessions; equal stamps mean that reads give what they gave before.
  std::uint64_t getChangeStamp() const;

  const char* getProductVersion() const;
  KdbResult setProductVersion(const char* v);
  const char* getEngineVersion() const;
  const char* getSchemaGeneration() const;  // generation recorded in the file
  int getPlatformType() const;              // 7 for files written here
  DbFile* getWriteFile();
  DbFileTransaction* getTransaction();
  const Schema* getSchema() const;

  KdbDbImpl* impl() const { return m_impl; }

 private:
  KdbDbImpl* m_impl;
};

// The session database of the schema layer.
class Db : public Database {
 public:
  Db() = default;
  ~Db() override;
  static Db* m_current;
  static const Schema* schema;
  static Db* getCurrent() { return m_current; }
  void makeCurrent() { m_current = this; }
  static void SchemaInit();
  static void SchemaQuit();
  // Opens and makes current.
  KdbResult open(const char* path, int mode, bool checkSchema = true);
  KdbResult create(const char* path, const char* productVersion = "");
  KdbResult close();
};

class KdbSession {
 public:
  // Opens a database on a separate handle (new Database); db is null after a failure.
  static KdbResult openDb(Database*& db, const char* path, int mode, bool checkSchema = true);
  static KdbResult close(Database*& db);  // closes and deletes; db becomes null
  static void registerMessageCallback(KdbMessageCallback cb);
  static KdbMessageCallback messageCallback();  // the one registered, or null
  static KdbResult closeCache();
  static void message(const char* text, int type);  // routes an engine message to the callback
};

// A stored value that the schema cannot hold: a reference to a row that does not exist or to a row
// of another kind, a type code out of its range. The handler is called with what is wrong (table,
// row and field named) and ends the run (it does not return); without one, the text is written
// as an error message and a KdbException thrown.
using KdbDamageHandler = void (*)(const char* what);
void kdbSetDamageHandler(KdbDamageHandler handler);

class KdbSysUtils {
 public:
  static const char* get_system_name();
};

// Generic helpers used by the generated entity classes.
int kdbCount(const Entity& e, Database* db);
KdbResult kdbGetAll(BaseIter& it, const Entity& e, Database* db);
KdbResult kdbInitIterator(BaseIter& it, const Entity& e, const KeyStructure& key, int nFields, Database* db);
KdbResult kdbLookupMax(const Entity& e, KeyStructure& key, int nFields, InstanceHandle* h, Database* db, bool max);
// Lookup / insert by a key; the instance is of entity `entity` (the key's entity or a subtype).
KdbResult kdbLookupKey(InstanceHandle& h, const KeyStructure& key, Database* db);
KdbResult kdbInsertKey(InstanceHandle& h, const KeyStructure& key, Database* db);
KdbResult kdbLookupKeyAs(InstanceHandle& h, const KeyStructure& key, int entity, Database* db);
KdbResult kdbInsertKeyAs(InstanceHandle& h, const KeyStructure& key, int entity, Database* db);

// T::lookup / T::insert by the primary key of e: key field values in order, optionally followed
// by the database (default: the current one).
template <class... A>
KdbResult kdbByPrimaryKey(bool insert, InstanceHandle& h, const Entity& e, const A&... a) {
  const KeyDesc* pk = e.getPrimaryKey();
  if (!pk) return KdbResult(kdbBadArgument);
  KeyStructure k(*pk);
  Database* db = Db::m_current;
  int i = 0;
  (
      [&] {
        if constexpr (std::is_convertible_v<const A&, Database*>)
          db = a;
        else
          k.setAny(i++, a);
      }(),
      ...);
  if (i != pk->getFieldCount()) return KdbResult(kdbBadArgument);
  return insert ? kdbInsertKeyAs(h, k, e.getId(), db) : kdbLookupKeyAs(h, k, e.getId(), db);
}
