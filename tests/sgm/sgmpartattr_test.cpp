// CAD part attributes on a received cylinder of radius 5 and height 10:
// transmit names and part names through entities' owners, tag values,
// conversion factors, layers, handles, the transmit round trip of the
// attributes and the part-tag lookup by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadlink.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmparttag.h"
#include "sgm/sgmps.h"
#include "utilities/memory/mem.h"

namespace {

// Checks names, tags, factors, layers and handles stored as attributes on a solid, using a
// cylinder received afresh for every test. SetUp starts the modeller, resets the caches and takes
// the body, one face, an edge of that face and its surface; TearDown stops the modeller. Tests
// find or create a definition with attdef, hang an empty attribute on an entity with attach, fill
// its fields, then ask the SgmPs functions what they make of it. Lookups are remembered per owning
// body, so some tests reset a cache between changing an attribute and asking again.
class SgmPartAttr : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SgmPsStartModeller(), 0);
    SgmPsResetCaches();
    body_ = receive(std::string(KRV_TEST_DATA_DIR) + "/sgm/cylinder.xmt_txt");
    ASSERT_GT(body_, 0);
    int n = 0;
    int* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body_, &n, &faces), 0);
    // The tag is copied out before the array goes back to the kernel's allocator; the edge array
    // below is handled the same way. The edge is asked from this face, so both lead to the same
    // owner.
    face_ = faces[0];
    PK_MEMORY_free(faces);
    int* edges = nullptr;
    ASSERT_EQ(PK_FACE_ask_edges(face_, &n, &edges), 0);
    edge_ = edges[0];
    PK_MEMORY_free(edges);
    ASSERT_EQ(PK_FACE_ask_surf(face_, &surf_), 0);
  }
  void TearDown() override { EXPECT_EQ(SgmPsStopModeller(), 0); }
  // Returns the body's tag, or 0 when the receive fails or does not give exactly one part; callers
  // test for a tag above 0.
  static int receive(const std::string& key) {
    int n = 0;
    int* parts = nullptr;
    if (PK_PART_receive(key.c_str(), &n, &parts) != 0 || n != 1) return 0;
    const int body = parts[0];
    PK_MEMORY_free(parts);
    return body;
  }
  // Finds the definition by name and creates it only when the find leaves d at 0. The field types
  // therefore matter only on creation: an existing definition is returned whatever types are
  // passed.
  static int attdef(const char* name, std::vector<int> types) {
    int d = 0;
    EXPECT_EQ(PK_ATTDEF_find(name, &d), 0);
    if (!d) {
      EXPECT_EQ(PK_ATTDEF_create(name, static_cast<int>(types.size()), types.data(), &d), 0);
    }
    return d;
  }
  static int attach(int entity, int def) {
    int a = 0;
    EXPECT_EQ(PK_ATTRIB_create_empty(entity, def, &a), 0);
    return a;
  }
  // Copies the integers of field 0 into a vector before freeing the kernel's array. A missing
  // definition, a missing attribute and a failed read all give an empty vector, so callers can't
  // tell them apart.
  static std::vector<int> tagValues(int entity) {
    int d = 0, a = 0, n = 0;
    int* v = nullptr;
    if (PK_ATTDEF_find(SGM_ATT_TAG, &d) != 0 || !d) return {};
    if (PK_ENTITY_ask_first_attrib(entity, d, &a) != 0 || !a) return {};
    if (PK_ATTRIB_ask_ints(a, 0, &n, &v) != 0) return {};
    std::vector<int> out(v, v + n);
    PK_MEMORY_free(v);
    return out;
  }
  static int identifier(int entity) {
    int id = 0;
    EXPECT_EQ(PK_ENTITY_ask_identifier(entity, &id), 0);
    return id;
  }
  int body_ = 0, face_ = 0, edge_ = 0, surf_ = 0;
};

TEST_F(SgmPartAttr, PartNamesComeFromTheOwnersTransmitName) {
  char name[512];
  // Starts at a value no lookup would give, so the 0 expected below proves that the failing call
  // writes the part as well as the name.
  int part = -5;
  EXPECT_EQ(SgmPsGetPartXmtName(face_, name, &part), -1);
  EXPECT_STREQ(name, "NO_PART");
  EXPECT_EQ(part, 0);
  // Without a transmit name set, this lookup still yields a name for the received body, where
  // SgmPsGetPartXmtName has just failed. An entity of 0 is refused.
  ASSERT_EQ(SgmDbGetCadPartName(body_, name), 0);
  EXPECT_STREQ(name, "kwelo_0731_trimbon_0125");
  EXPECT_EQ(SgmDbGetCadPartName(0, name), -1);

  SgmPsSetXmtName(body_, "wing");
  // No cache reset stands between the failed lookup above and this one, so a failure must not be
  // remembered for the owner.
  ASSERT_EQ(SgmPsGetPartXmtName(face_, name, &part), 0);
  EXPECT_STREQ(name, "wing");
  EXPECT_EQ(part, body_);
  // Geometry finds its part too, and the cache answers for the same owner.
  ASSERT_EQ(SgmPsGetPartXmtName(surf_, name, &part), 0);
  EXPECT_STREQ(name, "wing");
  ASSERT_EQ(SgmPsGetPartName(edge_, name), 0);
  EXPECT_STREQ(name, "wing");
  ASSERT_EQ(SgmDbGetCadPartName(body_, name), 0);
  EXPECT_STREQ(name, "wing");
  int instance = 0;
  ASSERT_EQ(SgmPsGetInstance(face_, &instance), 0);
  EXPECT_EQ(instance, body_);
  // A renamed part is found by its new name once the caches are reset.
  SgmPsSetXmtName(body_, "flap");
  SgmPsResetCaches();
  ASSERT_EQ(SgmDbGetCadPartName(body_, name), 0);
  EXPECT_STREQ(name, "flap");
}

TEST_F(SgmPartAttr, UnigraphicsPartInformationNamesAndDatesThePart) {
  // Field 0 holds the part name, field 1 the history and field 2 the unit, which this test leaves
  // unset.
  const int ug = attdef(SGM_ATT_UG_PART, {SK_FIELD_STRING, SK_FIELD_STRING, SK_FIELD_INT});
  const int a = attach(body_, ug);
  ASSERT_EQ(PK_ATTRIB_set_string(a, 0, "wingpart"), 0);
  ASSERT_EQ(PK_ATTRIB_set_string(a, 1, "rev A"), 0);
  char name[512], history[512];
  ASSERT_EQ(SgmPsGetPartName(face_, name), 0);
  EXPECT_STREQ(name, "wingpart");
  // Length 5 leaves room for four characters and the terminator: "wingpart" becomes "wing", and
  // "rev A" loses its A but keeps the blank.
  ASSERT_EQ(SgmPsGetPartInformation(body_, 5, name, history), 0);
  EXPECT_STREQ(name, "wing");  // cut to length - 1
  EXPECT_STREQ(history, "rev ");
  ASSERT_EQ(SgmPsSetPartHistory(body_, "rev B"), 0);
  ASSERT_EQ(SgmPsGetPartInformation(body_, 512, name, history), 0);
  EXPECT_STREQ(history, "rev B");
  // Without part information: the transmit name and "NO_HISTORY"; without
  // either, "NO_PART".
  ASSERT_EQ(SgmPsGetPartInformation(face_, 512, name, history), 0);
  // The body still carries its part information here, but the call was given the face.
  // SgmPsGetPartInformation doesn't climb to the owner, unlike SgmPsGetPartName, which found
  // "wingpart" through the same face.
  EXPECT_STREQ(name, "NO_PART");
  EXPECT_STREQ(history, "NO_HISTORY");
  // The transmit name differs from "wingpart", so the answer after the deletion shows which source
  // it came from.
  SgmPsSetXmtName(body_, "wing");
  int n = 0;
  ASSERT_EQ(PK_ENTITY_delete_attribs(body_, ug, &n), 0);
  ASSERT_EQ(SgmPsGetPartInformation(body_, 512, name, history), 0);
  EXPECT_STREQ(name, "wing");
  EXPECT_STREQ(history, "NO_HISTORY");
}

TEST_F(SgmPartAttr, TagValuesAreAddedOnceAndOldOnesGo) {
  const int old = attdef(SGM_ATT_OLD_TAG, {SK_FIELD_INT});
  const int oldAttrib = attach(face_, old);
  const int three = 3;
  // The old value 3 must vanish with its attribute and not be carried into the new list, which is
  // expected to hold just 5 and 7 in the order they were added.
  ASSERT_EQ(PK_ATTRIB_set_ints(oldAttrib, 0, 1, &three), 0);
  ASSERT_EQ(SgmPsAddEntityTagAttr(face_, 5), 0);
  ASSERT_EQ(SgmPsAddEntityTagAttr(face_, 7), 0);
  ASSERT_EQ(SgmPsAddEntityTagAttr(face_, 5), 0);
  EXPECT_EQ(tagValues(face_), (std::vector<int>{5, 7}));
  // Set to -1 so that the 0 below is the kernel's own answer for "no such attribute", not a
  // leftover.
  int a = -1;
  ASSERT_EQ(PK_ENTITY_ask_first_attrib(face_, old, &a), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(SgmPsAddEntityTagAttr(999999, 5), SK_ERR_BAD_TAG);
}

TEST_F(SgmPartAttr, ConversionFactorsByPriority) {
  double f = 0;
  // On failure the factor is still written, as a neutral 1.0.
  EXPECT_EQ(SgmPsGetConvFactor(face_, &f), -1);
  EXPECT_EQ(f, 1.0);
  SgmPsSetConvFactor(body_, 25.4);
  SgmPsSetConvFactor(body_, 2.0);  // appended: the first counts
  SgmPsResetPairCache();
  ASSERT_EQ(SgmPsGetConvFactor(face_, &f), 0);
  EXPECT_EQ(f, 25.4);
  // Unigraphics part information overrides: unit 1 is inches.
  const int ug = attdef(SGM_ATT_UG_PART, {SK_FIELD_STRING, SK_FIELD_STRING, SK_FIELD_INT});
  const int a = attach(body_, ug);
  const int unit = 1;
  // The unit goes into field 2. The 25.4 set earlier stays on the body, so the later results show
  // one source overriding the other, not replacing it.
  ASSERT_EQ(PK_ATTRIB_set_ints(a, 2, 1, &unit), 0);
  // The edge has not been asked before, but it shares the body with the face, whose lookup filled
  // the cache. The new unit is therefore not seen until the reset.
  ASSERT_EQ(SgmPsGetConvFactor(edge_, &f), 0);
  EXPECT_EQ(f, 25.4);  // the cache for the owner answers
  SgmPsResetPairCache();
  ASSERT_EQ(SgmPsGetConvFactor(edge_, &f), 0);
  EXPECT_EQ(f, SGM_INCH_FACTOR);
  const int mm = 2;
  ASSERT_EQ(PK_ATTRIB_set_ints(a, 2, 1, &mm), 0);
  SgmPsResetPairCache();
  ASSERT_EQ(SgmPsGetConvFactor(edge_, &f), 0);
  EXPECT_EQ(f, 1000.0);
}

TEST_F(SgmPartAttr, LayersFromTheLinkOrTheLayerAttribute) {
  int layer = 0;
  EXPECT_EQ(SgmPsGetEntityLayer(face_, &layer), 1);
  // Status 1 with layer -1 means that no layer was found; it is not an error code from the kernel.
  EXPECT_EQ(layer, -1);
  const int def = attdef(SGM_ATT_LAYER, {SK_FIELD_INT});
  const int a = attach(face_, def);
  // The value 1023 in the layer attribute counts as no layer, so the status stays 1, while 7 is
  // taken as it is.
  const int none = 1023, seven = 7;
  ASSERT_EQ(PK_ATTRIB_set_ints(a, 0, 1, &none), 0);
  EXPECT_EQ(SgmPsGetEntityLayer(face_, &layer), 1);
  ASSERT_EQ(PK_ATTRIB_set_ints(a, 0, 1, &seven), 0);
  ASSERT_EQ(SgmPsGetEntityLayer(face_, &layer), 0);
  EXPECT_EQ(layer, 7);
  const int link = attdef(SGM_ATT_UG_LINK, {SK_FIELD_INT});
  const int l = attach(face_, link);
  // The third link value is the layer. The result 9, not 7, shows that the link goes before the
  // layer attribute still on the face.
  const int values[3] = {11, 2, 9};
  ASSERT_EQ(PK_ATTRIB_set_ints(l, 0, 3, values), 0);
  ASSERT_EQ(SgmPsGetEntityLayer(face_, &layer), 0);
  EXPECT_EQ(layer, 9);
}

TEST_F(SgmPartAttr, HandlesOfEntities) {
  char text[300];
  ASSERT_EQ(SgmPsEntityHandle(body_, sizeof text, text), 0);
  EXPECT_STREQ(text, "0");
  ASSERT_EQ(SgmPsEntityHandle(face_, sizeof text, text), 0);
  // A face without link values is named through its body: the body's own handle after UGH (0 while
  // it has no link), the face's identifier, then its class, 5004. An edge ends in 5002 instead.
  EXPECT_EQ(std::string(text), "UGH0.PSNId" + std::to_string(identifier(face_)) + ".T5004");
  const int link = attdef(SGM_ATT_UG_LINK, {SK_FIELD_INT});
  const int onBody = attach(body_, link);
  const int seventeen = 17;
  ASSERT_EQ(PK_ATTRIB_set_ints(onBody, 0, 1, &seventeen), 0);
  ASSERT_EQ(SgmPsEntityHandle(face_, sizeof text, text), 0);
  EXPECT_EQ(std::string(text), "UGH17.PSNId" + std::to_string(identifier(face_)) + ".T5004");
  const int onFace = attach(face_, link);
  // The first link value alone makes the handle; the 3 after it doesn't appear.
  const int values[2] = {42, 3};
  ASSERT_EQ(PK_ATTRIB_set_ints(onFace, 0, 2, values), 0);
  ASSERT_EQ(SgmPsEntityHandle(face_, sizeof text, text), 0);
  EXPECT_STREQ(text, "42");

  // Model handles: the part half, then the handle half by class.
  SgmPsSetXmtName(body_, "wing");
  SgmPsResetCaches();
  // "4 wing" is 6 characters and the blanks bring the part half to 130, so the handle half starts
  // at index 130.
  const std::string half = "4 wing" + std::string(124, ' ');
  int kind = -1;
  ASSERT_EQ(SgmPsComposeModelHandle(face_, sizeof text, text, &kind), 0);
  EXPECT_EQ(std::string(text), half + "42");  // a solid body: the plain number
  EXPECT_EQ(kind, 3);
  // A body with link values takes its number; without them, two blanks.
  ASSERT_EQ(SgmPsComposeModelHandle(body_, sizeof text, text, &kind), 0);
  EXPECT_EQ(std::string(text), half + "17");
  EXPECT_EQ(kind, 0);
  int deleted = 0;
  ASSERT_EQ(PK_ENTITY_delete_attribs(body_, link, &deleted), 0);
  ASSERT_EQ(SgmPsComposeModelHandle(body_, sizeof text, text, &kind), 0);
  EXPECT_EQ(std::string(text), half + "  ");
  // The link is attached again because the edge has none of its own and takes the 17 after UGH
  // from the body.
  ASSERT_EQ(PK_ATTRIB_set_ints(attach(body_, link), 0, 1, &seventeen), 0);
  ASSERT_EQ(SgmPsComposeModelHandle(edge_, sizeof text, text, &kind), 0);
  EXPECT_EQ(std::string(text), half + "UGH17.PSNId" + std::to_string(identifier(edge_)) + ".T5002");
  ASSERT_EQ(SgmPsComposeModelHandle(edge_, 10, text, &kind), 0);
  EXPECT_EQ(std::string(text), "4 wing   ");  // cut at length - 1
}

TEST_F(SgmPartAttr, UnigraphicsLinksComposeAndParse) {
  char link[300], name[300], text[300];
  // Directory and extension are dropped from the path, leaving "wing" as the part field.
  ASSERT_EQ(SgmPsComposeUgLink("/models/v2/wing.xmt_txt", "face", 12, link), 0);
  EXPECT_STREQ(link, "UG:wing:face:12");
  int number = 0;
  ASSERT_EQ(SgmPsParseUgLink(link, name, text, &number), 0);
  EXPECT_STREQ(name, "wing");
  EXPECT_STREQ(text, "face");
  EXPECT_EQ(number, 12);
  EXPECT_EQ(SgmPsParseUgLink("PS:wing:face:12", name, text, &number), SGM_STS_NOT_UG_LINK);
  // On success the caller owns the returned copy and must free it with MEM_FREE under the same
  // application id, as done at the end.
  char* copy = nullptr;
  EXPECT_EQ(SgmPsGetAttributeString(body_, SGM_ATT_XMT_NAME, &copy), -1);
  SgmPsSetXmtName(body_, "wing");
  ASSERT_EQ(SgmPsGetAttributeString(body_, SGM_ATT_XMT_NAME, &copy), 0);
  EXPECT_STREQ(copy, "wing");
  MEM_FREE(MEM_APPL_ASMDB, copy);
}

TEST_F(SgmPartAttr, AttributesTravelWithTheTransmittedPart) {
  SgmPsSetXmtName(body_, "wing");
  ASSERT_EQ(SgmPsAddEntityTagAttr(face_, 5), 0);
  ASSERT_EQ(SgmPsAddEntityTagAttr(face_, 6), 0);
  ASSERT_EQ(SgmPsAddEntityTagAttr(edge_, 8), 0);
  const std::string dir = ::testing::TempDir() + "sgmpartattr";
  std::filesystem::create_directories(dir);
  ASSERT_EQ(PK_PART_transmit(1, &body_, (dir + "/wing").c_str()), 0);
  // The part was transmitted under a key without an extension, but the file is received with
  // ".xmt_txt" added.
  const int again = receive(dir + "/wing.xmt_txt");
  ASSERT_GT(again, 0);
  char name[512];
  SgmPsResetCaches();
  ASSERT_EQ(SgmDbGetCadPartName(again, name), 0);
  EXPECT_STREQ(name, "wing");
  int n = 0;
  int* faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(again, &n, &faces), 0);
  // The received faces have new tags, so the marked one can't be looked up directly. All faces are
  // searched and exactly one must carry 5 and 6; the edge's 8 must not turn up on a face.
  int tagged = 0;
  for (int i = 0; i < n; ++i) {
    const std::vector<int> v = tagValues(faces[i]);
    if (!v.empty()) {
      EXPECT_EQ(v, (std::vector<int>{5, 6}));
      ++tagged;
    }
  }
  PK_MEMORY_free(faces);
  EXPECT_EQ(tagged, 1);
  std::filesystem::remove_all(dir);
}

TEST_F(SgmPartAttr, PartTagsAreFoundByNameNewestLoadedFirst) {
  const int second = receive(std::string(KRV_TEST_DATA_DIR) + "/sgm/cylinder.xmt_txt");
  const int third = receive(std::string(KRV_TEST_DATA_DIR) + "/sgm/cylinder.xmt_txt");
  ASSERT_GT(third, 0);
  SgmPsSetXmtName(body_, "wing");
  SgmPsSetXmtName(second, "wing");
  SgmPsSetXmtName(third, "flap");
  // Clears the part-tag list first, so that entries left by earlier tests can't answer the
  // lookups.
  EdsPsPartTagReset();
  ASSERT_EQ(EdsPsPartTagAddCommitted(body_), 1);
  ASSERT_EQ(EdsPsPartTagAddLoaded(second), 0);
  ASSERT_EQ(EdsPsPartTagAddLoaded(third), 0);
  int32_t tag = 0;
  // Both body_ and second are called "wing"; the loaded one wins over the committed one.
  ASSERT_EQ(EdsPsPartTagFindByName("wing", &tag), 1);
  EXPECT_EQ(tag, second);
  ASSERT_EQ(EdsPsPartTagFindByName("flap", &tag), 1);
  EXPECT_EQ(tag, third);
  // Dropping the loaded entries uncovers the committed part of the same name.
  EdsPsPartTagForgetLoaded();
  ASSERT_EQ(EdsPsPartTagFindByName("wing", &tag), 1);
  EXPECT_EQ(tag, body_);
  EXPECT_EQ(EdsPsPartTagFindByName("rudder", &tag), 0);
  // The tag held body_ from the lookup before, so a miss must clear it.
  EXPECT_EQ(tag, 0);
  int32_t part = 0;
  ASSERT_EQ(EdsPsEntityInPart(face_, &part), 1);
  EXPECT_EQ(part, body_);
  EdsPsPartTagReset();
}

}  // namespace
