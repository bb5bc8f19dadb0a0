// Views (viewing parameters) and the current view of the current viewport.
#pragma once

#include <cstdint>

constexpr int DB_STS_VIEW_NOT_FOUND = 13000013;

struct DbViewXyz {
  float x, y, z;
};
struct DbViewXy {
  float x, y;
};

// A view; `id` is the input of DbGetView.
struct DbViewRecord {
  int32_t id;
  char name[32];
  int32_t clippingFlag;
  int32_t cappingFlag;
  DbViewXyz projRefPoint;
  DbViewXyz refPoint;
  DbViewXyz planeNormal;
  DbViewXyz upVector;
  DbViewXy center;
  float zoom;
  int32_t projectionType;
  DbViewXyz modelScale;
  DbViewXy screenScale;
  float planeDistance;
  float backPlaneDistance;
  float frontPlaneDistance;
  int32_t userFlag;
};

// Fills the record of the view with the record's id.
int DbGetView(DbViewRecord* view);
// Id of the current view of the current viewport: 13000014 without a current
// viewport, 13000013 when it has no current view.
int DbGetCurrentViewId(int* id);
