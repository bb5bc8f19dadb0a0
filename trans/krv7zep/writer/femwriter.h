// Forward translation: writes a job's FEM file and its .err and .mlg files.
#pragma once

// 0, or CDeckApp::kCommitFailed when the database did not commit or close
// (the FEM file is written; the .err file and standard output say so), or
// -1 when the FEM file or a message file could not be written (the FEM file
// is then left as it was and the database is not saved, standard output
// names the file and the system's reason).
int writeFemFile(const char* jobName);
// Called by writeFemFile once the model is read, before the first section is written: the
// reading's passing memory is free then (null: none).
void setFemModelReadListener(void (*listener)());

// Names of the FEM file and its two message files (buffers of femNameRoom())
// in the open database's directory, from the current job's SUPERELEMENT. 0
// when made; 1 for a database with an empty name (the error name is then
// empty) or when no database name can be had; -1 when a name would not fit.
int femFileNames(char* femName, char* errorName, char* infoName);
// Bytes of a file name buffer: any path the system opens and its null.
int femNameRoom();
// The same from a given database name and SUPERELEMENT value (null: no
// current parameter set).
int femFileNamesFor(const char* databaseName, const char* superElement, char* femName, char* errorName, char* infoName);
