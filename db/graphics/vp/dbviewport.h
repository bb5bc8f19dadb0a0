// Viewports of the graphics state: the current viewport, viewport ids and
// names, and the walk over the groups posted in a viewport.
#pragma once

#include "db/graphics/vp/dbidlist.h"

constexpr int DB_STS_VIEWPORT_NOT_FOUND = 13000014;

// Id of the current viewport; 0 when there is none.
int DbGetCurrentViewportId(int* id);
// Every viewport id in table order, in a list the caller frees with DbIdFree.
int DbGetViewportIds(DbIdList* list);
int DbGetViewportId(const char* name, int* id);
// Name of the viewport into a 32-character buffer.
int DbGetViewportName(int id, char* name);
// Starts the walk over the viewport's posted groups; returns 0.
int DbGetAllPostedGroupIds(int viewportId);
// Next posted group: 0, 13000117 at the end, 13000085 without a walk.
int DbGetNextPostedGroupId(int* id);
