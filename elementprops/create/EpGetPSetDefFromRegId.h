// Property sets of property regions: the set that applies to a region under
// the database's default analysis code, whether a property id belongs to a
// region's set (with a cache of the combinations found valid), and an index
// of the property ids of the sets of all regions that hold values.
#pragma once

// The property set id of the region under the default analysis code; 0 when
// none is found or a read fails.
void EpGetPSetDefFromRegId(int regionId, int* propSetId);

// Empties the check cache: 0, or 29001001 when it cannot be created.
int EpPropCheckReset();
// flag 1 when propId belongs to the property set of the region's
// combination (element type, dof set and option codes), else 0. The answers
// found valid are cached until EpPropCheckReset or EpPropCheckFree; a run of
// regions of one combination reads the set once. A failing read's status,
// or 29001001.
int EpPropCheck(int regionId, int propId, int* flag);
void EpPropCheckFree();

// Builds the index of every property id of the set of each region that
// holds at least one value of a property of its set; status.
int EpBuildPropValueIndex();
// found 1 when propId is in the index (built on first use), else 0; the
// build's status.
int EpPropValueIndexFind(int propId, int* found);
void EpFreePropValueIndex();
