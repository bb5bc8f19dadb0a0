/*
 * Splits vector text into a vector part and an optional coordinate-frame part, then evaluates both
 * through the list processor. The split comes from a keyword search on an upper-cased copy. The
 * vector's list is released before the frame text is evaluated, so one handle variable serves
 * both.
 */
#include "elementprops/create/EpExtractVectorCoord.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "elementprops/create/EpPickListService.h"

namespace {

constexpr int kVecModeVector = 6;
constexpr int kVecModeFrame = 4;
constexpr int kVecAttrDisplacement = 11;
constexpr int kVecAttrId = 1;
constexpr int kVecValueReals = 5;

int vecLastPosition(const EpPickListService& lp, const std::string& text, const char* keyword) {
  int count = 0;
  return lp.substringPosition(text.c_str(), keyword, 0, &count);
}

// Evaluates text (mode 6), else "<" text ">"; the handle of the list.
int vecEvaluate(const EpPickListService& lp, const std::string& text, int* handle) {
  if (lp.evalToHandle(text.c_str(), kVecModeVector, handle) == 0) return 0;
  return lp.evalToHandle(("<" + text + ">").c_str(), kVecModeVector, handle);
}

}  // namespace

int EpExtractVectorCoord(const char* text, float components[3], int* frameId) {
  *frameId = 0;
  const EpPickListService* lp = EpGetPickListService();
  if (!lp) return EP_STS_NO_LIST_PROCESSOR;
  const std::string given = text ? text : "";
  std::string upper = given;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // Last non-blank character, looked for from the end down to the second.
  char last = ' ';
  for (std::size_t i = given.size(); i-- > 1;)
    if (given[i] != ' ') {
      last = given[i];
      break;
    }
  int at = 0;
  for (const char* keyword : {"CORD", "COORD", "CF", "COORDINATEFRAME"})
    at = std::max(at, vecLastPosition(*lp, upper, keyword));
  // FRAME also matches inside COORDINATEFRAME, ten characters further on, and would cut that
  // keyword in two; hence this guard.
  if (vecLastPosition(*lp, upper, "CF") == 0 && vecLastPosition(*lp, upper, "COORDINATEFRAME") == 0)
    for (const char* keyword : {"FRAME", "FR", "F "}) at = std::max(at, vecLastPosition(*lp, upper, keyword));
  std::string vector = given, frame;
  if (at > 0) {
    std::string tail = upper.substr(static_cast<std::size_t>(at - 1));
    // A period after the keyword keeps the whole text as the vector, and the frame id stays 0.
    if (tail.find('.') == std::string::npos) {
      vector = upper.substr(0, static_cast<std::size_t>(at - 1));
      // Moves the closing bracket back to the vector: "<1 0 0 Coord 5>" gives at = 8, vector "<1 0
      // 0 >" and frame "COORD 5".
      if (last == '>') {
        vector += '>';
        tail.pop_back();
      }
      frame = tail;
    }
  }
  int handle = 0;
  if (int st = vecEvaluate(*lp, vector, &handle)) return st;
  int length = 0;
  const int copied = lp->attributeGet(handle, kVecAttrDisplacement, kVecValueReals, 12, components, &length);
  lp->cleanup(handle);
  if (copied != 0) return copied;
  if (frame.empty()) return 0;
  // The components are already written here, so a failure from now on leaves them filled with
  // frame id 0.
  if (int st = lp->evalToHandle(frame.c_str(), kVecModeFrame, &handle)) return st;
  int id = 0;
  const int read = lp->attributeGetInt(handle, kVecAttrId, &id);
  lp->cleanup(handle);
  if (read != 0) return read;
  *frameId = id;
  return 0;
}
