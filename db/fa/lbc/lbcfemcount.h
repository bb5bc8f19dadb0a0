// Number of evaluated FE data rows of an LBC on one entity.
#pragma once

// Rows under the LBC's FE regions whose entity id is `entityId` (any kind and
// sub-entity); *count 0 first. 0 (also for an LBC without FE regions), or the
// status of the region walk's start.
int DbCountLbcFemDataForEntity(int lbcId, int entityId, int* count);
