// (shape, node count) -> element topology code.
#include "db/fem/elem/korvin25etop.h"

namespace {

// Shape and node count together form the search key. The node count alone is ambiguous: 4 nodes
// occur with shapes 2, 3, 4 and 5.
struct Korvin25EtopRow {
  int shape;
  int nodes;
  int code;
};

// Searched in order; the first matching pair gives the code.
constexpr Korvin25EtopRow korvin25EtopTable[] = {
    {1, 1, 1},   {2, 2, 2},   {2, 3, 33},  {2, 4, 24},  {4, 4, 4},   {4, 8, 8},   {3, 3, 3},   {3, 6, 6},
    {5, 4, 14},  {5, 10, 10}, {8, 8, 28},  {8, 20, 20}, {8, 27, 27}, {7, 6, 26},  {7, 15, 25}, {7, 21, 21},
    {4, 5, 34},  {3, 4, 35},  {5, 5, 36},  {7, 7, 37},  {8, 9, 38},  {4, 9, 39},  {3, 7, 40},  {5, 11, 41},
    {7, 16, 42}, {8, 21, 43}, {5, 14, 44}, {7, 20, 45}, {8, 26, 46}, {5, 15, 47}, {3, 9, 48},  {4, 12, 49},
    {5, 16, 50}, {7, 24, 51}, {8, 32, 52}, {4, 16, 53}, {3, 13, 54}, {5, 40, 55}, {7, 52, 56}, {8, 64, 57},
};
// Adding or removing a pair stops the build until the number here is changed too.
static_assert(sizeof korvin25EtopTable / sizeof korvin25EtopTable[0] == 40, "40 pairs");

}  // namespace

// Scans the table from the start. Shape 8 with 20 nodes gives code 20 and shape 8 with 9 nodes
// gives 38, while shape 1 with 2 nodes matches no row and returns 1.
int FEM_GET_KORVIN25_ETOP(const int* shape, const int* nodeCount, int* code) {
  // A null argument gives the same status as an unknown pair.
  if (!shape || !nodeCount || !code) return 1;
  for (const Korvin25EtopRow& row : korvin25EtopTable) {
    if (row.shape == *shape && row.nodes == *nodeCount) {
      *code = row.code;
      return 0;
    }
  }
  return 1;
}
