// Evaluators of coordinate frames (Coord, with c.k for axis k of frame c),
// axes and the classes given by value: PointImmediate, VectorImmediate,
// ScreenPick and AxisImmediate. Location and GeometryDefinition share them;
// frames also have Label and Id evaluators. The immediates, ScreenPick and
// the axis of a frame hand back a replacement sublist in the form of the
// record-based evaluators: (Point (GeometryDefinition xyz)),
// (Vector (Displacement xyz)) or (Axis (Base b) (Tip t) (Displacement t-b)).
#pragma once

struct LpEvalStore;
struct LpNode;

constexpr int LP_STS_SCREEN_PICK_FEW = 14000027;
constexpr int LP_STS_SCREEN_PICK_MANY = 14000028;
constexpr int LP_STS_SCREEN_PICK_BAD = 14000029;
constexpr int LP_STS_POINT_IMMEDIATE_FEW = 14000030;
constexpr int LP_STS_POINT_IMMEDIATE_MANY = 14000031;
constexpr int LP_STS_POINT_IMMEDIATE_BAD = 14000032;
constexpr int LP_STS_VECTOR_IMMEDIATE_FEW = 14000033;
constexpr int LP_STS_VECTOR_IMMEDIATE_MANY = 14000034;
constexpr int LP_STS_VECTOR_IMMEDIATE_BAD = 14000035;
constexpr int LP_STS_COORD_NO_SOURCE = 14000036;
constexpr int LP_STS_COORD_BAD_AXIS = 14000037;
constexpr int LP_STS_AXIS_NO_ENDS = 14000039;
constexpr int LP_STS_COORD_NO_ID = 14000177;
constexpr int LP_STS_COORD_NO_LABEL = 14000196;

// (PointImmediate x y z [frame]): three reals, then optionally the label of
// a frame (decimal digits only) in which they are given. 14000030 too few,
// 14000031 too many, 14000032 a value that is not a text or a frame that is
// not all digits or cannot be read; the status of the real read otherwise.
int LpaEvalPointImmediate(LpEvalStore* store, LpNode* sublist, LpNode** replacement);
// (VectorImmediate x y z [frame]): the same, turned without the origin;
// 14000033, 14000034, 14000035.
int LpaEvalVectorImmediate(LpEvalStore* store, LpNode* sublist, LpNode** replacement);
// (ScreenPick x y z): exactly three reals; 14000027, 14000028, 14000029.
int LpaEvalScreenPick(LpEvalStore* store, LpNode* sublist, LpNode** replacement);
// (AxisImmediate p q): each point specification is evaluated under
// GeometryDefinition and must give a point; 14000033, 14000034, 14000035
// (a definition that is not three reals), or the evaluation's status.
int LpaEvalAxisImmediate(LpEvalStore* store, LpNode* sublist, LpNode** replacement);
// Coord under Location and GeometryDefinition: the frame whose label is the
// Id (else Label) attribute's number gains Origin, RotationMatrix and
// CoordinateFrameType; c.k is replaced by the Axis from the origin to the
// origin plus row k of the matrix. Failures are recorded as Error
// attributes (Origin 14000036, GeometryDefinition 14000037 or the read
// status) and returned.
int LpaEvalGeometryCoorinateFrame(LpEvalStore* store, LpNode* sublist, LpNode** replacement);
// Coord under Label: (Label n) of the frame named by the Id attribute;
// (Error (Label 14000196)) without one.
int LpaEvalLabelCoordinateFrame(LpEvalStore* store, LpNode* sublist);
// Coord under Id: (Id n) of the frame whose label is the Label attribute's
// number; (Error (Id 14000177)) without one.
int LpaEvalIdCoordinateFrame(LpEvalStore* store, LpNode* sublist);
// Axis: kept when it holds Base and Tip, else (Error (Base 14000039)).
int LpaEvalGeometryAxis(LpEvalStore* store, LpNode* sublist);

// The evaluator of a class of keyword row 3 among those above under the
// verb's attribute (Id 1, Label 2, GeometryDefinition 3, Location 11);
// 14000009 for a class or verb without one.
int LpEvalFrameSublist(LpEvalStore* store, int attribute, int geometryClass, LpNode* sublist, LpNode** replacement);
