/*
 * Turns a beam section type name into an icon file name by finding the type's index and joining
 * the stem at that index to a fixed prefix and suffix.
 */
#include <cstring>

#include "elementprops/beams/BLGetTypeInfo.h"

namespace {

// Icon stems by type index: "bl_<stem>_dia.icon" and "bl_<stem>_sec.icon".
const char* const kBlIconStems[BL_NUM_STD_TYPES] = {
    "rod",  "tube",  "l",    "i",   "chan", "t",  "box",   "bar",   "h",  "z",
    "box1", "cross", "hexa", "hat", "t1",   "i1", "chan1", "chan2", "t2",
};

// Nothing checks the size of out: the longest result, such as "bl_chan1_dia.icon", takes 18 bytes
// with its terminator.
void blIconName(const char* stem, const char* suffix, char* out) {
  std::strcpy(out, "bl_");
  std::strcat(out, stem);
  std::strcat(out, suffix);
}

}  // namespace

int BLGetLabelIcon(const char* name, char* out) {
  int i = BLGetSectionTypeIndex(name);
  if (i < 0) return 1;
  blIconName(kBlIconStems[i], "_dia.icon", out);
  return 0;
}

int BLGetSectionIconName(const char* name, char* out) {
  // "MORE" has no stem in the table, so it is answered before the index lookup.
  if (name && std::strcmp(name, "MORE") == 0) {
    blIconName("more", "_sec.icon", out);
    return 0;
  }
  int i = BLGetSectionTypeIndex(name);
  if (i < 0) return 1;
  blIconName(kBlIconStems[i], "_sec.icon", out);
  return 0;
}
