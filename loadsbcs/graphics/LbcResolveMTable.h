// Resolution of one group's marker table from the markers that the
// builders of each load/BC make (on its geometry, by FEM evaluation, or from
// its stored FEM data), for plain loads/BCs and for loads/BCs shown per
// degree of freedom.
#pragma once

#include <vector>

#include "loadsbcs/graphics/LbcResolveMarkers.h"

class MarkerPagedArray;

// Runs LbcCreateGeoMTable and appends its markers to the buffer *markers of
// *count markers (a block of the marker allocator, or null). 0, -1 when
// memory fails (reported), or the builder's status.
int LbcAppendGeoMarkers(int lbcId, float scale, int regionSelector, int* count, MarkerRecord** markers);

// The working markers of load/BC i of the group from the builders its
// application regions call for; tie markers between a geometric and a FEM
// region are paired when pairTies is set. *markers: a new block of the
// marker allocator (null with none), freed by the caller. 0 or a status.
int LbcBuildGroupLbcMarkers(const LbcGroupResolveInput& input, int i, int needNormals, bool pairTies, int* count,
                            MarkerRecord** markers);

// The markers of the group's loads/BCs merged, given verdicts and stored in
// the paged array from start (*stored of them); factor fields alongside for
// load-case type 2. 0 or -1.
int lbcResolveMTable(const LbcGroupResolveInput& input, int start, int* stored, std::vector<int>* factorFields,
                     MarkerPagedArray& array);
// The same per degree of freedom, with the displacement attributes.
int lbcResolveDispMTable(const LbcGroupResolveInput& input, int start, int* stored, std::vector<int>* factorFields,
                         MarkerPagedArray& array);
