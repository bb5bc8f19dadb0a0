// Conversions onto the visualisation grids of p-elements: element values
// given to every grid, and grid values combined over coincident grid points
// across element boundaries, in all elements or within groups of them.
#include <algorithm>
#include <memory>
#include <vector>

#include "elementprops/results/EpGetElemProps.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drelemshape.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drpelem.h"
#include "results/DataRegister/drpelemavg.h"
#include "results/DataRegister/drtypes.h"
#include "results/util/femindex.h"
#include "results/util/gmresutil.h"
#include "utilities/strings/utltime.h"

namespace {

// Two null systems count as the same, a null and a real one do not. Separate objects match when
// both kind and id agree.
bool pcSameSystem(const DrCoordSystem* a, const DrCoordSystem* b) {
  return a == b || (a && b && a->kind == b->kind && a->id == b->id);
}

// The target's p-element patterns at its location's resolution, one per
// data entity, with their offsets in every block.
void pcGridLayout(DrPElementObject* target) {
  // The location index plus one is the resolution in all three directions, so index 2 asks for
  // patterns of resolution 3, 3, 3.
  const int r = DrPElementLocationIndex(target->dataLocation) + 1;
  const int res[3] = {r, r, r};
  const std::vector<int> positions = target->DataPositions();
  std::vector<DrDataPattern*> patterns(positions.size(), nullptr);
  std::vector<int> offsets(positions.size(), -1);
  int total = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    const int e = positions[i];
    patterns[i] = DrStvPElemPatternGet(DrElemShape(e), FEMIndexElemNodeCount(e), 0, 0, res);
    const int grids = patterns[i] ? patterns[i]->pointCount : 0;
    // An entity without a pattern or without points keeps offset -1 and takes no room;
    // DrTransferToPElement skips it by that offset.
    if (grids <= 0) continue;
    offsets[i] = total;
    // Offsets count floats, not points. With 3 components, entities of 8 and 27 points get offsets
    // 0 and 24, and total ends at 105.
    total += grids * target->dataNcomp;
  }
  // valueCount is set between these two calls because AllocateArrays is given no size of its own.
  target->FreeArrays();
  target->valueCount = total;
  target->AllocateArrays();
  for (auto& block : target->blockOffsets) block = offsets;
  target->patterns = patterns;
  target->SelectBlock(0);
  target->offsetsBuilt = 1;
}

}  // namespace

// Reduces each source element to one row of components and repeats that row at every grid of the
// element in the target. The checks come before pcGridLayout, so a refused call leaves the
// target's arrays as they were.
int DrTransferToPElement(DrPElementObject* target, int method, const DrCoordSpec& spec, int derive,
                         DrDataObject* source) {
  int noTransform = 0;
  if (int st = source->NeedsTransform(spec, &noTransform)) return st;
  const int m = source->dataNcomp, n = target->dataNcomp;
  DrDeriveFn routine = nullptr;
  // With a derivation, the routine found for m input components must deliver exactly n; without
  // one the rows are copied, so m and n must be equal.
  if (derive != DR_DERIVE_ASIS) {
    int outCount = 0;
    DrGetDeriveCallback(derive, m, &outCount, &routine);
    if (!routine || outCount != n) return DR_STS_DERIVATION_COUNT_MISMATCH;
  } else if (m != n) {
    return DR_STS_DERIVATION_COUNT_MISMATCH;
  }
  pcGridLayout(target);
  // A null target system means that no values are transformed and each element keeps the system it
  // has in the source.
  DrCoordSystem* targetSys =
      !source->coordSystems.empty() && spec.kind != 12 ? DrGetCoordSystem(spec.id, spec.kind) : nullptr;
  DrDataPattern** pats = source->GetPatterns();
  const std::vector<int> positions = source->DataPositions();
  // One work buffer serves all elements, so it takes the largest pattern: 27 points with 6
  // components need 162 floats. The row buffers hold six floats, which is the limit for m and n.
  size_t room = 1;
  for (int i = 0; pats && i < source->dataEntCount; ++i)
    if (pats[i]) room = std::max(room, static_cast<size_t>(pats[i]->pointCount));
  std::vector<float> work(room * static_cast<size_t>(m)), reduced(6), derived(6), derivedIm(6), reducedIm(6);
  const bool systems = !target->coordSystems.empty();
  target->ResetBlocks();
  while (target->NextBlock()) {
    source->SelectBlock(target->currentBlock);
    for (int i = 0; i < source->dataEntCount; ++i) {
      const int e = positions[static_cast<size_t>(i)];
      const int tr = target->Rank(e);
      if (tr < 0 || target->offsets[tr] < 0) continue;
      DrDataPattern* sp = pats ? pats[i] : nullptr;
      DrDataPattern* tp = target->patterns[static_cast<size_t>(tr)];
      // An element without source values is marked with offset -1 and a null system, so its grids
      // are not taken for results.
      if (!source->offsets || source->offsets[i] < 0 || !sp || !tp) {
        target->offsets[tr] = -1;
        if (systems) target->coordSystems[static_cast<size_t>(tr)] = nullptr;
        continue;
      }
      DrCoordSystem* sys = source->GetCoordSystem(i);
      DrCoordSystem* now = sys;
      // Pass 0 handles the real values and pass 1 the conjugate ones; a pass is skipped when
      // either object lacks the array.
      for (int pass = 0; pass < 2; ++pass) {
        const float* in = pass == 0 ? source->values : source->conjValues;
        float* out = pass == 0 ? target->values : target->conjValues;
        if (!in || !out) continue;
        std::vector<float>& red = pass == 0 ? reduced : reducedIm;
        // The transformation rewrites its values in place, so it works on a copy and the source
        // stays unchanged.
        std::copy_n(in + source->offsets[i], static_cast<size_t>(sp->pointCount) * m, work.begin());
        // Both passes start again from the source's system, because the transformation replaces
        // cur. Only the first pass decides which system is recorded, and systems of kind 8 are
        // left untransformed.
        DrCoordSystem* cur = sys;
        if (cur && targetSys && !pcSameSystem(cur, targetSys) && cur->kind != 8)
          cur->TransformElementValues(e, sp, m, targetSys, work.data(), &cur);
        sp->MapToCentroid(m, method, work.data(), red.data(), nullptr);
        if (pass == 0) now = cur;
      }
      const float* row = reduced.data();
      const float* rowIm = target->conjValues ? reducedIm.data() : nullptr;
      // The derivation follows the reduction. If the reduction averages (1,0,0) and (-1,0,0), a
      // magnitude is then taken of (0,0,0) and gives 0, not 1.
      if (routine) {
        routine(reduced.data(), derived.data(), rowIm ? reducedIm.data() : nullptr, rowIm ? derivedIm.data() : nullptr);
        row = derived.data();
        rowIm = rowIm ? derivedIm.data() : nullptr;
      }
      for (int g = 0; g < tp->pointCount; ++g) {
        std::copy_n(row, n, target->values + target->offsets[tr] + g * n);
        if (rowIm) std::copy_n(rowIm, n, target->conjValues + target->offsets[tr] + g * n);
      }
      if (systems) target->coordSystems[static_cast<size_t>(tr)] = now;
    }
  }
  source->SelectBlock(0);
  target->SelectBlock(0);
  if (systems) target->UpdateCoordFlags();
  return 0;
}

// Combines source's grid values over the listed elements, block by block, into target. The results
// are written at source's offsets, so target must have the same layout.
int DrPElemAverageAtGrid(DrPElementObject* target, int method, const DrCoordSpec& spec, DrPElementObject* source,
                         const FEMEntityList* elements) {
  DrCoordSystem* targetSys = nullptr;
  if (int st = DrAveragingTarget(target, spec, source, &targetSys)) return st;
  const int c = target->dataNcomp;
  // The systems are written by source rank, so target's array is handed over only when it has as
  // many entries as source's.
  const bool systems = !target->coordSystems.empty() && target->coordSystems.size() == source->coordSystems.size();
  int st = 0;
  target->ResetBlocks();
  while (st == 0 && target->NextBlock()) {
    source->SelectBlock(target->currentBlock);
    for (int pass = 0; pass < 2 && st == 0; ++pass) {
      const float* in = pass == 0 ? source->values : source->conjValues;
      float* out = pass == 0 ? target->values : target->conjValues;
      if (!in || !out) continue;
      DrCoordSystem** systemsOut = pass == 0 && systems ? target->coordSystems.data() : nullptr;
      if (method == 3) {
        st = DrPElemVGDifference(elements, source, targetSys, c, in, out, systemsOut);
      } else {
        // The run writes only the rows of the listed elements; clearing first keeps values of an
        // earlier call out of the others.
        std::fill(out, out + target->valueCount, 0.0f);
        st = DrPElemVGAverage(elements, source, targetSys, c, in, out, systemsOut, method);
      }
    }
  }
  source->SelectBlock(0);
  target->SelectBlock(0);
  if (systems) target->UpdateCoordFlags();
  return st;
}

// Copies the combined rows of the listed elements back into object and leaves its other elements
// alone.
int DrScatterToPElement(DrPElementObject* object, DrPElementObject* averaged, const FEMEntityList* elements) {
  const int c = object->dataNcomp;
  const bool systems = !object->coordSystems.empty() && !averaged->coordSystems.empty();
  object->ResetBlocks();
  while (object->NextBlock()) {
    averaged->SelectBlock(object->currentBlock);
    FEMEntityListIter it;
    for (int e = elements->NextPosition(&it); e >= 0; e = elements->NextPosition(&it)) {
      // Each object is asked for its own rank, since the two need not hold the same elements.
      const int r = object->Rank(e), ar = averaged->Rank(e);
      if (r < 0 || !object->offsets || object->offsets[r] < 0) continue;
      DrDataPattern* p = object->patterns[static_cast<size_t>(r)];
      const int count = p ? p->GetGridCount() * c : 0;
      const int from = ar >= 0 && averaged->offsets ? averaged->offsets[ar] : -1;
      for (int pass = 0; pass < 2; ++pass) {
        float* out = pass == 0 ? object->values : object->conjValues;
        const float* in = pass == 0 ? averaged->values : averaged->conjValues;
        if (!out) continue;
        float* row = out + object->offsets[r];
        // An element that has no combined values gets null markers instead of keeping its old,
        // uncombined numbers.
        if (from >= 0 && in)
          std::copy_n(in + from, count, row);
        else
          for (int k = 0; k < count; ++k) UtlSetNullReal(row + k);
      }
      if (systems && ar >= 0) object->coordSystems[static_cast<size_t>(r)] = averaged->GetCoordSystem(ar);
    }
  }
  averaged->SelectBlock(0);
  object->SelectBlock(0);
  if (systems) object->UpdateCoordFlags();
  return 0;
}

// Averages each domain group into a clone and then scatters that group back. The clone is needed
// because object supplies the input of the run; it is freed on return.
int DrPElemAverageInDomains(DrPElementObject* object, int method, int domain, const DrCoordSpec& spec) {
  // Domains 5 and 6 leave the values as they are and count as success.
  if (domain == 5 || domain == 6) return 0;
  std::unique_ptr<DrDataObject> clone(object->Clone(0));
  auto* work = dynamic_cast<DrPElementObject*>(clone.get());
  if (!work) return DR_STS_NO_OBJECT;
  // The averaging list takes precedence; the data list serves when there is none.
  const FEMEntityList* elements = object->averageList ? object->averageList : object->dataList;
  return DrForEachDomainGroup(domain, elements, [&](int, const FEMEntityList* members) {
    int status = DrPElemAverageAtGrid(work, method, spec, object, members);
    if (status == 0) status = DrScatterToPElement(object, work, members);
    return status;
  });
}
