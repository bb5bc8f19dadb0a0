// Application-region items and lists, and the item queries of bundles.
#include "db/fa/region/appregion.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcregionsteps.h"
#include "db/fa/pp/ppstatus.h"
#include "db/util/dbintlist.h"
#include "utilities/memory/mem.h"
#include "db/util/dbstatus.h"

namespace {

// The table names are more than message text: DbAppRegionResultToStatus compares them to choose
// the status of a missing row.
constexpr const char* kArItemTable = "AppRegionItem";
constexpr const char* kArListTable = "AppRegionList";
constexpr int kArNoWorkMemory = 29001001;

// Distinct members (first occurrence kept).
template <class T>
std::vector<KdbRef<T>> arDistinct(const std::vector<KdbRef<T>>& v) {
  std::vector<KdbRef<T>> out;
  // Rows are compared by auto id, so two handles on the same row count as one member. The search
  // is linear, which makes the cost grow with the square of the distinct members.
  std::vector<std::int64_t> seen;
  for (const auto& m : v) {
    std::int64_t id = m.getAutoId();
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    out.push_back(m);
  }
  return out;
}

// ---- compact membership: runs of element ids ---------------------------------------------------
// A list whose members are all plain elements without items of their own keeps them as runs
// (AppRegionRun rows). Any change that needs items turns the list back into items first
// (arPlain); readers take the runs as they are.

constexpr const char* kArRunTable = "AppRegionRun";

// Only a whole element, with sub id 0, can be a run member. Other kinds and elements with a sub id
// need an item.
bool arRunnable(int type, int subId) { return type == FA_KIND_ELEMENT && subId == 0; }

// Runs of the list in list order.
int arRunsOf(int listId, std::vector<DbAppRegionRun>& runs) {
  runs.clear();
  AppRegionRunls key;
  // Only the first key column is fixed, so the iterator covers all runs of this list. A list
  // without runs is a normal case that gives an empty vector and status 0.
  key.setAny(0, listId);
  KdbIter<AppRegionRun> it;
  KdbResult r = AppRegionRun::initIterator(it, key, 1);
  if (r.value() == kdbNotFound) return 0;
  if (!r.isOk()) return DbAppRegionResultToStatus(r, kArRunTable);
  InstanceHandle h;
  while (it.next(h).isOk()) {
    KdbRef<AppRegionRun> run(h);
    runs.push_back({run->first(), run->last()});
  }
  return 0;
}

// The last run of the list (null when the list keeps no runs).
int arLastRun(int listId, KdbRef<AppRegionRun>& run) {
  run.setNull();
  AppRegionRunls key;
  key.setAny(0, listId);
  InstanceHandle h;
  // With the list id fixed, the maximum of the key is the run with the highest seq, which is the
  // one an append may extend.
  KdbResult r = AppRegionRun::lookupMax(key, 1, h);
  if (r.value() == kdbNotFound) return 0;
  if (!r.isOk()) return DbAppRegionResultToStatus(r, kArRunTable);
  run = KdbRef<AppRegionRun>(h);
  return 0;
}

// The run holding element `id` (null when none): runs are disjoint, so it is the first run
// whose last id is at or above `id`, when it starts at or below it.
int arRunHolding(int id, KdbRef<AppRegionRun>& run) {
  run.setNull();
  Database* db = Db::getCurrent();
  if (!db) return DbAppRegionResultToStatus(KdbResult(kdbNoDatabase, -1), kArRunTable);
  AppRegionRunxLast low, high;
  low.setAny(0, static_cast<std::int32_t>(id));
  high.setAny(0, static_cast<std::int32_t>(INT32_MAX));
  BaseIter it;
  KdbResult r = db->rangeLookup(it, low, high);
  if (r.value() == kdbNotFound) return 0;
  if (!r.isOk()) return DbAppRegionResultToStatus(r, kArRunTable);
  InstanceHandle h;
  if (!it.next(h).isOk()) return 0;
  KdbRef<AppRegionRun> found(h);
  // With runs 1 to 5 and 10 to 20, id 12 finds the run 10 to 20 and is held by it. Id 7 finds the
  // same run, but that starts above 7, so the result stays null.
  if (found->first() <= id) run = found;
  return 0;
}

// The members that exist only in the runs are gone afterwards, so a caller that still needs them
// reads the runs first, as arPlain does.
int arDropRuns(int listId) {
  AppRegionRunls key;
  key.setAny(0, listId);
  KdbIter<AppRegionRun> it;
  KdbResult r = AppRegionRun::initIterator(it, key, 1);
  if (r.value() == kdbNotFound) return 0;
  if (!r.isOk()) return DbAppRegionResultToStatus(r, kArRunTable);
  // The handles are collected before the first removal, so the iterator is not advanced over rows
  // that are being deleted.
  std::vector<InstanceHandle> doomed;
  InstanceHandle h;
  while (it.next(h).isOk()) doomed.push_back(h);
  for (InstanceHandle& d : doomed) {
    KdbResult rr = d.remove();
    if (!rr.isOk()) return DbAppRegionResultToStatus(rr, kArRunTable);
  }
  return 0;
}

std::int64_t arRunsTotal(const std::vector<DbAppRegionRun>& runs) {
  std::int64_t n = 0;
  // Both ends belong to the run, so 5 to 9 counts 9 - 5 + 1 = 5 elements. The sum is 64-bit
  // because a run can span more ids than an int can count.
  for (const DbAppRegionRun& r : runs) n += static_cast<std::int64_t>(r.last) - r.first + 1;
  return n;
}

// The item of (type, id, subId), made when missing, without looking at runs.
int arItemRow(int type, int id, int subId, KdbRef<AppRegionItem>& item, bool* created) {
  // Runs of new items cost one insert each, runs of existing ones one lookup.
  static bool insertFirst = false;
  // insertFirst is kept between calls and predicts from the last outcome. For new ids 1, 2 and 3
  // the first call does a lookup and an insert, the next two only an insert; a duplicate then
  // switches back to looking up first.
  if (created) *created = false;
  KdbResult r;
  bool inserted = false;
  if (insertFirst) {
    r = AppRegionItem::insert(item, type, id, subId);
    inserted = true;
    // The prediction was wrong and the row exists, so it is looked up. Both branches therefore end
    // with the same item, and the flag affects only the number of statements.
    if (r.value() == kdbDuplicate) {
      r = AppRegionItem::lookup(item, type, id, subId);
      insertFirst = false;
      inserted = false;
    }
  } else {
    r = AppRegionItem::lookup(item, type, id, subId);
    if (r.value() == kdbNotFound) {
      r = AppRegionItem::insert(item, type, id, subId);
      insertFirst = true;
      inserted = true;
    }
  }
  // True only for a row that this call inserted; arAppendRow relies on it to skip its membership
  // test.
  if (created) *created = inserted && r.isOk();
  return DbAppRegionResultToStatus(r, kArItemTable);
}

// Appends an item to the list's items (the list keeps no runs).
int arAppendRow(KdbRef<AppRegionList>& list, KdbRef<AppRegionItem>& item, bool fresh) {
  KdbRefList<AppRegionItem> items = list->appRegionItems();
  // A fresh item cannot be in the list yet, so the scan is skipped. Passing fresh for an item that
  // is already a member would add it a second time.
  if (!fresh && items.contains(item)) return 0;
  KdbResult r = items.insert(item);
  if (r.isOk()) {
    // The membership is stored on both sides: the list's items and the item's own lists. A back
    // reference that is already there is fine, so the duplicate result is cleared.
    r = item->appRegionList().insert(list);
    if (r.value() == kdbDuplicate) r = KdbResult();
  }
  return DbAppRegionResultToStatus(r, kArListTable);
}

// Turns the list's runs into items, in list order.
int arPlain(KdbRef<AppRegionList>& list) {
  if (list.isNull()) return 0;
  const int listId = list->id();
  std::vector<DbAppRegionRun> runs;
  if (int st = arRunsOf(listId, runs)) return st;
  if (runs.empty()) return 0;
  // The runs go before the items are made, because an element must not be a run member and have an
  // item with sub id 0 at once, and arAppendRow expects a list without runs. They were copied to
  // the vector above.
  if (int st = arDropRuns(listId)) return st;
  // The loop counter is 64 bits wide so that a run ending at INT32_MAX can still step past its end
  // and stop.
  for (const DbAppRegionRun& run : runs)
    for (std::int64_t id = run.first; id <= run.last; ++id) {
      KdbRef<AppRegionItem> item;
      bool created = false;
      // Uses arItemRow directly: this list's runs are already dropped and runs are disjoint, so no
      // run is left that could hold the element.
      if (int st = arItemRow(FA_KIND_ELEMENT, static_cast<int>(id), 0, item, &created)) return st;
      if (int st = arAppendRow(list, item, created)) return st;
    }
  return 0;
}

// Before an item of element `id` is looked for or made: the list whose run holds the element
// turns into items.
int arPlainHolder(int type, int id, int subId) {
  // Other kinds and sub ids are never in runs, so they cost no lookup here.
  if (!arRunnable(type, subId)) return 0;
  KdbRef<AppRegionRun> run;
  if (int st = arRunHolding(id, run)) return st;
  if (run.isNull()) return 0;
  KdbRef<AppRegionList> list;
  KdbResult r = AppRegionList::lookup(list, run->listId());
  if (!r.isOk()) {
    // A run of a list that is gone holds nothing.
    if (r.value() == kdbNotFound) return DbAppRegionResultToStatus(run.remove(), kArRunTable);
    return DbAppRegionResultToStatus(r, kArListTable);
  }
  // The whole list is converted, not just the element asked for: with a run of 1 to 1000, asking
  // for element 5 makes 1000 items.
  return arPlain(list);
}

// Where the last run append left off: the list's last run and a bound above which no element
// has an item or lies in a run. Valid while the database is unchanged since then.
struct ArRunCursor {
  // A null db marks the cursor as unusable, which forces the next add to read its position from
  // the tables.
  Database* db = nullptr;
  // The database's change stamp right after the last append. A different value means something
  // else has changed since, so the bound and the run may no longer hold.
  std::uint64_t stamp = 0;
  std::int64_t listRow = 0;
  int listId = 0;
  KdbRef<AppRegionRun> run;
  // A seq of 0 means that the list has no run yet, so the next append starts run 1.
  int seq = 0, first = 0, last = 0;
  std::int64_t bound = 0;
};

ArRunCursor& arCursor() {
  // There is one cursor for all lists, so adding alternately to two lists moves it each time and
  // takes the slow path of arAddRun.
  static ArRunCursor cursor;
  return cursor;
}

// The largest element id that has an item or lies in a run (INT_MIN when none).
int arElementBound(std::int64_t* bound) {
  *bound = INT_MIN;
  // With the kind fixed, the maximum of this key gives the largest element id among the items,
  // whatever its sub id. It is read from column 1 of the key that lookupMax filled in.
  AppRegionItemxEntity items;
  items.setAny(0, static_cast<std::int32_t>(FA_KIND_ELEMENT));
  KdbResult r = AppRegionItem::lookupMax(items, 1);
  if (r.isOk())
    *bound = items.getInt(1);
  else if (r.value() != kdbNotFound)
    return DbAppRegionResultToStatus(r, kArItemTable);
  // No column is fixed here, so this is the largest last id of all runs. With items up to 40 and a
  // highest run of 100 to 250 the bound is 250, and ids from 251 up are known to be new.
  AppRegionRunxLast runs;
  r = AppRegionRun::lookupMax(runs, 0);
  if (r.isOk())
    *bound = std::max(*bound, runs.getInt(0));
  else if (r.value() != kdbNotFound)
    return DbAppRegionResultToStatus(r, kArRunTable);
  return 0;
}

// Extends the cursor's run or starts the next run of its list (seq 0: the list has none yet);
// the cursor is left on the run written. The run is changed through the cursor's own handle,
// so that a run growing by one id at a time stays one pending row change.
int arAppendToRuns(ArRunCursor& c, int id) {
  KdbResult r;
  // Only the directly following id extends the run, so list order is kept: adding 5, 6, 4 gives
  // the runs 5 to 6 and 4 to 4. The INT32_MAX test keeps c.last + 1 from overflowing.
  if (c.seq != 0 && c.last != INT32_MAX && c.last + 1 == id) {
    r = c.run->set_last(id);
    c.last = id;
  } else {
    KdbRef<AppRegionRun> next;
    r = AppRegionRun::insert(next, c.listId, c.seq + 1);
    if (r.isOk()) r = next->set_first(id);
    if (r.isOk()) r = next->set_last(id);
    c.run = next;
    c.seq += 1;
    c.first = c.last = id;
  }
  if (int st = DbAppRegionResultToStatus(r, kArRunTable)) {
    // After a failed write the cursor may not match the stored run, so it is given up.
    c.db = nullptr;
    return st;
  }
  c.bound = std::max<std::int64_t>(c.bound, id);
  // Taken after the write, so that the cursor's own change is not mistaken for a foreign one on
  // the next call.
  c.stamp = c.db->getChangeStamp();
  return 0;
}

// Adds element `id` as a run member when the list is empty or keeps runs and the element has no
// item; *done false when it has to be added as an item. Ids above every element id known to the
// items and runs, added while nothing else changes the database, cost no statement.
int arAddRun(int id, KdbRef<AppRegionList>& list, bool* done) {
  *done = false;
  ArRunCursor& c = arCursor();
  Database* db = Db::getCurrent();
  // Leaves done false, so the caller goes on to the item path, which reports its own status.
  if (!db) return 0;
  // The fast path: nothing has changed since the last append, the list is the same, and an id
  // above the bound can have neither an item nor a run. The checks of the slow path would find
  // nothing.
  if (c.db == db && c.stamp == db->getChangeStamp() && c.listRow == list.getAutoId() && id > c.bound) {
    *done = true;
    return arAppendToRuns(c, id);
  }
  // Given up until the end of the slow path, so that the early returns below do not leave a stale
  // position behind.
  c.db = nullptr;
  const int listId = list->id();
  KdbRef<AppRegionRun> last;
  if (int st = arLastRun(listId, last)) return st;
  // A list that already has items stays with items; runs and items are not mixed in one list.
  if (last.isNull() && list->appRegionItems().getCount() != 0) return 0;
  KdbRef<AppRegionItem> row;
  KdbResult r = AppRegionItem::lookup(row, FA_KIND_ELEMENT, id, 0);
  // An element that has an item is added through that item, since it may already be shared with
  // other lists.
  if (r.isOk()) return 0;
  if (r.value() != kdbNotFound) return DbAppRegionResultToStatus(r, kArItemTable);
  KdbRef<AppRegionRun> holder;
  if (int st = arRunHolding(id, holder)) return st;
  // Held by this list, the element is already a member and nothing is left to do. Held by another
  // list, it has to become an item, because a run member belongs to one list only; the caller then
  // converts both lists.
  if (!holder.isNull()) {
    *done = holder->listId() == listId;
    return 0;
  }
  *done = true;
  std::int64_t bound = 0;
  // Read before the append; arAppendToRuns raises it to the new id afterwards.
  if (int st = arElementBound(&bound)) return st;
  c.db = db;
  c.listRow = list.getAutoId();
  c.listId = listId;
  c.bound = bound;
  c.seq = last.isNull() ? 0 : last->seq();
  c.first = last.isNull() ? 0 : last->first();
  c.last = last.isNull() ? 0 : last->last();
  c.run = last;
  return arAppendToRuns(c, id);
}

bool arAllFem(const KdbRef<AppRegionList>& list) { return !list.isNull() && list->allFem(); }

// Members of the list: items, or the elements of its runs.
int arMemberCount(const KdbRef<AppRegionList>& list) {
  // A list has items or runs but not both, so a nonzero item count is the whole answer and the
  // runs need not be read.
  const int items = list->appRegionItems().getCount();
  if (items != 0) return items;
  std::vector<DbAppRegionRun> runs;
  if (arRunsOf(list->id(), runs)) return 0;
  return static_cast<int>(arRunsTotal(runs));
}

// True when the list has neither items nor runs; no statement while the run cursor is on the
// list.
bool arIsEmpty(const KdbRef<AppRegionList>& list) {
  const ArRunCursor& c = arCursor();
  Database* db = Db::getCurrent();
  // A cursor that stands on this list with a run written proves that the list has a member.
  if (db && c.db == db && c.stamp == db->getChangeStamp() && c.seq > 0 && c.listRow == list.getAutoId()) return false;
  KdbRef<AppRegionRun> run;
  // A run, or a failure to read the runs, counts as not empty, so callers do not treat the list as
  // new.
  if (arLastRun(list->id(), run) != 0 || !run.isNull()) return false;
  return list->appRegionItems().getCount() == 0;
}

// All runs of all lists by increasing element id.
int arAllRuns(std::vector<DbAppRegionRun>& runs) {
  runs.clear();
  KdbIter<AppRegionRun> it;
  KdbResult r = AppRegionRun::getAll(it);
  if (r.value() == kdbNotFound) return 0;
  if (!r.isOk()) return DbAppRegionResultToStatus(r, kArRunTable);
  InstanceHandle h;
  while (it.next(h).isOk()) {
    KdbRef<AppRegionRun> run(h);
    runs.push_back({run->first(), run->last()});
  }
  // Runs come back per row, not by id. As they are disjoint, sorting by the first id alone puts
  // all their elements in increasing order.
  std::sort(runs.begin(), runs.end(),
            [](const DbAppRegionRun& a, const DbAppRegionRun& b) { return a.first < b.first; });
  return 0;
}

int arSetAllFem(KdbRef<AppRegionList>& list, bool value) {
  return DbAppRegionResultToStatus(list->set_allFem(KdbLogical(value)), kArListTable);
}

bool arIsDependentKind(int kind, int dependent) {
  // The relation goes one way: an element takes its faces and edges with it, but a face does not
  // take its element.
  switch (kind) {
    case FA_KIND_SURFACE:
      return dependent == FA_KIND_SURFACE_SUB;
    case FA_KIND_SOLID:
      return dependent == FA_KIND_SOLID_SUB;
    case FA_KIND_ELEMENT:
      return dependent == FA_KIND_ELEMENT_FACE || dependent == FA_KIND_ELEMENT_EDGE;
    default:
      return false;
  }
}

// Adds one entity (id 0 adds nothing); the caller keeps allFem.
int arAddEntity(int type, int id, int subId, KdbRef<AppRegionList>& list) {
  if (id == 0) return 0;
  // Runs are tried first. When arAddRun leaves done false, the element goes through the item path
  // below like any other kind.
  if (arRunnable(type, subId)) {
    bool done = false;
    if (int st = arAddRun(id, list, &done)) return st;
    if (done) return 0;
  }
  // The list must be free of runs before an item is appended. DbAppRegionItemFindOrCreate then
  // does the same for another list whose run holds this element.
  if (int st = arPlain(list)) return st;
  KdbRef<AppRegionItem> item;
  bool created = false;
  if (int st = DbAppRegionItemFindOrCreate(type, id, subId, item, &created)) return st;
  return arAppendRow(list, item, created);
}

// Removes the items of `list` selected by `pick`, releasing each.
template <class Pick>
int arRemoveWhere(KdbRef<AppRegionList>& list, Pick pick) {
  // Run members are all plain elements, so when pick takes elements the runs can be dropped
  // without making items first. Otherwise they are expanded and each item is tested.
  if (pick(FA_KIND_ELEMENT)) {
    if (int st = arDropRuns(list->id())) return st;
  } else if (int st = arPlain(list)) {
    return st;
  }
  // DbAppRegionListRemoveItem takes out all occurrences of an item, so a second visit to a
  // repeated member would end in FA_STS_ITEM_MISSING.
  auto items = arDistinct(DbAggregateMembers<AppRegionItem>(list->appRegionItems()));
  for (auto& item : items) {
    if (!pick(item->entityType())) continue;
    if (int st = DbAppRegionListRemoveItem(item, list)) return st;
  }
  return 0;
}

// Serves both counting and filling. With fillOnly false it only counts and ignores capacity and
// the arrays; with fillOnly true it writes at most capacity entries. Both use the same filters,
// and an entity that is in two lists of the bundle counts twice.
int arBundleWalk(const KdbRef<AppRegionBundle>& bundle, int kind, int capacity, int* written, int* types, int* ids,
                 int* subIds, bool fillOnly) {
  if (kind < FA_QUERY_ALL || kind > FA_QUERY_FEM) return FA_STS_BAD_QUERY_KIND;
  int n = 0;
  for (auto& bi : DbAggregateMembers<AppRegionBundleItem>(bundle->appRegionBundleItems())) {
    KdbRef<AppRegionList> list;
    if (int st = DbAppRegionListOfBundleItem(bi, list)) {
      *written = n;
      return st;
    }
    // A named region may have no list, and such a bundle item adds nothing.
    if (list.isNull()) continue;
    const bool allFem = list->allFem();
    if (kind == FA_QUERY_GEO && allFem) continue;
    // Here all members of the list match the query, so they are counted as a whole without looking
    // at the kinds.
    if (!fillOnly && (kind == FA_QUERY_ALL || (kind == FA_QUERY_FEM && allFem))) {
      n += arMemberCount(list);
      continue;
    }
    std::vector<DbAppRegionRun> runs;
    if (int st = arRunsOf(list->id(), runs)) {
      *written = n;
      return st;
    }
    if (!runs.empty()) {
      // Runs hold elements only, so they give nothing to a geometry query and everything to the
      // other two kinds.
      if (kind == FA_QUERY_GEO) continue;
      for (const DbAppRegionRun& run : runs) {
        // Capacity limits only the filling mode. With capacity 4 and runs 1 to 3 and 10 to 12 the
        // ids written are 1, 2, 3 and 10.
        for (std::int64_t id = run.first; id <= run.last && !(fillOnly && n >= capacity); ++id) {
          if (fillOnly) {
            if (types) types[n] = FA_KIND_ELEMENT;
            ids[n] = static_cast<int>(id);
            if (subIds) subIds[n] = 0;
          }
          ++n;
        }
      }
      if (fillOnly && n >= capacity) break;
      continue;
    }
    for (auto& item : DbAggregateMembers<AppRegionItem>(list->appRegionItems())) {
      if (fillOnly && n >= capacity) break;
      const int type = item->entityType();
      // A list without allFem can mix kinds, so each item is tested on its own.
      if (kind == FA_QUERY_FEM && !DbIsFemKind(type)) continue;
      if (kind == FA_QUERY_GEO && DbIsFemKind(type)) continue;
      if (fillOnly) {
        if (types) types[n] = type;
        ids[n] = item->entityId();
        if (subIds) subIds[n] = item->entitySubId();
      }
      ++n;
    }
    if (fillOnly && n >= capacity) break;
  }
  *written = n;
  return 0;
}

}  // namespace

int DbAppRegionResultToStatus(const KdbResult& result, const char* tableName) {
  if (result.isOk()) return 0;
  // A null name becomes an empty string, since building a std::string from null is undefined.
  const std::string table = tableName ? tableName : "";
  // Only the item table has a status of its own; a missing row of the other tables, runs included,
  // is reported as a missing region.
  if (result.value() == kdbNotFound) return table == kArItemTable ? FA_STS_ITEM_MISSING : FA_STS_REGION_MISSING;
  if (result.value() == kdbDuplicate) return table == "NamedAppRegion" ? FA_STS_DUPLICATE_NAME : DB_STS_DUPLICATE;
  return DbKdbResultToStatus(result);
}

// Counts the references from outside. For the types handled below, the back references held by an
// object's own partners are taken off the total: a list with 4 references, 3 of them from its
// items, gives 1. An item gets its full count.
int DbAppRegionRefCount(const InstanceHandle& h) {
  if (h.isNull()) return 0;
  int n = h.getReferenceCount();
  const Entity* e = h.getEntity();
  if (e->isSubtypeOf(AppRegionList::entity)) {
    KdbRef<AppRegionList> list(h);
    // Each item refers back to the list at most once even if it is listed twice, so repeated
    // members must be subtracted only once.
    for (auto& item : arDistinct(DbAggregateMembers<AppRegionItem>(list->appRegionItems())))
      if (item->appRegionList().contains(list)) --n;
  } else if (e->isSubtypeOf(NamedAppRegion::entity)) {
    KdbRef<NamedAppRegion> named(h);
    KdbRef<AppRegionList> list = named->appRegionList();
    if (!list.isNull() && list->namedAppRegion().contains(named)) --n;
  } else if (e->isSubtypeOf(AppRegionBundle::entity)) {
    KdbRef<AppRegionBundle> bundle(h);
    for (auto& bi : arDistinct(DbAggregateMembers<AppRegionBundleItem>(bundle->appRegionBundleItems())))
      if (bi->appRegionBundle().contains(bundle)) --n;
  } else if (e->isSubtypeOf(PhysPropRegion::entity)) {
    KdbRef<PhysPropRegion> region(h);
    KdbRef<AppRegionBundle> bundle = region->appRegionBundle();
    if (!bundle.isNull() && bundle->physPropRegion().contains(region)) --n;
  }
  return n < 0 ? 0 : n;
}

// ---- items ---------------------------------------------------------------------------

int DbAppRegionItemLookup(int type, int id, int subId, KdbRef<AppRegionItem>& item) {
  try {
    // This lookup can change the database: if a run holds the element, its list is turned into
    // items so that there is an item to return. DbGetAppRegionListOfElementRun answers from the
    // runs without that.
    if (int st = arPlainHolder(type, id, subId)) return st;
    KdbResult r = AppRegionItem::lookup(item, type, id, subId);
    if (r.value() == kdbNotFound) return FA_STS_ITEM_MISSING;
    return DbAppRegionResultToStatus(r, kArItemTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionItemFindOrCreate(int type, int id, int subId, KdbRef<AppRegionItem>& item, bool* created) {
  if (created) *created = false;
  try {
    // Has to come first; an item made while a run still holds the element would store the same
    // membership in two forms.
    if (int st = arPlainHolder(type, id, subId)) return st;
    return arItemRow(type, id, subId, item, created);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionItemRelease(KdbRef<AppRegionItem>& item) {
  try {
    // An item that is still referenced is left alone, with status 0 and the handle intact.
    if (item.isNull() || DbAppRegionRefCount(item) != 0) return 0;
    KdbResult r = item.remove();
    // The null handle tells callers that the item is gone; DbAppRegionItemDelete and the loops
    // over an item's lists test for it.
    item.setNull();
    return DbAppRegionResultToStatus(r, kArItemTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Works in stages and stops as soon as the handle is null: a plain release, removal from all
// lists, then deletion of the regions that still refer to the item. If it is referenced even then,
// the result is FA_STS_ITEM_REFERENCED.
int DbAppRegionItemDelete(KdbRef<AppRegionItem>& item) {
  try {
    if (int st = DbAppRegionItemRelease(item)) return st;
    if (item.isNull()) return 0;
    if (int st = DbAppRegionItemRemoveFromAllLists(item)) return st;
    if (item.isNull()) return 0;
    if (DbAppRegionRefCount(item) != 0) {
      if (int st = DbDeleteLbcFemRegionsOfItem(item)) return st;
    }
    if (int st = DbAppRegionItemRelease(item)) return st;
    return item.isNull() ? 0 : FA_STS_ITEM_REFERENCED;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountAppRegionItems(int* count) {
  *count = 0;
  try {
    std::vector<DbAppRegionRun> runs;
    if (int st = arAllRuns(runs)) return st;
    *count = AppRegionItem::getCount() + static_cast<int>(arRunsTotal(runs));
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountAppRegionItemsOfEntity(int type, int id, int* count) {
  *count = 0;
  try {
    KdbIter<AppRegionItem> it;
    AppRegionItemxEntity key;
    key.setAny(0, type);
    key.setAny(1, id);
    if (arRunnable(type, 0)) {
      KdbRef<AppRegionRun> run;
      if (int st = arRunHolding(id, run)) return st;
      // A run member stands for one item with sub id 0. An element in a run that also has items
      // for two other sub ids gives 1 + 2 = 3.
      if (!run.isNull()) *count = 1;
    }
    KdbResult r = AppRegionItem::initIterator(it, key, 2);
    if (!r.isOk()) return r.value() == kdbNotFound ? 0 : DbAppRegionResultToStatus(r, kArItemTable);
    *count += it.getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAllAppRegionItems(int n, int* types, int* ids, int* subIds) {
  try {
    KdbIter<AppRegionItem> it;
    KdbResult r = AppRegionItem::getAll(it);
    if (!r.isOk()) return DbAppRegionResultToStatus(r, kArItemTable);
    KdbRef<AppRegionItem> item;
    int i = 0;
    for (; i < n && it.next(item).isOk(); ++i) {
      if (types) types[i] = item->entityType();
      ids[i] = item->entityId();
      if (subIds) subIds[i] = item->entitySubId();
    }
    // Run members follow the items, by increasing element id.
    std::vector<DbAppRegionRun> runs;
    // The runs are read only when the items have left room in the arrays.
    if (i < n)
      if (int st = arAllRuns(runs)) return st;
    for (const DbAppRegionRun& run : runs)
      for (std::int64_t id = run.first; id <= run.last && i < n; ++id, ++i) {
        if (types) types[i] = FA_KIND_ELEMENT;
        ids[i] = static_cast<int>(id);
        if (subIds) subIds[i] = 0;
      }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionItemSubIds(int type, int id, IntList* subIds) {
  try {
    KdbIter<AppRegionItem> it;
    AppRegionItemxEntity key;
    key.setAny(0, type);
    key.setAny(1, id);
    if (arRunnable(type, 0)) {
      KdbRef<AppRegionRun> run;
      if (int st = arRunHolding(id, run)) return st;
      // A run member has no item row, so its sub id 0 is added here, ahead of those found by the
      // iterator.
      if (!run.isNull())
        if (int st = listAdd(subIds, 0)) return st;
    }
    KdbResult r = AppRegionItem::initIterator(it, key, 2);
    if (!r.isOk()) return r.value() == kdbNotFound ? 0 : DbAppRegionResultToStatus(r, kArItemTable);
    KdbRef<AppRegionItem> item;
    while (it.next(item).isOk())
      if (int st = listAdd(subIds, item->entitySubId())) return st;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionItemSubIdsN(int type, int id, int* n, int* subIds) {
  // n carries the capacity in and the number written out. The array is cleared up to the capacity,
  // so unused entries read 0.
  const int capacity = *n;
  for (int i = 0; i < capacity; ++i) subIds[i] = 0;
  *n = 0;
  IntList list{};
  int st = DbGetAppRegionItemSubIds(type, id, &list);
  if (st == 0) {
    // Extra sub ids are dropped without a status: 5 found with a capacity of 3 gives the first 3
    // and n = 3.
    const int m = std::min(capacity, list.count);
    for (int i = 0; i < m; ++i) subIds[i] = list.items[i];
    *n = m;
  }
  // Reached on failure too, because some sub ids may have been added before the error.
  MEM_FREE(7, list.items);
  return st;
}

// ---- lists ---------------------------------------------------------------------------

int DbCreateAppRegionList(KdbRef<AppRegionList>& list) {
  try {
    AppRegionListid key;
    // No key column is fixed, so this finds the highest list id. The new list gets the next one,
    // or 1 when the table is empty.
    KdbResult r = AppRegionList::lookupMax(key, 0);
    int id = 1;
    if (r.isOk())
      id = static_cast<int>(key.getInt(0)) + 1;
    else if (r.value() != kdbNotFound)
      return DbAppRegionResultToStatus(r, kArListTable);
    r = AppRegionList::insert(list, id);
    if (r.isOk()) r = list->set_allFem(KdbLogical(false));
    if (int st = DbAppRegionResultToStatus(r, kArListTable)) return st;
    // The highest id is handed out again once its list is removed: after deleting list 5 of 5, the
    // next list is 5. Runs still stored under that id would become members of the new list, so
    // they are dropped.
    return arDropRuns(id);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionList(int id, KdbRef<AppRegionList>& list) {
  if (id == 0) return FA_STS_REGION_MISSING;
  try {
    return DbAppRegionResultToStatus(AppRegionList::lookup(list, id), kArListTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountAppRegionLists(int* count) {
  *count = 0;
  try {
    *count = AppRegionList::getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAllAppRegionListIds(int n, int* ids) {
  for (int i = 0; i < n; ++i) ids[i] = 0;
  try {
    KdbIter<AppRegionList> it;
    KdbResult r = AppRegionList::getAll(it);
    if (!r.isOk()) return DbAppRegionResultToStatus(r, kArListTable);
    KdbRef<AppRegionList> list;
    for (int i = 0; i < n && it.next(list).isOk(); ++i) ids[i] = list->id();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Computes the highest list id plus 1 without reserving it, so two calls with no list created in
// between give the same id.
int DbFGetNextRegionId(int* id) {
  *id = 0;
  int count = 0;
  if (int st = DbCountAppRegionLists(&count)) return st;
  // An empty table is answered here, because max_element below needs at least one id to point to.
  if (count <= 0) {
    *id = 1;
    return 0;
  }
  std::vector<int> ids;
  try {
    ids.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return kArNoWorkMemory;
  }
  if (int st = DbGetAllAppRegionListIds(count, ids.data())) return st;
  *id = *std::max_element(ids.begin(), ids.end()) + 1;
  return 0;
}

int DbGetAppRegionListItemCount(int id, int* count) {
  *count = 0;
  try {
    KdbRef<AppRegionList> list;
    if (int st = DbGetAppRegionList(id, list)) return st;
    *count = arMemberCount(list);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionListAllFem(const KdbRef<AppRegionList>& list, int* allFem) {
  *allFem = 0;
  try {
    *allFem = arAllFem(list) ? 1 : 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionListItems(int id, int* n, int* types, int* ids, int* subIds) {
  if (*n == 0) return 0;
  const int capacity = *n;
  *n = 0;
  try {
    KdbRef<AppRegionList> list;
    if (int st = DbGetAppRegionList(id, list)) return st;
    std::vector<DbAppRegionRun> runs;
    if (int st = arRunsOf(list->id(), runs)) return st;
    // The list has runs or items, so only one of the two loops writes entries. n is raised with
    // each entry and so matches what was written even if an exception ends the loop.
    int i = 0;
    for (const DbAppRegionRun& run : runs)
      for (std::int64_t e = run.first; e <= run.last && i < capacity; ++e) {
        if (types) types[i] = FA_KIND_ELEMENT;
        ids[i] = static_cast<int>(e);
        if (subIds) subIds[i] = 0;
        *n = ++i;
      }
    for (auto& item : DbAggregateMembers<AppRegionItem>(list->appRegionItems())) {
      if (i >= capacity) break;
      if (types) types[i] = item->entityType();
      ids[i] = item->entityId();
      if (subIds) subIds[i] = item->entitySubId();
      *n = ++i;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAppend(KdbRef<AppRegionList>& list, KdbRef<AppRegionItem>& item, bool fresh) {
  try {
    // Items cannot be appended beside runs, so a list that keeps runs is expanded first.
    if (int st = arPlain(list)) return st;
    return arAppendRow(list, item, fresh);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAddElement(int id, KdbRef<AppRegionList>& list) {
  try {
    // allFem is left as it is, unlike in DbAppRegionListAddOne, so the caller has to set it.
    return arAddEntity(FA_KIND_ELEMENT, id, 0, list);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAddOne(int type, int id, int subId, KdbRef<AppRegionList>& list) {
  if (id == 0) return 0;
  try {
    // Has to be read before the add, after which the list is no longer empty.
    const bool wasEmpty = arIsEmpty(list);
    if (int st = arAddEntity(type, id, subId, list)) return st;
    // The first member decides the flag. After that it can only be cleared: a geometry entity
    // clears it, but an FEM entity added to a mixed list does not set it.
    if (wasEmpty) return arSetAllFem(list, DbIsFemKind(type));
    if (!DbIsFemKind(type) && list->allFem()) return arSetAllFem(list, false);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAddOfKind(int n, int type, const int* ids, KdbRef<AppRegionList>& list) {
  try {
    // An empty list counts as all FEM, so that the added kind alone decides the flag.
    const bool keep = arIsEmpty(list) || list->allFem();
    for (int i = 0; i < n; ++i)
      if (int st = arAddEntity(type, ids[i], 0, list)) return st;
    return arSetAllFem(list, keep && DbIsFemKind(type));
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAddTyped(int n, const int* types, const int* ids, const int* subIds, KdbRef<AppRegionList>& list) {
  try {
    bool fem = arIsEmpty(list) || list->allFem();
    for (int i = 0; i < n; ++i) {
      // An entry with id 0 adds nothing, so its type must not affect allFem either.
      if (ids[i] == 0) continue;
      if (int st = arAddEntity(types[i], ids[i], subIds ? subIds[i] : 0, list)) return st;
      fem = fem && DbIsFemKind(types[i]);
    }
    return arSetAllFem(list, fem);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAddWithFlag(int n, int allFem, const int* types, const int* ids, const int* subIds,
                               KdbRef<AppRegionList>& list) {
  try {
    const bool wasEmpty = arIsEmpty(list);
    const bool wasAllFem = list->allFem();
    for (int i = 0; i < n; ++i)
      if (int st = arAddEntity(types[i], ids[i], subIds ? subIds[i] : 0, list)) return st;
    // An empty list takes the caller's flag as given, without checking it against the types. A
    // list that had members can only lose the flag.
    if (wasEmpty) return arSetAllFem(list, allFem != 0);
    if (wasAllFem && !allFem) return arSetAllFem(list, false);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCreateAppRegionListOfKind(int n, int type, const int* ids, KdbRef<AppRegionList>& list) {
  if (int st = DbCreateAppRegionList(list)) return st;
  return DbAppRegionListAddOfKind(n, type, ids, list);
}

int DbCreateAppRegionListTyped(int n, const int* types, const int* ids, const int* subIds,
                               KdbRef<AppRegionList>& list) {
  if (int st = DbCreateAppRegionList(list)) return st;
  return DbAppRegionListAddTyped(n, types, ids, subIds, list);
}

int DbCreateAppRegionListWithFlag(int n, int allFem, const int* types, const int* ids, const int* subIds,
                                  KdbRef<AppRegionList>& list) {
  if (int st = DbCreateAppRegionList(list)) return st;
  return DbAppRegionListAddWithFlag(n, allFem, types, ids, subIds, list);
}

int DbCreateAppRegionListOfKindId(int type, int n, const int* ids, int* listId) {
  *listId = 0;
  KdbRef<AppRegionList> list;
  int st = DbCreateAppRegionListOfKind(n, type, ids, list);
  try {
    // The id is handed out even when adding the members failed, as the list row may exist by then;
    // st still reports the failure.
    if (!list.isNull()) *listId = list->id();
  }
  DB_CATCH_RETURN_ZERO
  return st;
}

// Works on items only, so a list with runs has to be expanded before. The allFem flag is not
// touched.
int DbAppRegionListRemoveItem(KdbRef<AppRegionItem>& item, KdbRef<AppRegionList>& list) {
  try {
    if (item.isNull() || list.isNull()) return FA_STS_ITEM_MISSING;
    const int before = item->appRegionList().getCount();
    if (before == 0) return FA_STS_ITEM_MISSING;
    KdbRefList<AppRegionItem> items = list->appRegionItems();
    // The item may be listed more than once, so it is removed until no occurrence is left.
    int removed = 0;
    while (items.remove(item).isOk()) ++removed;
    if (removed == 0) return FA_STS_ITEM_MISSING;
    item->appRegionList().remove(list);
    // The item is released only when its back reference really went. If nothing else refers to it,
    // the row is deleted and the caller's handle becomes null.
    if (item->appRegionList().getCount() != before) return DbAppRegionItemRelease(item);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionItemRemoveFromAllLists(KdbRef<AppRegionItem>& item) {
  try {
    if (item.isNull()) return 0;
    for (auto& list : DbAggregateMembers<AppRegionList>(item->appRegionList())) {
      // Leaving its last list may have released the item, so the handle is tested before each use.
      if (item.isNull()) break;
      if (int st = DbAppRegionListRemoveItem(item, list)) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListReplaceItem(KdbRef<AppRegionItem>& item, KdbRef<AppRegionItem>& newItem,
                               KdbRef<AppRegionList>& list) {
  try {
    if (item.isNull() || newItem.isNull()) return FA_STS_ITEM_MISSING;
    const int before = item->appRegionList().getCount();
    KdbRefList<AppRegionItem> items = list->appRegionItems();
    items.positionStart();
    InstanceHandle h;
    int replaced = 0;
    while (items.next(h).isOk()) {
      if (!h.isSame(item)) continue;
      // Removing the current entry and adding the new one at that point keeps the order of the
      // list.
      KdbResult r = items.removeCurrent();
      if (r.isOk()) r = items.addItemAfterCurrent(newItem);
      if (!r.isOk()) return DbAppRegionResultToStatus(r, kArListTable);
      ++replaced;
    }
    if (replaced == 0) return FA_STS_ITEM_MISSING;
    item->appRegionList().remove(list);
    KdbResult r = newItem->appRegionList().insert(list);
    // The new item may already refer to this list, which is not an error.
    if (!r.isOk() && r.value() != kdbDuplicate) return DbAppRegionResultToStatus(r, kArListTable);
    if (DbAppRegionRefCount(item) == 0 || item->appRegionList().getCount() != before)
      return DbAppRegionItemRelease(item);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionItemMergeInto(KdbRef<AppRegionItem>& item, KdbRef<AppRegionItem>& other) {
  try {
    if (item.isNull()) return 0;
    for (auto& list : DbAggregateMembers<AppRegionList>(item->appRegionList())) {
      if (item.isNull()) break;
      // If other is already a member, item is just taken out, so that other is not listed twice.
      // Merging A into C turns (A, B, C) into (B, C), and (A, B) into (C, B).
      int st = list->appRegionItems().contains(other) ? DbAppRegionListRemoveItem(item, list)
                                                      : DbAppRegionListReplaceItem(item, other, list);
      if (st) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListRemoveEntity(int type, int id, KdbRef<AppRegionList>& list) {
  try {
    if (int st = arPlain(list)) return st;
    auto items = arDistinct(DbAggregateMembers<AppRegionItem>(list->appRegionItems()));
    for (auto& item : items) {
      const int kind = item->entityType();
      // Matches the id with the given kind or a kind that depends on it, whatever the sub id.
      // Removing element 12 also removes the items of its faces and edges.
      if (item->entityId() != id || (kind != type && !arIsDependentKind(type, kind))) continue;
      if (int st = DbAppRegionListRemoveItem(item, list)) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListRemoveFem(KdbRef<AppRegionList>& list) {
  try {
    // The test accepts plain elements, so arRemoveWhere drops the runs of the list without making
    // items.
    return arRemoveWhere(list, [](int kind) {
      return kind == FA_KIND_ELEMENT || kind == FA_KIND_ELEMENT_FACE || kind == FA_KIND_ELEMENT_EDGE;
    });
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAppendList(KdbRef<AppRegionList>& fromList, KdbRef<AppRegionList>& toList) {
  try {
    if (!fromList->allFem() && toList->allFem())
      if (int st = arSetAllFem(toList, false)) return st;
    // The source list is expanded for good: an item can be shared by two lists, while a run
    // belongs to one. This is a lasting change to fromList although its members stay the same.
    if (int st = arPlain(fromList)) return st;
    for (auto& item : DbAggregateMembers<AppRegionItem>(fromList->appRegionItems()))
      if (int st = DbAppRegionListAppend(toList, item)) return st;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListCopy(KdbRef<AppRegionList>& fromList, KdbRef<AppRegionList>& newList) {
  try {
    if (int st = DbCreateAppRegionList(newList)) return st;
    if (int st = arSetAllFem(newList, fromList->allFem())) return st;
    // As in DbAppRegionListAppendList, the copy shares the items of fromList, so that list loses
    // its compact form.
    if (int st = arPlain(fromList)) return st;
    for (auto& item : DbAggregateMembers<AppRegionItem>(fromList->appRegionItems()))
      if (int st = DbAppRegionListAppend(newList, item)) return st;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListClear(KdbRef<AppRegionList>& list) {
  try {
    if (int st = arDropRuns(list->id())) return st;
    auto items = DbAggregateMembers<AppRegionItem>(list->appRegionItems());
    KdbRefList<AppRegionItem> agg = list->appRegionItems();
    // Each pass removes one occurrence, from the last member to the first, so repeated members are
    // visited as often as they are listed.
    for (auto i = items.rbegin(); i != items.rend(); ++i) {
      KdbRef<AppRegionItem> item = *i;
      KdbResult r = agg.remove(item);
      if (!r.isOk()) return DbAppRegionResultToStatus(r, kArListTable);
      // The back reference must stay until the last occurrence is gone. For (A, B, A) it is
      // dropped for A only on the third pass, and only then can A be released.
      if (!agg.contains(item)) item->appRegionList().remove(list);
      if (int st = DbAppRegionItemRelease(item)) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListRemoveAll(KdbRef<AppRegionList>& list) { return DbAppRegionListClear(list); }

int DbDeleteAppRegionList(KdbRef<AppRegionList>& list) {
  // Clearing first releases the items that no other list or region uses; removing the row alone
  // would leave them and the runs behind.
  if (int st = DbAppRegionListClear(list)) return st;
  try {
    KdbResult r = list.remove();
    return DbAppRegionResultToStatus(r, kArListTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountListsOfItem(const KdbRef<AppRegionItem>& item) {
  try {
    return item.isNull() ? 0 : item->appRegionList().getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- bundle queries ------------------------------------------------------------------------

int DbAppRegionListOfBundleItem(const InstanceHandle& bundleItem, KdbRef<AppRegionList>& list) {
  list.setNull();
  if (bundleItem.isNull()) return FA_STS_BUNDLE_ITEM_KIND;
  const Entity* e = bundleItem.getEntity();
  if (e->isSubtypeOf(AppRegionList::entity)) {
    list = bundleItem;
    return 0;
  }
  if (e->isSubtypeOf(NamedAppRegion::entity)) {
    KdbRef<NamedAppRegion> named(bundleItem);
    // The list may be null with status 0 when the named region has none, so callers have to test
    // it.
    list = named->appRegionList();
    return 0;
  }
  return FA_STS_BUNDLE_ITEM_KIND;
}

int DbCountAppRegionBundleItems(const KdbRef<AppRegionBundle>& bundle, int kind, int* count) {
  *count = 0;
  try {
    // Counting ignores the capacity, so 0 is passed and the arrays may be null.
    return arBundleWalk(bundle, kind, 0, count, nullptr, nullptr, nullptr, false);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionBundleItems(const KdbRef<AppRegionBundle>& bundle, int kind, int* n, int* types, int* ids,
                              int* subIds) {
  if (*n == 0) return 0;
  const int capacity = *n;
  *n = 0;
  try {
    return arBundleWalk(bundle, kind, capacity, n, types, ids, subIds, true);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionBundleIds(const KdbRef<AppRegionBundle>& bundle, int kind, int* n, int* ids) {
  return DbGetAppRegionBundleItems(bundle, kind, n, nullptr, ids, nullptr);
}

int DbGetAppRegionBundleEntities(const KdbRef<AppRegionBundle>& bundle, int kind, int* n, int* types, int* ids,
                                 int* subIds) {
  return DbGetAppRegionBundleItems(bundle, kind, n, types, ids, subIds);
}

// ---- compact membership ------------------------------------------------------------------

int DbGetAppRegionListRuns(const KdbRef<AppRegionList>& list, std::vector<DbAppRegionRun>& runs) {
  runs.clear();
  try {
    if (list.isNull()) return 0;
    return arRunsOf(list->id(), runs);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionListOfElementRun(int id, KdbRef<AppRegionList>& list) {
  list.setNull();
  try {
    KdbRef<AppRegionRun> run;
    if (int st = arRunHolding(id, run)) return st;
    if (run.isNull()) return 0;
    KdbResult r = AppRegionList::lookup(list, run->listId());
    // A run whose list is gone gives a null list and status 0. The run itself is left in place,
    // since this is a pure query.
    if (r.value() == kdbNotFound) return 0;
    return DbAppRegionResultToStatus(r, kArListTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountAppRegionListMembers(const KdbRef<AppRegionList>& list, int* count) {
  *count = 0;
  try {
    if (!list.isNull()) *count = arMemberCount(list);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListMakeItems(KdbRef<AppRegionList>& list) {
  try {
    return arPlain(list);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionMakeItemsOfElements(int n, const int* ids) {
  if (n <= 0) return 0;
  try {
    std::vector<int> listIds;
    // A few ids cost one range lookup each; for more than 8, a single pass over all runs replaces
    // the separate lookups.
    if (n <= 8) {
      for (int i = 0; i < n; ++i) {
        KdbRef<AppRegionRun> run;
        if (int st = arRunHolding(ids[i], run)) return st;
        if (!run.isNull()) listIds.push_back(run->listId());
      }
    } else {
      // One pass over the runs against the sorted ids.
      std::vector<int> sorted(ids, ids + n);
      std::sort(sorted.begin(), sorted.end());
      KdbIter<AppRegionRun> it;
      KdbResult r = AppRegionRun::getAll(it);
      if (!r.isOk() && r.value() != kdbNotFound) return DbAppRegionResultToStatus(r, kArRunTable);
      InstanceHandle h;
      while (r.isOk() && it.next(h).isOk()) {
        KdbRef<AppRegionRun> run(h);
        // Finds the smallest requested id that is not below the start of the run; the run holds a
        // requested id exactly when this one is not past its end. For ids 3, 9 and 14, the run 10
        // to 20 finds 14 and matches, while 4 to 8 finds 9 and does not.
        auto at = std::lower_bound(sorted.begin(), sorted.end(), run->first());
        if (at != sorted.end() && *at <= run->last()) listIds.push_back(run->listId());
      }
    }
    // Several runs can belong to one list, so the ids are sorted and made unique to convert each
    // list once. This starts after the pass over the runs, because converting deletes run rows.
    std::sort(listIds.begin(), listIds.end());
    listIds.erase(std::unique(listIds.begin(), listIds.end()), listIds.end());
    for (int listId : listIds) {
      KdbRef<AppRegionList> list;
      KdbResult r = AppRegionList::lookup(list, listId);
      if (r.value() == kdbNotFound) {
        // Runs without a list have no members to turn into items, so they are simply removed.
        if (int st = arDropRuns(listId)) return st;
        continue;
      }
      if (!r.isOk()) return DbAppRegionResultToStatus(r, kArListTable);
      if (int st = arPlain(list)) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
