// Output bridge of the interpreter: lines to the user interface, with a
// guard against re-entry while a hook runs.
#pragma once

void SmOutError(const char* text);        // error line
void SmOutMessageLine(const char* text);  // further line of an error
void SmOutMessageEnd();                   // end of a message
void SmOutWrite(const char* text);        // output line
void SmOutInfo(const char* text);         // information line

// "(KVS) " and the message text of the code, trailing blanks removed;
// at most `size` - 1 characters and a terminator.
void SmMsgText(int code, char* buffer, int size);
