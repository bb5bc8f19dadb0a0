// Keeps the integer width and echo of the process-wide message streams and puts them back when it
// goes, with no integer width left pending by what a test wrote.
#pragma once

#include "trans/krv7zep/stream/zepstream.h"

namespace ztest {

class StreamStateGuard {
 public:
  StreamStateGuard()
      : infoWidth_(infoStream.intWidth()),
        infoEcho_(infoStream.echo()),
        errorWidth_(errorStream.intWidth()),
        errorEcho_(errorStream.echo()) {
    clearPending(infoStream);
    clearPending(errorStream);
  }
  ~StreamStateGuard() {
    restore(infoStream, infoWidth_, infoEcho_);
    restore(errorStream, errorWidth_, errorEcho_);
  }
  StreamStateGuard(const StreamStateGuard&) = delete;
  StreamStateGuard& operator=(const StreamStateGuard&) = delete;

  // A width left pending goes with the blanks it asks for, which a closed stream without echo
  // writes nowhere.
  static void clearPending(zepstream& s) {
    if (s.isOpen()) return;
    const int echo = s.echo();
    s.setEcho(0);
    s << zepstream::blanks;
    s.setEcho(echo);
  }

 private:
  static void restore(zepstream& s, int width, int echo) {
    s.setIntWidth(width);
    clearPending(s);
    s.setEcho(echo);
  }

  int infoWidth_, infoEcho_, errorWidth_, errorEcho_;
};

}  // namespace ztest
