/*
 * Checks client data records in a real model database, from the bare row calls up to the index
 * records that CData keeps over them and the writer's text queries. A main index record leads from
 * a type name to the label of a type index, and that one leads from a record's name to the
 * record's label. Each index holds its names as strings and the matching labels as integers in the
 * same order. The fixture gives every test a fresh current database and clears the cached index
 * labels, which belong to the class and not to an object. Later tests take the same path through
 * CZepFEM and also read back the parameter set of a created job.
 */
#include "trans/krv7zep/deckmodel/cdata.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbparamset.h"
#include "platform/kdb/kdb.h"
#include "stream_fixture.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/mpc.h"
#include "db/results/userdata/dbclientdata.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/writer/clientdatatext.h"

namespace {

// A model database made through the engine, current for the test.
class ClientDataTest : public revtest::StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    // The cache is static, so labels found in an earlier test's database would otherwise be taken
    // for labels of this one.
    CData::resetIndexCache();
    path_ = revtest::scratchPath("db");
    ASSERT_TRUE(db_.create(path_.c_str(), "2008 r2").isOk());
    db_.makeCurrent();
    InstanceHandle control;
    ASSERT_TRUE(db_.insert(control, ControlInfo::entity).isOk());
    ASSERT_TRUE(control.setValue(ControlInfo::a_databaseVersion, "3.9").isOk());
    ASSERT_TRUE(control.update().isOk());
    KdbRef<AnalysisCode> code;
    // The job tests look their jobs up under analysis code 32, so its row is committed here before
    // any of them runs.
    ASSERT_TRUE(AnalysisCode::insert(code, 32).isOk());
    ASSERT_TRUE(code->set_name("ZEPRA").isOk());
    ASSERT_TRUE(code.update().isOk());
    ASSERT_TRUE(db_.commit().isOk());
  }
  void TearDown() override {
    db_.close();
    CData::resetIndexCache();
    StreamTest::TearDown();
  }

  // Strings of the record of a label.
  static std::vector<std::string> strings(int label, std::vector<int>* ints = nullptr) {
    // The record is read in two calls: the label gives the row id and the counts, and these size
    // the buffers that the second call fills by id.
    int id = 0, type = 0, nb = 0, ni = 0, nf = 0, ns = 0, len = 0;
    EXPECT_EQ(DbGetClientData(label, &id, &type, &nb, &ni, &nf, &ns, &len), 0);
    // One character more than the stored width leaves room for the terminator, and the zero fill
    // ends a string that is not written in full.
    std::vector<std::vector<char>> buf(static_cast<size_t>(ns), std::vector<char>(len + 1));
    std::vector<char*> ptrs;
    for (auto& b : buf) ptrs.push_back(b.data());
    // One spare element keeps data() pointing at real storage when a count is 0; the spare is
    // dropped again when the integers are copied out.
    std::vector<int> bools(nb + 1), integers(ni + 1);
    std::vector<float> reals(nf + 1);
    EXPECT_EQ(DbGetAllClientData(id, nb, ni, nf, ns, len, bools.data(), integers.data(), reals.data(), ptrs.data()), 0);
    if (ints) *ints = std::vector<int>(integers.begin(), integers.begin() + ni);
    std::vector<std::string> out;
    for (auto& b : buf) out.emplace_back(b.data());
    return out;
  }

  Db db_;
  std::string path_;
};

// Labels passed as 0 are assigned by the call and handed back, while a label that is not 0 is a
// request for that very number.
TEST_F(ClientDataTest, RowOperations) {
  int id = 0, label = 0;
  const int ints[2] = {4, 5};
  const float reals[1] = {1.5f};
  const char* strs[2] = {"AB", "a longer text"};
  // After the type 77 come the counts, no booleans, 2 integers, 1 real and 2 strings, and then the
  // string width 5, which shortens "a longer text" to "a lon".
  ASSERT_EQ(DbCreateClientData(&id, &label, 77, 0, 2, 1, 2, 5, nullptr, ints, reals, strs), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(label, 1);
  int label2 = 0;
  // A record without any values is allowed, and its arrays may then be null.
  ASSERT_EQ(DbCreateClientData(&id, &label2, 77, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(label2, 2);
  int dup = 1;
  // Label 1 is already taken, so the request is refused with an error code and not moved to a free
  // label.
  EXPECT_EQ(DbCreateClientData(&id, &dup, 5, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), 13000004);

  int count = 0;
  EXPECT_EQ(DbCountClientLabelsByType(77, &count), 0);
  EXPECT_EQ(count, 2);
  // A type without records is reported as an error with the count set to 0, not as a success. It
  // also shows that the refused duplicate, which had type 5, left no row behind.
  EXPECT_EQ(DbCountClientLabelsByType(5, &count), 13000126);
  EXPECT_EQ(count, 0);
  int labels[2] = {0, 0};
  EXPECT_EQ(DbGetClientLabelsByType(77, labels), 0);
  EXPECT_EQ(labels[0], 1);
  EXPECT_EQ(labels[1], 2);

  std::vector<int> got;
  // Strings come back cut to the record's width.
  EXPECT_EQ(strings(1, &got), (std::vector<std::string>{"AB", "a lon"}));
  EXPECT_EQ(got, (std::vector<int>{4, 5}));

  EXPECT_EQ(DbDeleteClientData(1), 0);
  // Deleting twice gives the same code as reading a label that has no record, so 13000201 can be
  // used to tell a missing record from other failures.
  EXPECT_EQ(DbDeleteClientData(1), 13000201);
  int uid = 0, type = 0, nb = 0, ni = 0, nf = 0, ns = 0, len = 0;
  EXPECT_EQ(DbGetClientData(1, &uid, &type, &nb, &ni, &nf, &ns, &len), 13000201);
  int next = 0;
  EXPECT_EQ(DbGetNextClientLabel(&next), 0);
  // Label 2 is still in use and label 1 has just been freed, yet the answer is 3: the freed label
  // is not offered again.
  EXPECT_EQ(next, 3);
}

TEST_F(ClientDataTest, FirstRecordBuildsTheIndexesAndIsFoundAgain) {
  CData group(1, "SET_A", "Description of set A");
  group.setTypeName("Group Description");
  // The first put into an empty database has to create the main index and the type index before
  // the record can be entered in them.
  ASSERT_EQ(group.dbPut(), 0);

  const int main = CData::initIndex();
  EXPECT_NE(main, 0);
  std::vector<int> mainInts;
  const std::vector<std::string> mainNames = strings(main, &mainInts);
  // Three strings for two entries: the entries come first and the index's own name closes the
  // list.
  ASSERT_EQ(mainNames.size(), 3u);
  EXPECT_EQ(mainNames[0], "client_type_index");
  EXPECT_EQ(mainNames[1], "Group Description");
  EXPECT_EQ(mainNames[2], "Index_of_indexes");
  int count = 0;
  EXPECT_EQ(DbCountClientLabelsByType(CData::kMainIndexFirstType, &count), 0);
  // Only one main index may exist; a second one would split the entries between them.
  EXPECT_EQ(count, 1);

  // Found again by type name and name.
  int typeIndex = 0, label = 0;
  // Finding a record takes two lookups, first the type name in the main index and then the
  // record's name in the type index found there.
  ASSERT_EQ(CData::FindbyIndexId(main, "Group Description", &typeIndex), 0);
  ASSERT_EQ(CData::FindbyIndexId(typeIndex, "SET_A", &label), 0);
  // A record stores its text first and its name second; the name lets a reader check whose record
  // it has reached.
  EXPECT_EQ(strings(label), (std::vector<std::string>{"Description of set A", "SET_A"}));
  // The index's own name never matches.
  int value = 7;
  // The 7 put in beforehand shows that a miss clears the output to 0 and does not leave the old
  // value standing.
  EXPECT_EQ(CData::FindbyIndexId(main, "Index_of_indexes", &value), 1);
  EXPECT_EQ(value, 0);

  // The type of the records differs from every index record's type.
  const int type = CData::clientTypeFor("Group Description");
  int uid = 0, t = 0, nb = 0, ni = 0, nf = 0, ns = 0, len = 0;
  ASSERT_EQ(DbGetClientData(CData::typeIndexLabel(), &uid, &t, &nb, &ni, &nf, &ns, &len), 0);
  EXPECT_NE(type, t);
  ASSERT_EQ(DbGetClientData(typeIndex, &uid, &t, &nb, &ni, &nf, &ns, &len), 0);
  EXPECT_NE(type, t);

  // The whole error text is compared, so one lookup of a label without a record is expected and
  // the later lookups, the missed one included, must add nothing.
  EXPECT_EQ(err(), "FindbyIndexId(), DbGetClientData #1 13000201\n");
  const std::string text = mlg();
  EXPECT_NE(text.find(" Initialising client data indexing ...  ... main index does not exist - creating it ...\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" ... adding new entry (SET_A ["), std::string::npos) << text;

  // After the run the index is found in the database, not made again.
  CData::resetIndexCache();
  // With the cache cleared the label can come only from the database, so an equal label means that
  // the stored index was found.
  EXPECT_EQ(CData::initIndex(), main);
  EXPECT_NE(mlg().find(" ... main index found. ["), std::string::npos);
}

// The writer's text queries: a type without records, an owner without a record, the record's
// text with a warning when the record names another owner, and a damaged record refused.
TEST_F(ClientDataTest, TextQueriesGiveTheRecordOrTheirFallbacks) {
  std::vector<char> text(10000, '\0');
  // Result 1 stands for a type that has no records at all, and the buffer then holds a fallback
  // text made from the owner's name.
  EXPECT_EQ(getJobNameText("J1", text.data(), static_cast<int>(text.size())), 1);
  EXPECT_STREQ(text.data(), "J1 TEXT RECORD ");
  EXPECT_EQ(getGroupDescription("G", text.data(), static_cast<int>(text.size())), 1);
  EXPECT_STREQ(text.data(), "G No Group Description client data set.");

  CData job(1, "OTHERJOB", "text of another job");
  job.setTypeName("Job Name Text Record");
  ASSERT_EQ(job.dbPut(), 0);
  CData group(2, "SET_A", "Description of set A");
  group.setTypeName("Group Description");
  ASSERT_EQ(group.dbPut(), 0);
  // Both types have records now but none for these owners, which gives result 2 and a different
  // fallback text from result 1.
  EXPECT_EQ(getJobNameText("J1", text.data(), static_cast<int>(text.size())), 2);
  EXPECT_STREQ(text.data(), "J1 Description");
  EXPECT_EQ(getGroupDescription("G", text.data(), static_cast<int>(text.size())), 2);
  EXPECT_STREQ(text.data(), "G Description for this group not found in client data");
  EXPECT_EQ(getGroupDescription("SET_A", text.data(), static_cast<int>(text.size())), 0);
  EXPECT_STREQ(text.data(), "Description of set A");
  EXPECT_EQ(getJobNameText("OTHERJOB", text.data(), static_cast<int>(text.size())), 0);
  EXPECT_STREQ(text.data(), "text of another job");

  // An index entry that leads to another owner's record: its text, after the warning.
  int typeIndex = 0, label = 0;
  ASSERT_EQ(CData::FindbyIndexId(CData::initIndex(), "Group Description", &typeIndex), 0);
  ASSERT_EQ(CData::FindbyIndexId(typeIndex, "SET_A", &label), 0);
  // The new entry points at SET_A's label, so the index says ALIAS while the record itself still
  // says SET_A.
  ASSERT_EQ(CData::AddIndexEntry(typeIndex, "ALIAS", label), 0);
  (void)err();
  // A buffer size of 8 leaves 7 characters and the terminator, hence "Descrip".
  EXPECT_EQ(getGroupDescription("ALIAS", text.data(), 8), 0);
  EXPECT_STREQ(text.data(), "Descrip");  // cut to the caller's buffer
  EXPECT_NE(err().find("Warning: group [ALIAS] descriptive data thinks that it belongs to [SET_A]\n"),
            std::string::npos);

  // A record whose stored string length is negative is refused, the buffer left as it was.
  int id = 0, type = 0, nb = 0, ni = 0, nf = 0, ns = 0, len = 0;
  // The entity is looked up by row id and not by label, so the label is first translated.
  ASSERT_EQ(DbGetClientData(label, &id, &type, &nb, &ni, &nf, &ns, &len), 0);
  KdbRef<ClientEntity> record;
  ASSERT_TRUE(ClientEntity::lookup(record, id).isOk());
  ASSERT_TRUE(record->set_maxStringLength(-5).isOk());
  ASSERT_TRUE(record.update().isOk());
  // A known text is put in first, as an untouched buffer could not be told from a rewritten one
  // otherwise.
  std::strcpy(text.data(), "kept");
  EXPECT_EQ(getGroupDescription("SET_A", text.data(), static_cast<int>(text.size())), -1);
  EXPECT_STREQ(text.data(), "kept");
}

// The type name and the name together identify a record. The number given to CData plays no part,
// as the two JOB records have numbers 1 and 2.
TEST_F(ClientDataTest, SameNameReplacesUnderTheSameLabel) {
  CData first(1, "JOB", "first text");
  first.setTypeName("Job Name Text Record");
  ASSERT_EQ(first.dbPut(), 0);
  CData second(2, "JOB", "second text");
  second.setTypeName("Job Name Text Record");
  ASSERT_EQ(second.dbPut(), 0);
  CData other(3, "OTHER", "other text");
  other.setTypeName("Job Name Text Record");
  ASSERT_EQ(other.dbPut(), 0);

  int typeIndex = 0, label = 0;
  ASSERT_EQ(CData::FindbyIndexId(CData::initIndex(), "Job Name Text Record", &typeIndex), 0);
  ASSERT_EQ(CData::FindbyIndexId(typeIndex, "JOB", &label), 0);
  EXPECT_EQ(strings(label)[0], "second text");
  // JOB is listed once and keeps its first place, ahead of OTHER, although it was put twice.
  EXPECT_EQ(strings(typeIndex), (std::vector<std::string>{"JOB", "OTHER", "Job Name Text Record"}));
  int count = 0;
  DbCountClientLabelsByType(CData::clientTypeFor("Job Name Text Record"), &count);
  // Three puts leave two rows, so the replaced JOB record does not stay behind as an orphan.
  EXPECT_EQ(count, 2);
}

// The limits are 31 characters for a name, 319 for the text and 63 for a type name; longer input
// is shortened silently.
TEST_F(ClientDataTest, TextsAreCut) {
  const std::string name31(31, 'n');
  const std::string data(400, 'd');
  // A name of exactly 31 characters must survive whole, which guards the limit against being one
  // too small.
  CData exact(1, name31.c_str(), "x");
  EXPECT_EQ(std::string(exact.name()), name31);
  CData longer(2, (name31 + "zz").c_str(), data.c_str());
  EXPECT_EQ(std::string(longer.name()), name31);
  EXPECT_EQ(std::string(longer.data()), std::string(319, 'd'));
  longer.setTypeName(std::string(70, 't').c_str());
  EXPECT_EQ(std::strlen(longer.typeName()), 63u);
}

TEST_F(ClientDataTest, StoreWritesEveryRecordThroughTheModel) {
  CDataStore store;
  // The test keeps ownership of both records and deletes them itself at the end.
  auto* a = new CData(1, "A", "text a");
  a->setTypeName("Group Description");
  auto* b = new CData(2, "B", "text b");
  b->setTypeName("Group Description");
  store.insert(a);
  store.insert(b);
  GroupStore groups;
  MpcStore mpcs;
  CZepFEM fem(groups, mpcs, store);
  fem.addClientData();
  int typeIndex = 0, label = 0;
  ASSERT_EQ(CData::FindbyIndexId(CData::initIndex(), "Group Description", &typeIndex), 0);
  EXPECT_EQ(CData::FindbyIndexId(typeIndex, "B", &label), 0);
  EXPECT_EQ(strings(label)[0], "text b");
  delete a;
  delete b;
}

TEST_F(ClientDataTest, JobWithoutGroupsHasNoResultGroups) {
  GroupStore groups;
  MpcStore mpcs;
  CDataStore store;
  CZepFEM fem(groups, mpcs, store);
  fem.setJobName("db_deck");
  fem.createJob();
  int jobId = 0;
  ASSERT_EQ(DbGetIdGivenJobNameCode(32, "db_deck", &jobId), 0);
  char name[256] = "", description[256] = "";
  int paramSet = 0, status = 0;
  ASSERT_EQ(DbGetJobInfo(32, jobId, name, description, &paramSet, &status), 0);
  EXPECT_STREQ(description, "Job Created By Reader");
  // Starting at -1 makes the expected 0 proof that the entry was read, not a leftover of the
  // initial value.
  int type = 0, integer = -1;
  float real = 0;
  char text[256] = "";
  ASSERT_EQ(DbFGetParamSetEntry(paramSet, "NUM_RESULT_GROUPS", &type, &real, text, &integer), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(integer, 0);
  ASSERT_EQ(DbFGetParamSetEntry(paramSet, "SUPERELEMENT", &type, &real, text, &integer), 0);
  EXPECT_STREQ(text, "Reader_JobT1.FEM");
  // The result is not checked because a missing entry is recognised by type -1. With a count of 0
  // there must be no RESULT_GROUP_1.
  DbFGetParamSetEntry(paramSet, "RESULT_GROUP_1", &type, &real, text, &integer);
  EXPECT_EQ(type, -1);
}

TEST_F(ClientDataTest, JobListsEveryGroup) {
  GroupStore groups;
  GTraC::Group g1(1, "left"), g2(2, "right");
  groups.insert(&g1);
  groups.insert(&g2);
  MpcStore mpcs;
  CDataStore store;
  CZepFEM fem(groups, mpcs, store);
  fem.setJobName("with_groups");
  fem.createJob();
  int jobId = 0, paramSet = 0, status = 0;
  ASSERT_EQ(DbGetIdGivenJobNameCode(32, "with_groups", &jobId), 0);
  char name[256] = "", description[256] = "", text[256] = "";
  ASSERT_EQ(DbGetJobInfo(32, jobId, name, description, &paramSet, &status), 0);
  int type = 0, integer = 0;
  float real = 0;
  ASSERT_EQ(DbFGetParamSetEntry(paramSet, "NUM_RESULT_GROUPS", &type, &real, text, &integer), 0);
  EXPECT_EQ(integer, 2);
  ASSERT_EQ(DbFGetParamSetEntry(paramSet, "RESULT_GROUP_2", &type, &real, text, &integer), 0);
  // Group entries are numbered from 1, so the second group inserted is RESULT_GROUP_2.
  EXPECT_STREQ(text, "right");
}

}  // namespace

namespace {

// The store's records written in one batch: the type index lists every name once in store order,
// a repeated name replaces its record under the same label, and a later single put finds them.
TEST_F(ClientDataTest, StoreOfManyRecordsKeepsOneIndexEntryPerName) {
  CDataStore store;
  std::vector<std::unique_ptr<CData>> owned;
  const int n = 300;
  for (int i = 0; i < n; ++i) {
    const std::string name = "SET_" + std::to_string(i);
    owned.push_back(std::make_unique<CData>(i + 1, name.c_str(), ("text " + std::to_string(i)).c_str()));
    owned.back()->setTypeName("Group Description");
    store.insert(owned.back().get());
  }
  // The store now holds 301 records with 300 different names, SET_7 occurring twice.
  owned.push_back(std::make_unique<CData>(n + 1, "SET_7", "replaced text"));
  owned.back()->setTypeName("Group Description");
  store.insert(owned.back().get());
  GroupStore groups;
  MpcStore mpcs;
  CZepFEM fem(groups, mpcs, store);
  fem.addClientData();

  int typeIndex = 0;
  ASSERT_EQ(CData::FindbyIndexId(CData::initIndex(), "Group Description", &typeIndex), 0);
  std::vector<int> labels;
  const std::vector<std::string> names = strings(typeIndex, &labels);
  // 300 distinct names and the index's own name make 301 strings.
  ASSERT_EQ(names.size(), static_cast<size_t>(n + 1));
  for (int i = 0; i < n; ++i) EXPECT_EQ(names[static_cast<size_t>(i)], "SET_" + std::to_string(i));
  EXPECT_EQ(names.back(), "Group Description");
  int label = 0;
  ASSERT_EQ(CData::FindbyIndexId(typeIndex, "SET_7", &label), 0);
  // Names and labels run in parallel, so the label at position 7 belongs to SET_7, and the
  // replacement must have kept it.
  EXPECT_EQ(label, labels[7]);
  EXPECT_EQ(strings(label)[0], "replaced text");
  ASSERT_EQ(CData::FindbyIndexId(typeIndex, "SET_299", &label), 0);
  EXPECT_EQ(strings(label)[0], "text 299");
  int count = 0;
  DbCountClientLabelsByType(CData::clientTypeFor("Group Description"), &count);
  EXPECT_EQ(count, n);

  // A single put after the batch sees the batch's entries.
  CData extra(1000, "SET_EXTRA", "extra");
  extra.setTypeName("Group Description");
  ASSERT_EQ(extra.dbPut(), 0);
  // The extra name brings the entries to 301, and with the index's own name there are 302 strings.
  EXPECT_EQ(strings(typeIndex).size(), static_cast<size_t>(n + 2));
  // The owned records are declared after the store and so are destroyed before it; the store gives
  // up its pointers first.
  for (auto& d : owned) store.remove(d.get());
}

}  // namespace
