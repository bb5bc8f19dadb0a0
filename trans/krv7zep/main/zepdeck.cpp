#include "trans/krv7zep/main/zepdeck.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <fstream>
#include <ostream>
#include <string>

#include "trans/gtrac/deck/readcapture.h"
#include "trans/gtrac/deck/runend.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/cardtable.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepDeck::kRejectHeader = "[ Line ][KEYWORD8] line from file ->";

namespace {
constexpr int kProgressStride = 4096;
}  // namespace

namespace {

std::string& zepdeckMessageFileFailures() {
  static std::string failures;
  return failures;
}

// Says on standard output that a message file cannot be written, once per file, and keeps it for
// the run's status.
void zepdeckNoteMessageFile(int error, const char* name) {
  if (error == 0) return;
  std::string& failures = zepdeckMessageFileFailures();
  const std::string key = std::string("[") + name + "]";
  if (failures.find(key) != std::string::npos) return;
  failures += key;
  std::cout << "ERROR - The message file " << name << " cannot be written: " << std::strerror(error) << std::endl;
}

// The card a deck ends inside: its keyword without trailing blanks and its first line.
struct ZepCutCard {
  std::string keyword;
  int line = 0;
};

// Why a deck gave no complete read, when the deck itself says: not a file, empty, a line too
// long, a card cut short by the end of the deck, no line that is a card. Empty when the cause is
// in the cards.
std::string zepdeckReadFailureCause(const CZepCursor& cursor, int lineNumber, bool lineTooLong, int processed,
                                    bool noCardRead, const ZepCutCard& cut) {
  const std::string name = cursor.deckName().data();
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return "The deck " + name + " cannot be read: " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "The deck " + name + " is not a file.";
  if (lineTooLong)
    return "Line " + std::to_string(lineNumber) + " of the deck " + name + " is longer than " +
           std::to_string(CDeckCursorR::kMaxLine) + " characters.";
  if (!cut.keyword.empty())
    return "The deck " + name + " ends inside the " + cut.keyword + " card of line " + std::to_string(cut.line) +
           ": lines of the card are missing.";
  if (processed == 0) {
    if (st.st_size == 0) return "The deck " + name + " is empty.";
    return "The deck " + name + " holds no card.";
  }
  if (noCardRead)
    return "No card could be read from the deck " + name + ": all of its " + std::to_string(processed) +
           " card lines were rejected.";
  return {};
}

// The read error of a card that took a field it cannot take (text, nan, inf, a value beyond
// single precision): 0 when it took none.
int zepdeckFieldFault(CZepCursor& cursor, std::uint64_t key) {
  if (cursor.fieldFault() == nullptr) return 0;
  const RWCString keyword = CZepCursor::keywordText(key);
  CZepCardCheck check(cursor, keyword.data());
  return check.fieldFault();
}

}  // namespace

bool zepMessageFilesFailed() { return !zepdeckMessageFileFailures().empty(); }

void zepCheckMessageFiles(const char* mlgName, const char* errName) {
  infoStream << std::flush;
  errorStream << std::flush;
  zepdeckNoteMessageFile(infoStream.errorNumber(), mlgName);
  zepdeckNoteMessageFile(errorStream.errorNumber(), errName);
}

long zepProcessMillis() { return static_cast<long>(static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC); }

CZepDeck::CZepDeck() : status_(0) {
  for (int i = 0; i < zepCardTableSize; ++i) addPrototype(zepCardTable[i].create());
}

CZepDeck::~CZepDeck() = default;

namespace {

// The slot of a keyword's eight bytes in a table of mask + 1 slots.
std::size_t zepdeckSlot(std::uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

void CZepDeck::indexKeywords() {
  std::size_t size = 16;
  while (size < 2 * factory_.numPrototypes()) size *= 2;
  keywordSlots_.assign(size, KeywordSlot{});
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < factory_.numPrototypes(); ++i) {
    // The cursor's keyword has eight bytes: a prototype's keyword of another length never matches.
    const RWCString keyword = factory_.prototype(i)->keyword();
    if (keyword.length() != static_cast<std::size_t>(CZepCursor::kKeywordWidth)) continue;
    const std::size_t prototype = factory_.prototypeIndex(keyword);
    if (prototype >= factory_.numPrototypes()) continue;
    const std::uint64_t key = CZepCursor::keywordKey(keyword.data(), keyword.length());
    std::size_t slot = zepdeckSlot(key, mask);
    while (keywordSlots_[slot].prototype != kNoPrototype && keywordSlots_[slot].key != key) slot = (slot + 1) & mask;
    keywordSlots_[slot] = KeywordSlot{key, prototype};
  }
}

std::size_t CZepDeck::prototypeOf(std::uint64_t key) const {
  const std::size_t mask = keywordSlots_.size() - 1;
  for (std::size_t slot = zepdeckSlot(key, mask);; slot = (slot + 1) & mask) {
    const KeywordSlot& s = keywordSlots_[slot];
    if (s.prototype == kNoPrototype || s.key == key) return s.prototype;
  }
}

RWCString CZepDeck::rejectedLine(int lineNumber, const RWCString& keyword, const RWCString& line) {
  char number[32];
  std::snprintf(number, sizeof number, "%6d", lineNumber);
  RWCString out("[");
  out += number;
  out += "][";
  out += keyword;
  out += "] ";
  out += line;
  return out;
}

// How a read ended: the read status, the lines taken, the card the deck ends inside, and where the
// cursor stood.
struct CZepDeck::ReadEnd {
  int status = 0;
  int processed = 0;
  int cards = 0;    // lines read as a card the deck knows
  int refused = 0;  // cards that said why they cannot be stored
  ZepCutCard cut;
  int lineNumber = 0;
  bool lineTooLong = false;
};

// A part of the deck read by one thread: the cards that start in [begin, end).
struct CZepDeck::Range {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  int fieldWidth = 8;
  std::unique_ptr<CZepDeck> deck;  // the range's cards
  CReadCapture capture;            // what the range wrote, in order
  ReadEnd readEnd;
  bool runEnded = false;   // a CRunEnd ended the range
  bool good = false;       // the cursor can read on after the range
  std::uint64_t next = 0;  // where the cursor stood after the range's last card
  int nextFieldWidth = 8;  // the cursor's field width there
};

namespace {

int zepdeckThreadsSet = 0;

// Ranges a deck is cut into for each thread that reads it.
constexpr std::uint64_t kRangesPerThread = 4;

// The count in KRV7ZEP_THREADS, or 0 when it holds none from 1 to 256.
int zepdeckEnvironmentThreads() {
  const char* text = std::getenv("KRV7ZEP_THREADS");
  if (!text || !*text) return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (*end != '\0' || n < 1 || n > 256) return 0;
  return static_cast<int>(n);
}

// True when a deck line that starts at p starts a card: a keyword's first letter.
inline bool zepdeckCardStart(char c) { return c >= 'A' && c <= 'Z'; }

// The start of the first card line at or after offset (a line start after a line end at or after
// offset - 1), or size when there is none; offset 0 is the deck's start.
std::uint64_t zepdeckNextCardStart(int fd, std::uint64_t offset, std::uint64_t size) {
  if (offset == 0) return 0;
  constexpr std::size_t kWindow = std::size_t{1} << 16;
  std::unique_ptr<char[]> window(new char[kWindow]);
  std::uint64_t at = offset - 1;  // the byte before a candidate line
  bool afterLineEnd = false;
  while (at < size) {
    const ssize_t got = ::pread(fd, window.get(), kWindow, static_cast<off_t>(at));
    if (got <= 0) return size;
    for (ssize_t i = 0; i < got; ++i) {
      if (afterLineEnd && zepdeckCardStart(window[static_cast<std::size_t>(i)]))
        return at + static_cast<std::uint64_t>(i);
      afterLineEnd = window[static_cast<std::size_t>(i)] == '\n';
    }
    at += static_cast<std::uint64_t>(got);
  }
  return size;
}

// Runs f(i) for every i in [0, n) on that many threads, the calling thread one of them, each
// thread taking the next i as it is done with one.
template <class F>
void zepdeckRunEach(std::size_t threads, std::size_t n, F f) {
  std::atomic<std::size_t> next{0};
  auto work = [&next, n, &f] {
    for (std::size_t i = next++; i < n; i = next++) f(i);
  };
  std::vector<std::thread> others;
  const std::size_t count = std::min(threads, n);
  others.reserve(count > 0 ? count - 1 : 0);
  for (std::size_t t = 1; t < count; ++t) others.emplace_back(work);
  work();
  for (std::thread& t : others) t.join();
}

}  // namespace

int zepReadThreads() {
  if (zepdeckThreadsSet > 0) return zepdeckThreadsSet;
  if (const int n = zepdeckEnvironmentThreads()) return n;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

bool zepReadThreadsSet() { return zepdeckThreadsSet > 0 || zepdeckEnvironmentThreads() > 0; }

void zepSetReadThreads(int threads) { zepdeckThreadsSet = threads > 0 ? threads : 0; }

void CZepDeck::read(CZepCursor& cursor, CZepFEM& model) {
  const long start = zepProcessMillis();
  const RWCString deckName = cursor.deckName();

  const RWCString mlgName = deckName + ".mlg";
  infoStream.open(mlgName.data(), std::ios::out, 436);
  infoStream.setEcho(1);
  infoStream << "Writing info messages to file: " << mlgName.data() << std::endl;

  const RWCString errName = deckName + ".err";
  errorStream.open(errName.data(), std::ios::out, 436);
  errorStream.setEcho(1);
  infoStream << "       error messages to file: " << errName.data() << std::endl;

  const RWCString rejName = deckName + ".rej";
  errno = 0;
  std::ofstream rej(rejName.data(), std::ios::out | std::ios::trunc);
  int rejError = rej.is_open() ? 0 : (errno != 0 ? errno : EIO);
  infoStream << "       rejected cards to file: " << rejName.data() << std::endl;
  zepdeckNoteMessageFile(infoStream.errorNumber(), mlgName.data());
  zepdeckNoteMessageFile(errorStream.errorNumber(), errName.data());
  zepdeckNoteMessageFile(rejError, rejName.data());
  // Flushed at once: a run the error limit ends leaves the file complete.
  rej << kRejectHeader << std::endl;

  ReadEnd end;
  // Keywords are looked up by their eight bytes: the prototypes registered now.
  indexKeywords();
  const int threads = zepReadThreads();
  if (threads <= 1 || !readInRanges(cursor, model, rej, threads, end)) {
    int status = 0;
    int processed = 0;
    int thisSecond = 0;
    long progress = zepProcessMillis();
    cursor.nextCard();

    while (cursor.good() && status == 0) {
      std::uint64_t key = 0;
      try {
        key = cursor.keywordKey();
        const std::size_t prototype = prototypeOf(key);
        CZepCard* card = prototype != kNoPrototype ? factory_.newCardAt(prototype) : nullptr;
        if (card) {
          // A card that cannot be read stops the read; the termination lines below name its line.
          const int line = cursor.lineNumber();
          cursor.clearFieldFault();
          status = card->readInto(cursor, model);
          if (status == 0) status = zepdeckFieldFault(cursor, key);
          if (status == 0) ++end.cards;
          if (cursor.readPastEnd()) {
            const RWCString text = CZepCursor::keywordText(key);
            std::string keyword(text.data(), text.length());
            while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
            end.cut = ZepCutCard{keyword, line};
            if (status == 0) status = kZepCardReadError;
          }
          attachDependents(*card);
        } else {
          rej << rejectedLine(cursor.lineNumber(), cursor.keywordText(key), cursor.currentLine()) << std::endl;
        }
      } catch (const CRunEnd&) {
        throw;
      } catch (...) {
        // The line is lost; reading goes on.
      }
      cursor.nextCard();
      ++processed;
      ++thisSecond;
      // The process clock is read every kProgressStride cards: reading it costs more than a card.
      if (processed % kProgressStride != 0) continue;
      const long now = zepProcessMillis();
      if (now - progress > 1000) {
        progress = now;
        infoStream << " read " << std::to_string(thisSecond) << " lines (in 1s) " << CZepCursor::keywordText(key).data()
                   << std::endl;
        thisSecond = 0;
      }
    }
    end.status = status;
    end.processed = processed;
    end.refused = cursor.refusedCards();
    end.lineNumber = cursor.lineNumber();
    end.lineTooLong = cursor.lineTooLong();
  }

  int status = end.status;
  // Cards that cannot be stored were each named: the deck is not stored.
  if (status == 0 && end.refused > 0) status = kZepCardReadError;
  // A deck without one card the translator knows is not a deck: nothing of it is stored.
  if (end.processed == 0 || (status == 0 && end.cards == 0)) status = 1;
  // A line too long for the cursor ends the reading early: not a complete read.
  if (status == 0 && end.lineTooLong) status = 1;

  if (status != 0) {
    const std::string cause = zepdeckReadFailureCause(cursor, end.lineNumber, end.lineTooLong, end.processed,
                                                      end.status == 0 && end.cards == 0, end.cut);
    rej << "Translation terminated prior to reading [Line " << end.lineNumber << "]" << '\n';
    if (cause.empty()) {
      rej << "Likely cause: unsupported data. "
          << " Please check against krv7zep manual " << '\n';
    } else {
      rej << "Cause: " << cause << '\n';
      errorStream << "ERROR - " << cause << std::endl;
    }
  }
  if (rej.is_open()) {
    rej.flush();
    if (rejError == 0 && !rej.good()) rejError = errno != 0 ? errno : EIO;
    errno = 0;
    rej.close();
    if (rejError == 0 && rej.fail()) rejError = errno != 0 ? errno : EIO;
    zepdeckNoteMessageFile(rejError, rejName.data());
  }
  setStatus(status);
  // The seconds as text: unpadded on the echo too, as in the other step lines.
  infoStream << "Finished reading the deck"
             << " (" << std::to_string((zepProcessMillis() - start) / 1000) << " seconds)" << std::endl;
}

void CZepDeck::readRange(const CZepDeck& keywords, CZepCursor& cursor, std::uint64_t end, Range& range) {
  CReadCapture::Scope scope(range.capture);
  ReadEnd& out = range.readEnd;
  int status = 0;
  int processed = 0;
  cursor.nextCard();
  while (cursor.good() && status == 0 && cursor.lineOffset() < end) {
    std::uint64_t key = 0;
    try {
      key = cursor.keywordKey();
      const std::size_t prototype = keywords.prototypeOf(key);
      CZepCard* card = prototype != kNoPrototype ? factory_.newCardAt(prototype) : nullptr;
      if (card) {
        const int line = cursor.lineNumber();
        cursor.clearFieldFault();
        status = card->read(cursor);
        if (status == 0) status = zepdeckFieldFault(cursor, key);
        if (status == 0) ++out.cards;
        // The model takes what the card hands on when the range's cards are taken over.
        if (card->handsOn())
          range.capture.add(CReadCapture::kHandOn, nullptr, std::string(), prototype,
                            factory_.instancesAt(prototype).entries() - 1);
        if (cursor.readPastEnd()) {
          const RWCString text = CZepCursor::keywordText(key);
          std::string keyword(text.data(), text.length());
          while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
          out.cut = ZepCutCard{keyword, line};
          if (status == 0) status = kZepCardReadError;
        }
        attachDependents(*card);
      } else {
        const RWCString text = rejectedLine(cursor.lineNumber(), cursor.keywordText(key), cursor.currentLine());
        range.capture.text(CReadCapture::kRejected, nullptr, text.data(), text.length());
        range.capture.text(CReadCapture::kRejected, nullptr, "\n", 1);
      }
    } catch (const CRunEnd& e) {
      range.capture.add(CReadCapture::kRunEnd, nullptr, e.text(), static_cast<std::size_t>(e.status()));
      range.runEnded = true;
      break;
    } catch (...) {
      // The line is lost; reading goes on.
    }
    cursor.nextCard();
    ++processed;
  }
  out.status = status;
  out.processed = processed;
  out.refused = cursor.refusedCards();
  out.lineNumber = cursor.lineNumber();
  out.lineTooLong = cursor.lineTooLong();
  range.good = cursor.good();
  range.next = cursor.lineOffset();
  range.nextFieldWidth = cursor.fieldWidth();
}

void CZepDeck::takeRange(Range& range, CZepFEM& model, std::ostream& rej) {
  // The range's n-th card of prototype p is this deck's card first[p] + n.
  std::vector<std::size_t> first(factory_.numPrototypes());
  for (std::size_t p = 0; p < first.size(); ++p) first[p] = factory_.instancesAt(p).entries();
  appendCardsOf(*range.deck);
  for (const CReadCapture::Event& e : range.capture.events()) {
    switch (e.kind) {
      case CReadCapture::kStream:
      case CReadCapture::kStreamFile:
      case CReadCapture::kStreamEcho:
        const_cast<zepstream*>(static_cast<const zepstream*>(e.target))->replay(e.kind, e.text);
        break;
      case CReadCapture::kRejected:
        rej << e.text;
        break;
      case CReadCapture::kHandOn:
        if (e.a < first.size()) factory_.instancesAt(e.a)[first[e.a] + e.b]->handOn(model);
        break;
      case CReadCapture::kRunEnd:
        rej.flush();
        throw CRunEnd(static_cast<int>(e.a), e.text);
      default:
        rej.flush();
        const_cast<CMessageLog*>(static_cast<const CMessageLog*>(e.target))->replay(e.kind, e.text);
        break;
    }
  }
  rej.flush();
  range.capture.clear();
}

bool CZepDeck::readInRanges(CZepCursor& cursor, CZepFEM& model, std::ostream& rej, int threads, ReadEnd& end) {
  if (!cursor.good()) return false;
  const RWCString path = cursor.path();
  const int fd = ::open(path.data(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);

  // Ranges of about equal size, each starting at a card, a few for each thread so that a thread
  // done early takes another; without a set count, none below the least size.
  std::uint64_t count = static_cast<std::uint64_t>(threads) * kRangesPerThread;
  if (!zepReadThreadsSet()) count = std::min<std::uint64_t>(count, size / kZepMinRangeBytes);
  if (count < 2) return false;
  std::vector<std::uint64_t> starts{0};
  for (std::uint64_t i = 1; i < count; ++i) {
    const std::uint64_t at = zepdeckNextCardStart(fd, size / count * i, size);
    if (at < size && at > starts.back()) starts.push_back(at);
  }
  if (starts.size() < 2) return false;

  const std::size_t n = starts.size();
  std::vector<Range> ranges(n);
  for (std::size_t i = 0; i < n; ++i) {
    ranges[i].begin = starts[i];
    ranges[i].end = i + 1 < n ? starts[i + 1] : size;
    ranges[i].fieldWidth = cursor.fieldWidth();
    ranges[i].deck = std::make_unique<CZepDeck>();
  }
  const RWCString deckName = cursor.deckName();
  // Reads range i from where it begins, or from `from` with linesBefore lines before it.
  auto readOne = [&](Range& range, std::uint64_t from, int linesBefore, int width) {
    CZepCursor own(path.data(), width);
    own.setDeckName(deckName.data());
    if (!own.startAt(from, linesBefore)) {
      range.good = false;
      range.readEnd.lineNumber = linesBefore;
      return;
    }
    range.deck->readRange(*this, own, range.end, range);
  };
  // The ranges are read with their lines counted from their start: the lines before a range are
  // known once the ranges before it are read. Only what a range writes holds line numbers, so
  // a range that wrote something, or stopped the read, is read again below with its lines before.
  zepdeckRunEach(static_cast<std::size_t>(threads), n, [&](std::size_t i) {
    try {
      readOne(ranges[i], ranges[i].begin, 0, ranges[i].fieldWidth);
    } catch (...) {
      // A range that could not be read is read again below by the thread that owns the model.
      ranges[i].good = false;
      ranges[i].next = ranges[i].begin;
      ranges[i].readEnd = ReadEnd{};
      ranges[i].capture.clear();
      ranges[i].deck = nullptr;
    }
  });

  // Whether the range's read wrote something or stopped: what it wrote may give line numbers.
  auto wrote = [](const Range& range) {
    if (range.readEnd.status != 0 || range.runEnded || range.readEnd.lineTooLong) return true;
    for (const CReadCapture::Event& e : range.capture.events())
      if (e.kind != CReadCapture::kHandOn) return true;
    return false;
  };
  // Whether the read ends with the range: the ranges after it are not taken.
  auto endsRead = [](const Range& range) {
    return range.readEnd.status != 0 || range.runEnded || !range.good || range.readEnd.lineTooLong;
  };
  // The range read before ended where this one begins, as one cursor would have.
  auto follows = [&](std::size_t i) {
    const Range& before = ranges[i - 1];
    return before.next == ranges[i].begin && before.nextFieldWidth == ranges[i].fieldWidth;
  };
  // The lines before each range that follows the ones before it, from their line counts; the
  // ranges among them that wrote something are read again, at once, with their lines before.
  std::vector<int> linesBefore(n, 0);
  std::vector<std::size_t> again;
  std::size_t counted = 0;
  for (; counted < n && ranges[counted].deck; ++counted) {
    if (counted > 0) {
      if (endsRead(ranges[counted - 1]) || !follows(counted)) break;
      linesBefore[counted] = linesBefore[counted - 1] + ranges[counted - 1].readEnd.lineNumber - 1;
    }
    if (linesBefore[counted] > 0 && wrote(ranges[counted])) again.push_back(counted);
  }
  zepdeckRunEach(static_cast<std::size_t>(threads), again.size(), [&](std::size_t k) {
    Range& range = ranges[again[k]];
    range.deck = std::make_unique<CZepDeck>();
    range.capture.clear();
    range.readEnd = ReadEnd{};
    range.runEnded = false;
    try {
      readOne(range, range.begin, linesBefore[again[k]], range.fieldWidth);
    } catch (...) {
      range.good = false;
      range.next = range.begin;
      range.readEnd = ReadEnd{};
      range.capture.clear();
      range.deck = nullptr;
    }
  });
  std::size_t nextAgain = 0;
  for (std::size_t i = 0; i < counted; ++i) {
    if (nextAgain < again.size() && again[nextAgain] == i) {
      ++nextAgain;
      continue;
    }
    ranges[i].readEnd.lineNumber += linesBefore[i];
    if (linesBefore[i] == 0) continue;
    // The cards that keep their deck line read it counted from the range's start.
    Factory& cards = ranges[i].deck->factory();
    for (std::size_t p = 0; p < cards.numPrototypes(); ++p) {
      if (!cards.prototype(p)->keepsDeckLine()) continue;
      for (CZepCard* card : cards.instancesAt(p)) card->shiftDeckLine(linesBefore[i]);
    }
  }

  int processed = 0, cards = 0, refused = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Range& range = ranges[i];
    // A range that does not follow the one before it, or could not be read: this thread reads on
    // from where the one before ended to the deck's end, the later ranges set aside.
    const Range* before = i > 0 ? &ranges[i - 1] : nullptr;
    if (!range.deck || (before && !follows(i))) {
      const int fromLines = before ? before->readEnd.lineNumber - 1 : 0;
      const std::uint64_t from = before ? before->next : 0;
      const int width = before ? before->nextFieldWidth : cursor.fieldWidth();
      range.deck = std::make_unique<CZepDeck>();
      range.capture.clear();
      range.readEnd = ReadEnd{};
      range.runEnded = false;
      range.begin = from;
      range.end = size;
      range.fieldWidth = width;
      readOne(range, from, fromLines, width);
      ranges.resize(i + 1);
    }
    takeRange(range, model, rej);
    range.deck.reset();
    processed += range.readEnd.processed;
    cards += range.readEnd.cards;
    refused += range.readEnd.refused;
    const bool last = i + 1 == ranges.size();
    if (last || endsRead(range)) {
      end = range.readEnd;
      end.processed = processed;
      end.cards = cards;
      end.refused = refused;
      return true;
    }
  }
  return true;
}
