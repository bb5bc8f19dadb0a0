// The p-element direct-results source over a registered results file whose
// grid values a test plug-in serves from formulas: the resolution handed to
// the file, the grid values laid out per element shape, the location check,
// the server statuses with their messages, and the standard-deviation clamp
// against values worked by hand.
#include "results/DataRegister/drdirectpelem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "db/fem/elem/dbelem.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbextfile.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drpelem.h"
#include "results/DataRegister/drplain.h"
#include "results/DataRegister/drregutil.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/draserverconn.h"
#include "results/DirectAccess/dratransport.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"
#include "results/util/rdmattr.h"
#include "results/util/reslayer.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/results/DataRegister/drresultsmodel.h"
#include "utilities/message/message.h"

namespace {

// Native ids of the file.
constexpr int kPeCase = 7, kPeScalar = 80, kPeVector = 81, kPeImag = 82, kPeLayer = 3;

// Grid count of element id at resolution r as the file holds it: elements 1
// and 2 are quadrilaterals (r x r grids), element 3 a triangle.
int peGrids(int id, int r) {
  // A resolution outside 2 to 10 counts as 3, so a request at resolution 0 is still answered with
  // 9 or 6 grids instead of none.
  if (r < 2 || r > 10) r = 3;
  // At resolution 3 this gives 9 grids for a quadrilateral and 6 for the triangle, at 10 it gives
  // 100 and 55.
  return id == 3 ? r * (r + 1) / 2 : r * r;
}
// Component j of grid g of element id; the imaginary part is offset by 0.5.
float peValue(int id, int g, int j, bool imaginary) {
  // Each value shows where it came from: element 2, grid 3, component 0 is 2030. At most 100 grids
  // add at most 990, so the ranges of two elements don't meet, and floats hold these numbers
  // exactly, which lets the tests compare whole vectors with EXPECT_EQ.
  return 1000.0f * id + 10.0f * g + static_cast<float>(j) + (imaginary ? 0.5f : 0.0f);
}

// What the plug-in was asked and how it shall answer. The tests set failWith and withValues before
// a read, and look at the other fields after it.
struct PeLog {
  std::vector<int> opaqueCodes;
  std::vector<int> resolutions;
  int reads = 0;
  int failWith = 0;
  std::vector<int> withValues = {1, 2, 3};
};
// The plug-in's callbacks are plain functions without an argument for the test's own state, so
// they share this global. SetUp replaces it with a fresh log for each test.
PeLog gPe;

void peConnect(const char*, const DraJobParams*, int* handle, int* status) {
  *handle = 1;
  *status = 0;
}
int peRelease(int) { return 0; }

// Every code is logged, but only 10004 has its data read, as an int holding the grid resolution.
// peList sizes its answer by the last one logged.
int peOpaque(int, int code, void* data, void*) {
  gPe.opaqueCodes.push_back(code);
  if (code == 10004) gPe.resolutions.push_back(*static_cast<int*>(data));
  return 0;
}

// The grid values of the requested elements that have them, element after
// element, at the last resolution handed over.
int peList(int, DraListRequest* r) {
  // Counted before the failure check, so a read that fails counts too.
  ++gPe.reads;
  // A forced failure returns before the request is touched: no ids, counts or values are written.
  if (gPe.failWith) return gPe.failWith;
  // Requests must carry the file's native ids, which proves the pairings made in SetUp. Layer 0 is
  // accepted beside the paired layer.
  if (r->resultCaseId != kPeCase || (r->layerId != kPeLayer && r->layerId != 0)) return 9;
  const int c = r->resultTypeId == kPeVector ? 3 : 1;
  const bool imaginary = r->resultTypeId == kPeImag;
  // Falls back to 3 when no resolution was handed over.
  const int res = gPe.resolutions.empty() ? 3 : gPe.resolutions.back();
  // Keeps the order of the request, not that of withValues. It is gathered first because the loop
  // below overwrites entityIds from the front.
  std::vector<int> have;
  for (int i = 0; i < r->entityCount; ++i)
    if (std::count(gPe.withValues.begin(), gPe.withValues.end(), r->entityIds[i])) have.push_back(r->entityIds[i]);
  // Counts grids across all elements, so values are packed without gaps. With elements 1 and 3 at
  // resolution 10, element 3 starts at set 100, which for vectors is value 300.
  int set = 0;
  for (size_t i = 0; i < have.size(); ++i) {
    r->entityIds[i] = have[i];
    for (int g = 0; g < peGrids(have[i], res); ++g, ++set)
      for (int j = 0; j < c; ++j) r->values[c * set + j] = peValue(have[i], g, j, imaginary);
  }
  // The counts shrink to what was delivered. Elements 1, 2 and 3 at resolution 3 give entityCount
  // 3 and setCount 24.
  r->entityCount = static_cast<int>(have.size());
  r->setCount = set;
  return 0;
}

std::vector<int> gPeMessages;
std::string gPeLastText;
// Stands in for the form that shows messages: it records the code and the text, with a null text
// kept as an empty string, and returns 0.
int peForm(int code, int, const char*, const char* text, int, const int*, int) {
  gPeMessages.push_back(code);
  gPeLastText = text ? text : "";
  return 0;
}

// Builds a model of two quadrilaterals and a triangle, registers a file served by the plug-in
// above and pairs the database ids with the file's native ids. A test then makes a source for a
// location, reads through it and compares with expected().
class DrDirectPElem : public drresults::DirectFileSession {
 protected:
  void SetUp() override {
    DirectFileSession::SetUp();
    // The log, the pending clamp and the connection record outlive a test, so they are reset here
    // before anything can read them.
    gPe = PeLog{};
    gPeMessages.clear();
    previousForm_ = UiSetFormHook(peForm);
    RDMUtlClearPendingClamp();
    DraServerConnectionRecord() = DraServerConnectionWords{};
    // Topology 3 has to exist before element 3 is created with it below.
    ASSERT_EQ(DbFCreateElemTopology(3, "TRI3", 2, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    // Nodes come before the elements that refer to them, and the index is validated once both are
    // in place.
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    elem(1, 4, {1, 2, 5, 4});
    elem(2, 4, {2, 3, 6, 5});
    elem(3, 3, {5, 6, 9});
    ASSERT_EQ(FEMIndexValidate(), 0);
    writeResultsFile("drdirectpelem", "xdb");
    DraPlugin p;
    // The same analysis code, 5, is given to RegisterResultsFile below, so the plug-in must be
    // installed before the file is registered.
    p.analysisCode = 5;
    p.connect = peConnect;
    p.listResults = peList;
    p.release = peRelease;
    p.opaqueData = peOpaque;
    DraInstallPlugin(p);
    fileId_ = drresults::RegisterResultsFile(file_, 5, "plate");
    // An ASSERT inside elem() only leaves elem(), so its failure has to be checked here to stop
    // the setup.
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(fileSubCase());
    const int scalar = type("Stress", "VonMises", 1, 1), vector = type("Displacement", "Translation", 2, 1);
    // Both carry the same names and differ only in form. The association below makes imag the
    // second type of real, which is where conjugate values are read from.
    const int real = type("Velocity", "Magnitude", 1, 3), imag = type("Velocity", "Magnitude", 1, 2);
    ASSERT_EQ(DbFAssocResTypes(1, &real, &imag), 0);
    for (int t : {scalar, real, imag}) {
      ASSERT_EQ(DbCreateResInfo(rc_, t, layer_, 0, 11, 0), 0);
      ASSERT_EQ(SumResInfoInsert(t, rc_, 11), 0);
    }
    ASSERT_EQ(DbCreateResInfo(rc_, vector, layer_, 0, 13, 0), 0);
    ASSERT_EQ(SumResInfoInsert(vector, rc_, 13), 0);
    drresults::PairInStore(DRA_KIND_RESULT_CASE, rc_, fileId_, kPeCase);
    drresults::PairInStore(DRA_KIND_RESULT_TYPE, scalar, fileId_, kPeScalar);
    drresults::PairInStore(DRA_KIND_RESULT_TYPE, vector, fileId_, kPeVector);
    // The real part shares the native scalar id, so its values come without the 0.5 offset that
    // only kPeImag brings.
    drresults::PairInStore(DRA_KIND_RESULT_TYPE, real, fileId_, kPeScalar);
    drresults::PairInStore(DRA_KIND_RESULT_TYPE, imag, fileId_, kPeImag);
    drresults::PairInStore(DRA_KIND_LAYER_POSITION, layer_, fileId_, kPeLayer);
    char name[256] = {};
    ASSERT_EQ(DraGetDataTransport(fileId_, name, 256, &transport_), 0);
    ASSERT_NE(transport_, nullptr);
    elems_.reset(ElemEntityListNew());
    elems_->SetAll();
  }
  // Undoes what a test changed outside the fixture: the message hook, the p-element location set
  // by make() and a clamp that no read used up. The entity list goes before the base class takes
  // the model down.
  void TearDown() override {
    elems_.reset();
    UiSetFormHook(previousForm_);
    DrDataRegisterSetPElementLocation(13);
    RDMUtlClearPendingClamp();
    DirectFileSession::TearDown();
  }
  static void elem(int id, int topology, std::vector<int> nodes) {
    int tops = topology, zero = 0, conflict = 0, ids = id;
    ASSERT_EQ(DbFCreateElems(1, static_cast<int>(nodes.size()), &tops, &zero, &zero, nodes.data(), -1, &ids, &conflict),
              0);
  }
  static int type(const char* primary, const char* secondary, int dataType, int form) {
    return drresults::ResultType(primary, secondary, dataType, form);
  }
  // A source made while the current p-element location is `location`.
  std::unique_ptr<DrDraStvPElemDataSource> make(int location, const char* primary, const char* secondary) {
    // The location must be set before the constructor runs, because the source takes its
    // dataLocation from it.
    DrDataRegisterSetPElementLocation(location);
    // Starting from -1 shows that the constructor really wrote a status of 0.
    int st = -1;
    auto s = std::make_unique<DrDraStvPElemDataSource>("LC1", title_.c_str(), primary, secondary, layerName_.c_str(),
                                                       file_.c_str(), transport_, &st);
    // EXPECT is used because an ASSERT can't stand in a function that returns a value.
    EXPECT_EQ(st, 0);
    return s;
  }
  // The grid values of the elements in index order, as the layout should
  // give them at resolution r with c components.
  static std::vector<float> expected(const std::vector<int>& ids, int r, int c, bool imaginary) {
    std::vector<int> sorted = ids;
    // The source delivers elements by their position in the index, which need not follow the ids
    // or the order the test lists them in.
    std::sort(sorted.begin(), sorted.end(),
              [](int a, int b) { return FEMIndexElemPosition(a) < FEMIndexElemPosition(b); });
    std::vector<float> v;
    for (int id : sorted)
      for (int g = 0; g < peGrids(id, r); ++g)
        for (int j = 0; j < c; ++j) v.push_back(peValue(id, g, j, imaginary));
    return v;
  }
  UiFormHook previousForm_ = nullptr;
  DataTransport* transport_ = nullptr;
  std::unique_ptr<FEMEntityList> elems_;
};

TEST(DrDirectPElemResolution, GridResolutionOfLocations) {
  // The locations with a grid resolution here lie 2 above it: 4 gives 2, 5 gives 3 and 12 gives
  // 10. The others, 13 among them, give 0.
  const int cases[][2] = {{4, 2}, {5, 3}, {12, 10}, {0, 0}, {1, 0}, {3, 0}, {13, 0}, {-1, 0}, {14, 0}};
  for (const auto& c : cases) EXPECT_EQ(DrPElemLocationResolution(c[0]), c[1]) << c[0];
}

// Quadrilaterals (9 grids at resolution 3) beside a triangle (6 grids): the
// values of each element follow its own grid count.
TEST_F(DrDirectPElem, GridValuesOfMixedShapesAtTheLocationsResolution) {
  const int ids[3] = {1, 2, 3}, res[3] = {3, 3, 3};
  // ids + 1 leaves out element 1, so one quadrilateral and the triangle remain. The sum is 9 + 6 =
  // 15, while the capacity allows the larger 9 for both, 18.
  EXPECT_EQ(DrPElemGridSum(2, res, ids + 1), 15);
  EXPECT_EQ(DrPElemGridCapacity(2, res, ids + 1), 18);
  auto source = make(5, "Stress", "VonMises");
  EXPECT_EQ(source->dataLocation, 5);
  EXPECT_EQ(source->dataType, 0);
  DrSourceData out;
  ASSERT_EQ(source->GetData(elems_.get(), &out), 0);
  // The resolution is handed over exactly once for the read, as 3 for location 5.
  EXPECT_EQ(gPe.opaqueCodes, std::vector<int>{10004});
  EXPECT_EQ(gPe.resolutions, std::vector<int>{3});
  ASSERT_EQ(out.count, 3);
  EXPECT_EQ(out.location, 5);
  EXPECT_EQ(out.dataType, 0);
  EXPECT_EQ(out.valueCount, 24);
  EXPECT_EQ(out.values, expected({1, 2, 3}, 3, 1, false));
  EXPECT_TRUE(out.systems.empty());
  ASSERT_EQ(out.patterns.size(), 3u);
  // Offsets run on by each element's own grid count, so an element of 6 grids moves the next one
  // by 6, not by 9.
  int offset = 0;
  for (int i = 0; i < 3; ++i) {
    const int id = FEMIndexGet()->elemIds[static_cast<size_t>(i)];
    EXPECT_EQ(out.offsets[static_cast<size_t>(i)], offset);
    EXPECT_EQ(out.patterns[static_cast<size_t>(i)]->GetGridCount(), peGrids(id, 3));
    EXPECT_EQ(out.patterns[static_cast<size_t>(i)]->kind, DR_PELEM_KIND);
    offset += peGrids(id, 3);
  }
  EXPECT_TRUE(gPeMessages.empty());
}

// Location 12 reads the grids at resolution 10; vectors take the global
// system; an element without values is left out.
TEST_F(DrDirectPElem, VectorsAtTheFinestGridInTheGlobalSystem) {
  // Listed out of order on purpose of no effect: the plug-in answers in the order of the request,
  // and the result still follows the index.
  gPe.withValues = {3, 1};
  auto source = make(12, "Displacement", "Translation");
  DrSourceData out;
  ASSERT_EQ(source->GetData(elems_.get(), &out), 0);
  EXPECT_EQ(gPe.resolutions, std::vector<int>{10});
  ASSERT_EQ(out.count, 2);
  EXPECT_FALSE(out.entities->IsSet(FEMIndexElemPosition(2)));
  // 100 grids of the quadrilateral and 55 of the triangle, three components each, make 465 values.
  EXPECT_EQ(out.valueCount, (100 + 55) * 3);
  EXPECT_EQ(out.values, expected({1, 3}, 10, 3, false));
  ASSERT_EQ(out.systems.size(), 2u);
  for (DrCoordSystem* s : out.systems) EXPECT_EQ(s, DrGetCoordSystem(0, 0));
}

TEST_F(DrDirectPElem, SecondValuesComeFromTheSecondResultType) {
  auto source = make(4, "Velocity", "Magnitude");
  ASSERT_NE(source->secondResultTypeId, 0);
  DrSourceData out;
  ASSERT_EQ(source->BulkGetElemData(elems_.get(), &out), 0);
  // One read for each of the two result types, the real and the imaginary one.
  EXPECT_EQ(gPe.reads, 2);
  EXPECT_EQ(out.values, expected({1, 2, 3}, 2, 1, false));
  EXPECT_EQ(out.conjValues, expected({1, 2, 3}, 2, 1, true));
}

TEST_F(DrDirectPElem, LocationOtherThanTheSourcesIsRefused) {
  auto source = make(13, "Stress", "VonMises");
  EXPECT_EQ(source->dataLocation, 13);
  DrSourceData out;
  for (int wanted : {4, 5, 12, 0}) EXPECT_EQ(source->BulkGetPElemData(elems_.get(), &out, wanted), 4700148) << wanted;
  // The refusal comes before the file is contacted: neither a resolution nor a read reached the
  // plug-in.
  EXPECT_TRUE(gPe.opaqueCodes.empty());
  EXPECT_EQ(gPe.reads, 0);
  // Its own location has no grid resolution: the file is asked with 0, and
  // no element has a grid at that resolution.
  EXPECT_EQ(source->GetData(elems_.get(), &out), DR_STS_NO_DATA);
  EXPECT_EQ(gPe.resolutions, std::vector<int>{0});
  EXPECT_EQ(out.count, 0);
}

TEST_F(DrDirectPElem, EmptyRequestGivesNothing) {
  auto source = make(5, "Stress", "VonMises");
  std::unique_ptr<FEMEntityList> none(ElemEntityListNew());
  DrSourceData out;
  // A leftover count shows that an empty request clears the output as well as returning 0.
  out.count = 7;
  EXPECT_EQ(source->BulkGetElemData(none.get(), &out), 0);
  EXPECT_EQ(out.count, 0);
  EXPECT_TRUE(out.values.empty());
  EXPECT_TRUE(gPe.opaqueCodes.empty());
}

// Statuses of the results server: their messages, and whether the server
// connection is forgotten.
TEST_F(DrDirectPElem, ServerStatusesShowTheirMessages) {
  struct Case {
    int status;
    std::vector<int> messages;
    bool forgotten;
  };
  // Message numbers run with the statuses: 40003 gives 4012152 and 40007 gives 4012156. 40006
  // shows none, and 40008 comes back as DRA_STS_TRANSPORT_FAILED. Only 40004 and 40008 leave the
  // connection record as it was.
  const Case cases[] = {{40003, {4012152}, true}, {40004, {4012153}, false},
                        {40005, {4012154}, true}, {40006, {}, true},
                        {40007, {4012156}, true}, {40008, {DRA_STS_TRANSPORT_FAILED}, false}};
  const char* old = std::getenv("VANTRA_STVR_MEM");
  // The value is copied because the pointer from getenv may no longer hold once the environment
  // changes.
  const std::string saved = old ? old : "";
  ::unsetenv("VANTRA_STVR_MEM");
  auto source = make(5, "Stress", "VonMises");
  for (const Case& c : cases) {
    // Nonzero words are set again for each case, since a case that forgets the connection leaves
    // zeros for the next.
    DraServerConnectionRecord() = DraServerConnectionWords{5, 6, 7};
    gPeMessages.clear();
    gPe.failWith = c.status;
    DrSourceData out;
    const int want = c.status == 40008 ? DRA_STS_TRANSPORT_FAILED : c.status;
    EXPECT_EQ(source->GetData(elems_.get(), &out), want) << c.status;
    EXPECT_EQ(gPeMessages, c.messages) << c.status;
    // The message for 40005 quotes the server memory, and with the variable unset that text is
    // UNSPECIFIED.
    if (c.status == 40005) {
      EXPECT_NE(gPeLastText.find("UNSPECIFIED"), std::string::npos) << gPeLastText;
    }
    EXPECT_EQ(DraServerConnection(), c.forgotten ? 0 : 5) << c.status;
    EXPECT_EQ(DraServerConnectionRecord().word2, c.forgotten ? 0 : 7) << c.status;
    EXPECT_EQ(out.count, 0);
  }
  if (old) ::setenv("VANTRA_STVR_MEM", saved.c_str(), 1);
}

TEST_F(DrDirectPElem, ServerMemoryQuotedFromTheEnvironment) {
  const char* old = std::getenv("VANTRA_STVR_MEM");
  const std::string saved = old ? old : "";
  // Room for 80 characters and the terminating null.
  char text[81];
  ::unsetenv("VANTRA_STVR_MEM");
  DrStvServerMemoryText(text);
  EXPECT_STREQ(text, "UNSPECIFIED");
  // 100 characters in two letters, so the cut at 80 must keep all 60 of the first and 20 of the
  // second.
  const std::string longValue = std::string(60, 'a') + std::string(40, 'b');
  ::setenv("VANTRA_STVR_MEM", longValue.c_str(), 1);
  DrStvServerMemoryText(text);
  EXPECT_EQ(std::string(text), longValue.substr(0, 80));
  ::setenv("VANTRA_STVR_MEM", "400mb", 1);
  DrStvServerMemoryText(text);
  EXPECT_STREQ(text, "400mb");
  if (old)
    ::setenv("VANTRA_STVR_MEM", saved.c_str(), 1);
  else
    ::unsetenv("VANTRA_STVR_MEM");
}

TEST_F(DrDirectPElem, ElementReadsDeliverTheGridValuesOrKeepTheBuffer) {
  auto source = make(5, "Stress", "VonMises");
  const int e = FEMIndexElemPosition(3);
  const int res[3] = {3, 3, 3};
  DrDataPattern* pattern = DrStvPElemPatternGet(3, 3, 0, 0, res);
  ASSERT_NE(pattern, nullptr);
  ASSERT_EQ(pattern->pointCount, 6);
  // Matches the resolution of the pattern, so the plug-in's 6 grids for element 3 fill its 6
  // points.
  gPe.resolutions.push_back(3);
  // One slot more than the pattern has points: the last must keep its -1, or the read wrote past
  // the end.
  std::vector<float> got(7, -1.0f);
  ASSERT_EQ(source->GetElementData(e, pattern, got.data()), 0);
  for (int g = 0; g < 6; ++g) EXPECT_FLOAT_EQ(got[static_cast<size_t>(g)], peValue(3, g, 0, false));
  EXPECT_FLOAT_EQ(got[6], -1.0f);
  DrDraStvPElemDataSource::trace = true;
  testing::internal::CaptureStdout();
  gPe.failWith = 40004;
  std::vector<float> kept(6, -1.0f);
  EXPECT_EQ(source->GetElementData(e, pattern, kept.data()), 40004);
  EXPECT_EQ(kept, std::vector<float>(6, -1.0f));
  // The conjugate read reports a failed transport rather than the 40004 set above, and it leaves
  // the buffer alone too.
  EXPECT_EQ(source->GetElementConjData(e, pattern, kept.data()), DRA_STS_TRANSPORT_FAILED);
  EXPECT_EQ(kept, std::vector<float>(6, -1.0f));
  // The flag is static and would make later tests print, so it is switched off before the captured
  // text is compared.
  DrDraStvPElemDataSource::trace = false;
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "DrDraStvPElemDataSource::  GetElementData\nDrDraStvPElemDataSource::  GetElementConjData\n");
}

TEST_F(DrDirectPElem, DumpNamesTheClassAndTheResult) {
  auto source = make(5, "Stress", "VonMises");
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  source->Dump(f);
  // The stream has to be repositioned between the writing and the reading.
  std::rewind(f);
  char line[256];
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "  DrDraStvPElemDataSource Dump: \n");
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  // rfind with position 0 tests only the start of the line; what follows the result case is left
  // open.
  EXPECT_EQ(std::string(line).rfind("  ResultCase= LC1", 0), 0u) << line;
  std::fclose(f);
}

// The pending clamp of the "StdDev" filter runs once over a bulk read.
TEST_F(DrDirectPElem, PendingClampRunsOnceOverTheRead) {
  auto source = make(4, "Stress", "VonMises");
  int type = 0;
  float lower = 0, upper = 0;
  // Resolution 2: 4 + 4 + 3 grids with values 1000 to 3020; k = 0.1 clamps
  // the sets above 2005.66 (mean 1922.73, SD 829.31).
  ASSERT_EQ(RDMUtlParseFilter("StdDev, 0.1", &type, &lower, &upper), 0);
  DrSourceData out;
  ASSERT_EQ(source->GetData(elems_.get(), &out), 0);
  // The eleven values in double, to work out the bound apart from the code under test: they sum to
  // 21150, so the mean is 1922.73.
  std::vector<double> v = {1000, 1010, 1020, 1030, 2000, 2010, 2020, 2030, 3000, 3010, 3020};
  double mean = 0, sq = 0;
  for (double x : v) mean += x / 11;
  for (double x : v) sq += (x - mean) * (x - mean);
  // The deviation divides by n - 1, here 10, not by n.
  const double bound = 0.1 * std::sqrt(sq / 10) + mean;
  EXPECT_NEAR(bound, 2005.66, 0.01);
  std::vector<float> want = expected({1, 2, 3}, 2, 1, false);
  // 2010, 2020, 2030 and the three values of element 3 come down to the bound; 2000 lies just
  // under it and stays.
  for (float& x : want)
    if (x > bound) x = static_cast<float>(bound);
  ASSERT_EQ(out.values.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(out.values[i], want[i], 1e-3) << i;
  // The read has used up the clamp, so none is pending any more.
  float factor = 0;
  EXPECT_EQ(RDMUtlPendingClamp(&factor), 0);
  // The next read is not clamped.
  ASSERT_EQ(source->GetData(elems_.get(), &out), 0);
  EXPECT_EQ(out.values, expected({1, 2, 3}, 2, 1, false));
}

// The clamp against the values worked by hand: 1, 1, 1, 1, 100 have mean
// 20.8 and SD sqrt(7840.8 / 4) = 44.27414.
TEST(DrDirectPElemClamp, ScalarBoundsWorkedByHand) {
  const double sd = std::sqrt(7840.8 / 4);
  struct Case {
    float k;
    float last;
  };
  // With k = 2 the bound is 109.348, above the largest value, so nothing changes. With 0.5 it is
  // 42.937 and the 100 is cut. A k of 0, or one as small as 0.0000005, switches the clamp off
  // instead of cutting at the mean of 20.8.
  const Case cases[] = {
      {2.0f, 100.0f}, {0.5f, static_cast<float>(0.5 * sd + 20.8)}, {0.0f, 100.0f}, {0.0000005f, 100.0f}};
  for (const Case& c : cases) {
    // The clamp works in place, so each case needs a fresh array.
    float v[5] = {1, 1, 1, 1, 100};
    DrPElemStdDevClamp(c.k, 0, 5, v, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v[i], 1.0f) << c.k;
    EXPECT_NEAR(v[4], c.last, 1e-4) << c.k;
  }
  EXPECT_NEAR(0.5 * sd + 20.8, 42.937, 1e-3);
  EXPECT_NEAR(2 * sd + 20.8, 109.348, 1e-3);
}

TEST(DrDirectPElemClamp, StatisticsTrace) {
  float v[5] = {1, 1, 1, 1, 100};
  // Printing is governed by a static flag, reset below before the comparison so that other tests
  // stay quiet. MaxNorm is the bound, 0.5 * 44.27415 + 20.8.
  DrDraStvPElemDataSource::statsTrace = true;
  testing::internal::CaptureStdout();
  DrPElemStdDevClamp(0.5f, 0, 5, v, nullptr);
  const std::string printed = testing::internal::GetCapturedStdout();
  DrDraStvPElemDataSource::statsTrace = false;
  EXPECT_EQ(printed,
            "\nN=5 Xbar= 2.080000e+01 SD= 4.427415e+01 MaxNorm= 4.293707e+01 \n"
            "Value[0][    4] =   1.00000e+02 scaled to   4.29371e+01 \n");
}

TEST(DrDirectPElemClamp, EdgeCases) {
  // One set: nothing.
  float one[1] = {100};
  // A single set has no deviation, as the divisor n - 1 would be 0.
  DrPElemStdDevClamp(0.5f, 0, 1, one, nullptr);
  EXPECT_FLOAT_EQ(one[0], 100);
  // Unknown data type: no components, nothing.
  float any[3] = {1, 1, 100};
  // Treated as scalars, these values would have the bound 62.58 and the 100 would be cut, so its
  // staying proves that type 3 does nothing.
  DrPElemStdDevClamp(0.5f, 3, 3, any, nullptr);
  EXPECT_FLOAT_EQ(any[2], 100);
  // A bound below 1e-6 (all values negative) ends it before the second
  // array is looked at.
  float neg[3] = {-1, -1, -100}, second[3] = {1, 1, 100};
  // The mean is -34 and the deviation 57.16, so the bound is about -5.42. The second array alone
  // would be cut at 62.58, yet its 100 stays.
  DrPElemStdDevClamp(0.5f, 0, 3, neg, second);
  EXPECT_FLOAT_EQ(neg[2], -100);
  EXPECT_FLOAT_EQ(second[2], 100);
  // A missing value takes no part: the others are 1, 1, 1, 1, 100.
  float gap[6] = {1, 1, 1, 1, 100, 0};
  // This bit pattern is a NaN, which compares unequal even to itself. It is therefore written and
  // checked through memcpy as raw bits.
  const uint32_t nullBits = 0x7FFFFFFF;
  std::memcpy(&gap[5], &nullBits, 4);
  DrPElemStdDevClamp(0.5f, 0, 6, gap, nullptr);
  EXPECT_NEAR(gap[4], 42.937, 1e-3);
  uint32_t bits = 0;
  std::memcpy(&bits, &gap[5], 4);
  EXPECT_EQ(bits, nullBits);
  // Both arrays treated, each by its own statistics.
  float a[5] = {1, 1, 1, 1, 100}, b[5] = {2, 2, 2, 2, 200};
  // b is twice a, so its bound is twice as large, 85.874; with the statistics of a its last value
  // would end at 42.937.
  DrPElemStdDevClamp(0.5f, 0, 5, a, b);
  EXPECT_NEAR(a[4], 42.937, 1e-3);
  EXPECT_NEAR(b[4], 2 * 42.937, 2e-3);
}

// Vectors by their magnitude: the set (300, 400, 0) of length 500 among four
// of length 5 (mean 104, SD sqrt(196020 / 4) = 221.37) with k = 0.5 is
// scaled to length 214.69, its direction kept.
TEST(DrDirectPElemClamp, VectorsScaledByMagnitude) {
  // Five sets of three components. The count passed to the clamp is that of the values, 15, not of
  // the sets.
  float v[15] = {3, 4, 0, 0, 5, 0, 5, 0, 0, 0, 0, 5, 300, 400, 0};
  DrPElemStdDevClamp(0.5f, 1, 15, v, nullptr);
  const double bound = 0.5 * std::sqrt(196020.0 / 4) + 104;
  EXPECT_NEAR(bound, 214.685, 1e-3);
  // All components of a set take the same factor, 214.685 / 500 = 0.42937, so 300 becomes 128.81
  // and 400 becomes 171.75.
  EXPECT_NEAR(v[12], 300 * bound / 500, 1e-3);
  EXPECT_NEAR(v[13], 400 * bound / 500, 1e-3);
  EXPECT_FLOAT_EQ(v[14], 0);
  EXPECT_FLOAT_EQ(v[0], 3);
  EXPECT_FLOAT_EQ(v[1], 4);
}

}  // namespace
