// The parent surface embedded in a trimmed surface blob (form 1002).
#pragma once

#include <cstdint>

// Whether a trimmed surface blob (1002) holds its header, the first six
// words of its data and its embedded parent (at data word data[1], from 1,
// with the parent's stated length) inside its own length.
bool SgmTrimmedParentFits(const int32_t* blob);
