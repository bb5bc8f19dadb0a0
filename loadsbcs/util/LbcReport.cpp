// Reports of the by-reference load routines.
#include "loadsbcs/util/LbcReport.h"

#include "utilities/message/message.h"

namespace {

constexpr int kLbcReportStatusText = 16000201;
constexpr int kLbcReportAppl = 16000000;
constexpr int kLbcReportInterrupted = 13000095;
constexpr int kLbcReportTextMax = 256;

}  // namespace

void LbcReportCallStatus(const char* /*callee*/, const char* /*caller*/, int status, int intArg) {
  char text[kLbcReportTextMax + 1];
  const int found = MsgGetString(status, kLbcReportTextMax, text);
  // The returned length is clamped to 0 to 256 before it is used as an index; text has 257 bytes,
  // so the terminator fits even at full length.
  int length = found < kLbcReportTextMax ? found : kLbcReportTextMax;
  if (length < 0) length = 0;
  while (length > 0 && text[length - 1] == ' ') --length;
  text[length] = '\0';
  // Tested after the trailing blanks are cut, so a text of blanks alone is not shown either.
  if (length == 0 || status == kLbcReportInterrupted) return;
  const int ints[1] = {intArg};
  const float reals[1] = {1.0f};
  const char* strings[1] = {text};
  MsgToFormC(kLbcReportStatusText, 4, kLbcReportAppl, ints, reals, 1, strings);
}

void LbcShowMessage(int code, int intArg, const char* text, int type) {
  const int ints[1] = {intArg};
  const float reals[1] = {0.0f};
  const char* strings[1] = {text};
  // The string count and the array must agree: without a text they are 0 and null.
  MsgToFormC(code, type, LBC_APPL_CODE, ints, reals, text ? 1 : 0, text ? strings : nullptr);
}
