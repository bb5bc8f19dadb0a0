// kdbinit: new model databases from the data file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kdb/kdb.h"
#include "tools/kdbinit/kdbinit.h"

namespace fs = std::filesystem;

namespace {

// Builds real database files through kdbinitCreate and kdbinitMain, from the default data file or
// from small ones written by the tests, and checks the outcome. Tests of a good file reopen the
// database read-only with openDb and look rows up by key; tests of a refusal check the status, a
// part of the message and what is on disk. Each test works in a directory of its own that SetUp
// makes and TearDown removes. openDb has to follow a successful create, since the lookups go to
// the current database and not to a handle passed by the test.
class KdbinitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t = std::getenv("KRV_TEST_TMP");
    // The process id and the test name keep runs in parallel processes apart. KRV_TEST_TMP chooses
    // the parent directory; without it the system's temporary directory serves.
    dir_ =
        fs::path(t ? t : fs::temp_directory_path().string()) /
        ("kdbinit_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A database left under the same name by an earlier run would make kdbinitCreate refuse, as it
    // does not overwrite files.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Tests that open nothing leave db_ null. An open database is closed before its directory is
    // removed.
    if (db_) {
      db_->close();
      delete db_;
      db_ = nullptr;
    }
    // With an error code the removal does not throw, so a directory that cannot be deleted does
    // not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes a data file from lines; returns its path.
  std::string writeData(const std::string& name, const std::vector<std::string>& lines) const {
    std::string p = path(name);
    // The stream's destructor flushes and closes the file on return, so the caller can hand the
    // path to kdbinitCreate at once.
    std::ofstream o(p);
    for (const std::string& l : lines) o << l << "\n";
    return p;
  }

  // Opens a database read-only as the current database.
  void openDb(const std::string& p) {
    // Assigned before the open, so that TearDown frees the object even if the open fails. A failed
    // ASSERT here leaves only this helper; the calling test runs on.
    db_ = new Db;
    ASSERT_TRUE(db_->open(p.c_str(), kdbModeReadOnly).isOk());
  }

  fs::path dir_;
  // Owned by the fixture. One openDb per test: a second would overwrite this pointer and lose the
  // first database.
  Db* db_ = nullptr;
};

// The smallest valid rows: one load case and the control record.
const std::vector<std::string> kMinimalRows = {
    "LoadCase id=1 name=\"Default\" loadCaseType=0",
    "ControlInfo databaseVersion=\"3.9\" activeLoadCase=@LoadCasename(\"Default\")",
};

TEST_F(KdbinitTest, NewDatabaseHoldsControlRecordAndActiveDefaultLoadCase) {
  std::string db = path("new.db");
  std::string err;
  ASSERT_EQ(kdbinitCreate(db, kdbinitDefaultDataFile(), err), 0) << err;
  openDb(db);

  KdbRef<ControlInfo> ci;
  ASSERT_TRUE(Db::m_current->lookupByAutoId(ci, 1, &ControlInfo::entity).isOk());
  EXPECT_STREQ(ci->databaseVersion().c_str(), "3.9");
  // The null checks are ASSERTs because the next line follows the reference.
  ASSERT_FALSE(ci->activeLoadCase_is_null());
  EXPECT_STREQ(ci->activeLoadCase()->name().c_str(), "Default");
  ASSERT_FALSE(ci->defaultAnalCode_is_null());
  // 32 is the id that the catalogue test finds under the name "ZEPRA".
  EXPECT_EQ(ci->defaultAnalCode()->id(), 32);
  EXPECT_STREQ(ci->defaultAnalType()->name().c_str(), "Structural");
  EXPECT_EQ(ci->currentVp()->activeGroup()->id(), 1);
  EXPECT_EQ(ci->currentCoordinateFrame()->id(), 0);
  EXPECT_EQ(ControlInfo::getCount(), 1);
}

TEST_F(KdbinitTest, CatalogueRowsAreFoundByTheirKeys) {
  std::string db = path("cat.db");
  std::string err;
  ASSERT_EQ(kdbinitCreate(db, kdbinitDefaultDataFile(), err), 0) << err;
  openDb(db);

  KdbRef<AnalysisCode> ac;
  ASSERT_TRUE(Db::m_current->lookup(ac, AnalysisCodename("ZEPRA")).isOk());
  EXPECT_EQ(ac->id(), 32);
  EXPECT_EQ(ac->defaultAnalType()->id(), 1);
  ASSERT_TRUE(Db::m_current->lookup(ac, AnalysisCodename("TKV.Korvin FEA")).isOk());
  EXPECT_GE(AnalysisCode::getCount(), 3);  // fewer would make an open ask for a conversion

  KdbRef<AnalysisType> at;
  EXPECT_TRUE(Db::m_current->lookup(at, AnalysisTypename("Structural")).isOk());

  KdbRef<ElementTopology> top;
  ASSERT_TRUE(Db::m_current->lookup(top, ElementTopologyname("Quad4")).isOk());
  EXPECT_EQ(top->id(), 4);
  EXPECT_EQ(top->shape(), 4);
  EXPECT_EQ(top->corners(), 4);
  EXPECT_EQ(top->degenTopology()->id(), 4);
  // Four edges of two nodes each make the 8 entries.
  EXPECT_EQ(top->edges().getSize(), 8);
  ASSERT_TRUE(ElementTopology::lookup(top, 20).isOk());
  EXPECT_STREQ(top->name().c_str(), "Hex20");
  // Two end nodes and one mid-edge node per edge.
  EXPECT_EQ(top->edgeOrder(), 3);

  KdbRef<LbcType> lt;
  ASSERT_TRUE(LbcType::lookup(lt, 6).isOk());
  EXPECT_STREQ(lt->name().c_str(), "Displacement");
  KdbRef<ValidAnalCode> vac;
  KdbRef<AnalysisCode> zepra;
  ASSERT_TRUE(AnalysisCode::lookup(zepra, 32).isOk());
  // The row is found by the pair of type and analysis code, so both references must be resolved
  // first.
  ASSERT_TRUE(ValidAnalCode::lookup(vac, lt, zepra).isOk());
  EXPECT_EQ(vac->lbcCategoryArray()[0], 1);
  KdbRef<ApplicationRegion> ar;
  EXPECT_TRUE(ApplicationRegion::lookup(ar, lt, 1).isOk());
  KdbRef<LbcType> pin;
  ASSERT_TRUE(LbcType::lookup(pin, 1045).isOk());
  EXPECT_TRUE(ApplicationRegion::lookup(ar, pin, 2).isOk());

  KdbRef<CondenseOption> co;
  EXPECT_TRUE(CondenseOption::lookup(co, 37).isOk());
  KdbRef<DofSet> ds;
  EXPECT_TRUE(DofSet::lookup(ds, 15).isOk());
  KdbRef<MaterialCategory> mc;
  ASSERT_TRUE(MaterialCategory::lookup(mc, 6, zepra).isOk());
  EXPECT_STREQ(mc->name().c_str(), "Composite");
  KdbRef<ConstitutiveModel> cm;
  EXPECT_TRUE(ConstitutiveModel::lookup(cm, 11, zepra).isOk());
  KdbRef<CoordinateFrame> cf;
  ASSERT_TRUE(CoordinateFrame::lookup(cf, 0).isOk());
  // The last of the matrix's sixteen entries; a matrix left at zeros would fail here.
  EXPECT_EQ(cf->transform()->matrix()[15], 1.0);
  KdbRef<DegreesOfFreedom> dof;
  ASSERT_TRUE(Db::m_current->lookup(dof, DegreesOfFreedomname("RZ")).isOk());
  EXPECT_EQ(dof->code(), 6);
}

// Every category under which a type of the FEM file's analysis code is valid has variables, a
// valid target element row and, per element dimensionality of its variables, a selection data
// type of the first application region: the element keywords for categories 2 and 3, so that the
// evaluated regions of such LBCs sort by entity id.
TEST_F(KdbinitTest, LbcTypesOfTheFemCodeHaveVariablesAndSelectionTypes) {
  std::string db = path("lbc.db");
  std::string err;
  ASSERT_EQ(kdbinitCreate(db, kdbinitDefaultDataFile(), err), 0) << err;
  openDb(db);
  KdbRef<AnalysisCode> zepra;
  ASSERT_TRUE(AnalysisCode::lookup(zepra, 32).isOk());
  // Only the first key field is set, and partialLookup is told to compare one field, so the
  // iterator runs over the rows of this analysis code whatever their type.
  ValidAnalCodeac_lt byCode;
  byCode.setAny(0, zepra);
  BaseIter rows;
  ASSERT_TRUE(Db::m_current->partialLookup(rows, byCode, 1).isOk());
  int types = 0;
  InstanceHandle h;
  while (rows.next(h).isOk()) {
    KdbRef<ValidAnalCode> valid(h);
    KdbRef<LbcType> type = valid->lbcType();
    ++types;
    KdbRef<ApplicationRegion> first;
    ASSERT_TRUE(ApplicationRegion::lookup(first, type, 1).isOk()) << type->id();
    // A row has three category slots; 0 marks one that is not in use.
    for (int slot = 0; slot < 3; ++slot) {
      const int category = valid->lbcCategoryArray()[slot];
      if (category == 0) continue;
      SCOPED_TRACE("type " + std::to_string(type->id()) + " category " + std::to_string(category));
      // Two leading fields are set and compared, type and category, which leaves the variables of
      // every dimensionality in the result.
      LbcVariablelt_lc_ed_vi key;
      key.setAny(0, type);
      key.setAny(1, static_cast<std::int16_t>(category));
      BaseIter vars;
      ASSERT_TRUE(Db::m_current->partialLookup(vars, key, 2).isOk());
      int target = 0;
      InstanceHandle v;
      while (vars.next(v).isOk()) {
        const int dim = KdbRef<LbcVariable>(v)->elementDimensionality();
        // Every application region of the type selects its entities; a
        // second region holds the nodes of the first region's elements.
        for (int r = 1; r <= type->numAppRegions(); ++r) {
          KdbRef<ApplicationRegion> region;
          ASSERT_TRUE(ApplicationRegion::lookup(region, type, r).isOk()) << "region " << r;
          KdbRef<LbcSelectDatatype> select;
          ASSERT_TRUE(LbcSelectDatatype::lookup(select, type, static_cast<std::int16_t>(category), dim, region).isOk())
              << "dimensionality " << dim << " region " << r;
          const std::string fem = select->femSelectDatatype().c_str();
          // Nodes are expected for category 1 in every region and for any category in the regions
          // after the first. Only the first region of the other categories names an element
          // keyword.
          if (category == 1 || r > 1) {
            EXPECT_EQ(fem, "FEM_NODAL");
          } else {
            EXPECT_TRUE(fem == "BEAMELEM" || fem == "ELEM2D" || fem == "ELEM3D") << fem;
          }
        }
        // Collects one bit per dimensionality: 0 gives 1, 1 gives 4, 2 gives 8 and 3 gives 16, and
        // the value 2 is not produced. Variables of dimensionalities 1 and 2 together give 12,
        // which the target element row must hold exactly.
        target |= dim == 0 ? 1 : 2 << dim;
      }
      // Each variable adds a bit that is not zero, so 0 means that the loop saw no variables.
      EXPECT_NE(target, 0) << "no variables";
      KdbRef<ValidLbcTargetElem> targets;
      ASSERT_TRUE(ValidLbcTargetElem::lookup(targets, type, static_cast<std::int16_t>(category)).isOk());
      EXPECT_EQ(targets->validTargetElement()[0], target);
    }
  }
  // Also keeps the test from passing when the lookup yields no rows and the loop checks nothing.
  EXPECT_EQ(types, 14);
}

TEST_F(KdbinitTest, RefusesToOverwriteAnExistingFile) {
  std::string db = path("old.db");
  { std::ofstream(db) << "precious"; }
  std::string err;
  EXPECT_EQ(kdbinitCreate(db, kdbinitDefaultDataFile(), err), 1);
  EXPECT_NE(err.find("exists"), std::string::npos) << err;
  // Read back to show that the refusal came before anything was written to the file.
  std::ifstream in(db);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "precious");
}

// Data-file faults: the message names the file and line, and no database is left behind.
TEST_F(KdbinitTest, FaultyDataFileGivesLineAndCreatesNoDatabase) {
  struct Case {
    std::string row;
    std::string expect;  // expected in the message
  };
  // Each row has one fault. 70000, for instance, is above 32767, the largest signed 16-bit value,
  // and the last row repeats the load case key already stored from kMinimalRows.
  const std::vector<Case> cases = {
      {"AnalysisType id=1 name=\"Structural", "unterminated string"},
      {"AnalysisType id=1 name", "expected '='"},
      {"AnalysisType id=1 name=Structural", "bad value"},
      {"AnalysisType id=1 name=[1, 2", "expected ',' or ']'"},
      {"NoSuchEntity id=1", "unknown entity NoSuchEntity"},
      {"AnalysisType id=1 nmae=\"x\"", "has no attribute nmae"},
      {"AnalysisType name=\"x\"", "key attribute id"},
      {"AnalysisType id=1 id=2", "given twice"},
      {"DegreesOfFreedom code=70000 name=\"x\"", "outside the range of I16"},
      {"AnalysisType id=\"one\"", "needs an integer"},
      {"AnalysisCode id=5 defaultAnalType=@NoKey(1)", "unknown key NoKey"},
      {"AnalysisCode id=5 defaultAnalType=@AnalysisCodeid(1)", "not AnalysisType"},
      {"AnalysisCode id=5 defaultAnalType=@AnalysisTypeid(1, 2)", "takes 1 values"},
      // Found only while storing: the partly written database is removed.
      {"AnalysisCode id=5 defaultAnalType=@AnalysisTypeid(99)", "@AnalysisTypeid(99) names no instance"},
      {"LoadCase id=1 name=\"Default\"", "an instance with this key exists"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    std::vector<std::string> lines = {"# header", "", "AnalysisType id=7 name=\"T\""};
    lines.insert(lines.end(), kMinimalRows.begin(), kMinimalRows.end());
    lines.push_back(c.row);  // line 6
    std::string data = writeData("bad" + std::to_string(n) + ".dat", lines);
    // The number goes up only here, after the data file's name has used it, so both files of a
    // case share it and no case meets another's files.
    std::string db = path("bad" + std::to_string(n++) + ".db");
    std::string err;
    EXPECT_EQ(kdbinitCreate(db, data, err), 1);
    EXPECT_NE(err.find(data + ":6:"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(db));
  }
}

TEST_F(KdbinitTest, ContinuedRowReportsItsFirstLine) {
  std::vector<std::string> lines = kMinimalRows;
  lines.push_back("AnalysisType id=3 \\");
  lines.push_back("    name=\"open");
  std::string data = writeData("cont.dat", lines);
  std::string err;
  EXPECT_EQ(kdbinitCreate(path("cont.db"), data, err), 1);
  EXPECT_NE(err.find(data + ":3:"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(path("cont.db")));
}

TEST_F(KdbinitTest, RowsWithoutControlRecordAreRefused) {
  // The row itself is well formed; only the missing control record can cause the refusal.
  std::string data = writeData("noctl.dat", {"AnalysisType id=1 name=\"Structural\""});
  std::string db = path("noctl.db");
  std::string err;
  EXPECT_EQ(kdbinitCreate(db, data, err), 1);
  EXPECT_NE(err.find("ControlInfo"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(db));
}

TEST_F(KdbinitTest, MissingDataFileIsReported) {
  std::string err;
  EXPECT_EQ(kdbinitCreate(path("x.db"), path("none.dat"), err), 1);
  EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(path("x.db")));
}

TEST_F(KdbinitTest, ValuesOfEveryKindAreStored) {
  std::vector<std::string> lines = kMinimalRows;
  lines.push_back("AnalysisType id=1 name=\"A \\\"quoted\\\" \\\\ name\"  # comment");
  // A # inside quotes belongs to the value.
  lines.push_back("AnalysisType id=2 name=\"has # hash\"");
  // Refers to a row by a name that itself contains a #, and goes on to the next line for an array
  // of references.
  lines.push_back("AnalysisCode id=9 name=\"c\" defaultAnalType=@AnalysisTypename(\"has # hash\") \\");
  lines.push_back("  supportedAnalTypes=[@AnalysisTypeid(1), @AnalysisTypeid(2)]");
  lines.push_back("Transform id=1 matrix=[1, 0, 0, 0, 0, 2.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1e-3]");
  lines.push_back("LbcType id=6 name=\"Displacement\"");
  // Gives two array elements and an integer for a real field; the checks below expect the third
  // element to read 0 and the factor to read 2.0.
  lines.push_back(
      "Lbc id=4 name=\"L\" lbcType=@LbcTypeid(6) category=1 evaluated=true targetElemDim=[1, 2] scaleFactor=2");
  std::string data = writeData("kinds.dat", lines);
  std::string db = path("kinds.db");
  std::string err;
  ASSERT_EQ(kdbinitCreate(db, data, err), 0) << err;
  openDb(db);

  KdbRef<AnalysisType> at;
  ASSERT_TRUE(AnalysisType::lookup(at, 1).isOk());
  EXPECT_STREQ(at->name().c_str(), "A \"quoted\" \\ name");
  KdbRef<AnalysisCode> ac;
  ASSERT_TRUE(AnalysisCode::lookup(ac, 9).isOk());
  // Id 2 shows that the reference by name reached the second type row.
  EXPECT_EQ(ac->defaultAnalType()->id(), 2);
  EXPECT_EQ(ac->supportedAnalTypes().getCount(), 2);
  // The row gives no value for this field, so it must read as null and not as an empty string.
  EXPECT_TRUE(ac->modelFileSuffix_is_null());
  KdbRef<Transform> tr;
  ASSERT_TRUE(Transform::lookup(tr, 1).isOk());
  EXPECT_DOUBLE_EQ(tr->matrix()[5], 2.5);
  EXPECT_DOUBLE_EQ(tr->matrix()[15], -1e-3);
  KdbRef<Lbc> lbc;
  ASSERT_TRUE(Lbc::lookup(lbc, 4).isOk());
  EXPECT_TRUE(lbc->evaluated());
  EXPECT_EQ(lbc->targetElemDim()[1], 2);
  EXPECT_EQ(lbc->targetElemDim()[2], 0);
  EXPECT_DOUBLE_EQ(lbc->scaleFactor(), 2.0);
  EXPECT_EQ(lbc->lbcType()->id(), 6);
}

// Rows that leave a field their records need without a value make a database that no run could
// open: the file is refused with what the open names, and none is left behind.
TEST_F(KdbinitTest, RowsLeavingANeededFieldEmptyAreRefused) {
  struct Case {
    std::string row, expect;
  };
  // These rows parse and store without error; the fault shows only when the finished database is
  // opened.
  const std::vector<Case> cases = {
      {"Lbc id=4 name=\"L\" category=1", "table Lbc row 4 field lbcType holds no value"},
      {"Job id=3 name=\"J\"", "table Job row 3 field"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    std::vector<std::string> lines = kMinimalRows;
    lines.push_back(c.row);
    const std::string data = writeData("need" + std::to_string(n) + ".dat", lines);
    const std::string db = path("need" + std::to_string(n++) + ".db");
    std::string err;
    EXPECT_EQ(kdbinitCreate(db, data, err), 1);
    // No line number follows the file name here, unlike in the messages for faults in a single
    // row.
    EXPECT_NE(err.find(data + ": the rows make a database that does not open"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(db));
  }
}

TEST_F(KdbinitTest, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    // 2 for a wrong command line, 1 for a create that failed, 0 for success.
    int status;
    std::string out, err;
  };
  std::string made = path("cmd.db");
  std::string old = path("cmd_old.db");
  { std::ofstream(old) << "x"; }
  // The order matters: two failing cases name the same database as the last one, which can succeed
  // only if they created nothing.
  const std::vector<Case> cases = {
      {{}, 2, "", "usage: kdbinit"},
      {{"-data"}, 2, "", "-data needs a file name"},
      {{"-x", made}, 2, "", "unknown option -x"},
      {{"a.db", "b.db"}, 2, "", "one database at a time"},
      {{old}, 1, "", "already exists"},
      {{"-data", path("none.dat"), made}, 1, "", "cannot be read"},
      {{made}, 0, "kdbinit: created " + made, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"kdbinit"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<char*> av;
    // The pointers refer into the strings of argv, so argv must be complete before they are taken;
    // a later insertion could move the strings.
    for (std::string& a : argv) av.push_back(a.data());
    std::ostringstream out, err;
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(kdbinitMain(static_cast<int>(av.size()), av.data(), out, err), c.status);
    // An empty expectation means that the stream is not checked, not that it must be empty.
    if (!c.out.empty()) {
      EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
    }
    if (!c.err.empty()) {
      EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    }
  }
  EXPECT_TRUE(fs::exists(made));
}

}  // namespace
