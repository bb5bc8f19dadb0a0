/*
 * Copies load values from a field or an LBC variable into float arrays supplied by the caller. For
 * discrete fields, loadFieldEntityMean averages the entries that match one id: a node id for
 * entity type 123, or an element id plus a 1-based node position for type 124. Fields of kind 0 or
 * 1 skip that lookup and are evaluated on the whole element. Both loadFieldAt functions zero their
 * output before any check, so a -1 status still comes with defined values.
 */
#include "trans/krv7zep/writer/loadfields.h"

#include <algorithm>
#include <vector>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/node.h"

namespace {

// Mean of the entries of entity id (sub id 3 = position when position > 0);
// false when none matches.
bool loadFieldEntityMean(const GTraC::Field* field, int id, int position, int comps, float out[]) {
  // comps may be at most 3, because the entries are handed over in arrays of three floats.
  std::vector<float> sum(static_cast<size_t>(comps), 0.0f);
  int found = 0;
  auto take = [&](const float* v) {
    for (int c = 0; c < comps; ++c) sum[static_cast<size_t>(c)] += v[c];
    ++found;
  };
  if (field->numPoints() > 0) {
    for (int i = 0; i < field->numPoints(); ++i) {
      const GTraC::FieldPoint* p = field->point(i);
      if (!p || p->entityId() != id) continue;
      // An entry whose sub id is 0 counts for every position. Position 2, for example, averages
      // the entries with sub id 0 and 2 and skips those with 1.
      if (position > 0 && p->subId(3) != 0 && p->subId(3) != position) continue;
      float v[3] = {p->value(0), p->value(1), p->value(2)};
      take(v);
    }
  } else {
    // Without points, the values lie flat, stride floats per id, and position plays no part in the
    // match.
    const std::vector<int>& ids = field->entityIds();
    const std::vector<float>& values = field->values();
    int stride = std::max(field->components(), 1);
    for (size_t i = 0; i < ids.size(); ++i) {
      // An id whose values are cut short is skipped: with stride 3 and 7 values, index 1 needs 6
      // and is read, index 2 needs 9 and is not.
      if (ids[i] != id || (i + 1) * static_cast<size_t>(stride) > values.size()) continue;
      float v[3] = {0.0f, 0.0f, 0.0f};
      for (int c = 0; c < stride && c < 3; ++c) v[c] = values[i * static_cast<size_t>(stride) + static_cast<size_t>(c)];
      take(v);
    }
  }
  for (int c = 0; c < comps; ++c) out[c] = found ? sum[static_cast<size_t>(c)] / static_cast<float>(found) : 0.0f;
  return found > 0;
}

}  // namespace

int loadFieldAtNodes(const GTraC::Field* field, int count, GTraC::Node* const nodes[], int comps, float out[]) {
  int status = 0;
  for (int i = 0; i < count * comps; ++i) out[i] = 0.0f;
  // An empty node list is a success even without a usable field.
  if (!field || field->entityType() != 123) return count > 0 ? -1 : 0;
  // A null node or a miss sets the status but does not stop the loop, so the remaining nodes still
  // get their values.
  for (int i = 0; i < count; ++i)
    if (!nodes[i] || !loadFieldEntityMean(field, nodes[i]->id(), 0, comps, out + i * comps)) status = -1;
  return status;
}

int loadFieldAtElementNodes(const GTraC::Field* field, const GTraC::Element* element, int slots, float out[]) {
  for (int i = 0; i < slots; ++i) out[i] = 0.0f;
  if (!field || !element) return -1;
  int n = std::min(element->numNodes(), slots);
  if (field->kind() == 0 || field->kind() == 1) {
    // Function and table fields are evaluated at the element's nodes; the
    // evaluation reads the element and loads the field's data once.
    const int comps = std::max(1, field->components());
    // Sized for all nodes of the element, not just the n copied out, since the evaluation covers
    // the whole element.
    std::vector<float> values(static_cast<size_t>(std::max(1, element->numNodes()) * comps), 0.0f);
    const_cast<GTraC::Field*>(field)->evaluateOnElement(const_cast<GTraC::Element*>(element), values.data(), 1);
    // Only the first component of each node is kept; with 3 components, node 2 is read from
    // values[6].
    for (int i = 0; i < n; ++i) out[i] = values[static_cast<size_t>(i * comps)];
    return 0;
  }
  int status = 0;
  for (int i = 0; i < n; ++i) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    bool ok = false;
    if (field->entityType() == 123)
      ok = element->node(i) && loadFieldEntityMean(field, element->node(i)->id(), 0, 1, v);
    else if (field->entityType() == 124)
      ok = loadFieldEntityMean(field, element->id(), i + 1, 1, v);
    out[i] = v[0];
    if (!ok) status = -1;
  }
  return status;
}

int loadFieldElementNodesHeld(const GTraC::Field* field, const GTraC::Element* element, int slots) {
  if (!field || !element) return 0;
  const int n = std::min(element->numNodes(), slots);
  if (field->kind() == 0 || field->kind() == 1) return n;
  int held = 0;
  // Uses the same lookups as loadFieldAtElementNodes, so a node counted here is one that gets a
  // value there.
  for (int i = 0; i < n; ++i) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    if (field->entityType() == 123)
      held += element->node(i) && loadFieldEntityMean(field, element->node(i)->id(), 0, 1, v) ? 1 : 0;
    else if (field->entityType() == 124)
      held += loadFieldEntityMean(field, element->id(), i + 1, 1, v) ? 1 : 0;
  }
  return held;
}

bool loadEntityVector(const GTraC::Lbc& lbc, int id, const LoadEntity& entity, float s, float out[3]) {
  LoadVariable v;
  int position = -1;
  if (!lbc.findVariable(id, v, position)) return false;
  if (v.type() == LoadVariable::FIELD_VAL) {
    // The position found along with the variable selects which of the entity's values belongs to
    // it.
    const Vector& w = entity.value(position);
    out[0] = w.x();
    out[1] = w.y();
    out[2] = w.z();
  } else {
    for (int c = 0; c < 3; ++c) out[c] = v.vector() ? v.vector(c) : (c == 0 ? v.real() : 0.0f);
  }
  for (int c = 0; c < 3; ++c) out[c] *= s;
  return true;
}
