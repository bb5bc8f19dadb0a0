// Scripts that call the built-ins of attached results files, of the
// job-parameter stream, of the surface-property handles and of the
// expansion buffer, shared by the run with the interpreter's own start-up
// and the run with the translator's. The results file is a solver database
// of a rod model served by the client's stand-in server: grids 1 to 3 on the
// x axis, rods 101 (1-2) and 102 (2-3), statics subcases 1 and 2 with the
// translation (g + s, 2 g, -s) of grid g and the axial force 100 e + s of
// rod e in subcase s. The model database holds the same grids and rods.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bindings/dra/drastream.h"
#include "bindings/sgm/sgmsrfprpblt.h"
#include "db/fa/lc/dbparamset.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbextfile.h"
#include "db/util/dbsession.h"
#include "results/DataRegister/drbuild.h"
#include "results/DirectAccess/drajobparam.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/dratransport.h"
#include "results/util/femindex.h"
#include "results/util/resextract.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/bindings/bltscripts.h"
#include "tests/db/util/catalogtest.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"
#include "tests/sm/smtestrun.h"
#include "utilities/memory/mem.h"

namespace bltresults {

// The globals the scripts below declare.
inline const std::vector<const char*>& globals() {
  static const std::vector<const char*> names = {"n",  "m",  "k",  "st", "tx", "mf", "lcs", "rcs", "sel", "ia", "ib",
                                                 "rv", "mn", "mx", "nm", "sf", "re", "oa",  "ob",  "ra",  "rb", "rc2",
                                                 "sa", "sb", "s",  "hs", "q",  "pd", "sd",  "pf",  "sg"};
  return names;
}

inline void clean() {
  smtest::Clean({});
  for (const char* g : globals()) SmSymbDeleteGlobal(g);
  SmMsgFirstClear();
  SmMsgLastClear();
}

// Runs the text and gives the records it writes: each begins at a line
// ">" and takes the lines after it, joined by blanks; records are joined
// by " | ". Lines before the first record (messages) are left out.
inline std::string run(const std::string& text) {
  std::string written;
  bool inRecord = false;
  for (const std::string& l : smtest::Run(text)) {
    if (l == ">") {
      written += written.empty() ? ">" : " | >";
      inRecord = true;
    } else if (inRecord) {
      written += " " + l;
    }
  }
  return written;
}

// A script, the records it writes and the first message it draws.
inline void expectScript(const std::string& text, const std::string& written, int code) {
  SmMsgFirstClear();
  EXPECT_EQ(run(text), written) << text;
  EXPECT_EQ(SmMsgFirstCode(), code) << text << "\n" << SmMsgFirstText();
}

// ---- Scripts without a database ----------------------------------------------------------------

// A back-quoted call of a script function that itself adds to the
// expansion: "x", the function's "ab" and "1 2" (array elements joined by
// a blank), its value 7, then "y". A value added at the top level, outside
// any expansion, reaches no later expansion.
inline void checkExpansionScripts() {
  clean();
  smtest::Run(
      "FUNCTION bltres_add()\nsys_expand_dynamic_add(\"ab\")\nsys_expand_dynamic_add([1, 2])\nRETURN 7\n"
      "END FUNCTION");
  expectScript(
      "STRING s[32]\nsys_expand_dynamic_add(\"junk\")\nsys_evaluate_value_uneval(s, \"x`bltres_add()`y\")\n"
      "write(\">\", s)\nsys_evaluate_value_uneval(s, \"`2.5` and `1 + 1`\")\nwrite(\">\", s)",
      "> xab1 27y | > 2.5 and 2", 0);
  clean();
  expectScript("STRING s[32] = \"kept\"\nsys_expand_dynamic_add()\nwrite(\">\", s)", "> kept", 7000018);
  clean();
}

// The aeroelastic data of the solver-database reader: its format is not
// read, so good arguments of every kind give 4012057 and leave the output
// arrays as they were; a real array where the integer output array belongs
// is refused before the reader is asked.
inline void checkAeroDataScripts() {
  clean();
  const std::string decl =
      "INTEGER st = -1, oa(3), ob(3)\nREAL ra(2), rb(2), rc2(2)\nSTRING sa[8](2), sb[8](2)\n"
      "oa = [-1, -2, -3]\nob = [-4, -5, -6]\nra = [-1.5, -2.5]\nsa(1) = \"Mach\"\nsb(1) = \"Alpha\"\n";
  expectScript(decl +
                   "st = qry_get_nlinear_aero_data(1, [1, 2], [3, 4], [5, 6], 1, 2, 3, sa, sb, oa, ob, ra, rb, rc2)\n"
                   "write(\">\", st, oa(1), oa(3), ob(2), ra(1), ra(2), sa(1))",
               "> 4012057 -1 -3 -5 -1.5 -2.5 Mach", 0);
  clean();
  expectScript(decl +
                   "st = qry_get_nlinear_aero_data(1, [1, 2], [3, 4], [5, 6], 1, 2, 3, sa, sb, ra, ob, ra, rb, rc2)\n"
                   "write(\">\", st)",
               "> -1", 7000019);
  clean();
}

// The patch (2u, 3v, 0) on the unit square: its property block lists the
// u and v parameters of a grid (ascending within [0, 1]; how many depends
// on the surface-splitting service the host installs), and each grid point
// holds P = (2u, 3v, 0), dP/du = (2, 0, 0) and dP/dv = (0, 3, 0).
inline std::vector<int32_t> srfPrpPatch() { return geomtest::planePatch({0, 0, 0}, {2, 0, 0}, {0, 3, 0}); }

// A handle cell (data type 7) that the host enters as the global `name`: no
// declaration of the language makes one and no built-in gives one to a
// variable of another type, so a script holds a handle only when its host
// gives it one.
inline SmValue* addHandleGlobal(const char* name, std::int32_t value) {
  SmSymbBeginGlobal();
  auto* cell = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmValue)));
  SmSymbInit(cell);
  cell->name = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(std::strlen(name) + 1)));
  std::strcpy(cell->name, name);
  cell->dataType = SM_TYPE_HANDLE7;
  cell->storageClass = SM_CLASS_GLOBAL;
  cell->value.i = value;
  if (SmSymbAddGlobal(cell) != 0) {
    MEM_FREE(MEM_APPL_SM, cell->name);
    MEM_FREE(MEM_APPL_SM, cell);
    return nullptr;
  }
  return cell;
}

inline float recordReal(const int32_t* word) {
  float r;
  std::memcpy(&r, word, sizeof r);
  return r;
}

inline void checkSurfacePropertyScripts() {
  clean();
  bltscripts::setBlob("sf", srfPrpPatch());
  SmValue* handle = addHandleGlobal("hs", -9);
  ASSERT_NE(handle, nullptr);
  expectScript("INTEGER st = -1\nsgm_gen_srf_prp(sf, hs, st)\nwrite(\">\", st)", "> 0", 0);
  const std::int32_t made = SmSymbFindGlobal("hs")->value.i;
  ASSERT_GT(made, 0);
  const int32_t* rec = SgmBltSrfPrpRecord(made);
  ASSERT_NE(rec, nullptr);
  const int nu = rec[3], nv = rec[4];
  ASSERT_GE(nu, 2);
  ASSERT_GE(nv, 2);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const float u = recordReal(rec + 5 + i), v = recordReal(rec + 5 + nu + j);
      EXPECT_TRUE(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f) << u << " " << v;
      if (i > 0) {
        EXPECT_LT(recordReal(rec + 4 + i), u);
      }
      if (j > 0) {
        EXPECT_LT(recordReal(rec + 4 + nu + j), v);
      }
      const int32_t* g = rec + 5 + nu + nv + 9 * (j * nu + i);
      const float want[9] = {2 * u, 3 * v, 0, 2, 0, 0, 0, 3, 0};
      for (int k = 0; k < 9; ++k) EXPECT_NEAR(recordReal(g + k), want[k], 1e-5f) << i << " " << j << " " << k;
    }
  // Released through the script's handle, which keeps its value; a second
  // release frees nothing.
  expectScript("sgm_mem_release(hs)\nsgm_mem_release(hs)\nwrite(\">\", 1)", "> 1", 0);
  EXPECT_EQ(SmSymbFindGlobal("hs")->value.i, made);
  EXPECT_EQ(SgmBltSrfPrpRecord(made), nullptr);
  // An integer variable where the handle belongs is refused before a
  // block is made; so is a handle where the blob belongs.
  expectScript("INTEGER k = -3, st = -1\nsgm_gen_srf_prp(sf, k, st)\nwrite(\">\", k, st)", "> -3 -1", 7000019);
  expectScript("INTEGER k = -3, st = -1\nsgm_gen_srf_prp(hs, hs, st)\nwrite(\">\", st)", "> -1", 7000019);
  clean();
}

// ---- The solver database ------------------------------------------------------------------------

// Translation of grid g and axial force of rod e in subcase s.
inline void rodDisplacement(int g, int s, float* t) {
  t[0] = static_cast<float>(g + s);
  t[1] = 2.0f * static_cast<float>(g);
  t[2] = -static_cast<float>(s);
}
inline float rodForce(int e, int s) { return 100.0f * static_cast<float>(e) + static_cast<float>(s); }

// The solver database's files in a scratch folder, its datablocks served by
// the stand-in server, the rod model in the open model database, and the
// job files that import its results ("ON") or do not ("OFF").
class SolverDatabase {
 public:
  void SetUp() {
    StandInResetClient();
    DraDisconnectAll();
    DraDataStoreFreeAll();
    DrContainersReset();
    FEMIndexFree();
    ASSERT_NO_FATAL_FAILURE(folder_.SetUp("bltres", "rods"));
    stvfix::DbsetInfo().master = 1;
    master = folder_.master;
    jobOn = folder_.dir + "/import.jbr";
    jobOff = folder_.dir + "/off.jbr";
    std::ofstream(jobOn) << "IMPORT RESULTS = ON\nRESULTS FILE = " << master << "\n";
    std::ofstream(jobOff) << "IMPORT RESULTS = OFF\nRESULTS FILE = " << master << "\n";
    ASSERT_NO_FATAL_FAILURE(model());
    datablocks();
  }
  void TearDown() {
    DraDisconnectAll();
    DraDataStoreFreeAll();
    (void)DraParamsDeinitStream();
    ResUtlClearResult();
    DrContainersReset();
    FEMIndexFree();
    folder_.TearDown();
  }

  // Registers the file as a results file of analysis code 5 whose
  // parameter set names the job.
  void registerFile() {
    ASSERT_EQ(DbSetExternalResultsFile(master.c_str(), 5, 1, nullptr, nullptr, nullptr, &fileId, &paramSet), 0);
    ASSERT_EQ(DbFCreateParamSetEntry(paramSet, "JOBNAME", 4, 0.0f, "rods", 0), 0);
    ASSERT_EQ(DbCommit(), 0);
  }

  std::string master, jobOn, jobOff;
  int fileId = 0, paramSet = 0;

 private:
  // Grids 1 to 3 at x = 0, 1, 2 and the rods in the model database.
  void model() {
    catalogtest::insertGroupsAndCurrentViewport(3);
    const int barEdges[2] = {1, 2};
    const float barNat[2] = {0, 1};
    ASSERT_EQ(DbFCreateElemTopology(2, "BAR2", 1, 1, 2, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 2, barEdges, nullptr, nullptr,
                                    nullptr, barNat),
              0);
    int ids[3] = {1, 2, 3}, frames[3] = {}, dup = 0;
    const double xyz[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    ASSERT_EQ(DbCreateNodes(3, frames, frames, xyz, 0, ids, &dup), 0);
    const int nodes[4] = {1, 2, 2, 3};
    int tops[2] = {2, 2}, zero[2] = {0, 0}, rods[2] = {101, 102}, conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 2, tops, zero, zero, nodes, -1, rods, &conflict), 0);
    ASSERT_EQ(DbCommit(), 0);
  }

  // The solver's grids and rods, the translations of the grids (records in
  // descending order) and the rods' forces in subcases 1 and 2.
  void datablocks() {
    StandInDatablock& geom1 = stvfix::AddDatablock(server_, "GEOM1", 5, 9);
    geom1.keyRecord.clear();
    for (int g = 1; g <= 3; ++g) {
      geom1.keyRecord.insert(geom1.keyRecord.end(), {g, 1});
      geom1.keyedRecords[g] = stvfix::GridRecord(g, g - 1.0, 0, 0, 0);
    }
    StandInDatablock& geom2 = stvfix::AddDatablock(server_, "GEOM2", 5, 10);
    geom2.keyRecord = {11, 48, 12, 48};
    geom2.keyedRecords = {{11, {8, 48, 0, 0, 101, 1, 1, 2}}, {12, {8, 48, 0, 0, 102, 1, 2, 3}}};
    StandInDatablock& ougv = stvfix::AddDatablock(server_, "OUGV1", 12, 7);
    ougv.relations["subindex"] =
        stvfix::RelationWords({stvfix::StaticsIdent(1, 0, 1, 8, 1), stvfix::StaticsIdent(1, 0, 2, 8, 1)});
    StandInDatablock& oef = stvfix::AddDatablock(server_, "OEF1", 12, 8);
    oef.relations["subindex"] =
        stvfix::RelationWords({stvfix::StaticsIdent(4, 1, 1, 5, 1), stvfix::StaticsIdent(4, 1, 2, 5, 1)});
    // Taken after the last datablock is added: adding moves them.
    StandInDatablock& u = server_.datablocks[static_cast<size_t>(server_.handleOf("OUGV1") - 1)];
    StandInDatablock& f = server_.datablocks[static_cast<size_t>(server_.handleOf("OEF1") - 1)];
    for (int s = 1; s <= 2; ++s) {
      for (int g = 3; g >= 1; --g) u.records[s].push_back(stvfix::DisplacementRecord(g, s));
      for (int e : {102, 101}) f.records[s].push_back({e, {s, e * 10, 0, StandInRealBits(rodForce(e, s)), 0, 0}});
    }
    for (StandInDatablock& d : server_.datablocks) d.identTexts[{"TITLE", 1}] = "TENSION";
  }

  StvStandIn server_;
  stvfix::SolverFolder folder_;
};

// The reads of the imported results for one load case (1 or 2, subcase
// 1 or 2 of the file): the translations of grids 3 and 1 and the forces of
// rods 102 and 101, through the result and layer ids the script looks up.
inline std::string readCaseScript(int which, int pd, int sd, int pf, int sf) {
  const std::string i = std::to_string(which);
  auto select = [&](int p, int s) {
    return "st = res_utl_get_subcases(lcs(" + i + "), m, rcs)\nsel(1) = lcs(" + i +
           ")\nsel(2) = rcs(1)\nsel(3) = " + std::to_string(p) + "\nsel(4) = " + std::to_string(s) +
           "\nsel(5) = 0\nst = res_utl_get_result_layers(sel, m, ia, nm)\nsel(5) = ia(1)\n";
  };
  return "st = res_utl_get_loadcases(n, lcs, ib)\n" + select(pd, sd) +
         "st = res_utl_extract_nodal_results(sel, \"Node 3 1\", \"\", \"Global\", n, m, ia, rv, mn, mx)\n"
         "write(\">\", st, n, ia(1), ia(2), rv(1, 1), rv(1, 2), rv(1, 3), rv(2, 1), rv(2, 2), rv(2, 3))\n" +
         select(pf, sf) +
         "st = res_utl_extract_elem_results(sel, \"Element 102 101\", \"\", \"C\", \"AsIs\", n, m, k, ia, ib, re, "
         "mn, mx)\nwrite(\">\", st, n, k, ia(1), ia(2), ib(1), ib(2), re(1, 1), re(2, 1), re(1, 2), re(1, "
         "3))\nwrite(\">\", res_utl_clear_result())\n";
}

// What readCaseScript writes for subcase s, worked from the fixture.
inline std::string readCaseWritten(int s) {
  auto real = [](float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g.", static_cast<double>(v));
    return std::string(text);
  };
  float t3[3], t1[3];
  rodDisplacement(3, s, t3);
  rodDisplacement(1, s, t1);
  std::string w = "> 0 2 3 1";
  for (float v : t3) w += " " + real(v);
  for (float v : t1) w += " " + real(v);
  return w + " | > 0 2 2 102 101 1 1 " + real(rodForce(102, s)) + " " + real(rodForce(101, s)) + " 0. 0. | > 0";
}

inline const char* kDecl =
    "INTEGER n = -1, m = -1, k = -1, st = -1, lcs(VIRTUAL), rcs(VIRTUAL), ia(VIRTUAL), ib(VIRTUAL), sel(5), "
    "mn(12), mx(12)\nREAL rv(VIRTUAL), re(VIRTUAL)\nSTRING tx[256], nm[80](VIRTUAL), mf[4096]\n";

// Attached files named, imported, read and detached by scripts: the
// registered file found by name and by id; a job file that does not switch
// the import on imports nothing; the import adds the file's two load cases
// and one element position (the rods' centroid) and its values, readable
// after the file is detached by its job file; detached by name, by id; the
// job-parameter stream names the file, whose reader of analysis code 1 is
// not in the program.
inline void checkResultsFileScripts(SolverDatabase& db) {
  clean();
  ASSERT_NO_FATAL_FAILURE(db.registerFile());
  const std::string id = std::to_string(db.fileId), set = std::to_string(db.paramSet);
  const std::string decl = std::string(kDecl) + "mf = \"" + db.master + "\"\n";
  const std::string unknown = std::to_string(DB_STS_RESULTS_FILE_UNKNOWN);
  expectScript(decl +
                   "write(\">\", db_count_ext_res_files(n), n, db_count_elem_pos(m), m)\n"
                   "write(\">\", res_dra_get_res_file_by_name(mf, n, m, k), n == " +
                   id + ", m, k == " + set + ")\nk = 0\nwrite(\">\", res_dra_file_name(" + id +
                   ", n, k, tx), n, k == " + set +
                   ", tx == mf)\n"
                   "write(\">\", res_dra_import_results(\"" +
                   db.jobOff + "\"), db_count_elem_pos(m), m)\nwrite(\">\", res_dra_import_results(\"" + db.jobOn +
                   "\"), db_count_elem_pos(m), m)\nwrite(\">\", res_utl_get_loadcases(n, lcs, ib), n, ib(1), ib(2))",
               "> 0 1 0 0 | > 0 TRUE 5 TRUE | > 0 5 TRUE TRUE Error from Element library and results Import of results "
               "not enabled. | "
               "> 4012057 0 0 | > 0 0 1 | > 0 2 1 1",
               0);
  EXPECT_EQ(DraConnectionCount(), 1);
  // The result ids of the file's quantities, by the client's names.
  int pd = 0, sd = 0, pf = 0, sf = 0;
  ASSERT_EQ(DbGetPriResId("Displacements", &pd), 0);
  ASSERT_EQ(DbGetSecResId(pd, "Translational", &sd), 0);
  ASSERT_EQ(DbGetPriResId("Bar Forces", &pf), 0);
  ASSERT_EQ(DbGetSecResId(pf, "Translational", &sf), 0);
  for (int s = 1; s <= 2; ++s) {
    clean();
    expectScript(kDecl + readCaseScript(s, pd, sd, pf, sf), readCaseWritten(s), 0);
  }
  clean();
  expectScript(decl + "write(\">\", res_dra_detach_file_by_jbr(\"" + db.jobOn +
                   "\"), db_count_ext_res_files(n), n)\nwrite(\">\", res_dra_file_name(" + id + ", n, k, tx))\n" +
                   readCaseScript(2, pd, sd, pf, sf),
               "> 0 0 0 | > " + unknown + " | " + readCaseWritten(2), 0);
  EXPECT_EQ(DraConnectionCount(), 0);

  // Registered again: detached by name.
  clean();
  ASSERT_NO_FATAL_FAILURE(db.registerFile());
  expectScript(decl +
                   "write(\">\", res_dra_detach_file_by_name(\"\"), res_dra_detach_file_by_jbr(\"\"), "
                   "res_dra_detach_file_by_name(mf // \"x\"), db_count_ext_res_files(n), n)\n"
                   "write(\">\", res_dra_detach_file_by_name(mf), db_count_ext_res_files(n), n)",
               "> 4001049 4001049 " + unknown + " 0 1 | > 0 0 0", 0);

  // Registered again: the stream names it, the reader of its analysis code
  // is not in the program, nothing is attached; detached by id with its
  // parameter set.
  clean();
  ASSERT_NO_FATAL_FAILURE(db.registerFile());
  const std::string id3 = std::to_string(db.fileId), set3 = std::to_string(db.paramSet);
  expectScript(decl +
                   "write(\">\", tkv_dra_init_stream(), tkv_dra_add_param(\"JOBNAME\", \"rods\"), "
                   "tkv_dra_add_param(\"RESULTS FILE\", mf))\n"
                   "write(\">\", tkv_dra_read_res_stream_kvs(), db_count_ext_res_files(n), n)\n"
                   "write(\">\", tkv_dra_deinit_stream(), tkv_dra_read_res_stream_kvs())\n"
                   "write(\">\", res_dra_detach_file_kvs(" +
                   id3 + ", 7, " + set3 + "), db_count_ext_res_files(n), n)",
               "> 0 0 0 Error from Element library and results The results format of the solver-database reader is not "
               "read by this "
               "program (tkv_dra_read_res_stream_kvs). | > 4012057 0 1 | > 0 1 | > 0 0 0",
               0);
  EXPECT_EQ(DraConnectionCount(), 0);

  // With a reader of analysis code 1 installed (here the server client
  // serves that code too), the stream's file is attached through it with
  // the stream's job parameters and handed to the importer, which takes
  // only the client's files of code 5; detached by name.
  clean();
  ASSERT_NO_FATAL_FAILURE(db.registerFile());
  DraPlugin before;
  before.analysisCode = 1;
  if (const DraPlugin* p = DraFindPlugin(1)) before = *p;
  const DraPlugin* client = DraFindPlugin(5);
  ASSERT_NE(client, nullptr);
  DraPlugin reader = *client;
  reader.analysisCode = 1;
  DraInstallPlugin(reader);
  expectScript(decl +
                   "write(\">\", tkv_dra_init_stream(), tkv_dra_add_param(\"RESULTS FILE\", mf), "
                   "tkv_dra_read_res_stream_kvs())\nwrite(\">\", db_count_ext_res_files(n), n)",
               "> 0 0 4012057 | > 0 1", 0);
  EXPECT_EQ(DraConnectionCount(), 1);
  expectScript(decl +
                   "write(\">\", tkv_dra_deinit_stream(), res_dra_detach_file_by_name(mf), "
                   "db_count_ext_res_files(n), n)",
               "> 0 0 0 0", 0);
  EXPECT_EQ(DraConnectionCount(), 0);
  DraInstallPlugin(before);

  // Bad arguments: refused before anything is read or detached.
  clean();
  ASSERT_NO_FATAL_FAILURE(db.registerFile());
  const struct {
    std::string call;
    int code;
  } bad[] = {
      {"st = res_dra_detach_file_kvs(\"" + std::to_string(db.fileId) + "\", 0, " + std::to_string(db.paramSet) + ")",
       7000019},
      {"st = res_dra_file_name(" + std::to_string(db.fileId) + ", n, k, n)", 7000019},
      {"st = res_dra_get_res_file_by_name(mf, n, m, tx)", 7000019},
      {"st = res_dra_import_results(1)", 7000019},
      {"st = res_dra_detach_file_by_name(" + std::to_string(db.fileId) + ")", 7000019},
      {"st = res_dra_detach_file_by_jbr(mf, 1)", 7000018},
      {"st = tkv_dra_read_res_stream_kvs(mf)", 7000018},
      {"st = db_count_elem_pos(1.5)", 7000019},
  };
  for (const auto& b : bad) {
    clean();
    expectScript(decl + b.call + "\nwrite(\">\", st, db_count_ext_res_files(n), n)", "> -1 0 1", b.code);
  }
  EXPECT_EQ(DraConnectionCount(), 0);
  clean();
}

// The stream names the registered file and the solver database is read
// through the server client: its results are imported, read back for both
// subcases, and stay once the file is detached by name.
inline void checkDatabaseStreamScripts(SolverDatabase& db) {
  clean();
  ASSERT_NO_FATAL_FAILURE(db.registerFile());
  const std::string decl = std::string(kDecl) + "mf = \"" + db.master + "\"\n";
  expectScript(decl +
                   "write(\">\", tkv_dra_init_stream(), tkv_dra_add_param(\"JOBNAME\", \"rods\"), "
                   "tkv_dra_add_param(\"RESULTS FILE\", mf), tkv_dra_read_dball_kvs(), tkv_dra_deinit_stream())\n"
                   "write(\">\", db_count_elem_pos(m), m, res_utl_get_loadcases(n, lcs, ib), n)",
               "> 0 0 0 0 0 | > 0 1 0 2", 0);
  EXPECT_EQ(DraConnectionCount(), 1);
  int pd = 0, sd = 0, pf = 0, sf = 0;
  ASSERT_EQ(DbGetPriResId("Displacements", &pd), 0);
  ASSERT_EQ(DbGetSecResId(pd, "Translational", &sd), 0);
  ASSERT_EQ(DbGetPriResId("Bar Forces", &pf), 0);
  ASSERT_EQ(DbGetSecResId(pf, "Translational", &sf), 0);
  clean();
  expectScript(kDecl + readCaseScript(1, pd, sd, pf, sf), readCaseWritten(1), 0);
  clean();
  expectScript(decl + "write(\">\", res_dra_detach_file_by_name(mf), db_count_ext_res_files(n), n)\n" +
                   readCaseScript(2, pd, sd, pf, sf),
               "> 0 0 0 | " + readCaseWritten(2), 0);
  EXPECT_EQ(DraConnectionCount(), 0);
  // An argument is refused before the stream is read.
  clean();
  expectScript(decl + "st = tkv_dra_read_dball_kvs(mf)\nwrite(\">\", st, db_count_ext_res_files(n), n)", "> -1 0 0",
               7000018);
  clean();
}

}  // namespace bltresults
