// The coordinate frames that the model uses: those of loads and boundary
// conditions, of nodes (analysis and reference frames) and of element
// property values.
#pragma once

// Adds the id of every frame in use to list `listId` of the list manager,
// once each (ids below 1 are left out). 0, or the status of the LBC walk.
int DbListUsedCoordFrames(int listId);
