// Ids and classes of one part of the schema (no include guard). The includer defines
//   KDB_SCHEMA_DEF     the part's declarations (a header name)
//   KDB_SCHEMA_PART    a name for the part (a token)
//   KDB_SCHEMA_FROM_E, KDB_SCHEMA_FROM_A, KDB_SCHEMA_FROM_K
//                      the entity, attribute and key ids just before the part's first ones
// and finds kdb_eid__end_<part>, kdb_aid__end_<part>, kdb_kid__end_<part> after the part's ids.
// A part that follows another one starts at that part's ends, so its ids come after it.

// Entity ids.
enum : int {
  // The enumerator holds the id just before the part, so the first entity gets FROM_E + 1: with -1
  // the ids start at 0. KDB_CAT is needed because KDB_SCHEMA_PART is itself a macro and has to be
  // expanded before it is joined; for the part model the name is kdb_eid__from_model. The enum is
  // unscoped, so two parts in one translation unit need different names.
  KDB_CAT(kdb_eid__from_, KDB_SCHEMA_PART) = KDB_SCHEMA_FROM_E,
// Ids follow the order of the entities in the definitions, so inserting or moving an entity shifts
// the ids of those after it.
#define KDB_ENTITY(N, B) kdb_eid_##N,
#include "platform/kdb/schema_nil.h"
#include KDB_SCHEMA_DEF
#include "platform/kdb/schema_undef.h"
  // One past the last entity id: from -1, three entities get 0, 1 and 2 and the end is 3. A
  // following part that starts from 3 gives its first entity 4, and 3 itself names no entity.
  KDB_CAT(kdb_eid__end_, KDB_SCHEMA_PART)
};

// Attribute ids: a mark per entity followed by its own attributes.
enum : int {
  KDB_CAT(kdb_aid__from_, KDB_SCHEMA_PART) = KDB_SCHEMA_FROM_A,
// The mark takes an id of its own. From -1, an entity with two attributes has its mark at 0 and
// the attributes at 1 and 2, and the next entity's mark is 3. An entity's attributes lie between
// its mark and the next one as long as the definitions list them right after their entity.
#define KDB_ENTITY(N, B) kdb_aid_##N##__mark,
// All kinds of attribute share one numbering in declaration order. The class members below name
// kdb_aid_E_a for each kind, so a new kind needs a line here as well.
#define KDB_ATTR(E, a, T) kdb_aid_##E##_##a,
#define KDB_REF(E, a, U) kdb_aid_##E##_##a,
#define KDB_SET(E, a, U) kdb_aid_##E##_##a,
#define KDB_LIST(E, a, U) kdb_aid_##E##_##a,
#define KDB_REFARRAY(E, a, U) kdb_aid_##E##_##a,
#define KDB_REFFIXARRAY(E, a, U, n) kdb_aid_##E##_##a,
#define KDB_ARRAY(E, a, T) kdb_aid_##E##_##a,
#define KDB_FIXARRAY(E, a, T, n) kdb_aid_##E##_##a,
#include "platform/kdb/schema_nil.h"
#include KDB_SCHEMA_DEF
#include "platform/kdb/schema_undef.h"
  // The marks are counted too, so the distance from the start is not the number of attributes.
  KDB_CAT(kdb_aid__end_, KDB_SCHEMA_PART)
};

// Key ids.
enum : int {
  KDB_CAT(kdb_kid__from_, KDB_SCHEMA_PART) = KDB_SCHEMA_FROM_K,
// Entity and suffix are joined with nothing between them, as in the key class names below: entity
// Part with suffix Key gives kdb_kid_PartKey and class PartKey. The three kinds of key share one
// numbering, and two pairs that join to the same text would collide.
#define KDB_PKEY(E, s, ...) kdb_kid_##E##s,
#define KDB_KEY(E, s, ...) kdb_kid_##E##s,
#define KDB_INDEX(E, s, ...) kdb_kid_##E##s,
#include "platform/kdb/schema_nil.h"
#include KDB_SCHEMA_DEF
#include "platform/kdb/schema_undef.h"
  KDB_CAT(kdb_kid__end_, KDB_SCHEMA_PART)
};

// Forward declarations.
#define KDB_ENTITY(N, B) class N;
#include "platform/kdb/schema_nil.h"
#include KDB_SCHEMA_DEF
#include "platform/kdb/schema_undef.h"

// Entity classes.
#define KDB_ENTITY(N, B)                                                                                               \
  class N : public B {                                                                                                 \
   public:                                                                                                             \
    static constexpr Entity entity{kdb_eid_##N};                                                                       \
    N() : B(entity) {}                                                                                                 \
    static int getCount(Database* db = Db::m_current);                                                                 \
    static KdbResult getAll(KdbIter<N>& it, Database* db = Db::m_current);                                             \
    static KdbResult initIterator(KdbIter<N>& it, const KeyStructure& key, int nFields, Database* db = Db::m_current); \
    static KdbResult lookupMax(KeyStructure& key, int nFields, Database* db = Db::m_current);                          \
    static KdbResult lookupMax(KeyStructure& key, int nFields, InstanceHandle& h, Database* db = Db::m_current);       \
    static KdbResult lookupMin(KeyStructure& key, int nFields, Database* db = Db::m_current);                          \
    static KdbResult lookupMin(KeyStructure& key, int nFields, InstanceHandle& h, Database* db = Db::m_current);       \
    template <class... A>                                                                                              \
    static KdbResult lookup(KdbRef<N>& r, const A&... a) {                                                             \
      return kdbByPrimaryKey(false, r, entity, a...);                                                                  \
    }                                                                                                                  \
    template <class... A>                                                                                              \
    static KdbResult insert(KdbRef<N>& r, const A&... a) {                                                             \
      return kdbByPrimaryKey(true, r, entity, a...);                                                                   \
    }                                                                                                                  \
                                                                                                                       \
   protected:                                                                                                          \
    explicit N(const Entity& e) : B(e) {}                                                                              \
                                                                                                                       \
   public:
// Expands inside the class body that KDB_ENTITY leaves open. T is pasted onto KDB_ARG_ and
// KDB_RET_, so a new value type needs both macros. An attribute weight yields a_weight, weight(),
// set_weight(v), weight_is_null() and set_weight_null().
#define KDB_ATTR(E, a, T)                              \
  using kdbarg_##a = KDB_ARG_##T;                      \
  static constexpr Attribute a_##a{kdb_aid_##E##_##a}; \
  KDB_RET_##T a() const;                               \
  KdbResult set_##a(KDB_ARG_##T v);                    \
  bool a##_is_null() const;                            \
  KdbResult set_##a##_null();
// The forward declarations above let U be an entity declared later, or the entity itself. U shows
// in the getter's type alone: the setter takes any InstanceHandle, so its signature does not check
// the entity.
#define KDB_REF(E, a, U)                               \
  using kdbarg_##a = const InstanceHandle&;            \
  static constexpr Attribute a_##a{kdb_aid_##E##_##a}; \
  KdbRef<U> a() const;                                 \
  KdbResult set_##a(const InstanceHandle& v);          \
  bool a##_is_null() const;                            \
  KdbResult set_##a##_null();
#define KDB_SET(E, a, U)                               \
  static constexpr Attribute a_##a{kdb_aid_##E##_##a}; \
  KdbSet<U> a() const;
#define KDB_LIST(E, a, U)                              \
  static constexpr Attribute a_##a{kdb_aid_##E##_##a}; \
  KdbRefList<U> a() const;
// Unlike the fixed arrays, the variable ones can be null as a whole, hence the two extra members.
#define KDB_REFARRAY(E, a, U)                          \
  static constexpr Attribute a_##a{kdb_aid_##E##_##a}; \
  KdbRefVarArray<U> a() const;                         \
  bool a##_is_null() const;                            \
  KdbResult set_##a##_null();
// The length n is not part of the C++ type, so arrays of different lengths have the same type
// here.
#define KDB_REFFIXARRAY(E, a, U, n)                    \
  static constexpr Attribute a_##a{kdb_aid_##E##_##a}; \
  KdbRefFixedArray<U> a() const;
// Elements take their type from KDB_CT_ joined with T, a third macro that a value type needs once
// it is used in arrays.
#define KDB_ARRAY(E, a, T)                             \
  static constexpr Attribute a_##a{kdb_aid_##E##_##a}; \
  KdbVarArray<KDB_CT_##T> a() const;                   \
  bool a##_is_null() const;                            \
  KdbResult set_##a##_null();
#define KDB_FIXARRAY(E, a, T, n)                       \
  static constexpr Attribute a_##a{kdb_aid_##E##_##a}; \
  KdbFixedArray<KDB_CT_##T> a() const;
// No comma stands before the Database parameter, so KDB_PARAM_TC has to end each key field with
// one. These overloads stand beside the lookup and insert templates of KDB_ENTITY: when the
// arguments match the field types exactly the plain function is chosen, while an argument that
// needs a conversion can make the template the better match.
#define KDB_PKEY(E, s, ...)                                                                                 \
  static KdbResult lookup(KdbRef<E>& r, KDB_FE(KDB_PARAM_TC, E, __VA_ARGS__) Database* db = Db::m_current); \
  static KdbResult insert(KdbRef<E>& r, KDB_FE(KDB_PARAM_TC, E, __VA_ARGS__) Database* db = Db::m_current);
#define KDB_CAST(E, S) KdbRef<S> as##S() const;
// Closes the class opened by KDB_ENTITY, so an entity's attributes, primary key and casts must
// stand between the two.
#define KDB_END(E) \
  }                \
  ;
#include "platform/kdb/schema_nil.h"
#include KDB_SCHEMA_DEF
#include "platform/kdb/schema_undef.h"

// Key classes.
#define KDB_KEYCLASS_(E, s, ...)                         \
  class E##s : public KeyStructure {                     \
   public:                                               \
    static constexpr KeyDesc key{kdb_kid_##E##s};        \
    KDB_FE(KDB_KEYFIELD_, E, __VA_ARGS__)                \
    E##s() : KeyStructure(key) {}                        \
    explicit E##s(KDB_FE(KDB_PARAM_LC, E, __VA_ARGS__)); \
  };
// The three kinds produce the same class, so whether a key is primary, a further key or an index
// cannot be told from its C++ type.
#define KDB_PKEY(E, s, ...) KDB_KEYCLASS_(E, s, __VA_ARGS__)
#define KDB_KEY(E, s, ...) KDB_KEYCLASS_(E, s, __VA_ARGS__)
#define KDB_INDEX(E, s, ...) KDB_KEYCLASS_(E, s, __VA_ARGS__)
#include "platform/kdb/schema_nil.h"
#include KDB_SCHEMA_DEF
#include "platform/kdb/schema_undef.h"

#undef KDB_SCHEMA_DEF
#undef KDB_SCHEMA_PART
#undef KDB_SCHEMA_FROM_E
#undef KDB_SCHEMA_FROM_A
#undef KDB_SCHEMA_FROM_K
