// The attribute access layer's part of the database session and of the
// layers below it, and the registration of every database layer.
#pragma once

// Registers with the session the selected element type cache (emptied at
// undo and close) and the load/BC-by-entity caches (close); hands the
// property-region lookups, the file fragmentation and the element position
// mapping to the layers below.
void DbAttrRegisterHooks();

// Registers the geometry, FEM entity and attribute layers; calling it again
// changes nothing.
void DbRegisterLayerHooks();
