// Defines the schema X-macros not defined by the including pass as empty (no include guard).
#ifndef KDB_ENTITY
#define KDB_ENTITY(N, B)
#endif
#ifndef KDB_ATTR
// A pass has to define the macros it wants before including this header; the #ifndef guards keep
// those, and the rest of the schema lines expand to nothing.
#define KDB_ATTR(E, a, T)
#endif
#ifndef KDB_REF
#define KDB_REF(E, a, U)
#endif
#ifndef KDB_SET
#define KDB_SET(E, a, U)
#endif
#ifndef KDB_LIST
#define KDB_LIST(E, a, U)
#endif
#ifndef KDB_REFARRAY
#define KDB_REFARRAY(E, a, U)
#endif
#ifndef KDB_REFFIXARRAY
#define KDB_REFFIXARRAY(E, a, U, n)
#endif
#ifndef KDB_ARRAY
#define KDB_ARRAY(E, a, T)
#endif
#ifndef KDB_FIXARRAY
#define KDB_FIXARRAY(E, a, T, n)
#endif
#ifndef KDB_PKEY
// The key field names are variadic, so a key with any number of fields vanishes alike.
#define KDB_PKEY(E, s, ...)
#endif
#ifndef KDB_KEY
#define KDB_KEY(E, s, ...)
#endif
#ifndef KDB_INDEX
#define KDB_INDEX(E, s, ...)
#endif
#ifndef KDB_CAST
#define KDB_CAST(E, S)
#endif
#ifndef KDB_NEED
#define KDB_NEED(E, a)
#endif
#ifndef KDB_END
#define KDB_END(E)
#endif
