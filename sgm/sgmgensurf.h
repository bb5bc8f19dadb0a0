// The trimmed-surface image of a surface held by the solid modeller: a CAD
// face (form 1010) as a trimmed surface (form 1002) whose parent is the
// face's own blob, evaluated through the modeller, and whose trimming loops
// follow the face's loops fin by fin in Hermite segments of the face's
// parameter box.
#pragma once

#include <cstdint>
#include <vector>

constexpr int SGM_CAD_FACE_IMAGE_FAILED = 21011004;
// Hermite segments per fin of an image.
constexpr int SGM_CAD_FACE_IMAGE_FIN_SEGMENTS = 64;

// Builds the image of the face into *out: 0, 1000025 when memory fails,
// 21011004 for another form or a face whose loops cannot be read (out empty
// then).
int SgmCadFaceTrimmedImage(const int32_t* face, std::vector<int32_t>* out);
