// Database event listeners: one intrusive list per event type.
#include "db/util/dbevents.h"

#include <new>

#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kDbEventsMemApp = 19;

// Link of a listener list.
class DbEventsListItem {
 public:
  DbEventsListItem() = default;
  DbEventsListItem(const DbEventsListItem&) = delete;
  DbEventsListItem& operator=(const DbEventsListItem&) = delete;
  virtual ~DbEventsListItem() = default;

  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return MemAlloc(kDbEventsMemApp, static_cast<unsigned>(size), "dbevents", __LINE__);
  }
  static void operator delete(void* block) noexcept {
    if (block) MemFree(kDbEventsMemApp, block, "dbevents", __LINE__);
  }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { operator delete(block); }

  DbEventsListItem* next = nullptr;
};

struct DbEventsList {
  int count = 0;
  DbEventsListItem* first = nullptr;
  DbEventsListItem* last = nullptr;

  void append(DbEventsListItem* item) {
    item->next = nullptr;
    if (last)
      last->next = item;
    else
      first = item;
    last = item;
    ++count;
  }

  void remove(DbEventsListItem* item) {
    DbEventsListItem* prev = nullptr;
    for (DbEventsListItem* p = first; p; prev = p, p = p->next) {
      if (p != item) continue;
      if (prev)
        prev->next = p->next;
      else
        first = p->next;
      if (last == p) last = prev;
      p->next = nullptr;
      --count;
      return;
    }
  }
};

DbEventsList dbEventsLists[DB_EVENT_TYPE_COUNT];

}  // namespace

class DbEventListenerItem : public DbEventsListItem {
 public:
  DbEventListenerItem(int type, DbEventCallback callback, void* userData)
      : type_(type), callback_(callback), userData_(userData) {
    dbEventsLists[type_].append(this);
  }
  ~DbEventListenerItem() override { dbEventsLists[type_].remove(this); }

  void call(void* event) const {
    if (callback_) (void)callback_(event, userData_);
  }

 private:
  int type_;
  DbEventCallback callback_;
  void* userData_;
};

DbEventListenerItem* DbEventListenerAdd(int eventType, DbEventCallback callback, void* userData) {
  if (eventType < 0 || eventType >= DB_EVENT_TYPE_COUNT) return nullptr;
  return new (std::nothrow) DbEventListenerItem(eventType, callback, userData);
}

void DbEventListenerRemove(DbEventListenerItem* listener) { delete listener; }

void DbEventNotify(void* event) {
  if (!event) return;
  const int type = *static_cast<const int*>(event);
  if (type < 0 || type >= DB_EVENT_TYPE_COUNT) return;
  for (DbEventsListItem* p = dbEventsLists[type].first; p; p = p->next)
    static_cast<DbEventListenerItem*>(p)->call(event);
}

void DbAggregateSetInt(AggregateHandle& aggregate, KdbResult& result, int position, const int& value) {
  DbSetValue setter(aggregate, position);
  result = setter.set(value);
}

int DbAggregateGetInt(const AggregateHandle& aggregate, int position) {
  int value = 0;
  DbValue getter(aggregate, position);
  (void)getter.get(value);
  return value;
}

// ---- session listeners ----------------------------------------------------------------

namespace {

struct DbSessionSlot {
  DbSessionListener listener;
  void* userData;
};

constexpr int kDbSessionListenersPerPoint = 8;

struct DbSessionList {
  int count;
  DbSessionSlot slots[kDbSessionListenersPerPoint];
};

// Constant-initialised, so components may register before main.
DbSessionList dbSessionLists[DB_SESSION_POINT_COUNT];

bool dbSessionPointValid(int point) { return point >= 0 && point < DB_SESSION_POINT_COUNT; }

}  // namespace

int DbSessionListenerAdd(int point, DbSessionListener listener, void* userData) {
  if (!dbSessionPointValid(point) || !listener) return 1;
  DbSessionList& l = dbSessionLists[point];
  for (int i = 0; i < l.count; ++i)
    if (l.slots[i].listener == listener && l.slots[i].userData == userData) return 0;
  if (l.count == kDbSessionListenersPerPoint) return 1;
  l.slots[l.count++] = DbSessionSlot{listener, userData};
  return 0;
}

void DbSessionListenerRemove(int point, DbSessionListener listener, void* userData) {
  if (!dbSessionPointValid(point)) return;
  DbSessionList& l = dbSessionLists[point];
  for (int i = 0; i < l.count; ++i) {
    if (l.slots[i].listener != listener || l.slots[i].userData != userData) continue;
    for (int j = i + 1; j < l.count; ++j) l.slots[j - 1] = l.slots[j];
    --l.count;
    return;
  }
}

int DbSessionNotify(int point) {
  if (!dbSessionPointValid(point)) return 0;
  const DbSessionList& l = dbSessionLists[point];
  int result = 0;
  for (int i = 0; i < l.count; ++i) {
    const int rc = l.slots[i].listener(l.slots[i].userData);
    if (result == 0) result = rc;
  }
  return result;
}
