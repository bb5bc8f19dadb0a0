// Bodies made with the modelling library's primitives, made parts of a
// started kernel session, and small readers of the kernel's answers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/solidkernel/solidkernel.h"

namespace sktest {

enum class Shape { Block, Cylinder, BlockMinusCylinder, FilletedBlock, RevolvedProfile };

// Makes the body in the started session; its part (body) tag.
int makePart(Shape shape);

// The array a kernel call handed out, freed.
std::vector<int> take(int n, int* array);

std::vector<int> faces(int body);
std::vector<int> loops(int face);
std::vector<int> fins(int loop);
std::vector<int> vertices(int body);
// Entities of the class connected to the entity (IDCOEN).
std::vector<int> connected(int entity, int cls);
int finEdge(int fin);
// The start vertex of a fin as it runs round its loop.
int finStart(int fin);
int finEnd(int fin);
// The position of a vertex.
std::vector<double> vertexPoint(int vertex);
// The face of the body whose surface has the class (and, for planes, whose
// box lies at the height); 0 when none.
int faceOfClass(int body, int cls, double atZ = NAN);

// A started session for each test, stopped after it.
class Session : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

constexpr double kPi = 3.141592653589793238462643;

inline void expectRel(double got, double want, double rel, const char* what) {
  EXPECT_NEAR(got, want, rel * std::max(1.0, std::fabs(want))) << what;
}

}  // namespace sktest
