#include "trans/krv7zep/main/zepapp.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <iostream>
#include <string>
#include <vector>

#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/krv7zep/common/version.h"
#include "trans/krv7zep/main/reversemodel.h"
#include "trans/krv7zep/main/zepdeck.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/femwriter.h"
#include "utilities/memory/chunkarena.h"

namespace {

// Status of a run whose message files could not be written.
constexpr int kZepRunFailed = -1;

// Hands the free pages of the heap and the arenas' spare chunks back to the system once the cards
// are deleted: the database work allocates its pages elsewhere and would otherwise run on top of
// the cards' memory.
void zepappReturnFreeMemory() {
  ChunkArena::dropSpareChunks();
#if defined(__GLIBC__)
  (void)malloc_trim(0);
#endif
}

// The heap is glibc's own (not a sanitizer's, which never grows the heap's end).
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
#define ZEP_GLIBC_HEAP 1
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#undef ZEP_GLIBC_HEAP
#endif
#endif
#endif

// Makes the heap grow by kZepHeapGrowth at a time, grows it now, and advises the whole huge pages
// of the growth to be huge pages, the heap's next blocks starting at the first of them: the
// database work's blocks then take memory a huge page per fault rather than a page. Where the
// heap does not grow at its end, nothing is advised.
void zepappHeapInHugePages() {
#if defined(ZEP_GLIBC_HEAP)
  // Bytes the heap grows by beyond each request while a translation does its database work: the
  // growth the database work takes (its page caches, the rows on their way), in one step.
  constexpr std::size_t kZepHeapGrowth = std::size_t{6} << 20;

  // Heap blocks that move the heap's end, the most of them that may be asked for.
  constexpr std::size_t kZepHeapStepBytes = std::size_t{64} << 10;
  constexpr int kZepHeapSteps = 512;

  // Huge pages of the system.
  constexpr std::uintptr_t kZepHugePage = std::uintptr_t{2} << 20;

  // Blocks of the heap that are never written, one a call: each keeps the heap's next blocks at the
  // start of a huge page.
  constexpr int kZepHeapSpacers = 4;
  static void* zepHeapSpacers[kZepHeapSpacers] = {};
  static int zepHeapCalls = 0;
  static bool zepHeapAdvised = false;
  // A heap the C library advises whole needs neither the growth nor the spacers: the spacers'
  // pages would be taken into the huge pages around them.
  static const bool libraryAdvises = zepLibraryHeapInHugePages(std::getenv("GLIBC_TUNABLES"));
  if (libraryAdvises || zepHeapCalls == kZepHeapSpacers || ::mallopt(M_TOP_PAD, static_cast<int>(kZepHeapGrowth)) == 0)
    return;
  void*& zepHeapSpacer = zepHeapSpacers[zepHeapCalls++];
  void* const before = ::sbrk(0);
  if (before == reinterpret_cast<void*>(-1)) return;
  // Blocks cut from the heap's end until it grows: the growth lies past the last of them.
  // The step that grows the heap asks glibc for the step, the pad and its smallest block beyond
  // the top's start, rounded up to a page: the pad of that step is chosen so that the heap's end
  // comes a little short of a huge page boundary and the rounding takes it there. Then the whole
  // growth past the first huge page is advised, none of it left in system pages. Where the step
  // is not cut from the top or glibc grows the heap otherwise, the end falls elsewhere and only
  // the growth's whole huge pages are advised.
  constexpr std::uintptr_t kZepHeapStepBlock = kZepHeapStepBytes + 2 * sizeof(std::size_t);
  constexpr std::uintptr_t kZepHeapSmallestBlock = 4 * sizeof(std::size_t);
  constexpr std::uintptr_t kZepHeapEndShort = 2048;
  std::vector<void*> steps;
  steps.reserve(kZepHeapSteps);
  bool grown = false;
  for (int k = 0; k < kZepHeapSteps && !grown; ++k) {
    if (!steps.empty()) {
      // The top's start when the last step was cut from it, and the heap's end.
      const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(steps.back()) + kZepHeapStepBytes;
      const auto heapEnd = reinterpret_cast<std::uintptr_t>(::sbrk(0));
      const std::uintptr_t asked = top + kZepHeapStepBlock + kZepHeapSmallestBlock;
      if (top <= heapEnd && heapEnd < asked) {
        const std::uintptr_t boundary = (asked + kZepHeapGrowth + kZepHugePage - 1) & ~(kZepHugePage - 1);
        (void)::mallopt(M_TOP_PAD, static_cast<int>(boundary - kZepHeapEndShort - asked));
      }
    }
    void* p = std::malloc(kZepHeapStepBytes);
    if (!p) break;
    steps.push_back(p);
    grown = ::sbrk(0) != before;
  }
  (void)::mallopt(M_TOP_PAD, static_cast<int>(kZepHeapGrowth));
  const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  const std::uintptr_t last = steps.empty() ? 0 : reinterpret_cast<std::uintptr_t>(steps.back()) + kZepHeapStepBytes;
  const std::uintptr_t from =
      (last + 2 * static_cast<std::uintptr_t>(::getpagesize()) + kZepHugePage - 1) & ~(kZepHugePage - 1);
  const std::uintptr_t to = end & ~(kZepHugePage - 1);
  if (grown && to > from) {
    // The advice comes first: the spacer's end, where the heap's next block starts, is written
    // by the allocation. The spacer fills the heap from the last step to the first huge page; it
    // is kept only when it is cut from the heap's end.
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    const std::size_t header = 2 * sizeof(std::size_t);
    void* spacer = std::malloc(from - last - header);
    if (reinterpret_cast<std::uintptr_t>(spacer) == last + header)
      zepHeapSpacer = spacer;
    else
      std::free(spacer);
  }
  // The first advice's steps stay, never written: the next blocks would otherwise take their
  // system pages before the huge pages. Later steps lie in huge pages advised before.
  if (zepHeapAdvised || !grown || to <= from)
    for (void* p : steps) std::free(p);
  zepHeapAdvised = zepHeapAdvised || (grown && to > from);
#endif
}

// The forward's model is read: the heap's free pages and the model arena's pages brought in ahead
// of its blocks go back to the system. The page cache keeps its pages under the reading's budget:
// sending them to its scratch file would write each and bring its untouched pages in, and the
// writing's memory stays below the reading's peak beside them.
void zepappModelRead() {
  GTraC::modelindex::trimBlocksAhead();
  zepappReturnFreeMemory();
  // The heap's end came down below its advised huge pages: the writing's blocks take new ones.
  zepappHeapInHugePages();
}

// Bytes of the database's page cache kept in memory while the reverse inserts its model and while
// the forward reads it: each page is filled or read about once, and the model's nodes and elements
// take the memory beside it.
constexpr long long kZepModelPageCacheBytes = 4ll << 20;

// The process's resident bytes that the page cache may fill up to while the forward reads a small
// model, beyond the budgets: a small model's pages never leave memory.
constexpr long long kZepResidentTarget = 64ll << 20;

// The process's resident bytes that the page cache may fill up to while the reverse inserts its
// model, beyond the budgets: a small model's pages stay in memory as they are (packing and
// unpacking each would cost more than its room); a large model's leave memory packed as its nodes
// and elements take the room, which costs little. Below the forward's target, so that fewer fresh
// pages are faulted in and cleared by the system.
constexpr long long kZepInsertResidentTarget = 56ll << 20;

// Bytes of the page cache kept in memory while the forward reads its model: fewer sweeps of pages
// read once (each sweep takes pages out of the process and the next pages' spans into it) for a
// few MB more at the peak, within the room the kernel's libraries, no longer mapped, left.
constexpr long long kZepForwardModelPageCacheBytes = 16ll << 20;

// A model's pages take two to three times the bytes of its database file in memory: a file of at
// most the resident target divided by this holds a model whose pages all fit below it.
constexpr long long kZepStoredPartOfTarget = 4;

// Whether the open database's model fits below the resident target, its pages read into memory.
bool zepappModelFitsTarget() {
  std::vector<char> name(static_cast<size_t>(femNameRoom()) + 1, 0);
  if (DbNameGet(static_cast<int>(name.size()) - 1, name.data()) != 0) return false;
  struct stat st {};
  return ::stat(name.data(), &st) == 0 && st.st_size * kZepStoredPartOfTarget <= kZepResidentTarget;
}

// KiB of SQLite's cache of the database file in the forward: the model's reading takes each stored
// page once, in the file's order; the cache holds the table's inner pages and the leaves that
// several stored pages share while their reads go on: a file page is read once, not once for each
// stored page it leads to.
constexpr int kZepForwardSqlCacheKib = 1024;

// The message log's error lines, copied into the .err file (standard output
// has them already).
void zepappCopyError(const char* line) {
  const int echo = errorStream.echo();
  errorStream.setEcho(0);
  errorStream << line << std::endl;
  errorStream.setEcho(echo);
}

// Writes "<text><open><n> seconds)" to the .mlg stream and restarts the clock. The seconds go as
// text, unpadded in the file and on its echo alike.
void zepappStepLine(const char* text, long& clock, const char* open = " (") {
  const long now = zepProcessMillis();
  const std::string seconds = std::to_string((now - clock) / 1000);
  infoStream << text << open << seconds.c_str() << " seconds)" << std::endl;
  clock = now;
}

// The state a database is in after its run was rolled back, as the end of a sentence: as it was
// before the run, or, when the rollback could not finish (a full disk) and its journal is left
// beside it, to be put back from that journal by the next program that opens it.
std::string zepappStateAfterRollback(const std::string& db) {
  struct stat st {};
  const std::string journal = db + "-journal";
  if (::stat(journal.c_str(), &st) != 0 || st.st_size == 0) return " is left as it was before the run.";
  return " could not be put back before the run ended: its journal " + journal +
         " holds its state before the run, and the next program that opens the database puts that state back (" +
         "leave the journal beside it).";
}

}  // namespace

bool zepLibraryHeapInHugePages(const char* tunables) {
  if (!tunables) return false;
  const std::string text = tunables;
  const std::string name = "glibc.malloc.hugetlb=";
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    if (at > 0 && text[at - 1] != ':') continue;
    const std::size_t value = at + name.size();
    if (value < text.size() && text[value] != '0' && text[value] != ':') return true;
  }
  return false;
}

void zepReportTopLevelError(const char* text) {
  std::cout << " Exception caught at top level." << std::endl;
  const std::string line = std::string("ERROR - ") + (text && *text ? text : "unknown exception");
  if (errorStream.isOpen()) {
    errorStream << line << std::endl;
    if (!errorStream.echo()) std::cout << line << std::endl;
  } else {
    std::cout << line << std::endl;
  }
}

RWCString CZepApp::baseName(const RWCString& name) {
  const std::string& s = name.std();
  std::string part;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find_first_of("\\/", start);
    if (end == std::string::npos) end = s.size();
    if (end > start) part = s.substr(start, end - start);
    start = end + 1;
  }
  for (size_t dot; (dot = part.find('.')) != std::string::npos;) {
    if (dot == 0)
      part.erase(0, 2);
    else
      part.erase(dot);
  }
  return RWCString(part);
}

RWCString CZepApp::reverseJobName(const RWCString& dbName, const RWCString& deckName) {
  return baseName(dbName) + "_" + baseName(deckName);
}

int CZepApp::run() {
  // The opening's blocks (the schema's, the relation tables', SQLite's) come in huge pages where the
  // system gives them; the translation's own growth follows in huge pages of its own.
  zepappHeapInHugePages();
  return CDeckApp::run();
}

int CZepApp::forward() {
  std::cout << "Running the forward translator [writing]" << std::endl;
  // The model is read once and written: its blocks come in huge pages where the system gives them.
  GTraC::modelindex::adviseHugePages(true);
  zepappHeapInHugePages();
  (void)DbSetPageCacheBudget(kZepForwardModelPageCacheBytes);
  // A small model's pages stay in memory from their reading to the end of the writing: none goes to
  // the page cache's scratch file. A large one's are read under the budget alone.
  if (zepappModelFitsTarget()) (void)DbSetPageCacheResidentTarget(kZepResidentTarget);
  (void)DbSetSqlCacheSize(kZepForwardSqlCacheKib);
  // The model's reading leaves free heap pages and page cache pages behind that the writing does
  // not use.
  setFemModelReadListener(&zepappModelRead);
  const int status = writeFemFile(jobName_.data());
  setFemModelReadListener(nullptr);
  if (status == 0)
    std::cout << "Forward translation completed [written]" << std::endl;
  else
    std::cout << "Forward translation failed [" << status << "]" << std::endl;
  return status;
}

int CZepApp::reverse() {
  CZepCursor cursor(deckName_.data(), 8);
  // A deck that cannot be opened was named with the system's reason by the cursor: nothing is read,
  // and no message file is made for it.
  if (!cursor.good()) {
    std::cout << "Ending translation prematurely due to read error in .FEM file. [" << 1 << "]" << std::endl;
    return -1001;
  }
  CZepDeck deck;
  // The model is built once and written: its blocks come in huge pages where the system gives them.
  GTraC::modelindex::adviseHugePages(true);
  std::unique_ptr<CZepReverseModel> model = zepNewReverseModel();

  long stepClock = zepProcessMillis();
  const long totalClock = stepClock;
  std::cout << "Running the reverse translator [reading]" << std::endl;

  const RWCString job = reverseJobName(dbName_, deckName_);
  model->setJobName(job.data());
  cursor.setDeckName(deckName_.data());
  CMessageLog::setErrorCopy(&zepappCopyError);

  model->read(deck, cursor);
  if (deck.status() != 0) {
    std::cout << "Ending translation prematurely due to read error in .FEM file. [" << deck.status() << "]"
              << std::endl;
    return -1001;
  }
  zepappStepLine("    deck read successfully.", stepClock);

  model->preProcess(deck);
  zepappStepLine("Finished pre-processing the cards", stepClock);
  model->store(deck);
  zepappReturnFreeMemory();
  infoStream << std::endl;
  zepappStepLine("Finished storing the cards", stepClock);
  model->postProcess(deck);
  // Elements that two cards define, and elements on nodes that no card defines, cannot be stored:
  // nothing of the deck is kept. A node is never held twice: every card that makes a node takes
  // the one of its id where there is one (a second GCOORD card moves it).
  const int duplicates = model->reportDuplicateElements(deckName_.data());
  if (duplicates + model->reportUndefinedNodes(deckName_.data()) > 0) {
    (void)dbUndo();
    (void)DbCloseDatabase();
    return kZepRunFailed;
  }
  model->warnUndefinedReferences(deckName_.data());
  // The model holds everything the cards gave it: their memory is free for the database work.
  deck.releaseCards();
  model->releaseCardRecords();
  zepappReturnFreeMemory();
  zepappStepLine("Finished post-processing the cards", stepClock);
  model->transferFieldPoints();
  zepappStepLine("Finished transferring FieldPoint data to arrays", stepClock);
  model->processPropertySets();
  zepappStepLine("Finished processing property sets", stepClock);
  model->processPropertyAngles();
  zepappStepLine("Finished processing property angles", stepClock);
  model->processLbcs();
  zepappStepLine("Finished processing LBCs", stepClock);
  model->processNodes();
  // Nodes that GNODE cards number alike cannot be stored: nothing of the deck is kept.
  if (model->reportNodeNumbersGivenTwice(deckName_.data()) > 0) {
    (void)dbUndo();
    (void)DbCloseDatabase();
    return kZepRunFailed;
  }
  zepappStepLine("Finished processing nodes", stepClock);
  model->processElements();
  zepappStepLine("Finished processing elements", stepClock);
  // The model is built: the arena's pages brought in ahead of its blocks, the spare chunks the
  // deck's cards left and the heap's free pages go to the database work.
  GTraC::modelindex::trimBlocksAhead();
  zepappReturnFreeMemory();
  (void)DbSetPageCacheBudget(kZepModelPageCacheBytes);
  (void)DbSetPageCacheResidentTarget(kZepInsertResidentTarget);
  // The insertion writes each page of records and index entries and seldom reads one back: pages
  // beyond the budget leave memory packed.
  (void)DbSetPageCachePacking(1);
  zepappHeapInHugePages();
  model->insertIntoDatabase();
  zepappStepLine("Finished inserting into database", stepClock);
  model->updateGroups();
  zepappStepLine("Updated groups in database", stepClock);
  model->insertMpcs();
  zepappStepLine("Updated MPCs in database", stepClock);
  model->createJob();
  zepappStepLine("Updated job info. in database", stepClock);
  model->addClientData();
  zepappStepLine("Added client data to database", stepClock);

  // The database holds the nodes and elements now: their memory goes to the commit.
  model->releaseNodesAndElements();

  // A message file that cannot be written fails the run before anything is kept: the model is
  // rolled back and the database stays as it was.
  zepCheckMessageFiles((deckName_ + ".mlg").data(), (deckName_ + ".err").data());
  if (zepMessageFilesFailed()) {
    DbSetAbortPending();
    (void)DbCloseDatabase();
    std::cout << "ERROR - The translation was not saved: its message files cannot be written; the database "
              << dbName_.data() << zepappStateAfterRollback(dbName_.data()) << std::endl;
    return kZepRunFailed;
  }

  // One commit for the model, the job and its client data: the database
  // holds all of the translation or none of it.
  if (const int rc = DbCloseDatabase(); rc != 0) {
    errorStream << "ERROR - The translation was not saved: committing database " << dbName_.data()
                << " failed with status " << rc << "; the database" << zepappStateAfterRollback(dbName_.data())
                << std::endl;
    return kCommitFailed;
  }
  long total = totalClock;
  zepappStepLine("Finished writing to database", total, " (total=");

  infoStream << bannerRule() << std::endl
             << versionBanner() << std::endl
             << buildStamp() << std::endl
             << bannerRule() << std::endl;
  // The database holds the translation; a message file that could not be written fails the run.
  zepCheckMessageFiles((deckName_ + ".mlg").data(), (deckName_ + ".err").data());
  return zepMessageFilesFailed() ? kZepRunFailed : 0;
}
