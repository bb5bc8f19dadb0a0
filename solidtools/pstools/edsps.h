// Part tags and transmit files of the solid-modeller tools, as the database
// session uses them.
#pragma once

// Writes the pending transmit files of geometry blobs and empties the table.
int EdsPsWriteBlobTransmitFiles();
// Deletes the pending transmit files and empties the table.
int EdsPsDeleteBlobTransmitFiles();
// Frees the committed part-tag list and zeroes the counters.
void EdsPsPartTagReset();
// Clears the working tables and counters.
void EdsPsStateReset();

// Registers with the database session: part tags and tables reset at open,
// transmit files written at commit and close, deleted and tables cleared at
// undo.
void EdsPsRegisterDbSessionHooks();
