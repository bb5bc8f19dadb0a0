/*
 * Hands message texts to MsgToFormC as a plain pointer array and turns fixed-width names into
 * strings.
 */
#include "materials/util/comp/matmsg.h"

#include <vector>

#include "utilities/message/message.h"

int MatPost(int code, int type, std::initializer_list<const char*> texts, const int* ints, const float* reals) {
  std::vector<const char*> strings;
  strings.reserve(texts.size());
  for (const char* t : texts) strings.push_back(t ? t : "");
  return MsgToFormC(code, type, MAT_MSG_APPL, ints, reals, static_cast<int>(strings.size()),
                    strings.empty() ? nullptr : strings.data());
}

std::string MatTrimName(const char* name, int length) {
  std::string s;
  // Stopping at length as well as at a null lets a buffer filled to its last byte be read.
  for (int i = 0; i < length && name[i] != '\0'; ++i) s.push_back(name[i]);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  if (s.size() > 31) s.resize(31);
  return s;
}
