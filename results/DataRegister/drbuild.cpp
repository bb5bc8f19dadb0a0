/*
 * Turns a descriptor, a request made of source and operation records, into a data object with
 * values, and keeps finished objects and named registers for later use. DrGetDataObject looks in
 * the cache first and otherwise calls DrBuildFromDescriptor, which loads the first source or hands
 * a request with a list to DrBuildFromList; the remaining operations then run in
 * DrApplyOperations, which comes back to DrGetDataObject for embedded descriptors. The cache and
 * the register index are function-level statics shared by these functions. A successful
 * DrGetDataObject adds a reference that must be given back through DrReleaseDataObject. Registers
 * are descriptors with a database row, and can be evaluated, dumped or stored as results.
 */
#include "results/DataRegister/drbuild.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "db/fa/lc/dblcquery.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "db/results/vki/dbdataregister.h"
#include "fem/shapefn.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drregutil.h"
#include "results/DataRegister/drsave.h"
#include "results/DataRegister/drsource.h"
#include "results/DataRegister/drsourcelist.h"
#include "results/DataRegister/drtypes.h"
#include "results/util/femindex.h"
#include "results/util/rdmtarget.h"
#include "results/util/rdmutil.h"
#include "results/util/reslayer.h"
#include "utilities/message/message.h"

namespace {

// A list of the given kind with everything selected, owned by the caller; null when it cannot be
// created, so callers have to test it.
std::unique_ptr<FEMEntityList> allOf(int kind) {
  std::unique_ptr<FEMEntityList> list(FEMEntityListNewOfKind(kind));
  if (list) list->SetAll();
  return list;
}

}  // namespace

// ---- building ------------------------------------------------------------------------------

DrDataObject* DrBuildDataObject(int loadCaseId, int resultCaseId, int primaryId, int secondaryId, int layerId,
                                const FEMEntityList* entityList, const FEMEntityList* averageList, int* status) {
  char loadCase[84] = {}, resultCase[84] = {}, primary[84] = {}, secondary[84] = {}, layer[101] = {};
  if ((*status = DbGetLoadCaseTitle(loadCaseId, loadCase)) != 0) return nullptr;
  if ((*status = DrGetSubcaseTitle(loadCaseId, resultCaseId, resultCase)) != 0) return nullptr;
  if ((*status = DrGetResultLabels(primaryId, secondaryId, primary, secondary)) != 0) return nullptr;
  if ((*status = ResUtlGetLayerLabel(layerId, layer)) != 0) return nullptr;
  // A result case of an attached results file gets its direct-results source.
  std::unique_ptr<DrDbDataSource> source(DrCreateDbDataSource(loadCase, resultCase, primary, secondary, layer, status));
  if (!source || *status != 0) return nullptr;
  std::unique_ptr<FEMEntityList> all;
  // Without an entity list the request covers all nodes (location 0) or all elements, and a given
  // averaging list is dropped.
  if (!entityList) {
    all = allOf(source->dataLocation == 0 ? FEM_LIST_NODE : FEM_LIST_ELEM);
    if (!all) {
      *status = DR_STS_NO_MEMORY;
      return nullptr;
    }
    // Only borrowed: all keeps the list alive until the load below has returned.
    entityList = all.get();
    averageList = nullptr;
  }
  return DrLoadDataObject(entityList, averageList, source.get(), status);
}

// Finds the n-th data-source record, counting from 0 and passing over other record types. The
// caller owns the result; null means there is no such record or it cannot be read.
DrDataSource* DrDescCreateSource(const DrDataDescriptor& descriptor, int n) {
  int st = 0;
  const DrDbDescriptor* d = descriptor.record(&st);
  const DrDescRecord* table = d ? descriptor.DrDescRecAddrRead(&st) : nullptr;
  if (!table) return nullptr;
  for (int i = 0, seen = 0; i < d->recordCount; ++i) {
    // The counter moves only on source records, because the first test ends the condition for
    // others. With operation, source, source and n = 1, record 1 raises seen to 1 and record 2 is
    // taken.
    if (table[i].recordType != DR_REC_SOURCE || seen++ != n) continue;
    const void* body = descriptor.GetRecordBody(i, &st);
    return body ? CreateDrDataSource(table[i].kind, table[i].length, static_cast<const uint8_t*>(body)) : nullptr;
  }
  return nullptr;
}

// Unlike DrDescCreateSource, embedded descriptors count as sources here too. With the records
// source, descriptor, source, n = 1 gives the descriptor here but the last source there.
DrDataSource* DrDataDescriptor::CreateSource(int n) const {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  const DrDescRecord* table = d ? DrDescRecAddrRead(&st) : nullptr;
  if (!table || n < 0) return nullptr;
  for (int i = 0, seen = 0; i < d->recordCount; ++i) {
    const int type = table[i].recordType;
    if ((type != DR_REC_SOURCE && type != DR_REC_DESCRIPTOR) || seen++ != n) continue;
    if (type == DR_REC_DESCRIPTOR) {
      std::unique_ptr<DrDataDescriptor> view(GetDescriptor(i));
      return view ? new DrObjectDataSource(*view) : nullptr;
    }
    const void* body = GetRecordBody(i, &st);
    return body ? CreateDrDataSource(table[i].kind, table[i].length, static_cast<const uint8_t*>(body)) : nullptr;
  }
  return nullptr;
}

namespace {

// The sources of a list build: entry 0 the request's first source, then the
// list descriptor's members in record order: its data sources, and the
// registers embedded in it, each a source over a copy of the register's own
// request (kept in `registers` at the same entry).
struct DrListSources {
  std::unique_ptr<DrDataSourceList> holder;
  std::vector<std::unique_ptr<DrDataDescriptor>> registers;
};

// A null holder in the result tells the caller that the list is empty or a member could not be
// made; status is then DR_STS_NO_OBJECT.
DrListSources DrMakeListSources(const DrDataDescriptor& descriptor, int* status) {
  DrListSources out;
  std::unique_ptr<DrDataDescriptor> list(descriptor.GetListDescriptor());
  int st = 0;
  const DrDbDescriptor* ld = list ? list->record(&st) : nullptr;
  const int members = ld ? ld->sourceCount + ld->descCount : 0;
  if (members < 1) {
    *status = DR_STS_NO_OBJECT;
    return out;
  }
  const int records = ld->recordCount;
  // One entry more than the members, because entry 0 belongs to the request itself.
  out.holder = std::make_unique<DrDataSourceList>(members + 1);
  out.registers.resize(static_cast<size_t>(members) + 1);
  out.holder->sources[0] = DrDescCreateSource(descriptor, 0);
  int next = 1, sourceIndex = 0;
  for (int i = 0; i < records && next <= members; ++i) {
    const int type = list->GetRecordType(i, &st);
    if (type == DR_REC_SOURCE) {
      // DrDescCreateSource counts source records only, so it needs its own index beside the record
      // number. For source, register, source the entries are 1, 2 and 3 while sourceIndex takes 0
      // and 1.
      out.holder->sources[static_cast<size_t>(next++)] = DrDescCreateSource(*list, sourceIndex++);
    } else if (type == DR_REC_DESCRIPTOR) {
      std::unique_ptr<DrDataDescriptor> reg(list->GetDescriptor(i));
      if (!reg) break;
      out.holder->sources[static_cast<size_t>(next)] = new DrObjectDataSource(*reg);
      // Stored before next moves on, so the register sits at the same entry as its source.
      out.registers[static_cast<size_t>(next++)] = std::move(reg);
    }
  }
  // One missing member fails the whole list, since the combining steps read the entries without
  // testing them here again.
  for (DrDataSource* s : out.holder->sources)
    if (!s) {
      *status = DR_STS_NO_OBJECT;
      out.holder.reset();
      return out;
    }
  return out;
}

// The first data-source record of d takes the source's kind and key.
int blReplaceFirstSource(DrDataDescriptor& d, const DrDataSource& source) {
  if (const int st = d.ReplaceSource(0, static_cast<int>(source.block.size()), source.block.data())) return st;
  int st = 0;
  const DrDbDescriptor* r = d.record(&st);
  DrDescRecord* table = r ? d.DrDescRecAddrUpdate(&st) : nullptr;
  for (int i = 0; table && i < r->recordCount; ++i)
    if (table[i].recordType == DR_REC_SOURCE) {
      // The kind is held in the record table and not in the source's block, so replacing the block
      // alone would leave the old kind in place.
      table[i].kind = source.kind;
      break;
    }
  return st;
}

// One source per member: the request without its list, read from the
// member's result; a register member keeps its own request.
std::unique_ptr<DrDataSourceList> DrMakeMemberSources(const DrDataDescriptor& descriptor, const DrListSources& list) {
  const DrDataSourceList& holder = *list.holder;
  auto members = std::make_unique<DrDataSourceList>(holder.count);
  // One working copy serves the whole loop; its first source is overwritten for each member that
  // is not a register.
  DrDataDescriptor copy(descriptor, 0, 0);
  for (int i = 0; i < holder.count; ++i) {
    const size_t at = static_cast<size_t>(i);
    // A register already carries its own source and operations, so the request's chain is not put
    // on top of it.
    if (list.registers[at]) {
      members->sources[at] = new DrObjectDataSource(*list.registers[at]);
      continue;
    }
    (void)blReplaceFirstSource(copy, *holder.sources[at]);
    members->sources[at] = new DrObjectDataSource(copy);
  }
  return members;
}

// The request without its list whose coerce records keep only location and
// coordinate system, so that nothing is derived, averaged or extrapolated
// twice.
std::unique_ptr<DrDataDescriptor> blPlainCopy(const DrDataDescriptor& descriptor) {
  auto copy = std::make_unique<DrDataDescriptor>(descriptor, 0, 0);
  int st = 0;
  const DrDbDescriptor* d = copy->record(&st);
  const DrDescRecord* table = d ? copy->DrDescRecAddrRead(&st) : nullptr;
  char* data = table ? copy->DrDescDataAddrUpdate(&st) : nullptr;
  // Without a readable table or data area the copy goes back as it is.
  if (!data) return copy;
  for (int i = 0; i < d->recordCount; ++i) {
    if (table[i].recordType != DR_REC_OPERATION || table[i].kind != DR_OP_COERCE) continue;
    DrOpCoerce c;
    // The record is copied out and back with memcpy, so its place in the character data needs no
    // particular alignment.
    std::memcpy(&c, data + table[i].offset, sizeof c);
    c.deriveType = 54;
    c.avgMethod = 4;
    c.avgDomain = 6;
    c.extrapMethod = 5;
    std::memcpy(data + table[i].offset, &c, sizeof c);
  }
  return copy;
}

}  // namespace

// Combines the members of a list into one object and then runs the rest of the request's chain on
// it. The last record names the list operation; the members are fetched either raw or, on the
// member path, already built with the request's chain.
DrDataObject* DrBuildFromList(const DrDataDescriptor& descriptor, const FEMEntityList* entityList,
                              const FEMEntityList* averageList, int* status) {
  *status = 0;
  const DrDbDescriptor* d = descriptor.record(status);
  if (!d) return nullptr;
  int kind = DR_OP_NONE;
  const void* body = nullptr;
  if (d->recordCount > 0 && (*status = descriptor.GetOperation(d->recordCount - 1, &kind, &body)) != 0) return nullptr;
  // The list is left out of the copy because DrBuildFromDescriptor sends a request with a list
  // back here; passing the original on would never end.
  if (!DrIsListOperation(kind)) {
    const DrDataDescriptor copy(descriptor, 0, 0);
    return DrBuildFromDescriptor(copy, entityList, averageList, status);
  }
  // The weights record is shared by every reader: keep copies.
  std::vector<float> weights;
  std::vector<char> record;
  // The sum has as many weights as its record says, so they are copied by count; the other list
  // operations have a size fixed by their kind.
  if (kind == DR_OP_LIST_SUM) {
    const auto* sum = static_cast<const DrOpListSum*>(body);
    weights.assign(sum->weights, sum->weights + sum->nWeights);
  } else {
    const auto* bytes = static_cast<const char*>(body);
    record.assign(bytes, bytes + DrOpRecordSize(kind));
    // From here on body points into the local copy and no longer into the descriptor.
    body = record.data();
  }
  DrListSources list = DrMakeListSources(descriptor, status);
  if (!list.holder) return nullptr;
  DrDataSourceList* holder = list.holder.get();
  // Pairs a member's source with its register. RecordHistorySources gets the pairs at the end,
  // when holder may have been reordered.
  std::vector<std::pair<const DrDataSource*, const DrDataDescriptor*>> registerOf;
  for (size_t i = 0; i < list.registers.size(); ++i)
    if (list.registers[i]) registerOf.emplace_back(holder->sources[i], list.registers[i].get());
  // Values are fetched for the averaging list when there is one, as it takes precedence over the
  // requested entities.
  const FEMEntityList* request = averageList ? averageList : entityList;
  std::unique_ptr<FEMEntityList> all;
  // Reached only when both lists are null, so the made list also becomes the entity list of the
  // result.
  if (!request) {
    all = allOf(holder->sources[0]->dataLocation == 0 ? FEM_LIST_NODE : FEM_LIST_ELEM);
    request = all.get();
    entityList = all.get();
  }
  DrSourceData out;
  std::vector<DrSourceData> blocks;
  bool memberPath = false;
  switch (kind) {
    case DR_OP_LIST_SUM: {
      // One weight per source, the request's own first source included: a list of two members
      // needs three weights.
      if (static_cast<int>(weights.size()) != holder->count) {
        *status = DR_STS_WEIGHT_COUNT;
        return nullptr;
      }
      // On the member path the request's chain has already run on the members, which decides at
      // the end how the remaining operations are applied.
      memberPath = true;
      *status = DrMakeMemberSources(descriptor, list)->GetWeightedSum(request, weights.data(), &out);
      break;
    }
    case DR_OP_LIST_AVERAGE:
      memberPath = true;
      *status = DrMakeMemberSources(descriptor, list)->GetAverage(request, &out);
      break;
    case DR_OP_LIST_MINMAX:
      memberPath = true;
      *status =
          DrMakeMemberSources(descriptor, list)->GetMinMax(request, *static_cast<const DrOpListMinMax*>(body), &out);
      break;
    case DR_OP_LIST_MERGE:
      // Registers deliver finished values: every member is then built with
      // the request's chain before the merge.
      memberPath = !registerOf.empty();
      *status = memberPath ? DrMakeMemberSources(descriptor, list)->GetMerged(request, &out)
                           : holder->GetMerged(request, &out);
      break;
    case DR_OP_LIST_INTERP: {
      const auto* interp = static_cast<const DrOpListInterp*>(body);
      // One character more than the 80 copied, so the name is terminated even when it fills its
      // field.
      char name[81] = {};
      std::memcpy(name, interp->gvName, 80);
      // Interpolation works on members in order of the variable, so they are sorted first; a
      // member without it makes the status the final answer.
      if ((*status = holder->OrderByGlobalVariable(name, 1)) != 0) return nullptr;
      *status = holder->GetInterpolated(request, interp->gvValue, interp->interpMethod, &out);
      // A call that succeeds without a single value is still reported as an error.
      if (*status == 0 && out.count == 0) *status = DR_STS_NO_DATA;
      break;
    }
    case DR_OP_LIST_HISTORY: {
      const auto* history = static_cast<const DrOpListHistory*>(body);
      if (history->sortFlag) {
        char name[81] = {};
        std::memcpy(name, history->gvName, 80);
        if ((*status = holder->OrderByGlobalVariable(name, history->sortFlag)) != 0) return nullptr;
      }
      // Ordering drops the registers (they have no global variables).
      memberPath = !registerOf.empty() && !history->sortFlag;
      *status = memberPath ? DrMakeMemberSources(descriptor, list)->GetHistory(request, &blocks)
                           : holder->GetHistory(request, &blocks);
      if (*status == 0) {
        // The first block becomes the data of the object itself; the others are attached to it
        // further down.
        out = std::move(blocks[0]);
        if (out.count == 0) *status = DR_STS_NO_DATA;
      }
      break;
    }
    default:
      *status = DR_STS_UNKNOWN_OPERATION;
      return nullptr;
  }
  if (*status != 0) return nullptr;
  // Common guard for the cases above: the object below is built from out.entities and must have
  // something to hold.
  if (out.count == 0 || !out.entities) {
    *status = DR_STS_NO_DATA;
    return nullptr;
  }
  // A descriptor of its own for the combined object: the first source, followed by the list
  // operation or, for a sum, by its weights.
  DrDataDescriptor own(0, out.dataType, out.location);
  const DrDataSource* first = holder->sources[0];
  (void)own.AddSource(first->kind, static_cast<int>(first->block.size()), first->block.data());
  if (kind == DR_OP_LIST_SUM) {
    // The size is given in bytes: 3 weights take 12.
    const int n = static_cast<int>(weights.size());
    (void)own.AddRecord(DR_REC_WEIGHTS, n, n * 4, weights.data());
  } else {
    (void)own.AddRecord(DR_REC_OPERATION, kind, DrOpRecordSize(kind), body);
  }
  // Conjugate values, coordinate systems and patterns are optional and go in as null when their
  // arrays are empty.
  DrDataObject* combined = DrNewDataObject(out.location, out.dataType, out.conjValues.empty() ? 0 : 1, &own, entityList,
                                           averageList, out.entities.get(), out.valueCount, out.values.data(),
                                           out.conjValues.empty() ? nullptr : out.conjValues.data(),
                                           out.systems.empty() ? nullptr : out.systems.data(), out.offsets.data(),
                                           out.patterns.empty() ? nullptr : out.patterns.data());
  if (!combined) {
    *status = DR_STS_NO_OBJECT;
    return nullptr;
  }
  if (blocks.size() > 1) {
    // Counts the block already held by the object as well: with 3 blocks n is 3 while the arrays
    // below get 2 entries.
    const int n = static_cast<int>(blocks.size());
    std::vector<int> counts;
    std::vector<std::vector<int>> offs;
    std::vector<std::vector<float>> vals, conj;
    for (size_t b = 1; b < blocks.size(); ++b) {
      counts.push_back(blocks[b].valueCount);
      offs.push_back(std::move(blocks[b].offsets));
      vals.push_back(std::move(blocks[b].values));
      conj.push_back(std::move(blocks[b].conjValues));
    }
    combined->AttachHistory(n, std::move(counts), std::move(offs), std::move(vals), std::move(conj));
  }
  // The combined object keeps its members as its list.
  if ((*status = combined->RecordHistorySources(*holder, registerOf)) != 0) {
    // Nobody else knows the object yet, so it is discarded here.
    DrDiscardDataObject(combined);
    return nullptr;
  }
  if (memberPath) {
    // The members already went through the full chain, so the second pass runs with the reduced
    // coerce records; otherwise the same derivation or averaging would be done on finished values.
    std::unique_ptr<DrDataDescriptor> plain = blPlainCopy(descriptor);
    return DrApplyOperations(*plain, entityList, averageList, combined, status);
  }
  // Raw members were combined, so the request's full chain is still to be applied;
  // DrApplyOperations passes over the list operation itself.
  return DrApplyOperations(descriptor, entityList, averageList, combined, status);
}

// Builds a new object without looking in the cache for the request itself. A request with a list
// is handed over before a source is created.
DrDataObject* DrBuildFromDescriptor(const DrDataDescriptor& descriptor, const FEMEntityList* entityList,
                                    const FEMEntityList* averageList, int* status) {
  *status = 0;
  const DrDbDescriptor* d = descriptor.record(status);
  if (!d) return nullptr;
  if (d->listCount != 0) return DrBuildFromList(descriptor, entityList, averageList, status);
  std::unique_ptr<DrDataSource> source(descriptor.CreateSource(0));
  if (!source) {
    *status = DR_STS_NO_OBJECT;
    return nullptr;
  }
  // An embedded descriptor in first place supplies every operand itself.
  if (source->kind == 6) return DrApplyOperations(descriptor, entityList, averageList, nullptr, status);
  DrDataObject* first = DrLoadDataObject(entityList, averageList, source.get(), status);
  if (!first) return nullptr;
  // From here first belongs to DrApplyOperations, which returns it, uses it up or discards it on
  // failure.
  return DrApplyOperations(descriptor, entityList, averageList, first, status);
}

// Works through the records as a stack machine: operands are pushed, and an operation replaces the
// topmost ones by its result. With first A, then a descriptor B and an operation on two operands,
// the stack goes A, then A B, then the result. It takes over first, and returns null with the
// status set when a step fails.
DrDataObject* DrApplyOperations(const DrDataDescriptor& descriptor, const FEMEntityList* entityList,
                                const FEMEntityList* averageList, DrDataObject* first, int* status) {
  *status = 0;
  std::vector<DrDataObject*> stack;
  if (first) stack.push_back(first);
  DrDataObject* last = first;
  int st = 0;
  const DrDbDescriptor* d = descriptor.record(&st);
  const int count = d ? d->recordCount : 0;
  if (!d) *status = st;
  for (int i = 0; i < count && *status == 0; ++i) {
    const int type = descriptor.GetRecordType(i, &st);
    if (type == DR_REC_DESCRIPTOR) {
      std::unique_ptr<DrDataDescriptor> view(descriptor.GetDescriptor(i));
      if (!view) {
        *status = DR_STS_NO_OBJECT;
        break;
      }
      // Goes through the cache and so may come back to this function for the embedded request.
      DrDataObject* o = DrGetDataObject(entityList, averageList, *view, status);
      if (*status != 0) {
        // The object is not on the stack yet, so the cleanup at the end would miss it.
        if (o) DrReleaseDataObject(o);
        break;
      }
      stack.push_back(o);
      last = o;
      continue;
    }
    // Source records are passed over: their data came in as first.
    if (type != DR_REC_OPERATION) continue;
    int kind = DR_OP_NONE;
    const void* body = nullptr;
    if ((*status = descriptor.GetOperation(i, &kind, &body)) != 0) break;
    // DrBuildFromList has carried this one out before calling.
    if (DrIsListOperation(kind)) continue;
    const int n = DrOpOperandCount(kind, body);
    // Must be tested before the operand address is computed, since too few entries would place it
    // before the start of the stack.
    if (static_cast<int>(stack.size()) < n || n < 1) {
      *status = DR_STS_NO_LOCATION_PAIR;
      break;
    }
    // Points into the vector's own storage, oldest operand first, and stays valid only until the
    // stack is changed.
    DrDataObject** operands = stack.data() + stack.size() - static_cast<size_t>(n);
    // Without conjugate values there is nothing to do, so the operand stays on the stack
    // unchanged.
    if (kind == DR_OP_COMPLEX && !operands[0]->hasConj) continue;
    DrDataObject* result = operands[0]->ApplyOperation(kind, body, n, operands, status);
    // The operands are still on the stack and are discarded by the cleanup below.
    if (!result) break;
    for (int k = 0; k < n; ++k) {
      DrDataObject* o = stack.back();
      stack.pop_back();
      // An operation may return one of its operands as the result; that one must survive and is
      // pushed again.
      if (o != result) DrDiscardDataObject(o);
    }
    stack.push_back(result);
    last = result;
  }
  // Reached on failure as well, because the loop is left by break and not by return.
  DrEndRequest();
  if (*status != 0) {
    for (DrDataObject* o : stack) DrDiscardDataObject(o);
    return nullptr;
  }
  // Operands that no operation used up are discarded; only the latest object goes to the caller.
  for (DrDataObject* o : stack)
    if (o != last) DrDiscardDataObject(o);
  return last;
}

// ---- the cache -----------------------------------------------------------------------------

namespace {

// Orders by what the requests contain and not by address, so a descriptor built anew finds the
// object made earlier for an equal request.
struct ByRequest {
  bool operator()(const DrDataDescriptor* a, const DrDataDescriptor* b) const { return b->Compare(*a) > 0; }
};

struct Containers {
  // The key is the object itself seen as its descriptor, so an entry must be erased before its
  // object is deleted.
  std::map<const DrDataDescriptor*, DrDataObject*, ByRequest> byKey;
  DrDataObject* last = nullptr;
};
// Empty until DrContainersCreate has run; insertCached and removeCached use it without a test.
std::unique_ptr<Containers>& containers() {
  static std::unique_ptr<Containers> c;
  return c;
}

void insertCached(DrDataObject* o) {
  Containers& c = *containers();
  c.byKey[o] = o;
  c.last = o;
  DrMarkCachedDataObject(o, 1);
}

// Searches by object pointer and not by request, so that a newer object with an equal request
// stays in the cache.
void removeCached(DrDataObject* o) {
  Containers& c = *containers();
  for (auto it = c.byKey.begin(); it != c.byKey.end(); ++it)
    if (it->second == o) {
      c.byKey.erase(it);
      break;
    }
  if (c.last == o) c.last = nullptr;
  DrMarkCachedDataObject(o, 0);
}

}  // namespace

// Enlarges this object in place: a donor is built for the combined entities and its arrays are
// taken over. Until the donor exists nothing here has changed, so an early failure leaves the
// object as it was.
int DrDataObject::ExtendToList(const FEMEntityList* list) {
  DrDataObject* o = this;
  // Combined in a duplicate, because the object's own list must stay intact if the build fails.
  std::unique_ptr<FEMEntityList> both(FEMEntityListDuplicate(o->entityList));
  if (!both) return DR_STS_NO_MEMORY;
  if (int st = both->Combine(1, list)) return st;
  int st = 0;
  std::unique_ptr<DrDataObject> donor(DrBuildFromDescriptor(*o, both.get(), o->averageList, &st));
  if (!donor) return st;
  o->TakeArrays(donor.get());
  // The donor is destroyed at the end of the function, so it first lets go of the arrays this
  // object now uses.
  donor->TakeArrays(nullptr);
  // The list is refilled and not replaced, which keeps the pointer to it unchanged.
  o->entityList->Clear();
  o->entityList->CopyFrom(donor->entityList);
  o->entityCount = donor->entityCount;
  if (o->dataList && donor->dataList) {
    o->dataList->Clear();
    o->dataList->CopyFrom(donor->dataList);
    (void)o->dataList->BuildPositionMap();
  }
  o->dataEntCount = donor->dataEntCount;
  // The counts must follow the arrays just taken over, or later loops would run with the old
  // sizes.
  o->valueCount = donor->valueCount;
  o->offsetsBuilt = 1;
  return 0;
}

// Can be called repeatedly; existing containers are kept.
void DrContainersCreate() {
  if (!containers()) containers() = std::make_unique<Containers>();
}

// Only forgets the objects: they lose their cached mark but are not deleted here. The marks are
// cleared first, while the map can still be walked.
void DrContainersReset() {
  DrContainersCreate();
  for (const auto& [key, o] : containers()->byKey) DrMarkCachedDataObject(o, 0);
  containers()->byKey.clear();
  containers()->last = nullptr;
}

int DrCachedObjectCount() { return containers() ? static_cast<int>(containers()->byKey.size()) : 0; }

// Looks for an object with an equal request. It is used as it stands if it covers the entities,
// extended if nobody holds it, and otherwise replaced by a new build. On success the caller holds
// one reference and has to release it.
DrDataObject* DrGetDataObject(const FEMEntityList* entityList, const FEMEntityList* averageList,
                              const DrDataDescriptor& descriptor, int* status) {
  (void)DrInitContainers();
  DrContainersCreate();
  *status = 0;
  Containers& c = *containers();
  auto found = c.byKey.find(&descriptor);
  DrDataObject* o = found == c.byKey.end() ? nullptr : found->second;
  // An object built with an averaging list is not reused this way, since its values depend on that
  // list.
  const bool reuse = o && !o->averageList && o->entityList && entityList && o->entityList->Contains(entityList);
  if (o && !reuse) {
    const bool sameAverage =
        (!o->averageList && !averageList) || (o->averageList && averageList && o->averageList->IsEqual(averageList));
    // Extending exchanges the arrays, so it is allowed only when no holder could still be reading
    // the old ones.
    if (sameAverage && o->refCount == 0 && entityList) {
      *status = o->ExtendToList(entityList);
    } else {
      o = nullptr;
    }
  }
  if (!o) {
    o = DrBuildFromDescriptor(descriptor, entityList, averageList, status);
    if (!o) return nullptr;
    // The old entry goes first, because assigning through an equal key would keep the old object
    // as the map's key. That object keeps its cached mark, so the release by its last holder still
    // deletes it.
    if (found != c.byKey.end()) c.byKey.erase(found);
    insertCached(o);
  }
  // After a failed extension the object is returned without a reference and with the status set;
  // releasing it then removes it from the cache and deletes it.
  if (*status == 0) ++o->refCount;
  return o;
}

// Deletes a cached object once its last reference goes: a count of 2 drops to 1 and the object
// stays. An object that is not cached is left alone, which is where DrDiscardDataObject differs.
void DrReleaseDataObject(DrDataObject* o) {
  if (!o) return;
  if (o->refCount > 0 && --o->refCount > 0) return;
  if (!DrIsCachedDataObject(o)) return;
  removeCached(o);
  delete o;
}

// For objects that may or may not be cached: a cached one takes the normal release, another is
// deleted here as soon as nobody refers to it.
void DrDiscardDataObject(DrDataObject* o) {
  if (!o) return;
  if (DrIsCachedDataObject(o)) return DrReleaseDataObject(o);
  if (o->refCount > 0) --o->refCount;
  if (o->refCount == 0) delete o;
}

int DrDumpDataObjects(const char* fileName, const char* mode) {
  std::FILE* out = nullptr;
  if (RDMUtlOpenOutput(mode, fileName, &out) != 0 || !out) {
    (void)MsgToFormC(DR_STS_PATTERN_DUMP_OUTPUT, 4, 4000000, nullptr, nullptr, 0, nullptr);
    return DR_STS_PATTERN_DUMP_OUTPUT;
  }
  DrContainersCreate();
  // The qualified call writes the descriptor part, the request, and not the values.
  for (const auto& [key, o] : containers()->byKey) o->DrDataDescriptor::Dump(out);
  RDMUtlCloseOutput(out);
  return 0;
}

// ---- the register ------------------------------------------------------------------------

namespace {

using RegKey = std::tuple<int, int, int>;
// Created on first use, so unlike containers() the holder can be used without a separate create
// step. The map owns the registers.
std::unique_ptr<std::map<RegKey, std::unique_ptr<DrDataRegister>>>& registers() {
  static std::unique_ptr<std::map<RegKey, std::unique_ptr<DrDataRegister>>> r;
  if (!r) r = std::make_unique<std::map<RegKey, std::unique_ptr<DrDataRegister>>>();
  return r;
}

// The row holds the register's key and the page and offset of its stored descriptor, so it must be
// written again whenever that reference changes.
DbDataRegisterRecord rowOf(const DrDataRegister& reg) {
  return DbDataRegisterRecord{reg.registerId, reg.dataType, reg.dataLocation, reg.ref().page, reg.ref().offset};
}

// Fits the page and offset passed by the database layer to the record key that the delete function
// takes.
void deleteStored(int page, int offset) {
  RecordKey ref{page, offset};
  DrDataDescriptorDeleteStored(&ref);
}

}  // namespace

void DrRegisterDbHooks() { DbSetStoredDescriptorDeleter(deleteStored); }

// For a new register: the base class is constructed first, so its reference is already there for
// the row written below.
DrDataRegister::DrDataRegister(int id, int type, int location) : DrDataDescriptor(1, type, location) {
  registerId = id;
  dataType = type;
  dataLocation = location;
  const DbDataRegisterRecord row = rowOf(*this);
  (void)DbCreateDataRegister(&row);
}

// For a register whose row exists: attaches to the stored descriptor and writes nothing to the
// database.
DrDataRegister::DrDataRegister(int id, int type, int location, RecordKey ref) : DrDataDescriptor(0, ref) {
  registerId = id;
  dataType = type;
  dataLocation = location;
}

// Detaches the register from a stored descriptor that others share, so that a change does not
// reach them. The register then points to a new descriptor with only type and location; the old
// contents are not carried over.
int DrDataRegister::PrepareForUpdate() {
  int st = 0;
  // A descriptor with a single user can be changed where it is; an error while reading the count
  // is returned as it is.
  if (GetRefCount(ref(), &st) <= 1 || st != 0) return st;
  DrDataDescriptor fresh(1, dataType, dataLocation);
  RecordKey copy = fresh.ref();
  // The new record gets its reference before the old one is dropped and the register is switched
  // over.
  fresh.AddRef(copy);
  DropRef(ref());
  *refPtr() = copy;
  const DbDataRegisterRecord row = rowOf(*this);
  return DbModifyDataRegister(&row);
}

// Switches the register to another stored descriptor and updates its row; reference counts are not
// touched here.
int DrDataRegister::SetRecord(RecordKey ref) {
  *refPtr() = ref;
  const DbDataRegisterRecord row = rowOf(*this);
  return DbModifyDataRegister(&row);
}

// Looks in memory first and then in the database, adding what it finds there to the index. The
// pointer belongs to the index and is valid until the register is removed or the index is reset.
DrDataRegister* DrFindRegister(int id, int type, int location, int* status) {
  *status = 0;
  (void)DrInitContainers();
  auto& index = *registers();
  const RegKey key{id, type, location};
  auto found = index.find(key);
  if (found != index.end()) return found->second.get();
  // The page is preset to -1, so a call that succeeds without filling it in also counts as not
  // found.
  DbDataRegisterRecord row{id, type, location, -1, -1};
  if (DbGetDataRegister(&row) != 0 || row.pageId == -1) {
    *status = DR_STS_NO_REGISTER;
    return nullptr;
  }
  auto reg = std::make_unique<DrDataRegister>(id, type, location, RecordKey{row.pageId, row.pageOffset});
  DrDataRegister* raw = reg.get();
  index.emplace(key, std::move(reg));
  return raw;
}

DrDataRegister* DrFindOrCreateRegister(int id, int type, int location, int* status) {
  DrDataRegister* reg = DrFindRegister(id, type, location, status);
  if (reg) {
    DbDataRegisterRecord row{id, type, location, -1, -1};
    // The object in memory may have outlived its data, so both the descriptor and the database row
    // are checked before it is handed out.
    if (reg->Validate() == 0 && DbGetDataRegister(&row) == 0) return reg;
    DrRemoveRegister(reg);
  }
  *status = 0;
  // The search above leaves DR_STS_NO_REGISTER for a new register, which is why the status was
  // cleared just before.
  auto made = std::make_unique<DrDataRegister>(id, type, location);
  int st = 0;
  // A constructor returns no status, so reading the record shows whether the descriptor was made.
  if (!made->record(&st)) {
    *status = 4600303;
    return nullptr;
  }
  DrDataRegister* raw = made.get();
  (*registers())[RegKey{id, type, location}] = std::move(made);
  return raw;
}

DrDataRegister* DrFindRegisterByNames(int id, const char* typeName, const char* locationName, int* status) {
  const int type = DrGetDataType(typeName, status);
  if (*status) return nullptr;
  const int location = DrGetDataLocation(locationName, status);
  if (*status) return nullptr;
  return DrFindRegister(id, type, location, status);
}

DrDataRegister* DrFindOrCreateRegisterByNames(int id, const char* typeName, const char* locationName, int* status) {
  const int type = DrGetDataType(typeName, status);
  if (*status) return nullptr;
  const int location = DrGetDataLocation(locationName, status);
  if (*status) return nullptr;
  return DrFindOrCreateRegister(id, type, location, status);
}

DrDataRegister* DrFindRegisterByLocName(int id, int dataType, const char* locationName, int* status) {
  const int location = DrGetDataLocation(locationName, status);
  if (*status) return nullptr;
  return DrFindRegister(id, dataType, location, status);
}

DrDataRegister* DrFindOrCreateRegisterByLocName(int id, int dataType, const char* locationName, int* status) {
  const int location = DrGetDataLocation(locationName, status);
  if (*status) return nullptr;
  return DrFindOrCreateRegister(id, dataType, location, status);
}

// Stops when status is already set on entry and leaves it unchanged, so callers must initialise it
// to 0.
DrDataRegister* DrFindOrCreateRegisterByTypeName(int id, const char* typeName, int dataLocation, int* status) {
  if (*status != 0) return nullptr;
  const int type = DrGetDataType(typeName, status);
  if (*status) return nullptr;
  return DrFindOrCreateRegister(id, type, dataLocation, status);
}

void DrRemoveRegister(DrDataRegister* reg) {
  if (!reg) return;
  auto& index = *registers();
  auto found = index.find(RegKey{reg->registerId, reg->dataType, reg->dataLocation});
  // Acts only if the index holds this very object; another one under the same key is left alone.
  if (found == index.end() || found->second.get() != reg) return;
  // Taken before the erase, which destroys the register.
  const DbDataRegisterRecord row = rowOf(*reg);
  (void)DbDeleteDataRegister(&row);
  index.erase(found);
}

// One above the largest id in the index for this type and location: 0, 1 and 5 give 6, so gaps are
// not filled. The result is 0 when there is none or a name is unknown. Registers that exist only
// in the database are not counted.
int DrNextRegisterId(const char* typeName, const char* locationName) {
  int st = 0;
  const int type = DrGetDataType(typeName, &st);
  if (st) return 0;
  const int location = DrGetDataLocation(locationName, &st);
  if (st) return 0;
  int largest = -1;
  for (const auto& [key, reg] : *registers())
    if (std::get<1>(key) == type && std::get<2>(key) == location) largest = std::max(largest, std::get<0>(key));
  return largest < 0 ? 0 : largest + 1;
}

// Destroys the register objects, so pointers from earlier searches become invalid.
void DrRegistersReset() { registers()->clear(); }

int DrDumpRegisters(const char* fileName, const char* mode) {
  std::FILE* out = nullptr;
  if (RDMUtlOpenOutput(mode, fileName, &out) != 0 || !out) {
    (void)MsgToFormC(DR_STS_PATTERN_DUMP_OUTPUT, 4, 4000000, nullptr, nullptr, 0, nullptr);
    return DR_STS_PATTERN_DUMP_OUTPUT;
  }
  for (const auto& [key, reg] : *registers()) {
    char type[16] = {}, location[16] = {};
    DrDataTypeName(reg->dataType, 0, type);
    DrDataLocationName(reg->dataLocation, 0, location);
    std::printf(" Register Id= %3d, Data Type= %8s, Data Location = %8s\n", reg->registerId, type, location);
    reg->Dump(out);
  }
  RDMUtlCloseOutput(out);
  return 0;
}

// Evaluates the register and stores the values as a result: the names are resolved to ids, the
// entities chosen, the object built, and then layer and result types created as needed before
// saving.
int DrDataRegister::StoreAsResult(const char* loadCase, const char* resultCase, const char* layer, const char* primary,
                                  const char* secondary, int targetCount, const char* const* targetNames) {
  int type = 0, location = 0;
  if (int st = GetTypeAndLocation(&type, &location)) return st;
  int loadCaseId = 0, subCase = 0, resultCaseId = 0;
  if (int st = DbGetLoadCaseId(loadCase, &loadCaseId)) return st;
  if (int st = DrGetResultCaseId(loadCase, resultCase, &subCase)) return st;
  if (int st = DbGetResultCaseId(loadCaseId, subCase, &resultCaseId)) return st;
  // Comes before the entity lists and the save, which takes node and element ids from this index.
  if (int st = FEMIndexValidate()) return st;
  std::unique_ptr<FEMEntityList> list;
  if (targetCount > 0 && targetNames) {
    std::vector<int> codes;
    if (int st = RDMGetTargetTypes(targetCount, targetNames, &codes)) return st;
    std::unique_ptr<rdm::RDMTarget> target;
    if (location == 0)
      target = std::make_unique<rdm::RDMNodeTarget>(0, targetCount, codes.data(), targetNames);
    else
      target = std::make_unique<rdm::RDMElemTarget>(1, targetCount, codes.data(), targetNames);
    // Duplicated because the target and its list end with this block.
    list.reset(FEMEntityListDuplicate(target->List()));
  } else {
    list = allOf(location == 0 ? FEM_LIST_NODE : FEM_LIST_ELEM);
  }
  if (!list) return DR_STS_NO_MEMORY;
  int st = 0;
  DrDataObject* o = DrGetDataObject(list.get(), nullptr, *this, &st);
  if (!o) return st;
  // An object can come back together with an error, and must then still be released.
  if (st != 0) {
    DrReleaseDataObject(o);
    return st;
  }
  // A null or empty layer name stands for the non-layered position.
  const char* layerName = layer && *layer ? layer : "(NON-LAYERED)";
  int layerId = 0;
  if (ResUtlFindLayerId(layerName, &layerId) != 0) {
    int made = 0;
    (void)ResUtlCreateLayerPosition(0, 0, std::strcmp(layerName, "(NON-LAYERED)") == 0 ? "" : layerName, &made);
    st = ResUtlFindLayerId(layerName, &layerId);
    // If the new layer cannot be found by name but creation gave an id, that id is used.
    if (st != 0 && made > 0) {
      layerId = made;
      st = 0;
    }
  }
  if (st == 0) {
    // Two fields of 80 characters, padded with blanks and without terminators: one for the result
    // and one for its conjugate part. Names are cut at 79, so a field ends in at least one blank.
    char p[160], s[160];
    std::memset(p, ' ', sizeof p);
    std::memset(s, ' ', sizeof s);
    std::memcpy(p, primary, std::min<size_t>(std::strlen(primary), 79));
    std::memcpy(s, secondary, std::min<size_t>(std::strlen(secondary), 79));
    std::memcpy(p + 80, p, 80);
    std::memcpy(s + 80, s, 80);
    const int n = o->hasConj ? 2 : 1;
    int dataTypes[2] = {o->dataType + 1, o->dataType + 1}, forms[2] = {1, 0}, units[2] = {0, 0}, ids[2] = {0, 0};
    if (o->hasConj) {
      forms[0] = o->hasConj == 1 ? 3 : 6;
      forms[1] = o->hasConj == 1 ? 4 : 2;
    }
    st = DbFCreateResTypes(n, p, s, dataTypes, forms, "Data Register Derived Result", units, ids);
    // Links the two types, which is needed only when conjugate values exist.
    if (st == 0 && n == 2) st = DbFAssocResTypes(1, &ids[0], &ids[1]);
    // A conjugate id of 0 tells the save that there is only one set of values.
    if (st == 0) st = DrSaveDataObject(o, resultCaseId, layerId, ids[0], n == 2 ? ids[1] : 0);
    // The buffered rows are written now: a store that ends is in the tables.
    if (st == 0) st = DbFlushResultsDataBulk();
  }
  DrReleaseDataObject(o);
  return st;
}

// Evaluates the register for all nodes or elements and writes the values out. Once the output is
// open, errors are carried in st so that the closing call is still reached.
int DrDataRegister::DumpResult(const char* fileName, const char* mode) {
  std::FILE* out = nullptr;
  if (!fileName || RDMUtlOpenOutput(mode, fileName, &out) != 0 || !out) return DR_STS_PATTERN_DUMP_OUTPUT;
  int st = FEMIndexValidate();
  std::unique_ptr<FEMEntityList> list = allOf(dataLocation == 0 ? FEM_LIST_NODE : FEM_LIST_ELEM);
  std::unique_ptr<FEMEntityList> elems = allOf(FEM_LIST_ELEM);
  // A register over a list of result cases is dumped case by case: a
  // memory copy of its request with its list ends in a history operation.
  std::unique_ptr<DrDataDescriptor> history;
  int recordStatus = 0;
  const DrDbDescriptor* d = record(&recordStatus);
  if (st == 0 && d && d->listCount >= 1) {
    history = std::make_unique<DrDataDescriptor>(*this, 0, 1);
    const DrOpListHistory body{};
    st = history->AppendOperation(DR_OP_LIST_HISTORY, sizeof body, &body);
  }
  if (st == 0 && list) {
    const DrDataDescriptor& request = history ? *history : *this;
    // An element register is averaged over all elements; a nodal one gets no averaging list.
    DrDataObject* o = DrGetDataObject(list.get(), dataLocation == 0 ? nullptr : elems.get(), request, &st);
    if (o && st == 0) o->DumpValues(out);
    // Released even when the status is an error, since an object may be returned along with it.
    if (o) DrReleaseDataObject(o);
  }
  RDMUtlCloseOutput(out);
  return st;
}

// ---- saving ------------------------------------------------------------------------------

int DrCoordKindToTableCode(int kind) {
  switch (kind) {
    case 0:
      return 0;
    case 1:
      return 3;
    case 2:
      return 4;
    case 3:
      return 2;
    case 4:
      return 20;
    case 5:
      return 21;
    case 6:
      return 22;
    case 7:
      return 23;
    case 11:
      return 24;
    default:
      return -1;
  }
}

int DrSaveDataObject(DrDataObject* o, int resultCaseId, int layerId, int typeId, int conjTypeId) {
  return o->SaveResults(resultCaseId, layerId, typeId, conjTypeId);
}

// Flattens the object into parallel row arrays and writes them in one call per result type. A
// nodal object gives one row per node, an element object one row per point of the element's
// pattern. An error while collecting returns before result rows are written.
int DrDataObject::SaveResults(int resultCaseId, int layerId, int typeId, int conjTypeId) {
  DrDataObject* o = this;
  // Must come first, because the loop finds an entity's values through the offsets.
  o->BuildOffsets();
  const FEMIndex* x = FEMIndexGet();
  if (!x || !o->values) return DR_STS_NO_DATA;
  const std::vector<int> positions = o->DataPositions();
  const int c = o->dataNcomp;
  std::vector<int> entityIds, layers, points, cids, codes;
  std::vector<float> values, conj;
  // Both are needed: a type to save under and the values themselves.
  const bool withConj = conjTypeId > 0 && o->conjValues;
  // Element positions made for the layouts given by node number or the
  // centroid, one set per (shape, node count).
  std::map<std::pair<int, int>, std::vector<int>> made;
  for (int i = 0; i < o->dataEntCount; ++i) {
    const int off = o->offsets[i];
    // A negative offset marks an entity without values, which gets no row.
    if (off < 0) continue;
    // The position indexes the id arrays of the FEM index; it is not an id itself.
    const int e = positions[static_cast<size_t>(i)];
    DrCoordSystem* sys = o->GetCoordSystem(i);
    const int cid = sys ? sys->id : 0, code = sys ? DrCoordKindToTableCode(sys->kind) : 0;
    if (!o->IsElementBased()) {
      entityIds.push_back(x->nodeIds[static_cast<size_t>(e)]);
      layers.push_back(layerId);
      cids.push_back(cid);
      codes.push_back(code);
      values.insert(values.end(), o->values + off, o->values + off + c);
      if (withConj) conj.insert(conj.end(), o->conjValues + off, o->conjValues + off + c);
      continue;
    }
    DrDataPattern** pats = o->GetPatterns();
    DrDataPattern* p = pats ? pats[i] : nullptr;
    // Without a pattern the number of values of an element is unknown, so the save stops.
    if (!p || p->pointCount <= 0) return ELEM_STS_NO_SHAPE_FNS;
    const int shape = p->key.shape(), nodes = p->key.nodeCount();
    std::vector<int> ids(p->pointIds, p->pointIds + p->pointCount);
    // The first point decides for the whole pattern: an id of 0 or less there means that real
    // element positions must be made.
    if (p->pointIds && p->pointIds[0] <= 0) {
      // A reference into the map, so what is assigned below is kept for later elements of the same
      // shape and node count.
      auto& known = made[{shape, nodes}];
      if (known.empty()) {
        const int type = shape == 3 || shape == 7 ? 2 : shape == 5 ? 3 : 1;
        // Four coordinates per point, zero unless one of the cases below fills them.
        std::vector<float> coords(4 * static_cast<size_t>(p->pointCount), 0.0f);
        const ElemParamPoint* layout = nullptr;
        (void)ElemTopoNodeLayout(shape, nodes, &layout);
        for (int k = 0; k < p->pointCount; ++k) {
          float* at = coords.data() + 4 * k;
          const int id = p->pointIds[k];
          if (p->pointCount == 1 || id == DR_PTN_CENTROID_ID) {
            ElemTopoShapeInfo(shape, at);
          } else if (id <= 0 && layout) {
            // The negated id is the index into the layout: 0 takes entry 0 and -2 takes entry 2.
            for (int q = 0; q < 4; ++q) at[q] = layout[-id][q];
          } else if (id > 0) {
            ElemPosRec rec{};
            rec.id = id;
            // A position that already exists passes on its coordinates; if it cannot be read they
            // stay zero.
            if (DbGetElemPosition(&rec) == 0) std::copy_n(rec.coordinates, 4, at);
          }
        }
        known.assign(static_cast<size_t>(p->pointCount), 0);
        if (int st = DbFCreateElemPositions(p->pointCount, type, coords.data(), known.data())) return st;
      }
      ids = known;
    }
    for (int k = 0; k < p->pointCount; ++k) {
      entityIds.push_back(x->elemIds[static_cast<size_t>(e)]);
      layers.push_back(layerId);
      points.push_back(ids[static_cast<size_t>(k)]);
      cids.push_back(cid);
      codes.push_back(code);
    }
    // The values of an element lie together, point after point: 3 components at 4 points are 12
    // numbers for the 4 rows added above.
    values.insert(values.end(), o->values + off, o->values + off + c * p->pointCount);
    if (withConj) conj.insert(conj.end(), o->conjValues + off, o->conjValues + off + c * p->pointCount);
  }
  const int n = static_cast<int>(entityIds.size());
  // Chooses the writer by component count: 1 is a scalar, 3 a vector, and anything else goes out
  // as a tensor. Scalars are written without coordinate systems.
  auto save = [&](int type, const float* v) {
    if (!o->IsElementBased()) {
      if (c == 1) return DrSaveNodalScalarResults(n, type, resultCaseId, layers.data(), entityIds.data(), v);
      if (c == 3)
        return DrSaveNodalVectorResults(n, type, resultCaseId, layers.data(), entityIds.data(), cids.data(),
                                        codes.data(), v);
      return DrSaveNodalTensorResults(n, type, resultCaseId, layers.data(), entityIds.data(), cids.data(), codes.data(),
                                      v);
    }
    if (c == 1)
      return DrSaveElemScalarResults(n, type, resultCaseId, layers.data(), points.data(), entityIds.data(), v);
    if (c == 3)
      return DrSaveElemVectorResults(n, type, resultCaseId, layers.data(), points.data(), entityIds.data(), cids.data(),
                                     codes.data(), v);
    return DrSaveElemTensorResults(n, type, resultCaseId, layers.data(), points.data(), entityIds.data(), cids.data(),
                                   codes.data(), v);
  };
  int st = save(typeId, values.data());
  // The conjugate part uses the same rows under its own type, and is written only after the first
  // part succeeded.
  if (st == 0 && withConj) st = save(conjTypeId, conj.data());
  return st;
}
