// Cards kept as records: every card comes back with the values it read, bit for bit, in order,
// beside the same deck kept as card objects; runs share a head; held cards keep their place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "trans/gtrac/deck/deck.h"

namespace {

// A deck of keywords, each card with the values it reads.
struct RecCursor {
  std::vector<std::string> keywords;
  std::vector<std::vector<float>> values;
  size_t at = 0;
  bool good() const { return at < keywords.size(); }
  RWCString keyword() const { return good() ? RWCString(keywords[at]) : RWCString(); }
  void nextCard() { ++at; }
  RecCursor* subDeck() { return nullptr; }
};

struct RecLog {
  std::vector<std::string> visits;
};

using RecBase = TDeckCard<RecCursor, RecLog>;

// The values of a card as text, each real by its bits.
// Each real is its word's eight hexadecimal digits, written into the text in place: the tests
// make hundreds of thousands of these texts.
std::string recText(const char* pass, float number, float kind, const float* values, int n) {
  std::string s(pass);
  s.reserve(s.size() + 9 * (2 + static_cast<size_t>(n > 0 ? n : 0)));
  auto bits = [&s](float v, char after) {
    static const char kDigits[] = "0123456789abcdef";
    const std::uint32_t w = CCardRecord::word(v);
    char b[9];
    for (int k = 0; k < 8; ++k) b[k] = kDigits[(w >> (28 - 4 * k)) & 15u];
    b[8] = after;
    s.append(b, sizeof b);
  };
  bits(number, ':');
  bits(kind, ':');
  for (int i = 0; i < n; ++i) bits(values[i], ',');
  return s;
}

// A card of a number (counting), a kind and up to eight values; kept as records unless made with
// asObjects. A read that finds the first value NaN throws after taking the number.
class RecCard final : public TArenaCard<RecCard, RecBase> {
 public:
  explicit RecCard(bool asObjects = false) : asObjects_(asObjects) {}

  int read(RecCursor& c) override {
    const std::vector<float>& v = c.values[c.at];
    number_ = v.at(0);
    if (v.size() > 1 && std::isnan(v[1]) && std::signbit(v[1])) throw std::runtime_error("read");
    kind_ = v.size() > 1 ? v[1] : 0.0f;
    n_ = 0;
    for (size_t i = 2; i < v.size() && n_ < 8; ++i) values_[n_++] = v[i];
    return 0;
  }
  int preProcess(RecLog& m) override { return visit(m, "P"); }
  int store(RecLog& m) override { return visit(m, "S"); }
  int postProcess(RecLog& m) override { return visit(m, "Q"); }
  RWCString keyword() const override { return "R"; }
  int id() const override { return static_cast<int>(number_); }

  const CCardRecordFormat* recordFormat() const override {
    static const CCardRecordFormat format{3, 0x1};
    return asObjects_ ? nullptr : &format;
  }
  void saveRecord(CCardRecord& r) const override {
    r.head[0] = CCardRecord::word(number_);
    r.head[1] = CCardRecord::word(kind_);
    r.head[2] = static_cast<std::uint32_t>(n_);
    r.payloadWords = 0;
    for (int i = 0; i < n_; ++i) r.put(values_[i]);
  }
  void loadRecord(const CCardRecord& r) override {
    number_ = CCardRecord::real(r.head[0]);
    kind_ = CCardRecord::real(r.head[1]);
    n_ = static_cast<int>(r.head[2]);
    for (int i = 0; i < 8; ++i) values_[i] = i < n_ ? CCardRecord::real(r.payload[i]) : 0.0f;
  }

  void setKind(float k) { kind_ = k; }
  std::string text() const { return recText("", number_, kind_, values_, n_); }

 private:
  int visit(RecLog& m, const char* pass) {
    m.visits.push_back(recText(pass, number_, kind_, values_, n_));
    return 0;
  }

  bool asObjects_;
  float number_ = 0.0f;
  float kind_ = 0.0f;
  int n_ = 0;
  float values_[8] = {};
};

// A card kept as an object that asks for an "R" dependent and sets its kind to 77.
class RecParent final : public RecBase {
 public:
  RecBase* clone() const override { return new RecParent(*this); }
  int read(RecCursor&) override { return 0; }
  int store(RecLog& m) override {
    m.visits.push_back("S-parent");
    return 0;
  }
  RWCString keyword() const override { return "P"; }
  int id() const override { return 0; }
  int numDependents() const override { return 1; }
  RWCString dependentName(int) const override { return "R"; }
  int attachDependent(RecBase* card, int) override {
    static_cast<RecCard*>(card)->setKind(77.0f);
    attached = card;
    return 0;
  }
  RecBase* attached = nullptr;
};

using RecDeck = TDeck<RecCursor, RecBase, RecLog>;

// The passes' visits of a deck read from the cursor with the "R" cards kept as records or not.
std::vector<std::string> recPasses(const RecCursor& deckCards, bool asObjects, bool release) {
  RecDeck deck;
  deck.addPrototype(new RecCard(asObjects));
  deck.addPrototype(new RecParent());
  RecCursor cur = deckCards;
  deck.read(cur);
  RecLog log;
  deck.preProcess(log);
  if (release)
    deck.storeAndRelease(log);
  else
    deck.store(log);
  deck.postProcess(log);
  return log.visits;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Decks whose cards run together or break runs for each reason a run breaks.
TEST(CardRecords, PassesSeeEveryCardWithItsValuesAsWhenKeptAsObjects) {
  struct Case {
    const char* name;
    std::vector<std::vector<float>> cards;
  } cases[] = {
      {"run", {{1, 5, 1, 2}, {2, 5, 3, 4}, {3, 5, 5, 6}, {4, 5, 7, 8}}},
      {"number gap", {{1, 5}, {2, 5}, {4, 5}, {5, 5}}},
      {"number down", {{3, 5}, {2, 5}, {1, 5}}},
      {"kind changes", {{1, 5}, {2, 6}, {3, 6}, {4, 5}}},
      {"payload length changes", {{1, 5, 1}, {2, 5, 1, 2}, {3, 5, 1, 2}, {4, 5}}},
      {"signed zero", {{1, 0.0f}, {2, -0.0f}, {3, -0.0f}, {4, 0.0f}}},
      {"negative zero number", {{-0.0f, 1}, {1, 1}, {0.0f, 1}, {1, 1}}},
      {"NaN kind", {{1, kNaN}, {2, kNaN}, {3, 1}}},
      {"NaN number", {{kNaN, 1}, {kNaN, 1}}},
      // 16777217 is not a float: the cards read 16777216 twice, then 16777218.
      {"past 2^24", {{16777215, 1}, {16777216, 1}, {16777216, 1}, {16777218, 1}, {16777220, 1}}},
      {"fractions", {{0.5f, 1}, {1.5f, 1}, {2.5f, 1}, {2.75f, 1}}},
      {"eight values", {{1, 2, 1, 2, 3, 4, 5, 6, 7, 8}, {2, 2, 1, 2, 3, 4, 5, 6, 7, 8}}},
  };
  for (const Case& c : cases) {
    RecCursor cur;
    for (const auto& v : c.cards) {
      cur.keywords.push_back("R");
      cur.values.push_back(v);
    }
    const std::vector<std::string> objects = recPasses(cur, true, false);
    ASSERT_EQ(objects.size(), 3 * c.cards.size()) << c.name;
    EXPECT_EQ(recPasses(cur, false, false), objects) << c.name;
    EXPECT_EQ(recPasses(cur, false, true), recPasses(cur, true, true)) << c.name;
    // What the cards read, as the passes see it.
    for (size_t i = 0; i < c.cards.size(); ++i) {
      const auto& v = c.cards[i];
      std::vector<float> values(v.begin() + 2, v.end());
      EXPECT_EQ(objects[c.cards.size() + i], recText("S", v[0], v[1], values.data(), static_cast<int>(values.size())))
          << c.name << " " << i;
    }
  }
}

// Cards that differ only in their number share a head: a run of them costs its payloads; cards
// that break the run cost a head each. Every card comes back by index and by walk.
TEST(CardRecords, RunsShareOneHeadAndEveryCardComesBack) {
  struct Case {
    bool counting;
    int payload;
    size_t maxWords;
  } cases[] = {
      {true, 0, 5},             // one entry: count, length, three head words
      {true, 2, 5 + 2 * 5000},  // one head, each card's two values
      {false, 0, 5 * 5000},     // a head a card
  };
  for (const Case& c : cases) {
    RecDeck deck;
    deck.addPrototype(new RecCard());
    RecCursor cur;
    for (int i = 0; i < 5000; ++i) {
      cur.keywords.push_back("R");
      std::vector<float> v{static_cast<float>(c.counting ? i + 1 : 2 * i + 1), 3};
      for (int k = 0; k < c.payload; ++k) v.push_back(static_cast<float>(i * 10 + k));
      cur.values.push_back(v);
    }
    deck.read(cur);
    auto& rs = *deck.factory().instances("R");
    ASSERT_EQ(rs.entries(), 5000u);
    // The last card is the card being read, outside the records.
    EXPECT_LE(rs.recordWords(), c.maxWords) << c.counting << c.payload;
    size_t i = 0;
    for (RecBase* card : rs) {
      std::vector<float> values(cur.values[i].begin() + 2, cur.values[i].end());
      const std::string want = recText("", cur.values[i][0], 3, values.data(), c.payload);
      ASSERT_EQ(static_cast<RecCard*>(card)->text(), want) << i;
      ++i;
    }
    EXPECT_EQ(i, 5000u);
    // By index, in any order; a card made for an index stays while others are made.
    RecCard* last = static_cast<RecCard*>(rs[4999]);
    RecCard* first = static_cast<RecCard*>(rs[0]);
    RecCard* middle = static_cast<RecCard*>(rs[2500]);
    EXPECT_EQ(static_cast<RecCard*>(rs[0]), first);
    EXPECT_EQ(first->id(), 1);
    EXPECT_EQ(middle->id(), c.counting ? 2501 : 5001);
    EXPECT_EQ(last->id(), c.counting ? 5000 : 9999);
    EXPECT_EQ(deck.factory().findInstance("R", c.counting ? 4000 : 7999)->id(), c.counting ? 4000 : 7999);
    EXPECT_EQ(deck.factory().findInstance("R", 20000), nullptr);
  }
}

// A card made as a dependent is kept as the object its holder changed, at its place among the
// records, and is the card that the list gives for its index.
TEST(CardRecords, HeldCardsKeepTheirPlaceAndTheirChanges) {
  RecDeck deck;
  deck.addPrototype(new RecCard());
  deck.addPrototype(new RecParent());
  RecCursor cur{{"R", "R", "P", "R", "P", "R"}, {{1, 5}, {2, 5}, {}, {3, 5}, {}, {4, 5}}};
  deck.read(cur);
  auto& rs = *deck.factory().instances("R");
  ASSERT_EQ(rs.entries(), 6u);
  auto& ps = *deck.factory().instances("P");
  EXPECT_EQ(rs[2], static_cast<RecParent*>(ps[0])->attached);
  EXPECT_EQ(rs[4], static_cast<RecParent*>(ps[1])->attached);
  std::vector<int> ids;
  std::vector<std::string> kinds;
  for (RecBase* card : rs) {
    ids.push_back(card->id());
    kinds.push_back(static_cast<RecCard*>(card)->text().substr(9, 8));
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 0, 3, 0, 4}));
  const std::string five = recText("", 0, 5, nullptr, 0).substr(9, 8);
  const std::string held = recText("", 0, 77, nullptr, 0).substr(9, 8);
  EXPECT_EQ(kinds, (std::vector<std::string>{five, five, held, five, held, five}));
}

// Storing and releasing over many chunks: each card is stored whole and in order while the records
// before it are given back, and a card lost in its read keeps what it read.
TEST(CardRecords, StoreAndReleaseOverManyChunksStoresEveryCard) {
  RecDeck deck;
  deck.addPrototype(new RecCard());
  RecCursor cur;
  const int n = 60000;  // no two cards in a run: over 60000 * 13 words, a dozen chunks
  for (int i = 0; i < n; ++i) {
    cur.keywords.push_back("R");
    const float kind = i == 777 ? -kNaN : static_cast<float>(i % 2);
    cur.values.push_back({static_cast<float>(i + 1), kind, 1, 2, 3, 4, 5, 6, 7, static_cast<float>(i)});
  }
  deck.read(cur);
  ASSERT_EQ(deck.factory().instances("R")->entries(), static_cast<size_t>(n));
  RecLog log;
  deck.storeAndRelease(log);
  ASSERT_EQ(log.visits.size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float kind = i == 777 ? 0.0f : static_cast<float>(i % 2);
    const int count = i == 777 ? 0 : 8;
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, static_cast<float>(i)};
    ASSERT_EQ(log.visits[i], recText("S", static_cast<float>(i + 1), kind, values, count)) << i;
  }
  EXPECT_EQ(deck.factory().instances("R")->entries(), 0u);
  EXPECT_EQ(deck.factory().instances("R")->recordWords(), 0u);
}

// The passes' visits of the deck read in parts cut before the given cards, each part by a deck of
// its own, the parts' cards joined in deck order.
std::vector<std::string> recJoinedPasses(const RecCursor& all, const std::vector<size_t>& cuts, bool asObjects,
                                         bool release) {
  auto make = [asObjects] {
    auto deck = std::make_unique<RecDeck>();
    deck->addPrototype(new RecCard(asObjects));
    deck->addPrototype(new RecParent());
    return deck;
  };
  std::unique_ptr<RecDeck> joined = make();
  size_t from = 0;
  for (size_t k = 0; k <= cuts.size(); ++k) {
    const size_t to = k < cuts.size() ? cuts[k] : all.keywords.size();
    RecCursor part;
    part.keywords.assign(all.keywords.begin() + from, all.keywords.begin() + to);
    part.values.assign(all.values.begin() + from, all.values.begin() + to);
    std::unique_ptr<RecDeck> deck = make();
    deck->read(part);
    joined->appendCardsOf(*deck);
    from = to;
  }
  RecLog log;
  joined->preProcess(log);
  if (release)
    joined->storeAndRelease(log);
  else
    joined->store(log);
  joined->postProcess(log);
  return log.visits;
}

// A deck read in parts, each by a deck of its own, and joined in order gives the passes of the deck
// read at once: records whose runs a cut breaks, arena cards, and dependents held by their holders.
TEST(CardRecords, PartsReadApartAndJoinedInOrderGiveThePassesOfOneRead) {
  RecCursor all;
  for (int i = 0; i < 30000; ++i) {
    if (i % 997 == 5) {
      all.keywords.push_back("P");
      all.values.push_back({});
    }
    all.keywords.push_back("R");
    const float kind = i == 12345 ? -kNaN : 3.0f;
    all.values.push_back({static_cast<float>(i + 1), kind, static_cast<float>(i), 1});
  }
  const std::vector<std::vector<size_t>> cutsList = {{1}, {15000}, {7, 8, 20000, all.keywords.size() - 1}};
  for (bool asObjects : {false, true}) {
    for (bool release : {false, true}) {
      const std::vector<std::string> one = recPasses(all, asObjects, release);
      ASSERT_GT(one.size(), 3u * 30000u);
      for (const std::vector<size_t>& cuts : cutsList)
        EXPECT_EQ(recJoinedPasses(all, cuts, asObjects, release), one)
            << asObjects << release << " cut at " << cuts.front();
    }
  }
}

}  // namespace
