// MPCs from a deck's BLDEP cards into the database and back out into the
// FEM file of a job.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db/fem/group/currentgroup.h"
#include "db/fem/mpc/dbmpc.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

class E2EMpc : public dbtest::SessionTest {};

struct MpcTermRead {
  int dependent;
  float coeff;
  std::vector<int> nodes, dofs;
};

// DbGetAllMpcTerm starts the walk and each DbGetNextMpcTerm call gives one term, so the database
// must be open. The start is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::vector<MpcTermRead> e2eMpcTerms(int mpc) {
  std::vector<MpcTermRead> out;
  EXPECT_EQ(DbGetAllMpcTerm(mpc, 1), 0);
  // The two 8s passed to DbGetNextMpcTerm match the lengths of nodes and dofs; change them
  // together.
  int term = 0, dep = 0, nn = 0, nd = 0, nodes[8], dofs[8];
  float c = 0;
  // Any non-zero status ends the walk, an error as well as the end of the terms, so the caller has
  // to check how many came back.
  while (DbGetNextMpcTerm(mpc, 1, 8, 8, &term, &dep, &c, nodes, dofs, &nn, &nd) == 0)
    out.push_back({dep, c, std::vector<int>(nodes, nodes + nn), std::vector<int>(dofs, dofs + nd)});
  return out;
}

TEST_F(E2EMpc, BldepCardsGoIntoTheDatabaseAndComeBackOut) {
  const std::string dir = e2eTmp() + "/e2e_mpc";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_mpc/mp.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/mp.fem";
  {
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/mpc.fem", std::ios::binary);
    // The output stream is a temporary: it is flushed and closed at the end of this statement,
    // before the translator reads the copy.
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;
  EXPECT_NE(rev.out.find("inserting        2 MPCs"), std::string::npos) << rev.out;

  // The database: one MPC per card, numbered from 1000, in the current group.
  ASSERT_EQ(open(db), 0);
  int count = 0, ids[4] = {};
  ASSERT_EQ(DbCountMpcs(&count), 0);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(DbGetAllMpcIds(4, ids), 0);
  EXPECT_EQ(ids[0], 1000);
  EXPECT_EQ(ids[1], 1001);
  int type, reserved, frame, seq, nsub, nterms, maxPos, maxDofs;
  float constant;
  ASSERT_EQ(DbGetMpc(1000, &type, &reserved, &frame, &constant, &seq, &nsub, &nterms, &maxPos, &maxDofs), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(nsub, 1);
  EXPECT_EQ(nterms, 2);
  EXPECT_EQ(maxDofs, 3);
  const std::vector<MpcTermRead> terms = e2eMpcTerms(1000);
  ASSERT_EQ(terms.size(), 2u);
  EXPECT_EQ(terms[0].dependent, 0);  // the independent term first
  EXPECT_EQ(terms[0].nodes, (std::vector<int>{2}));
  EXPECT_EQ(terms[0].dofs, (std::vector<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(terms[0].coeff, 1.0f);
  EXPECT_EQ(terms[1].dependent, 1);
  EXPECT_EQ(terms[1].nodes, (std::vector<int>{5}));
  EXPECT_EQ(terms[1].dofs, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(e2eMpcTerms(1001)[1].nodes, (std::vector<int>{6}));
  int group = 0, inGroup = 0, valid = 0;
  ASSERT_EQ(DbGetCurrentGroupId(&group), 0);
  ASSERT_EQ(DbCountMpcsInGroup(group, &inGroup), 0);
  EXPECT_EQ(inGroup, 2);
  ASSERT_EQ(DbValidateMpc(1001, &valid), 0);
  EXPECT_EQ(valid, 1);
  // The session ends here, before the translator opens the same database in a run of its own.
  ASSERT_EQ(DbCloseDatabase(), 0);

  // The FEM file of the job: the deck's BLDEP cards, node numbers through GNODE.
  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "mp_mp"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::vector<E2ECard> in = e2eCards(e2eSlurp(deck));
  const std::vector<E2ECard> out = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  ASSERT_FALSE(out.empty());
  // Maps the second value of a GNODE card to its first: a card starting 5, 3 would turn node
  // number 3 back into id 5, the one the deck uses.
  std::map<int, int> idOfNumber;
  for (const E2ECard& c : out)
    if (c.keyword == "GNODE") idOfNumber[int(c.values[1])] = int(c.values[0]);
  std::vector<std::vector<double>> deckBldep, fileBldep;
  std::map<int, std::vector<double>> bnbcd;
  for (const E2ECard& c : in)
    if (c.keyword == "BLDEP") deckBldep.push_back(c.values);
  for (const E2ECard& c : out) {
    if (c.keyword == "BLDEP") {
      std::vector<double> v = c.values;
      ASSERT_GE(v.size(), 2u);
      // at() throws for a number without a GNODE card, where [] would quietly add id 0.
      v[0] = idOfNumber.at(int(v[0]));
      v[1] = idOfNumber.at(int(v[1]));
      fileBldep.push_back(v);
    }
    if (c.keyword == "BNBCD") bnbcd[idOfNumber.at(int(c.values[0]))] = c.values;
  }
  // Exact comparison, card order included.
  EXPECT_EQ(fileBldep, deckBldep);
  // The dependent dofs of each dependent node carry code 3.
  ASSERT_EQ(bnbcd.count(5), 1u);
  // Values 2 to 7 are the codes of dofs 1 to 6. Node 5 depends in dofs 1, 2 and 3, hence 3, 3, 3,
  // 0, 0, 0. The count is asserted first because [] on an absent node would give an empty vector
  // to index into.
  EXPECT_EQ(std::vector<double>(bnbcd[5].begin() + 2, bnbcd[5].begin() + 8), (std::vector<double>{3, 3, 3, 0, 0, 0}));
  ASSERT_EQ(bnbcd.count(6), 1u);
  // Node 6 is dependent in dofs 1 and 2 only, so its third code stays 0.
  EXPECT_EQ(std::vector<double>(bnbcd[6].begin() + 2, bnbcd[6].begin() + 8), (std::vector<double>{3, 3, 0, 0, 0, 0}));
}

}  // namespace
#endif
