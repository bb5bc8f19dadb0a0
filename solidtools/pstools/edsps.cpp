/*
 * Four small callbacks ignore their argument and pass on the session's events. Open and undo
 * return 0 in every case, whereas write and delete hand the transmit-file routines' result back to
 * the session. Undo leaves the part tags in place.
 */
#include "solidtools/pstools/edsps.h"

#include "db/util/dbevents.h"
#include "solidtools/pstools/pskernel.h"
#include "solidtools/pstools/psexact.h"

namespace {

int edsPsOpen(void*) {
  EdsPsPartTagReset();
  SgmPsResetCaches();
  return 0;
}
int edsPsWrite(void*) { return EdsPsWriteBlobTransmitFiles(); }
int edsPsDelete(void*) { return EdsPsDeleteBlobTransmitFiles(); }
int edsPsUndo(void*) {
  SgmPsResetCaches();
  return 0;
}

}  // namespace

void EdsPsRegisterDbSessionHooks() {
  (void)DbSessionListenerAdd(DB_SESSION_TOOLS_OPEN, edsPsOpen);
  (void)DbSessionListenerAdd(DB_SESSION_TRANSMIT_WRITE, edsPsWrite);
  (void)DbSessionListenerAdd(DB_SESSION_TRANSMIT_DELETE, edsPsDelete);
  (void)DbSessionListenerAdd(DB_SESSION_TOOLS_UNDO, edsPsUndo);
  PsRegisterEvalHooks();
  PsRegisterFaceImageHooks();
}
