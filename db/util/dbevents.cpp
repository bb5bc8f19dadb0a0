// Database event listeners: one intrusive list per event type.
#include "db/util/dbevents.h"

#include <new>

#include "platform/kdb/kdb.h"
#include "utilities/lists/clist.h"

namespace {

// One listener list per event type.
ClList dbEventsLists[DB_EVENT_TYPE_COUNT];

}  // namespace

// The object's lifetime is its registration: the constructor appends it to the list of its type
// and the destructor takes it out. Copying is barred because a copy would never have been
// appended, yet its destructor would try to remove it. The constructor does not check `type`,
// which DbEventListenerAdd does beforehand.
class DbEventListenerItem : public ClListItem {
 public:
  DbEventListenerItem(int type, DbEventCallback callback, void* userData)
      : type_(type), callback_(callback), userData_(userData) {
    dbEventsLists[type_].append(this);
  }
  DbEventListenerItem(const DbEventListenerItem&) = delete;
  DbEventListenerItem& operator=(const DbEventListenerItem&) = delete;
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
  try {
    // The returned pointer is the only handle for ending the registration, through
    // DbEventListenerRemove. Null stands for a type out of range as well as for a lack of memory.
    return new DbEventListenerItem(eventType, callback, userData);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void DbEventListenerRemove(DbEventListenerItem* listener) { delete listener; }

void DbEventNotify(void* event) {
  if (!event) return;
  // Every event structure must begin with its int type, as that is the only part read here.
  const int type = *static_cast<const int*>(event);
  if (type < 0 || type >= DB_EVENT_TYPE_COUNT) return;
  // The link to the next item is read after the callback returns, so a callback must not remove
  // its own listener. Listeners run in list order and their results are ignored.
  for (ClListItem* p = dbEventsLists[type].first(); p; p = p->next()) static_cast<DbEventListenerItem*>(p)->call(event);
}

void DbAggregateSetInt(AggregateHandle& aggregate, KdbResult& result, int position, const int& value) {
  DbSetValue setter(aggregate, position);
  result = setter.set(value);
}

int DbAggregateGetInt(const AggregateHandle& aggregate, int position) {
  // The status of the get is dropped, so callers cannot tell a stored 0 from a value that could
  // not be read.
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

// A ninth distinct listener for the same point is refused with 1.
constexpr int kDbSessionListenersPerPoint = 8;

// The first `count` slots are in use, without gaps and in order of registration.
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
  // Registering the same function with the same user data again succeeds without a second entry.
  // The same function with other user data takes a slot of its own.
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
    // Later entries move down one slot, which keeps the calling order: removing A from A, B, C
    // leaves B, C.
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
    // Every listener is called even after one has failed, and the first nonzero result is kept:
    // results 0, 5, 3 return 5.
    if (result == 0) result = rc;
  }
  return result;
}
