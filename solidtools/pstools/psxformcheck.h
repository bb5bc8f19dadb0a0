// Scales of the placements of stored solids, surfaces and curves, the test
// for a pure uniform scale, and the check of a kernel body's vertex list
// against the vertices the database holds for the same solid.
#pragma once

// Statuses of the placement and vertex checks.
constexpr int GE_STS_NO_MEMORY = 6;
constexpr int GE_STS_DB_READ = 7;
constexpr int GE_STS_NO_BODY = 31;

// The length of the first row of the entity's 3x3 placement part, rounded
// to eight significant digits. 0, or 7 when the entity cannot be read
// (scale untouched).
int GeSolidScale(int solid, double* scale);
int GeSurfaceScale(int surface, double* scale);
int GeCurveScale(int curve, double* scale);

// flag 1 when the twelve placement values (three rows of four, translation
// last) are a uniform scale within 1e-5: the off-diagonal rotation entries
// and the translation sum to about 0, the diagonal sums to at least the
// tolerance, and the three diagonal entries agree. Returns 0.
int GeMatrixIsUniformScale(const float matrix[12], int* flag);
// The test on the entity's placement; 0, or 7 when it cannot be read.
int GeSolidIsUniformScale(int solid, int* flag);
int GeSurfaceIsUniformScale(int surface, int* flag);
int GeCurveIsUniformScale(int curve, int* flag);

// The solid's distinct vertex ids, ascending, and the kernel tags recorded
// for them, ascending (each list sorted by itself), count entries each in
// arrays the caller frees (MemFree, application 32), null with count 0 for
// a solid without vertices. 0; 6 out of memory; 7 when the vertices, or a
// vertex's CAD link, cannot be read.
int GeSolidVertexIdsAndTags(int solid, int* count, int** ids, int** tags);
// Compares the kernel's vertex tags of the body with those the database
// records for the solid, position by position in ascending order, and
// prints every disagreement. 0 (also when some disagree); 31 when either
// list cannot be read or their lengths differ.
int GeVerifySolidVertices(int body, int solid);
// GeVerifySolidVertices in the other edition only; 0 otherwise.
int GeVerifySolidVerticesIfEnabled(int solid, int body);
