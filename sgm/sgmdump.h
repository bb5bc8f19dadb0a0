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
