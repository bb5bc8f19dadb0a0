// User-message output: output channels with optional interface hooks,
// the common warning routine and the message form.
#pragma once

// Hook types of the output channels.
typedef void (*UiTextHook)(const char* text);
typedef int (*UiFormHook)(int code, int style, const char* title, const char* text,
                          int buttonCount, const int* buttonLabels, int defaultIndex);

// Setters store the new hook (null removes it) and return the previous one.
UiTextHook UiSetMessageHook(UiTextHook hook);
UiTextHook UiSetOutputHook(UiTextHook hook);
UiTextHook UiSetErrorOutputHook(UiTextHook hook);
UiFormHook UiSetFormHook(UiFormHook hook);

// Writes a user message: the message hook, else the general output hook,
// else the text and a newline on standard output. Doubled backslashes in
// the text are written as one.
void UtlWriteMessage(const char* text);

// General output: the output hook, else the text and a newline on stdout.
void UiWriteOutput(const char* text);
// Error output: the error output hook, else the text and a newline on stderr.
void UiWriteErrorOutput(const char* text);

// Shows a message form through the form hook. Returns -1 without a hook,
// -3 for a type whose low three bits are 0, 2 when the form has no buttons,
// the chosen button's answer, or -2 for an index outside the buttons.
int UiMessageForm(int code, int type, const char* title, const char* text);

// Shows a titled message: the form's answer, or 2 when the title (unless
// type is 1) and the text were written as lines with UtlWriteMessage.
int WarnUserShow(int code, int type, const char* title, const char* text);

// The kernel's common warning: "Status = ..." part (with the status's
// message text for a positive status), the message (ending with a point)
// and "Occured in <origin>.", joined by two blanks, shown under
// "Warning :". message and origin may be null.
void WarnUser(int status, const char* message, const char* origin);

// Message text lookup of a message code into a blank-padded, unterminated
// buffer of `size` bytes. Returns the length of the text found (it may
// exceed size), or 0 when the buffer holds an error text.
int MsgGetString(int code, int size, char* buffer);

// The C library's text for a system error number, at most size + 1 bytes
// with the terminator; "Unknown system errno: %d" when there is none.
void UtlErrnoText(int errnum, int size, char* buffer);
