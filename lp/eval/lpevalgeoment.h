// Evaluators of the geometry classes that name database entities (Point,
// Curve, Surface, Solid, Vector, Plane) under the Location and
// GeometryDefinition verbs (one evaluator for both) and the Label and Id
// verbs. A sublist may name a sub-entity: a face of a solid (s.f), an edge
// of a surface (s.e), a vertex of a curve (c.v); it is then turned into a
// sublist of the sub-entity's own class.
#pragma once

struct LpEvalStore;
struct LpNode;

int LpaEvalGeometryPoint(LpEvalStore* store, LpNode* sublist);
int LpaEvalGeometryCurve(LpEvalStore* store, LpNode* sublist);
int LpaEvalGeometrySurface(LpEvalStore* store, LpNode* sublist);
int LpaEvalGeometrySolid(LpEvalStore* store, LpNode* sublist);
int LpaEvalGeometryVector(LpEvalStore* store, LpNode* sublist);
int LpaEvalGeometryPlane(LpEvalStore* store, LpNode* sublist);

int LpaEvalLabelPoint(LpEvalStore* store, LpNode* sublist);
int LpaEvalLabelCurve(LpEvalStore* store, LpNode* sublist);
int LpaEvalLabelSurface(LpEvalStore* store, LpNode* sublist);
int LpaEvalLabelSolid(LpEvalStore* store, LpNode* sublist);
int LpaEvalLabelVector(LpEvalStore* store, LpNode* sublist);
int LpaEvalLabelPlane(LpEvalStore* store, LpNode* sublist);

int LpaEvalIdPoint(LpEvalStore* store, LpNode* sublist);
int LpaEvalIdCurve(LpEvalStore* store, LpNode* sublist);
int LpaEvalIdSurface(LpEvalStore* store, LpNode* sublist);
int LpaEvalIdSolid(LpEvalStore* store, LpNode* sublist);
int LpaEvalIdVector(LpEvalStore* store, LpNode* sublist);
int LpaEvalIdPlane(LpEvalStore* store, LpNode* sublist);

// The evaluator of a class of keyword row 3 under the verb's attribute (Id
// 1, Label 2, GeometryDefinition 3, Location 11); 14000009 for a class
// without one (the Plane under Location among them).
int LpEvalGeometryEntitySublist(LpEvalStore* store, int attribute, int geometryClass, LpNode* sublist);
