// Look-ups of external results files by id and by name, which belong to the
// results product and are absent from this program. Each writes
// "invalid call to stub <name> !" to standard error and returns 0; nothing
// is looked up or written to the caller's arguments.
#pragma once

// The reporter of this family, for a name given by the caller; the number of
// characters written.
int DbExtFileStubReport(const char* name);

int DbGetExternalResultsFileById();
int DbGetExternalResultsFileByName();
