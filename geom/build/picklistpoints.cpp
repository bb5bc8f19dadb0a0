/*
 * Checks pick lists and reads points out of them, posting a message when a list gives nothing
 * usable. The point reader works through one list with a next-point call and an end-creation call
 * per turn; both share the first, done and handle variables, so the handle must live until the
 * loop has ended and is released once after it.
 */
#include "geom/build/picklistpoints.h"

#include <algorithm>

#include "geom/build/buildhooks.h"
#include "utilities/blt/refstring.h"
#include "utilities/sys/appbyref.h"
#include "utilities/sys/applist.h"

namespace {

constexpr char kCaller[] = "PICK_LIST_GET_POINTS";

void post(int code, const char* text, int length) {
  const int type = 4, application = 1000000, ints[1] = {0};
  const float reals[1] = {1.0f};
  (void)MSG_TO_FORM(&code, &type, &application, ints, reals, text, length);
}

}  // namespace

int GeomBlankListMessage(int kind) {
  switch (kind) {
    case 1:
      return 1000055;
    case 3:
      return 1000056;
    case 5:
      return 1000057;
    case 7:
      return 1000058;
    case 11:
      return 1000059;
    case 12:
      return 1000060;
    case 13:
      return 1000061;
    case 16:
      return 1000072;
    default:
      return 1000063;
  }
}

int LIST_COUNT_CHECKED(const int* kind, const int* cls, const char* pick, int pickLength, const char* caller,
                       int callerLength, int* count) {
  if (STRING_LENGTH(pick, pickLength) > 0) {
    const int show = 1;
    int status = 0;
    *count = APP_COUNT_LIST(cls, pick, pickLength, &show, &status);
    if (status != 0) return 1;
    if (*count != 0) return 0;
    post(GEOM_MSG_LIST_EMPTY, caller, callerLength);
    return 1;
  }
  // A blank text is never evaluated and count is not written, so a caller may use count only after
  // result 0.
  post(GeomBlankListMessage(*kind), " ", 1);
  return 1;
}

void PICK_LIST_GET_POINTS(const char* pick, int pickLength, int* capacity, float* points, int* count, int* status) {
  *count = 0;
  *status = 0;
  int first = 1, done = 0, handle = 0;
  const int show = 1, callerLength = static_cast<int>(sizeof kCaller) - 1;
  // With room for 2 points and a longer list, the loop stops after two and the status stays 0.
  for (int i = 0; i < *capacity; ++i) {
    float p[3] = {};
    int st = 0;
    GeomBuildPickListNextPoint(kCaller, callerLength, pick, pickLength, &first, &show, &done, &handle, p, &st);
    // Leaves the loop rather than the function, so that the count, the messages and the release
    // below still take place.
    if (st != 0) {
      *status = -1;
      break;
    }
    if (done) break;
    // Stored before the end-creation call, so a point already read still counts when that call
    // fails.
    std::copy(p, p + 3, points + 3 * *count);
    ++*count;
    int advance = 0;
    GeomBuildPickListEndCreation(&advance, &handle, kCaller, callerLength, &show, &done);
    if (advance != 0) {
      *status = -1;
      break;
    }
    if (done) break;
  }
  *capacity = *count;
  if (*count == 0) {
    *status = -1;
    post(GEOM_MSG_NO_POINT, pick, pickLength);
  } else if (*count == 1) {
    *status = -1;
    post(GEOM_MSG_ONE_POINT, pick, pickLength);
  }
  if (handle != 0) {
    // A failing release replaces a -1 set above.
    const int released = LP_EVAL_CLEANUP(&handle);
    if (released != 0) *status = released;
  }
}
