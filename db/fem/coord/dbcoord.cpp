// Coordinate frames: creation and reading by label, labels, reference frame
// and reference nodes.
#include "db/fem/coord/dbcoord.h"

#include <cmath>

#include "db/fem/node/dbnode.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

KdbResult coordLookupByLabel(KdbRef<CoordinateFrame>& frame, int label) {
  return kdbLookupKey(frame, CoordinateFramelabel(label), Db::m_current);
}

// Inserts a transform with the next transform id holding the 16 values.
KdbResult coordNewTransform(KdbRef<Transform>& t, const double m[16]) {
  Transformid maxKey;
  KdbRef<Transform> last;
  KdbResult r = Transform::lookupMax(maxKey, 0, last);
  int newId = 1;
  if (r.isOk())
    newId = last->id() + 1;
  else if (!(r == KdbResult(kdbNotFound)))
    return r;
  r = Transform::insert(t, newId);
  if (!r.isOk()) return r;
  KdbFixedArray<double> matrix = t->matrix();
  for (int i = 0; i < 16 && r.isOk(); ++i) r = matrix.set(i, m[i]);
  if (r.isOk()) r = t.update();
  return r;
}

// Node slots of a frame: its first entity list, when that is an array.
KdbRef<SimEntitiesArr> coordRefNodeArray(const KdbRef<CoordinateFrame>& frame) {
  KdbRefVarArray<SimEntities> lists = frame->itsEntities();
  KdbRef<SimEntities> first = lists[0];
  if (first.isNull()) return KdbRef<SimEntitiesArr>();
  return first->asSimEntitiesArr();
}

}  // namespace

int DbGetMaxCoordFrameLabel(int* label) {
  CoordinateFramelabel key;
  KdbRef<CoordinateFrame> last;
  KdbResult r = CoordinateFrame::lookupMax(key, 0, last);
  if (r.isOk()) *label = last->label();
  return DB_ACCESS_STATUS(r.SQLCode(), "DbError during fetch - coord", "DbAlert during fetch - coord", 0);
}

int DbGetNextCoordFrameLabel(int* label) {
  int largest = 0;
  const int st = DbGetMaxCoordFrameLabel(&largest);
  *label = largest + 1;
  return st;
}

int DbFCreateCoordinateFrame(int* label, int type, const float origin[3], const float axes[9], int* nextLabel) {
  int largest = 0;
  (void)DbGetMaxCoordFrameLabel(&largest);
  int next = largest + 1;
  if (*label == 0) {
    *label = next;
    ++next;
  } else if (*label > 0 && *label >= next) {
    next = *label + 1;
  }

  KdbRef<CoordinateFrame> frame;
  KdbResult r = CoordinateFrame::insert(frame, *label);
  if (r.isOk()) r = frame->set_label(*label);
  if (r.isOk()) r = frame->set_posted(0);
  if (r.isOk()) r = frame->set_cfType(type);
  if (r.isOk()) r = frame->set_workingPlane(3);
  if (r.isOk()) r = frame.update();
  const int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort in dbCreateCoordinateFrame during insert",
                                  "DbAlert in dbCreateCoordinateFrame during insert", DB_ACCESS_NOT_FOUND_ALERTS);
  if (st) return st;
  *nextLabel = next;

  double m[16];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[4 * i + j] = axes[3 * i + j];
    m[4 * i + 3] = 0.0;
    m[12 + i] = origin[i];
  }
  m[15] = 1.0;
  KdbRef<Transform> t;
  r = coordNewTransform(t, m);
  if (r.isOk()) r = frame->set_transform(t);
  if (r.isOk()) r = frame.update();
  return r.isOk() ? 0 : r.value();
}

int DbFGetCoordinateFrame(int label, int* id, int* type, float origin[3], float axes[9]) {
  KdbRef<CoordinateFrame> frame;
  KdbResult r = coordLookupByLabel(frame, label);
  if (r.isOk()) {
    if (id) *id = frame->id();
    *type = frame->cfType();
  }
  const int st =
      DB_ACCESS_STATUS(r.SQLCode(), "DbAbort in dbGetCoordinateFrame during select - coordinate_frame table",
                       "DbAlert in DbFGetCoordinateFrame during get - coordinate_frame table", DB_STS_COORD_NOT_FOUND);
  if (st || !r.isOk()) return st ? st : r.value();
  KdbRef<Transform> t = frame->transform();
  if (t.isNull()) return kdbAbsent;
  KdbFixedArray<double> m = t->matrix();
  for (int i = 0; i < 3; ++i) {
    origin[i] = DbDoubleToFloat(m.get(12 + i));
    for (int j = 0; j < 3; ++j) axes[3 * i + j] = DbDoubleToFloat(m.get(4 * i + j));
  }
  return 0;
}

int DbGetCoordRefCoordD(int id, int* refId, double m[16]) {
  KdbRef<CoordinateFrame> frame;
  KdbResult r = CoordinateFrame::lookup(frame, id);
  if (r == KdbResult(kdbNotFound)) return DB_STS_COORD_NOT_FOUND;
  if (!r.isOk()) return r.value();
  *refId = 0;
  KdbRef<RefCoordFrame> ref = frame->refCoord();
  if (ref.isNull()) return 0;
  KdbRef<CoordinateFrame> in = ref->coord();
  if (in.isNull()) return 0;
  *refId = in->id();
  if (*refId == 0) return 0;
  KdbRef<Transform> t = ref->transform();
  if (t.isNull()) return kdbAbsent;
  KdbFixedArray<double> matrix = t->matrix();
  for (int i = 0; i < 16; ++i) m[i] = matrix.get(i);
  return 0;
}

int DbGetCoordRefNodes(int id, int nodes[3]) {
  nodes[0] = nodes[1] = nodes[2] = 0;
  KdbRef<CoordinateFrame> frame;
  KdbResult r = CoordinateFrame::lookup(frame, id);
  if (r == KdbResult(kdbNotFound)) return DB_STS_COORD_NOT_FOUND;
  if (!r.isOk()) return r.value();
  KdbRef<SimEntitiesArr> arr = coordRefNodeArray(frame);
  if (arr.isNull()) return 0;
  KdbRefVarArray<SimEntity> slots = arr->entityArr();
  for (int i = 0; i < 3; ++i) {
    KdbRef<SimEntity> e = slots[i];
    if (e.isNull()) continue;
    KdbRef<SimNode> node = e->asSimNode();
    if (!node.isNull()) nodes[i] = node->id();
  }
  return 0;
}

int DbSetCoordRefNodes(int id, const int nodes[3]) {
  const bool all = nodes[0] > 0 && nodes[1] > 0 && nodes[2] > 0;
  const bool none = nodes[0] == 0 && nodes[1] == 0 && nodes[2] == 0;
  if (!all && !none) return DB_STS_COORD_INVALID_REF;
  KdbRef<CoordinateFrame> frame;
  KdbResult r = CoordinateFrame::lookup(frame, id);
  if (r == KdbResult(kdbNotFound)) return DB_STS_COORD_NOT_FOUND;
  if (!r.isOk()) return r.value();

  KdbRef<SimEntitiesArr> arr = coordRefNodeArray(frame);
  if (none) {
    if (arr.isNull()) return 0;
    KdbRefVarArray<SimEntity> slots = arr->entityArr();
    r = slots.setSize(0);
    if (r.isOk()) r = arr.update();
    return r.isOk() ? 0 : r.value();
  }
  if (arr.isNull()) {
    InstanceHandle h;
    r = Db::m_current->insert(h, SimEntitiesArr::entity);
    if (!r.isOk()) return r.value();
    arr = h;
    r = arr->set_itsOwner(frame);
    if (r.isOk()) r = arr.update();
    KdbRefVarArray<SimEntities> lists = frame->itsEntities();
    if (r.isOk()) r = lists.setSize(1);
    if (r.isOk()) r = lists.set(0, arr);
    if (r.isOk()) r = frame.update();
    if (!r.isOk()) return r.value();
  }
  KdbRefVarArray<SimEntity> slots = arr->entityArr();
  r = slots.setSize(3);
  for (int i = 0; i < 3 && r.isOk(); ++i) {
    KdbRef<SimNode> node;
    r = SimNode::lookup(node, nodes[i]);
    if (r == KdbResult(kdbNotFound)) {
      r = SimNode::insert(node, nodes[i]);
      if (r.isOk()) r = node.update();
    }
    if (r.isOk()) r = slots.set(i, node);
  }
  if (r.isOk()) r = arr.update();
  return r.isOk() ? 0 : r.value();
}
