/*
 * Holds the values of a result quantity per node or element and runs operations on them. Values
 * lie in blocks with their own offsets and conjugate values; loadBlock points the members values,
 * conjValues and offsets at one block, and the accessors read through these pointers, so a method
 * that moves to another block goes back to block 0 when done. ApplyOperation settles the result
 * type, works in place or on an object from DrNewResultObject, lets runBody call the matching
 * method and then records the operation. Coordinate systems are kept per entity and summed up in
 * coordFlags, which NeedsTransform consults.
 */
#include "results/DataRegister/drobject.h"

#include "results/DataRegister/drsourcelist.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drregutil.h"
#include "results/DataRegister/drtypes.h"
#include "results/DataRegister/drsource.h"
#include "results/util/femindex.h"
#include "results/util/reslayer.h"

void DrInitMinMaxRecord(DrMinMaxRecord* record) {
  std::memset(record, 0, sizeof *record);
  // Set after the memset, which would wipe them. Coordinate kind 12 is the one for which
  // NeedsTransform reports that nothing has to be turned.
  record->deriveType = DR_DERIVE_ASIS;
  record->coordKind = 12;
}

int DrFirstSourceLayerId(const DrDataDescriptor& descriptor) {
  int st = 0;
  const DrDbDescriptor* d = descriptor.record(&st);
  const DrDescRecord* table = d ? descriptor.DrDescRecAddrRead(&st) : nullptr;
  const char* data = table ? descriptor.DrDescDataAddrRead(&st) : nullptr;
  if (!data) return 0;
  for (int i = 0; i < d->recordCount; ++i) {
    // The first source record decides: the loop returns at it, with a layer id or with 0, and
    // later sources are not looked at.
    if (table[i].recordType != DR_REC_SOURCE) continue;
    // Stored results name their layer position in the fifth name slot.
    if (table[i].kind != 0 || table[i].length < DR_DB_SOURCE_BLOCK_BYTES) return 0;
    char layer[81] = {};
    // Name slots are 81 bytes wide, so the fifth starts 324 bytes into the record's data. Copying
    // 80 bytes into the zeroed 81 keeps the text terminated.
    std::memcpy(layer, data + table[i].offset + 4 * 81, 80);
    int id = 0;
    return ResUtlFindLayerId(layer, &id) == 0 ? id : 0;
  }
  return 0;
}

namespace {
// Holds bare addresses and owns nothing. As a function-local static the set is built at first use,
// so it does not depend on the order in which static objects are constructed.
std::set<const DrDataObject*>& cachedObjects() {
  static std::set<const DrDataObject*> cached;
  return cached;
}
}  // namespace

// The mark protects an object's values: ApplyOperation does not work in place on a marked object,
// and ApplyDerive transforms a copy of a marked operand.
void DrMarkCachedDataObject(const DrDataObject* object, int cached) {
  if (cached)
    cachedObjects().insert(object);
  else
    cachedObjects().erase(object);
}

int DrIsCachedDataObject(const DrDataObject* object) { return cachedObjects().count(object) ? 1 : 0; }

namespace {

FEMEntityList* duplicate(const FEMEntityList* list) { return list ? FEMEntityListDuplicate(list) : nullptr; }

}  // namespace

// The object owns copies of the lists, so the caller's lists may go away after construction.
// Without a descriptor the base is built from a temporary one of the given type and location.
DrDataObject::DrDataObject(int type, int location, const DrDataDescriptor* descriptor, const FEMEntityList* entities,
                           const FEMEntityList* average, const FEMEntityList* data, int conj, int blocks)
    : DrDataDescriptor(
          descriptor ? *descriptor : static_cast<const DrDataDescriptor&>(DrDataDescriptor(0, type, location)), 0, 1) {
  (void)SetTypeAndLocation(type, location);
  entityList = duplicate(entities);
  entityCount = entityList ? entityList->Count() : 0;
  // When the caller passes one list for both roles, one copy serves both; the destructor and
  // SetEntityList rely on comparing these pointers.
  averageList = average ? (average == entities ? entityList : duplicate(average)) : nullptr;
  dataList = duplicate(data);
  if (dataList) {
    (void)dataList->BuildPositionMap();
    dataEntCount = dataList->Count();
  }
  dataType = type;
  dataLocation = location;
  dataNcomp = DrGetComponentCount(type);
  hasConj = conj;
  listDataCount = blocks < 1 ? 1 : blocks;
}

DrDataObject::~DrDataObject() {
  // A list shared with entityList is dropped here first, so that it is deleted once.
  if (averageList == entityList) averageList = nullptr;
  if (dataList == entityList) dataList = nullptr;
  delete entityList;
  delete averageList;
  delete dataList;
}

// ---- arrays and blocks ---------------------------------------------------------------------

void DrDataObject::loadBlock(int block) {
  // With no blocks stored the pointers become null, which the accessors test; valueCount keeps its
  // former value.
  if (blockValues.empty()) {
    values = nullptr;
    conjValues = nullptr;
    offsets = nullptr;
    return;
  }
  const size_t b = static_cast<size_t>(block);
  // These pointers aim into the vectors' storage, so after an assign, resize or swap of a block's
  // vector loadBlock has to run again before they are used.
  values = blockValues[b].empty() ? nullptr : blockValues[b].data();
  conjValues = b < blockConjValues.size() && !blockConjValues[b].empty() ? blockConjValues[b].data() : nullptr;
  offsets = blockOffsets[b].empty() ? nullptr : blockOffsets[b].data();
  valueCount = blockValueCounts[b];
}

void DrDataObject::AllocateArrays() {
  // Arrays already in place are kept, values included; calling this twice does not clear them.
  if (dataEntCount != 0 && offsets) return;
  const size_t n = static_cast<size_t>(std::max(dataEntCount, 0));
  // One system pointer per entity, null until set; scalars have no direction and get none.
  coordSystems.assign(dataType != DR_SCALAR && n > 0 ? n : 0, nullptr);
  // Without values a single block is enough, whatever listDataCount says; valueCount must
  // therefore be set before this call.
  const int blocks = valueCount == 0 ? 1 : std::max(listDataCount, 1);
  blockValueCounts.assign(static_cast<size_t>(blocks), valueCount);
  // Each block's arrays made in place, written once.
  blockOffsets.resize(static_cast<size_t>(blocks));
  blockValues.resize(static_cast<size_t>(blocks));
  blockConjValues.resize(static_cast<size_t>(blocks));
  for (size_t b = 0; b < static_cast<size_t>(blocks); ++b) {
    // An offset of -1 marks an entity without values.
    blockOffsets[b].assign(n, -1);
    blockValues[b].assign(static_cast<size_t>(valueCount), 0.0f);
    blockConjValues[b].assign(hasConj ? static_cast<size_t>(valueCount) : 0, 0.0f);
  }
  loadBlock(0);
  currentBlock = 0;
}

void DrDataObject::FreeArrays() {
  // While others hold a reference the arrays stay, and the call does nothing.
  if (refCount != 0) return;
  offsetsBuilt = 0;
  // Swapping with an empty temporary gives the memory back at once, where clear() would keep the
  // capacity.
  std::vector<DrCoordSystem*>().swap(coordSystems);
  std::vector<uint8_t>().swap(planarFlags);
  blockValueCounts.clear();
  blockOffsets.clear();
  blockValues.clear();
  blockConjValues.clear();
  loadBlock(0);
}

void DrDataObject::TakeArrays(DrDataObject* other) {
  if (!other) {
    // Forget the arrays; the object that received them owns them now.
    std::vector<DrCoordSystem*>().swap(coordSystems);
    std::vector<uint8_t>().swap(planarFlags);
    blockValueCounts.clear();
    blockOffsets.clear();
    blockValues.clear();
    blockConjValues.clear();
    loadBlock(0);
    return;
  }
  // Freed first, so with no references held this object's vectors are empty and the swaps leave
  // the other object with empty ones; its loadBlock(0) then nulls its pointers instead of leaving
  // them aimed at storage that now belongs here.
  FreeArrays();
  coordSystems.swap(other->coordSystems);
  planarFlags.swap(other->planarFlags);
  blockValueCounts.swap(other->blockValueCounts);
  blockOffsets.swap(other->blockOffsets);
  blockValues.swap(other->blockValues);
  blockConjValues.swap(other->blockConjValues);
  other->loadBlock(0);
  loadBlock(0);
  currentBlock = 0;
}

// Takes over ready-made arrays as a single block, by move, so the caller's vectors are used up.
// Short arrays are padded to dataEntCount: null for systems and patterns, -1 for offsets. The
// block's values must already number count, as they are not resized.
void DrDataObject::AdoptArrays(int count, std::vector<float>&& vals, std::vector<float>&& conj, std::vector<int>&& offs,
                               std::vector<DrCoordSystem*>&& systems, std::vector<DrDataPattern*>&& pats) {
  valueCount = count;
  listDataCount = 1;
  blockValueCounts.assign(1, count);
  blockOffsets.clear();
  blockOffsets.push_back(std::move(offs));
  blockValues.clear();
  blockValues.push_back(std::move(vals));
  blockConjValues.clear();
  blockConjValues.push_back(hasConj ? std::move(conj) : std::vector<float>());
  if (dataType != DR_SCALAR) {
    coordSystems = std::move(systems);
    coordSystems.resize(static_cast<size_t>(dataEntCount), nullptr);
  } else {
    coordSystems.clear();
  }
  if (auto* el = dynamic_cast<DrElDataObject*>(this)) {
    el->patterns = std::move(pats);
    el->patterns.resize(static_cast<size_t>(dataEntCount), nullptr);
  }
  blockOffsets[0].resize(static_cast<size_t>(dataEntCount), -1);
  loadBlock(0);
  currentBlock = 0;
  offsetsBuilt = 1;
  // The flags sum up coordSystems, so they are recomputed once the new systems are in.
  UpdateCoordFlags();
}

void DrDataObject::spreadOffsets() {
  // Gives each later block the layout of block 0; needed after block 0's offsets have been filled
  // in.
  for (size_t b = 1; b < blockOffsets.size(); ++b) blockOffsets[b] = blockOffsets[0];
}

// Adds blocks 1 to n - 1 behind an existing block 0; the arguments do not include block 0, so
// entry k belongs to block k + 1. With n = 3, entries 0 and 1 fill blocks 1 and 2.
void DrDataObject::AttachHistory(int n, std::vector<int>&& valueCounts, std::vector<std::vector<int>>&& offs,
                                 std::vector<std::vector<float>>&& vals, std::vector<std::vector<float>>&& conj) {
  if (n < 2 || blockValues.empty()) return;
  const size_t blocks = static_cast<size_t>(n), entities = static_cast<size_t>(std::max(dataEntCount, 0));
  // Cutting back to one block drops a history attached earlier, so a second call replaces it
  // instead of adding to it.
  blockValueCounts.resize(1);
  blockOffsets.resize(1);
  blockValues.resize(1);
  blockConjValues.resize(1);
  for (size_t b = 1; b < blocks; ++b) {
    const size_t k = b - 1;
    const int count = k < valueCounts.size() ? valueCounts[k] : 0;
    blockValueCounts.push_back(count);
    std::vector<int> o = k < offs.size() ? std::move(offs[k]) : std::vector<int>();
    // Missing or short arrays are filled up to the sizes the accessors expect: -1 for offsets, 0
    // for values.
    o.resize(entities, -1);
    blockOffsets.push_back(std::move(o));
    std::vector<float> v = k < vals.size() ? std::move(vals[k]) : std::vector<float>();
    v.resize(static_cast<size_t>(count), 0.0f);
    blockValues.push_back(std::move(v));
    std::vector<float> c = hasConj && k < conj.size() ? std::move(conj[k]) : std::vector<float>();
    c.resize(hasConj ? static_cast<size_t>(count) : 0, 0.0f);
    blockConjValues.push_back(std::move(c));
  }
  listDataCount = n;
  loadBlock(0);
  currentBlock = 0;
}

int DrDataObject::RecordHistorySources(
    const DrDataSourceList& list,
    const std::vector<std::pair<const DrDataSource*, const DrDataDescriptor*>>& registerOf) {
  const int n = std::min(list.count, static_cast<int>(list.sources.size()));
  if (n < 2) return 0;
  std::vector<const DrDataSource*> sources;
  std::vector<const DrDataDescriptor*> registers;
  // Starts at 1 because the first source is not a list member. A source without an entry in
  // registerOf gets a null register, and of several entries the last one counts.
  for (int i = 1; i < n; ++i) {
    const DrDataSource* s = list.sources[static_cast<size_t>(i)];
    const DrDataDescriptor* reg = nullptr;
    for (const auto& entry : registerOf)
      if (entry.first == s) reg = entry.second;
    sources.push_back(s);
    registers.push_back(reg);
  }
  return SetListMembers(n - 1, sources.data(), registers.data());
}

int DrDataObject::NextBlock() {
  // The counter is raised before the test, so a walk that is to visit block 0 starts from -1,
  // which is why the loops here call ResetBlocks first. With two blocks the calls return 1, 1, 0,
  // and the last one loads block 0 again.
  ++currentBlock;
  if (currentBlock < listDataCount) {
    // With one stored array set the pointers stay on it, even when listDataCount is larger.
    if (blockValues.size() > 1) loadBlock(currentBlock);
    return 1;
  }
  if (blockValues.size() > 1) {
    loadBlock(0);
  }
  currentBlock = 0;
  return 0;
}

void DrDataObject::SelectBlock(int block) {
  // A block out of range is ignored and the loaded one stays. currentBlock is left alone, so
  // selecting a block does not disturb a walk with NextBlock.
  if (block >= 0 && block < listDataCount && static_cast<size_t>(block) < blockValues.size()) loadBlock(block);
}

float* DrDataObject::GetBlockEntityData(int position, int point, int block) {
  SelectBlock(block);
  float* p = GetEntityPointData(position, point);
  // Going back to block 0 does not spoil p: it points into the other block's own vector, and holds
  // until that vector is changed.
  SelectBlock(0);
  return p;
}

void DrDataObject::GatherEntityBlocks(int position, int point, int capacity, float* out, int* count) {
  *count = 0;
  int used = 0;
  for (int b = 0; b < listDataCount; ++b) {
    // Only whole blocks are written: with 6 components and room for 20 floats, three blocks (18
    // floats) fit and a fourth would need 24.
    if (used + dataNcomp > capacity) break;
    SelectBlock(b);
    const float* p = GetEntityPointData(position, point);
    // A block without values for the entity still takes its slot and is counted; its floats in out
    // stay as the caller left them, so out should be preset.
    if (p) std::memcpy(out + used, p, sizeof(float) * static_cast<size_t>(dataNcomp));
    used += dataNcomp;
    ++*count;
  }
  SelectBlock(0);
}

// ---- entity access ---------------------------------------------------------------------------

int DrDataObject::GetEntityOffset(int position) const {
  // Offsets are indexed by rank in the data list, not by position; a negative rank means the
  // position has no data here.
  const int r = Rank(position);
  if (r < 0 || !offsets) return -1;
  return offsets[r];
}

float* DrDataObject::GetEntityData(int position) {
  const int o = GetEntityOffset(position);
  return o < 0 || !values ? nullptr : values + o;
}

float* DrDataObject::GetEntityConjData(int position) {
  const int o = GetEntityOffset(position);
  return o < 0 || !conjValues ? nullptr : conjValues + o;
}

float* DrDataObject::GetEntityPointData(int position, int point) {
  const int o = GetEntityOffset(position);
  // Offset 12, 6 components and point 2 need 12 + 18 = 30 values and give values + 24. The limit
  // is the end of the block, so the caller keeps point within the entity's own groups.
  if (o < 0 || !values || o + (point + 1) * dataNcomp > valueCount) return nullptr;
  return values + o + point * dataNcomp;
}

// Takes a rank, not a position. The room reaches to the next offset that is not -1, which requires
// offsets to rise with the rank: offsets {0, -1, 12} with 18 values give 12, 0 and 6.
int DrDataObject::GetEntityValueCount(int rank) const {
  if (!offsets || rank < 0 || rank >= dataEntCount || offsets[rank] < 0) return 0;
  for (int r = rank + 1; r < dataEntCount; ++r)
    if (offsets[r] >= 0) return offsets[r] - offsets[rank];
  return valueCount - offsets[rank];
}

std::vector<int> DrDataObject::DataPositions() const {
  std::vector<int> out;
  if (!dataList) return out;
  out.reserve(static_cast<size_t>(dataEntCount));
  FEMEntityListIter it;
  dataList->BeginIteration(&it);
  for (int p = dataList->NextPosition(&it); p >= 0; p = dataList->NextPosition(&it)) out.push_back(p);
  return out;
}

// ---- coordinate systems ------------------------------------------------------------------

void DrDataObject::UpdateCoordFlags() {
  coordFlags = 0;
  if (coordSystems.empty()) return;
  bool differs = false, unknown = false, material = false, local = false;
  const DrCoordSystem* first = coordSystems[0];
  for (const DrCoordSystem* s : coordSystems) {
    // Systems are compared by address, and an entity without a system differs from one with a
    // system.
    differs |= s != first;
    if (!s) continue;
    unknown |= s->kind == 8;
    material |= s->kind == 2;
    local |= s->kind == 11;
  }
  // If no entity has a system they still count as all the same, but not as global.
  if (!differs) coordFlags = DR_COORD_ALL_SAME | (first && first->kind == 0 ? DR_COORD_ALL_GLOBAL : 0);
  if (unknown) coordFlags |= DR_COORD_SOME_UNKNOWN;
  if (material) coordFlags |= DR_COORD_SOME_MATERIAL;
  if (local) coordFlags |= DR_COORD_SOME_LOCALDIR;
}

void DrDataObject::ComputePlanarFlags() {
  if (dataNcomp != 6 || !values) return;
  const size_t n = static_cast<size_t>(valueCount / 6);
  if (planarFlags.size() != n) planarFlags.assign(n, 0);
  for (size_t k = 0; k < n; ++k) {
    const float* t = values + 6 * k;
    // Component order is XX, YY, ZZ, XY, YZ, ZX, so the flag is 1 when ZZ, YZ and ZX are exactly
    // 0. Only the loaded block is examined.
    planarFlags[k] = t[2] == 0.0f && t[4] == 0.0f && t[5] == 0.0f ? 1 : 0;
  }
}

int DrDataObject::NeedsTransform(const DrCoordSpec& spec, int* noTransform) {
  // The unknown-system flag is raised before the early returns, so it is set even when no
  // transformation follows.
  if ((coordFlags & DR_COORD_SOME_UNKNOWN) && spec.kind != 12) DrSetUnknownCoordSystemFlag();
  *noTransform = 1;
  if (dataType == DR_SCALAR || coordSystems.empty() || spec.kind == 12) return 0;
  if (spec.kind == 0 && (coordFlags & DR_COORD_ALL_GLOBAL)) return 0;
  // When all entities share one system that matches the wanted kind and id, the values are already
  // in it.
  if ((coordFlags & DR_COORD_ALL_SAME) && coordSystems[0] && coordSystems[0]->kind == spec.kind &&
      coordSystems[0]->id == spec.id)
    return 0;
  *noTransform = 0;
  // An unknown system cannot be a target, so this ends in an error status, with *noTransform
  // already 0.
  if (spec.kind == 8) return DR_STS_NO_COORD_SYSTEM;
  // Material directions, in the data or as the target, need their angles prepared first; the layer
  // comes from the object's first source record, or is 0.
  if ((coordFlags & DR_COORD_SOME_MATERIAL) || spec.kind == 2) {
    return DrSetupMaterialAngles(DrFirstSourceLayerId(*this));
  }
  return 0;
}

int DrDataObject::NeedsTransform() {
  int flag = 0;
  // Asks about the global system (kind 0) and passes on the status only, not whether a
  // transformation is needed.
  return NeedsTransform(DrCoordSpec{0, 0}, &flag);
}

// ---- lists, copies and operations --------------------------------------------------------

void DrDataObject::SetEntityList(FEMEntityList* list) {
  // Order matters: the average and data lists may be the same object as entityList, so both are
  // settled before entityList is deleted.
  if (averageList != entityList) delete averageList;
  if (dataList == entityList) dataList = nullptr;
  delete entityList;
  entityList = list;
  entityCount = list ? list->Count() : 0;
  // The average list holds elements: an element list serves as both, and otherwise a separate one
  // is filled from it. The object owns the list passed in.
  if (list && list->kind == FEM_LIST_ELEM) {
    averageList = list;
  } else {
    averageList = ElemEntityListNew();
    if (averageList) (void)averageList->CopyOrFill(list);
  }
}

int DrDataObject::ResizeForList(const FEMEntityList* list) {
  if (!dataList) dataList = FEMEntityListNewOfKind(dataLocation == 0 ? FEM_LIST_NODE : FEM_LIST_ELEM);
  if (!dataList) return 0;
  dataList->Clear();
  (void)dataList->CopyOrFill(list);
  (void)dataList->BuildPositionMap();
  dataEntCount = dataList->Count();
  // Room for one value group per entity: 5 entities with 6 components give 30. Only the counts
  // change here; the arrays are not resized.
  valueCount = dataEntCount * dataNcomp;
  return dataEntCount;
}

void DrDataObject::CopyDataTo(DrDataObject* target) {
  // The target needs its arrays before the copy. The smaller of the two counts limits what is
  // copied, so a target of another size is not overrun.
  target->BuildOffsets();
  // Copied only when the entity counts match. The pointers are copied, so both objects refer to
  // the same systems.
  if (!coordSystems.empty() && target->coordSystems.size() == coordSystems.size()) target->coordSystems = coordSystems;
  if (!planarFlags.empty() && !target->planarFlags.empty()) target->planarFlags = planarFlags;
  ResetBlocks();
  while (NextBlock()) {
    target->SelectBlock(currentBlock);
    const size_t n = static_cast<size_t>(std::min(dataEntCount, target->dataEntCount));
    if (offsets && target->offsets) std::copy(offsets, offsets + n, target->offsets);
    const size_t v = static_cast<size_t>(std::min(valueCount, target->valueCount));
    if (values && target->values) std::copy(values, values + v, target->values);
    if (conjValues && target->conjValues) std::copy(conjValues, conjValues + v, target->conjValues);
  }
  target->SelectBlock(0);
  DrDataPattern** mine = GetPatterns();
  DrDataPattern** theirs = target->GetPatterns();
  if (mine && theirs) std::copy(mine, mine + dataEntCount, theirs);
  auto* nodal = dynamic_cast<DrNodalObject*>(this);
  auto* nodalTarget = dynamic_cast<DrNodalObject*>(target);
  if (nodal && nodalTarget) nodalTarget->nodeOrigins = nodal->nodeOrigins;
  target->UpdateCoordFlags();
}

namespace {

// The operation bodies.
int runBody(int kind, DrDataObject* result, const void* record, int count, DrDataObject** operands) {
  switch (kind) {
    case DR_OP_TRANSFORM: {
      DrCoordSpec spec;
      // The record arrives as untyped bytes; copying it into a local of the right type makes no
      // demand on its alignment.
      std::memcpy(&spec, record, sizeof spec);
      // Transform changes the values of its own object, so a separate result first receives the
      // operand's data and the operand stays as it was.
      if (result != operands[0]) operands[0]->CopyDataTo(result);
      return result->Transform(spec);
    }
    case DR_OP_COERCE: {
      DrOpCoerce c;
      std::memcpy(&c, record, sizeof c);
      if (result == operands[0]) {
        // In place: the derivation and the coordinate system only.
        return result->ApplyDerive(c.deriveType, c.coordSysData, operands[0]);
      }
      return DrCoerce(result, c, operands[0]);
    }
    case DR_OP_MATH_OP: {
      DrOpMathOp m;
      std::memcpy(&m, record, sizeof m);
      return result->ApplyMathOp(m, operands[0], count > 1 ? operands[1] : nullptr);
    }
    case DR_OP_CALC_KVS:
      // Used as the object itself, not through a byte copy, so record must point at a live
      // DrOpCalcKVS.
      return result->ApplyExpression(*static_cast<const DrOpCalcKVS*>(record), count, operands);
    case DR_OP_COMPLEX: {
      DrOpComplex c;
      std::memcpy(&c, record, sizeof c);
      return result->ApplyComplex(c, operands[0]);
    }
    case DR_OP_COMBINE: {
      DrOpCombine c;
      std::memcpy(&c, record, sizeof c);
      return result->ApplyCombine(c, count, operands);
    }
    case DR_OP_DERIVE: {
      DrOpDerive d;
      std::memcpy(&d, record, sizeof d);
      return result->ApplyDerive(d.deriveType, d.coordSysData, operands[0]);
    }
    default:
      (void)count;
      return DR_STS_UNKNOWN_OPERATION;
  }
}

}  // namespace

DrDataObject* DrDataObject::ApplyOperation(int kind, const void* record, int operandCount, DrDataObject** operands,
                                           int* status) {
  DrDataObject* self = this;
  // Without operands the object is its own single operand, so an operation that needs two is then
  // refused by the count check.
  if (!operands) {
    operands = &self;
    operandCount = 1;
  }
  if (operandCount != DrOpOperandCount(kind, record)) {
    *status = DR_STS_UNKNOWN_OPERATION;
    return nullptr;
  }
  *status = 0;
  int type = dataType, location = dataLocation;
  DrOpResultType(kind, record, &type, &location);
  if (type == DR_UNKNOWN_TYPE) {
    *status = DR_STS_UNKNOWN_OPERATION;
    return nullptr;
  }
  DrDataObject* result = this;
  // In place only when type and location stay, the operation allows it, and nobody else holds or
  // caches this object, whose values would otherwise change under them.
  const bool inPlace = type == dataType && location == dataLocation && DrOpInPlaceAllowed(kind, record) &&
                       refCount == 0 && !DrIsCachedDataObject(this);
  if (!inPlace) {
    result = DrNewResultObject(this, kind, record, status);
    if (!result) {
      if (*status == 0) *status = DR_STS_NO_OBJECT;
      return nullptr;
    }
  }
  int st = runBody(kind, result, record, operandCount, operands);
  // Recorded only after the body succeeded, so a failed operation leaves no entry.
  if (st == 0) st = result->AddRecord(DR_REC_OPERATION, kind, DrOpRecordSize(kind), record);
  if (st == 0) st = result->SetTypeAndLocation(result->dataType, result->dataLocation);
  if (st != 0) {
    // A new object is deleted on failure, but this object belongs to the caller. On success the
    // caller has to compare the returned pointer with the object to know whether a new one was
    // made.
    if (result != this) delete result;
    *status = st;
    return nullptr;
  }
  return result;
}

DrDataObject* DrNewResultObject(DrDataObject* source, int kind, const void* record, int* status) {
  int type = source->dataType, location = source->dataLocation;
  DrOpResultType(kind, record, &type, &location);
  // Returns without setting *status; ApplyOperation then turns a null result with status 0 into
  // DR_STS_NO_OBJECT.
  if (location >= 13 || location < 0) return nullptr;
  const int wantKind = location == 0 ? FEM_LIST_NODE : FEM_LIST_ELEM;
  std::unique_ptr<FEMEntityList> made;
  const FEMEntityList* data = source->dataList;
  // A result that moves between nodes and elements needs a data list of the other kind. The
  // temporary may die on return, since the constructor copies the list.
  if (!data || data->kind != wantKind) {
    made.reset(FEMEntityListNewOfKind(wantKind));
    if (!made) {
      *status = DR_STS_NO_MEMORY;
      return nullptr;
    }
    (void)made->CopyOrFill(source->dataList);
    data = made.get();
  }
  DrDataObject* out = nullptr;
  switch (location) {
    case 0:
      out = new DrNodalObject(type, source, source->entityList, source->averageList, data, source->hasConj,
                              source->listDataCount);
      break;
    case 2:
      out = new DrENodalObject(type, source, source->entityList, source->averageList, data, source->hasConj,
                               source->listDataCount);
      break;
    case 3:
      out = new DrCentroidObject(type, source, source->entityList, source->averageList, data, source->hasConj,
                                 source->listDataCount);
      break;
    case 1: {
      const int oldComp = std::max(source->dataNcomp, 1);
      // The number of value groups is kept and only the components change: 48 values of a
      // 6-component operand are 8 groups, so a scalar result gets 8 values. The lower limit of 1
      // avoids a division by zero.
      const int count = source->valueCount / oldComp * DrGetComponentCount(type);
      auto* e = new DrElementObject(type, source, source->entityList, source->averageList, data, source->hasConj,
                                    source->listDataCount, count);
      // The offsets have to exist before the source's layout can be copied over them.
      e->BuildOffsets();
      e->CopyLayoutFrom(source);
      out = e;
      break;
    }
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
      const int oldComp = std::max(source->dataNcomp, 1);
      const int count = source->valueCount / oldComp * DrGetComponentCount(type);
      auto* e = new DrPElementObject(type, location, source, source->entityList, source->averageList, data,
                                     source->hasConj, source->listDataCount, count);
      e->BuildOffsets();
      // The layout carries over only between equal locations; otherwise the object keeps the one
      // from BuildOffsets.
      if (source->dataLocation == location) e->CopyLayoutFrom(source);
      out = e;
      break;
    }
    default:
      *status = DR_STS_NO_OBJECT;
      return nullptr;
  }
  return out;
}

void DrDataObject::Dump(std::FILE* out) {
  char location[16] = {}, type[16] = {};
  DrDataLocationName(dataLocation, 0, location);
  DrDataTypeName(dataType, 0, type);
  std::fprintf(out, " DrDataObjectDump: dataLocation=%s, dataType=%s\n", location, type);
  DrDataDescriptor::Dump(out);
  std::fputs("   entityList:\n", out);
  if (entityList)
    entityList->Dump(out);
  else
    std::fputs("     NULL\n", out);
  std::fputs("   dataList:\n", out);
  if (dataList)
    dataList->Dump(out);
  else
    std::fputs("     NULL\n", out);
  std::fputs("   averageList:\n", out);
  if (averageList)
    averageList->Dump(out);
  else
    std::fputs("     NULL\n", out);
  std::fprintf(out, "  entityCount=%d, dataEntCount=%d, dataNcomp=%d, listDataCount=%d\n", entityCount, dataEntCount,
               dataNcomp, listDataCount);
}

int DrDataObject::ApplyDerive(int deriveType, const DrCoordSpec& spec, DrDataObject* operand) {
  BuildOffsets();
  const int m = operand->dataNcomp;
  int n = 0;
  DrDeriveFn routine = nullptr;
  DrGetDeriveCallback(deriveType, m, &n, &routine);
  // Operand and result must hold the same number of value groups: deriving 1 value from 6
  // components, an operand of 48 values needs a result of 8.
  if (!routine || dataNcomp != n || dataNcomp == 0 || m * (valueCount / dataNcomp) != operand->valueCount)
    return DR_STS_DERIVATION_COUNT_MISMATCH;
  int status = 0;
  // An operand that others hold is transformed in a copy: its own values
  // stay in the system they were read in.
  std::unique_ptr<DrDataObject> copy;
  if (DrDeriveNeedsCoordSystem(deriveType)) {
    if (operand != this && (operand->refCount > 0 || DrIsCachedDataObject(operand))) {
      copy.reset(operand->Clone(1));
      if (!copy) return DR_STS_NO_MEMORY;
      operand = copy.get();
    }
    status = operand->Transform(spec);
  }
  // Deriving as is on the object itself changes no value, so any transformation above was the
  // whole work.
  if (deriveType == DR_DERIVE_ASIS && operand == this) return status;
  if (!coordSystems.empty() && !operand->coordSystems.empty() && n > 1)
    std::copy(operand->coordSystems.begin(),
              operand->coordSystems.begin() + std::min(operand->coordSystems.size(), coordSystems.size()),
              coordSystems.begin());
  // The room of each entity in this object's layout, before entities
  // without values are dropped.
  std::vector<int> room(static_cast<size_t>(dataEntCount));
  // Measured before the loop, because GetEntityValueCount works from distances between offsets,
  // which the loop changes.
  for (int i = 0; i < dataEntCount; ++i) room[static_cast<size_t>(i)] = GetEntityValueCount(i);
  const bool conj = conjValues && operand->conjValues;
  ResetBlocks();
  while (NextBlock()) {
    operand->SelectBlock(currentBlock);
    int dropped = 0;
    for (int i = 0; i < dataEntCount && offsets; ++i) {
      // Read before offsets[i] is changed, since in place both names mean the same array.
      const int from = operand->offsets ? operand->offsets[i] : -1;
      if (from < 0) {
        dropped += room[static_cast<size_t>(i)];
        offsets[i] = -1;
        continue;
      }
      // Moves the entity down over the gaps before it. With one component, offsets {0, 4, 8} and
      // no values at rank 1, the offsets become {0, -1, 4} and the count falls from 12 to 8.
      offsets[i] -= dropped;
      const int groups = room[static_cast<size_t>(i)] / n;
      for (int g = 0; g < groups; ++g)
        routine(operand->values + from + g * m, values + offsets[i] + g * n,
                conj ? operand->conjValues + from + g * m : nullptr, conj ? conjValues + offsets[i] + g * n : nullptr);
    }
    valueCount -= dropped;
    // The smaller count is stored with the block, because loadBlock reads valueCount back from
    // there.
    if (static_cast<size_t>(currentBlock) < blockValueCounts.size())
      blockValueCounts[static_cast<size_t>(currentBlock)] = valueCount;
  }
  // The walk moved the operand's pointers too, so they return to block 0 before others read it.
  operand->SelectBlock(0);
  if (!coordSystems.empty()) UpdateCoordFlags();
  auto* mine = dynamic_cast<DrNodalObject*>(this);
  auto* theirs = dynamic_cast<DrNodalObject*>(operand);
  if (mine && theirs && mine != theirs) mine->nodeOrigins = theirs->nodeOrigins;
  SelectBlock(0);
  return status;
}

int DrDataObject::GetResultInfo(char* const titles[3], int titleLength, int* valueSets, int* typeCode, int* kind,
                                int* positionCode, int* localSystems, int minimum[12], int maximum[12]) {
  BuildOffsets();
  GetTableKind(kind, positionCode);
  *typeCode = dataType + 1;
  *valueSets = dataNcomp > 0 ? valueCount / dataNcomp : 0;
  *localSystems = 0;
  for (const DrCoordSystem* s : coordSystems)
    if (s && s->kind != 0) *localSystems = 1;
  std::fill(minimum, minimum + 12, 0);
  std::fill(maximum, maximum + 12, 0);
  DrMinMaxRecord record;
  DrInitMinMaxRecord(&record);
  // Derivations 13 to 18 (XX, YY, ZZ, XY, YZ, ZX) select the components.
  constexpr int kComponentDerivation = 13;
  for (int c = 0; c < dataNcomp && c < 6; ++c) {
    record.deriveType = kComponentDerivation + c;
    if (const int st = FindExtremes(dataList, &record)) return st;
    // Entity and point numbers are reported from 1, so the 0 preset above marks components the
    // type does not have.
    minimum[c] = record.minEntity + 1;
    maximum[c] = record.maxEntity + 1;
    // Slots 6 to 11 hold the point of each extreme and are filled only for table kind 2.
    if (*kind == 2) {
      minimum[6 + c] = record.minPoint + 1;
      maximum[6 + c] = record.maxPoint + 1;
    }
  }
  const int length = std::max(titleLength, 0);
  std::vector<std::vector<char>> room(3, std::vector<char>(static_cast<size_t>(length) + 1, '\0'));
  char* buffers[3] = {room[0].data(), room[1].data(), room[2].data()};
  int labels = 0;
  if (GetLabelCount(&labels) == 0 && labels > 0) (void)GetLabels(3, length, buffers);
  // Copies length + 1 bytes including the terminating zero, so each title given needs that room.
  // Null titles are skipped, and without labels the titles become empty.
  for (int i = 0; i < 3; ++i)
    if (titles[i]) std::memcpy(titles[i], buffers[i], static_cast<size_t>(length) + 1);
  return 0;
}
