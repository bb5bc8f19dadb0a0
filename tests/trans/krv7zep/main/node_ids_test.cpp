// The reverse's node store holds each node id once, whatever cards make its nodes and in whatever
// order: GCOORD, GNODE and GELMNT1 cards each take the node of their id where there is one, so a
// second GCOORD card of a node moves it. Decks read by one thread and by several. Once the nodes
// take the numbers GNODE cards give them, a number given to two nodes is found and named with the
// lines of its cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/trans/krv7zep/deckmodel/reverse_fixture.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/deckmodel/cdata.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/main/deckrefs.h"
#include "trans/krv7zep/main/zepdeck.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

using revtest::ReverseTest;

// A card of a keyword and its fields, four 16-column fields to a line.
void nodeIdsCard(std::FILE* f, const char* keyword, std::initializer_list<double> values) {
  std::fprintf(f, "%-8s", keyword);
  int i = 0;
  for (double v : values) {
    if (i > 0 && i % 4 == 0) std::fprintf(f, "\n        ");
    std::fprintf(f, "%16.8e", v);
    ++i;
  }
  std::fprintf(f, "\n");
}

// What a seeded deck gives: each node's coordinates from the last GCOORD card of its id, and each
// element's four nodes.
struct NodeIdsDeck {
  std::map<int, std::vector<float>> last;
  std::map<int, std::vector<int>> elements;
  int gcoords = 0;
};

// A deck of GCOORD cards on ids drawn from a small range (most ids given two to four times, in no
// order), a GNODE card for some of the nodes before or after their GCOORD cards, and GELMNT1 cards
// on the nodes, some before the nodes' first GCOORD card. Coordinates are quarters, which a float
// holds exactly.
NodeIdsDeck nodeIdsWriteDeck(const std::string& path, unsigned seed) {
  std::mt19937 rng(seed);
  NodeIdsDeck out;
  const int ids = 20 + static_cast<int>(rng() % 60);
  std::vector<int> order;
  for (int id = 1; id <= ids; ++id)
    for (int k = 0, times = 1 + static_cast<int>(rng() % 4); k < times; ++k) order.push_back(id);
  std::shuffle(order.begin(), order.end(), rng);
  std::uniform_int_distribution<int> quarter(-400, 400);
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return out;
  nodeIdsCard(f, "IDENT", {1, 1, 1});
  std::set<int> gnoded;
  int element = 0;
  auto elementCard = [&]() {
    std::vector<int> nodes;
    while (nodes.size() < 4) {
      const int id = 1 + static_cast<int>(rng() % static_cast<unsigned>(ids));
      if (std::find(nodes.begin(), nodes.end(), id) == nodes.end()) nodes.push_back(id);
    }
    ++element;
    out.elements[element] = nodes;
    nodeIdsCard(f, "GELMNT1",
                {double(element), double(element), 24, 0, double(nodes[0]), double(nodes[1]), double(nodes[2]),
                 double(nodes[3])});
  };
  for (const int id : order) {
    if (rng() % 5 == 0) elementCard();
    if (!gnoded.count(id) && rng() % 3 == 0) {
      gnoded.insert(id);
      nodeIdsCard(f, "GNODE", {double(id), double(id), 6, 123456});
    }
    std::vector<float> xyz;
    for (int k = 0; k < 3; ++k) xyz.push_back(0.25f * static_cast<float>(quarter(rng)));
    nodeIdsCard(f, "GCOORD", {double(id), xyz[0], xyz[1], xyz[2]});
    out.last[id] = xyz;
    ++out.gcoords;
  }
  for (int k = 0; k < 5; ++k) elementCard();
  nodeIdsCard(f, "IEND", {0, 0, 0, 0});
  std::fclose(f);
  return out;
}

TEST_F(ReverseTest, EveryNodeIdIsHeldOnceAtItsLastGcoordCard) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    for (const int threads : {1, 3}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", threads " + std::to_string(threads));
      const std::string deckName = revtest::scratchPath("deck" + std::to_string(seed) + ".fem");
      const NodeIdsDeck expected = nodeIdsWriteDeck(deckName, seed);
      ASSERT_GT(expected.gcoords, static_cast<int>(expected.last.size()));
      zepSetReadThreads(threads);
      // The read threads go back to the default whatever way the read ends.
      struct DefaultThreads {
        ~DefaultThreads() { zepSetReadThreads(0); }
      } defaultThreads;
      CMessageLog::resetCounts();
      {
        // Each read starts from empty stores (the nodes go first, as the fixture's do).
        ztest::IsolatedStore<GTraC::Element> elements{elementStore()};
        ztest::IsolatedStore<GTraC::Node> nodes{nodeStore()};
        GroupStore groups;
        MpcStore mpcs;
        CDataStore clientData;
        CZepFEM model{groups, mpcs, clientData};
        CZepDeck deck;
        CZepCursor cursor(deckName.c_str(), 8);
        cursor.setDeckName(deckName.c_str());
        testing::internal::CaptureStdout();
        deck.read(cursor, model);
        deck.preProcess(model);
        deck.storeAndRelease(model);
        deck.postProcess(model);
        (void)testing::internal::GetCapturedStdout();
        infoStream.close();
        errorStream.close();
        infoStream.setEcho(0);
        errorStream.setEcho(0);
        EXPECT_EQ(deck.status(), 0);

        // The store's ids rise from node to node: none is held twice, and each is that of a card.
        std::vector<int> held;
        {
          DbObjectStoreIterator<GTraC::Node> it(model.nodes());
          while (GTraC::Node* n = it()) {
            EXPECT_TRUE(held.empty() || n->id() > held.back()) << n->id();
            held.push_back(n->id());
            const auto at = expected.last.find(n->id());
            ASSERT_NE(at, expected.last.end()) << n->id();
            EXPECT_EQ(n->x(), at->second[0]) << n->id();
            EXPECT_EQ(n->y(), at->second[1]) << n->id();
            EXPECT_EQ(n->z(), at->second[2]) << n->id();
          }
        }
        EXPECT_EQ(held.size(), expected.last.size());
        // Each element holds the nodes of its card's ids, the nodes of the store.
        EXPECT_EQ(model.elements().entries(), static_cast<int>(expected.elements.size()));
        for (const auto& [id, nodes] : expected.elements) {
          GTraC::Element* e = model.elements().find(id);
          ASSERT_NE(e, nullptr) << id;
          ASSERT_EQ(e->numNodes(), 4) << id;
          for (int k = 0; k < 4; ++k) {
            ASSERT_NE(e->node(k), nullptr) << id;
            EXPECT_EQ(e->node(k)->id(), nodes[static_cast<std::size_t>(k)]) << id;
            EXPECT_EQ(e->node(k), model.nodes().find(nodes[static_cast<std::size_t>(k)])) << id;
          }
        }
      }
    }
  }
}

// A deck of nodes 1 .. count in shuffled order, each with a GNODE card giving it an external number
// (a shuffled permutation, some numbers given to a second node as well) and a GCOORD card; the
// numbers given twice and the deck lines of their GNODE cards.
struct NodeNumbersDeck {
  std::map<int, std::vector<int>> linesOf;  // of each external number's GNODE cards
  std::set<int> twice;
};

NodeNumbersDeck nodeNumbersWriteDeck(const std::string& path, unsigned seed, bool repeats) {
  std::mt19937 rng(seed);
  NodeNumbersDeck out;
  const int count = 10 + static_cast<int>(rng() % 40);
  std::vector<int> numbers, order;
  for (int k = 1; k <= count; ++k) numbers.push_back(100 + 3 * k), order.push_back(k);
  std::shuffle(numbers.begin(), numbers.end(), rng);
  std::shuffle(order.begin(), order.end(), rng);
  if (repeats)
    for (int k = 0; k < 1 + count / 8; ++k) {
      const std::size_t a = rng() % numbers.size(), b = rng() % numbers.size();
      if (numbers[a] != numbers[b]) numbers[b] = numbers[a];
    }
  std::map<int, int> given;
  for (int n : numbers) ++given[n];
  for (const auto& [n, times] : given)
    if (times > 1) out.twice.insert(n);
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return out;
  nodeIdsCard(f, "IDENT", {1, 1, 1});
  int line = 1;
  for (const int k : order) {
    const int number = numbers[static_cast<std::size_t>(k - 1)];
    nodeIdsCard(f, "GNODE", {double(number), double(k), 6, 123456});
    out.linesOf[number].push_back(++line);
    nodeIdsCard(f, "GCOORD", {double(k), 0.5 * k, 0, 0});
    ++line;
  }
  nodeIdsCard(f, "IEND", {0, 0, 0, 0});
  std::fclose(f);
  return out;
}

TEST_F(ReverseTest, NodeNumbersGivenTwiceAreNamedWithTheirGnodeCards) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    for (const bool repeats : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (repeats ? ", repeats" : ""));
      const std::string deckName = revtest::scratchPath("numbers" + std::to_string(seed) + ".fem");
      const NodeNumbersDeck expected = nodeNumbersWriteDeck(deckName, seed, repeats);
      ASSERT_EQ(expected.twice.empty(), !repeats);
      CMessageLog::resetCounts();
      ztest::IsolatedStore<GTraC::Element> elements{elementStore()};
      ztest::IsolatedStore<GTraC::Node> nodes{nodeStore()};
      GroupStore groups;
      MpcStore mpcs;
      CDataStore clientData;
      CZepFEM model{groups, mpcs, clientData};
      CZepDeck deck;
      CZepCursor cursor(deckName.c_str(), 8);
      cursor.setDeckName(deckName.c_str());
      testing::internal::CaptureStdout();
      deck.read(cursor, model);
      deck.preProcess(model);
      deck.storeAndRelease(model);
      deck.postProcess(model);
      model.processNodes();
      const int reported = zepReportNodeNumbersGivenTwice(deckName.c_str(), model);
      const std::string out = testing::internal::GetCapturedStdout();
      infoStream.close();
      errorStream.close();
      infoStream.setEcho(0);
      errorStream.setEcho(0);

      EXPECT_EQ(std::set<int>(model.nodeNumbersGivenTwice().begin(), model.nodeNumbersGivenTwice().end()),
                expected.twice);
      EXPECT_EQ(reported, static_cast<int>(expected.twice.size()));
      for (const int n : expected.twice) {
        std::string lines;
        const std::vector<int>& at = expected.linesOf.at(n);
        for (std::size_t i = 0; i < at.size(); ++i)
          lines += (i == 0 ? "" : i + 1 == at.size() ? " and " : ", ") + std::to_string(at[i]);
        EXPECT_NE(out.find("ERROR - Node number " + std::to_string(n) +
                           " is given to more than one node by the GNODE cards of lines " + lines + " of " + deckName +
                           ": nothing of the deck is stored."),
                  std::string::npos)
            << n << "\n"
            << out;
      }
      if (!repeats) {
        // Numbers given once: the nodes take them, each held once.
        std::vector<int> held;
        DbObjectStoreIterator<GTraC::Node> it(model.nodes());
        while (GTraC::Node* node = it()) held.push_back(node->id());
        std::vector<int> numbers;
        for (const auto& entry : expected.linesOf) numbers.push_back(entry.first);
        EXPECT_EQ(held, numbers);
        EXPECT_EQ(out.find("ERROR - Node number"), std::string::npos) << out;
      }
    }
  }
}

}  // namespace
