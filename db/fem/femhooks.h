// The FEM entity layer's part of the database session.
#pragma once

// Registers with the session: the node-element lists freed at commit, undo
// and close; the group row and element-topology caches emptied at undo and
// close.
void DbFemRegisterHooks();
