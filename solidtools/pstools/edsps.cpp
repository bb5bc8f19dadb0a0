// Transmit files and part tags of the solid-modeller tools. No geometry blob
// registers a transmit file here, so the tables stay empty.
#include "solidtools/pstools/edsps.h"

#include "db/util/dbevents.h"

int EdsPsWriteBlobTransmitFiles() { return 0; }
int EdsPsDeleteBlobTransmitFiles() { return 0; }
void EdsPsPartTagReset() {}
void EdsPsStateReset() {}

namespace {

int edsPsOpen(void*) {
  EdsPsPartTagReset();
  EdsPsStateReset();
  return 0;
}
int edsPsWrite(void*) { return EdsPsWriteBlobTransmitFiles(); }
int edsPsDelete(void*) { return EdsPsDeleteBlobTransmitFiles(); }
int edsPsUndo(void*) {
  EdsPsStateReset();
  return 0;
}

}  // namespace

void EdsPsRegisterDbSessionHooks() {
  (void)DbSessionListenerAdd(DB_SESSION_TOOLS_OPEN, edsPsOpen);
  (void)DbSessionListenerAdd(DB_SESSION_TRANSMIT_WRITE, edsPsWrite);
  (void)DbSessionListenerAdd(DB_SESSION_TRANSMIT_DELETE, edsPsDelete);
  (void)DbSessionListenerAdd(DB_SESSION_TOOLS_UNDO, edsPsUndo);
}
