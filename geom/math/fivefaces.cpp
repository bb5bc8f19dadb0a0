/*
 * Five faces are classified by how many distinct corners each has, and the place where the missing
 * sixth face has collapsed is found from the ids that the triangles repeat. The topology routine
 * first counts corners, then checks the wedge or pyramid pattern, then picks the face opposite the
 * collapse and a side face, and last reads the collapsed side from the corner positions in that
 * side face. Each stage relies on the one before it and returns early when its pattern does not
 * fit.
 */
#include "geom/math/fivefaces.h"

namespace {

bool ffHolds(const int32_t* face, int32_t id) {
  for (int p = 0; p < 4; ++p)
    if (face[p] == id) return true;
  return false;
}

// The first id, by position, that occurs twice in the face.
int32_t ffRepeatedId(const int32_t* face) {
  for (int p = 0; p < 4; ++p)
    for (int q = p + 1; q < 4; ++q)
      if (face[p] == face[q]) return face[p];
  return 0;
}

// Adding 4 before the second remainder handles negative positions, for which % gives a negative
// result: -1 becomes 3 and -2 becomes 2.
int ffAt(int position) { return ((position % 4) + 4) % 4; }

}  // namespace

void FACE_DISTINCT_CORNERS(const int* n, const int32_t* faces, int* counts, int32_t* distinct) {
  for (int f = 0; f < *n; ++f) {
    const int32_t* face = faces + 4 * f;
    int32_t* out = distinct + 4 * f;
    int count = 0;
    for (int p = 0; p < 4; ++p) out[p] = 0;
    for (int p = 0; p < 4; ++p) {
      bool seen = false;
      // Only the first count entries are searched, so the zero filling is not mistaken for a
      // corner with id 0.
      for (int q = 0; q < count; ++q) seen = seen || out[q] == face[p];
      if (!seen) out[count++] = face[p];
    }
    counts[f] = count;
  }
}

// Status starts at 1 and becomes 0 only at the very end, so every early return reports failure.
void FIVE_FACE_SOLID_TOPOLOGY(int32_t* faces, int* sideFace, int* direction, float* value, int* kind, int* status) {
  *status = 1;
  const int five = 5;
  int counts[5];
  int32_t distinct[20];
  FACE_DISTINCT_CORNERS(&five, faces, counts, distinct);
  int quads = 0, triangles = 0;
  int32_t repeated[5] = {};
  for (int f = 0; f < 5; ++f) {
    if (counts[f] == 4) ++quads;
    if (counts[f] == 3) repeated[triangles++] = ffRepeatedId(faces + 4 * f);
  }
  if (quads + triangles != 5) return;
  int32_t* sixth = faces + 20;
  const int32_t r1 = repeated[0], r2 = repeated[1];
  // Whether the face meets the collapse: ffHolds r(1) or r(2) for a wedge,
  // the apex for a pyramid.
  bool wedge = false;
  if (quads == 3 && triangles == 2) {
    wedge = true;
    *kind = 1;
    int bottom = -1;
    // The bottom of a wedge is the quadrilateral that holds neither repeated id.
    for (int f = 0; f < 5; ++f)
      if (counts[f] == 4 && !ffHolds(faces + 4 * f, r1) && !ffHolds(faces + 4 * f, r2)) bottom = f;
    if (bottom < 0) return;
    const int32_t* B = faces + 4 * bottom;
    for (int f = 0; f < 5; ++f) {
      if (counts[f] != 4 || f == bottom) continue;
      const int32_t* L = faces + 4 * f;
      bool shared = false;
      for (int m = 0; m < 4 && !shared; ++m) {
        const int32_t a = B[m], b = B[ffAt(m + 1)];
        for (int o = 0; o < 4 && !shared; ++o) {
          if (L[o] != a) continue;
          // The two quadrilaterals may run around the shared edge in opposite or equal senses, so
          // both neighbours of a are tried. For B = 1 2 3 4 and L = 1 2 6 5, the edge 1-2 puts 5
          // above corner 1 and 6 above corner 2.
          if (L[ffAt(o - 1)] == b) {
            sixth[m] = L[ffAt(o + 1)], sixth[ffAt(m + 1)] = L[ffAt(o + 2)];
            shared = true;
          } else if (L[ffAt(o + 1)] == b) {
            sixth[m] = L[ffAt(o - 1)], sixth[ffAt(m + 1)] = L[ffAt(o - 2)];
            shared = true;
          }
        }
      }
      if (!shared) return;
    }
  } else if (quads == 1 && triangles == 4) {
    *kind = 0;
    for (int p = 0; p < 4; ++p) sixth[p] = r1;
    // All four triangles must repeat the same id, the apex.
    for (int t = 1; t < 4; ++t)
      if (repeated[t] != r1) return;
  } else {
    return;
  }
  auto meets = [&](int f, int p) {
    const int32_t id = faces[4 * f + p];
    return wedge ? (id == r1 || id == r2) : id == r1;
  };
  auto touches = [&](int f) {
    for (int p = 0; p < 4; ++p)
      if (meets(f, p)) return true;
    return false;
  };
  int opposite = -1;
  for (int f = 0; f < 5 && opposite < 0; ++f)
    if (!touches(f)) opposite = f;
  if (opposite < 0) return;
  int side = -1;
  for (int f = 0; f < 5 && side < 0; ++f)
    if (f != opposite && counts[f] == (wedge ? 4 : 3)) side = f;
  if (side < 0) return;
  int positions[4], found = 0;
  for (int p = 0; p < 4; ++p)
    if (meets(side, p)) positions[found++] = p + 1;
  // A wedge whose two triangles repeat the same id stops here, since a side with four distinct
  // corners can hold that id only once.
  if (found != 2) return;
  const int32_t* S = faces + 4 * side;
  const int a = positions[0], b = positions[1];
  // Positions were collected in ascending order, so a < b and four adjacent pairs cover all the
  // sides; the diagonals 1, 3 and 2, 4 are refused. A side face 1 2 6 5 with collapsed edge 5-6
  // has positions 3, 4 and yields the sixth face 5 5 6 6.
  if (a == 1 && b == 2) {
    *direction = 1, *value = 0.0f;
    sixth[0] = S[0], sixth[1] = S[0], sixth[2] = S[1], sixth[3] = S[1];
  } else if (a == 3 && b == 4) {
    *direction = 1, *value = 1.0f;
    sixth[0] = S[3], sixth[1] = S[3], sixth[2] = S[2], sixth[3] = S[2];
  } else if (a == 1 && b == 4) {
    *direction = 2, *value = 0.0f;
    sixth[0] = S[0], sixth[1] = S[0], sixth[2] = S[3], sixth[3] = S[3];
  } else if (a == 2 && b == 3) {
    *direction = 2, *value = 1.0f;
    sixth[0] = S[1], sixth[1] = S[1], sixth[2] = S[2], sixth[3] = S[2];
  } else {
    return;
  }
  *sideFace = side + 1;
  *status = 0;
}
