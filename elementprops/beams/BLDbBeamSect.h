// Beam section records of the model database: standard and general sections
// as (kind, value) dimension pairs, outline-defined sections, lookups by id
// and name, and one process-wide walk over the sections in id order.
//
// Every operation returns 0 or a status: 13000213 for an absent id or name,
// 13000025 for a section name in use, 13000117 at the end of a walk.
#pragma once

enum {
  BL_STS_NO_SECTION = 13000213,
  BL_STS_NAME_IN_USE = 13000025,
  BL_STS_WALK_END = 13000117,
  BL_STS_BAD_RECORD = 13000002,  // a stored record too short for its layout
  BL_SECT_NAME_BYTES = 33,       // 32 characters and the terminator
  BL_DIM_KIND_REAL = 3,          // the pair's value is a real
  BL_DIM_KIND_FIELD = 7          // the pair's value is a field id
};

// ---- record level ---------------------------------------------------------------
// mode 0 gives addresses for reading, any other for writing. Addresses point
// at the record (its 80-byte fixed part, then the values) and stay valid until
// the next commit, undo or change of the relation.
int BLBeamSectionFetch(int id, void** address, int mode);
// Starts the walk at the lowest id; an empty relation gives an empty walk.
int BLBeamSectionWalkFirst(int mode);
// The current record of the walk, then moves on; null once the walk ended.
void* BLBeamSectionWalkNext();
// Stores a record under the next section id (written to *id).
int BLBeamSectionInsert(const char* typeName, const char* name, int count, int size, const void* values, int* id);
// As BLBeamSectionInsert when no section bears the name, else 13000025.
int BLBeamSectionCreate(const char* typeName, const char* name, int count, int size, const void* values, int* id);
// Replaces the section named currentName by a new record under the same id.
int BLBeamSectionReplace(const char* typeName, const char* currentName, const char* newName, int count, int size,
                         const void* values, int* id);

// ---- standard sections ------------------------------------------------------------
// Pair i is (kinds[i], reals[i]) for kind 3, else (kinds[i], fieldIds[i]).
int BLCreateStdBeamSection(const char* typeName, const char* name, int count, const int* kinds, const float* reals,
                           const int* fieldIds, int* id);
int BLModifyStdBeamSection(const char* typeName, const char* currentName, const char* newName, int count,
                           const int* kinds, const float* reals, const int* fieldIds, int* id);
// Writes kinds[i] and reals[i] (kind 3) or fieldIds[i] (other kinds) of the
// first count stored pairs; the other array's element stays as it was.
int BLGetStdBeamSectionDims(int id, int count, int* kinds, float* reals, int* fieldIds);

// ---- reads ---------------------------------------------------------------------
// Type name and section name (at most 32 characters each, into 33-byte
// buffers), the value count and the bytes per value.
int DbGetBeamSection(int id, char* typeName, char* name, int* valueCount, int* valueSize);
int BLGetBeamSectionValueCount(int id, int* count);
// Copies value count x value size bytes of values into buffer.
int BLGetBeamSectionValues(int id, void* buffer);
// Address of the stored values in place.
int BLGetBeamSectionRecord(int id, void** values);
int BLGetBeamSectionIdByName(const char* name, int* id);
// Copies the 33-byte section name field.
int BLGetBeamSectionNameById(int id, char* name);

// ---- walk ------------------------------------------------------------------------
// Restarted by the name and id lookups, creation and modification.
int BLBeamSectionIterStart();
int BLBeamSectionIterNext(int* id);

// ---- outline-defined sections ("ARBITRARY", "CENTERLINE") ---------------------------
int BLGetArbitrarySectionCounts(int id, int* pointCount, int* loopCount);
// coords[2P] (x, y per point), loopSizes[L], header[4].
int BLGetArbitrarySectionOutline(int id, float* coords, int* loopSizes, float* header);
int BLGetArbitrarySectionRowCount(int id, int* rowCount);
// columns: nine arrays of N reals; last: N integers.
int BLGetArbitrarySectionTable(int id, float* a, float* b, float* const columns[9], int* last, float* closing);

// No properties are computed for outline-defined sections: these answer 0
// and write nothing.
int BLGetPropArbyByIdCheck(int id);
int BLGetPropArbyByIdCheck(int id, int kind, float* props, int* count);
int BLBeamNoOp(const char* type, int pointCount, int loopCount, const float* points, const int* loopSizes,
               const float* header, float* values, int* valueCount, float* centre);
int BLBeamNoOp();
