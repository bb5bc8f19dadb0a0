// System built-ins (registry calling form): identity, clock, raw copies,
// array bounds, evaluation of text, message counters and function data.
#pragma once

struct SmValue;

// sys_product(): the product name text of the application identity.
void SmBltSysProduct(int argc, SmValue* argv, SmValue* result);
void SmBltSysCompany(int argc, SmValue* argv, SmValue* result);
void SmBltSysRelease(int argc, SmValue* argv, SmValue* result);
void SmBltSysMktgNamever(int argc, SmValue* argv, SmValue* result);
void SmBltSysDate(int argc, SmValue* argv, SmValue* result);
void SmBltSysTime(int argc, SmValue* argv, SmValue* result);
void SmBltSysClock(int argc, SmValue* argv, SmValue* result);
void SmBltSysMoveRaw(int argc, SmValue* argv, SmValue* result);
void SmBltSysArrayHbound(int argc, SmValue* argv, SmValue* result);
void SmBltSysArrayLbound(int argc, SmValue* argv, SmValue* result);
void SmBltSysArrayNbound(int argc, SmValue* argv, SmValue* result);
void SmBltSysHashStat(int argc, SmValue* argv, SmValue* result);
void SmBltSysProfile(int argc, SmValue* argv, SmValue* result);
void SmBltSysEval(int argc, SmValue* argv, SmValue* result);
void SmBltSysFuncWhere(int argc, SmValue* argv, SmValue* result);
void SmBltSysFreeString(int argc, SmValue* argv, SmValue* result);
void SmBltSysTraceback(int argc, SmValue* argv, SmValue* result);
void SmBltSysErrorCounts(int argc, SmValue* argv, SmValue* result);
// sys_poll_option(mode): sets the geometry processing mode and answers the
// mode before; -1 only asks.
void SmBltSysPollOption(int argc, SmValue* argv, SmValue* result);
// sys_trace: applies trace option words; the settings before them as text.
void SmBltSysTrace(int argc, SmValue* argv, SmValue* result);
// sys_input: reads commands from the file next (optional quiet logical);
// TRUE when it was opened.
void SmBltSysInput(int argc, SmValue* argv, SmValue* result);
// sys_stop_input: ends the current input level when it reads a file.
void SmBltSysStopInput(int argc, SmValue* argv, SmValue* result);
// sys_library, sys_path: the LIBRARY and PATH commands (operation, names).
void SmBltSysLibrary(int argc, SmValue* argv, SmValue* result);
void SmBltSysPath(int argc, SmValue* argv, SmValue* result);
// Write the dump placeholders to the named file (standard output when no
// name is given or the file cannot be opened).
void SmFuncDumpRequest(const char* name, const char* path);
void SmMemoryDumpRequest(const char* path);
void SmBltSysFunctionDump(int argc, SmValue* argv, SmValue* result);
void SmBltSysMemoryDump(int argc, SmValue* argv, SmValue* result);
void SmBltSysGetFuncInfo(int argc, SmValue* argv, SmValue* result);
void SmBltSysParseCheck(int argc, SmValue* argv, SmValue* result);

// The clock texts of 14 date digits YYYYMMDDhhmmss: DD-Mon-YY and HH:MM:SS.
void SmSysDateText(const char* digits, char* date, char* time);
void SmBltSysCputime(int argc, SmValue* argv, SmValue* result);
void SmBltSysClassDump(int argc, SmValue* argv, SmValue* result);
void SmBltSysClassGet(int argc, SmValue* argv, SmValue* result);
void SmBltSysClassSet(int argc, SmValue* argv, SmValue* result);
