/*
 * Translates between coordinate-frame texts and frame ids. Both parsers go through parseFrame,
 * which has the list processor evaluate the text and reads the frame's attributes from the
 * resulting handle; the results-frame parser first splits off the projection option and then
 * creates a frame in the database. Frame 0, the global one, is accepted without a database lookup.
 */
#include "results/util/resutlcid.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/fem/coord/dbcoord.h"
#include "utilities/sys/applist.h"

namespace {

// Pick-list class of coordinate frames, the frame id and label attributes and
// the integer value type of the list processor.
constexpr int kFrameClass = 4;
constexpr int kFrameIdAttribute = 1;
constexpr int kFrameLabelAttribute = 2;
constexpr int kIntValue = 1;

bool frameExists(int id) { return id == 0 || DbCoordFrameExists(id) != 0; }

int parseFrame(const std::string& text, int* frameId) {
  *frameId = 0;
  int handle = 0;
  const int option = kFrameClass;
  const int evaluated = LP_EVAL(text.c_str(), static_cast<int>(text.size()), &option, &handle);
  if (evaluated != 0 || handle == 0) {
    // A failed evaluation may still have produced a handle, which has to be released as well.
    if (handle != 0) LP_EVAL_CLEANUP(&handle);
    return RES_UTL_STS_BAD_FRAME_TEXT;
  }
  // The id is read from the frame named by the label: its read fails for a
  // frame that is not in the model. Label 0 is the global frame.
  int id = 0, label = -1, length = 0;
  const int type = kIntValue, size = 4;
  const int gotId = LP_SUBLIST_ATTRIBUTE_GET(&handle, &kFrameIdAttribute, &type, &size, &id, &length);
  const int gotLabel = LP_SUBLIST_ATTRIBUTE_GET(&handle, &kFrameLabelAttribute, &type, &size, &label, &length);
  // Both attributes are read by now, so the handle is released once and the returns below need no
  // cleanup.
  LP_EVAL_CLEANUP(&handle);
  // Without an id the label decides: label 0 is the global frame and succeeds, another label names
  // a missing frame, and no label at all means the text was not a frame.
  if (gotId != 0)
    return gotLabel == 0 && label == 0 ? 0 : gotLabel == 0 ? RES_UTL_STS_NO_FRAME : RES_UTL_STS_BAD_FRAME_TEXT;
  if (!frameExists(id)) return RES_UTL_STS_NO_FRAME;
  *frameId = id;
  return 0;
}

}  // namespace

int ResUtlCidParser(const char* text, int* frameId) {
  *frameId = 0;
  if (!text || !*text) return 0;
  return parseFrame(text, frameId);
}

int ResUtlResCidParser(const char* text, int* frameId) {
  *frameId = 0;
  if (!text || !*text) return RES_UTL_STS_BAD_FRAME_TEXT;
  const char* start = text;
  while (*start && *start != 'C' && *start != 'c') ++start;
  if (!*start) return RES_UTL_STS_BAD_FRAME_TEXT;
  // In "Coord 5.2" the part before the dot, "Coord 5", goes to parseFrame and 2 becomes the
  // option.
  const char* dot = std::strchr(start, '.');
  if (!dot) return RES_UTL_STS_BAD_FRAME_TEXT;
  char* end = nullptr;
  const long option = std::strtol(dot + 1, &end, 10);
  while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  // Rejects a dot without a number, trailing characters other than white space, and options
  // outside 1 to 3.
  if (end == dot + 1 || (end && *end) || option < 1 || option > 3) return RES_UTL_STS_BAD_FRAME_TEXT;
  int base = 0;
  if (const int st = parseFrame(std::string(start, dot), &base)) return st;
  DbResCoordFrameRecord record{};
  record.projCid = base;
  record.projAxis = static_cast<int>(option);
  if (const int st = DbCreateResCoordFrame(&record)) return st;
  *frameId = record.id;
  return 0;
}

int ResUtlCoordLabel(int frameId, char* text) {
  if (frameId == -99) {
    std::strcpy(text, "AsIs");
    return 0;
  }
  if (frameId == 0) {
    std::strcpy(text, "Global");
    return 0;
  }
  std::snprintf(text, 16, "Coord %d", frameId);
  return DbCoordFrameExists(frameId) ? 0 : RES_UTL_STS_NO_FRAME;
}
