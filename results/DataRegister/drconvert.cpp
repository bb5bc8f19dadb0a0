// Conversion of data objects between locations: gathering nodal values into
// element rows, averaging element values at the nodes (within domains),
// extrapolation to the element nodes and reduction to the centroid.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "elementprops/results/EpGetElemProps.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drelemshape.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drsingle.h"
#include "results/util/femindex.h"
#include "results/util/gmresutil.h"
#include "utilities/strings/utltime.h"

namespace {

// Kind 12 asks for no particular system: the paths below test spec.kind != 12 before they look up
// a target system.
constexpr DrCoordSpec kAsIs{12, 0};

// Systems match by pointer or by equal kind and id, so two objects describing one system cause no
// rotation. Two null pointers match, a single null does not. For element-dependent systems a match
// is not enough, since their axes still vary, and callers test that separately.
bool sameSystem(const DrCoordSystem* a, const DrCoordSystem* b) {
  return a == b || (a && b && a->kind == b->kind && a->id == b->id);
}

// The component count selects the rule: 3 is rotated as a vector, 6 as a tensor, and any other
// count, such as a scalar, is left unchanged.
void convertTransformSet(int n, const float* from, const float* to, float* v) {
  if (n == 3)
    DrTransformVector(from, to, v);
  else if (n == 6)
    DrTransformTensor(from, to, v);
}

// Points per element that the work areas of a conversion must hold: the
// largest pattern of the register, and of the source (p-element grids are
// not counted in the register's largest key).
size_t convertPointRoom(DrDataObject* source) {
  int most = std::max(DrPatternsMaxDataCount(), 27);
  if (DrDataPattern** pats = source ? source->GetPatterns() : nullptr)
    for (int i = 0; i < source->dataEntCount; ++i)
      if (pats[i]) most = std::max(most, pats[i]->pointCount);
  return static_cast<size_t>(most);
}

// A copy of a matrix (systems overwrite theirs on the next query).
const float* keep(const float* m, float* store) {
  // The result points into store, which must hold nine floats and outlive its use. A null matrix
  // stays null.
  if (!m) return nullptr;
  std::memcpy(store, m, 9 * sizeof(float));
  return store;
}

// Fields not set here are zero. Five of the six arguments are plain integers, so a swapped pair
// still compiles: the order is location, system, derivation, averaging method, averaging domain,
// extrapolation method.
DrOpCoerce coerce(int location, DrCoordSpec spec, int derive, int method, int domain, int extrap) {
  DrOpCoerce r{};
  r.dataLocation = location;
  r.coordSysData = spec;
  r.deriveType = derive;
  r.avgMethod = method;
  r.avgDomain = domain;
  r.extrapMethod = extrap;
  return r;
}

// A new object of the record's location holding the converted source.
DrDataObject* convert(DrDataObject* source, const DrOpCoerce& r, int* status) {
  return source->ApplyOperation(DR_OP_COERCE, &r, 1, nullptr, status);
}
DrDataObject* derived(DrDataObject* source, int derive, DrCoordSpec spec, int* status) {
  const DrOpDerive d{derive, spec};
  return source->ApplyOperation(DR_OP_DERIVE, &d, 1, nullptr, status);
}
// Callers pass their source, and where needed the target, as objects to keep, so that an operation
// which answered with one of them does not lead to its deletion.
void dropTemporary(DrDataObject* t, DrDataObject* keep1, DrDataObject* keep2 = nullptr) {
  if (t && t != keep1 && t != keep2) delete t;
}

// The node values of one element's contribution rotated into the node's
// stored system (contribution rotation) or the element's system (node
// rotation).
void rotateContribution(int e, const DrDataPattern* pattern, int point, DrCoordSystem* stored,
                        const DrNodeOrigin* origin, int n, DrCoordSystem* contribution, float* values) {
  if (!stored || !contribution || stored->kind == 8 || contribution->kind == 8) return;
  // A matching system still needs a rotation when its axes depend on the element: the stored axes
  // belong to the element that contributed first, these to element e.
  if (sameSystem(stored, contribution) && !stored->IsElementDependent()) return;
  float F[9], T[9];
  int nt = 0;
  // With an origin, the axes to rotate into are those at the first contributor's element and
  // point. Without one, the stored system is evaluated at this element and point.
  const float* f = keep(contribution->GetMatrix(e, contribution->kind, point, pattern, &nt), F);
  const float* t = origin ? keep(stored->GetMatrix(origin->elemPosition, stored->kind, origin->point,
                                                   DrPatternForNodes(DrElemKey(origin->elemPosition)), &nt),
                                 T)
                          : keep(stored->GetMatrix(e, stored->kind, point, pattern, &nt), T);
  convertTransformSet(n, f, t, values);
}

}  // namespace

// Expects the corner values at the front of row and maps them to the element's nodes in that same
// row. The corners are copied first because the mapping would otherwise read from the storage it
// writes. Without a corner pattern the row stays as it is.
void DrFillFromCorners(int e, int nComp, float* row) {
  DrDataPattern* corners = DrPatternForCorners(DrElemKey(e));
  if (!corners) return;
  std::vector<float> copy(row, row + static_cast<size_t>(corners->pointCount) * nComp);
  corners->MapToNodes(nComp, 0, copy.data(), row, nullptr);
}

// ---- gathering ---------------------------------------------------------------------------

int DrGatherFromNodal(DrElDataObject* target, DrNodalObject* source, const FEMEntityList* elements) {
  // Node values are copied to row + node * components for each element of the set, rotated where
  // the node's system and the element's differ. The set starts from the source's node list and is
  // then combined with the caller's elements, if given, so a call can be confined to one group.
  std::unique_ptr<FEMEntityList> set(ElemEntityListNew());
  if (!set) return DR_STS_NO_MEMORY;
  set->Fill(source->dataList, 1);
  if (elements) (void)set->Combine(0, elements);
  // A target whose offsets are built keeps its layout and just has rows written. One without a
  // layout takes its element list from the set.
  if (target->offsetsBuilt) {
    if (target->dataList) (void)set->Combine(0, target->dataList);
  } else {
    delete target->dataList;
    // The target owns its list, while set is freed at the end of this call, so the target gets a
    // duplicate.
    target->dataList = FEMEntityListDuplicate(set.get());
    (void)target->dataList->BuildPositionMap();
    target->dataEntCount = target->dataList->Count();
    // Each element node has its own value set, even where elements share the node: an 8-node and a
    // 4-node element with 6 components need 6 * 12 = 72 values.
    int nodes = 0;
    for (int e : target->DataPositions()) nodes += FEMIndexElemNodeCount(e);
    target->valueCount = target->dataNcomp * nodes;
    target->BuildOffsets();
  }
  const int c = target->dataNcomp;
  const bool systems = !target->coordSystems.empty();
  std::vector<float> tmp(static_cast<size_t>(c));
  FEMEntityListIter it;
  target->ResetBlocks();
  while (target->NextBlock()) {
    source->SelectBlock(target->currentBlock);
    // Pass 0 copies the real values and pass 1 the conjugate ones; a pass is skipped if either
    // object lacks its array.
    for (int pass = 0; pass < 2; ++pass) {
      float* tv = pass == 0 ? target->values : target->conjValues;
      const float* sv = pass == 0 ? source->values : source->conjValues;
      if (!tv || !sv) continue;
      set->BeginIteration(&it);
      for (int e = set->NextPosition(&it); e >= 0; e = set->NextPosition(&it)) {
        const int r = target->Rank(e);
        if (r < 0 || target->offsets[r] < 0) continue;
        float* row = tv + target->offsets[r];
        const int nodes = FEMIndexElemNodeCount(e);
        const int first = FEMIndexGetElemNodePosition(e, 0);
        DrCoordSystem* elemSys = nullptr;
        if (systems) {
          // An element takes the system of its first node. If that node has no value in the
          // source, the system is null and the element's values are copied without rotation.
          const int fr = first >= 0 ? source->Rank(first) : -1;
          elemSys = fr >= 0 && source->offsets[fr] >= 0 ? source->GetCoordSystem(fr) : nullptr;
          if (pass == 0) target->coordSystems[static_cast<size_t>(r)] = elemSys;
        }
        DrDataPattern* pattern = target->patterns[static_cast<size_t>(r)];
        const int corners = kDrShapeCorners[DrElemShape(e) % 9];
        for (int i = 0; i < nodes; ++i) {
          const int np = FEMIndexGetElemNodePosition(e, i);
          const int nr = np >= 0 ? source->Rank(np) : -1;
          const int off = nr >= 0 && source->offsets ? source->offsets[nr] : -1;
          if (off >= 0) {
            // Rotation works on this copy, because the node's values also serve the other elements
            // that share the node.
            std::copy_n(sv + off, c, tmp.begin());
            DrCoordSystem* nodeSys = systems ? source->GetCoordSystem(nr) : nullptr;
            if (systems && nodeSys && elemSys && nodeSys->kind != 8 && elemSys->kind != 8) {
              const DrNodeOrigin* origin = source->GetNodeOrigin(np);
              const bool same = sameSystem(nodeSys, elemSys);
              // Rotation is skipped when the systems match and their axes cannot differ: no origin
              // is recorded, the system does not depend on the element, or the origin is this very
              // element.
              if (!(same && (!origin || !nodeSys->IsElementDependent() || origin->elemPosition == e))) {
                float F[9], T[9];
                int nt = 0;
                const float* t = keep(elemSys->GetMatrix(e, nodeSys->kind, i, pattern, &nt), T);
                const float* f = origin
                                     ? keep(nodeSys->GetMatrix(origin->elemPosition, nodeSys->kind, origin->point,
                                                               DrPatternForNodes(DrElemKey(origin->elemPosition)), &nt),
                                            F)
                                     : keep(nodeSys->GetMatrix(e, nodeSys->kind, i, pattern, &nt), F);
                convertTransformSet(c, f, t, tmp.data());
              }
            }
            std::copy(tmp.begin(), tmp.end(), row + i * c);
          } else if (i >= corners) {
            // Corners come first in the node order, so their values are already in the row when a
            // later node turns out to be absent. The break ends the element because the mapping
            // serves the remaining nodes too: with 4 corners and 10 nodes, a gap at node 4 settles
            // nodes 4 to 9.
            DrFillFromCorners(e, c, row);
            break;
          } else {
            // An absent corner has nothing to be mapped from, so its components get the null
            // marker instead of a number.
            for (int k = 0; k < c; ++k) UtlSetNullReal(row + i * c + k);
          }
        }
      }
    }
  }
  // Both objects go back to block 0, so the block loop leaves no changed selection behind.
  source->SelectBlock(0);
  target->SelectBlock(0);
  if (systems) target->UpdateCoordFlags();
  return 0;
}

// ---- averaging at the nodes --------------------------------------------------------------

int DrAveragingTarget(DrDataObject* target, const DrCoordSpec& spec, DrDataObject* source, DrCoordSystem** system) {
  *system = nullptr;
  // Prepares a target for averaging and finds the common system to average in. That system stays
  // null when the target stores no systems, when its sets are scalar or when the kind is 12. A
  // target without entries is reported by a status of its own. Of the transform check just the
  // status is used, not the flag.
  target->BuildOffsets();
  if (target->dataEntCount == 0) return DR_STS_NOTHING_TO_AVERAGE;
  if (!target->coordSystems.empty() && target->dataNcomp > 1 && spec.kind != 12) {
    int noTransform = 0;
    if (int st = source->NeedsTransform(spec, &noTransform)) return st;
    *system = DrGetCoordSystem(spec.id, spec.kind);
  }
  return 0;
}

// Accumulates the element values at each node, block by block, and then finishes them by method: 2
// leaves the sum, 3 gives the largest minus the smallest, any other value the mean. A node's first
// contribution fixes its system and origin, and later ones are rotated to match before they are
// combined. Except for method 2, nodes without a contribution are cut from the target at the end,
// so its entry count, offsets and node list can shrink.
int DrAverageAtNodes(DrNodalObject* target, int method, const DrCoordSpec& spec, DrDataObject* source,
                     const FEMEntityList* elements) {
  DrCoordSystem* targetSys = nullptr;
  if (int st = DrAveragingTarget(target, spec, source, &targetSys)) return st;
  const int c = target->dataNcomp;
  const size_t n = static_cast<size_t>(target->dataEntCount);
  const bool systems = !target->coordSystems.empty();
  // Only what the method and the object use is made.
  const bool conjTarget = target->conjValues != nullptr;
  std::vector<int> counts(n), conjCounts(conjTarget ? n : 0);
  std::vector<DrNodeOrigin> origins(systems ? n : 0, DrNodeOrigin{0, -1});
  std::vector<float> minimum(method == 3 ? n * c : 0), conjMinimum(method == 3 && conjTarget ? n * c : 0);
  const size_t room = convertPointRoom(source) * c;
  std::vector<float> scratch(room), scratchConj(room), tmp(static_cast<size_t>(c));
  // empty collects over all blocks, so a node without a contribution in one block leaves every
  // block. missing is cleared for each block and remembers nodes where a contribution was passed
  // over as missing.
  std::vector<uint8_t> empty(n, 0), missing(n, 0);
  bool anyEmpty = false;
  DrDataPattern** pats = source->GetPatterns();
  target->ResetBlocks();
  while (target->NextBlock()) {
    source->SelectBlock(target->currentBlock);
    std::fill(counts.begin(), counts.end(), 0);
    std::fill(missing.begin(), missing.end(), 0);
    std::fill(conjCounts.begin(), conjCounts.end(), 0);
    // Sums must start from zero. For method 3 the first contribution sets both extremes, so no
    // starting value is needed.
    if (method != 3) {
      std::fill(target->values, target->values + target->valueCount, 0.0f);
      if (target->conjValues) std::fill(target->conjValues, target->conjValues + target->valueCount, 0.0f);
    }
    FEMEntityListIter it;
    elements->BeginIteration(&it);
    for (int e = elements->NextPosition(&it); e >= 0; e = elements->NextPosition(&it)) {
      const int r = source->Rank(e);
      // A negative offset means the element has no values in this block; such elements, and those
      // without a pattern, leave the counts alone.
      if (r < 0 || !source->offsets || source->offsets[r] < 0 || !pats || !pats[r]) continue;
      DrDataPattern* pattern = pats[r];
      const int off = source->offsets[r];
      const float* vals = source->values + off;
      const float* conj = source->conjValues ? source->conjValues + off : nullptr;
      // Missing sets are told from the element's own values: a transform
      // would turn their markers into numbers.
      const float* ownVals = vals;
      const float* ownConj = conj;
      DrCoordSystem* sys = source->GetCoordSystem(r);
      DrCoordSystem* contribSys = sys;
      // The change to the common system is made on scratch copies, so the source keeps its values.
      // contribSys receives the system the values end up in; the conjugate call makes the same
      // change and needs no second answer.
      if (sys && targetSys && !sameSystem(sys, targetSys) && sys->kind != 8) {
        const size_t count = static_cast<size_t>(pattern->pointCount) * c;
        std::copy_n(vals, count, scratch.begin());
        sys->TransformElementValues(e, pattern, c, targetSys, scratch.data(), &contribSys);
        vals = scratch.data();
        if (conj) {
          std::copy_n(conj, count, scratchConj.begin());
          sys->TransformElementValues(e, pattern, c, targetSys, scratchConj.data(), nullptr);
          conj = scratchConj.data();
        }
      }
      // Point k of the pattern is taken as node k of the element; the smaller count keeps k inside
      // both.
      const int nodes = std::min(FEMIndexElemNodeCount(e), pattern->pointCount);
      for (int k = 0; k < nodes; ++k) {
        const int np = FEMIndexGetElemNodePosition(e, k);
        const int tr = np >= 0 ? target->Rank(np) : -1;
        if (tr < 0) continue;
        const size_t t = static_cast<size_t>(tr);
        for (int pass = 0; pass < 2; ++pass) {
          const float* src = pass == 0 ? vals : conj;
          float* out = pass == 0 ? target->values : target->conjValues;
          if (!src || !out) continue;
          std::vector<int>& cnt = pass == 0 ? counts : conjCounts;
          std::vector<float>& low = pass == 0 ? minimum : conjMinimum;
          // A missing set is not counted either, so contributions of 4, missing and 8 average to
          // 12 / 2 = 6.
          if (DrSetMissing((pass == 0 ? ownVals : ownConj) + k * c, c)) {
            if (pass == 0) missing[t] = 1;
            continue;
          }
          std::copy_n(src + k * c, c, tmp.begin());
          float* sum = out + target->offsets[tr];
          // The first set to arrive defines the node's axes. Its element and point are remembered
          // too, because a system that depends on the element has other axes elsewhere.
          if (cnt[t] == 0) {
            if (pass == 0 && systems) {
              target->coordSystems[t] = contribSys;
              origins[t] = DrNodeOrigin{static_cast<uint8_t>(k), e};
            }
          } else if (systems) {
            rotateContribution(e, pattern, k, target->coordSystems[t], &origins[t], c, contribSys, tmp.data());
          }
          // The target array holds the running maximum and low the running minimum. Both start
          // from the first contribution, so a value cannot pass both at once and the else-if chain
          // is enough. Contributions 5, 2 and 9 leave 9 and 2, which become the range 7 below.
          if (method == 3) {
            for (int q = 0; q < c; ++q) {
              if (cnt[t] == 0) {
                sum[q] = low[t * c + q] = tmp[static_cast<size_t>(q)];
              } else if (tmp[static_cast<size_t>(q)] > sum[q]) {
                sum[q] = tmp[static_cast<size_t>(q)];
              } else if (tmp[static_cast<size_t>(q)] < low[t * c + q]) {
                low[t * c + q] = tmp[static_cast<size_t>(q)];
              }
            }
          } else {
            for (int q = 0; q < c; ++q) sum[q] = DrSingle(double(sum[q]) + tmp[static_cast<size_t>(q)]);
          }
          ++cnt[t];
        }
      }
    }
    // Without conjugate values in the source, the real counts stand in. Otherwise a sum with one
    // missing and one good contribution would find a conjugate count of 0 and be marked missing in
    // its conjugate part.
    if (target->conjValues && !source->conjValues) conjCounts = counts;
    for (size_t t = 0; t < n; ++t) {
      for (int pass = 0; pass < 2; ++pass) {
        float* out = pass == 0 ? target->values : target->conjValues;
        if (!out) continue;
        const int cnt = pass == 0 ? counts[t] : conjCounts[t];
        const std::vector<float>& low = pass == 0 ? minimum : conjMinimum;
        float* v = out + target->offsets[t];
        if (cnt == 0) {
          // A sum over nothing but missing values is itself missing.
          if (method == 2 && missing[t])
            for (int q = 0; q < c; ++q) UtlSetNullReal(v + q);
          continue;
        }
        if (method == 3) {
          for (int q = 0; q < c; ++q) v[q] = cnt >= 2 ? DrSingle(double(v[q]) - low[t * c + q]) : 0.0f;
        } else if (method != 2) {
          for (int q = 0; q < c; ++q) v[q] = DrSingle(double(v[q]) / cnt);
        }
      }
      // Sums keep the nodes no element reached, holding zero or the missing marker; the other
      // methods mark them for removal. The real count decides for the conjugate values as well.
      if (counts[t] == 0 && method != 2) {
        empty[t] = 1;
        anyEmpty = true;
      }
    }
  }
  source->SelectBlock(0);
  target->SelectBlock(0);
  // Stored before the cut below, which moves the origins along with the systems.
  if (systems) target->nodeOrigins = origins;
  if (anyEmpty) {
    // The nodes no element reached leave the object.
    const std::vector<int> positions = target->DataPositions();
    size_t kept = 0;
    for (size_t b = 0; b < target->blockValues.size(); ++b) {
      std::vector<float>& v = target->blockValues[b];
      std::vector<float>* cv = b < target->blockConjValues.size() && !target->blockConjValues[b].empty()
                                   ? &target->blockConjValues[b]
                                   : nullptr;
      kept = 0;
      // Packs the kept sets to the front in place, relying on node t starting at t * c. kept never
      // exceeds t, so a move cannot overwrite a set still to be read. With 3 components and node 1
      // of 4 empty, nodes 2 and 3 move from offsets 6 and 9 to 3 and 6, and 9 values remain.
      for (size_t t = 0; t < n; ++t) {
        if (empty[t]) continue;
        std::copy_n(v.begin() + static_cast<long>(t) * c, c, v.begin() + static_cast<long>(kept) * c);
        if (cv) std::copy_n(cv->begin() + static_cast<long>(t) * c, c, cv->begin() + static_cast<long>(kept) * c);
        ++kept;
      }
      v.resize(kept * c);
      if (cv) cv->resize(kept * c);
      target->blockOffsets[b].resize(kept);
      // The packed sets have no gaps, so the offsets are written anew rather than shifted.
      for (size_t i = 0; i < kept; ++i) target->blockOffsets[b][i] = static_cast<int>(i) * c;
      target->blockValueCounts[b] = static_cast<int>(kept) * c;
    }
    size_t k = 0;
    // Systems and origins are indexed by rank like the values and must be packed by the same rule,
    // or a node would be paired with the axes of another.
    for (size_t t = 0; t < n; ++t) {
      if (empty[t]) {
        target->dataList->ClearBit(positions[t]);
        continue;
      }
      if (systems) {
        target->coordSystems[k] = target->coordSystems[t];
        target->nodeOrigins[k] = target->nodeOrigins[t];
      }
      ++k;
    }
    if (systems) {
      target->coordSystems.resize(kept);
      target->nodeOrigins.resize(kept);
    }
    (void)target->dataList->BuildPositionMap();
    target->dataEntCount = static_cast<int>(kept);
    // Selected again because the block vectors have been resized since the last selection.
    target->SelectBlock(0);
  }
  if (systems) target->UpdateCoordFlags();
  return 0;
}

// Calls run once per group: domain 1 groups by region material, 2 by property region, 4 by element
// topology. Other domains collect no ids, and with no ids the callback gets all elements in a
// single run. The number passed counts the groups actually run, from 0, so empty groups leave no
// gap. The first nonzero status ends the loop and is returned.
int DrForEachDomainGroup(int domain, const FEMEntityList* elements,
                         const std::function<int(int group, const FEMEntityList* members)>& run) {
  GmResIdList groups;
  int st = 0;
  if (domain == 1)
    st = GmResGetRegionMaterialIds(&groups);
  else if (domain == 2)
    st = GmResGetPropRegionIds(&groups);
  else if (domain == 4)
    st = GmResGetElementTopologies(&groups);
  if (st != 0) return st;
  if (groups.count == 0) {
    st = run(0, elements);
  } else {
    const bool regions = domain == 1 || domain == 2;
    // The region tables are loaded once for the whole loop and released after it, also when a
    // group or the callback failed.
    if (regions) {
      st = EpLoadElemRegionPairs();
      if (st == 0) EpSetElemPropsData();
    }
    std::unique_ptr<FEMEntityList> group(ElemEntityListNew());
    for (int g = 0, runs = 0; g < groups.count && st == 0; ++g) {
      group->Clear();
      const int id = groups.ids[g];
      if (domain == 4)
        st = group->AddByTopology(1, &id, elements);
      else
        st = group->AddByProperty(domain == 1 ? 0 : 2, 1, &id, elements);
      // Groups without members are skipped before the run number advances. DrAverageInDomains
      // counts on this, as it treats run 0 as the one that finds its work object fresh.
      if (st != 0 || group->Count() == 0) continue;
      st = run(runs++, group.get());
    }
    if (regions) {
      EpClearElemPropsData();
      EpFreeElemRegionPairs();
    }
  }
  GmResFreeIds(groups.ids);
  return st;
}

// Averages element-node values at the shared nodes and writes the averages back into the same
// object, one group at a time. Elements of different groups do not mix, so a jump at their border
// survives: 10 and 20 at a shared node become 15 within a group and stay apart across two groups.
// Domains 5 and 6 average nothing and just bring the object into the requested system.
int DrAverageInDomains(DrElDataObject* object, int method, int domain, const DrCoordSpec& spec) {
  if (domain == 5 || domain == 6) return object->Transform(spec);
  const DrOpCoerce toNodes = coerce(0, kAsIs, DR_DERIVE_ASIS, 1, 0, 5);
  int st = 0;
  std::unique_ptr<DrDataObject> work(DrNewResultObject(object, DR_OP_COERCE, &toNodes, &st));
  auto* nodal = dynamic_cast<DrNodalObject*>(work.get());
  if (!nodal) return st ? st : DR_STS_NO_OBJECT;
  // A separate averaging list, when present, takes precedence over the object's own elements.
  const FEMEntityList* elements = object->averageList ? object->averageList : object->dataList;
  // Averaging can cut nodes from the work object's list, so a full copy is kept for the groups
  // that follow.
  std::unique_ptr<FEMEntityList> full(FEMEntityListDuplicate(nodal->dataList));
  return DrForEachDomainGroup(domain, elements, [&](int run, const FEMEntityList* members) {
    if (run > 0) {
      // Each later group averages into the whole node list afresh.
      nodal->FreeArrays();
      (void)nodal->ResizeForList(full.get());
    }
    // Averaging and gathering take the same members, so a group's averages go back to rows of that
    // group.
    int status = DrAverageAtNodes(nodal, method, spec, object, members);
    if (status == 0) status = DrGatherFromNodal(object, nodal, members);
    return status;
  });
}

// ---- extrapolation and reduction ---------------------------------------------------------

namespace {

// Walks the source's element rows block by block in the target's blocks.
// Rows the target lacks are passed over; rows without data are marked empty
// in the target. fill(i, e, tr, pattern) writes target row tr from source row
// i of element position e and answers the coordinate system of what it wrote.
template <class Fill>
void forEachElementRow(DrDataObject* source, DrElDataObject* target, Fill fill) {
  DrDataPattern** pats = source->GetPatterns();
  // Read once for all blocks: the blocks share one element order, and entry i is source row i in
  // each of them.
  const std::vector<int> positions = source->DataPositions();
  const bool systems = !target->coordSystems.empty();
  target->ResetBlocks();
  while (target->NextBlock()) {
    source->SelectBlock(target->currentBlock);
    for (int i = 0; i < source->dataEntCount; ++i) {
      const int e = positions[static_cast<size_t>(i)];
      const int tr = target->Rank(e);
      if (tr < 0) continue;
      if (!source->offsets || source->offsets[i] < 0 || !pats || !pats[i]) {
        // The offset -1 is what averaging and gathering test to pass over a row without data.
        target->offsets[tr] = -1;
        if (systems) target->coordSystems[static_cast<size_t>(tr)] = nullptr;
        continue;
      }
      DrCoordSystem* cur = fill(i, e, tr, pats[i]);
      if (systems) target->coordSystems[static_cast<size_t>(tr)] = cur;
    }
  }
  source->SelectBlock(0);
  target->SelectBlock(0);
  if (systems) target->UpdateCoordFlags();
}

}  // namespace

// Spreads element values to the element nodes, deriving and changing the system on the way. Values
// already at the element nodes with method 5 need just the derivation. Method 0 maps straight from
// the source points. Other methods first reduce to the centroid, which also takes care of
// derivation and system, and then call this function again with the mapping alone left to do; that
// call goes no deeper because its source is at location 3.
int DrTransferToElemNodes(DrElDataObject* target, int method, const DrCoordSpec& spec, int derive,
                          DrDataObject* source) {
  if (source->dataLocation == 2 && method == 5) return target->ApplyDerive(derive, spec, source);
  if (method != 0 && source->dataLocation != 3) {
    int st = 0;
    std::unique_ptr<DrDataObject> centre(convert(source, coerce(3, spec, derive, 0, 6, method), &st));
    if (!centre) return st;
    return DrTransferToElemNodes(target, method, kAsIs, DR_DERIVE_ASIS, centre.get());
  }
  int noTransform = 0;
  if (int st = source->NeedsTransform(spec, &noTransform)) return st;
  target->BuildOffsets();
  DrCoordSystem* targetSys =
      !source->coordSystems.empty() && spec.kind != 12 ? DrGetCoordSystem(spec.id, spec.kind) : nullptr;
  const int m = source->dataNcomp, n = target->dataNcomp;
  DrDeriveFn routine = nullptr;
  int width = n;
  if (derive != DR_DERIVE_ASIS) {
    int outCount = 0;
    DrGetDeriveCallback(derive, m, &outCount, &routine);
    // The routine has to deliver exactly as many components as the target stores, since its
    // results are written set after set into the target's row.
    if (!routine || outCount != n) return DR_STS_DERIVATION_COUNT_MISMATCH;
    width = m;
  }
  const bool dependent = DrDeriveNeedsCoordSystem(derive) != 0;
  // A common frame for mapping out of or into systems whose axes vary from point to point:
  // components can be interpolated sensibly just where they refer to the same axes.
  DrCoordSystem* ijk = DrGetCoordSystem(0, 3);
  const size_t room = 4u * static_cast<size_t>(std::max(width, n)) * convertPointRoom(source);
  std::vector<float> a(room), b(room), ca(room), cb(room);
  forEachElementRow(source, target, [&](int i, int e, int tr, DrDataPattern* sp) -> DrCoordSystem* {
    DrDataPattern* nodesPattern = DrPatternForNodes(DrElemKey(e));
    const int nodes = nodesPattern ? nodesPattern->pointCount : FEMIndexElemNodeCount(e);
    DrCoordSystem* sys = source->GetCoordSystem(i);
    DrCoordSystem* cur = sys;
    for (int pass = 0; pass < 2; ++pass) {
      const float* in = pass == 0 ? source->values : source->conjValues;
      float* out = pass == 0 ? target->values : target->conjValues;
      if (!in || !out) continue;
      std::vector<float>& w1 = pass == 0 ? a : ca;
      std::vector<float>& w2 = pass == 0 ? b : cb;
      float* row = out + target->offsets[tr];
      const size_t count = static_cast<size_t>(sp->pointCount) * m;
      // The transforms below work in place, so they get a copy and the source keeps its values.
      std::copy_n(in + source->offsets[i], count, w1.begin());
      // now follows the system the values are in from step to step. toSystem does nothing when
      // either system is null or the two already match.
      DrCoordSystem* now = sys;
      auto toSystem = [&](DrDataPattern* p, DrCoordSystem* to, float* v) {
        if (now && to && !sameSystem(now, to)) now->TransformElementValues(e, p, m, to, v, &now);
      };
      auto deriveInto = [&](const float* v, const float* vIm, int points, float* dst, float* dstIm) {
        for (int p = 0; p < points; ++p)
          routine(v + p * m, dst + p * n, vIm ? vIm + p * m : nullptr, dstIm ? dstIm + p * n : nullptr);
      };
      if (!routine) {
        // The values themselves: transformed into the target system at the
        // source points (through IJK for per-point systems), then mapped.
        if (targetSys && targetSys->perPoint) {
          if (now && now->perPoint) toSystem(sp, ijk, w1.data());
          sp->MapToNodes(m, method, w1.data(), row, nullptr);
          toSystem(nodesPattern, targetSys, row);
        } else {
          toSystem(sp, targetSys, w1.data());
          sp->MapToNodes(m, method, w1.data(), row, nullptr);
        }
      } else if (dependent && targetSys && targetSys->perPoint) {
        // The derivation depends on axes that differ from node to node, so it has to come last:
        // the components are mapped, turned into the target system at the nodes and derived there.
        if (now && now->perPoint) toSystem(sp, ijk, w1.data());
        sp->MapToNodes(m, method, w1.data(), w2.data(), nullptr);
        toSystem(nodesPattern, targetSys, w2.data());
        deriveInto(w2.data(), nullptr, nodes, row, nullptr);
      } else if (dependent) {
        // Here the components are turned into the target system, if there is one, and derived at
        // the source points. What gets mapped are the derived values, n per point instead of m.
        toSystem(sp, targetSys, w1.data());
        deriveInto(w1.data(), nullptr, sp->pointCount, w2.data(), nullptr);
        sp->MapToNodes(n, method, w2.data(), row, nullptr);
      } else if (n == 1) {
        // A single result that does not depend on the axes: the components are mapped first and
        // the result is derived at the nodes, with no rotation.
        sp->MapToNodes(m, method, w1.data(), w2.data(), nullptr);
        deriveInto(w2.data(), nullptr, nodes, row, nullptr);
      } else {
        // Several results that refer to the source's own axes: values in per-point axes are mapped
        // in IJK and turned back at the nodes before the derivation.
        DrCoordSystem* own = now;
        if (now && now->perPoint) toSystem(sp, ijk, w1.data());
        sp->MapToNodes(m, method, w1.data(), w2.data(), nullptr);
        toSystem(nodesPattern, own, w2.data());
        deriveInto(w2.data(), nullptr, nodes, row, nullptr);
      }
      // The real pass reports the row's system, as a row stores one system for both its parts.
      if (pass == 0) cur = now;
    }
    return cur;
  });
  return 0;
}

// Reduces each element's points to one set at the centroid and derives from that set. Methods 3
// and 4 reverse the order when there is a derivation: it is done at the source points and the
// derived values are reduced. The order matters for a nonlinear quantity: the absolute value of
// the mean of -2 and 2 is 0, the mean of their absolute values is 2.
int DrReduceToCentroid(DrElDataObject* target, int method, const DrCoordSpec& spec, int derive, DrDataObject* source) {
  std::unique_ptr<DrDataObject> temporary;
  if ((method == 3 || method == 4) && derive != DR_DERIVE_ASIS) {
    int st = 0;
    temporary.reset(convert(source, coerce(source->dataLocation, spec, derive, 4, 6, 5), &st));
    if (!temporary) return st;
    // If the conversion answered with the source itself, ownership is given up here, or the
    // caller's object would be deleted on return.
    if (temporary.get() == source) temporary.release();
    source = temporary ? temporary.get() : source;
    derive = DR_DERIVE_ASIS;
  }
  int noTransform = 0;
  if (int st = source->NeedsTransform(spec, &noTransform)) return st;
  target->BuildOffsets();
  // A target system is looked up just for derivations that depend on one; otherwise the row stays
  // in the source's system.
  DrCoordSystem* targetSys = !source->coordSystems.empty() && spec.kind != 12 && DrDeriveNeedsCoordSystem(derive)
                                 ? DrGetCoordSystem(spec.id, spec.kind)
                                 : nullptr;
  const int m = source->dataNcomp, n = target->dataNcomp;
  DrDeriveFn routine = nullptr;
  if (derive != DR_DERIVE_ASIS) {
    int outCount = 0;
    DrGetDeriveCallback(derive, m, &outCount, &routine);
    if (!routine || outCount != n) return DR_STS_DERIVATION_COUNT_MISMATCH;
  }
  DrCoordSystem* ijk = DrGetCoordSystem(0, 3);
  const size_t room = static_cast<size_t>(std::max(m, n)) * convertPointRoom(source);
  // The reduced sets have room for six components, so the source may not have more. reducedIm
  // starts at zero and stays so when the source has no conjugate values.
  std::vector<float> w(room), reduced(6), reducedIm(6);
  forEachElementRow(source, target, [&](int i, int e, int tr, DrDataPattern* sp) -> DrCoordSystem* {
    DrDataPattern* centre = DrPatternForCentroid(DrElemKey(e));
    DrCoordSystem* sys = source->GetCoordSystem(i);
    DrCoordSystem* cur = sys;
    for (int pass = 0; pass < 2; ++pass) {
      const float* in = pass == 0 ? source->values : source->conjValues;
      float* out = pass == 0 ? target->values : target->conjValues;
      if (!in || !out) continue;
      std::vector<float>& red = pass == 0 ? reduced : reducedIm;
      DrCoordSystem* now = sys;
      std::copy_n(in + source->offsets[i], static_cast<size_t>(sp->pointCount) * m, w.begin());
      // Components in axes that vary from point to point cannot be combined directly. They are
      // first turned into one system for the whole element: the target's, or IJK if there is no
      // target system or it varies by point too.
      if (now && now->perPoint) {
        DrCoordSystem* to = targetSys && !targetSys->perPoint ? targetSys : ijk;
        now->TransformElementValues(e, sp, m, to, w.data(), &now);
      }
      sp->MapToCentroid(m, method, w.data(), red.data(), nullptr);
      // A single point is left after the reduction, so the set can be turned at the centroid into
      // the target system, or back into the source's when no target applies.
      DrCoordSystem* want = targetSys ? targetSys : sys;
      if (now && want && !sameSystem(now, want)) now->TransformElementValues(e, centre, m, want, red.data(), &now);
      if (pass == 0) cur = now;
    }
    // Done after both passes because the routine takes the real and the conjugate set together.
    float* row = target->values + target->offsets[tr];
    float* rowIm = target->conjValues ? target->conjValues + target->offsets[tr] : nullptr;
    if (routine) {
      routine(reduced.data(), row, rowIm ? reducedIm.data() : nullptr, rowIm);
    } else {
      std::copy_n(reduced.begin(), n, row);
      if (rowIm) std::copy_n(reducedIm.begin(), n, rowIm);
    }
    return cur;
  });
  return 0;
}

// ---- the conversion paths ------------------------------------------------------------------

namespace {

// With equal data types the derivation is written into the source itself, which is then gathered.
// With different types a derived object is made and this function runs again on it, with
// derivation and system cleared so that neither is applied twice.
int nodalToElemNodal(DrElDataObject* target, const DrOpCoerce& r, DrNodalObject* source) {
  if (source->dataType == target->dataType) {
    if (int st = source->ApplyDerive(r.deriveType, r.coordSysData, source)) return st;
    const int st = DrGatherFromNodal(target, source, target->averageList);
    // A gather that leaves the target without values is reported as no data, ahead of the gather's
    // own status.
    return target->valueCount == 0 ? DR_STS_NO_DATA : st;
  }
  int st = 0;
  DrDataObject* copy = derived(source, r.deriveType, r.coordSysData, &st);
  if (!copy) return st;
  DrOpCoerce plain = r;
  plain.deriveType = DR_DERIVE_ASIS;
  plain.coordSysData = kAsIs;
  st = nodalToElemNodal(target, plain, static_cast<DrNodalObject*>(copy));
  dropTemporary(copy, source);
  return st;
}

// Methods 0, 2 and 3 derive first and combine the derived values at the nodes; the other methods
// average the components and derive from the averages. The two orders differ for nonlinear
// quantities, so a method must not be moved from one branch to the other lightly.
int elemNodalToNodal(DrNodalObject* target, const DrOpCoerce& r, DrDataObject* source) {
  if (r.extrapMethod != 0 && r.extrapMethod != 5) {
    // The source is both input and target of this transfer: its values are replaced, and the steps
    // below read the new ones.
    if (int st =
            DrTransferToElemNodes(static_cast<DrElDataObject*>(source), r.extrapMethod, kAsIs, DR_DERIVE_ASIS, source))
      return st;
  }
  int st = 0;
  if (r.avgMethod == 0 || r.avgMethod == 2 || r.avgMethod == 3) {
    DrDataObject* copy = derived(source, r.deriveType, r.coordSysData, &st);
    if (!copy) return st;
    // The derived object is already in the requested system, so the averaging is given kAsIs.
    st = DrAverageAtNodes(target, r.avgMethod, kAsIs, copy, copy->averageList ? copy->averageList : copy->dataList);
    dropTemporary(copy, source);
    return st;
  }
  if (source->dataType == target->dataType) {
    st = DrAverageAtNodes(target, r.avgMethod, r.coordSysData, source,
                          source->averageList ? source->averageList : source->dataList);
    if (st == 0) st = target->ApplyDerive(r.deriveType, kAsIs, target);
    return st;
  }
  // The target cannot hold the source's components when the types differ, so they are averaged in
  // a temporary nodal object. Its derivation is cleared because it follows at the end, and
  // extrapolation is set to 5 because it was done above.
  DrOpCoerce plain = r;
  plain.deriveType = DR_DERIVE_ASIS;
  plain.extrapMethod = 5;
  std::unique_ptr<DrDataObject> temp(convert(source, plain, &st));
  if (!temp) return st;
  // The nodes the averaging dropped (no contribution) leave the target too.
  if (temp->dataEntCount != target->dataEntCount) {
    target->FreeArrays();
    target->ResizeForList(temp->dataList);
  }
  return target->ApplyDerive(r.deriveType, kAsIs, temp.get());
}

// Methods 0, 2 and 3 derive during the transfer and average the derived values. Domain 6 takes the
// same path: nothing is averaged there, so the components need not be kept for later.
int elementToElemNodal(DrElDataObject* target, const DrOpCoerce& r, DrDataObject* source) {
  const bool deriveFirst = r.avgMethod == 0 || r.avgMethod == 2 || r.avgMethod == 3 || r.avgDomain == 6;
  if (deriveFirst) {
    if (int st = DrTransferToElemNodes(target, r.extrapMethod, r.coordSysData, r.deriveType, source)) return st;
    return DrAverageInDomains(target, r.avgMethod, r.avgDomain, kAsIs);
  }
  if (source->dataType == target->dataType) {
    if (int st = DrTransferToElemNodes(target, r.extrapMethod, r.coordSysData, DR_DERIVE_ASIS, source)) return st;
    if (int st = DrAverageInDomains(target, r.avgMethod, r.avgDomain, kAsIs)) return st;
    return target->ApplyDerive(r.deriveType, kAsIs, target);
  }
  // The temporary comes back extrapolated and averaged in the source's components, so one
  // derivation into the target completes the work.
  DrOpCoerce plain = r;
  plain.deriveType = DR_DERIVE_ASIS;
  int st = 0;
  std::unique_ptr<DrDataObject> temp(convert(source, plain, &st));
  if (!temp) return st;
  return target->ApplyDerive(r.deriveType, kAsIs, temp.get());
}

int elemNodalToElemNodal(DrElDataObject* target, const DrOpCoerce& r, DrElDataObject* source) {
  // Set once the transfer has written derived values into the target, so that the branches below
  // do not derive a second time.
  bool done = false;
  if (r.extrapMethod != 0 && r.extrapMethod != 5) {
    if (int st = DrTransferToElemNodes(target, r.extrapMethod, r.coordSysData, r.deriveType, source)) return st;
    done = true;
  }
  // Methods 1 and 4 average the components before deriving. The averaging works in the source
  // itself and overwrites its values.
  if ((r.avgMethod == 1 || r.avgMethod == 4) && r.avgDomain != 6 && !done) {
    if (int st = DrAverageInDomains(source, r.avgMethod, r.avgDomain, r.coordSysData)) return st;
    return target->ApplyDerive(r.deriveType, kAsIs, source);
  }
  if (!done)
    if (int st = target->ApplyDerive(r.deriveType, r.coordSysData, source)) return st;
  return DrAverageInDomains(target, r.avgMethod, r.avgDomain, kAsIs);
}

// PElement to PElement: ENodal to ENodal with the grid forms.
int pelemToPelem(DrPElementObject* target, const DrOpCoerce& r, DrPElementObject* source) {
  bool done = false;
  // The transfer derives as well as moving the values to the target's grid, so done plays the same
  // part as in elemNodalToElemNodal.
  if (r.extrapMethod != 0 && r.extrapMethod != 5) {
    if (int st = DrTransferToPElement(target, r.extrapMethod, r.coordSysData, r.deriveType, source)) return st;
    done = true;
  }
  // Without a transfer the grids stay those of the source.
  if (!done && source->dataLocation != target->dataLocation) return DR_STS_NO_LOCATION_PAIR;
  // This branch, too, averages within the source object and leaves it changed.
  if ((r.avgMethod == 1 || r.avgMethod == 4) && r.avgDomain != 6 && !done) {
    if (int st = DrPElemAverageInDomains(source, r.avgMethod, r.avgDomain, r.coordSysData)) return st;
    return target->ApplyDerive(r.deriveType, kAsIs, source);
  }
  if (!done)
    if (int st = target->ApplyDerive(r.deriveType, r.coordSysData, source)) return st;
  return DrPElemAverageInDomains(target, r.avgMethod, r.avgDomain, kAsIs);
}

// Goes to the nodes in two steps: the first brings the values to the element nodes with domain 6,
// so nothing is averaged yet, and elemNodalToNodal then averages them. Derivation and system
// belong to just one of the steps: the first for methods 0, 2 and 3, the second for the rest.
int viaElemNodal(DrNodalObject* target, const DrOpCoerce& r, DrDataObject* source) {
  int st = 0;
  const bool deriveFirst = r.avgMethod == 0 || r.avgMethod == 2 || r.avgMethod == 3;
  const DrOpCoerce toElemNodal = deriveFirst ? coerce(2, r.coordSysData, r.deriveType, r.avgMethod, 6, r.extrapMethod)
                                             : coerce(2, kAsIs, DR_DERIVE_ASIS, r.avgMethod, 6, r.extrapMethod);
  DrDataObject* temp = convert(source, toElemNodal, &st);
  if (!temp) return st;
  const DrOpCoerce next = deriveFirst ? coerce(0, kAsIs, DR_DERIVE_ASIS, r.avgMethod, r.avgDomain, r.extrapMethod) : r;
  st = elemNodalToNodal(target, next, temp);
  dropTemporary(temp, source, target);
  return st;
}

}  // namespace

// Chooses the path from the two locations: 0 is the nodes, 2 the element nodes, 3 the centroid and
// 4 to 12 the p-element forms, while 1 can be reached from 1 alone. Pairs without a path return
// DR_STS_NO_LOCATION_PAIR. A cast gives null when the target is of another class, so each pointer
// is used just after the matching test of to.
int DrCoerce(DrDataObject* target, const DrOpCoerce& r, DrDataObject* source) {
  const int from = source->dataLocation, to = target->dataLocation;
  auto* nodalTarget = dynamic_cast<DrNodalObject*>(target);
  auto* elTarget = dynamic_cast<DrElDataObject*>(target);
  if (from >= 4 && from <= 12 && to >= 4 && to <= 12)
    return pelemToPelem(static_cast<DrPElementObject*>(target), r, static_cast<DrPElementObject*>(source));
  // Pairs with both ends in 4 to 12 have returned above, so a target of 4 or more cannot be served
  // here. P-element sources can still go on to 0, 2 and 3.
  if (to >= 4 || from > 12) return DR_STS_NO_LOCATION_PAIR;
  if (from >= 4 && to == 1) return DR_STS_NO_LOCATION_PAIR;
  if (from == 0) {
    auto* nodal = static_cast<DrNodalObject*>(source);
    if (to == 0) return target->ApplyDerive(r.deriveType, r.coordSysData, source);
    if (to == 2) return nodalToElemNodal(elTarget, r, nodal);
    // Nodal values reach the centroid by way of the element nodes. The first step leaves the
    // components as they are, and the reduction applies the derivation and the system.
    if (to == 3) {
      int st = 0;
      DrDataObject* temp =
          convert(source, coerce(2, kAsIs, DR_DERIVE_ASIS, r.avgMethod, r.avgDomain, r.extrapMethod), &st);
      if (!temp) return st;
      st = DrReduceToCentroid(elTarget, r.extrapMethod, r.coordSysData, r.deriveType, temp);
      dropTemporary(temp, source);
      return st;
    }
    return DR_STS_NO_LOCATION_PAIR;
  }
  auto* elSource = static_cast<DrElDataObject*>(source);
  // Element-node values can be averaged directly; the other element sources are brought to the
  // element nodes first.
  if (to == 0) return from == 2 ? elemNodalToNodal(nodalTarget, r, source) : viaElemNodal(nodalTarget, r, source);
  if (to == 2) return from == 2 ? elemNodalToElemNodal(elTarget, r, elSource) : elementToElemNodal(elTarget, r, source);
  if (to == 3) {
    // Both sides hold one set per element here, so there is nothing to reduce and the derivation
    // is enough.
    if (from == 3) return target->ApplyDerive(r.deriveType, r.coordSysData, source);
    return DrReduceToCentroid(elTarget, r.extrapMethod, r.coordSysData, r.deriveType, source);
  }
  if (to == 1 && from == 1) {
    // Same layout: the target takes the source's patterns and offsets.
    static_cast<DrElDataObject*>(target)->CopyLayoutFrom(source);
    return target->ApplyDerive(r.deriveType, r.coordSysData, source);
  }
  return DR_STS_NO_LOCATION_PAIR;
}
