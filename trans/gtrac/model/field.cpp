/*
 * Holds keyed values for a field and turns them into parallel lists. New points wait in pending_
 * until a reader such as point() or pointsToArrays() calls mergePending(), which sorts them and
 * folds them into the ordered points_. pointsToArrays() then copies points_ into the lists that
 * constantValue() examines. The kind and component count must be set first, since addTableValue()
 * checks the kind and pointsToArrays() lays out values_ by components_. The store at the end runs
 * that transfer over its fields.
 */
#include "trans/gtrac/model/field.h"

#include "trans/gtrac/model/model_util.h"

#include <algorithm>
#include <cmath>

namespace GTraC {

// ---- FieldPoint ----

FieldPoint::FieldPoint(int id, int sub1, int sub2, int sub3, float value)
    : kind_(Entity), ids_{id, sub1, sub2, sub3}, count_(1) {
  values_[0] = value;
}

FieldPoint::FieldPoint(int id, int sub1, int sub2, int sub3, const float values[3])
    : kind_(Entity), ids_{id, sub1, sub2, sub3}, count_(3) {
  setValues(values);
}

FieldPoint::FieldPoint(float x, float y, float z, float value) : kind_(Coordinate), xyz_{x, y, z}, count_(1) {
  values_[0] = value;
}

void FieldPoint::setValues(const float v[3]) {
  for (int i = 0; i < 3; ++i) values_[i] = v[i];
}

void FieldPoint::addValues(const float v[3]) {
  for (int i = 0; i < 3; ++i) values_[i] += v[i];
}

// Orders by kind, then by key; the values play no part, so points with the same key compare equal
// whatever they carry. For entities the id decides first and the sub-ids break ties: (5, 1, 0, 0)
// against (5, 2, 0, 0) gives -1.
int FieldPoint::compare(const FieldPoint& a, const FieldPoint& b) {
  if (a.kind_ != b.kind_) return a.kind_ < b.kind_ ? -1 : 1;
  if (a.kind_ == Entity) {
    for (int i = 0; i < 4; ++i)
      if (a.ids_[i] != b.ids_[i]) return a.ids_[i] < b.ids_[i] ? -1 : 1;
    return 0;
  }
  // Coordinate entries: lexicographic in x, y, z (a total order).
  for (int i = 0; i < 3; ++i)
    if (a.xyz_[i] != b.xyz_[i]) return a.xyz_[i] < b.xyz_[i] ? -1 : 1;
  return 0;
}

// ---- Field ----

Field::Field(int id) : DbObject(id) {}

// The field owns its points both before and after merging, so the queue has to be freed as well as
// the merged list.
Field::~Field() {
  for (FieldPoint* p : points_) delete p;
  for (const PendingPoint& q : pending_) delete q.point;
}

void Field::clearLists() {
  xValues_.clear();
  yValues_.clear();
  zValues_.clear();
  values_.clear();
  entityIds_.clear();
  subIds1_.clear();
  subIds2_.clear();
  subIds3_.clear();
}

// The component count is checked before anything changes, so a rejected call leaves the field as
// it was.
void Field::setDimensions(int entityType, int components) {
  if (components != 1 && components != 3 && components != 6)
    raiseError("Attempt to establish Field with invalid dimensionality");
  xValues_.clear();
  values_.clear();
  entityIds_.clear();
  subIds1_.clear();
  subIds2_.clear();
  subIds3_.clear();
  components_ = components;
  sorted_ = 0;
  searchHint_ = -1;
  evalVars_ = 1;
  kind_ = 3;
  functions_.clear();
  object_ = 0;
  entityType_ = entityType;
  setIncomplete(false);
}

// The first nonzero variable decides and the later ones are not looked at: (0, 11, 4) picks 11 and
// gives 1. Three zeros end in the error, as does a deciding value outside 1 to 13. There is no
// return after raiseError, so this relies on it not coming back.
int Field::GetDependCode(int variable1, int variable2, int variable3) {
  const int v = variable1 != 0 ? variable1 : variable2 != 0 ? variable2 : variable3;
  if (v >= 1 && v <= 9) return 0;
  if (v >= 10 && v <= 12) return 1;
  if (v == 13) return 2;
  raiseError("Unsupported field type (Field::GetDependCode)");
}

void Field::setTable1D(int mode, int variable1, int variable2, int variable3) {
  clearLists();
  evalVars_ = 1;
  components_ = 1;
  // A 1 marks an unused variable, tested from the last one: (5, 1, 1) gives dimension 1, (5, 6, 1)
  // gives 2 and (5, 6, 7) gives 3.
  if (variable3 != 1)
    tableDim_ = 3;
  else
    tableDim_ = variable2 == 1 ? 1 : 2;
  kind_ = 1;
  functions_.clear();
  // Mode 3 bypasses GetDependCode, so its variables are not range-checked.
  object_ = mode == 3 ? 3 : GetDependCode(variable1, variable2, variable3);
  variables_[0] = variable1;
  variables_[1] = variable2;
  variables_[2] = variable3;
  setIncomplete(false);
}

void Field::setGeneral(int count) {
  clearLists();
  kind_ = 5;
  // Earlier texts are dropped and replaced by empty ones; a negative count leaves none. This size
  // is the limit that setFunctionText() checks its index against.
  functions_.assign(static_cast<size_t>(count > 0 ? count : 0), RWCString());
  setIncomplete(false);
}

void Field::setFunctionText(int index, const char* text) {
  if (index < 0 || index >= functionCount())
    raiseError("Function text %d outside the %d of Field [%s]", index, functionCount(), name_.data());
  functions_[static_cast<size_t>(index)] = text ? text : "";
}

void Field::resizeLists(int n) {
  const size_t m = static_cast<size_t>(n > 0 ? n : 0);
  xValues_.resize(m);
  yValues_.resize(m);
  zValues_.resize(m);
  // Three slots an entry whatever components_ is, unlike pointsToArrays(), which appends one value
  // an entry unless there are three components.
  values_.resize(3 * m);
  entityIds_.resize(m);
  subIds1_.resize(m);
  subIds2_.resize(m);
  subIds3_.resize(m);
}

void Field::addTableValue(float x, float value) {
  if (kind_ != 1 || evalVars_ != 1) raiseError("Attempt to add 1:1 tabular value to wrong kind of Field");
  // Insert keeps every point, so a table may hold two entries at the same x, in the order they
  // were added.
  putPoint(new FieldPoint(x, 0.0f, 0.0f, value), PointMode::Insert);
}

void Field::setTableList(const std::vector<float>& list) {
  if (kind_ != 1 || evalVars_ != 1) raiseError("Attempt to add 1:1 tabular value to wrong kind of Field");
  clearLists();
  xValues_ = list;
  // Each number serves as both abscissa and value, so the table maps every listed x to itself.
  values_ = list;
}

// Takes ownership of p and only queues it, which keeps adding cheap: the sorting is paid for once,
// at the next read.
void Field::putPoint(FieldPoint* p, PointMode mode) { pending_.push_back({p, mode}); }

namespace {

bool pointBefore(const FieldPoint* a, const FieldPoint* b) { return FieldPoint::compare(*a, *b) < 0; }

}  // namespace

// Merges two sorted sequences, the held points and the sorted queue, in one pass. It is const
// because readers call it, yet it rewrites points_ and pending_.
void Field::mergePending() const {
  if (pending_.empty()) return;
  // Stable: equal points keep their arrival order, so that each is applied
  // to the held one in turn.
  // Points that arrived in strictly descending order are sorted by reversing them.
  bool descending = true;
  // The test must be strict, since reversing a run with equal points would swap their arrival
  // order. A single queued point passes it and the reversal changes nothing.
  for (size_t i = 1; i < pending_.size() && descending; ++i)
    descending = pointBefore(pending_[i].point, pending_[i - 1].point);
  if (descending)
    std::reverse(pending_.begin(), pending_.end());
  else
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const PendingPoint& a, const PendingPoint& b) { return pointBefore(a.point, b.point); });
  std::vector<FieldPoint*> merged;
  merged.reserve(points_.size() + pending_.size());
  size_t groupStart = 0;  // first point in merged equal to the last one appended
  // While equal points are appended groupStart stays on the first of them, so later modes act on
  // that one and not on its duplicates.
  auto append = [&](FieldPoint* p) {
    if (merged.empty() || FieldPoint::compare(*merged.back(), *p) != 0) groupStart = merged.size();
    merged.push_back(p);
  };
  auto held = points_.begin();
  for (const PendingPoint& q : pending_) {
    // Held points up to and including those equal to q come first.
    while (held != points_.end() && !pointBefore(q.point, *held)) append(*held++);
    FieldPoint* p = q.point;
    // Without an equal point already merged, every mode simply adds the new one. Otherwise Set
    // overwrites, Accumulate sums, and Add changes nothing, so the first value stays. With 2 held,
    // Accumulate 3, Set 7, Accumulate 1 and Add 9 give 5, 7, 8 and 8.
    if (q.mode == PointMode::Insert || merged.empty() || FieldPoint::compare(*merged[groupStart], *p) != 0) {
      append(p);
      continue;
    }
    FieldPoint* into = merged[groupStart];
    const float v[3] = {p->value(0), p->value(1), p->value(2)};
    if (q.mode == PointMode::Set) {
      if (p->count() == 3)
        into->setValues(v);
      else
        into->setValue(v[0]);
    } else if (q.mode == PointMode::Accumulate) {
      if (p->count() == 3)
        into->addValues(v);
      else
        into->addValue(v[0]);
    }
    // The point was folded into another or dropped, so it never reaches merged and must be freed
    // here.
    delete p;
  }
  while (held != points_.end()) append(*held++);
  pending_.clear();
  points_.swap(merged);
}

void Field::addValue(int id, int sub1, int sub2, int sub3, float value) {
  putPoint(new FieldPoint(id, sub1, sub2, sub3, value), PointMode::Add);
}

void Field::addFieldPoint(int id, int sub1, int sub2, int sub3, const float v[3]) {
  putPoint(new FieldPoint(id, sub1, sub2, sub3, v), PointMode::Add);
}

void Field::setValue(int id, int sub1, int sub2, int sub3, float value) {
  putPoint(new FieldPoint(id, sub1, sub2, sub3, value), PointMode::Set);
}

void Field::setVector(int id, int sub1, int sub2, int sub3, const float v[3]) {
  putPoint(new FieldPoint(id, sub1, sub2, sub3, v), PointMode::Set);
}

void Field::accumulateValue(int id, int sub1, int sub2, int sub3, float value) {
  putPoint(new FieldPoint(id, sub1, sub2, sub3, value), PointMode::Accumulate);
}

void Field::accumulateVector(int id, int sub1, int sub2, int sub3, const float v[3]) {
  putPoint(new FieldPoint(id, sub1, sub2, sub3, v), PointMode::Accumulate);
}

// Merges before the range check so that queued points count too. An index refers to sorted order
// and can shift after the next merge, but the pointer survives it, as merging frees only queued
// points.
FieldPoint* Field::point(int i) const {
  mergePending();
  if (i < 0 || i >= numPoints()) return nullptr;
  return points_[static_cast<size_t>(i)];
}

int Field::pointsToArrays() {
  mergePending();
  // Returning before clearLists() preserves lists filled directly, for example by setTableList(),
  // when the field has no points.
  if (points_.empty()) return 0;
  clearLists();
  for (const FieldPoint* p : points_) {
    xValues_.push_back(p->x());
    yValues_.push_back(p->y());
    zValues_.push_back(p->z());
    entityIds_.push_back(p->entityId());
    subIds1_.push_back(p->subId(1));
    subIds2_.push_back(p->subId(2));
    subIds3_.push_back(p->subId(3));
    if (components_ == 3) {
      for (int i = 0; i < 3; ++i) values_.push_back(p->value(i));
    } else {
      values_.push_back(p->value(0));
    }
  }
  return static_cast<int>(points_.size());
}

// Answers 3 for no entries, 2 when the first entry is all NaN, 1 when entries differ and 0 when
// they agree within the tolerance. value needs room for components_ floats, while components may
// be null.
int Field::constantValue(float tolerance, int* components, float* value) {
  const size_t n = entityIds_.size();
  if (n == 0) return 3;
  const size_t comps = components_ > 0 ? static_cast<size_t>(components_) : 0;
  const size_t firstCount = std::min(comps, values_.size());
  if (components) *components = components_;
  // A result found earlier is answered without comparing again, so the tolerance of this call has
  // no effect then.
  if (constancy_ >= 0) {
    for (size_t i = 0; i < firstCount; ++i) value[i] = values_[i];
    return constancy_;
  }
  bool varies = false;
  // Entries are compared with the first, not with their neighbour, so a slow drift is still
  // noticed. The size tests keep the reads inside values_: with three components, entry 1 needs
  // six values.
  for (size_t e = 1; e < n && !varies; ++e) {
    if (comps == 3 && values_.size() >= 3 * (e + 1))
      varies = vectorsDiffer(&values_[0], &values_[3 * e], tolerance) != 0;
    else if (comps == 1 && values_.size() > e)
      varies = realsDiffer(values_[0], values_[e], tolerance) != 0;
  }
  constancy_ = varies ? 1 : 0;
  bool allNan = firstCount > 0;
  for (size_t i = 0; i < firstCount; ++i)
    if (!std::isnan(values_[i])) allNan = false;
  // Overrides the comparison, whichever way it came out.
  if (allNan) constancy_ = 2;
  if (constancy_ == 0)
    for (size_t i = 0; i < firstCount; ++i) value[i] = values_[i];
  return constancy_;
}

}  // namespace GTraC

// Queued points reach the lists here too, as pointsToArrays() merges first.
void FieldStore::transferFieldPoints() {
  DbObjectStoreIterator<GTraC::Field> it(*this);
  while (GTraC::Field* f = it()) f->pointsToArrays();
}

FieldStore& fieldStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static FieldStore& store = *new FieldStore;
  return store;
}
