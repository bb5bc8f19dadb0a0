// Deck framework: factory look-up, read loop, dependents and pass order.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "trans/gtrac/deck/deck.h"
#include "trans/gtrac/deck/runend.h"

namespace {

// A cursor over a list of keywords.
struct ListCursor {
  std::vector<std::string> keywords;
  size_t at = 0;
  bool good() const { return at < keywords.size(); }
  RWCString keyword() const { return good() ? RWCString(keywords[at]) : RWCString(); }
  void nextCard() { ++at; }
  ListCursor* subDeck() { return nullptr; }
};

struct PassLog {
  std::vector<std::string> visits;
};

class TestCard : public TDeckCard<ListCursor, PassLog> {
 public:
  explicit TestCard(const char* kw, int failRead = 0, bool throwOnStore = false)
      : kw_(kw), failRead_(failRead), throwOnStore_(throwOnStore) {}
  TDeckCard* clone() const override { return new TestCard(*this); }
  int read(ListCursor& c) override {
    id_ = static_cast<int>(c.at) + 1;  // position in the deck
    return failRead_;
  }
  int store(PassLog& m) override {
    if (throwOnStore_) throw std::runtime_error("store");
    m.visits.push_back("S" + name());
    return 0;
  }
  int preProcess(PassLog& m) override {
    m.visits.push_back("P" + name());
    return 0;
  }
  int postProcess(PassLog& m) override {
    m.visits.push_back("Q" + name());
    return 0;
  }
  RWCString keyword() const override { return kw_; }
  int id() const override { return id_; }
  std::string name() const { return kw_.std() + std::to_string(id_); }

 private:
  RWCString kw_;
  int failRead_;
  bool throwOnStore_;
  int id_ = 0;
};

// A card that asks for two dependents of keyword "A".
class ParentCard : public TestCard {
 public:
  ParentCard() : TestCard("P") {}
  TDeckCard* clone() const override { return new ParentCard(*this); }
  int numDependents() const override { return 2; }
  RWCString dependentName(int i) const override { return i == 0 ? "A" : "NOPE"; }
  int attachDependent(TDeckCard* card, int i) override {
    attached.push_back(card);
    indices.push_back(i);
    return 0;
  }
  std::vector<TDeckCard*> attached;
  std::vector<int> indices;
};

// A card that ends the run from its read or from its store.
class EndCard : public TestCard {
 public:
  EndCard(const char* kw, bool inRead) : TestCard(kw), inRead_(inRead) {}
  TDeckCard* clone() const override { return new EndCard(*this); }
  int read(ListCursor& c) override {
    if (inRead_) throw CRunEnd(-1, "end of run");
    return TestCard::read(c);
  }
  int store(PassLog& m) override {
    if (!inRead_) throw CRunEnd(-1, "end of run");
    return TestCard::store(m);
  }

 private:
  bool inRead_;
};

// A card whose post-process pass needs it after the store pass.
class PostCard : public TestCard {
 public:
  explicit PostCard(const char* kw) : TestCard(kw) {}
  TDeckCard* clone() const override { return new PostCard(*this); }
  bool postProcesses() const override { return true; }
};

// A card type that declares no pre-processing: its preProcess, logged here, is not called.
class NoPreCard : public TestCard {
 public:
  explicit NoPreCard(const char* kw) : TestCard(kw) {}
  TDeckCard* clone() const override { return new NoPreCard(*this); }
  bool preProcesses() const override { return false; }
};

using TestDeck = TDeck<ListCursor, TDeckCard<ListCursor, PassLog>, PassLog>;

std::vector<std::string> runPasses(TestDeck& deck) {
  PassLog log;
  deck.preProcess(log);
  deck.store(log);
  deck.postProcess(log);
  return log.visits;
}

TEST(DeckFactory, UnknownKeywordsMakeNoCardsAndPassesVisitNothing) {
  TestDeck deck;
  deck.addPrototype(new TestCard("A"));
  ListCursor cur{{"X", "a", "A "}};
  deck.read(cur);
  EXPECT_EQ(deck.factory().instances("A")->entries(), 0u);
  EXPECT_EQ(deck.factory().instances("X"), nullptr);
  EXPECT_TRUE(runPasses(deck).empty());
}

TEST(DeckFactory, PassesVisitPrototypesInRegistrationOrderThenCreationOrder) {
  TestDeck deck;
  deck.addPrototype(new TestCard("A"));
  deck.addPrototype(new TestCard("B"));
  ListCursor cur{{"B", "A", "B"}};
  deck.read(cur);
  EXPECT_EQ(runPasses(deck), (std::vector<std::string>{"PA2", "PB1", "PB3", "SA2", "SB1", "SB3", "QA2", "QB1", "QB3"}));
}

TEST(DeckFactory, PreProcessPassesOverTypesThatDoNotPreProcess) {
  TestDeck deck;
  deck.addPrototype(new TestCard("A"));
  deck.addPrototype(new NoPreCard("N"));
  deck.addPrototype(new TestCard("B"));
  ListCursor cur{{"N", "B", "A", "N", "B"}};
  deck.read(cur);
  EXPECT_EQ(runPasses(deck), (std::vector<std::string>{"PA3", "PB2", "PB5", "SA3", "SN1", "SN4", "SB2", "SB5", "QA3",
                                                       "QN1", "QN4", "QB2", "QB5"}));
}

TEST(DeckFactory, EmptyFactoryPassesDoNothing) {
  TestDeck deck;
  ListCursor cur{{"A"}};
  deck.read(cur);
  EXPECT_TRUE(runPasses(deck).empty());
}

TEST(DeckFactory, FindInstanceByKeywordAndId) {
  TestDeck deck;
  deck.addPrototype(new TestCard("A"));
  ListCursor cur{{"A", "A"}};
  deck.read(cur);
  auto* second = deck.factory().findInstance("A", 2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->id(), 2);
  EXPECT_EQ(deck.factory().findInstance("A", 7), nullptr);
  EXPECT_EQ(deck.factory().findInstance("Z", 0), nullptr);
}

TEST(DeckFactory, ReadErrorStopsReadingAfterTheCursorAdvanced) {
  TestDeck deck;
  deck.addPrototype(new TestCard("A"));
  deck.addPrototype(new TestCard("E", 5));
  ListCursor cur{{"A", "E", "A", "A"}};
  deck.read(cur);
  EXPECT_EQ(cur.at, 2u);
  EXPECT_EQ(deck.factory().instances("A")->entries(), 1u);
}

TEST(DeckFactory, StoreExceptionSkipsOnlyThatCard) {
  TestDeck deck;
  deck.addPrototype(new TestCard("T", 0, true));
  deck.addPrototype(new TestCard("A"));
  ListCursor cur{{"T", "A", "T", "A"}};
  deck.read(cur);
  PassLog log;
  deck.store(log);
  EXPECT_EQ(log.visits, (std::vector<std::string>{"SA2", "SA4"}));
}

// Other exceptions lose one card; the end of the run reaches the caller.
TEST(DeckFactory, RunEndFromReadOrStoreReachesTheCaller) {
  struct Case {
    bool inRead;
    size_t cursorAt;
    std::vector<std::string> stored;
  } cases[] = {{true, 1u, {}}, {false, 3u, {"SA1", "SA3"}}};
  for (const Case& c : cases) {
    TestDeck deck;
    deck.addPrototype(new TestCard("A"));
    deck.addPrototype(new EndCard("E", c.inRead));
    ListCursor cur{{"A", "E", "A"}};
    PassLog log;
    testing::internal::CaptureStdout();
    const int status = runUntilEnd([&] {
      deck.read(cur);
      deck.store(log);
      return 0;
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "end of run\n");
    EXPECT_EQ(status, -1) << c.inRead;
    EXPECT_EQ(cur.at, c.cursorAt) << c.inRead;
    EXPECT_EQ(log.visits, c.stored) << c.inRead;
  }
}

TEST(DeckFactory, DependentsAreCreatedAndHandedOverRightAfterRead) {
  TestDeck deck;
  deck.addPrototype(new TestCard("A"));
  deck.addPrototype(new ParentCard());
  ListCursor cur{{"P"}};
  deck.read(cur);
  auto* parents = deck.factory().instances("P");
  ASSERT_EQ(parents->entries(), 1u);
  auto* parent = static_cast<ParentCard*>((*parents)[0]);
  ASSERT_EQ(parent->attached.size(), 2u);
  EXPECT_EQ(parent->indices, (std::vector<int>{0, 1}));
  ASSERT_EQ(deck.factory().instances("A")->entries(), 1u);
  EXPECT_EQ(parent->attached[0], (*deck.factory().instances("A"))[0]);
  EXPECT_EQ(parent->attached[1], nullptr);  // unknown dependent keyword
}

// Storing and releasing stores what store stores, in the same order, and leaves only the cards
// that post-process; a deck with a card holding dependents keeps every card (a dependent, made
// without a read, has id 0).
TEST(DeckFactory, StoreAndReleaseKeepsOnlyCardsStillNeeded) {
  struct Case {
    std::vector<std::string> keywords;
    std::vector<std::string> stored;
    size_t keptA, keptQ, keptP;
    std::vector<std::string> postProcessed;
  } cases[] = {
      {{"Q", "A", "A", "Q"}, {"SA2", "SA3", "SQ1", "SQ4"}, 0u, 2u, 0u, {"QQ1", "QQ4"}},
      {{"A", "P"}, {"SA1", "SA0", "SP2"}, 2u, 0u, 1u, {"QA1", "QA0", "QP2"}},
      {{}, {}, 0u, 0u, 0u, {}},
  };
  for (const Case& c : cases) {
    TestDeck deck;
    deck.addPrototype(new TestCard("A"));
    deck.addPrototype(new PostCard("Q"));
    deck.addPrototype(new ParentCard());
    ListCursor cur{c.keywords};
    deck.read(cur);
    PassLog stored, post;
    deck.storeAndRelease(stored);
    EXPECT_EQ(stored.visits, c.stored);
    EXPECT_EQ(deck.factory().instances("A")->entries(), c.keptA);
    EXPECT_EQ(deck.factory().instances("Q")->entries(), c.keptQ);
    EXPECT_EQ(deck.factory().instances("P")->entries(), c.keptP);
    deck.postProcess(post);
    EXPECT_EQ(post.visits, c.postProcessed);
  }
}

// A card whose copies live in the factory's arena; it owns heap memory (its name) and counts the
// copies alive, so that a copy left undestroyed shows in the count and in the leak check.
class DeckArenaCard final : public TArenaCard<DeckArenaCard, TestCard> {
 public:
  explicit DeckArenaCard(const char* kw) : TArenaCard(kw), text_(std::string(64, 'x') + kw) { ++alive; }
  DeckArenaCard(const DeckArenaCard& o) : TArenaCard(o), text_(o.text_) { ++alive; }
  ~DeckArenaCard() override { --alive; }
  const std::string& text() const { return text_; }
  static inline int alive = 0;

 private:
  std::string text_;
};

// Cards of an arena prototype are whole copies that keep creation order beside cards copied one
// by one; releasing a prototype's cards, or ending the factory, destroys each of them.
TEST(DeckFactory, ArenaCardsAreWholeCopiesDestroyedOnRelease) {
  DeckArenaCard::alive = 0;
  {
    TestDeck deck;
    deck.addPrototype(new DeckArenaCard("R"));
    deck.addPrototype(new TestCard("A"));
    EXPECT_EQ(DeckArenaCard::alive, 1);
    std::vector<std::string> keywords;
    for (int i = 0; i < 3000; ++i) keywords.push_back(i % 3 == 0 ? "A" : "R");
    ListCursor cur{keywords};
    deck.read(cur);
    auto& rs = *deck.factory().instances("R");
    ASSERT_EQ(rs.entries(), 2000u);
    EXPECT_EQ(DeckArenaCard::alive, 2001);
    for (size_t i = 0; i < rs.entries(); ++i) {
      auto* r = static_cast<DeckArenaCard*>(rs[i]);
      ASSERT_EQ(r->text(), std::string(64, 'x') + "R") << i;
      // Read gave each card its place in the deck: R cards are at positions 2, 3, 5, 6, ...
      ASSERT_EQ(r->id(), static_cast<int>(i / 2 * 3 + i % 2 + 2)) << i;
    }
    PassLog stored;
    deck.storeAndRelease(stored);
    ASSERT_EQ(stored.visits.size(), 3000u);
    EXPECT_EQ(stored.visits[0], "SR2");
    EXPECT_EQ(stored.visits[1999], "SR3000");
    EXPECT_EQ(stored.visits[2000], "SA1");
    EXPECT_EQ(rs.entries(), 0u);
    EXPECT_EQ(DeckArenaCard::alive, 1);  // the prototype
    // Cards read after a release take the arena again; the factory's end destroys them.
    ListCursor more{{"R", "R"}};
    deck.read(more);
    EXPECT_EQ(DeckArenaCard::alive, 3);
  }
  EXPECT_EQ(DeckArenaCard::alive, 0);
}

// An arena card that checks in its store that its own bytes are whole and records how many cards
// of its kind are alive at that moment.
class DeckCountingCard final : public TArenaCard<DeckCountingCard, TestCard> {
 public:
  explicit DeckCountingCard(const char* kw) : TArenaCard(kw), text_(std::string(40, 'y') + kw) { ++alive; }
  DeckCountingCard(const DeckCountingCard& o) : TArenaCard(o), text_(o.text_) { ++alive; }
  ~DeckCountingCard() override { --alive; }
  int store(PassLog& m) override {
    if (text_ != std::string(40, 'y') + "C") m.visits.push_back("broken " + name());
    aliveAtStore.push_back(alive);
    return TestCard::store(m);
  }
  static inline int alive = 0;
  static inline std::vector<int> aliveAtStore;

 private:
  std::string text_;
};

// Storing and releasing ends a prototype's stored cards while its later cards are still being
// stored: every card is stored whole, in order, and the cards alive while storing shrink with the
// cards stored, while a prototype whose cards post-process keeps them all.
TEST(DeckFactory, StoreAndReleaseEndsStoredCardsWhileStoring) {
  DeckCountingCard::alive = 0;
  DeckCountingCard::aliveAtStore.clear();
  {
    TestDeck deck;
    deck.addPrototype(new DeckCountingCard("C"));
    ListCursor cur{std::vector<std::string>(10000, "C")};
    deck.read(cur);
    PassLog stored;
    deck.storeAndRelease(stored);
    ASSERT_EQ(stored.visits.size(), 10000u);
    for (size_t i = 0; i < stored.visits.size(); ++i) ASSERT_EQ(stored.visits[i], "SC" + std::to_string(i + 1));
    const std::vector<int>& seen = DeckCountingCard::aliveAtStore;
    ASSERT_EQ(seen.size(), 10000u);
    EXPECT_EQ(seen.front(), 10001);    // the prototype and every card
    EXPECT_LE(seen.back(), 1024 + 1);  // at most the cards since the last release
    for (size_t i = 1; i < seen.size(); ++i) ASSERT_LE(seen[i], seen[i - 1]) << i;
    EXPECT_EQ(DeckCountingCard::alive, 1);
  }
  EXPECT_EQ(DeckCountingCard::alive, 0);
}

// The leading cards of a prototype can be ended on their own; the cards after them stay whole, and
// a later release or the factory's end destroys each remaining card once.
TEST(DeckFactory, LeadingCardsEndBeforeTheRest) {
  for (const bool releaseRest : {true, false}) {
    DeckArenaCard::alive = 0;
    {
      TestDeck deck;
      deck.addPrototype(new DeckArenaCard("R"));
      ListCursor cur{std::vector<std::string>(3000, "R")};
      deck.read(cur);
      auto& rs = *deck.factory().instances("R");
      deck.factory().releaseLeadingInstancesAt(0, 1000);
      EXPECT_EQ(DeckArenaCard::alive, 2001);
      deck.factory().releaseLeadingInstancesAt(0, 600);  // ended already
      EXPECT_EQ(DeckArenaCard::alive, 2001);
      for (size_t i = 1000; i < rs.entries(); ++i)
        ASSERT_EQ(static_cast<DeckArenaCard*>(rs[i])->text(), std::string(64, 'x') + "R") << i;
      deck.factory().releaseLeadingInstancesAt(0, 5000);  // past the end: every card
      EXPECT_EQ(DeckArenaCard::alive, 1);
      if (releaseRest) {
        deck.factory().releaseInstancesAt(0);
        EXPECT_EQ(rs.entries(), 0u);
        EXPECT_EQ(DeckArenaCard::alive, 1);
      }
    }
    EXPECT_EQ(DeckArenaCard::alive, 0) << releaseRest;
  }
}

// An arena card of some hundred bytes whose copy fails now and then.
class DeckFailingCard final : public TArenaCard<DeckFailingCard, TestCard> {
 public:
  explicit DeckFailingCard(const char* kw) : TArenaCard(kw) { ++alive; }
  DeckFailingCard(const DeckFailingCard& o) : TArenaCard(o), text_(o.text_) {
    if (++copies % 7 == 0) throw std::runtime_error("copy");
    ++alive;
  }
  ~DeckFailingCard() override { --alive; }
  const std::string& text() const { return text_; }
  static inline int alive = 0;
  static inline int copies = 0;

 private:
  std::string text_ = std::string(48, 'z');
  [[maybe_unused]] char room_[200] = {};  // makes the card larger than a chunk's share
};

// A card whose copy failed is lost and takes no place: the cards after it, over many arena
// chunks, are found at their indexes whole and in reading order, and each ends once.
TEST(DeckFactory, ArenaCardsLostInTheirCopyLeaveNoHole) {
  DeckFailingCard::alive = 0;
  DeckFailingCard::copies = 0;
  {
    TestDeck deck;
    deck.addPrototype(new DeckFailingCard("F"));
    ListCursor cur{std::vector<std::string>(7000, "F")};
    deck.read(cur);
    auto& fs = *deck.factory().instances("F");
    ASSERT_EQ(fs.entries(), 6000u);
    EXPECT_EQ(DeckFailingCard::alive, 6001);
    std::size_t i = 0;
    for (auto* card : fs) {
      auto* f = static_cast<DeckFailingCard*>(card);
      ASSERT_EQ(f->text(), std::string(48, 'z')) << i;
      // Positions 7, 14, ... failed: card i was read at position i + i / 6 + 1.
      ASSERT_EQ(f->id(), static_cast<int>(i + i / 6 + 1)) << i;
      ASSERT_EQ(fs[i], card) << i;
      ++i;
    }
    EXPECT_EQ(i, 6000u);
    EXPECT_EQ(deck.factory().findInstance("F", 13), fs[11]);
    EXPECT_EQ(deck.factory().findInstance("F", 14), nullptr);
  }
  EXPECT_EQ(DeckFailingCard::alive, 0);
}

TEST(DeckCard, EqualityNeedsSameKeywordBytesAndId) {
  TestCard a("GNODE   ");
  CSelector same("GNODE   ", 0), shorter("GNODE", 0), other("GNODE   ", 1);
  EXPECT_TRUE(a == same);
  EXPECT_FALSE(a == shorter);
  EXPECT_FALSE(a == other);
}

}  // namespace
