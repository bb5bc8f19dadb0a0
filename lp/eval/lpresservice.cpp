/*
 * Fills a table of callbacks through which the results utilities reach the list processor, and
 * converts decoded pick lists into their item type. Most entries forward directly to the handle
 * and keyword functions. Decoding goes through a local adapter that copies each node of the
 * decoder's chain into a vector and then releases the chain.
 */
#include "lp/eval/lpresservice.h"

#include <vector>

#include "lp/decoder/lpdeclookup.h"
#include "lp/decoder/lpdecoder.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lphandle.h"
#include "lp/util/lpstrcreate.h"
#include "results/util/respicklist.h"

namespace {

// The decoded chain as pick items: class row, subclass, range, the first
// two sub-entity numbers and the coordinates of an immediate point.
int lpResDecode(const char* text, std::vector<FEMPickItem>* items) {
  items->clear();
  LpDecoderNode* first = nullptr;
  int count = 0;
  const int status = LpPicklistDecoderWithLookup(text, &first, &count);
  if (status == 0) {
    // A negative count would become a huge size_t, so it is taken as 0.
    items->reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (const LpDecoderNode* n = first; n; n = n->next) {
      FEMPickItem item;
      item.classCode = n->classRow;
      item.entityType = n->subclass;
      item.first = n->from;
      item.last = n->to;
      item.step = n->step;
      item.sub1 = n->topology[0];
      item.sub2 = n->topology[1];
      item.x = n->x;
      item.y = n->y;
      item.z = n->z;
      items->push_back(item);
    }
  }
  // Runs on failure too, with whatever chain the decoder left; the items are copies and outlive
  // it.
  LpPicklistDecoderCleanUp(first);
  return status;
}

}  // namespace

void LpRegisterResultsService() {
  ResPickListService service{};
  service.decodeWithLookup = lpResDecode;
  service.evalToHandle = LpEvalToHandle;
  service.sublistFetch = LpHandleSublistFetch;
  service.cleanup = LpHandleCleanup;
  service.keywordCode = LpKeywordCode;
  service.geometryText = LpGeometryText;
  ResSetPickListService(service);
}
