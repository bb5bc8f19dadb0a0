// The kernel's value shims and by-reference entries give what the routine
// behind each gives on the same input, and the conventions at their edges:
// strings come back blank-filled.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bindings/kernel/kernelref.h"
#include "db/fem/coord/dbframevec.h"
#include "fem/femcubicform.h"
#include "fem/shapefnname.h"
#include "geom/math/hermite.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "pref/env/env_pref.h"
#include "results/DataRegister/drprincipal.h"
#include "sgm/sgmstatus.h"
#include "sm/interface/smvalue.h"
#include "utilities/sys/applist.h"

namespace kernelreftest {

// A call's status followed by its outputs, as floats.
using Outcome = std::vector<float>;

// Compares the kernel's value shims and by-reference entries with the routines behind them or with
// values worked by hand. Each table row holds two callables that build their own inputs and return
// an Outcome, and one test walks the table and compares the pairs. The preference and pick-list
// tests stand apart because they work through state outside the test: stored preferences, which
// are deleted at the end, and an installed service table, which is withdrawn.
struct Row {
  const char* name;
  std::function<Outcome()> forwarder;
  std::function<Outcome()> routine;
};

// Puts the status first and appends the outputs in the order given, so with(0, {{1, 2}, {3}}) is
// 0, 1, 2, 3. Both sides of a row must list their outputs in the same order.
Outcome with(int status, std::initializer_list<std::vector<float>> outs) {
  Outcome o{static_cast<float>(status)};
  for (const auto& v : outs) o.insert(o.end(), v.begin(), v.end());
  return o;
}

// Widens integers so that they fit in an Outcome; a float holds integers exactly up to 2^24.
std::vector<float> ints(const int* v, int n) { return std::vector<float>(v, v + n); }

const float kStart[6] = {0, 1, 2, 3, 4, 5}, kEnd[6] = {2, -1, 7, 3, 0, 1};
// Two components of four values each, which is why the row using it passes n = 2.
const float kFourPoint[8] = {0, 1, 4, 9, 1, -1, 2, 0};
// The order is xx, yy, zz, xy, then the two remaining shears, both zero.
const float kTensor[6] = {3, 1, 0, 1, 0, 0};

const Row kRows[] = {
    {"HermiteLineFromPoints",
     [] {
       // Four Hermite values for each of six components.
       std::vector<float> c(24);
       const int status = HermiteLineFromPoints(kStart, kEnd, c.data(), 6);
       return with(status, {c});
     },
     [] {
       std::vector<float> c(24);
       const int n = 6;
       HERMITE_LINE_FROM_POINTS(kStart, kEnd, c.data(), &n);
       return with(0, {c});
     }},
    {"HermiteCubicEval",
     [] {
       std::vector<float> c(24), v(6);
       const int n = 6;
       // The cubic is built by the by-reference routine, so only the evaluation goes through the
       // shim under test.
       HERMITE_LINE_FROM_POINTS(kStart, kEnd, c.data(), &n);
       const int status = HermiteCubicEval(c.data(), 0.25f, 6, v.data());
       return with(status, {v});
     },
     [] {
       // A straight line at t = 1/4 is three quarters start, one quarter end.
       std::vector<float> v(6);
       // The first component gives 0.75 * 0 + 0.25 * 2 = 0.5, the third 0.75 * 2 + 0.25 * 7 =
       // 3.25.
       for (int i = 0; i < 6; ++i) v[i] = 0.75f * kStart[i] + 0.25f * kEnd[i];
       return with(0, {v});
     }},
    {"HermiteCubicReverse",
     [] {
       // The reversal works in place, so each side starts from its own copy.
       std::vector<float> c = {1, 2, 3, 4, 5, 6, 7, 8};
       const int status = HermiteCubicReverse(c.data(), 2);
       return with(status, {c});
     },
     [] {
       std::vector<float> c = {1, 2, 3, 4, 5, 6, 7, 8};
       const int n = 2;
       HERMITE_CUBIC_REVERSE(c.data(), &n);
       return with(0, {c});
     }},
    {"PwcSegmentEndpoints",
     [] {
       std::vector<float> seg(24), s(6), e(6);
       // The values repeat every seven entries, which does not line up with the twelve floats of a
       // segment. Both sides must use the same fill.
       for (int i = 0; i < 24; ++i) seg[i] = static_cast<float>(i * i % 7);
       const int status = PwcSegmentEndpoints(2, seg.data(), s.data(), e.data());
       return with(status, {s, e});
     },
     [] {
       std::vector<float> seg(24), s(6), e(6);
       for (int i = 0; i < 24; ++i) seg[i] = static_cast<float>(i * i % 7);
       const int n = 2;
       PWC_SEGMENT_ENDPOINTS(&n, seg.data(), s.data(), e.data());
       return with(0, {s, e});
     }},
    {"FemShapeBicubicCoeffs four-point to algebraic",
     [] {
       std::vector<float> out(8);
       // The 9 is a marker: the status output is compared as well as the return value.
       int st = 9;
       const int r = FemShapeBicubicCoeffs(kFourPoint, 5, 2, out.data(), &st);
       return with(r, {out, {static_cast<float>(st)}});
     },
     [] {
       std::vector<float> out(8);
       int st = 9;
       const int kase = 5, n = 2;
       // This entry returns a status of its own, so it is compared instead of the fixed 0 used in
       // other rows.
       const int r = FEM_SHAPE_BICUBIC_COEFFS(kFourPoint, &kase, &n, out.data(), &st);
       return with(r, {out, {static_cast<float>(st)}});
     }},
    {"FemShapeCubicCoeffs bad case",
     [] {
       // The sevens must survive: a refused case writes none of the 16 outputs.
       std::vector<float> out(16, 7.0f), in(16, 1.0f);
       int st = 9;
       const int r = FemShapeCubicCoeffs(in.data(), 13, 1, out.data(), &st);
       return with(r, {out, {static_cast<float>(st)}});
     },
     [] {
       std::vector<float> out(16, 7.0f);
       // The expected outcome is built by hand, with the refusal code both as return value and as
       // status output.
       return with(FEM_CUBIC_STS_BAD_CASE, {out, {static_cast<float>(FEM_CUBIC_STS_BAD_CASE)}});
     }},
    {"RES_SHAPE_FN_INTERPOLATE_2D",
     [] {
       ShapeFnTable table = {};
       int n = 0;
       // The name goes in with a trailing blank counted in its length, while the routine's side
       // passes a plain terminated string. Both must find the same table.
       RES_SHAPE_FN_TABLE_FOR_ELEMENT("QUAD4 ", 6, &n, table);
       const float xi[3] = {0.1f, 0.5f, 0.9f}, eta[3] = {0.2f, 0.5f, 0.3f}, nodal[4] = {1, 2, 5, -1};
       std::vector<float> out(3);
       const int m = 3;
       // n is the node count that came with the table and m the number of points; nodal needs n
       // values, and xi, eta and out need m.
       const int status = RES_SHAPE_FN_INTERPOLATE_2D(&n, &m, table, xi, eta, nodal, out.data());
       return with(status, {out});
     },
     [] {
       ShapeFnTable table = {};
       int n = 0;
       ShapeFnTableForElement("QUAD4", &n, table);
       const float xi[3] = {0.1f, 0.5f, 0.9f}, eta[3] = {0.2f, 0.5f, 0.3f}, nodal[4] = {1, 2, 5, -1};
       std::vector<float> out(3);
       ShapeFnInterpolate2D(n, 3, table, xi, eta, nodal, out.data());
       return with(0, {out});
     }},
    {"RES_SHAPE_FN_INTERPOLATE_1D and 3D",
     [] {
       ShapeFnTable bar = {}, hex = {};
       int nb = 0, nh = 0;
       RES_SHAPE_FN_TABLE_FOR_ELEMENT("BAR2", 4, &nb, bar);
       RES_SHAPE_FN_TABLE_FOR_ELEMENT("HEX8", 4, &nh, hex);
       // One array serves as all three coordinates, so the hex points lie on its diagonal. The bar
       // reads only the first two nodal values. At 0.5 the bar gives (1 + 3) / 2 = 2 and the hex
       // (1 + 3 + 8) / 8 = 1.5.
       const float t[2] = {0.25f, 0.5f}, nodal[8] = {1, 3, 0, 0, 0, 0, 0, 8};
       std::vector<float> out(4);
       const int m = 2;
       RES_SHAPE_FN_INTERPOLATE_1D(&nb, &m, bar, t, nodal, out.data());
       // The bar's two results fill the first half of out, so the hex writes from the third entry.
       RES_SHAPE_FN_INTERPOLATE_3D(&nh, &m, hex, t, t, t, nodal, out.data() + 2);
       return with(0, {out});
     },
     [] {
       ShapeFnTable bar = {}, hex = {};
       int nb = 0, nh = 0;
       ShapeFnTableForElement("BAR2", &nb, bar);
       ShapeFnTableForElement("HEX8", &nh, hex);
       const float t[2] = {0.25f, 0.5f}, nodal[8] = {1, 3, 0, 0, 0, 0, 0, 8};
       std::vector<float> out(4);
       ShapeFnInterpolate1D(nb, 2, bar, t, nodal, out.data());
       ShapeFnInterpolate3D(nh, 2, hex, t, t, t, nodal, out.data() + 2);
       return with(0, {out});
     }},
    {"RES_PRINCIPAL_2D",
     [] {
       std::vector<float> v(3), d(9);
       // The in-plane values are the mean (3 + 1) / 2 = 2 plus and minus the radius sqrt(1 * 1 + 1
       // * 1), about 3.414 and 0.586, listed before the uncoupled zz. The directions are left out
       // of the outcome, since the sign of an eigenvector is arbitrary.
       const int status = RES_PRINCIPAL_2D(kTensor, v.data(), d.data());
       return with(status, {v});
     },
     [] {
       // xx = 3, yy = 1, xy = 1: 2 +- sqrt(2); zz = 0.
       return with(0, {{2 + std::sqrt(2.0f), 2 - std::sqrt(2.0f), 0}});
     }},
    {"lbc_elem_dim_for_target",
     [] {
       // Curve, surface and element targets with sub-code 2.
       const int kinds[3] = {8, 16, 1024};
       int out[3] = {-1, -1, -1};
       // The shim takes one target and writes one dimension, hence a call for each kind.
       for (int k = 0; k < 3; ++k) lbc_elem_dim_for_target(kinds[k], 2, &out[k]);
       return with(0, {ints(out, 3)});
     },
     [] {
       const int kinds[3] = {8, 16, 1024};
       int out[3] = {-1, -1, -1};
       for (int k = 0; k < 3; ++k) {
         const int sub = 2;
         LBC_ELEM_DIM_FOR_TARGET(&kinds[k], &sub, &out[k]);
       }
       return with(0, {ints(out, 3)});
     }},
    {"lbc_face_edge_type_codes",
     [] {
       const int types[4] = {1, 2, 3, 4};
       int codes[4] = {};
       const int status = lbc_face_edge_type_codes(4, types, codes);
       return with(status, {ints(codes, 4)});
     },
     [] {
       const int types[4] = {1, 2, 3, 4}, n = 4;
       int codes[4] = {};
       LBC_FACE_EDGE_TYPE_CODES(&n, types, codes);
       return with(0, {ints(codes, 4)});
     }},
    {"lbc_target_type_code",
     [] {
       int count = 0, kinds[8] = {}, subCounts[8] = {}, subCodes[64] = {}, dim = 0, fem = 0;
       // The 8 is the length of the target name. The sub-counts and sub-codes need room in the
       // call but are not part of the compared outcome.
       const int st = lbc_target_type_code("FEM_NODE", 8, &count, kinds, subCounts, subCodes, &dim, &fem);
       return with(st, {{static_cast<float>(count), static_cast<float>(dim), static_cast<float>(fem)}, ints(kinds, 8)});
     },
     [] {
       int count = 0, kinds[8] = {}, subCounts[8] = {}, subCodes[64] = {}, dim = 0, fem = 0;
       const int len = 8;
       const int st = LBC_TARGET_TYPE_CODE("FEM_NODE", &len, &count, kinds, subCounts, subCodes, &dim, &fem);
       return with(st, {{static_cast<float>(count), static_cast<float>(dim), static_cast<float>(fem)}, ints(kinds, 8)});
     }},
    {"lbc_vec_local_to_global in frame 0",
     [] {
       // Two vectors of three components, transformed in place; in frame 0 they must come back
       // unchanged.
       std::vector<float> v = {1, 2, 3, 4, 5, 6};
       const float xyz[6] = {};
       const int status = lbc_vec_local_to_global(0, 2, xyz, v.data());
       return with(status, {v});
     },
     [] {
       return with(0, {{1, 2, 3, 4, 5, 6}});
     }},
    {"DB_FIELD_HOOK",
     [] {
       const int a = 1, b = 42, c = 3, d = 4;
       // The result is the second argument's value; four different inputs show which one is
       // returned.
       const int status = DB_FIELD_HOOK(&a, &b, &c, &d);
       return with(status, {});
     },
     [] { return with(42, {}); }},
    {"SGM_GET_BLOB_CHUNK_SIZE", [] { return with(SGM_GET_BLOB_CHUNK_SIZE(), {}); },
     [] { return with(SgmGetBlobChunkSize(), {}); }},
};

TEST(KernelRef, EachForwarderGivesWhatItsRoutineGives) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    const Outcome got = r.forwarder(), want = r.routine();
    // The sizes must agree before want is indexed, so this check is fatal and ends the whole walk
    // at the first mismatch.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << i;
  }
}

TEST(KernelRef, PreferencesByReference) {
  // Stored with two trailing blanks and read back without them, which shows that the blanks are
  // not part of the key. The temporary vector lives until the end of the full expression, so its
  // pointer holds for the call.
  EXPECT_EQ(ENV_PREF_SET_INT("krv_test_int  ", 14, std::vector<int>{17}.data()), 0);
  int i = 0;
  EXPECT_EQ(ENV_PREF_GET_INT("krv_test_int", 12, &i), 0);
  EXPECT_EQ(i, 17);
  const float r = 2.5f;
  EXPECT_EQ(ENV_PREF_SET_REAL("krv_test_real", 13, &r), 0);
  float got = 0;
  // The reverse case: the blank is on the reading side.
  EXPECT_EQ(ENV_PREF_GET_REAL("krv_test_real ", 14, &got), 0);
  EXPECT_EQ(got, 2.5f);
  const int yes = 1;
  EXPECT_EQ(ENV_PREF_SET_LOGICAL("krv_test_flag", 13, &yes), 0);
  int flag = 0;
  EXPECT_EQ(ENV_PREF_GET_LOGICAL("krv_test_flag", 13, &flag), 0);
  EXPECT_EQ(flag, 1);
  // The value is ten characters and three blanks, 13 in all.
  EXPECT_EQ(ENV_PREF_SET_STRING("krv_test_text", 13, "abcdefghij   ", 13), 0);
  char out[12];
  EXPECT_EQ(ENV_PREF_GET_STRING("krv_test_text", 13, out, 12), 0);
  // Ten characters and two blanks fill the 12, with no terminator.
  EXPECT_EQ(std::string(out, 12), "abcdefghij  ");
  char exact[10];
  // A buffer of exactly the text's length is enough, as no room is needed for a terminator.
  EXPECT_EQ(ENV_PREF_GET_STRING("krv_test_text", 13, exact, 10), 0);
  EXPECT_EQ(std::string(exact, 10), "abcdefghij");
  // A longer value than the output: the store's refusal, and blanks.
  char small[4] = {'x', 'x', 'x', 'x'};
  // The text is refused, not cut, and the x marks show that the buffer is blanked even so.
  EXPECT_NE(ENV_PREF_GET_STRING("krv_test_text", 13, small, 4), 0);
  EXPECT_EQ(std::string(small, 4), "    ");
  // A type mismatch passes the store's status back unchanged.
  float notReal = 0;
  EXPECT_EQ(ENV_PREF_GET_REAL("krv_test_int", 12, &notReal), EnvPrefGetReal("krv_test_int", &notReal));
  // The preferences outlive the test's own variables, so they are removed by name.
  for (const char* n : {"krv_test_int", "krv_test_real", "krv_test_flag", "krv_test_text"}) EnvPrefDelete(n);
}

}  // namespace kernelreftest

namespace kernelreftest {

// Stands in for the list service: joins the keyword and the ids with single blanks. It returns the
// full text length even if the buffer is null or too small, so a caller can learn the room it
// needs.
int kernelRefIdsText(const char* keyword, int count, const int* ids, int room, char* buffer) {
  std::string text = keyword;
  for (int i = 0; i < count; ++i) text += " " + std::to_string(ids[i]);
  if (buffer && room > 0) {
    // room counts the terminator. "Node 3 9" has eight characters: room 9 takes it whole, room 8
    // keeps seven and the terminator.
    const size_t n = text.size() < static_cast<size_t>(room) ? text.size() : static_cast<size_t>(room) - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(text.size());
}

TEST(KernelRef, IdsAsPickListTextIntoAScriptStringByReference) {
  // Only the last of the nine entries is filled, the one this test relies on.
  const AppListServices services = {nullptr, nullptr, nullptr, nullptr,         nullptr,
                                    nullptr, nullptr, nullptr, kernelRefIdsText};
  AppSetListServices(&services);
  const int ids[] = {3, 9}, two = 2;
  SmValue text;
  SmSymbInit(&text);
  // The variable is made a virtual string before storage for its one element is allocated, so the
  // entry gets a string that is ready to be written.
  text.dataType = SM_TYPE_STRING;
  text.flags = SM_FLAG_VIRTUAL_STRING;
  SmVirtStrAllocate(&text, 1);
  // The keyword's two trailing blanks are dropped, since the expected text has a single blank
  // before the 3.
  EXPECT_EQ(APP_IDS_TO_PICKLIST_VAR("Node  ", 6, &two, ids, &text), 0);
  int maxLen = 0, elements = 0;
  char* p = nullptr;
  SmSymbGetStrPtr(&text, 0, &maxLen, &elements, &p);
  ASSERT_NE(p, nullptr);
  // Read before the free below, which ends the life of the string's storage.
  EXPECT_STREQ(p, "Node 3 9");
  SmVirtStrFree(&text, 1);
  // An integer variable is refused and keeps its value.
  SmValue number;
  SmSymbInit(&number);
  number.dataType = SM_TYPE_INTEGER;
  number.value.i = 41;
  EXPECT_EQ(APP_IDS_TO_PICKLIST_VAR("Node", 4, &two, ids, &number), 20001);
  EXPECT_EQ(number.value.i, 41);
  // Withdraws the table while the local struct behind it is still alive.
  AppSetListServices(nullptr);
}

}  // namespace kernelreftest
