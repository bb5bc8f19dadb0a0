// Row helpers shared by the material access files.
#pragma once

#include <vector>

#include "platform/kdb/kdb.h"

// True for the two results that end a lookup or walk without a row.
inline bool mpRowMissing(const KdbResult& r) { return r == KdbResult(kdbNotFound) || r == KdbResult(kdbEndOfCursor); }

// Removes every T row whose key Key starts with the material. The walk's end is success; the
// first failing removal is returned.
template <class T, class Key, class Owner>
KdbResult mpRemoveRowsOf(const KdbRef<Owner>& owner) {
  KdbIter<T> it;
  Key key;
  KdbResult r = key.setFieldRef(0, owner);
  if (r.isOk()) r = T::initIterator(it, key, 1);
  std::vector<KdbRef<T>> rows;
  KdbRef<T> row;
  while (r.isOk()) {
    r = it.next(row);
    if (r.isOk()) rows.push_back(row);
  }
  it.empty();
  if (!mpRowMissing(r)) return r;
  r = KdbResult();
  for (std::size_t k = 0; r.isOk() && k < rows.size(); ++k) r = rows[k].remove();
  return r;
}
