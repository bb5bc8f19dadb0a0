// Database event listeners, and integer access to aggregate attributes.
#pragma once

class AggregateHandle;
class KdbResult;

// Event types are entity type codes 0 to 180.
constexpr int DB_EVENT_TYPE_COUNT = 181;

// The common event record: the type first (the notifier reads nothing
// else), then the action and data chosen by the poster.
struct DbEvent {
  int type;
  int action;
  int id;
};

// Called as callback(event, user data); the result is not used.
typedef int (*DbEventCallback)(void* event, void* userData);

class DbEventListenerItem;

// Registers a listener at the end of its type's list; null for a type
// outside 0..180 or when memory runs out.
DbEventListenerItem* DbEventListenerAdd(int eventType, DbEventCallback callback, void* userData);
// Unregisters and deletes the listener (null is allowed).
void DbEventListenerRemove(DbEventListenerItem* listener);
// Calls the listeners of the event's type (its first int) in registration
// order. An event whose type is outside 0..180 reaches nobody.
void DbEventNotify(void* event);

// Writes the integer at `position` of an aggregate attribute; the engine's
// result goes to `result`.
void DbAggregateSetInt(AggregateHandle& aggregate, KdbResult& result, int position, const int& value);
// Reads the integer at `position` (0 when it cannot be read).
int DbAggregateGetInt(const AggregateHandle& aggregate, int position);
