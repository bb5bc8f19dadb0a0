// Fixtures of the database helper tests: a session on a fresh model database
// with bare node and element records.
#pragma once

#include <cstring>

#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "tests/db/util/imdb/imdbTestUtil.h"

namespace misctest {

// A record of `relation` with its id in word 0, entered into "id".
inline RecordKey addIdRecord(int relation, int32_t id) {
  RecordKey key{0, 0};
  char* record = nullptr;
  EXPECT_EQ(dbAllocRecord(relation, &key, reinterpret_cast<void**>(&record), 0), 0);
  std::memcpy(record, &id, 4);
  Relation* rel = dbRel(relation);
  EXPECT_EQ(bTreeInsert(&rel->index[dbRelIndexNumber(relation, "id")], &id, &key), 0);
  ++rel->recordCount;
  rel->highestId = -1;
  return key;
}
inline void addNode(int32_t id) { addIdRecord(DB_REL_NODE, id); }
inline void addElement(int32_t id) { addIdRecord(DB_REL_ELEMENT, id); }

}  // namespace misctest
