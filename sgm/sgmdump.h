// Readable dumps of the geometry records to standard output, for
// developers: one record with its blob header, topology lists and index
// entries; all ids and labels of a kind; the CAD links of a blob and the
// (tag, entity) tables. They only read the database.
#pragma once

// Record dumps by id: id < 0 prints the header only, id 0 every record of
// the kind in ascending id order (each followed by a blank line), id > 0
// that record. A record that cannot be read ends its dump silently. 0.
int dumpPointById(int id);
int dumpCurveById(int id);
int dumpSurfaceById(int id);
int dumpSolidById(int id);
int dumpPlaneById(int id);
int dumpVectorById(int id);

// Record dumps by label: label <= 0 prints the header only. 0.
int dumpPoint(int label);
int dumpCurve(int label);
int dumpSurface(int label);
int dumpSolid(int label);
int dumpPlane(int label);
int dumpVector(int label);

// Every (id, label) pair of the kind, five to a line, and the count. A
// label lookup that fails other than with a negative label ends the dump
// without the count line. 0.
int dumpAllPoints();
int dumpAllCurves();
int dumpAllSurfaces();
int dumpAllSolids();
int dumpAllPlanes();
int dumpAllVectors();

// The members of a kind in a group, in ascending id order: id and
// visibility word (planes and vectors: the id), nine (thirteen) to a line.
// dumpGeometryInGroup lists the six kinds under one header. 0.
int dumpPointInGroup(int group);
int dumpCurveInGroup(int group);
int dumpSurfaceInGroup(int group);
int dumpSolidInGroup(int group);
int dumpPlaneInGroup(int group);
int dumpVectorInGroup(int group);
int dumpGeometryInGroup(int group);

// The twelve edge ids and orientations of the parametric solid with that
// label; nothing at all when the solid or its edges cannot be had. 0.
int DumpSolidEdges(int label);

// Storage tables of the curve, surface and solid relations: record, blob
// and list bytes, the bytes the heap gave them beyond that, and per form the
// count, blob bytes, allocated bytes and mean blob bytes. 0.
int dumpGeometrySizes();

// CAD model records (model 0: all) with their tolerance lists and the size
// of their embedded model block. With KV8_DUMP_XMT set, each embedded block
// is also written to a new scratch file named after the model (a directory
// part of the name is not followed). 0, or the status of a failing lookup.
int dumpCadSystem(int model);
// The tags of the models (0: all) whose volatile id matches (0: all), with
// their entities; 0 or the status of a failing lookup.
int dumpCadModelTags(int model, int volatileId);
// The tags of one entity (kind 1 point .. 4 solid); another kind prints the
// header only and gives -1.
int dumpCadTagById(int kind, int id);
// The tags of the model that carry the volatile id.
int dumpCadTagByTagId(int model, int volatileId);

// The CAD links of the blob of a curve (kind 2), surface (3) or solid (4)
// and its sub-blobs; any other kind prints the header only. 0.
int dumpVolatileId(int kind, int id);

// One table row per (tag, entity): dumpEntityTags keeps the entities of the
// kind and id (id 0: every entity), dumpTagEntities the tags of the
// volatile id (0: every tag). The number of rows.
int dumpEntityTags(int kind, int id);
int dumpTagEntities(int volatileId);

// A module real (0.00001 at start) that no dump uses.
double dumpToleranceGet();
void dumpToleranceSet(double tolerance);
