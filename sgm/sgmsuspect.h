// Face groups of the CAD link: the faces of a body that the kernel marks
// suspect ("KORVIN_UG_SUSPECTS") or invalid ("KORVIN_UG_INVALID", on the face
// or else on its surface) gather their database entities in a group named
// prefix + "_UG_SUSPECT" or prefix + "_UG_INVALID". A group that gained
// entities is announced once until the caches are reset (SgmPsResetCaches);
// a group this call created and that gained none is deleted again.
#pragma once

constexpr const char* SGM_ATT_UG_SUSPECTS = "KORVIN_UG_SUSPECTS";
constexpr const char* SGM_ATT_UG_INVALID = "KORVIN_UG_INVALID";
constexpr int SGM_MSG_UG_SUSPECT_GROUP = 21011006;
constexpr int SGM_MSG_UG_INVALID_GROUP = 21011007;

void SgmPsGroupUgSuspectFaces(const char* prefix, int body);
void SgmPsGroupUgInvalidFaces(const char* prefix, int body);
