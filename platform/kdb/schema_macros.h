// Helper macros of the schema X-macro expansion.
#pragma once

#include <cstdint>

// C++ types of the scalar type tokens.
#define KDB_CT_I8 std::int8_t
#define KDB_CT_U8 std::uint8_t
#define KDB_CT_I16 std::int16_t
#define KDB_CT_U16 std::uint16_t
#define KDB_CT_I32 std::int32_t
#define KDB_CT_U32 std::uint32_t
#define KDB_CT_I64 std::int64_t
#define KDB_CT_F32 float
#define KDB_CT_F64 double
#define KDB_CT_STR KdbString
#define KDB_CT_LOG KdbLogical

// Getter return types.
#define KDB_RET_I8 std::int8_t
#define KDB_RET_U8 std::uint8_t
#define KDB_RET_I16 std::int16_t
#define KDB_RET_U16 std::uint16_t
#define KDB_RET_I32 std::int32_t
#define KDB_RET_U32 std::uint32_t
#define KDB_RET_I64 std::int64_t
#define KDB_RET_F32 float
#define KDB_RET_F64 double
#define KDB_RET_STR KdbString
#define KDB_RET_LOG KdbLogical

// Setter and key-field parameter types.
#define KDB_ARG_I8 std::int8_t
#define KDB_ARG_U8 std::uint8_t
#define KDB_ARG_I16 std::int16_t
#define KDB_ARG_U16 std::uint16_t
#define KDB_ARG_I32 std::int32_t
#define KDB_ARG_U32 std::uint32_t
#define KDB_ARG_I64 std::int64_t
#define KDB_ARG_F32 float
#define KDB_ARG_F64 double
#define KDB_ARG_STR const char*
#define KDB_ARG_LOG KdbLogical

// Setter family of the type tokens (kdbSetInt / kdbSetReal / kdbSetStr).
#define KDB_FAM_I8 Int
#define KDB_FAM_U8 Int
#define KDB_FAM_I16 Int
#define KDB_FAM_U16 Int
#define KDB_FAM_I32 Int
#define KDB_FAM_U32 Int
#define KDB_FAM_I64 Int
#define KDB_FAM_F32 Real
#define KDB_FAM_F64 Real
#define KDB_FAM_STR Str
#define KDB_FAM_LOG Int

// Operands of ## are not expanded before pasting, so the paste sits in a second macro.
// KDB_CAT(KDB_FE_, KDB_NARG(a, b)) first turns the count into 2 and then forms KDB_FE_2; calling
// KDB_CAT_ directly would glue the unexpanded name KDB_NARG instead.
#define KDB_CAT_(a, b) a##b
#define KDB_CAT(a, b) KDB_CAT_(a, b)

// Comma before every item but the first.
#define KDB_COMMA_0
#define KDB_COMMA_1 ,
#define KDB_COMMA_2 ,
#define KDB_COMMA_3 ,
#define KDB_COMMA_4 ,
#define KDB_COMMA_5 ,
#define KDB_COMMA_6 ,
#define KDB_COMMA_7 ,
#define KDB_COMMA_8 ,
#define KDB_COMMA_9 ,
#define KDB_COMMA_10 ,
#define KDB_COMMA_11 ,
#define KDB_COMMA_12 ,
#define KDB_COMMA_13 ,
#define KDB_COMMA_14 ,
#define KDB_COMMA_15 ,

// KDB_FE(m, c, x0, x1, ...) expands m(c, 0, x0) m(c, 1, x1) ... (at most 16 items).
#define KDB_NARG(...) KDB_NARG_(__VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
#define KDB_NARG_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, n, ...) n
// c is handed unchanged to each call of m, so one fixed argument such as the entity reaches all
// the items.
#define KDB_FE(m, c, ...) KDB_CAT(KDB_FE_, KDB_NARG(__VA_ARGS__))(m, c, __VA_ARGS__)
#define KDB_FE_1(m, c, x0) m(c, 0, x0)
// Each step expands the one below it before its own item, which keeps the items in order. Raising
// the limit of 16 takes a new step here, longer lists in KDB_NARG and KDB_NARG_, and another
// KDB_COMMA_ entry.
#define KDB_FE_2(m, c, x0, x1) KDB_FE_1(m, c, x0) m(c, 1, x1)
#define KDB_FE_3(m, c, x0, x1, x2) KDB_FE_2(m, c, x0, x1) m(c, 2, x2)
#define KDB_FE_4(m, c, x0, x1, x2, x3) KDB_FE_3(m, c, x0, x1, x2) m(c, 3, x3)
#define KDB_FE_5(m, c, x0, x1, x2, x3, x4) KDB_FE_4(m, c, x0, x1, x2, x3) m(c, 4, x4)
#define KDB_FE_6(m, c, x0, x1, x2, x3, x4, x5) KDB_FE_5(m, c, x0, x1, x2, x3, x4) m(c, 5, x5)
#define KDB_FE_7(m, c, x0, x1, x2, x3, x4, x5, x6) KDB_FE_6(m, c, x0, x1, x2, x3, x4, x5) m(c, 6, x6)
#define KDB_FE_8(m, c, x0, x1, x2, x3, x4, x5, x6, x7) KDB_FE_7(m, c, x0, x1, x2, x3, x4, x5, x6) m(c, 7, x7)
#define KDB_FE_9(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8) KDB_FE_8(m, c, x0, x1, x2, x3, x4, x5, x6, x7) m(c, 8, x8)
#define KDB_FE_10(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9) \
  KDB_FE_9(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8) m(c, 9, x9)
#define KDB_FE_11(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10) \
  KDB_FE_10(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9) m(c, 10, x10)
#define KDB_FE_12(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11) \
  KDB_FE_11(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10) m(c, 11, x11)
#define KDB_FE_13(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12) \
  KDB_FE_12(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11) m(c, 12, x12)
#define KDB_FE_14(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13) \
  KDB_FE_13(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12) m(c, 13, x13)
#define KDB_FE_15(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13, x14) \
  KDB_FE_14(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13) m(c, 14, x14)
#define KDB_FE_16(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13, x14, x15) \
  KDB_FE_15(m, c, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13, x14) m(c, 15, x15)

// Key field parameters: with a trailing comma (static lookup/insert) or comma separated (key classes).
#define KDB_PARAM_TC(E, i, f) E::kdbarg_##f p_##f,
// The index must arrive as a plain decimal from 0 to 15, since it is pasted into the macro name.
// For fields x and y this gives E::kdbarg_x p_x , E::kdbarg_y p_y with no comma at either end.
#define KDB_PARAM_LC(E, i, f) KDB_COMMA_##i E::kdbarg_##f p_##f
// Key field descriptor of a key class.
#define KDB_KEYFIELD_(E, i, f) static constexpr Attribute a_##f = E::a_##f;
// Sets key field i from parameter p_f.
#define KDB_KEYSET_(E, i, f) setAny(i, p_##f);
// Needs an object named k in scope where it is expanded.
#define KDB_KEYSETK_(E, i, f) k.setAny(i, p_##f);
