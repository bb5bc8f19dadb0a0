// Results job files: "key = value" lines read by key, and the results file
// a job file names imported into the database or detached.
#pragma once

class DataTransport;

constexpr int DRA_MSG_IMPORT = 4012057;

// The value of the first line of the job file that begins with `key` and
// holds "=": the text after the "=" and the blanks that follow it, without
// its line end. While the value holds "@", the "@" ends it and the next line
// is appended. The buffer (room for `capacity` characters, the end mark
// included) is emptied first and stays empty when the file cannot be opened,
// no line matches or the value does not fit. Lines of any length are read
// whole. Always 0.
int DraReadJobParam(const char* jobFile, const char* key, char* value, int capacity);

// Imports the results of the file named under "RESULTS FILE" of the job file
// when its "IMPORT RESULTS" value begins with "ON". Message 4012057 with
// "Import of results not enabled." and 4012057 when it does not; with
// "Results file not found in job file." and 4012057 when the job file names
// no results file; with "Unable to access external results file." and
// 4012020 when the file is not registered or cannot be attached. The
// attached file's transport is handed to the results importer: with "No
// results importer is installed." and 4012057 when there is none (the file
// stays attached); else the importer's status.
int DraImportResults(const char* jobFile);

// Reads the attached file's load cases, result cases, result types, layers
// and data into the database; 0 or a status.
using DraResultsImporter = int (*)(DataTransport* transport, int fileId, int paramSetId);
// Installs the importer (null removes it); returns the one installed before.
DraResultsImporter DraSetResultsImporter(DraResultsImporter importer);

// Detaches the newest registration of the results file named exactly
// `fileName` (see DraDetachFile). 4001049 for an empty name, 4012004 when no
// registered file has the name, else 0.
int DraDetachFileByName(const char* fileName);
// Detaches the results file named under "RESULTS FILE" of the job file.
// 4001049 for an empty path or when the job file names no results file;
// else as DraDetachFileByName.
int DraDetachFileByJbr(const char* jobFile);
