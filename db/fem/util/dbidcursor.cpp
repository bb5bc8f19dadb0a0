#include "db/fem/util/dbidcursor.h"

#include <cstring>

namespace {

// Entries stepped over before a seek is taken instead.
constexpr int kDbIdCursorSteps = 16;

}  // namespace

int DbIdCursor::step() {
  void* key = nullptr;
  void* data = nullptr;
  const int st = bTreeWalkNext(&walk_, &key, &data);
  if (st == BTREE_STS_NO_RECORD) {
    atEnd_ = true;
    data_ = nullptr;
    return st;
  }
  if (st) {
    positioned_ = false;
    return st;
  }
  std::memcpy(&key_, key, sizeof key_);
  data_ = static_cast<const char*>(data);
  atEnd_ = false;
  return 0;
}

int DbIdCursor::seek(int32_t id) {
  positioned_ = false;
  const int st = bTreeWalkSeek(&walk_, index_, &id);
  if (st != 0 && st != BTREE_STS_NO_RECORD) return st;
  positioned_ = true;
  const int next = step();
  return next == BTREE_STS_NO_RECORD ? 0 : next;
}

int DbIdCursor::find(int32_t id, const char** data) {
  *data = nullptr;
  // The walk stands on the first key not below the last id asked: an id below that one needs a
  // seek, any other is at or beyond the walk's position.
  if (!positioned_ || id < last_) {
    if (int st = seek(id)) return st;
  } else {
    int steps = 0;
    while (!atEnd_ && key_ < id) {
      if (++steps > kDbIdCursorSteps) {
        if (int st = seek(id)) return st;
        break;
      }
      if (int st = step(); st != 0 && st != BTREE_STS_NO_RECORD) return st;
    }
  }
  last_ = id;
  if (atEnd_ || key_ != id) return BTREE_STS_NO_RECORD;
  *data = data_;
  return 0;
}
