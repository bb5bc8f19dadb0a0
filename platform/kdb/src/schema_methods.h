// Method bodies of the entity and key classes of one part of the schema (no include guard).
// The includer defines KDB_SCHEMA_DEF (the part's declarations, whose classes it has declared)
// and selects the groups it expands: KDB_METHODS_ENTITY (counts, iterators, extremes, casts),
// KDB_METHODS_SCALAR (scalar and reference attributes), KDB_METHODS_AGGREGATE (sets, lists and
// arrays), KDB_METHODS_KEY (primary-key lookups and key constructors); none selected: all.
#if !defined(KDB_METHODS_ENTITY) && !defined(KDB_METHODS_SCALAR) && !defined(KDB_METHODS_AGGREGATE) && \
    !defined(KDB_METHODS_KEY)
#define KDB_METHODS_ENTITY
#define KDB_METHODS_SCALAR
#define KDB_METHODS_AGGREGATE
#define KDB_METHODS_KEY
#endif

#ifdef KDB_METHODS_ENTITY
// Both extremes share kdbLookupMax: the last argument is true for the maximum and false for the
// minimum. Overloads without an InstanceHandle pass nullptr for it, so only the key takes part in
// the result. The unqualified entity resolves to the static member of N, because each body is in
// N's scope. B is not used in this expansion.
#define KDB_ENTITY(N, B)                                                                          \
  int N::getCount(Database* db) { return kdbCount(entity, db); }                                  \
  KdbResult N::getAll(KdbIter<N>& it, Database* db) { return kdbGetAll(it, entity, db); }         \
  KdbResult N::initIterator(KdbIter<N>& it, const KeyStructure& key, int nFields, Database* db) { \
    return kdbInitIterator(it, entity, key, nFields, db);                                         \
  }                                                                                               \
  KdbResult N::lookupMax(KeyStructure& key, int nFields, Database* db) {                          \
    return kdbLookupMax(entity, key, nFields, nullptr, db, true);                                 \
  }                                                                                               \
  KdbResult N::lookupMax(KeyStructure& key, int nFields, InstanceHandle& h, Database* db) {       \
    return kdbLookupMax(entity, key, nFields, &h, db, true);                                      \
  }                                                                                               \
  KdbResult N::lookupMin(KeyStructure& key, int nFields, Database* db) {                          \
    return kdbLookupMax(entity, key, nFields, nullptr, db, false);                                \
  }                                                                                               \
  KdbResult N::lookupMin(KeyStructure& key, int nFields, InstanceHandle& h, Database* db) {       \
    return kdbLookupMax(entity, key, nFields, &h, db, false);                                     \
  }

// KDB_CAST(E, S) pastes S into the method name, so a pair Shape, Circle gives Shape::asCircle(). S
// must be a complete class here, since S::entity is read.
#define KDB_CAST(E, S)         \
  KdbRef<S> E::as##S() const { \
    InstanceHandle h;          \
    kdbCast(S::entity, h);     \
    return KdbRef<S>(h);       \
  }

#endif

#ifdef KDB_METHODS_SCALAR
// KDB_FAM_##T selects the helper family Int, Real or Str for the declared type. KDB_CAT has to
// expand that macro before joining, so that the result is a name such as kdbGet_Int; a plain ##
// would join the unexpanded macro name. The attribute id is built from class and attribute
// together, so two classes can use the same attribute name.
#define KDB_ATTR(E, a, T)                                                                                    \
  KDB_RET_##T E::a() const { return KDB_CAT(kdbGet_, KDB_FAM_##T)<KDB_RET_##T>(*this, kdb_aid_##E##_##a); }  \
  KdbResult E::set_##a(KDB_ARG_##T v) { return KDB_CAT(kdbSet_, KDB_FAM_##T)(*this, kdb_aid_##E##_##a, v); } \
  bool E::a##_is_null() const { return kdbIsNull(kdb_aid_##E##_##a); }                                       \
  KdbResult E::set_##a##_null() { return kdbSetNull(kdb_aid_##E##_##a); }
// U types only the getter's result; the setter takes any InstanceHandle and leaves the target's
// type to kdbSetRef.
#define KDB_REF(E, a, U)                                                                    \
  KdbRef<U> E::a() const {                                                                  \
    InstanceHandle h;                                                                       \
    kdbGetRef(kdb_aid_##E##_##a, h);                                                        \
    return KdbRef<U>(h);                                                                    \
  }                                                                                         \
  KdbResult E::set_##a(const InstanceHandle& v) { return kdbSetRef(kdb_aid_##E##_##a, v); } \
  bool E::a##_is_null() const { return kdbIsNull(kdb_aid_##E##_##a); }                      \
  KdbResult E::set_##a##_null() { return kdbSetNull(kdb_aid_##E##_##a); }
namespace {
// These helpers may stand after the macros that name them, since those expand only when
// KDB_SCHEMA_DEF is included further down. R cannot be deduced from the arguments, so KDB_ATTR
// names it explicitly.
template <class R>
R kdbGet_Int(const InstanceHandle& h, int a) {
  return static_cast<R>(h.kdbGetInt(a));
}
template <class R>
R kdbGet_Real(const InstanceHandle& h, int a) {
  return static_cast<R>(h.kdbGetReal(a));
}
// There is no cast here, so whatever kdbGetStr returns must convert implicitly to R.
template <class R>
R kdbGet_Str(const InstanceHandle& h, int a) {
  return h.kdbGetStr(a);
}
// V is deduced from the setter's argument, and each integral type is converted to the one 64-bit
// signed form. An unsigned 64-bit value above the signed maximum arrives as a negative number:
// 18446744073709551615 is passed on as -1.
template <class V>
KdbResult kdbSet_Int(InstanceHandle& h, int a, V v) {
  return h.kdbSetInt(a, static_cast<std::int64_t>(v));
}
template <class V>
KdbResult kdbSet_Real(InstanceHandle& h, int a, V v) {
  return h.kdbSetReal(a, static_cast<double>(v));
}
// Not a template, so the unnamed namespace matters: it gives each source file that expands the
// scalar group its own copy, where external linkage would cause duplicate definitions at link
// time.
KdbResult kdbSet_Str(InstanceHandle& h, int a, const char* v) { return h.kdbSetStr(a, v); }
}  // namespace
#endif

#ifdef KDB_METHODS_AGGREGATE
// The collection object is built from this instance and the attribute constant a_##a on each call;
// the accessor itself keeps nothing.
#define KDB_SET(E, a, U) \
  KdbSet<U> E::a() const { return KdbSet<U>(*this, E::a_##a); }
#define KDB_LIST(E, a, U) \
  KdbRefList<U> E::a() const { return KdbRefList<U>(*this, E::a_##a); }
// Unlike sets and lists, a variable array can be null as a whole, hence the two extra methods.
// They address the attribute by its kdb_aid_ id, the array object by the a_ constant.
#define KDB_REFARRAY(E, a, U)                                                   \
  KdbRefVarArray<U> E::a() const { return KdbRefVarArray<U>(*this, E::a_##a); } \
  bool E::a##_is_null() const { return kdbIsNull(kdb_aid_##E##_##a); }          \
  KdbResult E::set_##a##_null() { return kdbSetNull(kdb_aid_##E##_##a); }
// n does not enter the expansion, so the length has to reach KdbRefFixedArray through the
// attribute constant rather than through this method.
#define KDB_REFFIXARRAY(E, a, U, n) \
  KdbRefFixedArray<U> E::a() const { return KdbRefFixedArray<U>(*this, E::a_##a); }
#define KDB_ARRAY(E, a, T)                                                                  \
  KdbVarArray<KDB_CT_##T> E::a() const { return KdbVarArray<KDB_CT_##T>(*this, E::a_##a); } \
  bool E::a##_is_null() const { return kdbIsNull(kdb_aid_##E##_##a); }                      \
  KdbResult E::set_##a##_null() { return kdbSetNull(kdb_aid_##E##_##a); }
#define KDB_FIXARRAY(E, a, T, n) \
  KdbFixedArray<KDB_CT_##T> E::a() const { return KdbFixedArray<KDB_CT_##T>(*this, E::a_##a); }
#endif

#ifdef KDB_METHODS_KEY
// Lookup and insert take the key fields in declaration order and load them into a KeyStructure for
// the key class E##s. No comma stands between KDB_FE and db, so KDB_PARAM_TC must end each
// parameter with one. Both pass E's own entity id along with the key, which tells the runtime
// which class of the hierarchy is meant.
#define KDB_PKEY(E, s, ...)                                                              \
  KdbResult E::lookup(KdbRef<E>& r, KDB_FE(KDB_PARAM_TC, E, __VA_ARGS__) Database* db) { \
    KeyStructure k(E##s::key);                                                           \
    KDB_FE(KDB_KEYSETK_, E, __VA_ARGS__)                                                 \
    return kdbLookupKeyAs(r, k, E::entity.getId(), db);                                  \
  }                                                                                      \
  KdbResult E::insert(KdbRef<E>& r, KDB_FE(KDB_PARAM_TC, E, __VA_ARGS__) Database* db) { \
    KeyStructure k(E##s::key);                                                           \
    KDB_FE(KDB_KEYSETK_, E, __VA_ARGS__)                                                 \
    return kdbInsertKeyAs(r, k, E::entity.getId(), db);                                  \
  }
#endif

#include "platform/kdb/schema_nil.h"
#include KDB_SCHEMA_DEF
#include "platform/kdb/schema_undef.h"

#ifdef KDB_METHODS_KEY
// Key-class constructors.
#define KDB_KEYCTOR_(E, s, ...) \
  E##s::E##s(KDB_FE(KDB_PARAM_LC, E, __VA_ARGS__)) : KeyStructure(key) { KDB_FE(KDB_KEYSET_, E, __VA_ARGS__) }
// Second pass over the same declarations. KDB_PKEY now has a different body, which is legal only
// because schema_undef.h has removed the first one. A separate pass lets primary keys yield both
// entity methods and a constructor.
#define KDB_PKEY(E, s, ...) KDB_KEYCTOR_(E, s, __VA_ARGS__)
// Other keys and indexes get just the constructor; the entity class gains no lookup or insert from
// them.
#define KDB_KEY(E, s, ...) KDB_KEYCTOR_(E, s, __VA_ARGS__)
#define KDB_INDEX(E, s, ...) KDB_KEYCTOR_(E, s, __VA_ARGS__)
#include "platform/kdb/schema_nil.h"
#include KDB_SCHEMA_DEF
#include "platform/kdb/schema_undef.h"
#undef KDB_KEYCTOR_
#endif
#undef KDB_SCHEMA_DEF
#undef KDB_METHODS_ENTITY
#undef KDB_METHODS_SCALAR
#undef KDB_METHODS_AGGREGATE
#undef KDB_METHODS_KEY
