// Built-ins of the geometry toolkit for the command language: measures of
// stored curves, surfaces and solids, evaluators of blobs, database reads
// of blobs, curve, arc and surface queries, minimum distances, boxes and
// closest surface points. Scripts carry blobs as real arrays whose integer
// words travel as their bit patterns; a blob shorter than its own length
// word is reported (103, 7000005) and not read. Output arrays shorter than
// what a routine writes get scratch room; the script keeps what fits.
#pragma once

struct SmValue;

// Measures and evaluators.
void SmBltSgmGetCurveLength(int argc, SmValue* argv, SmValue* result);
void SmBltSgmGetSurfaceArea(int argc, SmValue* argv, SmValue* result);
void SmBltSgmGetSolidVolume(int argc, SmValue* argv, SmValue* result);
void SmBltSgmCurveEvaluate(int argc, SmValue* argv, SmValue* result);
void SmBltSgmSolidEvaluate(int argc, SmValue* argv, SmValue* result);
void SmBltSgmSurfaceEvaluate(int argc, SmValue* argv, SmValue* result);

// Database reads: the buffer size handed to the read is at most the script
// array's element count, so a blob longer than the array is refused with
// 38000001 and nothing is copied.
void SmBltSgmDbGetBlobSize(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetCurve(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetSurface(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetPlane(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetSolid(int argc, SmValue* argv, SmValue* result);

// Curve, arc and surface queries.
void SmBltSgmGetArcCenterRadius(int argc, SmValue* argv, SmValue* result);
void SmBltSgmCurveCompare(int argc, SmValue* argv, SmValue* result);
void SmBltSgmIntersectCurves(int argc, SmValue* argv, SmValue* result);
void SmBltSgmTrmSfTrueById(int argc, SmValue* argv, SmValue* result);
void SmBltSgmCreateCurveOnSurface(int argc, SmValue* argv, SmValue* result);
void SmBltQueryPtsOnSurf(int argc, SmValue* argv, SmValue* result);
void SmBltSgmNearestPointOnCurve(int argc, SmValue* argv, SmValue* result);
void SmBltSgmNearestPointOnCurveAea(int argc, SmValue* argv, SmValue* result);
void SmBltSgmNearestPointOnSurface(int argc, SmValue* argv, SmValue* result);
void SmBltSgmNearestPointOnSurface1(int argc, SmValue* argv, SmValue* result);
void SmBltPrjPt2Pln(int argc, SmValue* argv, SmValue* result);
void SmBltSgmCurveConvertSToU(int argc, SmValue* argv, SmValue* result);
void SmBltSgmCurveConvertUToS(int argc, SmValue* argv, SmValue* result);
void SmBltGetArcCenter3d(int argc, SmValue* argv, SmValue* result);
void SmBltCurveParmToArc(int argc, SmValue* argv, SmValue* result);
void SmBltCurveArcToParm(int argc, SmValue* argv, SmValue* result);
void SmBltClosestPointToBoundary(int argc, SmValue* argv, SmValue* result);
void SmBltInOutOn(int argc, SmValue* argv, SmValue* result);
void SmBltPrjPt2Vec(int argc, SmValue* argv, SmValue* result);
void SmBltLeastSquaresPlane(int argc, SmValue* argv, SmValue* result);
void SmBltSgmBoxcrv2(int argc, SmValue* argv, SmValue* result);
void SmBltSgmBoxsrf(int argc, SmValue* argv, SmValue* result);

// Minimum distances and curve comparison.
void SmBltSgmMdptsfx(int argc, SmValue* argv, SmValue* result);
void SmBltSgmMdptsgx(int argc, SmValue* argv, SmValue* result);
void SmBltSgmMdptsfqx(int argc, SmValue* argv, SmValue* result);
void SmBltSgmMdptsgqx(int argc, SmValue* argv, SmValue* result);
void SmBltSgmMdptcvXlst(int argc, SmValue* argv, SmValue* result);
void SmBltSgmCvcomp(int argc, SmValue* argv, SmValue* result);
void SmBltSgmCvcomp1(int argc, SmValue* argv, SmValue* result);

// Boxes: an empty box array reaches the routine as no box.
void SmBltSgmIsPointInBox(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDoesBoxIntrBox(int argc, SmValue* argv, SmValue* result);
void SmBltSgmIsBoxSubsetBox(int argc, SmValue* argv, SmValue* result);
void SmBltSgmIsBoxNotSupersetBox(int argc, SmValue* argv, SmValue* result);
void SmBltSgmIsBoxEmpty(int argc, SmValue* argv, SmValue* result);
void SmBltSgmSetBoxBig(int argc, SmValue* argv, SmValue* result);
void SmBltSgmSetBoxEmpty(int argc, SmValue* argv, SmValue* result);
void SmBltSgmBoxIntersection(int argc, SmValue* argv, SmValue* result);
void SmBltSgmBoxNIntersection(int argc, SmValue* argv, SmValue* result);
void SmBltSgmBoxEnclosing(int argc, SmValue* argv, SmValue* result);
void SmBltSgmBoxNEnclosing(int argc, SmValue* argv, SmValue* result);

// Closest points on a surface; each answers 0.
void SmBltClosestPntSurf(int argc, SmValue* argv, SmValue* result);
void SmBltClosestPntSurfDbl(int argc, SmValue* argv, SmValue* result);
void SmBltClosestPntSurf1Dbl(int argc, SmValue* argv, SmValue* result);

// Registers the 54 toolkit built-ins in their tables' order.
void SgmBltToolkitRegisterRows();
// Adds the rows' registrar to the interpreter's built-in registry.
void SgmBltToolkitRegister();
