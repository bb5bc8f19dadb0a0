/*
 * Reports how much memory is available, occupies a requested amount, and hands out memory in sizes
 * rounded up to 8 bytes. The float and by-value forms convert their argument and pass it to the
 * double versions, which do the work. Held blocks sit in one process-wide table that each new hold
 * request empties first. TxMemBlk carves pieces from a chain of larger blocks and releases them
 * all together.
 */
#include "utilities/memory/memprobe.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

constexpr int kTableSize = 100000;
constexpr double kMegabyte = 1048576.0;

// Blocks held by MemHold_MB_Dbl.
struct HoldTable {
  void** blocks = nullptr;
  int count = 0;
  double bytes = 0;
};
HoldTable& hold() {
  static HoldTable h;
  return h;
}

// Frees the blocks but keeps the pointer table, which the next hold request reuses.
void releaseHeld() {
  HoldTable& h = hold();
  for (int i = 0; i < h.count; ++i) std::free(h.blocks[i]);
  h.count = 0;
  h.bytes = 0;
}

}  // namespace

int MemAvailable_MB_Dbl(double* megabytes) {
  *megabytes = 0;
  // The probe's table is allocated as it always was, and counted.
  void* table = std::calloc(1, 400000);
  if (!table) {
    char text[80];
    std::snprintf(text, sizeof text, "Unable to allocate %d bytes of memory for ap_alloc_mem.", 400000);
    WarnUser(MEM_PROBE_NO_MEMORY, text, "MemAvailable_MB_Dbl");
    return MEM_PROBE_NO_MEMORY;
  }
  // Allocation does not fail while the system overcommits, so the amount
  // comes from the system's own count of available pages.
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 when it has no answer, which counts as 0 here. The conversion to double comes
  // before the multiplication, so the product cannot overflow a long.
  const double available = pages > 0 && pageSize > 0 ? static_cast<double>(pages) * pageSize : 0.0;
  *megabytes = (400000.0 + available) / kMegabyte;
  std::free(table);
  return 0;
}

int MemAvailable_MB_Flt(float* megabytes) {
  double value = 0;
  const int status = MemAvailable_MB_Dbl(&value);
  *megabytes = static_cast<float>(value);
  if (status != 0) WarnUser(status, "( status != 0 ) for MemAvailable_MB_Dbl()", "MemAvailable_MB_Flt");
  return status;
}

int MemAvailable_MB_KVS(float* megabytes) {
  const int status = MemAvailable_MB_Flt(megabytes);
  if (status != 0) WarnUser(status, "status!=0 for MemAvailable_MB_Flt()", "MemAvailable_MB_KVS");
  return status;
}

int MemIsAvailable_MB_Dbl(const double* megabytes) {
  const double bytes = std::ceil(*megabytes * kMegabyte);
  // The bounds keep the conversion to size_t in range and also turn away negative and NaN
  // requests, which end in the 0 result.
  if (bytes >= 0 && bytes < 9.0e18) {
    if (void* p = std::malloc(static_cast<size_t>(bytes))) {
      std::free(p);
      return 1;
    }
  }
  if (*megabytes > 300) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "This function may have behaved incorrectly when verifying for %f MB, because the test relies on a "
                  "single memory allocation with malloc() and malloc() seams to be limited to contiguous memory "
                  "space.",
                  *megabytes);
    WarnUser(0, text, "MemIsAvailable_MB_Dbl");
  }
  return 0;
}

int MemIsAvailable_MB_Flt(const float* megabytes) {
  const double value = *megabytes;
  return MemIsAvailable_MB_Dbl(&value);
}
int MemIsAvailable_MB(float megabytes) { return MemIsAvailable_MB_Flt(&megabytes); }

int MemHold_MB_Dbl(const double* megabytes) {
  HoldTable& h = hold();
  // A new request replaces the previous hold instead of adding to it, so 0 megabytes simply
  // releases everything.
  releaseHeld();
  if (!h.blocks) {
    h.blocks = static_cast<void**>(std::calloc(kTableSize, sizeof(void*)));
    if (!h.blocks) return -1;
  }
  const double size = *megabytes > 0 ? std::ceil(*megabytes * kMegabyte) : 0;
  double held = 0, chunk = size;
  std::string text;
  // Tries the whole size first, halves the chunk on failure and repeats a size that worked. For 9
  // bytes where only 4 can be had at once, the chunks are 4, 4 and 1. Halving a chunk of 1 gives
  // 0, which ends the loop.
  while (held < size && chunk > 0) {
    if (h.count == kTableSize) {
      char t[120];
      std::snprintf(t, sizeof t, "We used up all the storage area indexes, %d in all.", kTableSize);
      text = t;
      break;
    }
    void* p = chunk < 9.0e18 ? std::malloc(static_cast<size_t>(chunk)) : nullptr;
    if (p) {
      h.blocks[h.count++] = p;
      held += chunk;
      // Trims the last chunk so that the total never passes the request; it becomes 0 once the
      // request is met.
      if (held + chunk > size) chunk = size - held;
    } else {
      chunk = std::floor(chunk / 2);
    }
  }
  h.bytes = held;
  if (text.empty() && held == size) return 0;
  if (text.empty()) {
    char t[160];
    std::snprintf(t, sizeof t, "We tried to hold %.0f bytes, but held %.0f instead.", size, held);
    text = t;
  }
  WarnUser(0, text.c_str(), "MemHold_MB_Dbl");
  const double none = 0;
  // A partial hold is not kept. This nested call has size 0, so it frees the blocks, skips the
  // loop and returns 0 without recursing further.
  if (MemHold_MB_Dbl(&none) != 0)
    WarnUser(0, "status!=0 for MemHold_MB_Dbl(0.0) after a ( 0 != ReturnValue ).", "MemHold_MB_Dbl");
  return -1;
}

int MemHold_MB_Flt(const float* megabytes) {
  const double value = *megabytes;
  const int status = MemHold_MB_Dbl(&value);
  if (status != 0) WarnUser(status, "status!=0 for MemHold_MB_Dbl().", "MemHold_MB_Flt");
  return status;
}
int MemHold_MB(float megabytes) { return MemHold_MB_Flt(&megabytes); }

double MemHeldBytes() { return hold().bytes; }

int MemGet(int mode, unsigned size, void** block) {
  if (mode == 1) {
    *block = nullptr;
    // Rounds up to a multiple of 8: 13 becomes 16, and 0 becomes 8. A size within 7 of the
    // unsigned limit wraps to 0, which the next test catches.
    unsigned rounded = size == 0 ? 8 : (size + 7u) & ~7u;
    if (rounded < size) return 1;  // wrapped
    *block = MEM_ALLOC(MEM_APPL_SGM, rounded);
    return *block ? 0 : 1;
  }
  if (mode == 2) {
    if (*block) MEM_FREE(MEM_APPL_SGM, *block);
    *block = nullptr;
    return 0;
  }
  // Any other mode leaves *block untouched.
  return 2;
}

void* TxMemBlk::alloc(int size) {
  if (size < 0) return nullptr;
  // Rounded as a long so that adding 7 to a size near INT_MAX does not overflow an int.
  const long rounded = (static_cast<long>(size) + 7) & ~7L;
  // The first 8 bytes of a block hold the link to the next one, so pieces may reach down only to
  // current_ + 8.
  if (!current_ || freeEnd_ - (current_ + 8) < rounded) {
    // A request larger than blockSize_ gets a block of its own size. Room left in the earlier
    // block is not used again, since only current_ is searched.
    const long body = rounded > blockSize_ ? rounded : blockSize_;
    if (body + 8 > 0xFFFFFFF0L) return nullptr;
    char* block = static_cast<char*>(MemAlloc(app_, static_cast<unsigned>(body + 8), "TxMemBlk", __LINE__));
    if (!block) return nullptr;
    *reinterpret_cast<char**>(block) = nullptr;
    if (current_)
      *reinterpret_cast<char**>(current_) = block;
    else
      first_ = block;
    current_ = block;
    freeEnd_ = previousFreeEnd_ = block + 8 + body;
  }
  previousFreeEnd_ = freeEnd_;
  // Pieces are cut from the end downwards. In a new block with a 1024-byte body, freeEnd_ starts
  // at offset 1032, and a request for 10 bytes takes 16 and returns offset 1016.
  freeEnd_ -= rounded;
  return freeEnd_;
}

void TxMemBlk::freeAll() {
  for (char* b = first_; b;) {
    // The link lives inside the block, so it must be read before the block is freed.
    char* next = *reinterpret_cast<char**>(b);
    MemFree(app_, b, "TxMemBlk", __LINE__);
    b = next;
  }
  // With the pointers cleared, the next alloc starts a new chain.
  first_ = current_ = freeEnd_ = previousFreeEnd_ = nullptr;
}

int TxMemBlk::blockCount() const {
  int n = 0;
  for (char* b = first_; b; b = *reinterpret_cast<char**>(b)) ++n;
  return n;
}
