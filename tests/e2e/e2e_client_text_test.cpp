// The job's text record read back by a forward run: a record whose stored string length is
// damaged is refused, and the FEM file is still written whole, without the job's text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/results/userdata/dbclientdata.h"
#include "platform/kdb/kdb.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

class E2EClientText : public dbtest::SessionTest {};

// The id of the client-data record whose second string (its owner) is the name; 0 when none.
int e2eClientRecordOf(const std::string& owner) {
  KdbIter<ClientEntity> it;
  KdbRef<ClientEntity> ce;
  std::vector<int> labels;
  if (ClientEntity::initIterator(it, ClientEntityid(), 0).isOk())
    while (it.next(ce).isOk()) labels.push_back(ce->label());
  for (int label : labels) {
    int id = 0, type = 0, nb = 0, ni = 0, nf = 0, ns = 0, width = 0;
    if (DbGetClientData(label, &id, &type, &nb, &ni, &nf, &ns, &width) != 0 || ns < 2) continue;
    std::vector<int> logicals(static_cast<size_t>(nb) + 1), integers(static_cast<size_t>(ni) + 1);
    std::vector<float> reals(static_cast<size_t>(nf) + 1);
    std::vector<std::vector<char>> texts(static_cast<size_t>(ns), std::vector<char>(static_cast<size_t>(width) + 1));
    std::vector<char*> strings;
    for (auto& t : texts) strings.push_back(t.data());
    if (DbGetAllClientData(id, nb, ni, nf, ns, width, logicals.data(), integers.data(), reals.data(), strings.data()) ==
            0 &&
        owner == strings[1])
      return id;
  }
  return 0;
}

TEST_F(E2EClientText, ADamagedJobTextRecordIsRefusedAndTheFileWrittenWithoutIt) {
  const std::string dir = e2eTmp() + "/e2e_clienttext";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_clienttext/ct.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/ct.fem";
  {
    // The small deck with a job text after its first card.
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/small.fem", std::ios::binary);
    std::string first, rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = rest.find('\n') + 1;
    first = rest.substr(0, end);
    rest = rest.substr(end);
    std::ofstream(deck, std::ios::binary)
        << first
        << "TEXT      1.00000000E+00  0.00000000E+00  1.00000000E+00  7.20000000E+01\n"
           "        The job's own text\n"
        << rest;
  }
  RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;

  ASSERT_EQ(open(db), 0);
  const int record = e2eClientRecordOf("ct_ct");
  ASSERT_NE(record, 0);
  KdbRef<ClientEntity> ce;
  ASSERT_TRUE(ClientEntity::lookup(ce, record).isOk());
  ASSERT_TRUE(ce->set_maxStringLength(-5).isOk());
  ASSERT_TRUE(ce.update().isOk());
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "ct_ct"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::vector<E2ECard> out = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().keyword, "IEND");
  // The TEXT card announces the legend line and the default load case only.
  bool text = false;
  for (const E2ECard& c : out)
    if (c.keyword == "TEXT" && c.values.size() >= 4 && c.values[0] == 2) {
      EXPECT_EQ(c.values[2], 2) << "no description lines";
      text = true;
    }
  EXPECT_TRUE(text);
}

}  // namespace
#endif
