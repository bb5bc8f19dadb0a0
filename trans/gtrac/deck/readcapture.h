// What a thread that reads part of a deck would have written: the lines and messages it gives the
// process-wide message streams and logs, the rejected lines and the cards that hand state on to the
// cards after them, kept in order. The thread that owns the streams replays them later in deck
// order, so that the files and the message counts come out as one reading thread makes them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CReadCapture {
 public:
  enum Kind : unsigned char {
    kStream,      // text for a message stream and its echo (target: the stream)
    kStreamFile,  // text for a message stream's file alone
    kStreamEcho,  // text for a message stream's echo alone
    kLogInfo,     // a log's info, warning, error, fatal or level-filtered text (target: the log)
    kLogWarning,  //
    kLogError,    //
    kLogFatal,    //
    kLogText,     //
    kRejected,    // a rejected line with its line end
    kHandOn,      // a card to hand on: prototype `a`, its `b`-th card of the range
    kRunEnd,      // the end of the run: status `a`, text
  };

  struct Event {
    Kind kind;
    const void* target = nullptr;
    std::string text;
    std::size_t a = 0;
    std::size_t b = 0;
  };

  // Text for the target; text following text of the same kind and target joins it.
  void text(Kind kind, const void* target, const char* data, std::size_t n);
  void text(Kind kind, const void* target, const std::string& s) { text(kind, target, s.data(), s.size()); }
  // An event of its own.
  void add(Kind kind, const void* target, std::string text, std::size_t a = 0, std::size_t b = 0);

  const std::vector<Event>& events() const { return events_; }
  void clear() { events_.clear(); }

  // The capture of the calling thread, or null when its writes go where they are written.
  static CReadCapture* current() { return current_; }

  // Sends the calling thread's writes to the capture while it lives.
  class Scope {
   public:
    explicit Scope(CReadCapture& capture) : previous_(current_) { current_ = &capture; }
    ~Scope() { current_ = previous_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    CReadCapture* previous_;
  };

 private:
  static thread_local CReadCapture* current_;
  std::vector<Event> events_;
};
