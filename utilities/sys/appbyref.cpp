/*
 * Walks evaluated pick lists through the LP_ entries and turns failed steps into form messages. A
 * walk gets its handle from APP_GET_HANDLE and then calls APP_NEXT_ID repeatedly with the same
 * done flag; the position in the list is kept behind the handle, not here. The caller of
 * APP_GET_HANDLE has to release the handle with LP_EVAL_CLEANUP, as APP_COUNT_LIST does for its
 * own. Failures go through AppReportError, which sends its texts by appByRefPost.
 */
#include "utilities/sys/appbyref.h"

#include <string>

#include "utilities/message/message.h"
#include "utilities/sys/app.h"
#include "utilities/sys/applist.h"
#include "utilities/sys/env.h"

namespace {

enum {
  APP_REPORT_DB_TEXT = 16000102,
  APP_REPORT_LIST_TEXT = 16000101,
  APP_REPORT_CALLEE = 16000001,
  APP_REPORT_CALLER = 16000002,
  APP_REPORT_APPL = 16000000,
  APP_REPORT_LP_APPL = 14000000,
  APP_REPORT_DB_CLASS = 13000000
};

// Statuses of the sublist walk: the current sublist is of another class;
// the move went past the last sublist.
constexpr int appByRefOtherClass = 14000010;
constexpr int appByRefLastSublist = 14000015;

// A by-reference text without its trailing blanks.
std::string appByRefText(const char* text, int length) {
  if (!text || length <= 0) return std::string();
  std::string s(text, static_cast<size_t>(length));
  // Blanks inside the text stay: "A B  " becomes "A B". A text of blanks alone becomes empty.
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

void appByRefPost(int code, int type, int applCode, int value, const std::string& text) {
  const float real = 1.0f;
  // An empty text goes out as one blank, so the length passed is at least 1.
  const std::string block = text.empty() ? std::string(" ") : text;
  (void)MSG_TO_FORM_FC(&code, &type, &applCode, &value, &real, block.c_str(), static_cast<int>(block.size()));
}

// AppReportError with the two names as terminated texts.
void appByRefReport(const int* show, const char* list, int listLength, const std::string& callee,
                    const std::string& caller, int status) {
  AppReportError(show, list, listLength, callee.c_str(), static_cast<int>(callee.size()), caller.c_str(),
                 static_cast<int>(caller.size()), &status);
}

}  // namespace

int APP_GET_HANDLE(const char* list, int listLength, const int* option, const int* show, int* handle) {
  *handle = 0;
  const int status = LP_EVAL(list, listLength, option, handle);
  if (status != 0) appByRefReport(show, list, listLength, "LP_EVAL", "APP_GET_HANDLE", status);
  return status;
}

int APP_COUNT_LIST(const int* cls, const char* list, int listLength, const int* show, int* status) {
  const int option = 6;
  int handle = 0;
  *status = APP_GET_HANDLE(list, listLength, &option, show, &handle);
  // APP_GET_HANDLE has already reported this failure, and there is no evaluated list to release.
  if (*status != 0) return -1;
  int count = 0;
  *status = LP_SUBLIST_COUNT(&handle, cls, &count);
  // A failed count still falls through to the cleanup, so the handle is released on both paths.
  // The cleanup's own status is dropped so that it cannot replace the status of the count.
  if (*status != 0) appByRefReport(show, list, listLength, "LP_SUBLIST_COUNT", "APP_COUNT_LIST", *status);
  (void)LP_EVAL_CLEANUP(&handle);
  return *status == 0 ? count : -1;
}

int APP_NEXT_ID(const int* handle, const int* cls, const char* list, int listLength, const int* show, int* done,
                int* status) {
  *status = 0;
  // Passes over sublists of other classes until one matches. When a move reaches the end or fails,
  // it sets *done, which ends the loop with id 0; *status then tells the two cases apart.
  while (*done == 0) {
    int type = 0;
    const int st = LP_SUBLIST_TYPE(handle, cls, &type);
    if (st == appByRefOtherClass) {
      APP_MOVE_PTR(handle, list, listLength, show, done, status);
      continue;
    }
    if (st != 0) {
      *status = st;
      appByRefReport(show, list, listLength, "LP_SUBLIST_TYPE", "APP_NEXT_ID", st);
      return 0;
    }
    const int code = 1, valueType = 1, size = 4;
    int id = 0, length = 0;
    if (const int got = LP_SUBLIST_ATTRIBUTE_GET(handle, &code, &valueType, &size, &id, &length)) {
      *status = got;
      *done = 1;
      appByRefReport(show, list, listLength, "LP_SUBLIST_ATTRIBUTE_GET", "APP_NEXT_ID", got);
      return 0;
    }
    // The move comes before the return, so the handle already stands on the next sublist. With two
    // matching sublists the second call returns the second id and may already set *done, so a
    // caller must use a nonzero id before testing the flag.
    APP_MOVE_PTR(handle, list, listLength, show, done, status);
    return id;
  }
  return 0;
}

void APP_MOVE_PTR(const int* handle, const char* list, int listLength, const int* show, int* done, int* status) {
  // Once the flag is set nothing moves, and *status keeps its value.
  if (*done != 0) return;
  const int st = LP_SUBLIST_NEXT(handle);
  *status = 0;
  if (st == 0) return;
  *done = 1;
  // Running past the last sublist is the normal end: *done is 1, *status stays 0 and nothing is
  // reported.
  if (st == appByRefLastSublist) return;
  *status = st;
  appByRefReport(show, list, listLength, "LP_SUBLIST_NEXT", "APP_MOVE_PTR", st);
}

void AppReportError(const int* show, const char* list, int listLength, const char* callee, int calleeLength,
                    const char* caller, int callerLength, const int* status) {
  // A null status pointer counts as status 0.
  const int code = status ? *status : 0;
  if (show && *show != 0) {
    bool posted = false;
    if (MsgClassOf(code) == APP_REPORT_DB_CLASS) {
      char text[80];
      const int found = MsgGetString(code, static_cast<int>(sizeof text), text);
      // A database text is posted when one was found and it is not blank.
      const std::string dbText = found > 0 ? appByRefText(text, static_cast<int>(sizeof text)) : std::string();
      if (!dbText.empty()) {
        appByRefPost(APP_REPORT_DB_TEXT, 4, APP_REPORT_APPL, 0, dbText);
        posted = true;
      }
    }
    // The pick-list text is for statuses outside the database class. A database status without a
    // usable text posts neither of the two.
    if (!posted && MsgClassOf(code) != APP_REPORT_DB_CLASS)
      appByRefPost(APP_REPORT_LIST_TEXT, 4, APP_REPORT_APPL, 0, appByRefText(list, listLength));
  }
  // The three messages below do not depend on show; with show 0 they are the whole report.
  if (AppIsOtherEdition() != 0) return;
  appByRefPost(code, 1, APP_REPORT_LP_APPL, 0, std::string());
  // The failed status travels as the integer value of this message, beside the callee's name.
  appByRefPost(APP_REPORT_CALLEE, 1, APP_REPORT_APPL, code, appByRefText(callee, calleeLength));
  appByRefPost(APP_REPORT_CALLER, 1, APP_REPORT_APPL, 0, appByRefText(caller, callerLength));
}

int UTL_LOAD_VECTOR_FLAG(int* flag) {
  UtlLoadVectorFlag(flag);
  return 0;
}

int UTL_UNIQUE_TRIPLES(const int* count, int* kept, int* a, int* b, int* c) {
  // UtlUniqueTriples answers null on success and a text on failure; the text is dropped and just
  // the outcome is kept.
  return UtlUniqueTriples(*count, kept, a, b, c) ? 1 : 0;
}
