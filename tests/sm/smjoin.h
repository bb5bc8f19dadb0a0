// The text of pieces written one after another, made in the order written.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The pieces of a braced list are made left to right, where the operands of a chain of + are made in
// an order each compiler chooses: the scripts drawn piece by piece from one generator come out alike
// under every compiler only so.
inline std::string smJoin(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view p : pieces) size += p.size();
  std::string text;
  text.reserve(size);
  for (std::string_view p : pieces) text += p;
  return text;
}
