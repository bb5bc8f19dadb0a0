// The faces of a B-rep body as surfaces of their own: labels for face
// surfaces that have none, or face blobs written as new surfaces, and the
// body deleted afterwards when its label is given.
#pragma once

#include <cstdint>

// count faces. Mode 1 (surfaceIds given): a labelled surface gives labels[k]
// = -label; one without a label takes the next free label, joins the
// current group and gives labels[k] = that label; the first failure ends
// the call (labels from k on cleared, the body kept) with its status. Mode 2
// (surfaceIds null; face k at words + offsets[k]): trimmed faces and CAD
// faces go through the trimmed-surface writer, others through the surface
// writer, with answer flags shared by all faces; an equal surface kept
// (1000040) counts as written. A face that cannot be written is shown as a
// message, labels[k] = 0, and (trimmed) its parent and edges are written as
// parts; the loop goes on. With bodyLabel nonzero the solid with that label
// is deleted at the end and the deletion's status returned; else 0.
int SgmUWriteBRepBodyParts(int bodyLabel, int count, const int* surfaceIds, const int* offsets, int32_t* words,
                           float tolerance, int* labels);
