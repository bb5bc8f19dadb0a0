#include "results/DataRegister/drfailed.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fem/elem/dbelem.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drdirect.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"

namespace {

bool gFailSuppressed = false;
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
  if (DbFGetDefaultAnalysisCodeId(&code) != 0) return 0;
  if (code == 17 || code == 10001) return 1;
  int type = 0;
  return code == 1 && DbFGetDefaultAnalysisTypeId(code, &type) == 0 && type == 6 ? 1 : 0;
}

int DrCollectFailedElements(const DrDataDescriptor& descriptor) {
  DrRequestAttributes a{};
  if (const int st = descriptor.GetAttributes(&a); st != 0) {
    std::printf("Unable to get the subcase name - Status: %d\n", st);
    return st;
  }
  int fileId = 0, code = 0;
  if (DraGetResFileFromLabel(a.resultCase, &fileId, &code) != 0 || fileId == 0) return 0;
  int st = 0;
  std::unique_ptr<DrDRADataSource> source(
      CreateDrDRADataSource(fileId, a.loadCase, a.resultCase, a.primary, a.secondary, a.layer, &st, code));
  if (!source) {
    std::printf("Unable to get the connection object\n");
    return st;
  }
  int resultCase = 0;
  if (const int rc =
          DbGetResultCaseId(descriptor.GetSourceLoadCaseId(0), descriptor.GetSourceSubCaseId(0), &resultCase);
      rc != 0) {
    std::printf("Unable to get the subcase name - Status: %d\n", rc);
    return rc;
  }
  source->LoadFailedElements(resultCase);
  return 0;
}

void DrRemoveFailedElements(FEMEntityList* elements, const DrDataDescriptor& descriptor) {
  DrFailedElementList& list = DrFailedElements();
  list.active = DrFailedElementFilterApplies() != 0;
  if (!list.active || !elements) return;
  (void)DrCollectFailedElements(descriptor);
  for (int id : list.ids)
    if (const int p = FEMIndexElemPosition(id); p >= 0) elements->ClearBit(p);
}

void DrRemoveFailedElementNodes(FEMEntityList* nodes, const DrDataDescriptor& descriptor) {
  DrFailedElementList& list = DrFailedElements();
  std::vector<int>& removed = failRemovedNodes();
  removed.clear();
  list.active = DrFailedElementFilterApplies() != 0;
  if (!list.active || !nodes) return;
  (void)DrCollectFailedElements(descriptor);
  if (list.ids.empty()) return;
  // Every node of a failed element; then those an element that did not
  // fail also uses stay.
  constexpr int kSlots = 64;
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
