// Notice of new layer positions for the layers above the database that
// cache layer labels.
#pragma once

// Installs the function called after layer positions are created (null
// removes it).
void DbSetLayerPositionsCreatedHook(void (*hook)());
// Calls the installed function, if any.
void DbLayerPositionsCreated();
