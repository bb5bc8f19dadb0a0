// Evaluators of the finite-element classes (Node, Element, MPC, Connector)
// under the Location, GeometryDefinition, Label and Id verbs. Each reads the
// entity named by the sublist's Id attribute (else its Label attribute, a
// label being the id), appends attributes to the sublist, records a failure
// as an (Error (Name status)) attribute and returns the status.
#pragma once

struct LpEvalStore;
struct LpNode;

int LpaEvalFiniteElementNode(LpEvalStore* store, LpNode* sublist);
// Element e, or its face, edge or vertex written e.f, e.f.g, e.f.g.v: its
// topology name, code and dimensionality, the sub-entity numbers, and the
// ids of its nodes.
int LpaEvalFiniteElementElement(LpEvalStore* store, LpNode* sublist);
int LpaEvalFiniteElementMPC(LpEvalStore* store, LpNode* sublist);
int LpaEvalFiniteElementConnector(LpEvalStore* store, LpNode* sublist);

// A node becomes (Point (GeometryDefinition xyz)) through *replacement; the
// other classes have no geometry definition and record the read status.
int LpaEvalGeometryNode(LpEvalStore* store, LpNode* sublist, LpNode** replacement);
int LpaEvalGeometryElement(LpEvalStore* store, LpNode* sublist, LpNode** replacement);
int LpaEvalGeometryMPC(LpEvalStore* store, LpNode* sublist, LpNode** replacement);
int LpaEvalGeometryConnector(LpEvalStore* store, LpNode* sublist, LpNode** replacement);

int LpaEvalLabelNode(LpEvalStore* store, LpNode* sublist);
int LpaEvalLabelElement(LpEvalStore* store, LpNode* sublist);
int LpaEvalLabelMPC(LpEvalStore* store, LpNode* sublist);
int LpaEvalLabelConnector(LpEvalStore* store, LpNode* sublist);

int LpaEvalIdNode(LpEvalStore* store, LpNode* sublist);
int LpaEvalIdElement(LpEvalStore* store, LpNode* sublist);
int LpaEvalIdMPC(LpEvalStore* store, LpNode* sublist);
int LpaEvalIdConnector(LpEvalStore* store, LpNode* sublist);

// The evaluator of a class of keyword row 4 under the verb's attribute (Id
// 1, Label 2, GeometryDefinition 3, Location 11); 14000009 for a class
// without one.
int LpEvalFemSublist(LpEvalStore* store, int attribute, int femClass, LpNode* sublist, LpNode** replacement);
