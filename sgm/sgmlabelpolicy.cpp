// Label conflicts and duplicate geometry.
#include "sgm/sgmlabelpolicy.h"

#include "db/geometry/geomlabel.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmexport.h"
#include "utilities/message/message.h"

namespace {

// Decides whether a labelled entity may be written over or beside an existing one. Both entry
// points settle the matter from the caller's two batch flags where they can and otherwise put a
// question to the user; an answer "for all" sets a flag, so later calls of the batch that share
// the flags do not ask again. When both flags are set, refusal wins.
constexpr int kQuestionType = 3333;
constexpr int kAnswerAcceptAll = 3, kAnswerRefuseAll = 5;

const char* kindWord(int kind) {
  switch (kind) {
    case 1:
    case -1:
      return "Point";
    case 2:
    case -2:
      return "Curve";
    case 3:
    case -3:
      return "Surface";
    case 4:
    case -4:
      return "Solid";
    case 174:
      return "Plane";
    case 175:
      return "Vector";
    default:
      return nullptr;
  }
}

// The second word of the duplicate question: the old cubic forms' names for
// the negative kinds.
const char* secondWord(int kind) {
  switch (kind) {
    case -2:
      return "Line";
    case -3:
      return "Patch";
    case -4:
      return "Hpat";
    default:
      return kindWord(kind);
  }
}

// The id of the entity with the label; 0 when there is none.
int entityByLabel(int kind, int label, int* id) {
  *id = 0;
  // The default branch serves kind 175: the caller has already turned away every kind not listed
  // here.
  switch (kind) {
    case 1:
      return DbGetPointIdByLabel(label, id);
    case 2:
      return DbGetCurveIdFromLabel(label, id);
    case 3:
      return DbGetSurfaceIdFromLabel(label, id);
    case 4:
      return DbGetSolidIdFromLabel(label, id);
    case 174:
      return DbGetPlaneIdFromLabel(label, id);
    default:
      return DbGetVectorIdFromLabel(label, id);
  }
}

}  // namespace

int SgmDbEntityExistsOk(int kind, int label, int* acceptAll, int* refuseAll) {
  if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 174 && kind != 175) return SGM_STS_BAD_ENTITY_KIND;
  int id = 0;
  int result = 0;
  if (entityByLabel(kind, label, &id) == 0 && id > 0) {
    if (kind <= 4) {
      int hard = 0;
      // A failed query counts as hard geometry. This test precedes the flags, so accept-all cannot
      // overwrite a hard entity.
      if (SgmDbIsHardGeometry(kind, id, &hard) != 0 || hard != 0) {
        // No description of the association is available, so no message.
        (void)FemDbAssocSurfNodesGeometryId();
        return SGM_STS_LABEL_REFUSED;
      }
    }
    if (*acceptAll != 0 || *refuseAll != 0) {
      result = SGM_STS_LABEL_OVERWRITE;
    } else {
      const char* strings[1] = {kindWord(kind)};
      const int answer = MsgToFormC(SGM_STS_LABEL_OVERWRITE, kQuestionType, 1000000, &label, nullptr, 1, strings);
      if (answer == kAnswerRefuseAll) {
        *refuseAll = 1;
        result = SGM_STS_LABEL_REFUSED;
      } else if (answer == 2 || answer == 4) {
        // Refuses this label only; neither flag changes, so the next conflict asks again.
        result = SGM_STS_LABEL_REFUSED;
      } else {
        if (answer == kAnswerAcceptAll) *acceptAll = 1;
        result = SGM_STS_LABEL_OVERWRITE;
      }
    }
  }
  // Refuse-all applies even to a free label, where result is still 0.
  return *refuseAll != 0 ? SGM_STS_LABEL_REFUSED : result;
}

int SgmDbDuplicateGeometry(int kind, int label, int* createAll, int* refuseAll) {
  if (label < 0) return 1;
  if (*createAll != 0) return *refuseAll != 0 ? 0 : 1;
  if (*refuseAll != 0) return 0;
  int pref = 0;
  // A preference that cannot be read counts as unset, which leads to the question.
  if (EnvPrefGetInt("create_dup_geometry", &pref) != 0) pref = 0;
  // Storing the preference in the batch flag spares later calls the lookup.
  if (pref == 1) {
    *createAll = 1;
    return *refuseAll != 0 ? 0 : 1;
  }
  if (pref == 2) {
    *refuseAll = 1;
    return 0;
  }
  const char* first = kindWord(kind);
  // For kind -2 the strings are Curve, Line, Curve; an unknown kind has no word, and the message
  // then gets no strings.
  const char* strings[3] = {first, secondWord(kind), first};
  const int answer = MsgToFormC(SGM_MSG_DUPLICATE_GEOMETRY, kQuestionType, 38000000, &label, nullptr,
                                first != nullptr ? 3 : 0, first != nullptr ? strings : nullptr);
  if (answer == 2 || answer == 4) return 0;
  if (answer == kAnswerRefuseAll) {
    *refuseAll = 1;
    return 0;
  }
  if (answer == kAnswerAcceptAll) *createAll = 1;
  return *refuseAll != 0 ? 0 : 1;
}
