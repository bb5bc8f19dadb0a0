// Cursors over instances: streamed from SQLite until the database changes, then from a snapshot
// of the remaining row ids.
#include "platform/kdb/kdb.h"
#include "platform/kdb/src/kdb_internal.h"

namespace {

// Every cursor keeps its database as slot and serial, and later calls resolve the pair again, so a
// slot reused by another database no longer matches. A streaming cursor holds a statement taken
// for its exclusive use and sits in the database's live list; kdbIterRelease undoes both. The
// start functions empty the cursor and then open a stream or take over a list of row ids. next
// steps the statement or walks the ids, and reset replays the ids or runs the query again.
void kdbIterUnlink(KdbIterImpl* it, KdbDbImpl* d) {
  if (!it->linked) return;
  if (it->prev)
    it->prev->next = it->next;
  else if (d)
    d->live = it->next;
  if (it->next) it->next->prev = it->prev;
  it->prev = it->next = nullptr;
  it->linked = false;
}

void kdbIterLink(KdbIterImpl* it, KdbDbImpl* d) {
  it->prev = nullptr;
  it->next = d->live;
  if (d->live) d->live->prev = it;
  d->live = it;
  it->linked = true;
}

void kdbIterRelease(KdbIterImpl* it, KdbDbImpl* d) {
  // The handle copies its row out of the statement first, since the columns can't be read once the
  // statement is given back.
  if (it->holder) KdbHandleOps::unbind(*it->holder);
  if (it->st) {
    if (d)
      d->give(it->key, it->st);
    else
      sqlite3_finalize(it->st);
    it->st = nullptr;
  }
  kdbIterUnlink(it, d);
}

KdbResult kdbIterBind(KdbIterImpl* it, KdbDbImpl* d) {
  for (std::size_t i = 0; i < it->binds.size(); ++i) {
    // SQLite numbers parameters from 1, so binds[0] goes to ?1.
    int rc = kdbBindCell(it->st, static_cast<int>(i) + 1, it->binds[i], it->kinds[i]);
    if (rc != SQLITE_OK) return d->sqlFail(rc);
  }
  return KdbResult();
}

KdbResult kdbIterOpen(KdbIterImpl* it, KdbDbImpl* d) {
  KdbResult r;
  it->st = d->take(it->key, it->sql, &r);
  if (!it->st) {
    it->mode = KdbIterImpl::Ended;
    return r;
  }
  r = kdbIterBind(it, d);
  if (!r.isOk()) {
    // The cursor isn't linked yet; the unlink in the release returns at once.
    kdbIterRelease(it, d);
    it->mode = KdbIterImpl::Ended;
    return r;
  }
  it->mode = KdbIterImpl::Stream;
  it->consumed = 0;
  kdbIterLink(it, d);
  return KdbResult();
}

}  // namespace

// Materialising unlinks a cursor and clears its next, so a walk over the live list must fetch the
// successor first.
KdbIterImpl* kdbIterNextLive(KdbIterImpl* it) { return it->next; }

void kdbIterMaterialise(KdbIterImpl* it) {
  if (it->mode != KdbIterImpl::Stream) return;
  // The steps below overwrite the row that the holder still reads from the statement.
  if (it->holder) KdbHandleOps::unbind(*it->holder);
  KdbDbImpl* d = kdbResolve(it->slot, it->serial);
  it->rows.clear();
  it->pos = 0;
  while (sqlite3_step(it->st) == SQLITE_ROW) it->rows.push_back(sqlite3_column_int64(it->st, 0));
  kdbIterRelease(it, d);
  it->mode = KdbIterImpl::List;
  if (it->keepRows) {
    // next already put the ids handed out into orig; adding the rest completes the list in order.
    it->orig.insert(it->orig.end(), it->rows.begin(), it->rows.end());
    it->fromList = true;
  }
}

void kdbIterDetach(KdbIterImpl* it) {
  KdbDbImpl* d = kdbResolve(it->slot, it->serial);
  kdbIterRelease(it, d);
  it->mode = KdbIterImpl::None;
  // Slot -1 never resolves, so reset reports kdbNoDatabase from here on.
  it->slot = -1;
}

void KdbIterOps::startStream(BaseIter& b, KdbDbImpl* d, int root, int entity, std::uint64_t key, const std::string& sql,
                             const KdbCell* binds, const KdbKind* kinds, int nb, KdbResult* r) {
  // Releases the old statement while slot, serial and key still name the database and cache entry
  // it came from.
  b.empty();
  KdbIterImpl* it = b.m_impl;
  it->slot = d->slot;
  it->serial = d->serial;
  it->root = root;
  it->entity = entity;
  it->key = key;
  it->sql = sql;
  it->binds.assign(binds, binds + nb);
  it->kinds.assign(kinds, kinds + nb);
  it->fromList = false;
  *r = kdbIterOpen(it, d);
}

void KdbIterOps::startMembers(BaseIter& b, KdbDbImpl* d, int root, int entity, std::uint64_t key,
                              const std::string& sql, std::int64_t owner, KdbResult* r) {
  KdbCell c;
  c.t = KdbCell::Int;
  c.i = owner;
  const KdbKind k = KdbKind::I64;
  startStream(b, d, root, entity, key, sql, &c, &k, 1, r);
  KdbIterImpl* it = b.m_impl;
  // Set after startStream, whose empty() clears it; no row has been stepped yet, so orig misses
  // none.
  it->keepRows = true;
}

void KdbIterOps::startList(BaseIter& b, KdbDbImpl* d, int root, int entity, std::vector<std::int64_t> rows) {
  b.empty();
  KdbIterImpl* it = b.m_impl;
  it->slot = d->slot;
  it->serial = d->serial;
  it->root = root;
  it->entity = entity;
  it->fromList = true;
  it->orig = rows;
  it->rows = std::move(rows);
  it->pos = 0;
  it->consumed = 0;
  it->mode = KdbIterImpl::List;
}

BaseIter::BaseIter() : m_impl(new KdbIterImpl) {}

BaseIter::~BaseIter() {
  empty();
  delete m_impl;
}

void BaseIter::empty() {
  KdbIterImpl* it = m_impl;
  KdbDbImpl* d = kdbResolve(it->slot, it->serial);
  kdbIterRelease(it, d);
  it->mode = KdbIterImpl::None;
  it->rows.clear();
  it->orig.clear();
  it->binds.clear();
  it->kinds.clear();
  it->sql.clear();
  it->pos = 0;
  it->consumed = 0;
  it->fromList = false;
  it->keepRows = false;
}

bool BaseIter::isActive() const { return m_impl->mode == KdbIterImpl::Stream || m_impl->mode == KdbIterImpl::List; }

KdbResult BaseIter::next(InstanceHandle& h) {
  KdbIterImpl* it = m_impl;
  KdbHandleOps::settle(h);  // may turn this cursor into a snapshot
  if (it->mode == KdbIterImpl::None || it->mode == KdbIterImpl::Ended) return KdbResult(kdbEndOfCursor);
  KdbDbImpl* d = kdbResolve(it->slot, it->serial);
  if (!d) {
    it->mode = KdbIterImpl::Ended;
    return KdbResult(kdbNoDatabase);
  }
  if (it->mode == KdbIterImpl::Stream) {
    // Another handle reading the current row keeps it; h's own row is replaced.
    if (it->holder && it->holder != &h) KdbHandleOps::unbind(*it->holder);
    if (it->holder == &h) KdbHandleOps::unbindStale(h);
    int rc = sqlite3_step(it->st);
    if (rc == SQLITE_ROW) {
      if (it->keepRows) it->orig.push_back(sqlite3_column_int64(it->st, 0));
      KdbHandleOps::bindStream(h, d, it);
      KdbHandleOps::defEntity(h, it->entity);
      ++it->consumed;
      return KdbResult();
    }
    kdbIterRelease(it, d);
    // A finished member cursor becomes a list with nothing left: the count stays at consumed and
    // reset can replay orig.
    if (rc == SQLITE_DONE && it->keepRows) {
      it->rows.clear();
      it->pos = 0;
      it->fromList = true;
      it->mode = KdbIterImpl::List;
      return KdbResult(kdbEndOfCursor);
    }
    it->mode = KdbIterImpl::Ended;
    return rc == SQLITE_DONE ? KdbResult(kdbEndOfCursor) : d->sqlFail(rc);
  }
  while (it->pos < it->rows.size()) {
    std::int64_t rowid = it->rows[it->pos++];
    KdbHandleOps::point(h, d, it->root, -1, rowid);
    KdbHandleOps::defEntity(h, it->entity);
    KdbResult r = KdbHandleOps::loadRow(h, d);
    if (r.isOk()) {
      ++it->consumed;
      return r;
    }
    h.setNull();
    if (r.value() != kdbNullHandle) return r;  // removed meanwhile: skipped
  }
  // A replayable list stays active at its end; a snapshot of a plain query ends.
  it->mode = it->fromList ? KdbIterImpl::List : KdbIterImpl::Ended;
  return KdbResult(kdbEndOfCursor);
}

// Counting a stream turns it into a snapshot. With 5 rows and 2 handed out, 3 ids remain and the
// result is 2 + 3 = 5. A row removed meanwhile counts until next skips it.
int BaseIter::getCount() {
  KdbIterImpl* it = m_impl;
  if (it->mode == KdbIterImpl::Stream) kdbIterMaterialise(it);
  if (it->mode == KdbIterImpl::List) return it->consumed + static_cast<int>(it->rows.size() - it->pos);
  return it->consumed;
}

KdbResult BaseIter::reset() {
  KdbIterImpl* it = m_impl;
  KdbDbImpl* d = kdbResolve(it->slot, it->serial);
  if (!d) return KdbResult(kdbNoDatabase);
  // Must precede the fromList test: it collects the members not yet read into orig and sets
  // fromList.
  if (it->keepRows && it->mode == KdbIterImpl::Stream) kdbIterMaterialise(it);
  if (it->fromList) {
    it->rows = it->orig;
    it->pos = 0;
    it->consumed = 0;
    it->mode = KdbIterImpl::List;
    return KdbResult();
  }
  if (it->sql.empty()) return KdbResult(kdbBadArgument, -14, "no cursor to reset");
  // Gives the statement back so that kdbIterOpen can take it again, and leaves the live list
  // before the flush.
  kdbIterRelease(it, d);
  it->rows.clear();
  it->pos = 0;
  // Unwritten handle changes must reach the tables before the query runs again, or it would miss
  // them.
  KdbResult r = d->flush();
  if (!r.isOk()) return r;
  return kdbIterOpen(it, d);
}
