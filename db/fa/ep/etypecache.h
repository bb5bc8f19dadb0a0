// Cached selected-element-type lists.
#pragma once

// Empties every cache; returns 0.
int DbClearSelectedEtypeCache();
