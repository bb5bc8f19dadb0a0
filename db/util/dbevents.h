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

// Id changes of nodes and elements told to the layers that keep their ids
// (regions, loads and boundary conditions, ...): events of type 123 (nodes)
// or 124 (elements) with one of these actions.
constexpr int DB_EVENT_TYPE_NODE = 123;
constexpr int DB_EVENT_TYPE_ELEMENT = 124;
enum DbIdEventAction {
  // Entities from[i] now have ids to[i] (DbIdChangeEvent).
  DB_ID_EVENT_RENUMBERED = 1,
  // Nodes from[i] were merged onto to[i] and are gone; mergeLoads asks for
  // their loads and boundary conditions to be merged (DbIdChangeEvent).
  DB_ID_EVENT_EQUIVALENCED = 2,
  // Entities from[0..count-1] are about to be deleted (DbIdChangeEvent, to
  // null).
  DB_ID_EVENT_DELETED = 3,
  // Asks whether node id is in use: a listener that uses it sets inUse to 1
  // (DbIdInUseEvent).
  DB_ID_EVENT_IN_USE = 4
};
struct DbIdChangeEvent {
  int type;
  int action;
  int count;
  const int* from;
  const int* to;
  int mergeLoads;
};
struct DbIdInUseEvent {
  int type;
  int action;
  int id;
  int inUse;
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

// ---- session listeners ----------------------------------------------------------------
// The work of the components above the engine that opening, committing,
// undoing and closing the database run, one point per piece of work. The
// session runs a point's listeners in registration order at the places named
// here; with none registered the point does nothing and answers 0.
enum DbSessionPoint {
  // Open, first: the solid-modeller tools reset their part tags and tables; the group caches
  // and the element parameter layouts of an earlier database are emptied.
  DB_SESSION_TOOLS_OPEN,
  // Open, next: the geometry modeller starts.
  DB_SESSION_MODELLER_START,
  // First open of the in-memory layer in the process: the results data store
  // is reset.
  DB_SESSION_RESULTS_STORE_RESET,
  // Commit (first) and close (second): pending transmit files are written.
  DB_SESSION_TRANSMIT_WRITE,
  // Commit, after the deferred updates: the modeller's roll-back mark is
  // replaced.
  DB_SESSION_ROLLBACK_MARK,
  // Commit, undo and close: the transient node-element lists are freed.
  DB_SESSION_NODE_ELEM_FREE,
  // Commit, before the roll-out: the results source-file table is freed.
  DB_SESSION_SOURCE_FILES_FREE,
  // Undo, first: pending transmit files are deleted.
  DB_SESSION_TRANSMIT_DELETE,
  // Undo, after the embedded-geometry tree is dropped: the solid-modeller
  // tools clear their working tables.
  DB_SESSION_TOOLS_UNDO,
  // Undo: the modeller rolls back to its mark when it has one.
  DB_SESSION_MODELLER_ROLLBACK,
  // Undo (after the reload) and close (after the transmit files), in this
  // order before the preference cache: group row, selected element types,
  // element-topology lookups.
  DB_SESSION_GROUP_ROW_CACHE,
  DB_SESSION_ELEM_TYPE_CACHE,
  DB_SESSION_ELEM_TOP_CACHE,
  // Close, first: the incongruent-geometry state is reset.
  DB_SESSION_INCONGRUENT_GEOM,
  // Close, after the row caches: the load/BC-by-entity choice and lists.
  DB_SESSION_LBC_CACHES,
  // Close of a current-schema database, after the node-element lists: the
  // modeller stops; the first non-zero answer is the close's result.
  DB_SESSION_MODELLER_STOP,
  // Close, while the in-memory database is released: the results data store
  // frees its source files and records.
  DB_SESSION_RESULTS_STORE_FREE,
  // Close, after the engine closed the file: the interpreter's database
  // state is reset; the group caches and the element parameter layouts are
  // emptied; the walks of the LBC types end.
  DB_SESSION_ENGINE_CLOSED,
  // A coordinate frame was deleted: results coordinate systems built on
  // frames are read again.
  DB_SESSION_COORD_FRAMES_MODIFIED,
  // Open, after the roll-in found the embedded-geometry model: the CAD-linked
  // geometry is brought up to date with its models; the first non-zero
  // answer undoes the open's changes and is the open's result.
  DB_SESSION_CAD_UPDATE,
  DB_SESSION_POINT_COUNT
};

// Called as listener(user data); the answer is used only where the point
// says so.
typedef int (*DbSessionListener)(void* userData);

// Registers the listener at the end of the point's list; the same
// (listener, user data) pair registered again keeps its place. 0, or 1 for a
// point outside the enumeration, a null listener or a full list.
int DbSessionListenerAdd(int point, DbSessionListener listener, void* userData = nullptr);
// Unregisters the pair (nothing when it is not registered).
void DbSessionListenerRemove(int point, DbSessionListener listener, void* userData = nullptr);
// Runs the point's listeners in registration order; the first non-zero
// answer, else 0.
int DbSessionNotify(int point);
