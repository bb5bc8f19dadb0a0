/*
 * Works out which elements failed for a request and clears or sets their bits, or those of their
 * nodes, in entity lists. A removal first decides the active flag, then picks the sources, unites
 * their failed ids in the shared list and clears the bits. A restore collects nothing: it relies
 * on the flag and the ids left by the last removal, so it has to follow the matching one. Node
 * removals keep their own list of cleared ids, because the element ids alone don't tell which
 * nodes went.
 */
#include "results/DataRegister/drfailed.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fem/elem/dbelem.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drdirect.h"
#include "results/DataRegister/drop.h"
#include "results/DataRegister/drsourcelist.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"

namespace {

bool gFailSuppressed = false;
int gAnimationFrame = 0, gAnimationFrames = 0;
// Node ids cleared by the last node removal.
std::vector<int>& failRemovedNodes() {
  static std::vector<int> nodes;
  return nodes;
}

}  // namespace

void DrSuppressFailedElements(int flag) { gFailSuppressed = flag != 0; }

int DrFailedElementsSuppressed() { return gFailSuppressed ? 1 : 0; }

int DrFailedElementFilterApplies() {
  if (gFailSuppressed) return 0;
  int code = 0;
  // An analysis code that can't be read counts as one without the filter.
  if (DbFGetDefaultAnalysisCodeId(&code) != 0) return 0;
  if (code == 17 || code == 10001) return 1;
  int type = 0;
  return code == 1 && DbFGetDefaultAnalysisTypeId(code, &type) == 0 && type == 6 ? 1 : 0;
}

void DrSetAnimationFrame(int frame, int frameCount) {
  gAnimationFrame = frame;
  gAnimationFrames = frameCount;
}

std::unique_ptr<DrDataSourceList> DrFailedElementSources(const DrDataDescriptor& descriptor, int* status) {
  *status = 0;
  const DrDbDescriptor* d = descriptor.record(status);
  if (!d) return nullptr;
  int kind = DR_OP_NONE;
  const void* body = nullptr;
  // Only the last operation record counts; one that can't be read is treated as no operation,
  // which leads to the request's own source.
  if (d->recordCount > 0 && descriptor.GetOperation(d->recordCount - 1, &kind, &body) != 0) kind = DR_OP_NONE;
  // Requiring more than one frame also keeps the later division by frames - 1 away from zero.
  const bool bracket =
      gAnimationFrame > 0 && gAnimationFrames > 1 && d->listCount > 0 && kind == DR_OP_LIST_INTERP && body;
  auto noConnection = [&]() {
    std::printf("Unable to get the connection object\n");
    *status = DR_STS_NO_OBJECT;
    return nullptr;
  };
  if (!bracket) {
    auto own = std::make_unique<DrDataSourceList>(1);
    own->sources[0] = DrDescCreateSource(descriptor, 0);
    if (!own->sources[0]) return noConnection();
    return own;
  }
  DrOpListInterp interp;
  std::memcpy(&interp, body, sizeof interp);
  std::unique_ptr<DrDataDescriptor> list(descriptor.GetListDescriptor());
  int st = 0;
  const DrDbDescriptor* l = list ? list->record(&st) : nullptr;
  const int members = l ? l->sourceCount : 0;
  // Slot 0 holds the request's own result case and slots 1 onwards the list members, hence the
  // extra place.
  DrDataSourceList all(members + 1);
  if (all.count != members + 1) return noConnection();
  all.sources[0] = DrDescCreateSource(descriptor, 0);
  for (int i = 0; i < members; ++i) all.sources[static_cast<size_t>(i) + 1] = DrDescCreateSource(*list, i);
  for (const DrDataSource* s : all.sources)
    if (!s) return noConnection();
  // The extra zero byte ends the name even when it fills the whole field.
  char name[sizeof interp.gvName + 1] = {};
  std::memcpy(name, interp.gvName, sizeof interp.gvName);
  if ((*status = all.OrderByGlobalVariable(name, 1)) != 0) return nullptr;
  std::vector<float> keys(static_cast<size_t>(all.count));
  int n = 0;
  (void)all.CopyKeys(all.count, keys.data(), &n);
  if (n < 1) return noConnection();
  // The keys are in ascending order here, so the first and last span the animation: frame 5 of 11
  // with keys 0 to 2 gives the fraction 0.5 and the value 1.
  const float value =
      all.ValueAtFraction(static_cast<float>(gAnimationFrame) / static_cast<float>(gAnimationFrames - 1), keys[0],
                          keys[static_cast<size_t>(n) - 1]);
  int indices[2] = {0, 0}, picked = 0;
  DrFindBracketSources(value, interp.interpMethod, n, keys.data(), indices, &picked);
  auto out = std::make_unique<DrDataSourceList>(picked);
  for (int k = 0; k < picked; ++k) {
    const size_t at = static_cast<size_t>(indices[k]);
    // The picked source moves to the result and its old slot is emptied, so that only one list
    // holds it.
    out->sources[static_cast<size_t>(k)] = all.sources[at];
    all.sources[at] = nullptr;
  }
  return out;
}

int DrCollectFailedElements(const DrDataDescriptor& descriptor) {
  DrFailedElementList& failed = DrFailedElements();
  failed.ids.clear();
  int st = 0;
  std::unique_ptr<DrDataSourceList> sources(DrFailedElementSources(descriptor, &st));
  if (!sources) return st;
  std::vector<int> united;
  for (DrDataSource* s : sources->sources) {
    // A result case of an outside results file has a direct-results source.
    auto* direct = dynamic_cast<DrDRADataSource*>(s);
    if (!direct) continue;
    // The loader fills the shared list, so it is emptied before each source and its ids are
    // gathered in the union at once.
    failed.ids.clear();
    direct->LoadFailedElements(direct->GetResultCaseId());
    united.insert(united.end(), failed.ids.begin(), failed.ids.end());
  }
  // Two bracketing cases can report the same element: {7, 3} and {3, 9} become {3, 7, 9}.
  std::sort(united.begin(), united.end());
  united.erase(std::unique(united.begin(), united.end()), united.end());
  failed.ids = std::move(united);
  return 0;
}

void DrRemoveFailedElements(FEMEntityList* elements, const DrDataDescriptor& descriptor) {
  DrFailedElementList& list = DrFailedElements();
  // Set before the early return, so that a later restore does nothing when the filter doesn't
  // apply.
  list.active = DrFailedElementFilterApplies() != 0;
  if (!list.active || !elements) return;
  (void)DrCollectFailedElements(descriptor);
  for (int id : list.ids)
    if (const int p = FEMIndexElemPosition(id); p >= 0) elements->ClearBit(p);
}

void DrRemoveFailedElementNodes(FEMEntityList* nodes, const DrDataDescriptor& descriptor) {
  DrFailedElementList& list = DrFailedElements();
  std::vector<int>& removed = failRemovedNodes();
  // Emptied ahead of every early return; otherwise a later restore would set nodes of an earlier
  // removal.
  removed.clear();
  list.active = DrFailedElementFilterApplies() != 0;
  if (!list.active || !nodes) return;
  (void)DrCollectFailedElements(descriptor);
  // A failed collection also ends here, since it leaves the list empty.
  if (list.ids.empty()) return;
  // Every node of a failed element; then those an element that did not
  // fail also uses stay.
  constexpr int kSlots = 64;
  // Each element has a row of 64 node slots. The zero fill marks unused slots, which the scan
  // below skips.
  std::vector<int> slots(list.ids.size() * kSlots, 0);
  if (DbFGetNodesForElems(static_cast<int>(list.ids.size()), kSlots, list.ids.data(), slots.data()) != 0) return;
  std::vector<int> candidates;
  for (int n : slots)
    if (n > 0) candidates.push_back(n);
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<int> failed(list.ids);
  std::sort(failed.begin(), failed.end());
  constexpr int kPerNode = 256;
  std::vector<int> counts(candidates.size()), users(candidates.size() * kPerNode);
  (void)DbFGetElemsUsingNodes(static_cast<int>(candidates.size()), candidates.data(), kPerNode, counts.data(),
                              users.data());
  for (size_t k = 0; k < candidates.size(); ++k) {
    bool kept = false;
    // The first user that didn't fail settles it: with users 5 and 9 and only 5 failed, the node
    // stays. The second bound keeps the reads within the node's own row.
    for (int u = 0; u < counts[k] && u < kPerNode && !kept; ++u)
      kept = !std::binary_search(failed.begin(), failed.end(), users[k * kPerNode + static_cast<size_t>(u)]);
    if (kept) continue;
    const int p = FEMIndexNodePosition(candidates[k]);
    if (p < 0) continue;
    nodes->ClearBit(p);
    removed.push_back(candidates[k]);
  }
}

void DrRestoreFailedElements(FEMEntityList* elements) {
  const DrFailedElementList& list = DrFailedElements();
  if (!list.active || gFailSuppressed || !elements) return;
  for (int id : list.ids)
    if (const int p = FEMIndexElemPosition(id); p >= 0) elements->SetBit(p);
}

void DrRestoreFailedElementNodes(FEMEntityList* nodes) {
  if (!DrFailedElements().active || gFailSuppressed || !nodes) return;
  for (int id : failRemovedNodes())
    if (const int p = FEMIndexNodePosition(id); p >= 0) nodes->SetBit(p);
}
