// Embedded geometry: the deletion candidates collected by the geometry
// deletion functions, the clean-up that deletes the candidates left without
// association, the rebuild of an entity's embeddings from its geometry
// blob, and the CAD model name lookups. Kinds: 0 point, 1 curve, 2 surface,
// 3 solid (entity type codes are kind + 1).
#pragma once

#include <cstdint>

constexpr int DB_STS_EMB_NO_CANDIDATES = 13000215;

// ---- candidate set ------------------------------------------------------------
int DbEmbGeomAssocAdd(int kind, int32_t id);
int DbEmbGeomCandidateFind(int kind, int32_t id);
int DbEmbGeomAssocRemove(int kind, int32_t id);
int DbEmbGeomCandidateFirst(int* kind, int32_t* id);
int DbEmbGeomCandidateNext(int* kind, int32_t* id);
// "Type %d, Id %d\n" for every candidate, to standard output.
void DbEmbGeomCandidatesPrint();
// Deletes the set (undo and close call it too).
void DbEmbGeomCandidatesDrop();

// ---- marks and switches ---------------------------------------------------------
// Holds the entity from outside the geometry hierarchy: association (0, 0)
// -> entity; a duplicate counts as success. Success asks for a clean-up.
int DbEmbGeomAssocAddRoot(int kind, int32_t id);
void DbEmbGeomSetCleanupNeeded();
void DbSetPostponeDeleteUnassoc(int flag);

// ---- work -------------------------------------------------------------------------
// The clean-up; always 0. Fields, elements and nodes are told of each
// entity it deletes once (the geometry layer's fieldsEntityDeleted), and of
// the candidates hidden all the way up when it starts.
int DbDeleteUnassociatedGeometry();
// Releases one entity from its CAD model tags and, when it is hidden and
// unused, from its groups and the database. 13000215 without a candidate set.
int DbEmbGeomAssocUpdate(int kind, int32_t id);
// Rebuild the associations of an entity from its geometry blob of `words`
// words; the reset first removes those in which the entity is the host.
int DbEmbGeomRebuildAssoc(int kind, int32_t id, int32_t* blob, int32_t words);
int DbEmbGeomResetAssoc(int kind, int32_t id, int32_t* blob, int32_t words);
int DbEmbGeomRemoveAllAssoc(int kind, int32_t id);

// ---- CAD model names ---------------------------------------------------------------
// Copies at most len characters of the model's name; 0 or the lookup status.
int DbGetCadModelName(int32_t model, char* buffer, int len);
// Name of the first model (id order) whose code equals `code`.
int dbFindCadModelName(int32_t code, char* buffer, int len);
// Name (512 characters) of the first model.
int DbGetFirstCadModelName(char* buffer);

// Holder of an item count and item pointer, both cleared on destruction.
class DbbRef {
 public:
  DbbRef() = default;
  virtual ~DbbRef();
  int count = 0;
  void* items = nullptr;
};

class DbbRuleItem {
 public:
  virtual ~DbbRuleItem() = default;
};

// Owns an array of items (allocated with new[]) and destroys each through
// its own destructor.
class DbbRuleSet : public DbbRef {
 public:
  DbbRuleSet() = default;
  DbbRuleSet(const DbbRuleSet&) = delete;
  DbbRuleSet& operator=(const DbbRuleSet&) = delete;
  ~DbbRuleSet() override;
  DbbRuleItem** rules = nullptr;
  int size = 0;
  int current = 0;
  DbbRef ref;
};
