// The job-parameter stream (named job parameters held in memory in place of
// a job file), the results-server variables, and the answer of the readers
// of results formats this program does not read.
#pragma once

#include "results/DirectAccess/drajobparam.h"

enum : int {
  DRA_STREAM_OK = 0,
  DRA_STREAM_NOT_STARTED = 1,  // no stream: DraParamsInitStream first
  DRA_STREAM_BAD_TEXT = 2,     // an empty name, a name holding '=', a line end in either
  DRA_STREAM_NO_PARAM = 3,     // no parameter of that name
  DRA_STREAM_NO_ROOM = 4,      // the value does not fit the caller's room
  DRA_STREAM_FULL = 5          // a job-parameter block holds 44 parameters
};
// Status of a reader whose results format is not read (its message names
// the solver).
constexpr int DRA_STS_FORMAT_NOT_READ = DRA_MSG_IMPORT;

// Starts an empty stream (a stream already started is emptied); 0.
int DraParamsInitStream();
// Adds the parameter, or replaces the value of the one of that name.
int DraParamsAddParam(const char* name, const char* value);
// The value of the named parameter in value (room bytes, terminator
// included); the value is emptied first and stays empty on failure.
int DraParamsGetParam(const char* name, char* value, int room);
// Gives back the room the stream holds beyond what it uses; 1 without a
// stream.
int DraParamsFinishStream();
// Frees the stream; 0, also when none was started.
int DraParamsDeinitStream();
// Parameters in the stream; -1 when no stream is started.
int DraParamsStreamCount();
// Attaches the results file that the stream's "RESULTS FILE" names through
// the solver-database reader (analysis code 1), its job parameters the
// stream's in name order, and imports its results with the installed
// importer. 1 without a stream; 4012057 after a message when the stream
// names no file or no importer is installed, and when the file is
// registered but no reader of analysis code 1 is installed (the message
// says that the solver-database reader's format is not read); 4012020
// after a message when the file cannot be attached.
int DraReadResStream();
// The same read of a structural-solver database through the server client
// (analysis code 5): the file the stream's "RESULTS FILE" names, registered
// with the model database, is attached with the stream's job parameters and
// its load cases, result cases, result types, layers and values imported
// into the model database. The statuses of DraReadResStream; else the
// importer's (4012057 with its message when the file is attached already
// through another plug-in).
int DraReadResDball();

// "SERVER_DEBUG" sets the server debug level to the value read as an
// integer; "SERVER_MEMORY" sets the environment variable VANTRA_STVR_MEM;
// other names are ignored.
void BrsServerVarSet(const char* name, const char* value);
// "SERVER_DEBUG" as "%d", "SERVER_MEMORY" as VANTRA_STVR_MEM's value (empty
// when unset), "MACHINE_PHYSICAL_MEMORY" and "MACHINE_VIRTUAL_MEMORY" as
// "%lldMB" into value (room bytes, cut to fit); other names leave value
// alone.
void BrsServerVarGet(const char* name, char* value, int room);
int BrsServerDebugLevel();

// Shows that the results format of `what` is not read, naming the
// built-in, and returns DRA_STS_FORMAT_NOT_READ.
int DraFormatNotRead(const char* builtin, const char* what);
