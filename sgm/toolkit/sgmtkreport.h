// The failure report of the toolkit routines that read geometry by id.
#pragma once

// Prints "<path> <line>: status = <status>\n" to standard output and hands
// the three to SgmDbTrackStatus, both only when AppIsOtherEdition() gives 0;
// returns status.
int SgmToolkitReport(const char* path, int line, int status);

// The geometry tolerance (preference 303), 0.005 when it cannot be read.
float SgmToolkitGeoTol();
