// Outlines of standard sections for display and derived quantities: point
// counts for a chord tolerance, outline points, outer perimeters, centroids
// and reference points, principal-axis angles and principal-axis end points.
// Outlines are (x, y) pairs of single reals, x across the section and y up,
// in one or two closed loops stored one after the other. Angles are degrees.
//
// Unless stated, each returns 0, or 1 for a type name not in the table.
#pragma once

int BLGetSectionOutlinePointCount(const char* type, float tolerance, int* count, int* loops);
// For a stored section: outline-defined sections give their stored counts;
// statuses of the record read pass back.
int BLGetSectionOutlinePointCountById(int sectionId, float tolerance, int* count, int* loops);
// By the family of the section source code: sections kept in the database
// and element-derived outlines (families 1, 2, 3) by BLGetSectionOutlinePointCountById
// with the reference; converted sections (codes 1001 to 1009) by their own
// count with the code and the region id (the negated reference); 1 for any
// other code.
int BLGetPlotPointCount(int sourceCode, int sectionRef, float tolerance, int* count, int* loops);
// 1 also when count < 2 or loops < 1. loopCounts receives one count per loop.
int BLGetSectionOutline(const char* type, const float* dims, int count, int loops, float* points, int* loopCounts);
int BLCalcSectionPerimeter(const char* type, const float* dims, float* perimeter);
// kind 1 (17-word record) or 2 (30-word record); 1 also when AREA is below
// 1e-64 or the kind is neither. reference is the centroid for kind 1 and the
// centroid less (NZA, NYA) for kind 2.
int BLGetCenters(int kind, const char* type, const float* dims, const float* props, float centroid[2],
                 float reference[2]);
// 1 for a kind other than 1 or 2, 2 when I1 is below 1e-64.
int BLGetAlpha(int kind, const float* props, float* angle);
// Ends of the principal axes 1.1 times the largest distance of the points
// from the centre; always 0.
int BLComputePrincAxesPoints(float angle, int count, const float* points, const float centre[2], float first[2],
                             float second[2]);
