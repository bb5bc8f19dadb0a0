// Trace facility and result options of the structural-solver client: the
// dump file, the debug level of each category read from DRASTV_DEBUG, the
// trace lines every traced routine writes, and the result options a
// connection reads from its job parameters.
#pragma once

#include <cstdio>

struct DraJobParams;

// Debug categories (index into the levels).
enum : int {
  DRA_STV_DEBUG_MAP = 1,
  DRA_STV_DEBUG_TABLE = 2,
  DRA_STV_DEBUG_SELECT = 3,
  DRA_STV_DEBUG_MY_PROC = 4,
  DRA_STV_DEBUG_DRA = 5,
  DRA_STV_DEBUG_SRVR = 6,
  DRA_STV_DEBUG_CLNT = 8
};

// With useStdout set the dump goes to standard output. Otherwise, when
// DRASTV_DEBUG is set, to standard output or error when its value names
// "stdout" or "stderr" (in any case), else to the file path + ".dump".
void DraStvSetDebug(const char* path, int useStdout);
// Opens the dump file once: "stderr..." and "stdout..." name the streams,
// any other name a file (standard error when it cannot be created); then
// reads the levels from DRASTV_DEBUG and DRA_DEBUG_OPTION (the level of
// MY_PROC).
void DraStvOpenDumpFile(const char* name);
// The level of `keyword` in the text: 0 when the text is null, empty or
// lacks the keyword; the digit 1 to 9 right after it; else 1.
int DraStvDebugLevel(const char* value, const char* keyword);
// The level of a category (0 for an index outside 1..8).
int DraStvDebugFlag(int index);
// The dump file when the category's level is non-zero, else null.
FILE* DraStvDebugFile(int index);
// Closes a dump file of its own (standard output and error stay set).
void DraStvCloseDumpFile();
// Whether the dump file is open.
bool DraStvDumpOpen();

// Trace lines of a routine in the client's one convention. Begin answers
// the CLNT dump (null when that category is off) and writes "<BEGIN>" under
// "<DEBUG>"; a null dump writes nothing.
FILE* DraStvTraceBegin(const char* routine);
void DraStvTraceStr(FILE* dump, const char* routine, const char* label, const char* text);
// Labelled integers, each in a field of `width` characters.
void DraStvTraceInts(FILE* dump, const char* routine, const char* label, int width, int count, const int* values);
// The status under "error", then "<END>" under "<DEBUG>".
void DraStvTraceEnd(FILE* dump, const char* routine, int status);

// Result options of the current connection.
struct DraStvResultOptions {
  int invariants = 0;
  int rotations = 0;
  int principalDirections = 0;
  int nodalPositions = 0;
  int centroidalPositions = 0;
  float divisionTolerance = 0.0f;
  float numericalTolerance = 0.0f;
  int titleDescription = 0;
};

// Clears the options and fills them from the job parameters 7 to 12 and 40.
void DraStvSetResultOptions(const DraJobParams* params);
const DraStvResultOptions& DraStvGetResultOptions();
int DraStvSkipInvariants();
int DraStvSkipPrincipal();
int DraStvSkipRotations();
int DraStvNodalPositions();
int DraStvCentroidalPositions();
int DraStvTitleDescription();
