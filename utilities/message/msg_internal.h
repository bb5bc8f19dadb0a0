// Shared state of the message routines (not for use outside utilities/message).
#pragma once

#include "utilities/message/message.h"

// The error recorded by UtlSetError.
struct MsgErrorRecord {
  int code;
  int systemError;
  char text[257];
};
void MsgGetErrorRecord(MsgErrorRecord* out);
void MsgSetErrorRecord(const MsgErrorRecord* in);

// Length of the last text read from the message database.
int MsgLastTextLength();

// The interpreter services installed with MsgSetScriptServices, or null.
const MsgScriptServices* MsgScriptHooks();
