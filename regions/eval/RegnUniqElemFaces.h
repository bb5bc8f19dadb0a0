// The element faces of one evaluation made unique per (element, face) and
// put in output order: by solid, surface, topology, element and face, or
// (with the option set) by element and face.
#pragma once

// One face: its node ids and positions are nodeCount entries from nodeStart
// in the object's two node copies.
struct RegnUniqFaceRecord {
  int elemId;
  int faceNumber;
  int topology;
  int solidId;
  int surfaceId;
  int nodeCount;
  int nodeStart;
};

class RegnUniqElemFaces {
 public:
  RegnUniqElemFaces() = default;
  // faceCount faces given by the per-face arrays; their node entries follow
  // each other in face order in nodeIds and nodePositions (nodeEntryCount in
  // all). RegnArrayTooSmallExcept (67001014) when the faces name more node
  // entries than given; RegnMemAllocExcept (67001003) without memory.
  RegnUniqElemFaces(int faceCount, int nodeEntryCount, const int* topologies, const int* elemIds,
                    const int* faceNumbers, const int* nodeCounts, const int* nodeIds, const int* nodePositions,
                    const int* solidIds, const int* surfaceIds, int option);
  RegnUniqElemFaces(const RegnUniqElemFaces& other);
  RegnUniqElemFaces& operator=(const RegnUniqElemFaces&) = delete;
  virtual ~RegnUniqElemFaces();
  // Frees the records and the node copies; the object is then empty.
  virtual void release();

  int getCount() const { return count_; }
  int getNodeEntryCount() const { return nodeEntryCount_; }
  // The kept records in output order.
  const RegnUniqFaceRecord* getRecords() const { return records_; }
  const int* getNodeIds() const { return nodeIds_; }
  const int* getNodePositions() const { return nodePositions_; }
  int isOrdered() const { return ordered_; }

 private:
  int count_ = 0;
  int nodeEntryCount_ = 0;
  RegnUniqFaceRecord* records_ = nullptr;
  int* nodeIds_ = nullptr;
  int* nodePositions_ = nullptr;
  int ordered_ = 0;
};
