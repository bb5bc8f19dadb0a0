// Unique element faces of an evaluation in output order.
#include "regions/eval/RegnUniqElemFaces.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "regions/util/RegnException.h"
#include "regions/util/RegnUtilities.h"
#include "utilities/memory/mem.h"

namespace {

// Takes private copies of the per-face and node arrays, then sorts and thins only the records.
// Each record finds its nodes by an offset into the node copies, so records can be moved or
// dropped while the node arrays stay as they were given. The main constructor checks sizes,
// allocates, copies, removes duplicates and sorts, in that order. The copy constructor duplicates
// the finished blocks, and release() gives them back, also when an allocation fails halfway
// through a constructor.
RegnUniqFaceRecord* uniqFacesAlloc(int count) {
  const unsigned bytes = static_cast<unsigned>(count) * sizeof(RegnUniqFaceRecord);
  auto* records = static_cast<RegnUniqFaceRecord*>(MEM_ALLOC(REGN_MEM_APPL, bytes));
  if (!records) throw RegnMemAllocExcept(static_cast<int>(bytes), 67001003);
  return records;
}

}  // namespace

RegnUniqElemFaces::RegnUniqElemFaces(int faceCount, int nodeEntryCount, const int* topologies, const int* elemIds,
                                     const int* faceNumbers, const int* nodeCounts, const int* nodeIds,
                                     const int* nodePositions, const int* solidIds, const int* surfaceIds, int option) {
  if (faceCount <= 0 || nodeEntryCount <= 0) return;
  long named = 0;
  // Negative counts are taken as 0 here and again when the records are filled, so the sum checked
  // is exactly where the last node range ends. The check comes before any allocation, so its throw
  // leaves nothing to free.
  for (int k = 0; k < faceCount; ++k) named += std::max(nodeCounts[k], 0);
  if (named > nodeEntryCount)
    throw RegnArrayTooSmallExcept("RegnUniqElemFaces::RegnUniqElemFaces", nodeEntryCount, static_cast<int>(named),
                                  67001014);
  try {
    nodeIds_ = RegnAllocIntArray(nodeEntryCount, 0);
    nodePositions_ = RegnAllocIntArray(nodeEntryCount, 0);
    records_ = uniqFacesAlloc(faceCount);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so blocks obtained
    // before the failure are freed here.
    release();
    throw;
  }
  nodeEntryCount_ = nodeEntryCount;
  std::memcpy(nodeIds_, nodeIds, static_cast<size_t>(nodeEntryCount) * sizeof(int));
  std::memcpy(nodePositions_, nodePositions, static_cast<size_t>(nodeEntryCount) * sizeof(int));
  int start = 0;
  for (int k = 0; k < faceCount; ++k) {
    const int n = std::max(nodeCounts[k], 0);
    // Node counts 4, 3, 4 give the starts 0, 4, 7.
    records_[k] = {elemIds[k], faceNumbers[k], topologies[k], solidIds[k], surfaceIds[k], n, start};
    start += n;
  }
  count_ = faceCount;
  if (count_ > 1) {
    // Solid and surface take part in the key so that, of several records for one element face, the
    // one with the lowest solid id, then the lowest surface id, comes first and is kept.
    const auto byElementFace = [](const RegnUniqFaceRecord& a, const RegnUniqFaceRecord& b) {
      return std::tie(a.elemId, a.faceNumber, a.solidId, a.surfaceId) <
             std::tie(b.elemId, b.faceNumber, b.solidId, b.surfaceId);
    };
    std::stable_sort(records_, records_ + count_, byElementFace);
    int kept = 1;
    for (int k = 1; k < count_; ++k) {
      // Equal faces are neighbours after the sort, so comparing with the last kept record is
      // enough: (7,1), (7,1), (7,2) leaves two records. The node entries of dropped records stay
      // in the copies, and nodeEntryCount_ still counts them.
      const RegnUniqFaceRecord& last = records_[kept - 1];
      if (records_[k].elemId == last.elemId && records_[k].faceNumber == last.faceNumber) continue;
      records_[kept++] = records_[k];
    }
    count_ = kept;
  }
  if (option == 0 && count_ > 1) {
    const auto byGeometry = [](const RegnUniqFaceRecord& a, const RegnUniqFaceRecord& b) {
      return std::tie(a.solidId, a.surfaceId, a.topology, a.elemId, a.faceNumber) <
             std::tie(b.solidId, b.surfaceId, b.topology, b.elemId, b.faceNumber);
    };
    // No two records share element and face any more, so this key never ties and the order is
    // fully determined without a stable sort.
    std::sort(records_, records_ + count_, byGeometry);
  }
  ordered_ = 1;
}

RegnUniqElemFaces::RegnUniqElemFaces(const RegnUniqElemFaces& other) {
  if (other.count_ == 0) return;
  try {
    nodeIds_ = RegnAllocIntArray(other.nodeEntryCount_, 0);
    nodePositions_ = RegnAllocIntArray(other.nodeEntryCount_, 0);
    records_ = uniqFacesAlloc(other.count_);
  } catch (...) {
    release();
    throw;
  }
  std::memcpy(nodeIds_, other.nodeIds_, static_cast<size_t>(other.nodeEntryCount_) * sizeof(int));
  std::memcpy(nodePositions_, other.nodePositions_, static_cast<size_t>(other.nodeEntryCount_) * sizeof(int));
  // nodeStart is an offset and not a pointer, so copied records are valid against the new object's
  // node arrays.
  std::memcpy(records_, other.records_, static_cast<size_t>(other.count_) * sizeof(RegnUniqFaceRecord));
  count_ = other.count_;
  nodeEntryCount_ = other.nodeEntryCount_;
  ordered_ = other.ordered_;
}

// Within a destructor the virtual call resolves to this class's release(), even for a derived
// object.
RegnUniqElemFaces::~RegnUniqElemFaces() { release(); }

void RegnUniqElemFaces::release() {
  if (records_) MEM_FREE(REGN_MEM_APPL, records_);
  // Cleared so that the destructor does not free the block again after an explicit release().
  records_ = nullptr;
  RegnFreeArray(&nodeIds_);
  RegnFreeArray(&nodePositions_);
  count_ = 0;
  nodeEntryCount_ = 0;
  ordered_ = 0;
}
