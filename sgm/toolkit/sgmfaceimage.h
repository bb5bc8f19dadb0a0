// The general-surface image of a solid-modeller face (form 1010): a
// trimmed-surface blob (form 1002) converted from the face and held in one
// process-wide buffer until it is copied out or the next build. Build, ask
// the size, allocate, copy: one sequence at a time (the copy releases the
// image). The conversions themselves belong to the solid-modeller tools,
// which fill the table below at start-up; without them every build fails.
#pragma once

#include <cstdint>
#include <vector>

constexpr int SGM_STS_GEN_SURFACE_FAILED = 21011004;
constexpr int SGM_STS_GEN_SURFACE_NO_MEMORY = 1000025;

// The conversions of a face blob into a trimmed-surface blob, filled by the
// solid-modeller tools. Each gives 0 and the new blob in *out, or a failure
// status (1000025: memory exhausted); an empty entry answers 1.
struct SgmFaceImageHooks {
  // The exact conversion of the face with its boundary loops.
  int (*exact)(const int32_t* face, std::vector<int32_t>* out) = nullptr;
  // The conversion by fitting (option 0); it may set the descriptor's fifth
  // word through SgmGenSurfaceDescriptor.
  int (*fit)(int option, const int32_t* face, std::vector<int32_t>* out) = nullptr;
  // The refit of a trimmed surface's parent within the tolerance.
  int (*refit)(const int32_t* trimmed, double tolerance, std::vector<int32_t>* out) = nullptr;
};
void SgmFaceImageSetHooks(const SgmFaceImageHooks& hooks);

// The image descriptor, six words: kind (1), 0, the image's size in bytes,
// whether an image is held (the buffer's address is kept beside it), the
// fitted-conversion flag, 0.
struct SgmGenSurfaceImage {
  int32_t kind = 1, zero1 = 0, size = 0;
  const int32_t* address = nullptr;
  int32_t fitted = 0, zero2 = 0;
};
SgmGenSurfaceImage* SgmGenSurfaceDescriptor();

// mode 0 builds, 2 builds with the keep flag set and the fitted conversion
// tried first, any other value only releases the image (blob not read).
// 0; 1000025 when the exact conversion runs out of memory; 21011004 on any
// other failure (no image then).
int SgmGenSurfaceBuild(int mode, int32_t* blob);
// The image's size in bytes; 0 without an image.
int SgmGenSurfaceSize();
// Copies the image when it fits capacity (bytes): status 0, else 1; the
// image is released either way.
void SgmGenSurfaceCopy(int capacity, int32_t* buffer, int* status);
// 1 from a build in mode 2 until the next build or copy.
int SgmGenSurfaceKeepFlag();

// By-reference entries.
int SgmGenSurfaceBuildF(const int* mode, int32_t* blob);
int SgmGenSurfaceSizeF();
void SgmGenSurfaceCopyF(const int* capacity, int32_t* buffer, int* status);
