// Field values at nodes, at elements and on one element.
#include "trans/gtrac/model/field.h"

#include "db/fa/field/dbfieldeval.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/node.h"

#include <algorithm>
#include <vector>

namespace {

// At most this many entries of one entity are averaged.
constexpr int fieldEvalMaxEntries = 20;

}  // namespace

namespace GTraC {

// The database evaluates the field by id(); the lists held here are not passed. The caller's out
// needs count times components_ values.
void Field::evaluateAtNodes(int count, Node* const nodes[], float* out) {
  if (count <= 0) return;
  const size_t n = static_cast<size_t>(count);
  std::vector<int> ids(n, 0), sub1(n, 0), sub2(n, 0), sub3(n, 0);
  std::vector<float> points(3 * n, 0.0f);
  // A discrete field is looked up by node id, so the points stay zero. Other kinds go by
  // coordinates with entity type 0, and there the ids stay zero.
  if (kind_ == 3) {
    for (size_t i = 0; i < n; ++i) ids[i] = nodes[i]->id();
    if (GetFieldValues25(id(), count, evalVars_, components_, points.data(), 123, ids.data(), sub1.data(), sub2.data(),
                         sub3.data(), out) != 0)
      raiseError("Unable to evaluate field : %s", name_.data());
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    points[3 * i] = nodes[i]->x();
    points[3 * i + 1] = nodes[i]->y();
    points[3 * i + 2] = nodes[i]->z();
  }
  if (GetFieldValues25(id(), count, evalVars_, components_, points.data(), 0, ids.data(), sub1.data(), sub2.data(),
                       sub3.data(), out) != 0)
    raiseError("Unable to evaluate field : %s", name_.data());
}

void Field::evaluateAtElements(int count, Element* const elements[], float* out, int nodeIndex, const int* subId1,
                               const int* subId2) {
  if (count <= 0) return;
  const size_t n = static_cast<size_t>(count);
  // The node index travels as the third sub-id, the same place evaluateAtEntity() compares it
  // with.
  std::vector<int> ids(n, 0), sub1(n, 0), sub2(n, 0), sub3(n, nodeIndex);
  std::vector<float> points(3 * n, 0.0f);
  for (size_t i = 0; i < n; ++i) ids[i] = elements[i]->id();
  int st = 0;
  if (kind_ == 3) {
    // One sub-id applies to all elements of the call; a null pointer leaves it at 0.
    if (subId1) std::fill(sub1.begin(), sub1.end(), *subId1);
    if (subId2) std::fill(sub2.begin(), sub2.end(), *subId2);
    st = GetFieldValues25(id(), count, evalVars_, components_, points.data(), 124, ids.data(), sub1.data(), sub2.data(),
                          sub3.data(), out);
  } else {
    for (size_t i = 0; i < n; ++i) {
      const Element* e = elements[i];
      Vector p;
      if (nodeIndex == 0) {
        p = e->centroid();
      } else {
        // nodeIndex counts from 1 because 0 stands for the centroid, while Element::node() counts
        // from 0.
        const Node* node = e->node(nodeIndex - 1);
        if (!node)
          raiseError("Unable to evaluate field : %s (element %d has no node %d)", name_.data(), e->id(), nodeIndex);
        p = node->position();
      }
      points[3 * i] = p.x();
      points[3 * i + 1] = p.y();
      points[3 * i + 2] = p.z();
    }
    st = GetFieldValues25(id(), count, evalVars_, components_, points.data(), 0, ids.data(), sub1.data(), sub2.data(),
                          sub3.data(), out);
  }
  if (st != 0) raiseError("Unable to evaluate field : %s", name_.data());
}

// Mean of the entries of one node into out[0 .. components - 1] (zeros when
// the node has none); the number of entries taken.
int Field::nodeMean(int nodeId, float* out) {
  const size_t comps = components_ > 0 ? static_cast<size_t>(components_) : 1;
  const size_t n = entityIds_.size();
  // When the values do not suffice for all components, each entry is taken to hold one value and
  // the other components stay zero. Ten entries of 3 components use stride 3 with 30 values, but
  // stride 1 with only 10.
  const size_t stride = values_.size() >= n * comps ? comps : 1;
  std::fill(out, out + comps, 0.0f);
  size_t first = 0;
  // In a sorted list the entries of a node are adjacent, so the scan starts at the first and stops
  // at the next id. An unsorted list is searched from the start.
  if (sorted_) {
    first = static_cast<size_t>(std::lower_bound(entityIds_.begin(), entityIds_.end(), nodeId) - entityIds_.begin());
  }
  int taken = 0;
  for (size_t i = first; i < n && taken < fieldEvalMaxEntries; ++i) {
    if (entityIds_[i] != nodeId) {
      if (sorted_) break;
      continue;
    }
    for (size_t c = 0; c < stride; ++c) out[c] += values_[i * stride + c];
    ++taken;
  }
  // Skipped without entries, which avoids a division by zero and leaves the zeros set above.
  // Entries 2 and 4 give 3.
  if (taken > 0)
    for (size_t c = 0; c < stride; ++c) out[c] /= static_cast<float>(taken);
  return taken;
}

// Reads only the value lists, so points have to be moved first, as evaluateOnElement() does.
// Element fields average the matching entries; node fields go through nodeMean().
int Field::evaluateAtEntity(const Element* element, int subId1, int subId2, int nodeIndex, float* out) {
  if (!element) return -1;
  const size_t comps = components_ > 0 ? static_cast<size_t>(components_) : 1;
  const size_t n = entityIds_.size();

  if (entityType_ == 124) {
    const size_t stride = values_.size() >= n * comps ? comps : 1;
    const int wanted[3] = {subId1, subId2, nodeIndex};
    const std::vector<int>* lists[3] = {&subIds1_, &subIds2_, &subIds3_};
    auto matches = [&](size_t i) {
      for (int k = 0; k < 3; ++k) {
        // A wanted sub-id of 0 or below matches every entry, and a sub-id list of another length
        // than the ids is not tested.
        if (wanted[k] <= 0) continue;
        if (lists[k]->size() != n) continue;
        if ((*lists[k])[i] != wanted[k]) return false;
      }
      return true;
    };
    const int eid = element->id();
    size_t first = 0;
    if (sorted_) {
      // Start from the hint when it sits on the element's entries.
      const bool hintOn = searchHint_ >= 0 && static_cast<size_t>(searchHint_) < n &&
                          entityIds_[static_cast<size_t>(searchHint_)] == eid;
      if (hintOn) {
        // The hint may sit in the middle of the element's entries, so it is walked back to the
        // first of them.
        first = static_cast<size_t>(searchHint_);
        while (first > 0 && entityIds_[first - 1] == eid) --first;
      } else {
        first = static_cast<size_t>(std::lower_bound(entityIds_.begin(), entityIds_.end(), eid) - entityIds_.begin());
      }
    }
    std::vector<float> sum(stride, 0.0f);
    int taken = 0;
    size_t last = first;
    for (size_t i = first; i < n && taken < fieldEvalMaxEntries; ++i) {
      if (entityIds_[i] != eid) {
        if (sorted_) break;
        continue;
      }
      if (!matches(i)) continue;
      for (size_t c = 0; c < stride; ++c) sum[c] += values_[i * stride + c];
      ++taken;
      last = i;
    }
    // The -1 tells evaluateOnElement() to evaluate through the database instead; only out[0] is
    // set here.
    if (taken == 0) {
      out[0] = 0.0f;
      return -1;
    }
    // Points just past the last entry used, often the first entry of the next element, so queries
    // in id order can skip the binary search. The hint is checked against the id before use, so an
    // outdated one does no harm.
    if (sorted_) searchHint_ = static_cast<int>(last + 1);
    for (size_t c = 0; c < comps; ++c) out[c] = c < stride ? sum[c] / static_cast<float>(taken) : 0.0f;
    return 0;
  }

  if (entityType_ == 123) {
    if (nodeIndex > 0) {
      const Node* node = element->node(nodeIndex - 1);
      if (!node) return -1;
      nodeMean(node->id(), out);
      return 0;
    }
    // The mean of the node means, so every node weighs the same however many entries it has: node
    // means 1, 2, 3 and 6 give 3.
    std::vector<float> total(comps, 0.0f), mean(comps, 0.0f);
    const int nn = element->numNodes();
    for (int k = 0; k < nn; ++k) {
      nodeMean(element->node(k)->id(), mean.data());
      for (size_t c = 0; c < comps; ++c) total[c] += mean[c];
    }
    for (size_t c = 0; c < comps; ++c) out[c] = nn > 0 ? total[c] / static_cast<float>(nn) : 0.0f;
    return 0;
  }
  // Fields that are not over nodes or elements, such as tables and general fields, have no entries
  // to look up.
  return -1;
}

void Field::evaluateOnElement(Element* element, float* out, int perNode) {
  if (!element) return;
  // evaluateAtEntity() sees only the value lists, so points not yet moved are moved first.
  if (values_.empty()) pointsToArrays();
  const int comps = components_ > 0 ? components_ : 1;
  const int nn = element->numNodes();
  // The caller's out needs components() values, times the node count when perNode is set.
  std::fill(out, out + (perNode ? nn * comps : comps), 0.0f);
  // Fields without values of their own (FEM and general fields among them)
  // are evaluated at the element's points.
  if (perNode) {
    for (int i = 1; i <= nn; ++i) {
      // Nodes count from 1 but out from 0: with 3 components node 2 starts at out[3].
      float* at = out + (i - 1) * comps;
      if (evaluateAtEntity(element, 0, 0, i, at) == -1) evaluateAtElements(1, &element, at, i);
    }
  } else if (evaluateAtEntity(element, 0, 0, 0, out) == -1) {
    evaluateAtElements(1, &element, out, 0);
  }
}

}  // namespace GTraC
