/*
 * Builds the library's message exceptions and throws them, through raise() or, for bad indexes,
 * throwBounds().
 */
#include "platform/rw/rwerr.h"

#include <cstdio>

RWxmsg::RWxmsg(const char* msg) : msg_(msg ? msg : "") {}
RWxmsg::RWxmsg(const std::string& msg) : msg_(msg) {}
RWxmsg::~RWxmsg() = default;

// A throw expression copies by static type, so each class needs its own override; without one,
// raise() would slice the object to its base.
void RWxmsg::raise() const { throw *this; }
void RWInternalErr::raise() const { throw *this; }
void RWBoundsErr::raise() const { throw *this; }
void RWExternalErr::raise() const { throw *this; }
void RWxalloc::raise() const { throw *this; }
void RWFileErr::raise() const { throw *this; }
void RWStreamErr::raise() const { throw *this; }

namespace rw_detail {
void throwBounds(size_t i, size_t n) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "index %zu out of range (%zu entries)", i, n);
  throw RWBoundsErr(buf);
}
}  // namespace rw_detail
