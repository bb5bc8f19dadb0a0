// Label conflicts and the duplicate-geometry policy of the geometry
// writers. Both may ask the user (message form, type 3333: 3 accept for
// all, 5 refuse for all, 2 and 4 refuse this one, anything else accept) and
// remember the "for all" answers in two flags the caller owns for a batch.
#pragma once

constexpr int SGM_STS_LABEL_OVERWRITE = 1000035;
constexpr int SGM_STS_LABEL_REFUSED = 1000064;
constexpr int SGM_STS_BAD_ENTITY_KIND = 1000054;
constexpr int SGM_MSG_DUPLICATE_GEOMETRY = 1000034;
constexpr int SGM_MSG_HARD_GEOMETRY_LABEL = 38000944;

// Entity kinds 1 point, 2 curve, 3 surface, 4 solid, 174 plane, 175 vector.
// 0 the label is free; 1000035 it is taken and may be overwritten; 1000064
// do not write (hard geometry, a refusing answer, or refuse-all set);
// 1000054 another kind.
int SgmDbEntityExistsOk(int kind, int label, int* acceptAll, int* refuseAll);
// kind may be negative for the old cubic forms. 1 store the new entity as a
// duplicate of the existing one with this label, 0 keep the existing one.
// A hidden existing entity (negative label) always gives 1. Without a batch
// answer the environment preference "create_dup_geometry" (1 create, 2
// refuse, for the batch) decides before the question.
int SgmDbDuplicateGeometry(int kind, int label, int* createAll, int* refuseAll);
