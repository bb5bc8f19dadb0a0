// The README's list of what a round trip changes, held against the project's own decks: each
// example and test deck that reads cleanly is read into a new database and written back, and the
// written file read and written once more. Nodes are matched by their coordinates and elements
// by their external ids; every card kind whose cards then differ between deck and file must be
// named by the list's first part, and every one that differs between the first and the second
// file by its second part. A card kind that the reader does not know must have gone to the
// rejected-line file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"
#include "trans/krv7zep/cards/cardtable.h"

#ifdef KDBINIT_EXE
namespace {

// Cards read field by field as the reader reads them: the 8-column keyword, then fields of 16
// columns up to column 72, continuation lines opening with 8 blanks; a 'D' exponent read as 'E'.
struct RlCard {
  std::string keyword;
  std::vector<double> values;
};

std::vector<RlCard> rlCards(const std::string& text) {
  std::vector<RlCard> cards;
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(at, eol - at);
    at = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (line[0] != ' ') {
      std::string keyword = line.substr(0, std::min<size_t>(8, line.size()));
      keyword.erase(keyword.find_last_not_of(' ') + 1);
      cards.push_back({keyword, {}});
    } else if (cards.empty()) {
      continue;
    }
    for (size_t from = 8; from < line.size() && from < 72; from += 16) {
      std::string field = line.substr(from, 16);
      for (char& c : field)
        if (c == 'D' || c == 'd') c = 'E';
      char* stop = nullptr;
      const double v = std::strtod(field.c_str(), &stop);
      if (stop != field.c_str()) cards.back().values.push_back(v);
    }
  }
  return cards;
}

// The positions of the values that name a node or an element, by keyword.
const std::map<std::string, std::vector<size_t>> kRlNodeFields = {
    {"GNODE", {0, 1}}, {"GCOORD", {0}}, {"BNBCD", {0}},   {"BNDOF", {0}},    {"BNDISPL", {4}},
    {"BNLOAD", {4}},   {"BNTEMP", {4}}, {"BNACCLO", {4}}, {"BLDEP", {0, 1}}, {"BNMASS", {0}}};
const std::map<std::string, std::vector<size_t>> kRlElementFields = {
    {"GELMNT1", {1}}, {"GELREF1", {0}}, {"BEUSLO", {4}}, {"BEISTE", {4}}, {"BELLO2", {4}},
    {"BELOAD1", {4}}, {"BEUVLO", {4}},  {"MTRMEL", {0}}, {"MTRSEL", {0}}, {"MTRSOL", {0}}};

// The written cards with their node and element numbers given back the numbers of `reference`:
// nodes by coordinates (nodes at one point in the order of their numbers), elements by external
// id.
std::vector<RlCard> rlInNumbersOf(std::vector<RlCard> cards, const std::vector<RlCard>& reference) {
  const auto at = [](const RlCard& c) {
    return std::vector<float>{float(c.values[1]), float(c.values[2]), float(c.values[3])};
  };
  const auto nodesAt = [&at](const std::vector<RlCard>& list) {
    std::map<std::vector<float>, std::vector<double>> out;
    for (const RlCard& c : list)
      if (c.keyword == "GCOORD" && c.values.size() >= 4) out[at(c)].push_back(c.values[0]);
    for (auto& [point, numbers] : out) std::sort(numbers.begin(), numbers.end());
    return out;
  };
  std::map<double, double> elementOfExternal;
  for (const RlCard& c : reference)
    if (c.keyword == "GELMNT1" && c.values.size() >= 2) elementOfExternal[c.values[0]] = c.values[1];
  std::map<double, double> node, element;
  const auto referenceAt = nodesAt(reference);
  for (const auto& [point, numbers] : nodesAt(cards)) {
    const auto r = referenceAt.find(point);
    if (r == referenceAt.end()) continue;
    for (size_t k = 0; k < numbers.size() && k < r->second.size(); ++k) node[numbers[k]] = r->second[k];
  }
  for (const RlCard& c : cards)
    if (c.keyword == "GELMNT1" && c.values.size() >= 2 && elementOfExternal.count(c.values[0]))
      element[c.values[1]] = elementOfExternal.at(c.values[0]);
  const auto give = [](std::map<double, double>& numbers, double& v) {
    if (numbers.count(v)) v = numbers.at(v);
  };
  for (RlCard& c : cards) {
    if (auto f = kRlNodeFields.find(c.keyword); f != kRlNodeFields.end())
      for (size_t k : f->second)
        if (k < c.values.size()) give(node, c.values[k]);
    if (auto f = kRlElementFields.find(c.keyword); f != kRlElementFields.end())
      for (size_t k : f->second)
        if (k < c.values.size()) give(element, c.values[k]);
    if (c.keyword == "GELMNT1")
      for (size_t k = 4; k < c.values.size(); ++k) give(node, c.values[k]);
    if (c.keyword == "GSETMEMB" && c.values.size() > 3)
      for (size_t k = 4; k < c.values.size(); ++k) give(c.values[3] == 1 ? node : element, c.values[k]);
  }
  return cards;
}

// Values as single-precision numbers, trailing zeros left out.
std::vector<float> rlValues(const RlCard& c) {
  std::vector<float> v(c.values.begin(), c.values.end());
  while (!v.empty() && v.back() == 0) v.pop_back();
  return v;
}

// The keywords whose cards are not the same (as a multiset of values) in the two lists.
std::set<std::string> rlDiffering(const std::vector<RlCard>& a, const std::vector<RlCard>& b) {
  std::map<std::string, std::multiset<std::vector<float>>> inA, inB;
  for (const RlCard& c : a) inA[c.keyword].insert(rlValues(c));
  for (const RlCard& c : b) inB[c.keyword].insert(rlValues(c));
  std::set<std::string> out;
  for (const auto& [keyword, values] : inA)
    if (!inB.count(keyword) || inB.at(keyword) != values) out.insert(keyword);
  for (const auto& [keyword, values] : inB)
    if (!inA.count(keyword)) out.insert(keyword);
  return out;
}

// The card kinds that the reader registers.
std::set<std::string> rlRegistered() {
  std::set<std::string> out;
  for (int i = 0; i < zepCardTableSize; ++i) {
    std::string keyword = zepCardTable[i].keyword;
    keyword.erase(keyword.find_last_not_of(' ') + 1);
    out.insert(keyword);
  }
  return out;
}

// The card kinds that the README's section "What a round trip changes" names in backquotes (the
// first word of each), before and after the paragraph on a written file read back.
struct RlList {
  std::set<std::string> firstTrip, secondTrip;
};

RlList rlReadmeList() {
  const std::string readme = e2eSlurp(std::string(KRV_TEST_DATA_DIR) + "/../../README.md");
  RlList list;
  const size_t start = readme.find("### What a round trip changes");
  EXPECT_NE(start, std::string::npos);
  if (start == std::string::npos) return list;
  const size_t end = readme.find("\n## ", start);
  const size_t again = readme.find("A written file read back", start);
  EXPECT_LT(again, end);
  const std::set<std::string> registered = rlRegistered();
  for (size_t at = readme.find('`', start); at != std::string::npos && at < end;) {
    const size_t close = readme.find('`', at + 1);
    if (close == std::string::npos) break;
    const std::string span = readme.substr(at + 1, close - at - 1);
    const std::string word = span.substr(0, span.find(' '));
    if (registered.count(word)) (at < again ? list.firstTrip : list.secondTrip).insert(word);
    at = readme.find('`', close + 1);
  }
  return list;
}

struct RlTrip {
  RunResult reverse, forward;
  std::string written, rejected;
};

RlTrip rlTrip(const std::string& name, const std::string& deck) {
  RlTrip t;
  const std::string dir = e2eTmp() + "/e2e_rl_" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string db = e2eNewDatabase("e2e_rl_" + name + "/" + name + ".db");
  std::ofstream(dir + "/" + name + ".fem", std::ios::binary) << deck;
  t.reverse = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", name + ".fem"}, {}, dir);
  if (t.reverse.status != 0) return t;
  t.rejected = e2eSlurp(dir + "/" + name + ".fem.rej");
  t.forward = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", name + "_" + name}, {}, dir);
  t.written = e2eSlurp(dir + "/Reader_JobT1.FEM");
  return t;
}

std::vector<std::string> rlProjectDecks() {
  std::vector<std::string> decks;
  for (const std::string& dir :
       {std::string(KRV_TEST_DATA_DIR) + "/../../examples", std::string(KRV_TEST_DATA_DIR) + "/krv7zep"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().extension() == ".fem") decks.push_back(entry.path().string());
  std::sort(decks.begin(), decks.end());
  return decks;
}

// The cards of each keyword.
std::map<std::string, size_t> rlCounts(const std::vector<RlCard>& cards) {
  std::map<std::string, size_t> out;
  for (const RlCard& c : cards) ++out[c.keyword];
  return out;
}

// The cards of the rejected-line file by keyword: its lines "[<line>][<keyword in 8 columns>] ...".
std::map<std::string, size_t> rlRejectedCounts(const std::string& rejected) {
  std::map<std::string, size_t> out;
  size_t at = 0;
  while (at < rejected.size()) {
    size_t eol = rejected.find('\n', at);
    if (eol == std::string::npos) eol = rejected.size();
    const std::string line = rejected.substr(at, eol - at);
    at = eol + 1;
    const size_t close = line.find("][");
    if (line.empty() || line[0] != '[' || close == std::string::npos || line.size() < close + 11) continue;
    const std::string number = line.substr(1, close - 1);
    if (number.find_first_of("0123456789") == std::string::npos) continue;  // the header
    std::string keyword = line.substr(close + 2, 8);
    keyword.erase(keyword.find_last_not_of(' ') + 1);
    if (!keyword.empty()) ++out[keyword];
  }
  return out;
}

// The project's decks that are not to round-trip, each with the run that refuses it, its exit
// status and a text of its .err file.
struct RlRefused {
  const char* deck;  // path below tests/data/krv7zep
  bool forward;      // the forward run fails (the reverse run stores the deck)
  int status;
  const char* err;
};
const RlRefused kRlRefused[] = {
    // Cards that cannot be read end the read: nothing of the deck is stored.
    {"empty.fem", false, 23, "is empty"},
    {"unknown.fem", false, 23, "No card could be read from the deck"},
    {"cards/badmass.fem", false, 23, "line 1 of deck cards_badmass.fem: Invalid entity id (BNMASS node number 0)"},
    {"cards/badnode.fem", false, 23, "Invalid entity id (GCOORD node number 0)"},
    {"cards/badtype4.fem", false, 23, "unrecognised element type"},
    {"cards/badtype9.fem", false, 23, "unsupported element type"},
    // Elements or masses on nodes that no GCOORD card defines.
    {"bnmass.fem", false, 255, "Node 5, which no GCOORD card of"},
    {"cards/masses.fem", false, 255, "Node 5, which no GCOORD card of"},
    {"cards/elements.fem", false, 255, "Node 77, which no GCOORD card of"},
    {"cards/thickness29.fem", false, 255, "Node 1, which no GCOORD card of"},
    // Temperatures on nodes without elements have no card: the forward run names them and fails.
    {"cards/nodal_loads.fem", true, 255,
     "LBC Temperature_Nodal_lc1 of load case Default has no values on its FE entities; it is not written"},
};

TEST(E2ERoundTripList, EveryChangeOfTheProjectsDecksIsInTheReadmeList) {
  const RlList list = rlReadmeList();
  ASSERT_FALSE(list.firstTrip.empty());
  ASSERT_FALSE(list.secondTrip.empty());
  const std::set<std::string> registered = rlRegistered();
  const std::vector<std::string> decks = rlProjectDecks();
  ASSERT_GE(decks.size(), 45u);
  int tripped = 0;
  size_t refusedSeen = 0;
  for (const std::string& path : decks) {
    // Decks of sub-folders take the folder's name before their own: names stay apart.
    const std::filesystem::path deckPath(path);
    const std::string folder = deckPath.parent_path().filename().string();
    const std::string name =
        (folder == "krv7zep" || folder == "examples" ? std::string() : folder + "_") + deckPath.stem().string();
    SCOPED_TRACE(path);
    const std::string deck = e2eSlurp(path);
    const RlTrip first = rlTrip(name, deck);
    // The decks that are not to round-trip fail as they should, and only they.
    const RlRefused* refused = nullptr;
    for (const RlRefused& r : kRlRefused)
      if (path.size() > std::strlen(r.deck) && path.ends_with(std::string("/krv7zep/") + r.deck)) refused = &r;
    if (refused) {
      ++refusedSeen;
      const RunResult& run = refused->forward ? first.forward : first.reverse;
      if (refused->forward) {
        EXPECT_EQ(first.reverse.status, 0) << first.reverse.out;
      }
      EXPECT_EQ(run.status, refused->status) << run.out;
      const std::string dir = e2eTmp() + "/e2e_rl_" + name;
      const std::string err = e2eSlurp(dir + (refused->forward ? "/Reader_JobT1.FEM.err" : "/" + name + ".fem.err"));
      EXPECT_NE(err.find(refused->err), std::string::npos) << err;
      EXPECT_FALSE(std::filesystem::exists(dir + "/Reader_JobT1.FEM"));
      continue;
    }
    ASSERT_EQ(first.reverse.status, 0) << first.reverse.out;
    ++tripped;
    ASSERT_EQ(first.forward.status, 0) << first.forward.out;
    const std::vector<RlCard> in = rlCards(deck), out = rlInNumbersOf(rlCards(first.written), in);
    const std::map<std::string, size_t> inCounts = rlCounts(in), outCounts = rlCounts(out);
    const std::map<std::string, size_t> rejectedCounts = rlRejectedCounts(first.rejected);
    for (const std::string& keyword : rlDiffering(in, out)) {
      const size_t had = inCounts.count(keyword) ? inCounts.at(keyword) : 0;
      const size_t has = outCounts.count(keyword) ? outCounts.at(keyword) : 0;
      if (registered.count(keyword)) {
        EXPECT_TRUE(list.firstTrip.count(keyword)) << keyword << " changes (" << had << " cards in the deck, " << has
                                                   << " in the file) and the list does not name it";
      } else if (path.ends_with("/cards/sets.fem") && keyword == "BADLEAD") {
        // The line after a GSETMEMB card is its continuation, whatever its first 8 columns hold.
        EXPECT_EQ(has, 0u) << keyword << " is written";
      } else {
        // Each card of a keyword the reader does not know is a line of the rejected-line file.
        EXPECT_EQ(has, 0u) << keyword << " is written";
        EXPECT_EQ(rejectedCounts.count(keyword) ? rejectedCounts.at(keyword) : 0, had)
            << keyword << " cards are not all in the rejected lines";
      }
    }

    const RlTrip second = rlTrip(name + "_again", first.written);
    ASSERT_EQ(second.reverse.status, 0) << second.reverse.out;
    ASSERT_EQ(second.forward.status, 0) << second.forward.out;
    const std::vector<RlCard> once = rlCards(first.written), twice = rlInNumbersOf(rlCards(second.written), once);
    const std::map<std::string, size_t> onceCounts = rlCounts(once), twiceCounts = rlCounts(twice);
    // A written file holds no card the reader does not know.
    EXPECT_EQ(rlRejectedCounts(second.rejected), (std::map<std::string, size_t>{})) << second.rejected;
    for (const std::string& keyword : rlDiffering(once, twice)) {
      if (keyword == "DATE") continue;  // the date and the host of the run
      EXPECT_TRUE(list.secondTrip.count(keyword))
          << keyword << " changes on a second trip (" << (onceCounts.count(keyword) ? onceCounts.at(keyword) : 0)
          << " cards, then " << (twiceCounts.count(keyword) ? twiceCounts.at(keyword) : 0)
          << ") and the list does not name it";
    }
  }
  EXPECT_EQ(refusedSeen, std::size(kRlRefused));
  EXPECT_GE(tripped, 30);
}

}  // namespace
#endif
