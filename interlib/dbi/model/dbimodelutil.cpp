/*
 * Gathers group nodes, reads beam-section values, posts status texts and computes principal values
 * for the model interface. The group nodes take two calls: the first merges element nodes with the
 * group's own nodes and keeps the list in a module variable, the second copies it out and frees
 * it. Because that list is shared, the two calls must be paired, with no gathering for another
 * group in between. The remaining services keep nothing between calls.
 */
#include "interlib/dbi/model/dbimodelutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "elementprops/EpIntRoutines.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "results/DataRegister/drprincipal.h"
#include "geom/math/mathvec.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

constexpr int kMuApp = 17;
constexpr int kMuNoMemory = 56003017;
// Width of one element's row in the node query; the block size, the query argument and the sort
// length must all use it.
constexpr int kMuSlotsPerElement = 64;
constexpr const char* kMuFile = "dbimodelutil.cpp";

// Owns the list between gathering and copying; ids is null when there is nothing to copy.
struct MuGroupNodes {
  int count = 0;
  int* ids = nullptr;
};
MuGroupNodes muGroupNodes;

void muReport(int line, const char* what) { std::printf("ERROR : %s [%d] -> %s\n", kMuFile, line, what); }

// Takes the pointer by reference and clears it, so a repeated call does nothing.
void muFree(int*& block) {
  if (block) MemFree(kMuApp, block, __FILE__, __LINE__);
  block = nullptr;
}

// Asks for at least one int, so n = 0 still gives a block and null means failure. Requests above
// 0x7fffffff bytes (536870911 ints) are refused. The zero fill matters: node slots the query
// leaves unset stay 0 and are dropped later.
int* muAllocInts(long long n) {
  const long long bytes = std::max(n, 1LL) * static_cast<long long>(sizeof(int));
  if (bytes > 0x7fffffffLL) return nullptr;
  auto* p = static_cast<int*>(MemAlloc(kMuApp, static_cast<unsigned>(bytes), __FILE__, __LINE__));
  if (p) std::memset(p, 0, static_cast<std::size_t>(bytes));
  return p;
}

// Sorts ids[0..n) and drops repeats; the new count.
int muSortUnique(int* ids, int n) {
  int count = n;
  EpSortUniqueInt(ids, &count, n);
  return count;
}

// The nodes of the group's elements, sorted and distinct, without the
// empty slot 0: *nodes (application 17) and *count.
int muElementNodes(int groupId, int** nodes, int* count) {
  *nodes = nullptr;
  *count = 0;
  int elements = 0;
  if (const int st = DbFCountElemsInGroup(groupId, &elements)) {
    muReport(__LINE__, "DbFCountElemsInGroup");
    return st;
  }
  // An element-free group succeeds with a null list, which the caller has to accept.
  if (elements <= 0) return 0;
  // One block holds the element ids followed by 64 node slots per element: 10 elements take 650
  // ints, with the slots starting at index 10.
  int* block = muAllocInts(static_cast<long long>(elements) * (kMuSlotsPerElement + 1));
  if (!block) return kMuNoMemory;
  int* elementIds = block;
  int* slots = block + elements;
  if (const int st = DbFGetElemIdsInGroup(elements, groupId, elementIds)) {
    muReport(__LINE__, "DbFGetElemIdsInGroup");
    muFree(block);
    return st;
  }
  if (const int st = DbFGetNodesForElems(elements, kMuSlotsPerElement, elementIds, slots)) {
    muReport(__LINE__, "DbFGetNodesForElems");
    muFree(block);
    return st;
  }
  // The int product cannot overflow, since the larger block of 65 ints per element has already
  // passed the allocation limit.
  int n = muSortUnique(slots, elements * kMuSlotsPerElement);
  int first = 0;
  // After sorting without repeats at most one 0 is left, at the front when no id is negative.
  // Slots {5, 0, 3, 5, 0} become {0, 3, 5}, so first is 1 and n drops from 3 to 2.
  if (n > 0 && slots[0] == 0) first = 1;
  n -= first;
  // The distinct ids move to the front of the block, which becomes the result.
  std::memmove(block, slots + first, static_cast<std::size_t>(n) * sizeof(int));
  *nodes = block;
  *count = n;
  // The caller now owns the block and must release it with muFree, even when the count is 0.
  return 0;
}

}  // namespace

void DbiReportCallStatus(const int* flag, const char*, const char*, const int* status, const int* ints, int, int) {
  if (*flag == 0) return;
  // One byte more than the size passed on, so the terminator always has room.
  char text[257] = {};
  const int size = 256;
  MsgGetStringF(status, text, &size);
  text[256] = '\0';
  // The by-reference text is blank-padded.
  for (int k = 255; k >= 0 && (text[k] == ' ' || text[k] == '\0'); --k) text[k] = '\0';
  // Tested after the trimming, so a text of blanks only counts as empty.
  if (text[0] == '\0' || *status == 13000095) return;
  const float one = 1.0f;
  const char* strings[1] = {text};
  MsgToFormC(16000201, 4, 16000000, ints, &one, 1, strings);
}

void MathVecZeroSmall(float* vector, int n, float limit) { MATH_VEC_ZERO_SMALL(&n, &limit, vector); }

int DbiGetNodesInGroup(int groupId, int* count) {
  // A gathering before the copy replaces the kept pointer.
  muGroupNodes = MuGroupNodes{};
  *count = 0;
  // Ids below 1 are answered as an empty group without any database read.
  if (groupId < 1) return 0;
  int* elementNodes = nullptr;
  int elementCount = 0;
  if (const int st = muElementNodes(groupId, &elementNodes, &elementCount)) return st;
  int groupCount = 0;
  if (const int st = DbFCountNodesInGroup(groupId, &groupCount)) {
    muReport(__LINE__, "DbFCountNodesInGroup");
    muFree(elementNodes);
    return st;
  }
  const long long total = static_cast<long long>(elementCount) + groupCount;
  // Both counts can be 0 while elementNodes still points to a block, hence the free.
  if (total == 0) {
    muFree(elementNodes);
    return 0;
  }
  int* ids = muAllocInts(total);
  if (!ids) {
    muFree(elementNodes);
    return kMuNoMemory;
  }
  if (elementCount > 0) std::memcpy(ids, elementNodes, static_cast<std::size_t>(elementCount) * sizeof(int));
  muFree(elementNodes);
  if (groupCount > 0) {
    if (const int st = DbFGetAllNodeIdsInGroup(groupCount, groupId, ids + elementCount)) {
      muReport(__LINE__, "DbFGetAllNodeIdsInGroup");
      muFree(ids);
      return st;
    }
  }
  // Removes nodes found by both routes: element nodes {1, 2, 3} and group nodes {3, 7} give a
  // total of 5 and a count of 4. The cast is sound because the allocation limit already bounds
  // total.
  const int n = muSortUnique(ids, static_cast<int>(total));
  muGroupNodes = MuGroupNodes{n, ids};
  *count = n;
  return 0;
}

// Copies no more than is kept: with 4 ids and n = 10, four are written and the rest of the array
// is untouched. The list is released even for n = 0, so a second call copies nothing.
int DbiGetNodesInGroupCopy(int, int n, int* ids) {
  if (n > 0 && muGroupNodes.ids) {
    std::memcpy(ids, muGroupNodes.ids, static_cast<std::size_t>(std::min(n, muGroupNodes.count)) * sizeof(int));
  }
  muFree(muGroupNodes.ids);
  muGroupNodes.count = 0;
  return 0;
}

int DbiCheckArbitraryBeam(int propertyId, int argument) {
  int count = argument;
  const int result = BLGetPropArbyByIdCheck(propertyId, 2, nullptr, &count);
  if (result >= 1 && result <= 6) return 6011054;
  if (result == 7) return 6011055;
  return result;
}

int DbiGetBeamSection(int propertyId, int* count) {
  char typeName[33] = {}, name[33] = {};
  int valueSize = 0;
  return DbGetBeamSection(propertyId, typeName, name, count, &valueSize);
}

// The name is written straight into the caller's buffer; the type name and counts are discarded.
int DbiGetBeamSectionName(int propertyId, char* name) {
  char typeName[33] = {};
  int count = 0, valueSize = 0;
  return DbGetBeamSection(propertyId, typeName, name, &count, &valueSize);
}

int DbiGetBeamSectionValues(int propertyId, int capacity, float* values3, float* valuesOther) {
  for (int i = 0; i < capacity; ++i) values3[i] = valuesOther[i] = 0.0f;
  char typeName[33] = {}, name[33] = {};
  int count = 0, valueSize = 0;
  if (const int st = DbGetBeamSection(propertyId, typeName, name, &count, &valueSize)) return st;
  // Values beyond the capacity are dropped silently; with fewer values than capacity, the tail
  // keeps the zeros set above.
  count = std::min(count, capacity);
  void* record = nullptr;
  if (const int st = BLGetBeamSectionRecord(propertyId, &record)) return st;
  // Each entry: a type code, then its 4-byte value.
  const int stride = std::max(valueSize, 8);
  const auto* entries = static_cast<const unsigned char*>(record);
  for (int i = 0; i < count; ++i) {
    int type = 0;
    // Copied bytewise, so the record needs no particular alignment. With a stride of 12, entry 2
    // has its type at byte 24 and its value at 28.
    std::memcpy(&type, entries + static_cast<std::size_t>(i) * stride, 4);
    // The four bytes are taken over as they are, without numeric conversion; the same index in the
    // other array stays 0.
    std::memcpy(type == 3 ? &values3[i] : &valuesOther[i], entries + static_cast<std::size_t>(i) * stride + 4, 4);
  }
  return 0;
}

// Uses the plane solution only when zz, yz and zx are exactly 0; the smallest nonzero value
// selects the 3D one.
int DbiPrincipalValues(const float tensor[6], float values[3], float directions[9]) {
  if (tensor[2] == 0.0f && tensor[4] == 0.0f && tensor[5] == 0.0f) {
    MathPrincipal2D(tensor, values, directions);
  } else {
    MathPrincipal3D(tensor, values, directions);
  }
  return 0;
}

// Passes null directions through to either solver, so both have to accept that.
int DbiPrincipalValuesNoDir(const float tensor[6], float values[3]) {
  return DbiPrincipalValues(tensor, values, nullptr);
}

// Uses the plane solution whatever zz, yz and zx hold.
int DbiPrincipalValues2D(const float tensor[6], float values[3], float directions[9]) {
  MathPrincipal2D(tensor, values, directions);
  return 0;
}

int DbiPrincipalValuesOfMatrix(const float matrix[9], float values[3], float directions[9]) {
  MathPrincipalMatrix3(matrix, values, directions);
  return 0;
}
