// Commits of the forward translation. A failed commit is reported in the
// .err file and on standard output and remembered, so that the run ends
// with the failure status instead of reporting a completed translation.
#pragma once

// Commits the open database; 0 or the commit's status.
int writerCommit();
// The first failed commit's status since the last reset (0: none failed).
int writerCommitStatus();
void writerCommitReset();
