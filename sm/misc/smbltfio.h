// File built-ins (registry calling form). A script names an open file by
// its channel: a small positive integer that an open built-in stored in
// the script's variable; 0 means no file.
#pragma once

struct SmValue;

void SmBltFioOpenR(int argc, SmValue* argv, SmValue* result);
void SmBltFioOpenW(int argc, SmValue* argv, SmValue* result);
void SmBltFioOpenA(int argc, SmValue* argv, SmValue* result);
void SmBltFioClose(int argc, SmValue* argv, SmValue* result);
// fio_delete: deletes the named file; the status of the deletion.
void SmBltFioDelete(int argc, SmValue* argv, SmValue* result);
void SmBltFioRewind(int argc, SmValue* argv, SmValue* result);
void SmBltFioRead(int argc, SmValue* argv, SmValue* result);
void SmBltFioWrite(int argc, SmValue* argv, SmValue* result);
void SmBltFioWriteC(int argc, SmValue* argv, SmValue* result);
void SmBltFioWriteF(int argc, SmValue* argv, SmValue* result);
void SmBltFioSaveVars(int argc, SmValue* argv, SmValue* result);

// Writes the text unchanged to the file of the formatted or declaration
// output in progress.
void SmFileWriteText(const char* text);
// Closes every file a script left open.
void SmFioCloseAll();
