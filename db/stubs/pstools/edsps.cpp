// No geometry blob registers a transmit file in this build: the tables are
// always empty.
#include "db/stubs/pstools/edsps.h"

int EdsPsWriteBlobTransmitFiles() { return 0; }
int EdsPsDeleteBlobTransmitFiles() { return 0; }
void EdsPsPartTagReset() {}
void EdsPsStateReset() {}
