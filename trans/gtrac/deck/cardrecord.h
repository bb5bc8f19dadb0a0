// Cards kept as records of 32-bit words rather than as card objects: a card type read in large
// numbers gives its values as a record and takes them back into a card object when a pass visits
// it. Cards that follow each other with the same values but for numbers that grow by one from card
// to card (element numbers) share one head, so that a run of them costs only their payloads.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// The values of one card: a head of the words its type declares, and a payload whose length
// may differ from card to card.
struct CCardRecord {
  static constexpr int kMaxHead = 8;
  static constexpr int kMaxPayload = 24;

  std::uint32_t head[kMaxHead] = {};
  std::uint32_t payload[kMaxPayload] = {};
  int payloadWords = 0;

  // A real kept bit for bit.
  static std::uint32_t word(float v) { return std::bit_cast<std::uint32_t>(v); }
  static float real(std::uint32_t w) { return std::bit_cast<float>(w); }
  // Appends a real to the payload.
  void put(float v) { payload[payloadWords++] = word(v); }
};

// How a card type lies in records: its head words (at most CCardRecord::kMaxHead), and the head
// words that hold a real number growing by one from card to card, bit j for word j.
struct CCardRecordFormat {
  int headWords = 0;
  std::uint32_t counting = 0;
};

// The word of a counting head word at place k of a run that starts with the word first: the
// real first + k rounded to single precision. A card continues a run only when its word is this
// word bit for bit, so that the card taken back from the run has exactly the values it gave.
inline std::uint32_t cardRecordCounted(std::uint32_t first, std::uint32_t k) {
  // The first card's word as it is: -0 + 0 would be +0.
  if (k == 0) return first;
  return CCardRecord::word(static_cast<float>(static_cast<double>(CCardRecord::real(first)) + k));
}

// The chunks of words that records lie in, for the lists of every card type and thread: cut eight
// to a region of 2 MB that starts at a multiple of its size and is advised to be one huge page, so
// that a region's first write costs one fault rather than one a page. A chunk given back keeps its
// pages; a region goes back whole with its last chunk, but for the one chunks are cut from, which
// is cut again from its start, to the process's region pool (os::regionPool()): where huge pages
// are given it leaves the process, else its pages serve the next region taken (for cards or the
// model's blocks), and a fresh region's chunks come into memory in one call each.
struct CCardRecordChunks {
  static constexpr std::size_t kChunkBytes = std::size_t{256} << 10;
  static constexpr std::size_t kRegionBytes = std::size_t{2} << 20;
  // A chunk of kChunkBytes aligned to them (its bytes are not cleared); throws std::bad_alloc.
  static void* take();
  static void give(void* chunk);
};

// The cards of one type in order: records in chunks of words, runs of records sharing their head,
// and card objects held as they are (made without a read, handed to a card that keeps them).
// Each entry of a chunk: the entry's card count (its high bit marks a held card), the payload
// length, then the head and each card's payload, or the held card's address.
template <class Card>
class TCardRecordList {
 public:
  static constexpr std::size_t kChunkWords = CCardRecordChunks::kChunkBytes / sizeof(std::uint32_t);

  // A card's place for a walk through the list: its entry and its place in the entry.
  struct Place {
    std::size_t chunk = 0;
    std::size_t offset = 0;  // of the entry in the chunk
    std::uint32_t k = 0;     // card of the entry
    std::uint32_t count = 0;
    std::uint32_t payloadWords = 0;
    bool held = false;
  };

  explicit TCardRecordList(const CCardRecordFormat& format) : format_(format) {}
  TCardRecordList(const TCardRecordList&) = delete;
  TCardRecordList& operator=(const TCardRecordList&) = delete;
  ~TCardRecordList() { clear(); }

  std::size_t size() const { return count_; }

  // Appends a card's record: it joins the last run when it continues it.
  void append(const CCardRecord& r) {
    const std::size_t headWords = static_cast<std::size_t>(format_.headWords);
    const std::size_t payloadWords = static_cast<std::size_t>(r.payloadWords);
    if (runOpen_) {
      Chunk& c = chunks_.back();
      std::uint32_t* e = c.words.get() + runOffset_;
      if (e[1] == payloadWords && e[0] < kHeld - 1 && c.used + payloadWords <= kChunkWords &&
          continuesRun(e + 2, e[0], r)) {
        std::copy(r.payload, r.payload + payloadWords, c.words.get() + c.used);
        c.used += payloadWords;
        ++e[0];
        ++count_;
        return;
      }
    }
    std::uint32_t* e = newEntry(2 + headWords + payloadWords);
    e[0] = 1;
    e[1] = static_cast<std::uint32_t>(payloadWords);
    std::copy(r.head, r.head + headWords, e + 2);
    std::copy(r.payload, r.payload + payloadWords, e + 2 + headWords);
    runOpen_ = true;
    runOffset_ = static_cast<std::size_t>(e - chunks_.back().words.get());
    ++count_;
  }

  // Appends a card object, whose ownership the list takes.
  void appendHeld(Card* card) {
    held_.reserve(held_.size() + 1);
    std::uint32_t* e = newEntry(2 + kPointerWords);
    e[0] = kHeld | 1;
    e[1] = 0;
    std::memcpy(e + 2, &card, sizeof card);
    held_.push_back(Held{count_, card});
    runOpen_ = false;
    ++count_;
  }

  // Moves every card of another list of the same format after this list's cards, chunks and
  // held cards as they are; the other list is left empty. Neither list has released cards.
  void splice(TCardRecordList& other) {
    if (other.count_ == 0) return;
    chunks_.reserve(chunks_.size() + other.chunks_.size());
    held_.reserve(held_.size() + other.held_.size());
    for (Chunk& c : other.chunks_) {
      c.firstCard += count_;
      chunks_.push_back(std::move(c));
    }
    for (const Held& h : other.held_) held_.push_back(Held{h.index + count_, h.card});
    count_ += other.count_;
    // The last chunk is the other list's: its last entry is where a run would go on.
    runOpen_ = other.runOpen_;
    runOffset_ = other.runOffset_;
    other.chunks_.clear();
    other.held_.clear();
    other.count_ = 0;
    other.runOpen_ = false;
  }

  // The place of card i (not released, below size()): a search over the chunks and a walk
  // through the entries of one chunk.
  Place placeOf(std::size_t i) const {
    auto at = std::upper_bound(chunks_.begin() + static_cast<std::ptrdiff_t>(firstLive_), chunks_.end(), i,
                               [](std::size_t v, const Chunk& c) { return v < c.firstCard; });
    Place p;
    p.chunk = static_cast<std::size_t>(at - chunks_.begin()) - 1;
    readEntry(p);
    std::size_t card = chunks_[p.chunk].firstCard;
    while (card + p.count <= i) {
      card += p.count;
      p.offset += entryWords(p);
      readEntry(p);
    }
    p.k = static_cast<std::uint32_t>(i - card);
    return p;
  }

  // Moves to the next card. Reads only the chunk of the next card, so that the chunks of the
  // cards before it may be given back already.
  void next(Place& p) const {
    if (++p.k < p.count) return;
    p.offset += entryWords(p);
    if (p.offset >= chunks_[p.chunk].used) {
      ++p.chunk;
      p.offset = 0;
    }
    readEntry(p);
  }

  // The held card at the place, or null for a record.
  Card* heldAt(const Place& p) const {
    if (!p.held) return nullptr;
    Card* card = nullptr;
    std::memcpy(&card, chunks_[p.chunk].words.get() + p.offset + 2, sizeof card);
    return card;
  }

  // The record of the card at the place.
  void recordAt(const Place& p, CCardRecord& r) const {
    const std::uint32_t* e = chunks_[p.chunk].words.get() + p.offset;
    const int headWords = format_.headWords;
    for (int j = 0; j < headWords; ++j)
      r.head[j] = (format_.counting >> j & 1u) != 0 ? cardRecordCounted(e[2 + j], p.k) : e[2 + j];
    r.payloadWords = static_cast<int>(p.payloadWords);
    const std::uint32_t* payload = e + 2 + headWords + std::size_t{p.k} * p.payloadWords;
    std::copy(payload, payload + p.payloadWords, r.payload);
  }

  // The held card at the place, or the record loaded into `into` through `scratch`.
  Card* load(const Place& p, Card& into, CCardRecord& scratch) const {
    if (Card* card = heldAt(p)) return card;
    recordAt(p, scratch);
    into.loadRecord(scratch);
    return &into;
  }

  // Deletes the held cards before card n and gives back the chunks that only cards before it
  // use. Their places must not be used again.
  void releaseBefore(std::size_t n) {
    for (; heldReleased_ < held_.size() && held_[heldReleased_].index < n; ++heldReleased_) {
      delete held_[heldReleased_].card;
      held_[heldReleased_].card = nullptr;
    }
    while (firstLive_ + 1 < chunks_.size() && chunks_[firstLive_ + 1].firstCard <= n) {
      chunks_[firstLive_].words.reset();
      ++firstLive_;
    }
  }

  // Deletes every held card and gives back every chunk.
  void clear() {
    for (std::size_t i = heldReleased_; i < held_.size(); ++i) delete held_[i].card;
    held_.clear();
    held_.shrink_to_fit();
    heldReleased_ = 0;
    chunks_.clear();
    chunks_.shrink_to_fit();
    firstLive_ = 0;
    count_ = 0;
    runOpen_ = false;
  }

  // Words of the chunks not given back.
  std::size_t wordsInUse() const {
    std::size_t words = 0;
    for (std::size_t c = firstLive_; c < chunks_.size(); ++c) words += chunks_[c].used;
    return words;
  }

 private:
  static constexpr std::uint32_t kHeld = std::uint32_t{1} << 31;
  static constexpr std::size_t kPointerWords = (sizeof(Card*) + 3) / 4;

  struct Held {
    std::size_t index;  // in the list
    Card* card;         // null once deleted
  };

  struct ChunkUnmap {
    void operator()(std::uint32_t* p) const { CCardRecordChunks::give(p); }
  };
  static std::uint32_t* mapChunk() { return static_cast<std::uint32_t*>(CCardRecordChunks::take()); }

  struct Chunk {
    std::unique_ptr<std::uint32_t, ChunkUnmap> words;
    std::size_t used = 0;
    std::size_t firstCard = 0;  // index of the chunk's first card
  };

  // True when a card of the record continues the run of count cards whose head is at head.
  bool continuesRun(const std::uint32_t* head, std::uint32_t count, const CCardRecord& r) const {
    for (int j = 0; j < format_.headWords; ++j) {
      const std::uint32_t expected = (format_.counting >> j & 1u) != 0 ? cardRecordCounted(head[j], count) : head[j];
      if (r.head[j] != expected) return false;
    }
    return true;
  }

  // Room for an entry of that many words at the end of the last chunk or in a new one.
  std::uint32_t* newEntry(std::size_t words) {
    if (chunks_.empty() || chunks_.back().used + words > kChunkWords) {
      chunks_.reserve(chunks_.size() + 1);
      Chunk c;
      c.words.reset(mapChunk());
      c.firstCard = count_;
      chunks_.push_back(std::move(c));
      runOpen_ = false;
    }
    Chunk& c = chunks_.back();
    std::uint32_t* e = c.words.get() + c.used;
    c.used += words;
    return e;
  }

  std::size_t entryWords(const Place& p) const {
    return p.held ? 2 + kPointerWords
                  : 2 + static_cast<std::size_t>(format_.headWords) + std::size_t{p.count} * p.payloadWords;
  }

  // Reads the entry at p's chunk and offset, when there is one.
  void readEntry(Place& p) const {
    p.k = 0;
    if (p.chunk >= chunks_.size() || p.offset >= chunks_[p.chunk].used) {
      p.count = 0;
      return;
    }
    const std::uint32_t* e = chunks_[p.chunk].words.get() + p.offset;
    p.held = (e[0] & kHeld) != 0;
    p.count = e[0] & ~kHeld;
    p.payloadWords = e[1];
  }

  CCardRecordFormat format_;
  std::vector<Chunk> chunks_;
  std::size_t firstLive_ = 0;  // chunks before it are given back
  std::size_t count_ = 0;
  bool runOpen_ = false;          // the last entry is a run that may grow
  std::size_t runOffset_ = 0;     // of that run in the last chunk
  std::vector<Held> held_;        // in order
  std::size_t heldReleased_ = 0;  // leading held cards deleted
};
