// The set-up shared by the tests that attach a solver database served by
// the stand-in server: a scratch folder holding the solver command and the
// job's database files, the database check answering as the test sets it,
// one centroid row of the element-position coordinates, and the records of
// the fixtures (statics idents, grids, displacements and rod forces).
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/qryelempos.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvserver.h"
#include "results/DirectAccess/stvrequest.h"
#include "tests/results/DirectAccess/stvstandin.h"
#include "tests/utilities/isolate.h"
#include "utilities/memory/mem.h"

namespace stvfix {

// What the database check answers: the dbset description and the status.
inline DraStvDbsetInfo& DbsetInfo() {
  static DraStvDbsetInfo info;
  return info;
}
inline int& DbsetStatus() {
  static int status = 0;
  return status;
}
inline int DbsetCheck(const char*, DraStvDbsetInfo* info) {
  *info = DbsetInfo();
  return DbsetStatus();
}

// A key row of an output datablock's ident: approach and table codes,
// third to fifth ident words, the entry flag, and the tenth, eleventh and
// ninth ident words.
inline DraStvKeyRow KeyRow(int acode, int tcode, int id3, int id4, int id5, int eentry, int id10 = 0, int id11 = 0,
                           int id9 = 0) {
  DraStvKeyRow r{};
  r.words[DRA_STV_KEY_ID1] = acode;
  r.words[DRA_STV_KEY_ID2] = tcode;
  r.words[DRA_STV_KEY_ID3] = id3;
  r.words[DRA_STV_KEY_ID4] = id4;
  r.words[DRA_STV_KEY_ID5] = id5;
  r.words[DRA_STV_KEY_ID10] = id10;
  r.words[DRA_STV_KEY_ID11] = id11;
  r.words[DRA_STV_KEY_ID9] = id9;
  r.words[DRA_STV_KEY_EENTRY] = eentry;
  return r;
}

// The words of a relation of key rows, row after row.
inline std::vector<int> RelationWords(const std::vector<DraStvKeyRow>& rows) {
  std::vector<int> w;
  for (const DraStvKeyRow& r : rows) w.insert(w.end(), r.words, r.words + 16);
  return w;
}

// An ident row of a statics subcase: table code, third ident word, subcase,
// tenth ident word (the entry's word count) and the entry flag.
inline DraStvKeyRow StaticsIdent(int tcode, int id3, int subcase, int id10, int eentry) {
  return KeyRow(10, tcode, id3, subcase, subcase, eentry, id10);
}

// Registers the initialized server `serverId` of the client's group and a
// database at `path` served by it, made the current database; returns the
// database's id.
inline int ServeDatabase(int serverId, const char* path) {
  DraStvServerRecord s;
  s.id = serverId;
  std::strcpy(s.group, "DRAAPI");
  s.initialized = 1;
  int status = 0;
  DraStvAddServer(&s, &status);
  int database = 0;
  DraStvAddDatabase(path, &database);
  DraStvSetCurrentDatabase(database);
  return database;
}

// The ints of a list of int cells, freeing cells and nodes.
inline std::vector<int> TakeIntList(DraListNode* list) {
  std::vector<int> v;
  for (DraListNode* n = list; n; n = n->next) {
    v.push_back(*static_cast<int*>(n->item));
    MEM_FREE(MEM_APPL_RES, n->item);
  }
  DraListFree(list);
  return v;
}

// A grid record of the model: id, position, frame of its displacements and
// frame of its position.
inline std::vector<int> GridRecord(int id, double x, double y, double z, int cd, int cp = 0) {
  std::vector<int> w = {13, 1, 0, 0, id, cp};
  for (double v : {x, y, z}) {
    int pair[2];
    std::memcpy(pair, &v, sizeof pair);
    w.insert(w.end(), pair, pair + 2);
  }
  w.push_back(cd);
  return w;
}

// Translations and rotations of grid g in subcase s: T = (g + s, 2 g, -s),
// R = (0.5 g, 0, s / 4).
inline std::vector<float> Displacement(int grid, int subcase) {
  const float g = static_cast<float>(grid), s = static_cast<float>(subcase);
  return {g + s, 2 * g, -s, 0.5f * g, 0.0f, s / 4};
}
inline StandInDatablock::Record DisplacementRecord(int grid, int subcase) {
  std::vector<int> w = {1, grid * 10, 1};
  for (float v : Displacement(grid, subcase)) w.push_back(StandInRealBits(v));
  return {grid, w};
}

// Axial force of rod e in subcase s: 100 e + s.
inline StandInDatablock::Record RodRecord(int element, int subcase) {
  const float e = static_cast<float>(element), s = static_cast<float>(subcase);
  return {element, {1, element * 10, 0, StandInRealBits(100 * e + s), 0, 0}};
}

// A datablock of the server with its name, type and key, no high
// qualifiers and a one-word key record.
inline StandInDatablock& AddDatablock(StvStandIn& server, const char* name, int type, int key) {
  server.datablocks.emplace_back();
  StandInDatablock& d = server.datablocks.back();
  d.name = name;
  d.type = type;
  d.key = key;
  d.highqual = 0;
  d.keyRecord = {1};
  return d;
}

// The truss of the list-results fixtures: grids 1 to `grids` (grid 3 in
// analysis frame 5), rods 101 (1-2) and 102 (2-3); displacements of every
// grid and forces of both rods in statics subcases 1 and 2, titled
// "TENSION". What the server held before is dropped.
inline void TrussDatablocks(StvStandIn& server, int grids) {
  server.datablocks.clear();
  StandInDatablock& ougv = AddDatablock(server, "OUGV1", 12, 7);
  ougv.relations["subindex"] = RelationWords({StaticsIdent(1, 0, 1, 8, 1), StaticsIdent(1, 0, 2, 8, 1)});
  for (int s = 1; s <= 2; ++s)
    for (int g = 1; g <= grids; ++g) ougv.records[s].push_back(DisplacementRecord(g, s));
  StandInDatablock& oef = AddDatablock(server, "OEF1", 12, 8);
  oef.relations["subindex"] = RelationWords({StaticsIdent(4, 1, 1, 5, 1), StaticsIdent(4, 1, 2, 5, 1)});
  for (int s = 1; s <= 2; ++s)
    for (int e : {101, 102}) oef.records[s].push_back(RodRecord(e, s));
  StandInDatablock& geom1 = AddDatablock(server, "GEOM1", 5, 9);
  geom1.keyRecord.clear();
  for (int g = 1; g <= grids; ++g) {
    geom1.keyRecord.insert(geom1.keyRecord.end(), {g, 1});
    geom1.keyedRecords[g] = GridRecord(g, g - 1.0, 0, 0, g == 3 ? 5 : 0);
  }
  StandInDatablock& geom2 = AddDatablock(server, "GEOM2", 5, 10);
  geom2.keyRecord = {11, 48, 12, 48};
  geom2.keyedRecords = {{11, {8, 48, 0, 0, 101, 1, 1, 2}}, {12, {8, 48, 0, 0, 102, 1, 2, 3}}};
  for (StandInDatablock& d : server.datablocks) d.identTexts[{"TITLE", 1}] = "TENSION";
}

// The client's one result case of load case `lc` in `database` (0 when
// there is not exactly one).
inline int ResultCaseOf(int database, int lc) {
  DraResultCaseData rc;
  rc.loadCaseId = lc;
  int s = -1;
  DraStvGetResultCases(database, &rc, &s);
  const int id = rc.count == 1 ? rc.ids[0] : 0;
  DraStvFreeResultCaseData(&rc);
  return id;
}

// The one layer position of a result type in a result case (0 when the
// read fails or there is not exactly one).
inline int LayerOf(int database, int resultCase, int resultType) {
  DraLayerPositionsData lp;
  lp.resultCaseId = resultCase;
  lp.resultTypeId = resultType;
  int s = -1;
  DraStvGetLayerPositions(database, &lp, &s);
  const int id = s == 0 && lp.count == 1 ? lp.ids[0] : 0;
  DraStvFreeLayerPositionsData(&lp);
  return id;
}

// The scratch folder of one test, made the working folder: the solver
// command the client runs and the job's master and DBALL files; the
// database check of a 2006.1 master dbset with a buffer of 8193 words; the
// centroid row of the element positions. The folder is made below `base`
// (the isolated scratch folder when empty). TearDown undoes all of it.
class SolverFolder {
 public:
  void SetUp(const char* stem, const char* job, const std::string& base = std::string()) {
    StandInResetClient();
    for (const char* v : {"DRA_STVR_NOVERCHK", "DRA_STVR_SDIR", "DRA_STVR_DELIVERY", "TKVK_STAVRIK_SERVER",
                          "DRASTV_STVR_MEM", "DRASTV_DEBUG", "DRA_DEBUG_OPTION"})
      unsetenv(v);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    home = cwd;
    dir = (base.empty() ? IsolateTmpDir() : base) + "/" + stem + "XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::ofstream(dir + "/stavrik.exe") << "x";
    chmod((dir + "/stavrik.exe").c_str(), 0755);
    setenv("DRASTV_POST_STVRCMD", (dir + "/stavrik").c_str(), 1);
    master = dir + "/" + job + ".MASTER";
    std::ofstream(master) << "x";
    std::ofstream(dir + "/" + job + ".DBALL") << "x";
    DbsetInfo() = DraStvDbsetInfo{};
    DbsetInfo().bufferSize = 8193;
    DbsetInfo().versionMajor = 2006;
    DbsetInfo().versionMinor = 1;
    std::strcpy(DbsetInfo().logicalName, "DBMSTR");
    DbsetStatus() = 0;
    DraStvSetDbsetCheck(DbsetCheck);
    QrySetElemPositionCoordTable(kCentroid, 1);
  }
  void TearDown() {
    StandInResetClient();
    DraStvSetDbsetCheck(nullptr);
    QrySetElemPositionCoordTable(nullptr, 0);
    unsetenv("DRASTV_POST_STVRCMD");
    ASSERT_EQ(chdir(home.c_str()), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string home, dir, master;

 private:
  static constexpr QryElemPositionCoordRow kCentroid[] = {{0, 0, 1, 1, 1, {0.5f, 0, 0, 0}, 0}};
};

}  // namespace stvfix
