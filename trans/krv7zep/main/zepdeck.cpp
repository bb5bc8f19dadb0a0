#include "trans/krv7zep/main/zepdeck.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <fstream>
#include <ostream>
#include <string>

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
// long, a card cut short by the end of the deck. Empty when the cause is in the cards.
std::string zepdeckReadFailureCause(const CZepCursor& cursor, int processed, const ZepCutCard& cut) {
  const std::string name = cursor.deckName().data();
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return "The deck " + name + " cannot be read: " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "The deck " + name + " is not a file.";
  if (cursor.lineTooLong())
    return "Line " + std::to_string(cursor.lineNumber()) + " of the deck " + name + " is longer than " +
           std::to_string(CDeckCursorR::kMaxLine) + " characters.";
  if (!cut.keyword.empty())
    return "The deck " + name + " ends inside the " + cut.keyword + " card of line " + std::to_string(cut.line) +
           ": lines of the card are missing.";
  if (processed == 0) {
    if (st.st_size == 0) return "The deck " + name + " is empty.";
    return "The deck " + name + " holds no card.";
  }
  return {};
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

  int status = 0;
  int processed = 0;
  ZepCutCard cut;
  int thisSecond = 0;
  long progress = zepProcessMillis();
  // Keywords are looked up by their eight bytes: the prototypes registered now.
  indexKeywords();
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
        status = card->readInto(cursor, model);
        if (cursor.readPastEnd()) {
          const RWCString text = CZepCursor::keywordText(key);
          std::string keyword(text.data(), text.length());
          while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
          cut = ZepCutCard{keyword, line};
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
      infoStream << " read " << thisSecond << " lines (in 1s) " << CZepCursor::keywordText(key).data() << std::endl;
      thisSecond = 0;
    }
  }

  if (processed == 0) status = 1;
  // A line too long for the cursor ends the reading early: not a complete read.
  if (status == 0 && cursor.lineTooLong()) status = 1;

  if (status != 0) {
    const std::string cause = zepdeckReadFailureCause(cursor, processed, cut);
    rej << "Translation terminated prior to reading [Line " << cursor.lineNumber() << "]" << '\n';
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
  infoStream << "Finished reading the deck"
             << " (" << static_cast<int>((zepProcessMillis() - start) / 1000) << " seconds)" << std::endl;
}
