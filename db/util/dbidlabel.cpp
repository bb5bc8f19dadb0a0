// Id and label services by kind word.
#include "db/util/dbidlabel.h"

#include <cstring>

#include "db/util/dbrel.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "pref/env/env_pref.h"
#include "utilities/message/message.h"
#include "utilities/strings/str.h"

namespace {

// ---- per-kind services ----------------------------------------------------------

bool idlIdExists(int relation, int32_t id) {
  // A relation without an "id" index gives a negative number here, which must be tested before it
  // serves as a subscript; the answer is then false.
  const int ix = dbRelIndexNumber(relation, "id");
  return ix >= 0 && bTreeFetch(&dbRel(relation)->index[ix], &id, nullptr) == 0;
}

int idlHighestId(int relation, int32_t* id) { return dbRelHighestId(relation, id); }

// Nodes, elements: ids of their relations.
template <int R>
int idlNextId(int32_t* next) {
  // A highest id of 41 gives 42; a failed lookup gives -1 together with its status.
  int32_t h = 0;
  int st = idlHighestId(R, &h);
  *next = st ? -1 : h + 1;
  return st;
}
template <int R>
int idlLatestId(int32_t* latest) {
  return idlHighestId(R, latest);
}
template <int R>
int idlIdExistsStatus(int32_t id) {
  return idlIdExists(R, id) ? 0 : DB_STS_MEM_NO_RECORD;
}

// MPCs share the element id space when the preference says so.
int idlNextMpc(int32_t* next) {
  // Only the next id follows the preference: the "mpc" row of idlKinds still takes the latest id
  // and the existence test from the MPC relation.
  if (EnvPrefShareIdSpaceFlag) return idlNextId<DB_REL_ELEMENT>(next);
  int32_t h = 0;
  // On failure *next is left as it was, so the status has to be looked at first.
  if (int st = idlHighestId(DB_REL_MPC, &h)) return st;
  *next = h > 0 ? h + 1 : 1;
  return 0;
}

// Geometry: labels of their relations.
template <int R>
int idlNextLabel(int32_t* next) {
  int32_t h = 0;
  int st = dbRelHighestLabel(R, &h);
  *next = st ? -1 : h + 1;
  return st;
}
template <int R>
int idlLatestLabel(int32_t* latest) {
  // For labels the latest is a value stored in the relation, not the highest label in use. It may
  // name an entity that is gone, which is why DbGetLatestIdLabel verifies it.
  Relation* rel = dbRel(R);
  *latest = rel->latestLabel;
  return 0;
}
template <int R>
int idlLabelExists(int32_t label) {
  return dbRelFindByLabel(R, label, nullptr, nullptr);
}

// Connectors live in the engine's tables.
int idlMaxConnectorId(int32_t* id) {
  *id = 0;
  try {
    KdbRef<Connector> c;
    Connectorid key;
    KdbResult r = Connector::lookupMax(key, 1, c);
    // An empty table is no failure: the id stays 0, so idlNextConnector hands out 1.
    if (r.SQLCode() == DB_SQL_NOT_FOUND) return 0;
    if (int st = DB_RESULT_STATUS(r, "select max - connector", 0)) return st;
    *id = c->id();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
int idlNextConnector(int32_t* next) {
  int32_t h = 0;
  int st = idlMaxConnectorId(&h);
  *next = h + 1;
  return st;
}
// A failed lookup and an engine exception both count as "does not exist"; the caller cannot tell
// them apart.
int idlConnectorExists(int32_t id) {
  try {
    KdbRef<Connector> c;
    KdbResult r = Connector::lookup(c, id);
    return r.isOk() ? 0 : DB_STS_MEM_NO_RECORD;
  } catch (...) {
    return DB_STS_MEM_NO_RECORD;
  }
}

// One row per kind word. The functions return 0 for success, and `exists` returns 0 when the
// entity is there, so a true value means absent.
struct IdlKind {
  const char* word;
  int (*next)(int32_t*);
  int (*latest)(int32_t*);
  int (*exists)(int32_t);
};

const IdlKind idlKinds[] = {
    {"node", idlNextId<DB_REL_NODE>, idlLatestId<DB_REL_NODE>, idlIdExistsStatus<DB_REL_NODE>},
    {"element", idlNextId<DB_REL_ELEMENT>, idlLatestId<DB_REL_ELEMENT>, idlIdExistsStatus<DB_REL_ELEMENT>},
    {"mpc", idlNextMpc, idlLatestId<DB_REL_MPC>, idlIdExistsStatus<DB_REL_MPC>},
    {"curve", idlNextLabel<DB_REL_CURVE>, idlLatestLabel<DB_REL_CURVE>, idlLabelExists<DB_REL_CURVE>},
    {"point", idlNextLabel<DB_REL_POINT>, idlLatestLabel<DB_REL_POINT>, idlLabelExists<DB_REL_POINT>},
    {"solid", idlNextLabel<DB_REL_SOLID>, idlLatestLabel<DB_REL_SOLID>, idlLabelExists<DB_REL_SOLID>},
    {"surface", idlNextLabel<DB_REL_SURFACE>, idlLatestLabel<DB_REL_SURFACE>, idlLabelExists<DB_REL_SURFACE>},
    {"plane", idlNextLabel<DB_REL_PLANES>, idlLatestLabel<DB_REL_PLANES>, idlLabelExists<DB_REL_PLANES>},
    {"vector", idlNextLabel<DB_REL_VECTORS>, idlLatestLabel<DB_REL_VECTORS>, idlLabelExists<DB_REL_VECTORS>},
    {"connector", idlNextConnector, idlMaxConnectorId, idlConnectorExists},
};

const IdlKind* idlFind(const char* word) {
  // Tested here because the word comparison takes the length of both strings.
  if (!word) return nullptr;
  for (const IdlKind& k : idlKinds)
    if (dbKindWordCompare(word, k.word) == 0) return &k;
  return nullptr;
}

int idlTrimmedLength(const char* s) {
  int n = static_cast<int>(std::strlen(s));
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

// ---- new ids ---------------------------------------------------------------------

struct IdlAssign {
  const char* word;
  int check;
  // Next free id when the call began. Ids from here up are taken as unused, so candidate() looks
  // up only smaller ones.
  int32_t next;
  // Largest id put in the list so far; a candidate above it cannot be a duplicate, which saves the
  // linear search.
  int32_t largest = 0;
  int32_t* ids;
  int count = 0;

  bool inList(int32_t id) const {
    for (int i = 0; i < count; ++i)
      if (ids[i] == id) return true;
    return false;
  }
  // 0 accepted; 1 refused (reported).
  int candidate(int32_t id) {
    // Zero and negative ids are refused even when `check` is off. With next = 11, candidate 7 is
    // looked up in the database and 12 is not.
    bool refused = id <= 0;
    if (!refused && check && id < next && DbVerifyEntityExists(word, id) == 0) refused = true;
    if (!refused && id <= largest && inList(id)) refused = true;
    if (!refused) return 0;
    const char* strings[2] = {word, word};
    (void)MsgToFormC(DB_MSG_ID_REFUSED, 2, 13000000, &id, nullptr, 2, strings);
    return 1;
  }
  void add(int32_t id) {
    ids[count++] = id;
    if (id > largest) largest = id;
  }
  // First id above both the existing ones and the list: next 11 and largest 20 give 21, next 11
  // and largest 4 give 11.
  int32_t resume() const { return next > largest + 1 ? next : largest + 1; }
};

}  // namespace

int dbKindWordCompare(const char* text, const char* word) {
  const int a = idlTrimmedLength(text), b = idlTrimmedLength(word);
  const int n = a < b ? a : b;
  // The length difference decides only when the common part agrees, so "nod" does not pass for
  // "node" (3 - 4 = -1), while "NODE  " does.
  if (int c = StrNCmpNoCase(text, word, n)) return c;
  return a - b;
}

int DbGetNextIdLabel(const char* word, int32_t* next) {
  if (!next) return 0;
  *next = 0;
  const IdlKind* k = idlFind(word);
  if (!k) return 0;
  int32_t v = 0;
  // The return value is 0 even on failure; callers have to test *next, as DbAssignNewIds does.
  if (k->next(&v) != 0 || v < 0) return 0;
  *next = v;
  return 0;
}

int DbGetLatestIdLabel(const char* word, int32_t* latest) {
  if (!latest) return 0;
  *latest = 0;
  const IdlKind* k = idlFind(word);
  if (!k) return 0;
  int32_t v = 0;
  if (k->latest(&v) != 0 || v < 0) return 0;
  if (v != 0 && DbVerifyEntityExists(word, v) != 0) v = 0;
  *latest = v;
  return 0;
}

int DbVerifyEntityExists(const char* word, int32_t number) {
  const IdlKind* k = idlFind(word);
  if (!k) return 1;
  int st = k->exists(number);
  return st ? st : 0;
}

// Works in three stages: the given ids are checked and copied, further ids are checked one by one
// while they may collide, and the rest is filled in without checks once that is impossible.
int DbAssignNewIds(const char* word, int checkExisting, int givenCount, const int32_t* givenIds, int position, int base,
                   int deriveStep, int step, int wanted, int32_t* ids) {
  if (wanted <= 0) return 0;
  if ((base != 0 && base != 1) || position < base || !ids) return 1;
  IdlAssign a{word, checkExisting, 0, 0, ids, 0};
  (void)DbGetNextIdLabel(word, &a.next);
  if (a.next == 0) return 1;
  if (deriveStep) step = 1;
  int32_t latest = 0;
  (void)DbGetLatestIdLabel(word, &latest);
  // Latest 10 with step 5 continues at 15; with no latest entity the next free id is used.
  const int32_t afterLatest = latest > 0 ? latest + step : a.next;

  int32_t current = 0;
  // Stays true while `current` may meet an existing or listed id. It is cleared once the ids start
  // past both and do not descend.
  bool checks = true;
  const bool noGiven = !givenIds || givenCount <= 0 || givenIds[0] == 0;
  if (noGiven) {
    current = a.next;
    // A negative step runs down from the next free id into used ones, so it keeps the checks.
    if (step >= 0) checks = false;
  } else if (givenCount == 1) {
    // The single given id serves the first position only. It is not in the list yet; the checked
    // loop below or the final fill adds it.
    current = position == base ? givenIds[0] : afterLatest;
    if (current >= a.next && step >= 0) checks = false;
  } else {
    const int from = position - base;
    // With 5 given ids, base 1 and position 3, indices 2 to 4 are taken: 5 + 1 - 3 = 3. A position
    // past the given ids yields zero or less, and the loop is skipped.
    int take = givenCount + base - position;
    if (take > wanted) take = wanted;
    int taken = 0;
    bool refused = false;
    for (int i = 0; i < take; ++i) {
      const int32_t id = givenIds[from + i];
      // The first refusal drops the remaining given ids; those already accepted stay in the list.
      if (a.candidate(id)) {
        refused = true;
        break;
      }
      a.add(id);
      ++taken;
    }
    if (refused) {
      current = a.resume();
      if (step >= 0) checks = false;
    } else if (taken > 0) {
      const int32_t last = givenIds[from + taken - 1];
      // Given 10 and 14, the step becomes 4 and the next id 18; 20 and 17 give -3 and 14. It
      // cannot be zero, since a repeated id was refused above.
      if (deriveStep && taken >= 2) step = last - givenIds[from + taken - 2];
      current = last + step;
      if (current >= a.next && current > a.largest && step >= 0) checks = false;
    } else {
      current = afterLatest;
      if (current >= a.next && current > a.largest && step >= 0) checks = false;
    }
  }
  while (a.count < wanted && step != 0 && checks) {
    // One refusal ends the requested stepping: numbering goes on by 1 from resume(), where nothing
    // can collide.
    if (a.candidate(current)) {
      step = 1;
      current = a.resume();
      checks = false;
      break;
    }
    a.add(current);
    current += step;
    if (current >= a.next && current > a.largest && step > 0) checks = false;
  }
  // A zero step would hand out one id several times.
  if (step == 0) step = 1;
  // The step is positive here: a negative one stays in the loop above until the list is full or a
  // refusal resets it to 1.
  while (a.count < wanted) {
    if (current < 0) return 1;
    a.add(current);
    current += step;
  }
  return 0;
}

int SgmDbCountLabeledEntity(int type, int32_t* count) {
  if (!count) return DB_STS_REL_BAD_ARGUMENT;
  *count = 0;
  int relation;
  switch (type) {
    case 1:
      relation = DB_REL_POINT;
      break;
    case 2:
      relation = DB_REL_CURVE;
      break;
    case 3:
      relation = DB_REL_SURFACE;
      break;
    case 4:
      relation = DB_REL_SOLID;
      break;
    case 174:
      relation = DB_REL_PLANES;
      break;
    case 175:
      relation = DB_REL_VECTORS;
      break;
    default:
      return DB_STS_BAD_LABEL_TYPE;
  }
  BTreeIndex* ix = &dbRel(relation)->index[dbRelIndexNumber(relation, "label")];
  BTreeWalk walk;
  int st = bTreeWalkStart(&walk, ix);
  int32_t n = 0;
  void *key, *data;
  while (st == 0 && (st = bTreeWalkNext(&walk, &key, &data)) == 0) ++n;
  // Running out of records is the normal end of the walk. Another status is returned with *count
  // still 0, as the partial count is kept in `n`.
  if (st != DB_STS_MEM_NO_RECORD) return st;
  *count = n;
  return 0;
}
