/*
 * Collects the database entities of a body's marked faces in a named group. Both entry points run
 * one routine with their own kind record and their own state in the link caches: it finds the
 * attribute definition, tests the faces in turn, gets or creates the group at the first hit and
 * adds the entities tagged with that face. The state outlives the call, so the used and announced
 * flags carry over from body to body.
 */
#include "sgm/sgmsuspect.h"

#include <string>

#include "db/fem/group/dbgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadlink.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmps.h"
#include "utilities/message/message.h"

namespace {

constexpr int kMessageClass = 21000000;
constexpr int kWarning = 2;
constexpr int kAlreadyMember = 13000004;

struct FaceGroupKind {
  const char* attribute;
  const char* suffix;
  int message;
  bool surfaceToo;  // the mark may sit on the face's surface instead
};
constexpr FaceGroupKind kSuspect{SGM_ATT_UG_SUSPECTS, "_UG_SUSPECT", SGM_MSG_UG_SUSPECT_GROUP, false};
constexpr FaceGroupKind kInvalid{SGM_ATT_UG_INVALID, "_UG_INVALID", SGM_MSG_UG_INVALID_GROUP, true};

// The first integer of the entity's first attribute of the definition; 0
// when there is none.
int firstMarkValue(int entity, int attdef, bool* found) {
  *found = false;
  int attrib = 0;
  if (int rc = PK_ENTITY_ask_first_attrib(entity, attdef, &attrib)) return SgmPsClearLastError(rc), 0;
  if (!attrib) return 0;
  *found = true;
  int n = 0;
  int* values = nullptr;
  if (int rc = PK_ATTRIB_ask_ints(attrib, 0, &n, &values)) return SgmPsClearLastError(rc), 0;
  // An attribute without integers reads as 0 but leaves found true, so faceMarked does not go on
  // to the surface.
  const int first = n > 0 ? values[0] : 0;
  PK_MEMORY_free(values);
  return first;
}

bool faceMarked(int face, int attdef, const FaceGroupKind& kind) {
  bool found = false;
  const int value = firstMarkValue(face, attdef, &found);
  // An attribute on the face decides alone: 0 on the face and 1 on its surface gives false.
  if (found || !kind.surfaceToo) return value == 1;
  int surf = 0;
  if (int rc = PK_FACE_ask_surf(face, &surf)) return SgmPsClearLastError(rc), false;
  return surf && firstMarkValue(surf, attdef, &found) == 1;
}

void groupMarkedFaces(const FaceGroupKind& kind, SgmFaceGroupState& state, const char* prefix, int body) {
  int attdef = 0;
  if (int rc = PK_ATTDEF_find(kind.attribute, &attdef)) SgmPsClearLastError(rc);
  if (!attdef) return;
  int nFaces = 0;
  int* faces = nullptr;
  if (int rc = PK_BODY_ask_faces(body, &nFaces, &faces)) {
    SgmPsClearLastError(rc);
    return;
  }
  const std::string name = std::string(prefix ? prefix : "") + kind.suffix;
  bool haveGroup = false, created = false, added = false;
  for (int f = 0; f < nFaces; ++f) {
    if (!faceMarked(faces[f], attdef, kind)) continue;
    // Waiting for the first marked face keeps an unmarked body from creating an empty group.
    if (!haveGroup) {
      int group = 0;
      if (DbFGetGroupIdByName(name.c_str(), &group) != 0 || group <= 0) {
        created = DbCreateGroupByName(name.c_str()) == 0;
        // The id comes from a second lookup; break rather than return, so that the face array is
        // still freed.
        if (DbFGetGroupIdByName(name.c_str(), &group) != 0 || group <= 0) break;
      }
      state.group = group;
      haveGroup = true;
    }
    int entityKind = 0, id = 0;
    for (int st = SgmDbFirstEntityOfCadTag(faces[f], &entityKind, &id); st == 0;
         st = SgmDbNextEntityOfCadTag(&entityKind, &id)) {
      const DbGroupEntity member{entityKind, id, 0};
      const int st2 = DbAddEntityToGroup(&member, state.group);
      // Existing members count as gained, so a repeated run over the same body does not look
      // empty.
      if ((st2 != 0 && st2 != kAlreadyMember) || id <= 0) continue;
      added = true;
      state.used = 1;
    }
  }
  PK_MEMORY_free(faces);
  if (!haveGroup) return;
  if (state.used && !state.announced) {
    const char* const args[1] = {name.c_str()};
    (void)MsgToFormC(kind.message, kWarning, kMessageClass, nullptr, nullptr, 1, args);
    state.announced = 1;
  }
  // Only a group made in this call may go; one that existed before stays, even if it gained
  // nothing.
  if (!added && created) {
    (void)DbDeleteGroup(state.group);
    state.group = 0;
  }
}

}  // namespace

void SgmPsGroupUgSuspectFaces(const char* prefix, int body) {
  groupMarkedFaces(kSuspect, sgmCadLinkCaches().suspect, prefix, body);
}

void SgmPsGroupUgInvalidFaces(const char* prefix, int body) {
  groupMarkedFaces(kInvalid, sgmCadLinkCaches().invalid, prefix, body);
}
