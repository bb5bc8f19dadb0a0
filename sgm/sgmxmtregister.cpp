/*
 * Ties CAD-linked pieces of stored geometry to model tag records and queues their parts for
 * saving. Both entry points fetch the entity's blob for writing and walk it with xmtRegisterPiece
 * as the callback, differing only in the modified flag carried by XmtRegWalk. A piece either joins
 * its existing tag record or gets a new one in the CAD model that EdsPsFindCadModelByName finds
 * for its part.
 */
#include "sgm/sgmxmtregister.h"

#include <cstdlib>
#include <cstring>

#include "db/util/dbcad.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmcadupdate.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmxmt.h"

namespace {

constexpr int kXmtRegPartInfoBytes = 256;
// Turns the byte offset into an index for a record read as 32-bit words.
constexpr int32_t kXmtRegModelCodeWord = DB_CAD_MODEL_CODE / 4;

// The entity whose geometry is walked and whether it was modified.
struct XmtRegWalk {
  int type = 0;
  int32_t id = 0;
  bool modified = false;
};

bool xmtRegCadLinkedForm(int32_t form) { return form == 112 || form == 1010 || form == 1035; }

int xmtRegisterPiece(int32_t* blob, int32_t words, int /*depth*/, void* context) {
  const XmtRegWalk& walk = *static_cast<const XmtRegWalk*>(context);
  if (!xmtRegCadLinkedForm(blob[0])) return 0;
  // blob[5] is the index of the word that receives the tag id, so it must lie inside the piece:
  // with 20 words, 19 is accepted and 20 refused.
  if (blob[5] < 1 || blob[5] >= words) return SGM_STS_NOT_CAD_FORM;
  int tagId = 0, cadTag = 0;
  (void)SgmBlobGetModelTagId(blob, &tagId);
  if (int st = SgmBlobGetCadTag(blob, &cadTag)) return st;
  void* record = nullptr;
  if (tagId > 0 && mDbGetCadModelTagReadKeyId(tagId, &record) == 0) {
    const int st = mDbAddEntityModelTag(walk.type, walk.id, tagId);
    // When the addition fails, a modified entity stops here with its piece unchanged, while a
    // newly written one goes on to get a new record.
    if (st == 0 || walk.modified) return 0;
  }
  char name[512] = {};
  int part = 0;
  (void)SgmPsGetPartXmtName(cadTag, name, &part);
  int32_t model = 0, fileNumber = 0;
  if (EdsPsFindCadModelByName(name, &model, &fileNumber) != 0) return EDS_PS_STS_NO_CAD_MODEL;
  char info[kXmtRegPartInfoBytes + 1] = {};
  int handleKind = 0;
  if (int st = SgmPsComposeModelHandle(cadTag, kXmtRegPartInfoBytes, info, &handleKind)) return st;
  const char* handles[1] = {info};
  const int kernelTags[1] = {cadTag}, handleKinds[1] = {handleKind}, ids[1] = {walk.id};
  if (int st =
          SgmDbCCadModelTagEntry(model, walk.type, 1, 1, 0, handles, kernelTags, handleKinds, ids, nullptr, nullptr))
    return st;
  int32_t created = 0;
  // The highest id is taken as that of the record just made, so no other tag record may be added
  // between these two calls.
  if (int st = mDbGetMaxCadModelTagId(&created)) return st;
  blob[blob[5]] = created;
  (void)SgmPsAddEntityTagAttr(cadTag, created);
  // Further pieces of the same part find it registered and return 0, so a part is transmitted
  // once.
  return EdsPsCreateTagForBlob(part, model);
}

int xmtRegisterBlobs(int type, int32_t id, bool modified) {
  // Other entity types succeed without being fetched.
  if (type < SGM_CAD_KIND_CURVE || type > SGM_CAD_KIND_SOLID) return 0;
  int32_t* blob = nullptr;
  if (int st = SgmDbEntityBlobForWrite(type, id, &blob)) return st;
  XmtRegWalk walk{type, id, modified};
  return SgmDbWalkGeometry(blob, blob[1], xmtRegisterPiece, &walk);
}

}  // namespace

int EdsPsFindCadModelByName(const char* name, int32_t* model, int32_t* fileNumber) {
  const std::size_t length = std::strlen(name);
  int32_t id = 0;
  int st = mDbGetFirstCadModel(&id);
  for (; st == 0; st = mDbGetNextCadModel(&id)) {
    void* address = nullptr;
    if (mDbGetCadModelReadKeyId(id, &address) != 0) continue;
    const int32_t* words = static_cast<const int32_t*>(address);
    // The code is compared by magnitude, so either sign qualifies.
    if (std::abs(words[kXmtRegModelCodeWord]) != SGM_CAD_PARASOLID) continue;
    // One byte longer than the name field and zeroed, so a name that fills the field is still
    // terminated.
    char stored[DB_CAD_MODEL_NAME_BYTES + 1] = {};
    std::memcpy(stored, static_cast<const char*>(address) + DB_CAD_MODEL_NAME, DB_CAD_MODEL_NAME_BYTES);
    char partName[DB_CAD_MODEL_NAME_BYTES + 1] = {}, rest[DB_CAD_MODEL_NAME_BYTES + 1] = {};
    (void)SgmSplitModelName(stored, partName, rest);
    // Equal length is required as well as equal bytes: "gear" does not match "gear2".
    if (std::strlen(partName) == length && std::memcmp(partName, name, length) == 0) {
      *model = id;
      std::memcpy(fileNumber, static_cast<const char*>(address) + SGM_CAD_MODEL_VERSION, sizeof *fileNumber);
      return 0;
    }
  }
  // The loop ends only on a nonzero status, so a search without a match cannot return 0.
  return st;
}

int EdsPsRegisterWrittenBlobs(int type, int32_t id) { return xmtRegisterBlobs(type, id, false); }

int EdsPsRegisterModifiedBlobs(int type, int32_t id) { return xmtRegisterBlobs(type, id, true); }
