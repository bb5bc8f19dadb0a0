// Session, errors, memory, marks, attributes and the older interface's start,
// stop, interface parameters and lists.
#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/solidkernel/skimpl.h"

namespace sk {

// Keeps the kernel's one session, whose entity table is indexed by tag, and serves the calls that
// read and change it. Calls on an entity mostly go through get, which checks the start, the tag
// and the class, and they record failures through fail. A mark holds a whole copy of the entity
// state; with delta callbacks registered, a short record of it also goes to the application's
// store and is compared on return. The registrations live beside the session, so they can be made
// before STAMOD; STOMOD clears both. Creating an entity may reallocate the table and invalidate
// pointers into it.
Session& session() {
  static Session s;
  return s;
}

// A success code leaves the remembered error alone, so a later successful call does not hide an
// earlier failure; PK_ERROR_ask_last clears it on reading.
int fail(int code) {
  if (code != SK_ERR_NONE) session().lastError = code;
  return code;
}

// The pointer leads into the table's vector, so it holds only until newEntity grows the table or a
// mark is restored. Unlike get, a miss here records no error.
Entity* find(int tag) {
  State& st = session().st;
  if (tag <= 0 || tag >= static_cast<int>(st.ents.size())) return nullptr;
  Entity& e = st.ents[static_cast<std::size_t>(tag)];
  // Class 0 marks a slot that was deleted or skipped. Tags are not reused within a session, so a
  // stale tag finds nothing instead of a newer entity.
  return e.cls ? &e : nullptr;
}

// The checks run in a fixed order: session, tag, class. On a wrong class e already points at the
// entity, so callers must go by the return code and not by e.
int get(int tag, int cls, Entity*& e) {
  if (!session().started) return fail(SK_ERR_NOT_STARTED);
  e = find(tag);
  if (!e) return fail(SK_ERR_BAD_TAG);
  if (cls && e->cls != cls) return fail(SK_ERR_WRONG_CLASS);
  return SK_ERR_NONE;
}

bool isSurfClass(int cls) { return cls >= SK_CLASS_PLANE && cls <= SK_CLASS_OTHER_SURF; }
bool isCurveClass(int cls) { return cls >= SK_CLASS_LINE && cls <= SK_CLASS_OTHER_CURVE; }
bool isTopolClass(int cls) { return cls >= SK_CLASS_VERTEX && cls <= SK_CLASS_REGION; }

int getSurf(int tag, Entity*& e) {
  // Class 0 lets any live entity through get; the range test below then accepts the whole family
  // of surface classes.
  if (int rc = get(tag, 0, e)) return rc;
  return isSurfClass(e->cls) ? SK_ERR_NONE : fail(SK_ERR_WRONG_CLASS);
}

int getCurve(int tag, Entity*& e) {
  if (int rc = get(tag, 0, e)) return rc;
  if (!isCurveClass(e->cls)) return fail(SK_ERR_WRONG_CLASS);
  return e->curve.IsNull() ? fail(SK_ERR_NO_GEOMETRY) : SK_ERR_NONE;  // parameter-space curves have no model-space form
}

int newEntity(int cls) {
  Session& s = session();
  const int tag = s.nextTag++;
  // The table can be shorter than the next tag, because marks use up tags and PK_MARK_goto
  // restores a smaller table without turning the counter back. With 5 slots and next tag 9 it
  // grows to 10, and tags 5 to 8 stay dead.
  if (static_cast<int>(s.st.ents.size()) <= tag) s.st.ents.resize(static_cast<std::size_t>(tag) + 1);
  s.st.ents[static_cast<std::size_t>(tag)].cls = cls;
  return tag;
}

}  // namespace sk

using namespace sk;

namespace {

bool started() { return session().started; }

int notStarted() { return fail(SK_ERR_NOT_STARTED); }

// The attribute and its field, checked against the definition's type.
int attribField(int attrib, int field, int type, Field*& f) {
  Entity* a = nullptr;
  if (int rc = get(attrib, SK_CLASS_ATTRIB, a)) return rc;
  // Fields are counted from 0, unlike the positions in the older interface's lists, which start at
  // 1.
  if (field < 0 || field >= static_cast<int>(a->fields.size())) return fail(SK_ERR_BAD_ARGUMENT);
  f = &a->fields[static_cast<std::size_t>(field)];
  return f->type == type ? SK_ERR_NONE : fail(SK_ERR_FIELD_TYPE);
}

// The list of the older interface and the 1-based range [start, start + count).
int listRange(const int* list, const int* start, const int* count, int type, Entity*& e) {
  // Codes found here are returned without being remembered, since the callers pass their result to
  // setFail, which does that.
  if (!list || !start || !count) return SK_ERR_BAD_ARGUMENT;
  if (int rc = get(*list, SK_CLASS_LIST, e)) return rc;
  if (type && e->listType != type) return SK_ERR_WRONG_CLASS;
  if (*start < 1 || *count < 0) return SK_ERR_BAD_ARGUMENT;
  return SK_ERR_NONE;
}

// Writes at a 1-based position and grows the list when needed. On an empty list, start 3 and count
// 2 give end 4: the list grows to 4, the values land at indexes 2 and 3, and indexes 0 and 1 read
// as zero.
template <class T>
int putRange(std::vector<T>& v, int start, int count, const T* values) {
  if (count > 0 && !values) return SK_ERR_BAD_ARGUMENT;
  const std::size_t end = static_cast<std::size_t>(start - 1) + static_cast<std::size_t>(count);
  if (v.size() < end) v.resize(end);
  std::copy(values, values + count, v.begin() + (start - 1));
  return SK_ERR_NONE;
}

// A range that passes the end is refused as a whole, not shortened. On a list of 4, start 3 with
// count 2 ends at 4 and is read; count 3 would end at 5 and fails with nothing copied.
template <class T>
int getRange(const std::vector<T>& v, int start, int count, T* values) {
  const std::size_t end = static_cast<std::size_t>(start - 1) + static_cast<std::size_t>(count);
  if (end > v.size() || (count > 0 && !values)) return SK_ERR_BAD_ARGUMENT;
  std::copy(v.begin() + (start - 1), v.begin() + static_cast<std::ptrdiff_t>(end), values);
  return SK_ERR_NONE;
}

}  // namespace

// Reading clears the error, so a second call in a row gives 0. A null argument is reported but not
// remembered, which leaves the pending error in place.
int PK_ERROR_ask_last(int* code) {
  if (!code) return SK_ERR_BAD_ARGUMENT;
  *code = std::exchange(session().lastError, 0);
  return SK_ERR_NONE;
}

// Arrays from handOut and strings from PK_ATTRIB_ask_string come from malloc, so they must be
// released here and not with delete. Null is accepted.
void PK_MEMORY_free(void* array) { std::free(array); }

namespace {

// Kept outside Session because STAMOD replaces the whole session, which would otherwise wipe
// callbacks registered before the start.
struct Registrations {
  SkDeltaCallbacks delta;
  bool haveDelta = false;
  SkFrustrum frustrum;
  bool haveFrustrum = false;
};
Registrations& registrations() {
  static Registrations r;
  return r;
}

// The record of a mark as its delta carries it: the mark, the next tag and
// the live tags of the state.
std::vector<int> deltaRecord(int mark, int nextTag, const State& st) {
  // The third slot is reserved for the number of live tags and filled in at the end. Mark 5 with
  // live tags 1, 2 and 4 gives 5, 6, 3, 1, 2, 4.
  std::vector<int> rec{mark, nextTag, 0};
  for (std::size_t t = 1; t < st.ents.size(); ++t)
    if (st.ents[t].cls) rec.push_back(static_cast<int>(t));
  rec[2] = static_cast<int>(rec.size()) - 3;
  return rec;
}

int writeDelta(int mark, const std::vector<int>& rec, int* key) {
  const SkDeltaCallbacks& cb = registrations().delta;
  *key = 0;
  // A key of 0 counts as a failed open even when the callback reports success, because 0 stands
  // for "no key" here and in adoptSession.
  if (cb.openForWrite(mark, key) || *key == 0) return SK_ERR_DELTA;
  const int n = static_cast<int>(rec.size() * sizeof(int));
  const int wrc = cb.write(*key, n, reinterpret_cast<const char*>(rec.data()));
  // The delta is closed even after a failed write. If either step fails it is removed, so the
  // store keeps no half-written delta under a key the session does not know.
  const int crc = cb.close(*key);
  if (wrc || crc) {
    (void)cb.remove(*key);
    return SK_ERR_DELTA;
  }
  return SK_ERR_NONE;
}

// Reads the delta back and checks it against the record it was written from.
int readDelta(int key, const std::vector<int>& want) {
  const SkDeltaCallbacks& cb = registrations().delta;
  if (cb.openForRead(key)) return SK_ERR_DELTA;
  // The expected record sets the size to read. Any difference in mark, next tag or live tags makes
  // the comparison fail.
  std::vector<int> got(want.size());
  const int rrc = cb.read(key, static_cast<int>(got.size() * sizeof(int)), reinterpret_cast<char*>(got.data()));
  const int crc = cb.close(key);
  return rrc || crc || got != want ? SK_ERR_DELTA : SK_ERR_NONE;
}

// Deletes the delta of the mark, when it has one.
int dropDelta(int mark) {
  Session& s = session();
  const auto it = s.deltaKeys.find(mark);
  if (it == s.deltaKeys.end()) return SK_ERR_NONE;
  const int key = it->second;
  // The key is forgotten before the removal is tried, so a failing callback cannot leave it
  // behind. The loop in STOMOD relies on this to come to an end.
  s.deltaKeys.erase(it);
  return registrations().haveDelta && registrations().delta.remove(key) ? SK_ERR_DELTA : SK_ERR_NONE;
}

}  // namespace

int PK_DELTA_register_callbacks(const SkDeltaCallbacks* callbacks) {
  if (!callbacks) return fail(SK_ERR_BAD_ARGUMENT);
  const SkDeltaCallbacks& c = *callbacks;
  // Counts the callbacks given. A full set of 6 turns deltas on and an empty set turns them off; a
  // partial set is refused, since writing, checking and dropping a delta need them all between
  // them.
  const int given = !!c.openForWrite + !!c.openForRead + !!c.close + !!c.write + !!c.read + !!c.remove;
  if (given != 0 && given != 6) return fail(SK_ERR_BAD_ARGUMENT);
  if (session().started && !session().deltaKeys.empty()) return fail(SK_ERR_STARTED);  // deltas in the old store
  registrations().delta = c;
  registrations().haveDelta = given == 6;
  return SK_ERR_NONE;
}

int SkDeltaCallbacksRegistered() { return registrations().haveDelta ? 1 : 0; }

int PK_SESSION_register_frustrum(const SkFrustrum* frustrum) {
  if (!frustrum) return fail(SK_ERR_BAD_ARGUMENT);
  // The frustrum is fixed while a session runs, because STAMOD calls its start function and STOMOD
  // later has to call the stop function of the same one.
  if (session().started) return fail(SK_ERR_STARTED);
  registrations().frustrum = *frustrum;
  registrations().haveFrustrum = true;
  return SK_ERR_NONE;
}

// Replaces the session and the registrations outright: entities held before are lost, and the old
// deltas are not removed from the store.
int sk::adoptSession(const SkSessionSeed* seed) {
  if (!seed) return fail(SK_ERR_BAD_ARGUMENT);
  Session& s = session();
  s = Session{};
  s.started = seed->started != 0;
  std::copy(std::begin(seed->params), std::end(seed->params), std::begin(s.params));
  s.lastError = seed->lastError;
  s.nextTag = seed->nextTag;
  for (int i = 0; i < seed->nMarks; ++i) {
    // An adopted mark comes with its tag but no entities, so going back to it yields an empty
    // table. A key of 0 means the mark has no delta.
    s.marks.emplace(seed->marks[i], State{});
    if (seed->keys[i]) s.deltaKeys[seed->marks[i]] = seed->keys[i];
  }
  Registrations& r = registrations();
  r.delta = seed->delta;
  r.haveDelta = seed->haveDelta != 0;
  r.frustrum = seed->frustrum;
  r.haveFrustrum = seed->haveFrustrum != 0;
  return SK_ERR_NONE;
}

int SkFrustrumRegistered() { return registrations().haveFrustrum ? 1 : 0; }

// Valid slots are 0 to 26. Null stands for no frustrum, an index out of range or an empty slot, so
// callers test the result before calling it.
SkFrustrumFn SkFrustrumSlot(int i) {
  if (!registrations().haveFrustrum || i < 0 || i >= 27) return nullptr;
  return registrations().frustrum.slots[i];
}

int PK_MARK_create(int* mark) {
  if (!started()) return notStarted();
  if (!mark) return fail(SK_ERR_BAD_ARGUMENT);
  Session& s = session();
  // The delta is written under the tag the mark is about to get, before the counter moves. A
  // failed write therefore leaves no mark and uses up no tag.
  const int tag = s.nextTag;
  if (registrations().haveDelta) {
    int key = 0;
    if (int rc = writeDelta(tag, deltaRecord(tag, tag + 1, s.st), &key)) return fail(rc);
    s.deltaKeys[tag] = key;
  }
  *mark = s.nextTag++;
  // The mark takes a full copy of the entity table and the definition names, so its cost grows
  // with everything in the session.
  s.marks.emplace(*mark, s.st);
  return SK_ERR_NONE;
}

// The delta is checked before anything changes, so a mismatch leaves the current state as it was.
// The mark itself survives and can be returned to again.
int PK_MARK_goto(int mark) {
  if (!started()) return notStarted();
  Session& s = session();
  auto it = s.marks.find(mark);
  if (it == s.marks.end()) return fail(SK_ERR_BAD_MARK);
  const auto key = s.deltaKeys.find(mark);
  if (key != s.deltaKeys.end() && registrations().haveDelta) {
    // The next tag is not rolled back: tags stay unique for the session.
    if (int rc = readDelta(key->second, deltaRecord(mark, mark + 1, it->second))) return fail(rc);
  }
  s.st = it->second;
  int rc = SK_ERR_NONE;
  // Tags only grow and the map is sorted by them, so the marks after this one are the later ones.
  // With marks 3, 8 and 12, going to 8 drops 12. A delta that cannot be removed is reported at the
  // end, but the rollback is still completed.
  for (auto later = std::next(it); later != s.marks.end(); ++later)
    if (int d = dropDelta(later->first)) rc = d;
  s.marks.erase(std::next(it), s.marks.end());
  return rc ? fail(rc) : SK_ERR_NONE;
}

int PK_MARK_delete(int mark) {
  if (!started()) return notStarted();
  // Only the saved copy goes; the current entities and the other marks are untouched. The mark
  // stays deleted even when removing its delta fails.
  if (!session().marks.erase(mark)) return fail(SK_ERR_BAD_MARK);
  return dropDelta(mark) ? fail(SK_ERR_DELTA) : SK_ERR_NONE;
}

int PK_ENTITY_ask_class(int entity, int* cls) {
  Entity* e = nullptr;
  if (!cls) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(entity, 0, e)) return rc;
  *cls = e->cls;
  return SK_ERR_NONE;
}

int PK_ENTITY_ask_identifier(int entity, int* identifier) {
  Entity* e = nullptr;
  if (!identifier) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(entity, 0, e)) return rc;
  *identifier = entity;
  return SK_ERR_NONE;
}

// A dead or unknown tag is answered with 0 and no error, where PK_ENTITY_ask_class would fail on
// it.
int PK_ENTITY_is_curve(int entity, int* isCurve) {
  if (!started()) return notStarted();
  if (!isCurve) return fail(SK_ERR_BAD_ARGUMENT);
  const Entity* e = find(entity);
  *isCurve = e && isCurveClass(e->cls) ? 1 : 0;
  return SK_ERR_NONE;
}

int PK_ENTITY_is_surf(int entity, int* isSurf) {
  if (!started()) return notStarted();
  if (!isSurf) return fail(SK_ERR_BAD_ARGUMENT);
  const Entity* e = find(entity);
  *isSurf = e && isSurfClass(e->cls) ? 1 : 0;
  return SK_ERR_NONE;
}

// Attributes are listed in order of creation, so the first match is the oldest one still attached.
// An entity without a match gives 0 and success.
int PK_ENTITY_ask_first_attrib(int entity, int attdef, int* attrib) {
  Entity* e = nullptr;
  Entity* d = nullptr;
  if (!attrib) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(entity, 0, e)) return rc;
  if (int rc = get(attdef, SK_CLASS_ATTDEF, d)) return rc;
  *attrib = 0;
  for (int a : e->attribs)
    if (find(a)->attdef == attdef) {
      *attrib = a;
      break;
    }
  return SK_ERR_NONE;
}

// An attdef of 0 deletes every attribute of the entity. Each deleted slot is blanked, and the
// owner's list is rebuilt from the survivors in their old order.
int PK_ENTITY_delete_attribs(int entity, int attdef, int* nDeleted) {
  Entity* e = nullptr;
  if (int rc = get(entity, 0, e)) return rc;
  int n = 0;
  std::vector<int> kept;
  for (int a : e->attribs) {
    Entity* ae = find(a);
    if (attdef == 0 || ae->attdef == attdef) {
      *ae = Entity{};
      ++n;
    } else {
      kept.push_back(a);
    }
  }
  e->attribs = std::move(kept);
  if (nDeleted) *nDeleted = n;
  return SK_ERR_NONE;
}

int PK_ATTDEF_create(const char* name, int nFields, const int* fieldTypes, int* attdef) {
  if (!started()) return notStarted();
  if (!name || !*name || !attdef || nFields < 0 || (nFields > 0 && !fieldTypes)) return fail(SK_ERR_BAD_ARGUMENT);
  // Types and name are checked before newEntity, so a refused definition uses no tag.
  for (int i = 0; i < nFields; ++i)
    if (fieldTypes[i] < SK_FIELD_INT || fieldTypes[i] > SK_FIELD_STRING) return fail(SK_ERR_BAD_ARGUMENT);
  State& st = session().st;
  if (st.attdefByName.count(name)) return fail(SK_ERR_ATTDEF_EXISTS);
  const int tag = newEntity(SK_CLASS_ATTDEF);
  Entity& d = *find(tag);
  d.name = name;
  d.fieldTypes.assign(fieldTypes, fieldTypes + nFields);
  st.attdefByName.emplace(name, tag);
  *attdef = tag;
  return SK_ERR_NONE;
}

int PK_ATTDEF_find(const char* name, int* attdef) {
  if (!started()) return notStarted();
  if (!name || !attdef) return fail(SK_ERR_BAD_ARGUMENT);
  const State& st = session().st;
  auto it = st.attdefByName.find(name);
  *attdef = it == st.attdefByName.end() ? 0 : it->second;
  return SK_ERR_NONE;
}

int PK_ATTRIB_create_empty(int owner, int attdef, int* attrib) {
  Entity* e = nullptr;
  Entity* d = nullptr;
  if (!attrib) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(owner, 0, e)) return rc;
  if (int rc = get(attdef, SK_CLASS_ATTDEF, d)) return rc;
  if (e->cls == SK_CLASS_ATTRIB || e->cls == SK_CLASS_ATTDEF) return fail(SK_ERR_WRONG_CLASS);
  // A copy is needed here: once newEntity has moved the table, both e and d may dangle. That is
  // also why the owner is looked up again below.
  const std::vector<int> types = d->fieldTypes;
  const int tag = newEntity(SK_CLASS_ATTRIB);  // may move the entity table
  Entity& a = *find(tag);
  a.owner = owner;
  a.attdef = attdef;
  a.body = find(owner)->body;
  for (int t : types) a.fields.push_back(Field{t, {}, {}, {}});
  find(owner)->attribs.push_back(tag);
  *attrib = tag;
  return SK_ERR_NONE;
}

int PK_ATTRIB_set_ints(int attrib, int field, int n, const int* values) {
  Field* f = nullptr;
  if (int rc = attribField(attrib, field, SK_FIELD_INT, f)) return rc;
  if (n < 0 || (n > 0 && !values)) return fail(SK_ERR_BAD_ARGUMENT);
  // The new values replace the whole field, and a count of 0 empties it. The doubles setter works
  // the same way.
  f->ints.assign(values, values + n);
  return SK_ERR_NONE;
}

int PK_ATTRIB_set_doubles(int attrib, int field, int n, const double* values) {
  Field* f = nullptr;
  if (int rc = attribField(attrib, field, SK_FIELD_DOUBLE, f)) return rc;
  if (n < 0 || (n > 0 && !values)) return fail(SK_ERR_BAD_ARGUMENT);
  f->doubles.assign(values, values + n);
  return SK_ERR_NONE;
}

int PK_ATTRIB_set_string(int attrib, int field, const char* value) {
  Field* f = nullptr;
  if (int rc = attribField(attrib, field, SK_FIELD_STRING, f)) return rc;
  if (!value) return fail(SK_ERR_BAD_ARGUMENT);
  f->text = value;
  return SK_ERR_NONE;
}

int PK_ATTRIB_ask_ints(int attrib, int field, int* n, int** values) {
  Field* f = nullptr;
  if (int rc = attribField(attrib, field, SK_FIELD_INT, f)) return rc;
  return handOut(f->ints, n, values);
}

int PK_ATTRIB_ask_doubles(int attrib, int field, int* n, double** values) {
  Field* f = nullptr;
  if (int rc = attribField(attrib, field, SK_FIELD_DOUBLE, f)) return rc;
  return handOut(f->doubles, n, values);
}

int PK_ATTRIB_ask_string(int attrib, int field, char** value) {
  Field* f = nullptr;
  if (int rc = attribField(attrib, field, SK_FIELD_STRING, f)) return rc;
  if (!value) return fail(SK_ERR_BAD_ARGUMENT);
  *value = static_cast<char*>(std::malloc(f->text.size() + 1));
  std::memcpy(*value, f->text.c_str(), f->text.size() + 1);
  return SK_ERR_NONE;
}

// ---- The older interface: session and lists ------------------------------------

void STAMOD(const int* journal, const char* appText, const int* appTextLen, int* ifail) {
  (void)journal;
  (void)appText;
  (void)appTextLen;
  Session& s = session();
  if (s.started) return setFail(ifail, SK_ERR_STARTED);
  // The frustrum's start function runs while the session is still stopped. If it reports a code,
  // that code is returned and the session stays stopped.
  if (const auto start = reinterpret_cast<SkFrustrumSessionFn>(SkFrustrumSlot(SK_FRU_START))) {
    int code = 0;
    start(&code);
    if (code) return setFail(ifail, code);
  }
  s = Session{};
  s.started = true;
  if (ifail) *ifail = 0;
}

void STOMOD(int* ifail) {
  Session& s = session();
  if (!s.started) return setFail(ifail, SK_ERR_NOT_STARTED);
  int rc = SK_ERR_NONE;
  // Deltas must go while the callbacks are still registered, so this comes before the
  // registrations are cleared. One failure does not stop the others from being dropped.
  while (!s.deltaKeys.empty())
    if (int d = dropDelta(s.deltaKeys.begin()->first)) rc = d;
  s = Session{};
  if (const auto stop = reinterpret_cast<SkFrustrumSessionFn>(SkFrustrumSlot(SK_FRU_STOP))) {
    int code = 0;
    stop(&code);
    if (code && !rc) rc = code;
  }
  registrations() = Registrations{};  // registrations last one session
  // The error is recorded after the reset, in the fresh session, so PK_ERROR_ask_last can still
  // report it once the kernel has stopped.
  if (rc) return setFail(ifail, rc);
  if (ifail) *ifail = 0;
}

void SEINTP(const int* param, const int* ivalue, const double* rvalue, int* ifail) {
  (void)rvalue;
  if (!started()) return setFail(ifail, SK_ERR_NOT_STARTED);
  // Parameters are numbered 1 to 20 and index the array directly, which is why it has 21 slots.
  if (!param || !ivalue || *param < 1 || *param > 20) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  session().params[*param] = *ivalue;
  if (ifail) *ifail = 0;
}

int SkSessionStarted() { return started() ? 1 : 0; }

int SkInterfaceParameter(int param) { return param >= 1 && param <= 20 ? session().params[param] : 0; }

void CRLIST(const int* type, int* list, int* ifail) {
  if (!started()) return setFail(ifail, SK_ERR_NOT_STARTED);
  if (!type || !list || *type < SK_LIST_INT || *type > SK_LIST_TAG) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  *list = newEntity(SK_CLASS_LIST);
  // The type fixed here decides which calls accept the list: reals are kept in one vector,
  // integers and tags in another.
  find(*list)->listType = *type;
  if (ifail) *ifail = 0;
}

void PTRLLI(const int* list, const int* start, const int* count, const double* values, int* ifail) {
  Entity* e = nullptr;
  int rc = listRange(list, start, count, SK_LIST_REAL, e);
  if (!rc) rc = putRange(e->reals, *start, *count, values);
  setFail(ifail, rc);
}

void PTTGLI(const int* list, const int* start, const int* count, const int* tags, int* ifail) {
  Entity* e = nullptr;
  int rc = listRange(list, start, count, SK_LIST_TAG, e);
  if (!rc) rc = putRange(e->ints, *start, *count, tags);
  setFail(ifail, rc);
}

void GTINLI(const int* list, const int* start, const int* count, int* values, int* ifail) {
  Entity* e = nullptr;
  int rc = listRange(list, start, count, SK_LIST_INT, e);
  if (!rc) rc = getRange(e->ints, *start, *count, values);
  setFail(ifail, rc);
}

void GTRLLI(const int* list, const int* start, const int* count, double* values, int* ifail) {
  Entity* e = nullptr;
  int rc = listRange(list, start, count, SK_LIST_REAL, e);
  if (!rc) rc = getRange(e->reals, *start, *count, values);
  setFail(ifail, rc);
}

void GTTGLI(const int* list, const int* start, const int* count, int* tags, int* ifail) {
  Entity* e = nullptr;
  int rc = listRange(list, start, count, SK_LIST_TAG, e);
  if (!rc) rc = getRange(e->ints, *start, *count, tags);
  setFail(ifail, rc);
}

void DELIST(const int* list, int* ifail) {
  Entity* e = nullptr;
  if (!list) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = get(*list, SK_CLASS_LIST, e)) return setFail(ifail, rc);
  *e = Entity{};
  if (ifail) *ifail = 0;
}

void ENENTY(const int* code, const int* entity, const int* nMax, int* items, int* nItems, int* ifail) {
  Entity* e = nullptr;
  if (!code || !entity || !nMax || !nItems || (*nMax > 0 && !items)) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = get(*entity, 0, e)) return setFail(ifail, rc);
  // The answer holds a group code, a general class and the exact class. A plane gives 1001,
  // SK_CLASS_SURF, SK_CLASS_PLANE; a face gives 1002 and its own class twice; a list keeps 1003.
  int answer[3] = {1003, e->cls, e->cls};
  if (isTopolClass(e->cls)) answer[0] = 1002;
  if (e->cls == SK_CLASS_POINT || isCurveClass(e->cls) || isSurfClass(e->cls)) answer[0] = 1001;
  if (isCurveClass(e->cls)) answer[1] = SK_CLASS_CURVE;
  if (isSurfClass(e->cls)) answer[1] = SK_CLASS_SURF;
  *nItems = std::min(*nMax, 3);
  for (int i = 0; i < *nItems; ++i) items[i] = answer[i];
  if (ifail) *ifail = 0;
}
