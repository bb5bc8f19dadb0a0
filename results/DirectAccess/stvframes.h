// Coordinate frames of an attached solver database: the frames of CSTM as
// the database stores them, or the frames GEOM1 defines through three grids
// or three points in another frame, resolved to the basic frame pass by
// pass; and the frame table made of them.
#pragma once

#include <vector>

struct DraStvCstmFrame {
  int id;
  int type;
  double origin[3];
  double matrix[9];
};

struct DraStvGridFrame {
  int id;
  int type;
  int resolved;
  int grids[3];               // origin, third axis, first-third plane
  double transformation[12];  // origin, then the matrix row by row
};

struct DraStvPointFrame {
  int id;
  int type;
  int referenceFrame;
  int resolved;
  double points[9];  // A, B, C in the reference frame
  double transformation[12];
};

struct DraStvFrameGrid {
  int id;
  int analysisFrame;
  int referenceFrame;
  int inBasic;
  double local[3];
  double basic[3];
};

struct DraStvGeomFrames {
  std::vector<DraStvGridFrame> gridDefined;
  std::vector<DraStvPointFrame> pointDefined;
  std::vector<DraStvFrameGrid> grids;
};

struct DraStvFrameTable {
  int count = 0;
  std::vector<int> ids;
  std::vector<int> types;
  std::vector<float> origins;   // three per frame
  std::vector<float> matrices;  // nine per frame
};

// Always 0.
int DraStvReadCoordFrames();
int DraStvReadCstm();
// 0, 2, 6 when GEOM1 is absent, or a datablock status.
int DraStvReadGeomFrames(DraStvGeomFrames* frames);
void DraStvResolveFrames(DraStvGeomFrames* frames);
int DraStvCoordFrameTable(DraStvFrameTable* table);
void DraStvFreeCoordFrameTable(DraStvFrameTable* table);
void DraStvDumpCoordFrameTable(const DraStvFrameTable* table);
void DraStvFreeGeomFrames(DraStvGeomFrames* frames);
void DraStvFreeCoordFrames();
// The current database's frames (null without a current database).
std::vector<DraStvCstmFrame>* DraStvCurrentCstmFrames();
DraStvGeomFrames* DraStvCurrentFrames();

// Origin A, third axis towards B, first axis in the plane of A, B and C; 1
// (transformation untouched) for degenerate points.
int DraStvFrameFromPoints(const double* a, const double* b, const double* c, double* transformation);
// Local coordinates of a frame type (1 rectangular, 2 cylindrical, 3
// spherical; angles in degrees) taken to the basic frame.
void DraStvLocalToBasic(int type, const double* local, const double* transformation, double* basic);
