// Coordinate frames: creation and reading by label, labels, reference frame
// and reference nodes.
#include "db/fem/coord/dbcoord.h"

#include <cmath>
#include <type_traits>

#include "db/fem/node/dbnode.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbevents.h"
#include "db/util/dbhandle.h"
#include "db/util/dbsimentities.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// A stored double in single precision (tiny magnitudes 0, huge ones the
// largest float with their sign), or unchanged in double precision.
template <class Real>
Real coordNarrow(double v) {
  // The choice is made at compile time, so the double version returns the stored value without
  // passing through float.
  if constexpr (std::is_same_v<Real, float>)
    return DbDoubleToFloat(v);
  else
    return v;
}

// Label and id are separate keys of a frame. This goes by label, while CoordinateFrame::lookup,
// used elsewhere here, goes by id.
KdbResult coordLookupByLabel(KdbRef<CoordinateFrame>& frame, int label) {
  return kdbLookupKey(frame, CoordinateFramelabel(label), Db::m_current);
}

// Inserts a transform with the next transform id holding the 16 values.
KdbResult coordNewTransform(KdbRef<Transform>& t, const double m[16]) {
  Transformid maxKey;
  KdbRef<Transform> last;
  KdbResult r = Transform::lookupMax(maxKey, 0, last);
  // An empty table starts the ids at 1, otherwise the new id is the largest plus one. Any other
  // lookup result is returned before anything is inserted.
  int newId = 1;
  if (r.isOk())
    newId = last->id() + 1;
  else if (!(r == KdbResult(kdbNotFound)))
    return r;
  r = Transform::insert(t, newId);
  if (!r.isOk()) return r;
  KdbFixedArray<double> matrix = t->matrix();
  // The loop stops at the first value that cannot be set, and the record is then not updated, so r
  // reports that first failure.
  for (int i = 0; i < 16 && r.isOk(); ++i) r = matrix.set(i, m[i]);
  if (r.isOk()) r = t.update();
  return r;
}

// Node slots of a frame: its first entity list, when that is an array.
KdbRef<SimEntitiesArr> coordRefNodeArray(const KdbRef<CoordinateFrame>& frame) {
  KdbRefVarArray<SimEntities> lists = frame->itsEntities();
  KdbRef<SimEntities> first = lists[0];
  // A null first list and a first list of another class both end as a null array, which the
  // callers take as a frame without reference nodes.
  if (first.isNull()) return KdbRef<SimEntitiesArr>();
  return first->asSimEntitiesArr();
}

}  // namespace

int DbGetMaxCoordFrameLabel(int* label) {
  CoordinateFramelabel key;
  KdbRef<CoordinateFrame> last;
  KdbResult r = CoordinateFrame::lookupMax(key, 0, last);
  // The label is written only when a frame was found, so callers preset it to 0 to cover an empty
  // table.
  if (r.isOk()) *label = last->label();
  return DB_ACCESS_STATUS(r.SQLCode(), "DbError during fetch - coord", "DbAlert during fetch - coord", 0);
}

// With no frames stored the next label is 1. The label is written even when the status is an
// error, so check the status first.
int DbGetNextCoordFrameLabel(int* label) {
  int largest = 0;
  const int st = DbGetMaxCoordFrameLabel(&largest);
  *label = largest + 1;
  return st;
}

namespace {

// Origin and axes into a transform matrix: rows 0-2 the axes (column 3 0),
// row 3 the origin (column 3 1).
void coordFrameMatrix(const double origin[3], const double axes[9], double m[16]) {
  // The nine axis values are spread over rows of four: axes[5], the third component of the second
  // axis, lands in m[6], and origin[1] lands in m[13]. coordSplit undoes exactly this layout.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[4 * i + j] = axes[3 * i + j];
    m[4 * i + 3] = 0.0;
    m[12 + i] = origin[i];
  }
  m[15] = 1.0;
}

// A new transform with origin and axes becomes the frame's; the raw result.
int coordStoreAxes(KdbRef<CoordinateFrame>& frame, const double origin[3], const double axes[9]) {
  // Always inserts a new transform instead of changing the one the frame holds. A caller that
  // replaces axes must fetch the old transform beforehand and remove it afterwards, as
  // DbFUpdateCoordinateFrameD does.
  double m[16];
  coordFrameMatrix(origin, axes, m);
  KdbRef<Transform> t;
  KdbResult r = coordNewTransform(t, m);
  if (r.isOk()) r = frame->set_transform(t);
  if (r.isOk()) r = frame.update();
  return r.isOk() ? 0 : r.value();
}

// Shared by the float and double entry points. The frame record goes in first and its transform
// second, because coordStoreAxes updates an existing frame.
int coordCreate(int* label, int type, const double origin[3], const double axes[9], int* nextLabel) {
  int largest = 0;
  (void)DbGetMaxCoordFrameLabel(&largest);
  int next = largest + 1;
  // Label 0 asks for the next free one. With 7 as the largest label, 0 becomes label 8 and next 9,
  // a given 12 makes next 13, and a given 3 leaves next at 8.
  if (*label == 0) {
    *label = next;
    ++next;
  } else if (*label > 0 && *label >= next) {
    next = *label + 1;
  }

  KdbRef<CoordinateFrame> frame;
  // The label serves both as the key of the insert and as the stored label, so a new frame starts
  // with id and label equal.
  KdbResult r = CoordinateFrame::insert(frame, *label);
  if (r.isOk()) r = frame->set_label(*label);
  if (r.isOk()) r = frame->set_posted(0);
  if (r.isOk()) r = frame->set_cfType(type);
  if (r.isOk()) r = frame->set_workingPlane(3);
  if (r.isOk()) r = frame.update();
  const int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort in dbCreateCoordinateFrame during insert",
                                  "DbAlert in dbCreateCoordinateFrame during insert", DB_ACCESS_NOT_FOUND_ALERTS);
  // nextLabel is set only once the record is in. A failure while storing the axes is returned
  // afterwards as the raw engine result.
  if (st) return st;
  *nextLabel = next;
  return coordStoreAxes(frame, origin, axes);
}

// Reads frame `label`: id, type, working plane and the 16 matrix values.
int coordRead(int label, int* id, int* type, int* workingPlane, double m[16]) {
  KdbRef<CoordinateFrame> frame;
  KdbResult r = coordLookupByLabel(frame, label);
  if (r.isOk()) {
    // Callers pass null for the fields they do not want.
    if (id) *id = frame->id();
    if (type) *type = frame->cfType();
    if (workingPlane) *workingPlane = frame->workingPlane();
  }
  const int st =
      DB_ACCESS_STATUS(r.SQLCode(), "DbAbort in dbGetCoordinateFrame during select - coordinate_frame table",
                       "DbAlert in DbFGetCoordinateFrame during get - coordinate_frame table", DB_STS_COORD_NOT_FOUND);
  // The status is derived from the SQL code alone, so an engine failure could still map to 0. The
  // second test returns the raw result then and keeps the frame from being used after a failed
  // lookup.
  if (st || !r.isOk()) return st ? st : r.value();
  KdbRef<Transform> t = frame->transform();
  // The id, type and working plane have already been written when a frame without a transform
  // gives this result.
  if (t.isNull()) return kdbAbsent;
  KdbFixedArray<double> matrix = t->matrix();
  for (int i = 0; i < 16; ++i) m[i] = matrix.get(i);
  return 0;
}

// The inverse of coordFrameMatrix: the origin comes from m[12] to m[14], the axes from the first
// three columns of rows 0 to 2, and column 3 is dropped.
template <class Real>
void coordSplit(const double m[16], Real origin[3], Real axes[9]) {
  for (int i = 0; i < 3; ++i) {
    origin[i] = coordNarrow<Real>(m[12 + i]);
    for (int j = 0; j < 3; ++j) axes[3 * i + j] = coordNarrow<Real>(m[4 * i + j]);
  }
}

}  // namespace

int DbFCreateCoordinateFrame(int* label, int type, const float origin[3], const float axes[9], int* nextLabel) {
  const double o[3] = {origin[0], origin[1], origin[2]};
  double a[9];
  // Widening float to double is exact, so the single precision entry can share the double
  // precision path without loss.
  for (int i = 0; i < 9; ++i) a[i] = axes[i];
  return coordCreate(label, type, o, a, nextLabel);
}

int DbFCreateCoordinateFrameD(int* label, int type, const double origin[3], const double axes[9], int* nextLabel) {
  return coordCreate(label, type, origin, axes, nextLabel);
}

int DbFGetCoordinateFrame(int label, int* id, int* type, float origin[3], float axes[9]) {
  double m[16];
  const int st = coordRead(label, id, type, nullptr, m);
  // On any failure m is not filled, so origin and axes are left as the caller had them.
  if (st == 0) coordSplit(m, origin, axes);
  return st;
}

// Works by id, not by label. Status 0 with *refId 0 means the frame is defined in no other, and m
// is then not written, so callers must test *refId before reading the matrix.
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
  // Id 0 already stands for no reference, so a reference to a frame with that id is reported the
  // same way, without a matrix.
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
  // Positions are kept: slots holding node 5, nothing and node 9 give 5, 0, 9. An entity that is
  // not a node also leaves 0.
  for (int i = 0; i < 3; ++i) {
    KdbRef<SimEntity> e = slots[i];
    if (e.isNull()) continue;
    KdbRef<SimNode> node = e->asSimNode();
    if (!node.isNull()) nodes[i] = node->id();
  }
  return 0;
}

int DbSetCoordRefNodes(int id, const int nodes[3]) {
  // The nodes are given all together or not at all: three positive ids set them, three zeros clear
  // them, and a mix such as 4, 0, 9 or any negative id is refused before the database is touched.
  const bool all = nodes[0] > 0 && nodes[1] > 0 && nodes[2] > 0;
  const bool none = nodes[0] == 0 && nodes[1] == 0 && nodes[2] == 0;
  if (!all && !none) return DB_STS_COORD_INVALID_REF;
  KdbRef<CoordinateFrame> frame;
  KdbResult r = CoordinateFrame::lookup(frame, id);
  if (r == KdbResult(kdbNotFound)) return DB_STS_COORD_NOT_FOUND;
  if (!r.isOk()) return r.value();

  // The nodes of the array leave it (their own group sets forget it, a node
  // nothing else holds is removed) before the array is emptied or refilled.
  KdbRef<SimEntitiesArr> arr = coordRefNodeArray(frame);
  int result = 0;
  if (!arr.isNull() && DbSimEntitiesClearAll(result, frame) != 0) return result;
  // Clearing empties the array but leaves it attached to the frame, so a later call finds it and
  // refills it instead of creating another.
  if (none) {
    if (arr.isNull()) return 0;
    KdbRefVarArray<SimEntity> slots = arr->entityArr();
    r = slots.setSize(0);
    if (r.isOk()) r = arr.update();
    return r.isOk() ? 0 : r.value();
  }
  // First use for this frame: the new array gets its owner, then becomes entry 0 of the frame's
  // entity lists, which is the entry coordRefNodeArray reads.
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
  // The three slots are made before the loop because each node is then added at its own index.
  r = slots.setSize(3);
  for (int i = 0; i < 3 && r.isOk(); ++i) {
    KdbRef<SimNode> node;
    r = SimNode::lookup(node, nodes[i]);
    // A node may not have a simulation record yet; it is created here so that the array has
    // something to refer to.
    if (r == KdbResult(kdbNotFound)) {
      r = SimNode::insert(node, nodes[i]);
      if (r.isOk()) r = node.update();
    }
    // The node records the array in its own group set, as every member does.
    if (r.isOk() && DbSimEntitiesArr(frame, 0, i).add(result, node) != 0) return result;
  }
  if (r.isOk()) r = arr.update();
  return r.isOk() ? 0 : r.value();
}

namespace {

// Frame by id: 0, 13000056, or the engine's raw result.
int coordById(KdbRef<CoordinateFrame>& frame, int id) {
  const KdbResult r = CoordinateFrame::lookup(frame, id);
  if (r == KdbResult(kdbNotFound)) return DB_STS_COORD_NOT_FOUND;
  return r.isOk() ? 0 : r.value();
}

// True when `to` is reached from `from` through the chain of frames `from`
// is defined in.
bool coordChainReaches(const KdbRef<CoordinateFrame>& from, const KdbRef<CoordinateFrame>& to) {
  // The walk starts at from itself, so a frame reaches itself. With C defined in B and B in A, C
  // reaches A on the third look, while A does not reach C.
  KdbRef<CoordinateFrame> at = from;
  // Every frame of a chain is visited once; a stored loop ends the walk.
  for (int steps = 0, total = CoordinateFrame::getCount(); steps <= total && !at.isNull(); ++steps) {
    if (DbHandleSameInstance(at, to)) return true;
    const KdbRef<RefCoordFrame> ref = at->refCoord();
    if (ref.isNull()) return false;
    at = ref->coord();
  }
  return false;
}

// True when one frame is the other or is defined, directly or through a
// chain, in the other.
bool coordRelated(const KdbRef<CoordinateFrame>& a, const KdbRef<CoordinateFrame>& b) {
  return coordChainReaches(a, b) || coordChainReaches(b, a);
}

// Removes the frame's reference frame record and its transform.
int coordClearReference(KdbRef<CoordinateFrame>& frame) {
  KdbRef<RefCoordFrame> ref = frame->refCoord();
  if (ref.isNull()) return 0;
  // The transform and the other frame are reachable only through ref, so they are fetched before
  // the links are cut.
  KdbRef<Transform> t = ref->transform();
  KdbRef<CoordinateFrame> in = ref->coord();
  // Both links to the record have to go before it can be removed: the pointer in this frame and
  // the entry in the refCoords set of the frame it was defined in.
  KdbResult r = frame->set_refCoord_null();
  if (r.isOk()) r = frame.update();
  if (r.isOk() && !in.isNull()) {
    KdbSet<RefCoordFrame> defined = in->refCoords();
    (void)defined.remove(ref);
    r = in.update();
  }
  // The record is removed only when nothing refers to it any more. Its transform follows, and only
  // afterwards, because the record itself holds a reference to it until then.
  if (r.isOk() && ref.getReferenceCount() == 0) {
    r = ref.remove();
    if (r.isOk() && !t.isNull() && t.getReferenceCount() == 0) r = t.remove();
  }
  return r.isOk() ? 0 : r.value();
}

// Reference 0 clears and does not read the matrix. Otherwise a new record ties the frame to refId,
// with the matrix stored in a transform of its own.
int coordSetReference(int id, int refId, const double m[16]) {
  if (refId < 0) return DB_STS_COORD_INVALID_REF;
  KdbRef<CoordinateFrame> frame;
  if (const int st = coordById(frame, id)) return st;
  if (refId == 0) return coordClearReference(frame);
  KdbRef<CoordinateFrame> in;
  if (const int st = coordById(in, refId)) return st;
  // Tested in both directions and before anything is inserted. A frame cannot refer to itself or
  // to one defined in it, and a frame already in its own chain is refused too, so an existing
  // reference to refId must first be cleared with refId 0.
  if (coordRelated(frame, in)) return DB_STS_COORD_LOOP;
  InstanceHandle h;
  KdbResult r = Db::m_current->insert(h, RefCoordFrame::entity);
  KdbRef<RefCoordFrame> ref(h);
  // The record is completed and stored before the frame points to it, and every step runs only if
  // the one before succeeded.
  if (r.isOk()) r = ref->set_owner(frame);
  if (r.isOk()) r = ref->set_coord(in);
  KdbRef<Transform> t;
  if (r.isOk()) r = coordNewTransform(t, m);
  if (r.isOk()) r = ref->set_transform(t);
  if (r.isOk()) r = ref.update();
  if (r.isOk()) r = frame->set_refCoord(ref);
  if (r.isOk()) r = frame.update();
  if (r.isOk()) {
    // The back link: DbCountRefCoordFrames and DbGetRefCoordFrames read this set, and
    // coordClearReference takes the record out of it again.
    KdbSet<RefCoordFrame> defined = in->refCoords();
    r = defined.insert(ref);
    if (r.isOk()) r = in.update();
  }
  return r.isOk() ? 0 : r.value();
}

// Stored references to the frame from outside its own records (its
// reference frame record and its entity lists point back at it).
int coordForeignReferences(const KdbRef<CoordinateFrame>& frame) {
  // A frame with a reference record and one entity list has two references of its own, so a total
  // of 3 leaves 1 from elsewhere, for instance from a frame defined in this one.
  int own = 0;
  if (!frame->refCoord().isNull()) ++own;
  const KdbRefVarArray<SimEntities> lists = frame->itsEntities();
  for (int i = 0; i < lists.getCount(); ++i)
    if (!lists[i].isNull()) ++own;
  return frame.getReferenceCount() - own;
}

}  // namespace

int DbFGetCoordinateFrameD(int label, int* id, int* type, double origin[3], double axes[9]) {
  double m[16];
  const int st = coordRead(label, id, type, nullptr, m);
  if (st == 0) coordSplit(m, origin, axes);
  return st;
}

// The label in the record is the input and the other fields are filled from the stored frame.
// Origin and axes are written only on status 0.
int dbReadCoordFrame(DbCoordFrameRecord* record) {
  double m[16];
  const int st = coordRead(record->label, &record->id, &record->type, &record->workingPlane, m);
  if (st == 0) coordSplit(m, record->origin, record->axes);
  return st;
}

int dbReadCoordFrameD(DbCoordFrameRecordD* record) {
  double m[16];
  const int st = coordRead(record->label, &record->id, &record->type, &record->workingPlane, m);
  if (st == 0) coordSplit(m, record->origin, record->axes);
  return st;
}

int DbFUpdateCoordinateFrameD(int label, int type, const double origin[3], const double axes[9]) {
  KdbRef<CoordinateFrame> frame;
  KdbResult r = coordLookupByLabel(frame, label);
  // The type is stored first, in an update of its own; the axes follow through coordStoreAxes.
  if (r.isOk()) r = frame->set_cfType(type);
  if (r.isOk()) r = frame.update();
  const int st = DB_ACCESS_STATUS(
      r.SQLCode(), "DbAbort DbFUpdateCoordinateFrame during update - coordinate_frame table",
      "DbAlert DbFUpdateCoordinateFrame during update - coordinate_frame table", DB_STS_COORD_NOT_FOUND);
  if (st) return st;
  if (!r.isOk()) return r.value();
  // Fetched before coordStoreAxes makes the frame point to a new transform, after which the old
  // one could not be found from here.
  KdbRef<Transform> old = frame->transform();
  const int stored = coordStoreAxes(frame, origin, axes);
  // The replaced transform is left to nobody: it goes with the update.
  if (stored == 0 && !old.isNull() && old.getReferenceCount() == 0) (void)old.remove();
  return stored;
}

int DbFUpdateCoordinateFrame(int label, int type, const float origin[3], const float axes[9]) {
  const double o[3] = {origin[0], origin[1], origin[2]};
  double a[9];
  for (int i = 0; i < 9; ++i) a[i] = axes[i];
  return DbFUpdateCoordinateFrameD(label, type, o, a);
}

// Deletes in the order the references demand: outside users are checked, then the reference nodes
// and the reference frame record are released, then the frame goes and last its transform.
int DbFDeleteCoordinateFrame(int label) {
  if (label == 0) return DB_STS_COORD_LABEL_ZERO_DELETE;
  KdbRef<CoordinateFrame> frame;
  KdbResult r = coordLookupByLabel(frame, label);
  int kept = 0;
  if (r.isOk()) {
    // Refused before anything has been changed, so a frame in use stays whole.
    if (coordForeignReferences(frame) > 0) return DB_STS_COORD_IN_USE;
    const int nodes[3] = {0, 0, 0};
    // Three zeros make DbSetCoordRefNodes release the reference nodes; it takes the id, not the
    // label.
    const int cleared = DbSetCoordRefNodes(frame->id(), nodes);
    kept = coordClearReference(frame);
    if (cleared == 0) {
      // Fetched while the frame still exists and removed after it, since the frame's own reference
      // keeps the count above 0 until then.
      KdbRef<Transform> t = frame->transform();
      r = frame.remove();
      if (r.isOk() && !t.isNull() && t.getReferenceCount() == 0) r = t.remove();
    }
  }
  const int st = DB_ACCESS_STATUS(r.SQLCode(), "DbError during delete - coordinate frame table",
                                  "DbAlert during delete - coordinate frame table", DB_STS_COORD_NOT_FOUND);
  // The session is notified only on status 0. The value returned after that is the result of
  // clearing the reference frame.
  if (st) return st;
  (void)DbSessionNotify(DB_SESSION_COORD_FRAMES_MODIFIED);
  return kept;
}

namespace {

// Posting and unposting differ only in the stored value and the message texts. An unknown label
// gives the not-found status.
int coordSetPosted(int label, int posted, const char* abortText, const char* alertText) {
  KdbRef<CoordinateFrame> frame;
  KdbResult r = coordLookupByLabel(frame, label);
  if (r.isOk()) r = frame->set_posted(static_cast<int16_t>(posted));
  if (r.isOk()) r = frame.update();
  return DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, DB_STS_COORD_NOT_FOUND);
}

}  // namespace

int DbPostCoordFrame(int label) {
  // The frame with label 0 cannot be posted; unposting makes no such exception.
  if (label == 0) return DB_STS_COORD_LABEL_ZERO_POST;
  return coordSetPosted(label, 1, "DbAbort during update - coordinate frame table",
                        "DbAlert during update - coordinate frame table");
}

int DbUnpostCoordFrame(int label) {
  return coordSetPosted(label, 0, "DbAbort during update - coordinate_frame table",
                        "DbAlert during update - coordinate_frame table");
}

int DbGetCoordFrameIdByLabel(int label, int* id) {
  KdbRef<CoordinateFrame> frame;
  const KdbResult r = coordLookupByLabel(frame, label);
  // The id is written only on success, so a caller's preset value survives an unknown label.
  if (r.isOk()) *id = frame->id();
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during get - coords table", "DbAlert during get - coords table",
                          DB_STS_COORD_NOT_FOUND);
}

int DbFGetCoordFrameLabel(int id, int* label) {
  KdbRef<CoordinateFrame> frame;
  const KdbResult r = CoordinateFrame::lookup(frame, id);
  if (r.isOk()) *label = frame->label();
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during get - coords table", "DbAlert during get - coords table",
                          DB_STS_COORD_NOT_FOUND);
}

int DbCoordFrameExists(int id) {
  KdbRef<CoordinateFrame> frame;
  const KdbResult r = CoordinateFrame::lookup(frame, id);
  // A missing frame and a failed lookup both return 0; the SQL code left here lets a caller tell
  // them apart.
  DbLastSqlCode = r.SQLCode();
  return r.SQLCode() == 0 ? 1 : 0;
}

int DbUpdateCfWorkPlane(int id, int plane) {
  KdbRef<CoordinateFrame> frame;
  KdbResult r = CoordinateFrame::lookup(frame, id);
  // The plane is stored as given, without a range check, and coordRead hands it back unchanged.
  if (r.isOk()) r = frame->set_workingPlane(plane);
  if (r.isOk()) r = frame.update();
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort DbUpdateCfWorkPlane during update - coordinate_frame table",
                          "DbAlert DbUpdateCfWorkPlane during update - coordinate_frame table", DB_STS_COORD_NOT_FOUND);
}

int DbGetCoordRefCoord(int id, int* refId, float m[16]) {
  double d[16];
  const int st = DbGetCoordRefCoordD(id, refId, d);
  // Without a reference frame d was never filled, so it may be converted only when *refId is
  // nonzero.
  if (st == 0 && *refId != 0)
    for (int i = 0; i < 16; ++i) m[i] = DbDoubleToFloat(d[i]);
  return st;
}

int DbSetCoordRefCoordD(int id, int refId, const double m[16]) { return coordSetReference(id, refId, m); }

int DbSetCoordRefCoord(int id, int refId, const float m[16]) {
  double d[16];
  // m may be null, which suits a call that clears the reference with refId 0; zeros are passed in
  // its place.
  for (int i = 0; i < 16; ++i) d[i] = m ? m[i] : 0.0;
  return coordSetReference(id, refId, d);
}

// Counts the frames defined directly in this one, not those further down a chain. It gives the
// size DbGetRefCoordFrames needs to return them all.
int DbCountRefCoordFrames(int id, int* count) {
  KdbRef<CoordinateFrame> frame;
  if (const int st = coordById(frame, id)) return st;
  *count = frame->refCoords().getCount();
  return 0;
}

int DbGetRefCoordFrames(int id, int max, int* ids) {
  // Returns before the lookup, so a max of 0 gives status 0 even for an unknown id.
  if (max == 0) return 0;
  KdbRef<CoordinateFrame> frame;
  if (const int st = coordById(frame, id)) return st;
  KdbIter<RefCoordFrame> it;
  KdbResult r = frame->refCoords().initIterator(it);
  KdbRef<RefCoordFrame> ref;
  int n = 0;
  while (r.isOk() && n < max) {
    r = it.next(ref);
    if (!r.isOk()) break;
    const KdbRef<CoordinateFrame> owner = ref->owner();
    // A record without an owner still takes a place, as 0, which keeps the entries in step with
    // DbCountRefCoordFrames.
    ids[n++] = owner.isNull() ? 0 : owner->id();
  }
  it.empty();
  // Reaching max, running off the end and having no entries are all normal outcomes; anything else
  // is an engine failure.
  if (r.isOk() || r == KdbResult(kdbEndOfCursor) || r == KdbResult(kdbNotFound)) return 0;
  return r.value();
}

// The relation is symmetric and holds for a frame and itself, so equal ids give 1 when the frame
// exists.
int DbCoordFramesRelated(int id1, int id2, int* related) {
  KdbRef<CoordinateFrame> a, b;
  if (const int st = coordById(a, id1)) return st;
  if (const int st = coordById(b, id2)) return st;
  *related = coordRelated(a, b) ? 1 : 0;
  return 0;
}

int DbGetMinCoordFrameLabel(int* label) {
  KdbIter<CoordinateFrame> it;
  KdbResult r = CoordinateFrame::getAll(it);
  KdbRef<CoordinateFrame> frame;
  if (r.isOk()) r = it.next(frame);
  it.empty();
  if (r.isOk()) {
    *label = frame->label();
    DbLastSqlCode = 0;
    return 0;
  }
  // No frames at all: either form of the result becomes kdbEndOfCursor with the not-found SQL
  // code, and the label is left as it was.
  if (r.SQLCode() == DB_SQL_NOT_FOUND || r == KdbResult(kdbEndOfCursor)) {
    DbLastSqlCode = DB_SQL_NOT_FOUND;
    return kdbEndOfCursor;
  }
  const int st = DB_ACCESS_STATUS(r.SQLCode(), "DbError during fetch - coord", "DbAlert during fetch - coord", 0);
  // If the SQL code maps to 0 although the fetch failed, the raw engine result is returned so that
  // the failure does not look like success.
  return st ? st : r.value();
}

int DbCountCoordFrames(int* count) {
  *count = CoordinateFrame::getCount();
  return 0;
}
