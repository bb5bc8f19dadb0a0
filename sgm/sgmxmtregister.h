// Registration of the CAD-linked pieces of stored geometry: each piece of
// form 112, 1010 or 1035 is tied to its model tag record (made when the
// kernel entity has none yet) and its part is entered in the table of parts
// whose transmit files the next commit writes.
#pragma once

#include <cstdint>

constexpr int EDS_PS_STS_NO_CAD_MODEL = 13000009;

// The Parasolid CAD model (kind 101867) whose stored name's part half (the
// words before the first path-like word) is the given name, over its full
// length: 0 with its id and file number; otherwise the status that ended
// the walk over the models.
int EdsPsFindCadModelByName(const char* name, int32_t* model, int32_t* fileNumber);

// Walks the stored geometry of the curve (type 2), surface (3) or solid (4)
// and registers each CAD-linked piece: the entity is added to the piece's
// model tag record when that exists; otherwise (or when a written entity
// cannot be added) a record is made for the kernel entity in the CAD model
// of its part, its id stored in the word after the piece's header and given
// to the kernel entity, and the part entered for its transmit file. A
// modified entity whose addition fails keeps its piece as it is. 0, the
// fetch's status, 13000009 when the part has no CAD model, or the first
// failing status of the registration.
int EdsPsRegisterWrittenBlobs(int type, int32_t id);
int EdsPsRegisterModifiedBlobs(int type, int32_t id);

// The same for the geometry services' writers (context 0): a just-stored
// entity, and one whose geometry was replaced.
inline int EdsPsTagEntityGeometry(int /*context*/, int kind, int32_t id) { return EdsPsRegisterWrittenBlobs(kind, id); }
inline int EdsPsRetagEntityGeometry(int /*context*/, int kind, int32_t id) {
  return EdsPsRegisterModifiedBlobs(kind, id);
}
