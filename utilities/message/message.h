// User messages: message texts by code, formatting with arguments, routing to
// the message form, text units or standard output, the output channels with
// their optional interface hooks, the common warning routine and the
// information-line writers.
#pragma once

// ---- Output channels and hooks ---------------------------------------------------

typedef void (*UiTextHook)(const char* text);
typedef void (*UiTitledTextHook)(const char* title, const char* text);
typedef int (*UiQueryHook)(int kind, const char* text);
typedef int (*UiInputHook)(int size, char* buffer);
typedef void (*UiEventHook)(int code, void* first, void* second);
typedef int (*UiPollHook)();
// Shows a form; returns the index of the chosen button.
typedef int (*UiFormHook)(int code, int style, const char* title, const char* text, int buttonCount,
                          const int* buttonLabels, int defaultIndex);

// Setters store the new hook (null removes it) and return the previous one.
UiTextHook UiSetMessageHook(UiTextHook hook);
UiTextHook UiSetInfoHook(UiTextHook hook);
UiTextHook UiSetTextHookA(UiTextHook hook);
UiTextHook UiSetTextHookB(UiTextHook hook);
UiTextHook UiSetOutputHook(UiTextHook hook);
UiTextHook UiSetErrorOutputHook(UiTextHook hook);
UiTextHook UiSetEchoHookA(UiTextHook hook);
UiTextHook UiSetEchoHookB(UiTextHook hook);
UiQueryHook UiSetQueryHook(UiQueryHook hook);
UiInputHook UiSetInputHook(UiInputHook hook);
UiEventHook UiSetEventHook(UiEventHook hook);
UiTitledTextHook UiSetUiTextHook(UiTitledTextHook hook);
UiFormHook UiSetFormHook(UiFormHook hook);
UiPollHook UiSetNotifyHook(UiPollHook hook);
// Stores the error, error-continuation and poll hooks together.
void UiSetErrorHooks(UiTitledTextHook error, UiTitledTextHook errorMore, UiPollHook poll);

// Dispatchers. Text fallbacks write the text and a newline; "general output"
// means the output hook, else standard output.
// Message channel: message hook, else general output. Doubled backslashes in
// the text are written as one.
void UtlWriteMessage(const char* text);
// Information: the timing report first while timing is on; info hook, else
// general output.
void UtlWriteInfo(const char* text);
void UiWriteTextA(const char* text);        // hook A, else general output
void UiWriteTextB(const char* text);        // hook B, else general output
void UiWriteOutput(const char* text);       // output hook, else standard output
void UiWriteErrorOutput(const char* text);  // error output hook, else standard error
void UiWriteEchoA(const char* text);        // echo hook A, else general output
void UiWriteEchoB(const char* text);        // echo hook B, else general output
int UiQuery(int kind, const char* text);    // query hook, else -1
// Input hook, else one line of at most size - 1 characters from standard
// input without its line end (newline and a carriage return before it);
// -1 at end of input, else 0.
int UiGetLine(int size, char* buffer);
void UiHookForward(int code, void* first, void* second);  // event hook, else nothing
void UiWriteUiText(const char* title, const char* text);  // hook, else general output of text
void UiError(const char* title, const char* text);        // error hook, else error output of text
void UiErrorMore(const char* title, const char* text);    // continuation hook, likewise
int UiPoll();                                             // poll hook, else 0
int UiHookNotify();                                       // notification hook (end of a message), else 0

// Shows a message form through the form hook. Returns -1 without a hook,
// -3 for a type whose low three bits are 0, 2 when the form has no buttons,
// the chosen button's answer, or -2 for an index outside the buttons.
int UiMessageForm(int code, int type, const char* title, const char* text);

// Shows a titled message: the form's answer; without a form hook the named
// script form function's result; otherwise 2, after writing the title (unless
// type is 1) and the text with UtlWriteMessage.
int WarnUserShow(int code, int type, const char* title, const char* text);

// The kernel's common warning: "Status = ..." part (with the status's
// message text for a positive status), the message (ending with a point)
// and "Occured in <origin>.", joined by two blanks, shown under
// "Warning :". message and origin may be null.
void WarnUser(int status, const char* message, const char* origin);
// WarnUser with leading blanks removed from origin and " (KVS)" appended.
void WarnUserKVS(int status, const char* message, const char* origin);

// Name of the script function that shows message forms when no form hook is
// installed (at most 64 characters; null or "" clears it).
void MsgSetFormFunction(const char* name);
void MsgGetFormFunction(char* buffer, int size);

// CPU and real time report written before each information text.
void UiTimingOn();
void UiTimingOff();
void UiTimingReport();

// Information lines, written to echo channel B and then A. A text holding
// "$#" is prefixed with "$# ".
void WriteInfoLine(const char* text);
// Wraps text at blanks into lines of at most lineCharMax characters (73 when
// below 3); continuation lines are indented by nextLineOffset blanks.
void WriteInfoLineWrap(int lineCharMax, int nextLineOffset, const char* text);
// Writes the lines framed by a border; 0, or -1 after a warning.
int WriteInfoLineArrayWithBorder(int lineCount, const char* const* lines);

// Interpreter services used by the message routines; the interpreter installs
// them at start-up. Null members (or no services) mean "no interpreter".
struct MsgScriptServices {
  int (*isInitialised)();
  // Calls the named script function with (type, title, text); 0 with the
  // function's integer result in *result, non-zero when the call failed.
  int (*callForm)(const char* function, int type, const char* title, const char* text, int* result);
  // The string held by the script value that an integer-list entry names
  // (placeholder V), or null when it holds none.
  const char* (*valueText)(int value);
};
void MsgSetScriptServices(const MsgScriptServices* services);

// ---- Message text lookup -------------------------------------------------------------

// Status codes of the message utilities.
enum {
  MSG_CODE_NO_CLASS_NAME = 10001,   // text of a class without a name
  MSG_CODE_TITLE_SAME = 10009,      // title template: type, application
  MSG_CODE_TITLE_OTHER = 10010,     // title template: type, application, class
  MSG_CODE_MINUS_ONE = 10011,       // text of code -1
  MSG_CODE_ZERO = 10013,            // text of code 0
  MSG_CODE_RECORDED_ERROR = 10015,  // format of the recorded-error line (one %s)
  MSG_NULL_STRING = 16000301        // a C-string argument was null
};

// Message text of a code into a blank-padded, unterminated buffer of `size`
// bytes. Returns the length of the text found (it may exceed size), or 0 when
// the buffer holds an error text. Codes 1 to 10000 and below -1 are system
// error numbers; other texts come from the message database file and the user
// message file.
int MsgGetString(int code, int size, char* buffer);
// By-reference form.
int MsgGetStringF(const int* code, char* buffer, const int* size);
// Name of a message type (terminated after its last non-blank, within size);
// "Unknown Type" when there is none. Returns the length of the name found.
int MsgTypeName(int type, int size, char* buffer);
// (code / 1000000) * 1000000.
int MsgClassOf(int code);
// The C library's text for a system error number, at most size + 1 bytes
// with the terminator; "Unknown system errno: %d" when there is none.
void UtlErrnoText(int errnum, int size, char* buffer);
// Prints every message of the message database to standard output.
void MsgDumpAll();
// Closes the message files and drops the index copy; the next lookup opens
// them again (after a change of KV8_MESSAGES_DATABASE_NAME or
// KV8_USER_MESSAGES, and at shutdown).
void MsgCloseFiles();
// The directory searched last for the message files; null restores the
// built-in one (the directory holding the project's message file).
void MsgSetDefaultDirectory(const char* directory);

// ---- Formatting and routing ----------------------------------------------------------

// Placeholders "%" letter [width] ["." precision] "%": I integer, E F G real,
// A string slot, V script value; "%%" is one "%". strings is a block of slots
// of `width` bytes. Returns the characters the text needs; out (outSize bytes)
// is blank-filled after the text and not terminated.
int MsgFmtStringFC(int code, const int* ints, const float* reals, const char* strings, int width, int outSize,
                   char* out);
// Title naming the message type and the application; terminated; its length.
int MsgTitle(int code, int type, int applCode, int size, char* out);
// Replaces every occurrence of word (any letter case) in text; *needed is the
// size the result needs. The text is copied unchanged when there is no
// occurrence or outSize < *needed. out is always terminated. Returns 0.
int MsgReplaceWord(const char* text, const char* word, const char* replacement, int outSize, char* out, int* needed);

// The message as lines of lineWidth characters: the first line into lineOut
// (zero-filled after the line); returns the characters left for MsgNextLine.
int MsgToStringFC(int code, int type, int applCode, const int* ints, const float* reals, const char* strings, int width,
                  int lineWidth, char* lineOut);
int MsgNextLine(int lineWidth, char* lineOut);
// Releases the line buffer of the last message.
void MsgFreeBuffer();
// C-string forms: lineOut holds lineWidth + 1 bytes and is terminated after
// its last non-blank.
int MsgToStringC(int code, int type, int applCode, const int* ints, const float* reals, int count,
                 const char* const* strings, int lineWidth, char* lineOut);
int MsgNextLineC(int lineWidth, char* lineOut);

// The message in a form (WarnUserShow); the form's answer, -1 when out of memory.
int MsgToFormFC(int code, int type, int applCode, const int* ints, const float* reals, const char* strings, int width);
// 16000301 for a null string, 2 when out of memory.
int MsgToFormC(int code, int type, int applCode, const int* ints, const float* reals, int count,
               const char* const* strings);
// The message as lines on a text unit (0: standard output); returns 2.
int MsgToUnit(int code, int type, int applCode, const int* ints, const float* reals, const char* strings, int width,
              int lineWidth, int unit);
int MsgToTextC(int code, int type, int applCode, const int* ints, const float* reals, int count,
               const char* const* strings, int lineWidth, int unit);
// Form in form mode, else text lines of 80 on the current text unit (then 1
// for a type with bit 0x200). Application code 6000000.
int MsgToUser(int code, int type, const int* ints, const float* reals, int count, const char* const* strings);
int MsgToUserFC(int code, int type, const int* ints, const float* reals, const char* strings, int width);
// Routing mode: 0 text output (the start value), anything else the form.
void MsgSetFormMode(int mode);
int MsgGetFormMode();

// Writes text and a newline to a text unit (0: standard output). 0, 8105002
// for a unit that is not open, 8105007 when the write fails.
int UtlWriteUnitLine(int unit, const char* text);
// Records the last error: message code, system error number, text (a file
// name; null stores ""). A message of that code gets the system error's text
// and the 10015 line appended.
void UtlSetError(int code, int systemError, const char* text);

// Queued information message (the sink ignores it); returns 0.
int MsgQueueInfo(int code, int i1, int i2, int i3, int i4);
int MsgQueueInfo(int code, const int ints[4]);

// By-reference forms: every argument by reference; a string block or text
// is followed at the end by its length (for a block, the slot width).
int MSG_CLASS_OF(const int* code);
int MSG_FMT_STRING_FC(const int* code, const int* ints, const float* reals, const char* strings, char* out, int width,
                      int outLength);
int MSG_TO_STRING_FC(const int* code, const int* type, const int* applCode, const int* ints, const float* reals,
                     const char* strings, char* lineOut, int width, int lineLength);
int MSG_NEXT_LINE(char* lineOut, int lineLength);
int MSG_TO_FORM_FC(const int* code, const int* type, const int* applCode, const int* ints, const float* reals,
                   const char* strings, int width);
int MSG_TO_UNIT(const int* code, const int* type, const int* applCode, const int* ints, const float* reals,
                const char* strings, const int* lineWidth, const int* unit, int width);
void WARN_USER(const int* status, const char* message, const char* origin, int messageLength, int originLength);
void WRITE_INFO_LINE(const char* text, int textLength);
