// A beam frame with three section types whose cards are numbered apart from
// the beam library, orientation vectors, a shared eccentricity and a set:
// read into databases, checked there, and written back out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db/fa/lc/dbjob.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroupid.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fem/group/grouptestutil.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_frame_fixture.h"

#ifdef KDBINIT_EXE
namespace {

// What a FEM file says about one beam element, by element number.
struct Beam {
  std::vector<double> ends;        // coordinates of its two nodes
  std::string section;             // section card keyword
  std::vector<double> dimensions;  // the section card's leading dimensions
  std::vector<double> orientation;
  std::vector<double> offsets;  // start and end eccentricity vectors
};

// Dimensions that both directions keep as given (a pipe's wall thickness
// may be derived from its diameters).
size_t keptDimensions(const std::string& keyword) {
  if (keyword == "GIORH") return 6;
  if (keyword == "GBOX") return 5;
  return 2;
}

std::map<int, Beam> beamsOf(const std::vector<E2ECard>& cards) {
  std::map<int, std::vector<double>> xyz, univec, eccen;
  std::map<int, std::pair<std::string, std::vector<double>>> sections;
  std::map<int, std::vector<double>> elements;  // internal number -> card values
  std::map<int, std::vector<double>> references;
  for (const E2ECard& c : cards) {
    const std::vector<double>& v = c.values;
    if (v.empty()) continue;
    const int key = static_cast<int>(v[0]);
    if (c.keyword == "GCOORD") xyz[key] = {v[1], v[2], v[3]};
    if (c.keyword == "GUNIVEC") univec[key] = {v[1], v[2], v[3]};
    if (c.keyword == "GECCEN") eccen[key] = {v[1], v[2], v[3]};
    if (c.keyword == "GIORH" || c.keyword == "GBOX" || c.keyword == "GPIPE") {
      const size_t n = keptDimensions(c.keyword);
      sections[key] = {c.keyword, std::vector<double>(v.begin() + 1, v.begin() + 1 + static_cast<long>(n))};
    }
    if (c.keyword == "GELMNT1") elements[static_cast<int>(v[1])] = v;
    if (c.keyword == "GELREF1") references[key] = v;
  }
  std::map<int, Beam> out;
  for (const auto& [internal, e] : elements) {
    Beam b;
    for (int k : {4, 5}) {
      const std::vector<double>& p = xyz[static_cast<int>(e[static_cast<size_t>(k)])];
      b.ends.insert(b.ends.end(), p.begin(), p.end());
    }
    const std::vector<double>& r = references[internal];
    if (r.size() < 12) continue;
    const auto& section = sections[static_cast<int>(r[8])];
    b.section = section.first;
    b.dimensions = section.second;
    b.orientation = univec[static_cast<int>(r[11])];
    // Whole-element eccentricity number, or node-wise numbers after the card's twelve fields.
    const int option = static_cast<int>(r[10]);
    const int start = option == -1 ? static_cast<int>(r[12]) : option;
    const int end = option == -1 ? static_cast<int>(r[13]) : option;
    for (int number : {start, end}) {
      const std::vector<double> v = number > 0 ? eccen[number] : std::vector<double>{0, 0, 0};
      b.offsets.insert(b.offsets.end(), v.begin(), v.end());
    }
    out[static_cast<int>(e[0])] = b;
  }
  return out;
}

void expectSameBeam(const Beam& got, const Beam& want, int element) {
  auto near = [element](const std::vector<double>& a, const std::vector<double>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what << " of " << element;
    for (size_t i = 0; i < a.size(); ++i)
      EXPECT_NEAR(a[i], b[i], 1e-6 * std::max(1.0, std::fabs(b[i]))) << what << " of " << element << " [" << i << "]";
  };
  near(got.ends, want.ends, "nodes");
  EXPECT_EQ(got.section, want.section) << element;
  near(got.dimensions, want.dimensions, "section");
  near(got.orientation, want.orientation, "orientation");
  near(got.offsets, want.offsets, "offsets");
}

// The deck's sections are GEONO 11, 12 and 13; the library numbers them 1, 2 and 3.
TEST_F(E2EBeamFrame, ForwardOfTheReadDeckGivesTheFrameBack) {
  const RunResult& rev = frameRead();
  ASSERT_EQ(rev.status, 0) << rev.out;
  EXPECT_NE(rev.out.find(" GEONO[12] written to beam library entry: 2\n"), std::string::npos) << rev.out;
  ASSERT_TRUE(copyOfFrameRead("e2e_frame_fwd"));
  const RunResult fwd = forward(kFrameJob);
  ASSERT_EQ(fwd.status, 0) << fwd.out;

  const std::map<int, Beam> deck = beamsOf(e2eCards(e2eSlurp(deckPath())));
  const std::map<int, Beam> file = beamsOf(written());
  ASSERT_EQ(deck.size(), 4u);
  ASSERT_EQ(file.size(), 4u);
  for (const auto& [element, beam] : deck) {
    ASSERT_EQ(file.count(element), 1u) << element;
    expectSameBeam(file.at(element), beam, element);
  }
}

// Every kind of entity of the deck is in the database after the read.
TEST_F(E2EBeamFrame, TheDatabaseHoldsWhatTheDeckCarries) {
  ASSERT_TRUE(copyOfFrameRead("e2e_frame_db"));
  ASSERT_EQ(open(db_), 0);

  int count = 0;
  ASSERT_EQ(DbFCountNodes(&count), 0);
  EXPECT_EQ(count, 5);
  ASSERT_EQ(DbFCountElems(&count), 0);
  ASSERT_EQ(count, 4);
  const std::vector<int> elements = {201, 202, 203, 204};
  std::vector<int> nodes(2 * elements.size());
  ASSERT_EQ(DbFGetNodesForElems(4, 2, elements.data(), nodes.data()), 0);
  EXPECT_EQ(nodes, (std::vector<int>{1, 2, 2, 3, 3, 4, 4, 5}));

  // The material with its elastic constants and density.
  ASSERT_EQ(DbFGetAllMaterialNames(), 0);
  std::vector<int> materials;
  char name[256];
  int id = 0, category = 0, linearity = 0, directionality = 0, type = 0;
  while (DbFGetNextMaterialName(name, &id, &category, &linearity, &directionality, &type) == 0) materials.push_back(id);
  ASSERT_EQ(materials.size(), 1u);
  int words = 0;
  ASSERT_EQ(DbGetMaterialPropValueCount(materials[0], &words), 0);
  std::vector<int> props(static_cast<size_t>(words)), fields(props.size());
  std::vector<float> values(props.size());
  ASSERT_GT(words, 0);
  ASSERT_EQ(DbGetMaterialPropValue(materials[0], props.data(), fields.data(), values.data()), 0);
  std::map<int, float> byWord;
  for (size_t i = 0; i < props.size(); ++i) byWord[props[i]] = values[i];
  EXPECT_FLOAT_EQ(byWord[2], 2.1e11f);
  EXPECT_FLOAT_EQ(byWord[5], 0.3f);
  EXPECT_FLOAT_EQ(byWord[16], 7850.0f);

  // Each beam's region names its library section (word 39) and the material.
  std::vector<int> regions(elements.size());
  ASSERT_EQ(DbFGetElemPropRegions(4, elements.data(), regions.data()), 0);
  std::vector<int> sections;
  for (int region : regions) {
    int materialId = 0, dataType = 0, section = 0, cid = 0, nodeId = 0, fieldId = 0;
    float reals[3];
    char text[32];
    ASSERT_EQ(DbGetPropValue(region, 39, &materialId, &dataType, &section, reals, text, &cid, &nodeId, &fieldId), 0);
    sections.push_back(section);
    ASSERT_EQ(DbGetPropValue(region, 13, &materialId, &dataType, &section, reals, text, &cid, &nodeId, &fieldId), 0);
    EXPECT_EQ(materialId, materials[0]);
  }
  EXPECT_EQ(sections, (std::vector<int>{1, 1, 2, 3}));

  // The set, and the job.
  int group = 0;
  ASSERT_EQ(DbFGetGroupId("COLUMNS_1", &group), 0);
  EXPECT_EQ(grouptest::elemsOf(group), (std::vector<int>{201, 204}));
  EXPECT_EQ(grouptest::nodesOf(group), (std::vector<int>{1, 5}));
  EXPECT_EQ(DbGetIdGivenJobNameCode(32, kFrameJob, &id), 0);
}

// Read a second time into the same database, the frame is renumbered after
// the first and both come back, each with its sections and vectors.
TEST_F(E2EBeamFrame, ASecondReadIntoTheModelGivesBothFramesBack) {
  ASSERT_TRUE(copyOfFrameRead("e2e_frame_twice"));
  const RunResult again = reverse("again");
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("Renumbering elements from 205 up"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find(" GEONO[13] written to beam library entry: 6\n"), std::string::npos) << again.out;
  const RunResult fwd = forward("e2e_frame_twice_again");
  ASSERT_EQ(fwd.status, 0) << fwd.out;

  const std::map<int, Beam> deck = beamsOf(e2eCards(e2eSlurp(deckPath())));
  const std::map<int, Beam> file = beamsOf(written());
  ASSERT_EQ(file.size(), 8u);
  for (const auto& [element, beam] : deck)
    for (int copy : {element, element + 4}) {
      ASSERT_EQ(file.count(copy), 1u) << copy;
      expectSameBeam(file.at(copy), beam, copy);
    }
}

}  // namespace
#endif
