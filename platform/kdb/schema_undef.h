// Undefines the schema X-macros after a pass (no include guard).
#undef KDB_ENTITY
#undef KDB_ATTR
#undef KDB_REF
#undef KDB_SET
#undef KDB_LIST
#undef KDB_REFARRAY
#undef KDB_REFFIXARRAY
#undef KDB_ARRAY
#undef KDB_FIXARRAY
#undef KDB_PKEY
#undef KDB_KEY
#undef KDB_INDEX
#undef KDB_CAST
#undef KDB_NEED
#undef KDB_END
