// Parametric node positions of the standard element patterns, in node order.
#pragma once

namespace elemshape {

// Thirds, ninths and twenty-sevenths have no exact binary form, so positions built from them need
// a tolerance when compared.
inline constexpr float H = 0.5f;
inline constexpr float Q = 0.25f;
inline constexpr float T1 = 1.f / 3.f;
inline constexpr float T2 = 2.f / 3.f;
// Ninths divide a third or two thirds in the ratio 1 to 2: N1 + N2 = 1/3 and N2 + N4 = 2/3.
inline constexpr float N1 = 1.f / 9.f;
inline constexpr float N2 = 2.f / 9.f;
inline constexpr float N4 = 4.f / 9.f;
// Twenty-sevenths divide the ninths in the same way: S1 + S2 = 1/9, S2 + S4 = 2/9 and S4 + S8 =
// 4/9.
inline constexpr float S1 = 1.f / 27.f;
inline constexpr float S2 = 2.f / 27.f;
inline constexpr float S4 = 4.f / 27.f;
inline constexpr float S8 = 8.f / 27.f;

// Each row has four slots, with unused ones 0. The two ends come before the inner point, so rows
// are not in rising parameter order.
inline constexpr float layoutB3[][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {H, 0, 0, 0}};
inline constexpr float layoutB4[][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {T1, 0, 0, 0}, {T2, 0, 0, 0}};
// Row i holds i + 1, from 1 to 32, while the other tables stay within 0 to 1; do not use these
// values as normalised parameters.
inline constexpr float layoutBN[][4] = {
    {1, 0, 0, 0},  {2, 0, 0, 0},  {3, 0, 0, 0},  {4, 0, 0, 0},  {5, 0, 0, 0},  {6, 0, 0, 0},  {7, 0, 0, 0},
    {8, 0, 0, 0},  {9, 0, 0, 0},  {10, 0, 0, 0}, {11, 0, 0, 0}, {12, 0, 0, 0}, {13, 0, 0, 0}, {14, 0, 0, 0},
    {15, 0, 0, 0}, {16, 0, 0, 0}, {17, 0, 0, 0}, {18, 0, 0, 0}, {19, 0, 0, 0}, {20, 0, 0, 0}, {21, 0, 0, 0},
    {22, 0, 0, 0}, {23, 0, 0, 0}, {24, 0, 0, 0}, {25, 0, 0, 0}, {26, 0, 0, 0}, {27, 0, 0, 0}, {28, 0, 0, 0},
    {29, 0, 0, 0}, {30, 0, 0, 0}, {31, 0, 0, 0}, {32, 0, 0, 0}};
// In the layoutT tables the first three slots sum to 1, and a corner has a single 1. The centroid
// is the last row here.
inline constexpr float layoutT4[][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {T1, T1, T1, 0}};
inline constexpr float layoutT7[][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},   {H, H, 0, 0},
                                        {0, H, H, 0}, {H, 0, H, 0}, {T1, T1, T1, 0}};
// Corners, six side points, then four inner points. An inner row gives the first slot 2/3 or 1/3
// and divides the rest 2 to 1 or 1 to 2: after T1, the remaining 2/3 becomes 4/9 and 2/9.
inline constexpr float layoutT13[][4] = {
    {1, 0, 0, 0},   {0, 1, 0, 0},   {0, 0, 1, 0},    {T2, T1, 0, 0},  {T1, T2, 0, 0},  {0, T2, T1, 0}, {0, T1, T2, 0},
    {T1, 0, T2, 0}, {T2, 0, T1, 0}, {T2, N2, N1, 0}, {T1, N4, N2, 0}, {T1, N2, N4, 0}, {T2, N1, N2, 0}};
// The cubic triangle's own order (it has no layout of its own).
inline constexpr float layoutT10[][4] = {{1, 0, 0, 0},   {T2, T1, 0, 0}, {T1, T2, 0, 0}, {0, 1, 0, 0},
                                         {0, T2, T1, 0}, {0, T1, T2, 0}, {0, 0, 1, 0},   {T1, 0, T2, 0},
                                         {T2, 0, T1, 0}, {T1, T1, T1, 0}};
// In the layoutQ tables the first two slots vary independently from 0 to 1. Corners go round the
// boundary from (0, 0).
inline constexpr float layoutQ5[][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}, {H, H, 0, 0}};
// Row 4 + i is the midpoint of the side from corner i to the next corner, with corner 0 following
// corner 3.
inline constexpr float layoutQ9[][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}, {H, 0, 0, 0},
                                        {1, H, 0, 0}, {H, 1, 0, 0}, {0, H, 0, 0}, {H, H, 0, 0}};
// Side points follow the direction of the corner loop, so the third and fourth sides list T2
// before T1. The inner four go round in the same sense.
inline constexpr float layoutQ16[][4] = {{0, 0, 0, 0},   {1, 0, 0, 0},   {1, 1, 0, 0},   {0, 1, 0, 0},
                                         {T1, 0, 0, 0},  {T2, 0, 0, 0},  {1, T1, 0, 0},  {1, T2, 0, 0},
                                         {T2, 1, 0, 0},  {T1, 1, 0, 0},  {0, T2, 0, 0},  {0, T1, 0, 0},
                                         {T1, T1, 0, 0}, {T2, T1, 0, 0}, {T2, T2, 0, 0}, {T1, T2, 0, 0}};
// In the layoutP tables all four slots sum to 1, so the centroid has a quarter in each.
inline constexpr float layoutP5[][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {Q, Q, Q, Q}};
inline constexpr float layoutP11[][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
                                         {H, H, 0, 0}, {0, H, H, 0}, {H, 0, H, 0}, {H, 0, 0, H},
                                         {0, H, 0, H}, {0, 0, H, H}, {Q, Q, Q, Q}};
// Face centroids start at row 10, where layoutP11 and layoutP15 have the centroid of the whole, so
// this table is not a prefix of layoutP15.
inline constexpr float layoutP14[][4] = {
    {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},    {H, H, 0, 0},    {0, H, H, 0},    {H, 0, H, 0},
    {H, 0, 0, H}, {0, H, 0, H}, {0, 0, H, H}, {T1, T1, T1, 0}, {0, T1, T1, T1}, {T1, 0, T1, T1}, {T1, T1, 0, T1}};
// The first eleven rows equal layoutP11; the face centroids follow in the order of layoutP14.
inline constexpr float layoutP15[][4] = {{1, 0, 0, 0},    {0, 1, 0, 0},    {0, 0, 1, 0},   {0, 0, 0, 1},
                                         {H, H, 0, 0},    {0, H, H, 0},    {H, 0, H, 0},   {H, 0, 0, H},
                                         {0, H, 0, H},    {0, 0, H, H},    {Q, Q, Q, Q},   {T1, T1, T1, 0},
                                         {0, T1, T1, T1}, {T1, 0, T1, T1}, {T1, T1, 0, T1}};
// Holds 16 points, not 20: four corners and twelve edge points. The list ends without a comma, so
// each table using it supplies one.
#define ELEMSHAPE_P20_POINTS                                                                                          \
  {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {T2, T1, 0, 0}, {T1, T2, 0, 0}, {0, T2, T1, 0},             \
      {0, T1, T2, 0}, {T1, 0, T2, 0}, {T2, 0, T1, 0}, {T2, 0, 0, T1}, {0, T2, 0, T1}, {0, 0, T2, T1}, {T1, 0, 0, T2}, \
      {0, T1, 0, T2}, {                                                                                               \
    0, 0, T1, T2                                                                                                      \
  }
// The zero slot of the face rows goes 4, 3, 1, 2, but 4, 1, 2, 3 in layoutP14, so face indices do
// not carry over between them.
inline constexpr float layoutP20[][4] = {
    ELEMSHAPE_P20_POINTS, {T1, T1, T1, 0}, {T1, T1, 0, T1}, {0, T1, T1, T1}, {T1, 0, T1, T1}};
// Rows with a 0 among the added points lie on a face, and the eight without one lie inside. Each
// row must still sum to 1: {T1, N4, S4, S2} is (9 + 12 + 4 + 2) / 27.
inline constexpr float layoutP40[][4] = {
    ELEMSHAPE_P20_POINTS, {T2, N2, N1, 0},  {T1, N4, N2, 0},  {T1, N2, N4, 0},  {T2, N1, N2, 0},
    {T2, N2, 0, N1},      {T1, N4, 0, N2},  {0, T2, N2, N1},  {0, T1, N4, N2},  {T2, 0, N1, N2},
    {T2, 0, N2, N1},      {T2, N2, S2, S1}, {T1, N4, S4, S2}, {T1, N2, S8, S4}, {T2, N1, S4, S2},
    {T2, N1, 0, N2},      {T1, N2, 0, N4},  {0, T2, N1, N2},  {0, T1, N2, N4},  {T1, 0, N2, N4},
    {T1, 0, N4, N2},      {T2, N2, S1, S2}, {T1, N4, S2, S4}, {T1, N2, S4, S8}, {T2, N1, S2, S4}};
#undef ELEMSHAPE_P20_POINTS
// In the layoutW tables the first three slots sum to 1 and the fourth runs separately from 0 to 1,
// so {1, 0, 0, 1} is a valid corner.
inline constexpr float layoutW7[][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},   {1, 0, 0, 1},
                                        {0, 1, 0, 1}, {0, 0, 1, 1}, {T1, T1, T1, H}};
// Six corners, then edge midpoints in three groups: fourth slot 0, H and 1.
#define ELEMSHAPE_W15_POINTS                                                                                      \
  {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {H, H, 0, 0}, {0, H, H, 0}, \
      {H, 0, H, 0}, {1, 0, 0, H}, {0, 1, 0, H}, {0, 0, 1, H}, {H, H, 0, 1}, {0, H, H, 1}, {                       \
    H, 0, H, 1                                                                                                    \
  }
inline constexpr float layoutW16[][4] = {ELEMSHAPE_W15_POINTS, {T1, T1, T1, H}};
inline constexpr float layoutW18[][4] = {ELEMSHAPE_W15_POINTS, {H, H, 0, H}, {0, H, H, H}, {H, 0, H, H}};
// The zero slot of the last three rows goes 1, 2, 3, but 3, 1, 2 in layoutW18. The centroids at 0,
// 1 and H come before them.
inline constexpr float layoutW21[][4] = {ELEMSHAPE_W15_POINTS, {T1, T1, T1, 0}, {T1, T1, T1, 1}, {T1, T1, T1, H},
                                         {0, H, H, H},         {H, 0, H, H},    {H, H, 0, H}};
#undef ELEMSHAPE_W15_POINTS
// Six corners, six edge points at fourth slot 0, three at T1, three at T2, and six at 1.
#define ELEMSHAPE_W24_POINTS                                                                                          \
  {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {T2, T1, 0, 0}, {T1, T2, 0, 0}, \
      {0, T2, T1, 0}, {0, T1, T2, 0}, {T1, 0, T2, 0}, {T2, 0, T1, 0}, {1, 0, 0, T1}, {0, 1, 0, T1}, {0, 0, 1, T1},    \
      {1, 0, 0, T2}, {0, 1, 0, T2}, {0, 0, 1, T2}, {T2, T1, 0, 1}, {T1, T2, 0, 1}, {0, T2, T1, 1}, {0, T1, T2, 1},    \
      {T1, 0, T2, 1}, {                                                                                               \
    T2, 0, T1, 1                                                                                                      \
  }
// Ten points on each of four levels. The two end centroids open and close the added rows; levels
// T1 and T2 add seven rows each, since their corner points are already in the macro.
inline constexpr float layoutW40[][4] = {
    ELEMSHAPE_W24_POINTS, {T1, T1, T1, 0}, {T2, T1, 0, T1},  {T1, T2, 0, T1},  {0, T2, T1, T1}, {0, T1, T2, T1},
    {T1, 0, T2, T1},      {T2, 0, T1, T1}, {T1, T1, T1, T1}, {T2, T1, 0, T2},  {T1, T2, 0, T2}, {0, T2, T1, T2},
    {0, T1, T2, T2},      {T1, 0, T2, T2}, {T2, 0, T1, T2},  {T1, T1, T1, T2}, {T1, T1, T1, 1}};
// Thirteen points on each of four levels, 4 * 13 = 52. The inner four of each level keep the order
// of the last four rows of layoutT13.
inline constexpr float layoutW52[][4] = {
    ELEMSHAPE_W24_POINTS, {T2, N2, N1, 0},  {T1, N4, N2, 0},  {T1, N2, N4, 0},  {T2, N1, N2, 0},  {T2, T1, 0, T1},
    {T1, T2, 0, T1},      {0, T2, T1, T1},  {0, T1, T2, T1},  {T1, 0, T2, T1},  {T2, 0, T1, T1},  {T2, N2, N1, T1},
    {T1, N4, N2, T1},     {T1, N2, N4, T1}, {T2, N1, N2, T1}, {T2, T1, 0, T2},  {T1, T2, 0, T2},  {0, T2, T1, T2},
    {0, T1, T2, T2},      {T1, 0, T2, T2},  {T2, 0, T1, T2},  {T2, N2, N1, T2}, {T1, N4, N2, T2}, {T1, N2, N4, T2},
    {T2, N1, N2, T2},     {T2, N2, N1, 1},  {T1, N4, N2, 1},  {T1, N2, N4, 1},  {T2, N1, N2, 1}};
#undef ELEMSHAPE_W24_POINTS
// Three slots vary independently from 0 to 1: a loop of four corners at third slot 0, then the
// same loop at 1.
#define ELEMSHAPE_H8_POINTS \
  {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}, { 0, 1, 1, 0 }
// Adds twelve edge midpoints, four each at third slot 0, H and 1. It expands the eight-corner
// macro, which must still be defined wherever this one is used.
#define ELEMSHAPE_H20_POINTS                                                                               \
  ELEMSHAPE_H8_POINTS, {H, 0, 0, 0}, {1, H, 0, 0}, {H, 1, 0, 0}, {0, H, 0, 0}, {0, 0, H, 0}, {1, 0, H, 0}, \
      {1, 1, H, 0}, {0, 1, H, 0}, {H, 0, 1, 0}, {1, H, 1, 0}, {H, 1, 1, 0}, {                              \
    0, H, 1, 0                                                                                             \
  }
inline constexpr float layoutH9[][4] = {ELEMSHAPE_H8_POINTS, {H, H, H, 0}};
inline constexpr float layoutH21[][4] = {ELEMSHAPE_H20_POINTS, {H, H, H, 0}};
// Face centres come in pairs at 0 and 1 of the third, then the first, then the second slot.
inline constexpr float layoutH26[][4] = {ELEMSHAPE_H20_POINTS, {H, H, 0, 0}, {H, H, 1, 0}, {0, H, H, 0},
                                         {1, H, H, 0},         {H, 0, H, 0}, {H, 1, H, 0}};
// The centre takes row 20, ahead of the face centres, so each face centre sits one row later than
// in layoutH26.
inline constexpr float layoutH27[][4] = {ELEMSHAPE_H20_POINTS, {H, H, H, 0}, {H, H, 0, 0}, {H, H, 1, 0},
                                         {0, H, H, 0},         {1, H, H, 0}, {H, 0, H, 0}, {H, 1, H, 0}};
#undef ELEMSHAPE_H20_POINTS
// Twelve points of an inner level, eight on its sides and four within. Its four corner points are
// omitted because layoutH64 lists them with the upright edges.
#define ELEMSHAPE_H64_LEVEL(z)                                                                             \
  {T1, 0, z, 0}, {T2, 0, z, 0}, {1, T1, z, 0}, {1, T2, z, 0}, {T2, 1, z, 0}, {T1, 1, z, 0}, {0, T2, z, 0}, \
      {0, T1, z, 0}, {T1, T1, z, 0}, {T2, T1, z, 0}, {T2, T2, z, 0}, {                                     \
    T1, T2, z, 0                                                                                           \
  }
// The groups add up as 8 corners, 24 edge points, 4 inner points at third slot 0, two levels of
// 12, and 4 inner points at 1, which makes 64.
inline constexpr float layoutH64[][4] = {
    ELEMSHAPE_H8_POINTS,     {T1, 0, 0, 0},  {T2, 0, 0, 0},  {1, T1, 0, 0},  {1, T2, 0, 0},  {T2, 1, 0, 0},
    {T1, 1, 0, 0},           {0, T2, 0, 0},  {0, T1, 0, 0},  {0, 0, T1, 0},  {1, 0, T1, 0},  {1, 1, T1, 0},
    {0, 1, T1, 0},           {0, 0, T2, 0},  {1, 0, T2, 0},  {1, 1, T2, 0},  {0, 1, T2, 0},  {T1, 0, 1, 0},
    {T2, 0, 1, 0},           {1, T1, 1, 0},  {1, T2, 1, 0},  {T2, 1, 1, 0},  {T1, 1, 1, 0},  {0, T2, 1, 0},
    {0, T1, 1, 0},           {T1, T1, 0, 0}, {T2, T1, 0, 0}, {T2, T2, 0, 0}, {T1, T2, 0, 0}, ELEMSHAPE_H64_LEVEL(T1),
    ELEMSHAPE_H64_LEVEL(T2), {T1, T1, 1, 0}, {T2, T1, 1, 0}, {T2, T2, 1, 0}, {T1, T2, 1, 0}};
#undef ELEMSHAPE_H64_LEVEL
#undef ELEMSHAPE_H8_POINTS

// The row count is deduced from the array type, so layoutSize(layoutB3) is 3 at compile time. A
// plain pointer does not match the parameter and fails to compile.
template <class T, unsigned long N>
constexpr int layoutSize(const T (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace elemshape
