// Grouping of loads/BCs that agree in type, category and first target
// dimension, and their output in display order: group after group, within
// a group the members of priority 0 first, then the others from the largest
// priority down. Every argument by address, arrays by their first element.
#pragma once

// Groups the n loads/BCs given their types sorted ascending (sortedTypes)
// with the 1-based load/BC of each (order), their categories and target
// dimensions (3 per load/BC): group count, members per group, keys (3 per
// group) and the 1-based group of each load/BC. 0 or -1.
int LbcGroupLbcs(const int* n, const int* sortedTypes, const int* order, const int* categories, const int* targetDims,
                 int* groupCount, int* members, int* keys, int* groupOf);
// Writes lbcIds, priorities, attributes and the 0-based place of each
// load/BC in display order. scratch holds 4 x n words. 0 or -1.
int LbcOrderLbcs(const int* n, const int* lbcIds, const int* priorities, const int* attributes, const int* groupCount,
                 const int* members, const int* groupOf, int* outLbcIds, int* outPriorities, int* outAttributes,
                 int* outPlaces, int* scratch);
// The same without attributes.
int LbcOrderLbcs3(const int* n, const int* lbcIds, const int* priorities, const int* groupCount, const int* members,
                  const int* groupOf, int* outLbcIds, int* outPriorities, int* outPlaces, int* scratch);

// Reads the parameters of the n loads/BCs (type, category, 3 target
// dimensions, frame, dynamic flag), sorts their types and groups them
// (LbcGroupLbcs). pool holds 5 x n words. 0 or -1.
int LbcGroupByParams(const int* n, const int* lbcIds, int* typeIds, int* categories, int* targetDims, int* frameIds,
                     int* dynamicFlags, int* groupCount, int* groupSizes, int* groupOf, int* pool);
