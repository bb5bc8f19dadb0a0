// By-reference entries of messages, blank-filled strings, the application's
// identity and the host. A string argument is followed by its length,
// passed by value.
#pragma once

// Shows the message of `code` with its integer, real and string arguments
// (one string argument per `width` characters of the block); the message
// form's result, or -1 when the text buffer cannot be allocated.
int MSG_TO_FORM(const int* code, const int* type, const int* applCode, const int* ints, const float* reals,
                const char* strings, int width);
// Length without trailing blanks (a NUL ends the text earlier).
int STRING_LENGTH(const char* text, int length);
// a to z become A to Z over the whole length; 0.
int STRING_TO_UPPER(char* text, int length);
// Moves the text from its first to its last non-blank character to the
// front, blank-filled; returns that length, 0 for an empty or all-blank
// string (left unchanged).
int STRING_LEFT_JUSTIFY(char* text, int length);
// The source without trailing blanks, cut to *count bytes, blank-filled
// into the destination; 0.
int ARRAY_COPY_STRING(const char* source, char* destination, const int* count, int sourceLength, int destinationLength);

int APP_SET_NAME(const char* name, int length);
int APP_SET_BUILD(const char* build, int length);
int APP_SET_VERSION(const char* release, const char* version, int releaseLength, int versionLength);
// The stored texts, blank-filled into the caller's string.
int APP_GET_NAME(char* out, int length);
int APP_GET_RELEASE(char* out, int length);
int APP_GET_VERSION(char* out, int length);
int APP_GET_BUILD(char* out, int length);

// Host description by selector: 1 the computer name, 2 the operating
// system's version text, 3 the network adapter address (12 hex digits, blank
// when there is none), any other the three together; blank-filled; 0.
int UTL_HOST_INFO(char* out, const int* selector, int length);
// Runs the command line as a child process (waiting when *wait is set);
// the process runner's status.
int UTL_PROCESS_RUN(const char* command, const int* wait, int length);
