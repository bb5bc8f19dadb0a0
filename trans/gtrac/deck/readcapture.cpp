/*
 * Collects a reading thread's output as an ordered list of events for later replay.
 */
#include "trans/gtrac/deck/readcapture.h"

#include <utility>

thread_local CReadCapture* CReadCapture::current_ = nullptr;

void CReadCapture::text(Kind kind, const void* target, const char* data, std::size_t n) {
  // Pieces "a" and "b" of kLogText for one log become "ab"; warnings and errors stay separate
  // because replay counts them one by one.
  if (!events_.empty() && events_.back().kind == kind && events_.back().target == target &&
      (kind == kStream || kind == kStreamFile || kind == kStreamEcho || kind == kLogText || kind == kRejected)) {
    events_.back().text.append(data, n);
    return;
  }
  events_.push_back(Event{kind, target, std::string(data, n)});
}

void CReadCapture::add(Kind kind, const void* target, std::string text, std::size_t a, std::size_t b) {
  events_.push_back(Event{kind, target, std::move(text), a, b});
}
