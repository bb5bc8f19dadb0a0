// The general-surface image of a stored surface: a CAD face (form 1010) is
// read as the trimmed-surface image that the face image builder makes of it
// (sgmfaceimage.h); any other surface as its stored blob.
#pragma once

#include <cstdint>

// The size in words of the surface's general image: for a CAD face (1010,
// 1035) the image is built and left held for a later copy (a face of form
// 1035 cannot be imaged: 21011004); for any other surface word 1 of its
// blob. The lookup's status for a missing surface; *size is written only on
// success.
int SgmDbGetGenSurfaceSize(int id, int* size);
// The surface's general image into buffer (size words): for a CAD face the
// image is built, copied when it fits (38000001 otherwise, nothing copied)
// and released either way; for any other surface SgmDbGetSurface.
int SgmDbGetGenSurface(int id, int size, int32_t* buffer);
