// Renaming the stored path of a CAD model whose part file was found at a new
// place.
#pragma once

#include <cstdint>

// Stores the new path as the model's name; when its base name (after the
// last "/") differs from the old one, the first occurrence of the old base
// name in the part information text of each of the model's tag entries is
// replaced by the new one. 0 or the failing lookup's status.
int EdsPsBlobRename(int32_t model, const char* path);
