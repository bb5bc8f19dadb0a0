// By-reference forms of the message entries: arguments by reference, string
// blocks and texts followed at the end by their lengths.
#include <cstring>
#include <string>

#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

// A blank-padded text as a C string in a tracked block (application id 5);
// null when out of memory.
char* msgRefText(const char* text, int length) {
  // A null text or a length below 1 counts as empty, and the text is then not read. Trailing
  // blanks and zero bytes are dropped as well: "AB" followed by two blanks, length 4, leaves n at
  // 2.
  int n = text && length > 0 ? length : 0;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  // The extra byte holds the terminator, and it also makes an empty text a block of one byte
  // instead of a request for none.
  char* c = static_cast<char*>(MemAlloc(MEM_APPL_BLT, static_cast<unsigned>(n + 1), __FILE__, __LINE__));
  if (!c) return nullptr;
  if (n) std::memcpy(c, text, static_cast<size_t>(n));
  c[n] = '\0';
  return c;
}

}  // namespace

int MSG_CLASS_OF(const int* code) { return code ? MsgClassOf(*code) : 0; }

int MSG_FMT_STRING_FC(const int* code, const int* ints, const float* reals, const char* strings, char* out, int width,
                      int outLength) {
  return MsgFmtStringFC(code ? *code : 0, ints, reals, strings, width, outLength, out);
}

int MSG_TO_STRING_FC(const int* code, const int* type, const int* applCode, const int* ints, const float* reals,
                     const char* strings, char* lineOut, int width, int lineLength) {
  // A null code, type or applCode counts as 0.
  int left = MsgToStringFC(code ? *code : 0, type ? *type : 0, applCode ? *applCode : 0, ints, reals, strings, width,
                           lineLength, lineOut);
  // MsgNextLine fills the rest of the line with zero bytes. The caller's text is blank-padded and
  // carries no terminator, so they become blanks here.
  for (int i = 0; lineOut && i < lineLength; ++i)
    if (lineOut[i] == '\0') lineOut[i] = ' ';
  return left;
}

int MSG_NEXT_LINE(char* lineOut, int lineLength) {
  // Carries on with the message that MSG_TO_STRING_FC left in the line buffer; a result of 0 means
  // that nothing is left.
  int left = MsgNextLine(lineLength, lineOut);
  for (int i = 0; lineOut && i < lineLength; ++i)
    if (lineOut[i] == '\0') lineOut[i] = ' ';
  return left;
}

int MSG_TO_FORM_FC(const int* code, const int* type, const int* applCode, const int* ints, const float* reals,
                   const char* strings, int width) {
  return MsgToFormFC(code ? *code : 0, type ? *type : 0, applCode ? *applCode : 0, ints, reals, strings, width);
}

int MSG_TO_UNIT(const int* code, const int* type, const int* applCode, const int* ints, const float* reals,
                const char* strings, const int* lineWidth, const int* unit, int width) {
  // Without a width the lines are 80 wide, and without a unit they go to unit 0, standard output.
  return MsgToUnit(code ? *code : 0, type ? *type : 0, applCode ? *applCode : 0, ints, reals, strings, width,
                   lineWidth ? *lineWidth : 80, unit ? *unit : 0);
}

void WARN_USER(const int* status, const char* message, const char* origin, int messageLength, int originLength) {
  char* m = msgRefText(message, messageLength);
  char* o = msgRefText(origin, originLength);
  // An empty text replaces a copy that could not be allocated, so the warning is still issued.
  WarnUser(status ? *status : 0, m ? m : "", o ? o : "");
  if (m) MemFree(MEM_APPL_BLT, m, __FILE__, __LINE__);
  if (o) MemFree(MEM_APPL_BLT, o, __FILE__, __LINE__);
}

void WRITE_INFO_LINE(const char* text, int textLength) {
  int n = text && textLength > 0 ? textLength : 0;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  // For a null text n is 0, and the empty literal keeps a null pointer away from the string
  // constructor.
  std::string line(text ? text : "", static_cast<size_t>(n));
  WriteInfoLine(line.c_str());
}
