// kdbinit: creates a new, empty model database from the rows of a data file (newdb.dat).
#pragma once

#include <iosfwd>
#include <string>

// Path of the data file the tool uses unless told otherwise: newdb.dat beside the running
// program, else share/krv7zep/newdb.dat under the program's installation prefix (the path beside
// the program when neither exists).
const char* kdbinitDefaultDataFile();

// Creates the model database `dbPath` and fills it with the rows of `dataPath`.
// Refuses an existing file (it is left untouched). The data file is read and checked completely
// before the database is created; a failure while the rows are stored removes the new file.
// Returns 0, or 1 with a one-line explanation in `error` (naming the data file line where one is
// at fault).
int kdbinitCreate(const std::string& dbPath, const std::string& dataPath, std::string& error);

// The command: kdbinit [-data <file>] <database>. Returns the exit status.
int kdbinitMain(int argc, char** argv, std::ostream& out, std::ostream& err);
