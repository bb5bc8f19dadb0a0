// The geometry database built-ins: argument checks by the wrapper letters,
// room for what each service writes, one service call and its status.
#include "bindings/sgm/sgmdbblt.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "bindings/common/dbblt.h"
#include "bindings/sgm/sgmbltblob.h"
#include "db/util/dbidlabel.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmenum.h"
#include "sgm/sgmface.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmplanevec.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmwrite.h"
#include "sgm/toolkit/sgmdbgensurf.h"
#include "sm/interface/smmsg.h"

namespace {

// Characters of a CAD model name.
constexpr int kCadNameRoom = 512;
// Slots of the IGES counts.
constexpr int kIgesSlots = 50;

// Clamps a count argument so it can serve as array room: 5 stays 5, while -3 becomes 0.
int countOf(const DbBltArgs& a, int k) { return std::max(a.i(k), 0); }

// Fetches the arguments, runs the call and copies the outputs back; with
// `value` the call's result becomes the built-in's integer value.
template <class Call>
void dbCall(const char* letters, bool value, int argc, SmValue* argv, SmValue* result, Call call) {
  DbBltArgs a;
  // When the arguments do not match the letters, the built-in ends here: the service is not called
  // and result is not written.
  if (!a.fetch(letters, argc, argv)) return;
  int status = 0;
  // The call lambdas ask for their output room while they run, so running out of memory surfaces
  // here. That path leaves before finish, so no outputs are copied back and no value is stored.
  try {
    status = call(a);
  } catch (const std::bad_alloc&) {
    DbBltNoRoom();
    return;
  }
  // Runs whatever the status is, so outputs reach the script even when the service reports a
  // failure.
  a.finish();
  // With value false the status is dropped and result is not written here; the lambdas used that
  // way return a plain 0.
  if (value) DbBltStoreStatus(result, status);
}

}  // namespace

// The letters give one group per argument, and the index passed to the accessors counts those
// groups from 0. Small letters are inputs, capitals are outputs and [] marks an array.
void SmBltSgmDbModifyEntityLabel(int argc, SmValue* argv, SmValue* result) {
  dbCall("i i i", true, argc, argv, result,
         [](DbBltArgs& a) { return SgmDbModifyEntityLabel(a.i(0), a.i(1), a.i(2)); });
}

void SmBltSgmDbGetEdgeVertexIds(int argc, SmValue* argv, SmValue* result) {
  dbCall("i I[]", true, argc, argv, result, [](DbBltArgs& a) {
    // The script passes one array, but the service takes two separate addresses, so room for two
    // integers is requested and each slot is handed over on its own.
    int* ids = a.ia(1, 2);
    return SgmDbGetEdgeVertexIds(a.i(0), &ids[0], &ids[1]);
  });
}

void SmBltSgmDbGetTypeEntityNum(int argc, SmValue* argv, SmValue* result) {
  dbCall("i I", true, argc, argv, result, [](DbBltArgs& a) { return SgmDbGetTypeEntityNum(a.i(0), a.I(1)); });
}

void SmBltSgmDbCountLabeledEntity(int argc, SmValue* argv, SmValue* result) {
  dbCall("i I", true, argc, argv, result, [](DbBltArgs& a) { return SgmDbCountLabeledEntity(a.i(0), a.I(1)); });
}

void SmBltSgmDbGetNumEntityTypes(int argc, SmValue* argv, SmValue* result) {
  dbCall("i i I", true, argc, argv, result,
         [](DbBltArgs& a) { return SgmDbGetNumEntityTypes(a.i(0), a.i(1), a.I(2)); });
}

void SmBltSgmDbGetGenFaceEdgeIds(int argc, SmValue* argv, SmValue* result) {
  dbCall("i i i I[] I[] I[]", true, argc, argv, result, [](DbBltArgs& a) {
    const int n = countOf(a, 2);
    // A zero or negative count answers status 0 without calling the service and without requesting
    // room for the three arrays.
    if (n == 0) return 0;
    return SgmDbGetGFaceEdgeIds(a.i(0), a.i(1), n, a.ia(3, n), a.ia(4, n), a.ia(5, n));
  });
}

void SmBltSgmDbGetGenFaceVertexIds(int argc, SmValue* argv, SmValue* result) {
  dbCall("i i I[]", true, argc, argv, result, [](DbBltArgs& a) {
    // Unlike the face-edge built-in, a count of zero still reaches the service here. A negative
    // one arrives as 0, because the clamped value is both the room and the argument.
    const int n = countOf(a, 1);
    return SgmDbGetGFaceVertexIds(a.i(0), n, a.ia(2, n));
  });
}

void SmBltSgmDbGetGenBodyFaceIds(int argc, SmValue* argv, SmValue* result) {
  dbCall("i i I[] I[] I[] I", false, argc, argv, result, [](DbBltArgs& a) {
    // Only the room is clamped; the service sees the count as the script gave it. For -2 the three
    // arrays get room 0 while the service receives -2.
    const int n = a.i(1), room = std::max(n, 0);
    SgmDbGetGBdyFaceIds(a.i(0), n, a.ia(2, room), a.ia(3, room), a.ia(4, room), a.I(5));
    return 0;
  });
}

void SmBltSgmDbGetNumFacesBody(int argc, SmValue* argv, SmValue* result) {
  dbCall("i I I", false, argc, argv, result, [](DbBltArgs& a) {
    SgmDbGetNumFacesBody(a.i(0), a.I(1), a.I(2));
    return 0;
  });
}

void SmBltSgmDbGetPoint(int argc, SmValue* argv, SmValue* result) {
  dbCall("i R[] I", false, argc, argv, result, [](DbBltArgs& a) {
    // The room is fixed at three reals, independent of any count from the script.
    SgmDbGetPoint(a.i(0), a.ra(1, 3), a.I(2));
    return 0;
  });
}

void SmBltSgmDbGetCompanyOfOrigin(int argc, SmValue* argv, SmValue* result) {
  dbCall("i i I I I", false, argc, argv, result, [](DbBltArgs& a) {
    SgmDbGetCompanyOfOrigin(a.i(0), a.i(1), a.I(2), a.I(3), a.I(4));
    return 0;
  });
}

void SmBltSgmDbGetNumEdgesFace(int argc, SmValue* argv, SmValue* result) {
  dbCall("i I", true, argc, argv, result, [](DbBltArgs& a) { return SgmDbGetNumEdgesFace(a.i(0), a.I(1)); });
}

void SmBltSgmDbGetGenBodyVertexIds(int argc, SmValue* argv, SmValue* result) {
  dbCall("i i I[] I", false, argc, argv, result, [](DbBltArgs& a) {
    // The raw count goes to the service and only the array room is clamped, as for the body's
    // faces.
    const int n = a.i(1);
    SgmDbGetGBdyVertexIds(a.i(0), n, a.ia(2, std::max(n, 0)), a.I(3));
    return 0;
  });
}

void SmBltSgmDbGetNumVerticesSurface(int argc, SmValue* argv, SmValue* result) {
  dbCall("i I I", false, argc, argv, result, [](DbBltArgs& a) {
    SgmDbGetNumVerticesSurface(a.i(0), a.I(1), a.I(2));
    return 0;
  });
}

void SmBltSgmDbGetNumVerticesBody(int argc, SmValue* argv, SmValue* result) {
  dbCall("i I I", false, argc, argv, result, [](DbBltArgs& a) {
    SgmDbGetNumVerticesBody(a.i(0), a.I(1), a.I(2));
    return 0;
  });
}

// With the logical set, argument 3 comes in holding the number of loops
// the edges-per-loop array is given for.
void SmBltSgmDbGetNumLoopsFace(int argc, SmValue* argv, SmValue* result) {
  dbCall("i l I I I[] I", false, argc, argv, result, [](DbBltArgs& a) {
    const int with = a.i(1);
    // Index 2 is read before the call as the room for the per-loop array and then handed to the
    // service as an output. Holding 4, it gives room for 4 integers; holding -1, room for 0.
    // Without the logical, or with an empty array, the service gets a null pointer and no room is
    // requested.
    int* perLoop = with && a.n(4) > 0 ? a.ia(4, std::max(*a.I(2), 0)) : nullptr;
    SgmDbGetNumLoopsFace(a.i(0), with, a.I(2), a.I(3), perLoop, a.I(5));
    return 0;
  });
}

void SmBltSgmDbGetCadBodyName(int argc, SmValue* argv, SmValue* result) {
  dbCall("S", true, argc, argv, result, [](DbBltArgs& a) { return SgmDbGetCadBodyName(a.S(0, kCadNameRoom)); });
}

void SmBltSgmDbCountIgesInGroup(int argc, SmValue* argv, SmValue* result) {
  dbCall("i I[]", true, argc, argv, result, [](DbBltArgs& a) {
    // Zero-initialised, so a slot the service leaves alone reaches the script as 0.
    SgmIgesGroupCounts counts{};
    const int status = SgmDbCountIgesInGroup(a.i(0), &counts);
    // The slots are copied before the status is returned, so the script's array is filled on
    // failure as well.
    std::copy(counts.slot, counts.slot + kIgesSlots, a.ia(1, kIgesSlots));
    return status;
  });
}

void SmBltSgmDbGetIgesInGroup(int argc, SmValue* argv, SmValue* result) {
  dbCall("i i I[] I", true, argc, argv, result, [](DbBltArgs& a) {
    const int form = a.i(1);
    // Maps the form number to the entity type whose labelled count sizes the output. Form 110
    // falls in 101 to 121 and gives 2, form 1001 gives 3, form 20 gives 174, and form 130 matches
    // no case and gives 0.
    const int type = form >= 101 && form <= 121 ? 2 : form >= 1001 && form <= 1050 ? 3 : form == 20 ? 174 : 0;
    int32_t labelled = 0;
    // Skipped for type 0, which leaves labelled at 0. The array then gets the minimum room of 1
    // and the service is still called with the form as given.
    if (type) SgmDbCountLabeledEntity(type, &labelled);
    return SgmDbGetIgesInGroup(a.i(0), form, a.ia(2, std::max<long>(labelled, 1)), a.I(3));
  });
}

void SmBltSgmDbInitGlobalTransform(int argc, SmValue* argv, SmValue* result) {
  dbCall("r[12]", true, argc, argv, result, [](DbBltArgs& a) {
    // The letters fix the array at 12 reals. The service's result is not used, so the built-in's
    // value is 0 whenever the call is made.
    SgmDbInitGlobalTransform(a.ra(0));
    return 0;
  });
}

void SmBltSgmDbExitGlobalTransform(int argc, SmValue* argv, SmValue* result) {
  dbCall("", true, argc, argv, result, [](DbBltArgs&) {
    SgmDbExitGlobalTransform();
    return 0;
  });
}

void SmBltSgmDbInitGeometryTracking(int argc, SmValue* argv, SmValue* result) {
  dbCall("i s", true, argc, argv, result, [](DbBltArgs& a) { return SgmDbInitGeometryTracking(a.i(0), a.s(1)); });
}

void SmBltSgmDbExitGeometryTracking(int argc, SmValue* argv, SmValue* result) {
  dbCall("", true, argc, argv, result, [](DbBltArgs&) { return SgmDbExitGeometryTracking(); });
}

void SmBltSgmDbGetGenSurfaceSize(int argc, SmValue* argv, SmValue* result) {
  dbCall("i I", true, argc, argv, result, [](DbBltArgs& a) { return SgmDbGetGenSurfaceSize(a.i(0), a.I(1)); });
}

void SmBltSgmDbGetGenSurface(int argc, SmValue* argv, SmValue* result) {
  dbCall("i i R[]", true, argc, argv, result, [](DbBltArgs& a) {
    const int size = a.i(1);
    // The surface is made of 32-bit integer words carried in a script real array. The cast lets
    // the service write their bit patterns straight into it; converting them to real values would
    // change the words.
    return SgmDbGetGenSurface(a.i(0), size, reinterpret_cast<int32_t*>(a.ra(2, std::max(size, 0))));
  });
}

// Does not go through dbCall because the blob has to be checked between fetching the arguments and
// calling the service, and a refusal must end with a message and no stored value.
void SmBltSgmDbModifySolid(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("i i i r[] i i[] i[] i[]", argc, argv)) return;
  // The blob's own length word must be at least 2 and no more than the array's element count. An
  // array of 10 elements whose second word says 12 is refused, and so is an array of one element,
  // which cannot hold that word.
  if (!SgmBltBlobWhole(a.ra(3), a.n(3))) {
    // The message carries the length the blob claims, raised to at least 2: a claim of 12 is
    // reported as 12, while the -1 for a too short array becomes 2.
    SmMsgCodeInts(SGM_BLT_SEVERITY_ERROR, DB_BLT_MSG_TOO_FEW, std::max(SgmBltBlobLength(a.ra(3), a.n(3)), 2), 4);
    return;
  }
  int status = 0;
  try {
    // The three arrays share one clamped room, while the service receives the count unclamped.
    const int n = a.i(4), room = std::max(n, 0);
    status = SgmDbModifySolid(a.i(0), a.i(1), a.i(2), reinterpret_cast<const int32_t*>(a.ra(3)), n, a.ia(5, room),
                              a.ia(6, room), a.ia(7, room));
  } catch (const std::bad_alloc&) {
    DbBltNoRoom();
    return;
  }
  // As in dbCall, the outputs are finished before the status becomes the built-in's value, and a
  // failed allocation skips both steps.
  a.finish();
  DbBltStoreStatus(result, status);
}

void SmBltSgmDbIsSolidOpen(int argc, SmValue* argv, SmValue* result) {
  dbCall("i I", true, argc, argv, result, [](DbBltArgs& a) { return SgmDbIsSolidOpen(a.i(0), a.I(1)); });
}

// Ties each script name to its handler. A new built-in needs a row here as well as its function,
// otherwise scripts cannot reach it through this table.
void SgmDbBltRegisterRows() {
  static const DbBltRow rows[] = {
      {"sgm_db_modify_entity_label", SmBltSgmDbModifyEntityLabel},
      {"sgm_db_get_edge_vertex_ids", SmBltSgmDbGetEdgeVertexIds},
      {"sgm_db_get_type_entity_num", SmBltSgmDbGetTypeEntityNum},
      {"sgm_db_count_labeled_entity", SmBltSgmDbCountLabeledEntity},
      {"sgm_db_get_num_entity_types", SmBltSgmDbGetNumEntityTypes},
      {"sgm_db_get_gen_face_edge_ids", SmBltSgmDbGetGenFaceEdgeIds},
      {"sgm_db_get_gen_face_vertex_ids", SmBltSgmDbGetGenFaceVertexIds},
      {"sgm_db_get_gen_body_face_ids", SmBltSgmDbGetGenBodyFaceIds},
      {"sgm_db_get_num_faces_body", SmBltSgmDbGetNumFacesBody},
      {"sgm_db_get_point", SmBltSgmDbGetPoint},
      {"sgm_db_get_company_of_origin", SmBltSgmDbGetCompanyOfOrigin},
      {"sgm_db_get_num_edges_face", SmBltSgmDbGetNumEdgesFace},
      {"sgm_db_get_gen_body_vertex_ids", SmBltSgmDbGetGenBodyVertexIds},
      {"sgm_db_get_num_vertices_surface", SmBltSgmDbGetNumVerticesSurface},
      {"sgm_db_get_num_vertices_body", SmBltSgmDbGetNumVerticesBody},
      {"sgm_db_get_num_loops_face", SmBltSgmDbGetNumLoopsFace},
      {"sgm_db_get_cad_body_name", SmBltSgmDbGetCadBodyName},
      {"sgm_db_count_iges_in_group", SmBltSgmDbCountIgesInGroup},
      {"sgm_db_get_iges_in_group", SmBltSgmDbGetIgesInGroup},
      {"sgm_db_init_global_transform", SmBltSgmDbInitGlobalTransform},
      {"sgm_db_exit_global_transform", SmBltSgmDbExitGlobalTransform},
      {"sgm_db_init_geometry_tracking", SmBltSgmDbInitGeometryTracking},
      {"sgm_db_exit_geometry_tracking", SmBltSgmDbExitGeometryTracking},
      {"sgm_db_get_gen_surface_size", SmBltSgmDbGetGenSurfaceSize},
      {"sgm_db_get_gen_surface", SmBltSgmDbGetGenSurface},
      {"sgm_db_modify_solid", SmBltSgmDbModifySolid},
      {"sgm_db_is_solid_open", SmBltSgmDbIsSolidOpen},
  };
  // The row count comes from the table's size, so adding or removing rows needs no change here.
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

// Hands over the function instead of calling it, which leaves the moment of registration to
// SmBltAddRegistrar.
void SgmDbBltRegister() { SmBltAddRegistrar(SgmDbBltRegisterRows); }
