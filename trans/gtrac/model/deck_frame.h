// A coordinate frame as a deck defines it: by three nodes, or by an origin,
// a first-axis direction and an in-plane direction, optionally given in
// another frame.
#pragma once

#include "trans/gtrac/model/coord_frame.h"

class NodeStore;

class CDeckFrame : public GTraC::CoordFrame {
 public:
  // Defined by three nodes (0 where none); resolved.
  CDeckFrame(int id, int type, const int nodeIds[3]);
  // Defined by origin, first-axis direction and in-plane direction; resolved.
  CDeckFrame(int id, int type, const float values[9]);
  // As above, given in frame refFrameId (resolved only when that is 0).
  CDeckFrame(int id, int refFrameId, int type, const float values[9]);
  ~CDeckFrame() override;

  // Takes the defining nodes' positions into the definition triples, three
  // nodes giving the origin and the directions from the first node to the
  // other two (a missing node leaves the frame as it was), then sets origin
  // and axes from
  // the definition: axis 1 along the second triple, axis 3 normal to it and
  // the third, axis 2 completing the right-handed set.
  void defineFromNodes(NodeStore& nodes);
  // Turns a definition given in another frame into global terms, resolving
  // that frame first. A frame that is still unresolved, missing or part of a
  // cycle of references stays unresolved.
  void resolve(CoordFrameStore& frames);

  int definingNode(int i) const { return nodes_[i]; }
  int refFrameId() const { return refFrameId_; }
  bool resolved() const { return resolved_; }

 private:
  int nodes_[3] = {0, 0, 0};
  float definition_[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  int refFrameId_ = 0;
  bool resolved_ = true;
  bool resolving_ = false;
};

float determinant3x3(const float m[3][3]);
// The inverse of m; when |det| < 0.0001 a message goes to the error stream
// and m itself is returned.
void invert3x3(const float m[3][3], float out[3][3]);
