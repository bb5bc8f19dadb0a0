// Error classes of the container and string library.
//
//   RWxmsg                 message exception, base of all
//     RWInternalErr        programming errors
//       RWBoundsErr        index out of range
//     RWExternalErr        errors caused by the environment
//       RWxalloc           memory exhausted
//       RWFileErr          file errors
//       RWStreamErr        stream errors
#pragma once

#include <exception>
#include <string>

class RWxmsg : public std::exception {
 public:
  explicit RWxmsg(const char* msg);
  explicit RWxmsg(const std::string& msg);
  ~RWxmsg() override;

  // The message text.
  const char* why() const noexcept { return msg_.c_str(); }
  const char* what() const noexcept override { return msg_.c_str(); }

  // Throws a copy of this object as its own dynamic type.
  virtual void raise() const;

 private:
  std::string msg_;
};

class RWInternalErr : public RWxmsg {
 public:
  using RWxmsg::RWxmsg;
  void raise() const override;
};

class RWBoundsErr : public RWInternalErr {
 public:
  using RWInternalErr::RWInternalErr;
  void raise() const override;
};

class RWExternalErr : public RWxmsg {
 public:
  using RWxmsg::RWxmsg;
  void raise() const override;
};

class RWxalloc : public RWExternalErr {
 public:
  using RWExternalErr::RWExternalErr;
  void raise() const override;
};

class RWFileErr : public RWExternalErr {
 public:
  using RWExternalErr::RWExternalErr;
  void raise() const override;
};

class RWStreamErr : public RWExternalErr {
 public:
  using RWExternalErr::RWExternalErr;
  void raise() const override;
};

// Index value meaning "no position".
inline constexpr size_t RW_NPOS = static_cast<size_t>(-1);

using RWBoolean = bool;

namespace rw_detail {
// Throws RWBoundsErr for index i of a collection of n entries.
[[noreturn]] void throwBounds(size_t i, size_t n);
}  // namespace rw_detail
