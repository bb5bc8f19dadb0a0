// Model queries and numeric helpers of the results utilities: the id index
// that turns an entity id into its position in an ascending id array, sorts
// through a permutation, an interval search, guarded extremes, node
// coordinates in single precision and one process-wide flag.
#pragma once

struct DbNodeRecord;
struct DbElemRecord;

// Id to position over an ascending id array. The search is chosen when the
// index is filled: linear for at most 8 ids, arithmetic when the ids are
// equally spaced (a non-zero step), binary otherwise.
struct GmResIdIndex {
  int count = 0;
  int* ids = nullptr;
  int step = 0;
  int owned = 0;  // non-zero: ids are freed with the index
  int (*search)(const GmResIdIndex* index, int id) = nullptr;
};

// Fills the index over the caller's array (sorted in place when it is not
// ascending) and chooses its search.
void GmResIdIndexInit(GmResIdIndex* index, int count, int* ids, int owned);
// A new index over a copy of the ids, owning it; null for a count of 0.
GmResIdIndex* GmResIdIndexNew(int count, const int* ids);
// The 0-based position of the id, -1 when it is not there.
int GmResIdIndexFind(const GmResIdIndex* index, int id);
// Frees the ids when the index owns them and empties the index.
void GmResIdIndexRelease(GmResIdIndex* index);
// Releases and deletes an index made by GmResIdIndexNew; null is ignored.
void GmResIdIndexDelete(GmResIdIndex* index);
int GmResIdIndexLinear(const GmResIdIndex* index, int id);
int GmResIdIndexArithmetic(const GmResIdIndex* index, int id);
int GmResIdIndexBinary(const GmResIdIndex* index, int id);

// When the values are not ascending: sorts the permutation (filled by the
// caller with 0..count-1) so that the values it designates ascend, rewrites
// the values in that order and sets *sorted to 1; else *sorted is 0 and
// nothing changes.
void GmResSortRealsByIndex(int count, int* permutation, float* values, int* sorted);
void GmResSortIntsByIndex(int count, int* permutation, int* values, int* sorted);
// Record k becomes the former record permutation[k] (records of length bytes).
void GmResPermuteRecords(int count, const int* permutation, void* records, int length);

// Bisection over ascending values (count >= 1): the position of the interval
// holding x; 0 below the first value, count - 1 at or above the last.
int GmResFindInterval(float x, int count, const float* values);
// Position of the smallest (largest) value among entries whose flag is
// non-zero and whose value is not the missing value; the first of equal
// extremes; 0 when none qualifies.
int GmResFindMinIndex(int count, const float* values, const int* hasData);
int GmResFindMaxIndex(int count, const float* values, const int* hasData);

// A node record's coordinates in single precision (the single-precision
// rule), or copied as doubles.
void GmResClampToFloat(const DbNodeRecord* node, float point[3]);
void GmResCopyNodeCoordsD(const DbNodeRecord* node, double point[3]);

// An id list: count and the ids (freed with GmResFreeIds).
struct GmResIdList {
  int count = 0;
  int* ids = nullptr;
};

// Sorts the ids ascending when they are not, drops adjacent repeats and
// stores the new count in the list.
void GmResSortUniqueIds(GmResIdList* list, int* ids);
// All property region ids, ascending (list->ids left as it was when there is
// none); the status of the database read, else 0.
int GmResGetPropRegionIds(GmResIdList* list);
// The distinct material ids that property regions reference, ascending; 0 is
// among them when some region references none.
int GmResGetRegionMaterialIds(GmResIdList* list);
void GmResFreeIds(int* ids);
// The distinct element topology codes of the entity index in index order, at
// most 100 (connectors count as topology 2). The index is validated first;
// its status (0 when only the elements are missing).
int GmResGetElementTopologies(GmResIdList* list);
// 0 when the entity index cannot be validated; else kind 1: bars; 2:
// triangles or quadrilaterals; 3: tetrahedra, wedges or hexahedra; other
// kinds 0.
int GmResModelHasEntities(int kind);

// The coordinates of the element's nodes in record order, read from their
// node records (single precision by the rule above, or as doubles); the
// points of missing nodes are completed by the element library from the
// others. At most min(count, node count) points; the number written.
int GmResGetElemNodeCoords(const DbElemRecord* element, int count, float* points);
int GmResGetElemNodeCoordsD(const DbElemRecord* element, int count, double* points);

// Hands the value to the display record of every viewport of the database,
// stopping at the first non-zero status of a record query or display
// operation, which is returned; 0 when the viewports cannot be listed or
// none has a record.
int GmResNotifyViewports(int value);

// One process-wide flag, 0 at start.
void GmResSetFlag();
int GmResGetFlag();
void GmResClearFlag();
