// Services around the connector entities: the shell element of a list of
// grids or under a point, the node at a point, and the property regions that
// carry a spot weld's or a fastener's properties (created, changed, read
// back, named uniquely).
#pragma once

#include "db/fa/pp/propvalue.h"

constexpr int CONN_STS_NO_ELEMENT = 13000041;
constexpr int CONN_STS_MISSING_VALUE = 13000121;
constexpr int CONN_STS_MATERIAL_MISSING = 13000120;
constexpr int CONN_STS_FASTENER_MATERIAL = 2017023;
constexpr int CONN_MSG_MATERIAL_MISSING = 28003102;
constexpr int CONN_ELEM_TYPE_SPOT_WELD = 126;
constexpr int CONN_ELEM_TYPE_FASTENER = 127;

// Property words of connector regions.
constexpr int CONN_WORD_MATERIAL = 13;
constexpr int CONN_WORD_REAL1 = 4214;
constexpr int CONN_WORD_INT1 = 4215;
constexpr int CONN_WORD_KIND = 4216;
constexpr int CONN_WORD_REAL2 = 4217;
constexpr int CONN_WORD_REAL3 = 4218;
constexpr int CONN_WORD_FAST_INT1 = 4219;
constexpr int CONN_WORD_FAST_INT2 = 4220;
constexpr int CONN_WORD_FAST_VEC1 = 4221;
constexpr int CONN_WORD_FAST_VEC2 = 4222;
constexpr int CONN_WORD_FAST_REAL8 = 4223;
constexpr int CONN_WORD_FAST_TEXT = 4224;
constexpr int CONN_WORD_FAST_MATERIAL = 4225;

// A fastener's property values in one record.
struct FemConnFastenerRecord {
  char name[33];
  char text[33];
  float vector[3];
  float real;
  int material;
  int integer1;
  int integer2;
  int region;
};

// The triangle or quadrilateral whose first nodes are the grids in order
// (list ended by its first entry <= 0, at most 8): 0 with the element, or
// 13000041 with element 0; 2001073 without work space.
int FemConnUGetElemFromGrids(const int* grids, int* element);
// The element of the grids' patch (list ended by its first entry <= 0, at
// most 32) on which the node (node > 0), the point (three singles) or the
// origin lies; side 0 (A) or 1 (B).
int FemConnUGetElemAtGridPoint(const int* grids, int node, const float* point, int side, int* element);
// The fastener record of a region; the status of the first missing value.
int FemConnUInitConnectorRecord(int regionId, const char* regionName, FemConnFastenerRecord* record);
// The nearest node within the geometry tolerance: 1 with the node, else 0.
int FemConnUGetNodeAtPoint(const double point[3], int* node);

// Kind "Spot Weld" or "Fastener". reals and integers per the region's
// words; the text is the fastener's text value ("None": no material). The
// two trailing counts are not used.
int FemConnUCreateConnector(const char* regionName, const char* kind, const char* materialName, const float* reals,
                            int realCount, const int* integers, const char* text, int* regionId, int unused1,
                            int unused2);
int FemConnUModifyConnector(const char* regionName, const char* kind, const char* materialName, const float* reals,
                            int realCount, const int* integers, const char* text, int* regionId, int unused1,
                            int unused2);
// Reads a connector region back; only the outputs given are read. kind and
// material name: 32 characters; text: 32 characters.
int FemConnUGetConnector(const char* regionName, char* kind, char* materialName, float* reals, int realCount,
                         int* integers, char* text, int* regionId, int unused1, int unused2);
int FemConnUCreateConnectorSimple(const char* regionName, const char* kind, const char* materialName,
                                  const float* reals, int realCount, const int* integers, int* regionId);
int FemConnUModifyConnectorSimple(const char* regionName, const char* kind, const char* materialName,
                                  const float* reals, int realCount, const int* integers, int* regionId);
int FemConnUGetConnectorSimple(const char* regionName, char* kind, char* materialName, float* reals, int realCount,
                               int* integers, int* regionId);

// Replaces the stored value of the record's (region, word) by the record.
int FemConnUReplacePropValue(const DbPhysPropValueRecord* record);
// Copies the stored value of (region, word); 13000121 when it is missing.
int FemConnUCopyPropValue(int regionId, int word, DbPhysPropValueRecord* record);
// "base_id", or "base_id.n" with the first n = 1, 2, ... naming no region.
void FemConnUUniqueName(int id, const char* base, char* name);
