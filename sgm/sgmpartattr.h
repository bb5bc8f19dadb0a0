// CAD part attributes held by the solid-modelling kernel: the part's
// transmit name and part information, the tag values of entities, the unit
// conversion factor, the layer, the text handles by which a database entity
// finds its kernel entity again. Kernel failures are cleared and passed over;
// missing attributes give the defaults "NO_PART", "NO_HISTORY", layer -1,
// factor 1 or 39.37007874015748.
#pragma once

#include <cstdint>

// Attribute definitions of the CAD link.
constexpr const char* SGM_ATT_XMT_NAME = "KORVIN_XMT_NAME";
constexpr const char* SGM_ATT_TAG = "KORVIN_TAG_V10";
constexpr const char* SGM_ATT_OLD_TAG = "KORVIN_TAG";
constexpr const char* SGM_ATT_CONV_FACTOR = "KORVIN_CONV_FACTOR";
constexpr const char* SGM_ATT_ACIS_CONV_FACTOR = "KORVIN_ACIS_CONV_FACTOR";
constexpr const char* SGM_ATT_UG_PART = "UG2/PART_INFORMATION";
constexpr const char* SGM_ATT_UG_LINK = "UG2/LINK_INFORMATION";
constexpr const char* SGM_ATT_LAYER = "ATTRIB_XPARASOLID_LAYER";
constexpr double SGM_INCH_FACTOR = 39.37007874015748;
constexpr int SGM_STS_NOT_UG_LINK = 21010004;

// The owner of a kernel entity: a point's, curve's or surface's part, a
// topological entity's body, a body or part itself; 0 otherwise.
int SgmPsEntityOwner(int entity, int cls);
// The part's transmit name ("KORVIN_XMT_NAME", else the Unigraphics part
// name) and the part tag, through the entity's owner: 0; 0 with nothing set
// when the enquiry answers fewer than two values; -1 with "NO_PART" and part
// tag 0 when no name is found; the enquiry's fail code.
int SgmPsGetPartXmtName(int entity, char* name, int* part);
int SgmPsGetPartName(int entity, char* name);
// The name of a part: -1 for a tag of 0 or less; otherwise 0, the reserved
// CAD model name standing for "NO_PART" or a failed lookup.
int SgmDbGetCadPartName(int part, char* name);
// The assembly of the first instance of the entity's part, else the part;
// the part lookup's status.
int SgmPsGetInstance(int entity, int* tag);
// Sets the transmit name on the part's assembly, or the part.
void SgmPsSetXmtName(int part, const char* name);
// Adds the tag id to the entity's "KORVIN_TAG_V10" values (once); older
// "KORVIN_TAG" values are deleted first. 0 or a kernel error.
int SgmPsAddEntityTagAttr(int entity, int tagId);
// Appends the factor to the part's "KORVIN_CONV_FACTOR" values (readers take
// the first).
void SgmPsSetConvFactor(int part, double factor);
// The conversion factor of the entity's part: 0 with it; -1 (factor 1) when
// the entity has no part or the part carries no factor; a kernel error.
int SgmPsGetConvFactor(int entity, double* factor);
// The part name and history ("NO_PART", "NO_HISTORY" when missing), cut to
// length - 1 characters; 0.
int SgmPsGetPartInformation(int entity, int length, char* name, char* history);
// Replaces the history of the entity's part information; 0.
int SgmPsSetPartHistory(int entity, const char* history);
// 0 with the layer; 1 with -1 when the entity has none.
int SgmPsGetEntityLayer(int entity, int* layer);
// The entity's handle: its first link integer, "0" for a body or a failed
// enquiry, else "UGH<link of its body>.PSNId<identifier>.T<class>"; 0.
int SgmPsEntityHandle(int entity, int length, char* text);
// The model handle text of the entity (part name half from SgmPsGetPartName,
// handle half by class) and the handle kind; 0.
int SgmPsComposeModelHandle(int entity, int length, char* text, int* handleKind);
// "UG:" + the base name of the path (without ".xmt_txt") + ":" + text + ":"
// + number; 0. The parse splits it again; 21010004 when it does not start
// with "UG".
int SgmPsComposeUgLink(const char* path, const char* text, int number, char* link);
int SgmPsParseUgLink(const char* link, char* name, char* text, int* number);
// A new copy (two spare bytes, freed by the caller with MEM_FREE of
// application 4) of the entity's string attribute of the name; 0, -1 when
// there is none.
int SgmPsGetAttributeString(int entity, const char* attribute, char** text);
