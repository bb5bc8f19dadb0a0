// Composite definitions by name and the constituents of composites by id.
#include "db/fa/mp/dbcomposite.h"

#include <string>
#include <vector>

#include "db/fa/mp/dbconstituent.h"
#include "db/fa/mp/dblaminate.h"
#include "db/fa/mp/dbmaterial.h"
#include "tests/db/fa/mp/materialtest.h"

namespace {

// Six committed materials shared by the tests: three plain ones as components and three of
// category 6 as composites. Tests reach them through id(), by position in the creation order.
class MatCompositeTest : public materialtest::MaterialDbTest {
 protected:
  void SetUp() override {
    MaterialDbTest::SetUp();
    // The order fixes the indexes used with id(): 0 fibre, 1 resin, 2 glass, 3 comp, 4 lam, 5 mix.
    // Inserting a name in the middle shifts the later ones and breaks the tests.
    for (const char* n : {"fibre", "resin", "glass", "comp", "lam", "mix"}) {
      int id = 0;
      // The first letter picks the category: c, l and m give 6, the rest 1. A new plain component
      // must therefore not start with one of these letters.
      ASSERT_EQ(DbFCreateMaterial(n, "", n[0] == 'c' || n[0] == 'l' || n[0] == 'm' ? 6 : 1, 1, 1, 0, &id), 0);
      ids_.push_back(id);
    }
    ASSERT_EQ(DbCommit(), 0);
  }
  int id(int k) const { return ids_[static_cast<std::size_t>(k)]; }
  // Builds the name array the mixture functions take: 32 characters per name, blank padded, with
  // no terminators. Name i starts at 32 * i, so the second of three begins at 32 and the buffer
  // holds 96. A name may have at most 32 characters, or it would run into the next slot.
  static std::vector<char> slots(std::vector<std::string> names) {
    std::vector<char> s(32 * names.size(), ' ');
    for (std::size_t i = 0; i < names.size(); ++i) names[i].copy(s.data() + 32 * i, names[i].size());
    return s;
  }
  std::vector<int> ids_;
};

TEST_F(MatCompositeTest, HalpinTsaiRoundTripAndOverwrite) {
  const float ratios[2] = {2, 3};
  float factors[9];
  for (int i = 0; i < 9; ++i) factors[i] = 0.5f * static_cast<float>(i);
  ASSERT_EQ(DbSetCompHalpinTsai("comp", 1, "fibre", "resin", 0.6f, 0.4f, 2, 1, ratios, factors), 0);
  // Changes one factor between the two writes, so that the values read back can only come from the
  // second.
  factors[8] = 99;
  ASSERT_EQ(DbSetCompHalpinTsai("comp", 3, "glass", "resin", 0.3f, 0.7f, 4, 0, ratios, factors), 0);
  // The 9 differs from both override values written (1, then 0), so the 0 expected later shows
  // that the output was really set.
  int iopt = 0, theory = 0, override = 9;
  char fibre[32], matrix[32];
  float vf = 0, vm = 0, r[2] = {}, f[9] = {};
  ASSERT_EQ(DbGetCompHalpinTsai("comp", &iopt, fibre, matrix, &vf, &vm, &theory, &override, r, f), 0);
  EXPECT_EQ(iopt, 3);
  EXPECT_STREQ(fibre, "glass");
  EXPECT_STREQ(matrix, "resin");
  EXPECT_FLOAT_EQ(vf, 0.3f);
  EXPECT_FLOAT_EQ(vm, 0.7f);
  EXPECT_EQ(theory, 4);
  EXPECT_EQ(override, 0);
  EXPECT_FLOAT_EQ(r[1], 3);
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(f[i], factors[i]) << i;
  int fid = -1, mid = -1;
  // The lookup by id answers the component ids of the second write: glass and resin, no longer
  // fibre.
  EXPECT_EQ(DbGetCompHalByIds(id(3), &fid, &mid), 0);
  EXPECT_EQ(fid, id(2));
  EXPECT_EQ(mid, id(1));
  // Not a Halpin-Tsai composite, or no material at all.
  for (int other : {id(0), 999}) {
    // Both outputs still hold the positive ids of the previous lookup, so a sum of 0 shows that
    // they were reset. The status is 0 even for the unknown id 999.
    EXPECT_EQ(DbGetCompHalByIds(other, &fid, &mid), 0);
    EXPECT_EQ(fid + mid, 0);
  }
  struct Case {
    const char* comp;
    const char* fibre;
    const char* matrix;
  };
  // Each row spoils exactly one of the three names, so each lookup is shown to fail by itself with
  // the same status.
  const Case missing[] = {{"nope", "fibre", "resin"}, {"comp", "nope", "resin"}, {"comp", "fibre", "nope"}};
  for (const Case& c : missing)
    EXPECT_EQ(DbSetCompHalpinTsai(c.comp, 1, c.fibre, c.matrix, 0, 0, 0, 0, ratios, factors), 13000120) << c.fibre;
  // The material "fibre" exists but has no Halpin-Tsai data; the reader by name reports this with
  // the same status as a missing material, where the lookup by ids answers 0.
  EXPECT_EQ(DbGetCompHalpinTsai("fibre", &iopt, fibre, matrix, &vf, &vm, &theory, &override, r, f), 13000120);
}

TEST_F(MatCompositeTest, ShortFibreReplacedAndKeptOnMissingComponent) {
  ASSERT_EQ(DbSetCompShortFiber("comp", "fibre", 2, 10, 1, 2, 3, 4, 5), 0);
  ASSERT_EQ(DbSetCompShortFiber("comp", "glass", 3, 20, 6, 7, 8, 9, 10), 0);
  // The unknown component must be noticed before the stored definition is given up: the reads
  // below still find glass with its values.
  EXPECT_EQ(DbSetCompShortFiber("comp", "nothing", 1, 1, 1, 1, 1, 1, 1), 13000120);
  char name[32] = "unchanged";
  int dims = 0, iters = 0;
  float v[5] = {};
  ASSERT_EQ(DbGetCompShortFiber("comp", name, &dims, &iters, &v[0], &v[1], &v[2], &v[3], &v[4]), 0);
  EXPECT_STREQ(name, "glass");
  EXPECT_EQ(dims, 3);
  EXPECT_EQ(iters, 20);
  // The second write passed 6 to 10 in argument order, so v[i] == 6 + i also catches two swapped
  // outputs.
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(v[i], 6.0f + static_cast<float>(i));
  int component = -1;
  EXPECT_EQ(DbGetCompSfcByIds(id(3), &component), 0);
  EXPECT_EQ(component, id(2));
  EXPECT_EQ(DbGetCompSfcByIds(id(0), &component), 0);
  EXPECT_EQ(component, 0);
  EXPECT_EQ(DbGetCompShortFiber("resin", name, &dims, &iters, &v[0], &v[1], &v[2], &v[3], &v[4]), 13000120);
}

TEST_F(MatCompositeTest, MixtureInSequenceOrderWithBlankPaddedNames) {
  // Resin appears twice, which lets the test tell the number of components (3) from the number of
  // distinct materials (2).
  const std::vector<char> names = slots({"resin", "fibre", "resin"});
  const float fractions[3] = {0.5f, 0.3f, 0.2f};
  const float orient[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_EQ(DbSetCompMixture("mix", 3, names.data(), fractions, orient), 0);
  // Room for three slots filled with 'x', while only two are asked for: the third slot must keep
  // its fill, which shows that the capacity is respected.
  std::vector<char> out(96, 'x');
  float f[3] = {-1, -1, -1}, o[9] = {};
  ASSERT_EQ(DbGetCompMixture("mix", 2, out.data(), f, o), 0);
  EXPECT_EQ(std::string(out.data(), 32), "resin" + std::string(27, ' '));
  EXPECT_EQ(std::string(out.data() + 32, 32), "fibre" + std::string(27, ' '));
  EXPECT_EQ(out[64], 'x');
  EXPECT_FLOAT_EQ(f[0], 0.5f);
  EXPECT_FLOAT_EQ(f[1], 0.3f);
  EXPECT_FLOAT_EQ(f[2], -1);
  // Orientations come three per component, so index 5 is the last value of the second component.
  EXPECT_FLOAT_EQ(o[5], 6);
  int count = 0;
  EXPECT_EQ(DbFCountMixComponents(id(5), &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(DbFGetMixComponentsForMerge(id(5), &count), 0);
  EXPECT_EQ(count, 2);
  int unique[3] = {-1, -1, -1};
  EXPECT_EQ(DbGetUniqueMixComponentsByIds(id(5), 3, unique), 0);
  // Distinct ids come in ascending order, not in mixture order: resin leads the mixture, yet
  // fibre, created earlier, is first here. The entry left over is set to 0.
  EXPECT_EQ(unique[0], id(0));
  EXPECT_EQ(unique[1], id(1));
  EXPECT_EQ(unique[2], 0);

  // The names read back are accepted as they are; a missing name stops the
  // replacement with the components before it stored.
  ASSERT_EQ(DbSetCompMixture("mix", 2, out.data(), fractions, orient), 0);
  const std::vector<char> bad = slots({"glass", "nothing", "resin"});
  // Glass is stored, "nothing" fails and resin is never reached, hence the count of 1 below. The
  // two components of the earlier mixture are gone as well, so a failed replacement does not
  // restore the old one.
  EXPECT_EQ(DbSetCompMixture("mix", 3, bad.data(), fractions, orient), 13000120);
  EXPECT_EQ(DbFCountMixComponents(id(5), &count), 0);
  EXPECT_EQ(count, 1);
  // No components at all.
  EXPECT_EQ(DbGetCompMixture("comp", 2, out.data(), f, o), 13000086);
  EXPECT_EQ(DbFCountMixComponents(id(3), &count), 0);
  EXPECT_EQ(count, 0);
  // Counting answers 0 with status 0 for an unknown material too; only the reader by name tells a
  // missing material (13000120) from one without components (13000086).
  EXPECT_EQ(DbFCountMixComponents(999, &count), 0);
  EXPECT_EQ(DbGetCompMixture("nothing", 2, out.data(), f, o), 13000120);
}

TEST_F(MatCompositeTest, LaminateConstituentsAndLayers) {
  // Layers of glass, fibre, glass.
  const int components[3] = {id(2), id(0), id(2)};
  const float thick[3] = {0.1f, 0.2f, 0.3f};
  const float orient[3] = {0, 45, 90};
  const int plies[3] = {11, 12, 13};
  ASSERT_EQ(DbSetCompLamByIdEx(id(4), 3, components, thick, orient, 0, 0, 0, plies), 0);
  int count = 0;
  EXPECT_EQ(DbFGetLaminateLayersForMerge(id(4), &count), 0);
  // Three layers but two materials, since glass is used twice.
  EXPECT_EQ(count, 2);
  int unique[3] = {-1, -1, -1};
  EXPECT_EQ(DbGetUniqueLamPliesByIds(id(4), 3, unique), 0);
  // Ascending by id again: fibre comes before glass although glass is the first layer.
  EXPECT_EQ(unique[0], id(0));
  EXPECT_EQ(unique[1], id(2));
  EXPECT_EQ(unique[2], 0);
  // With room for one id the call still succeeds and gives the lowest.
  int one[1] = {-1};
  EXPECT_EQ(DbGetUniqueLamPliesByIds(id(4), 1, one), 0);
  EXPECT_EQ(one[0], id(0));

  struct Case {
    bool byPly;
    std::vector<int> keys;
    std::vector<float> thick;
  };
  // Results follow the order of the keys, not of the layers. By ply, key 13 is the third layer
  // (0.3), 11 the first (0.1), and 5 matches none, so that entry keeps its -1.
  const Case cases[] = {
      {false, {1, 9, 2}, {0.1f, -1, 0.2f}},  // layer 9 missing: index 1 unchanged
      {true, {13, 11, 5}, {0.3f, 0.1f, -1}},
  };
  for (const Case& c : cases) {
    // The -1 fill marks entries the reader did not touch; a key without a layer is skipped without
    // an error status.
    std::vector<float> t(3, -1.0f), o(3, -1.0f);
    const int st = c.byPly ? DbGetCompLayersByPly("lam", 3, c.keys.data(), t.data(), o.data())
                           : DbGetCompLayers("lam", 3, c.keys.data(), t.data(), o.data());
    EXPECT_EQ(st, 0);
    for (int i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(t[static_cast<std::size_t>(i)], c.thick[static_cast<std::size_t>(i)]) << i;
  }
  float t = 0, o = 0;
  const int key = 1;
  EXPECT_EQ(DbGetCompLayers("nothing", 1, &key, &t, &o), 13000120);
  EXPECT_EQ(DbGetCompLayers("lam", 0, &key, &t, &o), 0);
}

}  // namespace
