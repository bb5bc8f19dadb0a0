// An element set of the face connectivity: one flag byte per element
// position of the model entity index, with the lowest and highest flagged
// positions (an empty range is lowest = element count, highest = -1). Its
// free faces go into another set or a face list; read as face bytes, its
// free or distinct edges go into an edge list.
#pragma once

#include <cstdint>
#include <vector>

class FEMEntityList;

class FEMConnectElemSet {
 public:
  // Builds the face cache and sizes the set, empty, for the index's
  // elements; the build's status.
  int Init();
  // Flags (255) every element of the group whose shape entry is 0 or more
  // (triangles to hexahedra) and widens the range to it; 0.
  int AddGroupElements(int groupId);
  // Zeroes the flagged range and empties it.
  void ClearRange();
  // Zeroes every byte and empties the range.
  void ClearAll();
  // The free faces of the flagged elements (one byte each, bit k: local face
  // k) into the other set's bytes, with this set's range; the face
  // connectivity's status.
  int FreeFacesInto(FEMConnectElemSet* other) const;
  // The same faces added to a face list of the same index generation.
  int FreeFacesIntoList(FEMEntityList* faces) const;
  // The bytes read as face bytes: the edges on the faces of exactly one
  // element (free), or each edge of the faces once (distinct), added to an
  // edge list.
  int FreeEdgesIntoList(FEMEntityList* edges) const;
  int DistinctEdgesIntoList(FEMEntityList* edges) const;
  // Releases the bytes; the set is then empty with no elements.
  void Release();

  std::vector<uint8_t> bytes;
  int lowest = 0;
  int highest = -1;

 private:
  int edgesIntoList(FEMEntityList* edges, bool distinct) const;
};
