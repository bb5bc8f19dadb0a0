// Handle helpers of the schema-style access functions.
#include "db/util/dbhandle.h"

// Small helpers over database handles. Instances are compared by the two words of their page
// reference, a guard gives its handle back to its transaction, and single elements of an aggregate
// are read or written. Appending to an array reports the first result that is not ok.
bool DbHandleSameInstance(const BaseHandle& a, const BaseHandle& b) {
  std::int32_t ra[2] = {0, 0};
  std::int32_t rb[2] = {0, 0};
  a.getPageReference(ra);
  b.getPageReference(rb);
  return ra[0] == rb[0] && ra[1] == rb[1];
}

int DbHandleGuardRelease(DbHandleGuard* guard) {
  if (!guard) return 0;
  if (guard->handle != 0 && guard->transaction) guard->transaction->removeHandle(guard->handle);
  return guard->handle;
}

int DbHandleGuardRelease2(DbHandleGuard* guard) { return DbHandleGuardRelease(guard); }

KdbRef<SimEntity> DbAggregateGetAt(const AggregateHandle& aggregate, int index) {
  InstanceHandle h;
  KdbRef<SimEntity> ref;
  if (DbValue(aggregate, index).get(h).isOk()) ref = h;
  return ref;
}

KdbResult DbSetValueAt(AggregateHandle& aggregate, int index, std::int32_t value) {
  return DbSetValue(aggregate, index).set(value);
}

KdbResult DbVarArrayAppend(VarArrayHandle& array, const std::int32_t* values, int n) {
  if (n <= 0) return KdbResult();
  if (!array.checkValidHandle() || !values) return KdbResult(kdbNullHandle);
  const int size = array.getSize();
  // Grows the array before marking it dirty and writing, so a later failure leaves it at the new
  // length. Size 3 with n = 2 writes elements 3 and 4.
  KdbResult r = array.setSize(size + n);
  if (!r.isOk()) return r;
  Database* db = array.getOwner().getDatabase();
  if (DbFileTransaction* t = db ? db->getTransaction() : nullptr) {
    r = t->markDirty2(array);
    if (!r.isOk()) return r;
  }
  for (int i = 0; i < n; ++i) {
    r = array.setNumber(size + i, static_cast<std::int64_t>(values[i]));
    if (!r.isOk()) return r;
  }
  return KdbResult();
}
