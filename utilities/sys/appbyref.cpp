#include "utilities/sys/appbyref.h"

#include <string>

#include "utilities/message/message.h"
#include "utilities/sys/app.h"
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

// A by-reference text without its trailing blanks.
std::string appByRefText(const char* text, int length) {
  if (!text || length <= 0) return std::string();
  std::string s(text, static_cast<size_t>(length));
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

void appByRefPost(int code, int type, int applCode, int value, const std::string& text) {
  const float real = 1.0f;
  const std::string block = text.empty() ? std::string(" ") : text;
  (void)MSG_TO_FORM_FC(&code, &type, &applCode, &value, &real, block.c_str(), static_cast<int>(block.size()));
}

}  // namespace

void AppReportError(const int* show, const char* list, int listLength, const char* callee, int calleeLength,
                    const char* caller, int callerLength, const int* status) {
  const int code = status ? *status : 0;
  if (show && *show != 0) {
    bool posted = false;
    if (MsgClassOf(code) == APP_REPORT_DB_CLASS) {
      char text[80];
      const int found = MsgGetString(code, static_cast<int>(sizeof text), text);
      const std::string dbText = found > 0 ? appByRefText(text, static_cast<int>(sizeof text)) : std::string();
      if (!dbText.empty()) {
        appByRefPost(APP_REPORT_DB_TEXT, 4, APP_REPORT_APPL, 0, dbText);
        posted = true;
      }
    }
    if (!posted && MsgClassOf(code) != APP_REPORT_DB_CLASS)
      appByRefPost(APP_REPORT_LIST_TEXT, 4, APP_REPORT_APPL, 0, appByRefText(list, listLength));
  }
  if (AppIsOtherEdition() != 0) return;
  appByRefPost(code, 1, APP_REPORT_LP_APPL, 0, std::string());
  appByRefPost(APP_REPORT_CALLEE, 1, APP_REPORT_APPL, code, appByRefText(callee, calleeLength));
  appByRefPost(APP_REPORT_CALLER, 1, APP_REPORT_APPL, 0, appByRefText(caller, callerLength));
}

int UTL_LOAD_VECTOR_FLAG(int* flag) {
  UtlLoadVectorFlag(flag);
  return 0;
}

int UTL_UNIQUE_TRIPLES(const int* count, int* kept, int* a, int* b, int* c) {
  return UtlUniqueTriples(*count, kept, a, b, c) ? 1 : 0;
}
