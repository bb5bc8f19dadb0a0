// Coordinate frames and the database.
#include "trans/gtrac/model/coord_frame.h"

#include "db/fem/coord/dbcoord.h"
#include "trans/gtrac/model/node.h"

#include <iostream>
#include <vector>

namespace GTraC {

void CoordFrame::dbGet() {
  int type = 0;
  float origin[3], axes[9];
  int st = DbFGetCoordinateFrame(id(), nullptr, &type, origin, axes);
  if (st) raiseError("Error code %d returned from DbFGetCoordinateFrame.", st);

  int nodeIds[3] = {0, 0, 0};
  st = DbGetCoordRefNodes(id(), nodeIds);
  // Only none or all three ids are valid: one or two leave a remainder, and then refNodes_ stays
  // as it was while the rest of the frame is still read.
  const int given = (nodeIds[0] != 0) + (nodeIds[1] != 0) + (nodeIds[2] != 0);
  if (st || given % 3 != 0) {
    std::cout << "Coordinate frame[" << id() << "] has invalid node reference : "
              << " DbGetCoordRefNodes() returned status = " << st << "  Node ids = [ " << nodeIds[0] << " "
              << nodeIds[1] << " " << nodeIds[2] << " ]" << std::endl;
  } else if (given == 3) {
    for (int i = 0; i < 3; ++i) refNodes_[i] = nodeStore().findOrCreate(nodeIds[i]);
  }

  int refId = 0;
  double m[16];
  // m holds 4 by 4 entries row by row with the origin in the last row: refAxes_[1][2] comes from
  // m[6], refOrigin_ from m[12] to m[14].
  if (DbGetCoordRefCoordD(id(), &refId, m) == 0 && refId != 0) {
    refFrame_ = coordFrameStore().frameOrCreate(refId);
    for (int i = 0; i < 3; ++i) {
      refOrigin_[i] = m[12 + i];
      for (int j = 0; j < 3; ++j) refAxes_[i][j] = m[4 * i + j];
    }
  }

  type_ = type;
  for (int i = 0; i < 3; ++i) {
    origin_[i] = origin[i];
    for (int j = 0; j < 3; ++j) axes_[i][j] = axes[3 * i + j];
  }
  // dbGetReferenced selects frames by this flag, so its loop would never end if the flag stayed
  // set.
  setIncomplete(false);
}

void CoordFrame::dbPut() {
  // Three nodes override the stored origin and axes: the first is the origin, the second lies on
  // axis 2, the third in the plane of axes 0 and 2. Nodes (0,0,0), (0,0,2), (1,0,0) give axis 2 =
  // (0,0,2), axis 1 = (0,2,0) and axis 0 = (4,0,0).
  if (refNodes_[0] && refNodes_[1] && refNodes_[2]) {
    const Vector a = refNodes_[0]->position();
    const Vector r = refNodes_[1]->position() - a;
    const Vector s = refNodes_[2]->position() - a;
    const Vector rs = r.cross(s);
    const Vector first = rs.cross(r);
    for (int j = 0; j < 3; ++j) {
      origin_[j] = a[j];
      axes_[2][j] = r[j];
      axes_[1][j] = rs[j];
      axes_[0][j] = first[j];
    }
  }
  int label = id();
  int next = 0;
  float axes[9];
  axisList(axes);
  const int st = DbFCreateCoordinateFrame(&label, type_, origin_, axes, &next);
  if (st) raiseError("Error code %d returned from DbFCreateCoordinateFrame.", st);
  if (refNodes_[0] && refNodes_[1] && refNodes_[2]) {
    const int ids[3] = {refNodes_[0]->id(), refNodes_[1]->id(), refNodes_[2]->id()};
    (void)DbSetCoordRefNodes(id(), ids);
  }
}

int CoordFrame::dbGetReferenced(CoordFrameStore& store) {
  // Reading a frame may add placeholders for the frames it is defined in:
  // those are read in turn.
  int read = 0;
  for (;;) {
    // Collected first, as dbGet may insert into the store while an iterator walks it. If frame 5
    // is defined in an unknown frame 9, round one reads 5, round two 9, and the result is 2.
    std::vector<CoordFrame*> pending;
    DbObjectStoreIterator<CoordFrame> it(store);
    while (CoordFrame* f = it())
      if (f->incomplete() && f->id() != 0) pending.push_back(f);
    if (pending.empty()) break;
    for (CoordFrame* f : pending) {
      f->dbGet();
      ++read;
    }
  }
  return read;
}

int CoordFrame::dbPutAll(CoordFrameStore& store) {
  int put = 0;
  DbObjectStoreIterator<CoordFrame> it(store);
  while (CoordFrame* f = it()) {
    f->dbPut();
    ++put;
  }
  return put;
}

}  // namespace GTraC
