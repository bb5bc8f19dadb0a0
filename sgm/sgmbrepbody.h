// B-rep solids built in the database from their faces: a face written as a
// hidden surface with its vertex points and edge curves (reusing what
// exists), and the solid written over given face surfaces, verified before
// and after it is stored, with its form (2002 ordinary, 2010 extruded, 2014
// parameterised) and its volume.
#pragma once

#include <cstdint>
#include <vector>

constexpr int SGM_STS_CORNER_EVAL = 38000451;

// The orientation code (0-7) of a face turned by rotation r (0-3) and,
// with reversed set, run the other way.
int SgmFaceOrientCode(int rotation, int reversed);
// The orientation code of a four-sided face whose corners are side[0-3]
// relative to a stored face with vertices stored[0-3]: the first side
// corner found among the stored vertices gives the rotation, and the side's
// corner 1 tells whether it runs the other way. 0 when no corner is shared.
int SgmFaceOrientByVertices(const int side[4], const int stored[4]);

// The face surface of a four-sided face from its corner points, its edge
// entries (curve ids and senses) and the number of edges that took
// existing curves: with all four reused, an existing surface on the same
// edges that the blob lies on is taken (found 1, sense its orientation
// code relative to the blob's corners); otherwise a surface with the label
// is written over the edges (found 0, sense 0). The status argument
// receives 0 or the failing status.
void SgmDbCreateSolidFace(int label, float tolerance, const int32_t* blob, const int corners[4], const int edgeIds[4],
                          const int edgeSenses[4], int reusedEdges, int* found, int* id, int* sense, int* status);
// The stored blobs of the n face surfaces packed one after another, each
// with 64 spare words, and the n + 1 prefix sums of their sizes. 0, 38000003
// when a face cannot be read, 1000025 without memory.
int SgmDbWriteBRepBodyGetSurfaces(int n, const int* faceIds, std::vector<int>* offsets, std::vector<int32_t>* blobs);
// Words 28-30 of the solid blob receive the centre of the box of the
// faces' vertex points (of their record centres when they have none). 0 or
// the failing lookup's status.
int SgmDbWriteBRepBodyCalculateCenterPoint(int n, const int* faceIds, int32_t* solidBlob);

// One face of a body as a hidden surface (label -1) that always reuses an
// equal existing surface: trimmed non-zero writes the blob (a CAD face as
// its trimmed image) with its loops; otherwise its four corners and edges
// are written or reused and the face made over them. found 1 when an
// existing surface was taken, sense 0 or 1 (the other way), id the face's
// surface id. Status 38000003 without a blob, 38000451 when a corner
// cannot be evaluated, 1000025 without memory, or the writers' statuses.
void SgmDbCreateBodyFace(int trimmed, int32_t* blob, float tolerance, int* found, int* sense, int* id, int* status);

// The B-rep solid over the n face surfaces: verified (an open or
// inconsistent set returns 38000050 and stores nothing), stored with the
// label (> 0 wanted, otherwise the next free one; 1000064 when the label
// check refuses), or an equal solid on the same faces kept (1000040 and its
// label). Verified again once stored: form receives 2002 or 2010 (a blob of
// form 2014 keeps it), the face entries take the parameterisation's order
// for a form other than 2002, and with volume given it receives the
// enclosed volume, also cached in blob word 27. 38000051 when the faces
// cannot be oriented; another verification failure is shown as a message
// and returns 0 with id and label 0. The solid joins the current group.
int SgmDbWriteParameterizedBrep(const int32_t* blob, int n, double tolerance, int* faceIds, int* label,
                                int* overwriteAll, int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll,
                                int* id, int* form, double* volume);
// The same over a 31-word solid blob of form 2002 made here with the
// company-of-origin code.
int SgmDbWriteBrepSolid(int company, int n, double tolerance, int* faceIds, int* label, int* overwriteAll,
                        int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll, int* id, int* form,
                        double* volume);
