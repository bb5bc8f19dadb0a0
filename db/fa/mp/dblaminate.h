// Laminate composites: the laminate row (convention, offset, offset flag) and
// its stack of layers (component material, thickness, orientation, global
// ply id, optional fields), read and written whole.
#pragma once

#include "platform/kdb/kdb.h"

constexpr int DB_STS_LAMINATE_TOO_MANY_LAYERS = 13000093;
constexpr int DB_STS_LAMINATE_NO_LAYERS = 13000086;
constexpr int DB_STS_LAMINATE_LAYER_NOT_FOUND = 13000026;

// ---- readers ---------------------------------------------------------------------
// Workers: up to count layers in layer-id order. Every output may be null.
// Component names go into 32-byte blank-padded fields without terminator;
// global ply ids read back as stored when above 0, else 0. 13000120 without a
// laminate row; 13000093 when the component id array is given and more than
// count layers are stored; 13000086 when no layer was read.
int DbGetCompLamLocalDbl(const KdbRef<Material>& material, int count, int* layers, int* componentIds,
                         char* componentNames, double* thicknesses, double* orientations, int* convention,
                         double* offset, int* offsetFlag, int* globalPlyIds);
// Single precision: reals outside the float range are replaced as
// getFPValueLocal says; the offset is rounded to single precision.
int DbGetCompLamLocal(const KdbRef<Material>& material, int count, int* layers, int* componentIds, char* componentNames,
                      float* thicknesses, float* orientations, int* convention, double* offset, int* offsetFlag,
                      int* globalPlyIds);

// By material id: the name (at most 31 characters, terminated) is written on success.
int DbGetCompLamByIdDbl(int materialId, int count, char* name, int* layers, int* componentIds, double* thicknesses,
                        double* orientations, int* convention, double* offset, int* offsetFlag, int* globalPlyIds);
int DbGetCompLamById(int materialId, int count, char* name, int* layers, int* componentIds, float* thicknesses,
                     float* orientations, int* convention, float* offset, int* offsetFlag, int* globalPlyIds);
int DbGetCompLamIdsById(int materialId, int count, char* name, int* layers, int* componentIds, float* thicknesses,
                        float* orientations, int* convention, float* offset, int* offsetFlag);
// By material name: the material id is written on success.
int DbGetCompLamIdsByName(const char* materialName, int count, int* materialId, int* layers, int* componentIds,
                          float* thicknesses, float* orientations, int* convention, float* offset, int* offsetFlag);
int DbGetCompLamIdsByNameDbl(const char* materialName, int count, int* materialId, int* layers, int* componentIds,
                             double* thicknesses, double* orientations, int* convention, double* offset,
                             int* offsetFlag, int* globalPlyIds);
// Components by name (count 32-byte fields).
int DbGetLaminateByName(const char* materialName, int count, char* componentNames, float* thicknesses,
                        float* orientations, int* convention, float* offset, int* offsetFlag);
int DbGetCompLamByNameDbl(const char* materialName, int count, char* componentNames, double* thicknesses,
                          double* orientations, int* convention, double* offset, int* offsetFlag, int* globalPlyIds);
int DbGetCompLamByName(const char* materialName, int count, char* componentNames, float* thicknesses,
                       float* orientations, int* convention, float* offset, int* offsetFlag, int* globalPlyIds);

// ---- writers --------------------------------------------------------------------------
// Workers: replace the laminate row and every layer of the material. Layer
// ids are 1..count; global ply ids are the caller's when DbGlobalPlyIdsValid
// accepts them, else minus the layer id. Components are found by name (the
// field's first 31 bytes without trailing blanks) when names are given, else
// by id; a component that does not exist leaves its layer out. Any failure
// below 0 undoes the open unit of work.
int DbSetCompLamLocal(const KdbRef<Material>& material, int count, const int* componentIds, const char* componentNames,
                      const float* thicknesses, const float* orientations, int convention, double offset,
                      int offsetFlag, const int* globalPlyIds);
int DbSetCompLamLocalDbl(const KdbRef<Material>& material, int count, const int* componentIds,
                         const char* componentNames, const double* thicknesses, const double* orientations,
                         int convention, double offset, int offsetFlag, const int* globalPlyIds);
// 13000120 for a material that does not exist.
int DbSetCompLamById(int materialId, int count, const int* componentIds, const float* thicknesses,
                     const float* orientations, int convention, double offset, int offsetFlag);
int DbSetCompLamByIdF(int materialId, int count, const int* componentIds, const float* thicknesses,
                      const float* orientations, int convention, float offset, int offsetFlag);
int DbSetCompLamByIdEx(int materialId, int count, const int* componentIds, const float* thicknesses,
                       const float* orientations, int convention, float offset, int offsetFlag,
                       const int* globalPlyIds);
int DbSetCompLamByIdDbl(int materialId, int count, const int* componentIds, const double* thicknesses,
                        const double* orientations, int convention, double offset, int offsetFlag,
                        const int* globalPlyIds);
int DbSetCompLamByName(const char* materialName, int count, const char* componentNames, const float* thicknesses,
                       const float* orientations, int convention, float offset, int offsetFlag);
int DbSetCompLamByNameEx(const char* materialName, int count, const char* componentNames, const float* thicknesses,
                         const float* orientations, int convention, float offset, int offsetFlag,
                         const int* globalPlyIds);
int DbSetCompLamByNameDbl(const char* materialName, int count, const char* componentNames, const double* thicknesses,
                          const double* orientations, int convention, double offset, int offsetFlag,
                          const int* globalPlyIds);

// ---- single layers and counts ----------------------------------------------------------
// Orientation of one layer by layer id or global ply id; 13000120 for a
// missing material, 13000026 for a missing layer.
int DbGetLaminateLayerByIndex(int materialId, int layerId, double* orientation);
int DbGetLaminateLayerByGlobalIndex(int materialId, int globalPlyId, double* orientation);
int DbGetLamLyrOrientByLyrId(int materialId, int layerId, float* orientation);
int DbGetLamLyrOrientByGPlyId(int materialId, int globalPlyId, float* orientation);
// Inserts one layer with its fields (field id <= 0: none). A component that
// does not exist leaves the reference empty. Engine results are returned as
// they are; nothing is reported.
int DbCreateLaminateLayer(int materialId, int componentId, double thickness, int thicknessFieldId, double orientation,
                          int orientationFieldId, int layerId, int globalPlyId);
// Layers of the material (0 for a missing one).
int DbFCountLaminateLayers(int materialId, int* count);
// 1 when count > 0, the array is given, every id is at least 1 and none repeats.
int DbGlobalPlyIdsValid(int count, const int* globalPlyIds);

// Substitute of a stored double outside the single-precision range (code -99
// overflow, -999 underflow), after a warning on standard output that names
// the label, the layer index (when not 0) and the layer's material.
float getFPValueLocal(int code, int index, const char* label, double value, const KdbRef<LaminateLayer1>* layer);
// The float-range check of an offset; always 0.
int getFPOffsetLocal(double value, float* result);
