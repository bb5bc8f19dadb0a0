// The table of the kernel's entry points. The kernel proper (the sources
// that call Open CASCADE) is a loadable module that exports one table of
// them; the front the rest of the program links fills its table from the
// module on the first call that needs the kernel, and answers the session's
// own calls (start, stop, interface parameters, registrations, marks and
// the last error) itself until then, handing that session to the module
// when it loads it.
#pragma once

#include "platform/solidkernel/solidkernel.h"

// The calls the front answers itself while no module is loaded:
// X(result, name, (parameters), (arguments)).
#define SK_SESSION_ENTRIES(X)                                                                   \
  X(int, PK_ERROR_ask_last, (int* code), (code))                                                \
  X(void, PK_MEMORY_free, (void* array), (array))                                               \
  X(int, PK_MARK_create, (int* mark), (mark))                                                   \
  X(int, PK_MARK_goto, (int mark), (mark))                                                      \
  X(int, PK_MARK_delete, (int mark), (mark))                                                    \
  X(int, PK_DELTA_register_callbacks, (const SkDeltaCallbacks* callbacks), (callbacks))         \
  X(int, SkDeltaCallbacksRegistered, (), ())                                                    \
  X(int, PK_SESSION_register_frustrum, (const SkFrustrum* frustrum), (frustrum))                \
  X(int, SkFrustrumRegistered, (), ())                                                          \
  X(SkFrustrumFn, SkFrustrumSlot, (int i), (i))                                                 \
  X(void, STAMOD, (const int* journal, const char* appText, const int* appTextLen, int* ifail), \
    (journal, appText, appTextLen, ifail))                                                      \
  X(void, STOMOD, (int* ifail), (ifail))                                                        \
  X(void, SEINTP, (const int* param, const int* ivalue, const double* rvalue, int* ifail),      \
    (param, ivalue, rvalue, ifail))                                                             \
  X(int, SkSessionStarted, (), ())                                                              \
  X(int, SkInterfaceParameter, (int param), (param))

// Calls that return a status: SK_ERR_NO_KERNEL when no module can be loaded.
#define SK_STATUS_ENTRIES(X)                                                                                    \
  X(PK_PART_receive, (const char* key, int* nParts, int** parts), (key, nParts, parts))                         \
  X(PK_PART_transmit, (int nParts, const int* parts, const char* key), (nParts, parts, key))                    \
  X(PK_PART_ask_ref_instances, (int part, int* n, int** instances), (part, n, instances))                       \
  X(PK_INSTANCE_ask, (int instance, int* part, double transform[16]), (instance, part, transform))              \
  X(PK_ENTITY_ask_class, (int entity, int* cls), (entity, cls))                                                 \
  X(PK_ENTITY_ask_identifier, (int entity, int* identifier), (entity, identifier))                              \
  X(PK_ENTITY_is_curve, (int entity, int* isCurve), (entity, isCurve))                                          \
  X(PK_ENTITY_is_surf, (int entity, int* isSurf), (entity, isSurf))                                             \
  X(PK_ENTITY_ask_first_attrib, (int entity, int attdef, int* attrib), (entity, attdef, attrib))                \
  X(PK_ENTITY_delete_attribs, (int entity, int attdef, int* nDeleted), (entity, attdef, nDeleted))              \
  X(PK_ATTDEF_create, (const char* name, int nFields, const int* fieldTypes, int* attdef),                      \
    (name, nFields, fieldTypes, attdef))                                                                        \
  X(PK_ATTDEF_find, (const char* name, int* attdef), (name, attdef))                                            \
  X(PK_ATTRIB_create_empty, (int owner, int attdef, int* attrib), (owner, attdef, attrib))                      \
  X(PK_ATTRIB_set_ints, (int attrib, int field, int n, const int* values), (attrib, field, n, values))          \
  X(PK_ATTRIB_set_doubles, (int attrib, int field, int n, const double* values), (attrib, field, n, values))    \
  X(PK_ATTRIB_set_string, (int attrib, int field, const char* value), (attrib, field, value))                   \
  X(PK_ATTRIB_ask_ints, (int attrib, int field, int* n, int** values), (attrib, field, n, values))              \
  X(PK_ATTRIB_ask_doubles, (int attrib, int field, int* n, double** values), (attrib, field, n, values))        \
  X(PK_ATTRIB_ask_string, (int attrib, int field, char** value), (attrib, field, value))                        \
  X(PK_BODY_ask_type, (int body, int* type), (body, type))                                                      \
  X(PK_BODY_ask_faces, (int body, int* n, int** faces), (body, n, faces))                                       \
  X(PK_BODY_ask_vertices, (int body, int* n, int** vertices), (body, n, vertices))                              \
  X(PK_REGION_ask_body, (int region, int* body), (region, body))                                                \
  X(PK_SHELL_ask_body, (int shell, int* body), (shell, body))                                                   \
  X(PK_FACE_ask_body, (int face, int* body), (face, body))                                                      \
  X(PK_FACE_ask_shells, (int face, int shells[2]), (face, shells))                                              \
  X(PK_FACE_ask_loops, (int face, int* n, int** loops), (face, n, loops))                                       \
  X(PK_FACE_ask_edges, (int face, int* n, int** edges), (face, n, edges))                                       \
  X(PK_FACE_ask_vertices, (int face, int* n, int** vertices), (face, n, vertices))                              \
  X(PK_FACE_ask_surf, (int face, int* surf), (face, surf))                                                      \
  X(PK_FACE_ask_oriented_surf, (int face, int* surf, int* orientation), (face, surf, orientation))              \
  X(PK_FACE_find_uvbox, (int face, double uvbox[4]), (face, uvbox))                                             \
  X(PK_LOOP_ask_body, (int loop, int* body), (loop, body))                                                      \
  X(PK_LOOP_ask_face, (int loop, int* face), (loop, face))                                                      \
  X(PK_LOOP_ask_fins, (int loop, int* n, int** fins), (loop, n, fins))                                          \
  X(PK_FIN_ask_body, (int fin, int* body), (fin, body))                                                         \
  X(PK_FIN_ask_loop, (int fin, int* loop), (fin, loop))                                                         \
  X(PK_FIN_is_positive, (int fin, int* positive), (fin, positive))                                              \
  X(PK_FIN_ask_next_of_edge, (int fin, int* next), (fin, next))                                                 \
  X(PK_FIN_ask_geometry, (int fin, int* curve, double interval[2]), (fin, curve, interval))                     \
  X(PK_FIN_find_surf_parameters, (int fin, double t, double uv[2]), (fin, t, uv))                               \
  X(PK_EDGE_ask_body, (int edge, int* body), (edge, body))                                                      \
  X(PK_EDGE_ask_faces, (int edge, int* n, int** faces), (edge, n, faces))                                       \
  X(PK_EDGE_ask_fins, (int edge, int* n, int** fins), (edge, n, fins))                                          \
  X(PK_EDGE_ask_first_fin, (int edge, int* fin), (edge, fin))                                                   \
  X(PK_EDGE_ask_vertices, (int edge, int* n, int vertices[2]), (edge, n, vertices))                             \
  X(PK_VERTEX_ask_body, (int vertex, int* body), (vertex, body))                                                \
  X(PK_VERTEX_ask_point, (int vertex, int* point), (vertex, point))                                             \
  X(PK_VERTEX_ask_oriented_edges, (int vertex, int* n, int** edges, int** orientations),                        \
    (vertex, n, edges, orientations))                                                                           \
  X(PK_POINT_create, (const double xyz[3], int* point), (xyz, point))                                           \
  X(PK_POINT_ask_part, (int point, int* part), (point, part))                                                   \
  X(PK_CURVE_ask_part, (int curve, int* part), (curve, part))                                                   \
  X(PK_SURF_ask_part, (int surf, int* part), (surf, part))                                                      \
  X(PK_CURVE_ask_edges, (int curve, int* n, int** edges), (curve, n, edges))                                    \
  X(PK_CURVE_ask_fin, (int curve, int* fin), (curve, fin))                                                      \
  X(PK_CURVE_ask_interval, (int curve, double interval[2]), (curve, interval))                                  \
  X(PK_CURVE_ask_param, (int curve, const double xyz[3], double* t), (curve, xyz, t))                           \
  X(PK_CURVE_ask_parm_different, (int curve, int* different), (curve, different))                               \
  X(PK_CURVE_convert_parm_to_pk, (int curve, double oldParam, double* param), (curve, oldParam, param))         \
  X(PK_GEOM_is_coincident, (int geom1, int geom2, int* coincident), (geom1, geom2, coincident))                 \
  X(PK_SURF_ask_faces, (int surf, int* n, int** faces), (surf, n, faces))                                       \
  X(PK_SURF_ask_params, (int surf, double ranges[4], int periodic[2]), (surf, ranges, periodic))                \
  X(SkSurfJoints, (int surf, int* nu, double** u, int* nv, double** v), (surf, nu, u, nv, v))                   \
  X(PK_SURF_eval, (int surf, double u, double v, int nu, int nv, double* out), (surf, u, v, nu, nv, out))       \
  X(PK_SURF_eval_with_normal, (int surf, double u, double v, int nu, int nv, double* out, double normal[3]),    \
    (surf, u, v, nu, nv, out, normal))                                                                          \
  X(PK_SURF_parameterise_vector, (int surf, const double xyz[3], double uv[2]), (surf, xyz, uv))                \
  X(PK_SPHERE_ask, (int surf, double centre[3], double axis[3], double* radius), (surf, centre, axis, radius))  \
  X(PK_TOPOL_range_vector, (int topol, const double xyz[3], double* distance, double closest[3]),               \
    (topol, xyz, distance, closest))                                                                            \
  X(PK_TOPOL_eval_mass_props,                                                                                   \
    (int n, const int* topols, double accuracy, double* amount, double* mass, double cog[3], double inertia[9], \
     double* periphery),                                                                                        \
    (n, topols, accuracy, amount, mass, cog, inertia, periphery))                                               \
  X(PK_TOPOL_render_facet,                                                                                      \
    (int n, const int* topols, double chordTol, double angleTol, SkFacetOutput output, void* data),             \
    (n, topols, chordTol, angleTol, output, data))                                                              \
  X(PK_FACE_output_surf_trimmed,                                                                                \
    (int face, const SkTrimOptions* options, int* surf, int* sense, SkTrimData* trim, int** geoms, int** fins,  \
     int** edges),                                                                                              \
    (face, options, surf, sense, trim, geoms, fins, edges))                                                     \
  X(PK_SPCURVE_ask, (int spcurve, int* surf, int* bcurve), (spcurve, surf, bcurve))                             \
  X(PK_BCURVE_ask, (int bcurve, SkBcurveForm* form), (bcurve, form))

// Calls of the older interface: fail code SK_ERR_NO_KERNEL when no module
// can be loaded.
#define SK_FAIL_CODE_ENTRIES(X)                                                                                       \
  X(GETMOD, (const int* keyLength, const char* key, int* partList, int* ifail), (keyLength, key, partList, ifail))    \
  X(ENENTY, (const int* code, const int* entity, const int* nMax, int* items, int* nItems, int* ifail),               \
    (code, entity, nMax, items, nItems, ifail))                                                                       \
  X(CRLIST, (const int* type, int* list, int* ifail), (type, list, ifail))                                            \
  X(PTRLLI, (const int* list, const int* start, const int* count, const double* values, int* ifail),                  \
    (list, start, count, values, ifail))                                                                              \
  X(PTTGLI, (const int* list, const int* start, const int* count, const int* tags, int* ifail),                       \
    (list, start, count, tags, ifail))                                                                                \
  X(GTINLI, (const int* list, const int* start, const int* count, int* values, int* ifail),                           \
    (list, start, count, values, ifail))                                                                              \
  X(GTRLLI, (const int* list, const int* start, const int* count, double* values, int* ifail),                        \
    (list, start, count, values, ifail))                                                                              \
  X(GTTGLI, (const int* list, const int* start, const int* count, int* tags, int* ifail),                             \
    (list, start, count, tags, ifail))                                                                                \
  X(OUTLEN, (const int* entity, double* length, int* ifail), (entity, length, ifail))                                 \
  X(DELIST, (const int* list, int* ifail), (list, ifail))                                                             \
  X(IDCOEN, (const int* entity, const int* cls, int* list, int* ifail), (entity, cls, list, ifail))                   \
  X(IDSOFF, (const int* face, int* surf, int* ifail), (face, surf, ifail))                                            \
  X(ENLOTY, (const int* loop, int* type, int* ifail), (loop, type, ifail))                                            \
  X(OUTPOI, (const int* point, double xyz[3], int* ifail), (point, xyz, ifail))                                       \
  X(ENBXEN, (const int* entity, double box[6], int* ifail), (entity, box, ifail))                                     \
  X(OUGEEF,                                                                                                           \
    (const int* entity, const int* option, int* curve, double interval[2], int* sense, char* closed, int* ifail),     \
    (entity, option, curve, interval, sense, closed, ifail))                                                          \
  X(ENPOPC, (const int* curve, const double* t, const int* nDerivs, double* out, int* ifail),                         \
    (curve, t, nDerivs, out, ifail))                                                                                  \
  X(ENCUPA, (const int* curve, double interval[2], int* kind, int* ifail), (curve, interval, kind, ifail))            \
  X(ENSUPA, (const int* surf, int* uList, int* vList, int* ifail), (surf, uList, vList, ifail))                       \
  X(ENFAPR, (const int* face, int* flag, int* ifail), (face, flag, ifail))                                            \
  X(OUCOCU, (const int* curve, const double interval[2], const double* chordTol, int* list, int* ifail),              \
    (curve, interval, chordTol, list, ifail))                                                                         \
  X(CLPTFA,                                                                                                           \
    (const int* pointList, const int* face, const int* nHints, const int* hintKinds, const int* hintLists,            \
     double closest[3], double uv[2], int* ifail),                                                                    \
    (pointList, face, nHints, hintKinds, hintLists, closest, uv, ifail))                                              \
  X(CLPTEN,                                                                                                           \
    (const double xyz[3], const int* tagList, const int* hint, int* found, double closest[3], double* t, int* ifail), \
    (xyz, tagList, hint, found, closest, t, ifail))                                                                   \
  X(ENPIFA, (const int* face, const int* n, const double* uv, int* tokens, int* ifail), (face, n, uv, tokens, ifail)) \
  X(OUTSFA,                                                                                                           \
    (const int* face, int* surf, int* sense, int* surfClass, double uRange[2], double vRange[2], int* uPeriodic,      \
     int* vPeriodic, int* nLoops, int* ifail),                                                                        \
    (face, surf, sense, surfClass, uRange, vRange, uPeriodic, vPeriodic, nLoops, ifail))                              \
  X(MASSPR, (const int* n, const int* entities, const double* accuracy, int lists[5], int* ifail),                    \
    (n, entities, accuracy, lists, ifail))

// A session the front kept before the module was loaded: the module takes
// it over as its own.
struct SkSessionSeed {
  // Nonzero when the session was started while the front was still answering for it. The start
  // call may have come long before the module is loaded, so the module can learn of it only from
  // here. It is an int, not a bool, like the other flags of this struct and like the result of
  // SkSessionStarted.
  int started = 0;
  // Interface parameters as integers, with valid indexes 0 to 20; whoever fills or reads the array
  // must keep within that range. All of them begin at zero. SEINTP also accepts a double value,
  // but the seed has room for integers only, in line with SkInterfaceParameter, which returns an
  // int.
  int params[21] = {};
  // Carried over because PK_ERROR_ask_last is among the calls the front answers by itself: a
  // caller may make a call before the module is loaded and ask for its error afterwards, and the
  // answer has to survive the change. Zero is the value of a seed in which nothing was recorded.
  int lastError = 0;
  // Travels together with the live marks so that numbering can carry on from the same point after
  // the handover instead of starting again at 1 and meeting numbers the caller already holds.
  // Counting starts at 1, which leaves 0 out of the sequence.
  int nextTag = 1;
  // Length of both arrays below, which run in parallel. With nMarks = 2, marks = {3, 5} and keys =
  // {0, 7}, mark 3 has no delta and mark 5 has the delta with key 7. At zero the two pointers may
  // stay null, as the defaults leave them, so test the count before reading through either.
  int nMarks = 0;
  // Borrowed memory: the seed has no destructor and frees nothing, and copying a seed copies the
  // pointer, not the marks. The array must therefore stay alive and unchanged while the seed is
  // being read, and a reader that wants the marks for longer has to copy them. The order carries
  // meaning, so keep it when filling the array; the last element is the newest mark.
  const int* marks = nullptr;  // the live marks, oldest first; none has an entity
  // Must have an element for each mark, at the same index, even where there is no delta; leaving
  // out the zeros would pair later keys with the wrong marks. It is borrowed on the same terms as
  // marks.
  const int* keys = nullptr;   // the key of each mark's delta, 0 when it has none
  // Held by value, so the seed does not depend on the structure the caller passed to
  // PK_DELTA_register_callbacks still existing. What the callbacks themselves point to is not
  // duplicated by this.
  SkDeltaCallbacks delta;
  // Tells a registered set of callbacks from an empty member, since delta is present in the struct
  // either way. Read delta only when this is nonzero, and set the two together.
  int haveDelta = 0;
  // Also held by value, and handed over because PK_SESSION_register_frustrum may be called while
  // no module is loaded. Without it the module would take over a session that had lost the
  // functions registered for it.
  SkFrustrum frustrum;
  // Plays the same part for frustrum as haveDelta does for delta: zero means that nothing was
  // registered and the member's contents carry no information. The two flags are independent, so a
  // seed may have either one without the other.
  int haveFrustrum = 0;
};

// One function pointer per kernel call, plus the hook that takes over a session. A
// default-constructed table has its size set and null in each pointer, so an entry must be filled
// before it is called through. The members come from the same lists as the rest of the entry
// handling: a call added to a list gets its slot here without an edit to this struct. The hook is
// not in any list, so whoever defines a table has to set it by hand.
struct SkKernelEntries {
  // Keep this member first. It then sits at offset 0 whatever the number of entries, so it can be
  // read from a table of another layout before a pointer is touched. Each entry adds one pointer:
  // with 8-byte pointers, one more call makes the table 8 bytes larger. The size reflects how many
  // entries there are, not their order or parameters, so rebuild the front and the module together
  // after a change to the lists.
  int size = sizeof(SkKernelEntries);  // a module built from other headers has another size
  // Makes the seed the module's session; SK_ERR_NONE.
  int (*adopt)(const SkSessionSeed* seed) = nullptr;
// Takes four arguments because the session list names a result type for each call; the other two
// lists leave it out. The result, parameters and arguments are ignored here, since the type is
// taken from the function's declaration. For example, the PK_MARK_goto row becomes a member named
// PK_MARK_goto whose type is a pointer to that function, initially null.
#define SK_ENTRY_MEMBER_R(result, name, params, args) decltype(&::name) name = nullptr;
// The leading :: is needed because the member has the same name as the function: it makes the
// lookup go to the global declaration and not to the member being declared. Each listed name must
// therefore be declared at global scope before this point, and must not be overloaded, or decltype
// could not settle on one type. The operand of decltype is not evaluated, so these members do not
// by themselves make a program link against the kernel functions.
#define SK_ENTRY_MEMBER(name, params, args) decltype(&::name) name = nullptr;
  // The order of these three expansions, and of the rows inside each list, fixes the offset of
  // each pointer. Moving a call from one list to another therefore changes the layout just as
  // adding one does. The first list needs the four-argument macro and the other two the
  // three-argument one; a row with the wrong number of arguments does not compile. Both helper
  // macros are dropped afterwards so that they do not leak into files including this header.
  SK_SESSION_ENTRIES(SK_ENTRY_MEMBER_R)
  SK_STATUS_ENTRIES(SK_ENTRY_MEMBER)
  SK_FAIL_CODE_ENTRIES(SK_ENTRY_MEMBER)
#undef SK_ENTRY_MEMBER_R
#undef SK_ENTRY_MEMBER
};

// The module's one exported symbol, the table itself.
#define SK_KERNEL_ENTRIES_SYMBOL "krvSolidKernelEntries"
// extern is required here: a const object at namespace scope otherwise has internal linkage in C++
// and would not be visible outside its own source file. C linkage keeps the symbol name as
// written, so it can be looked up with the string in SK_KERNEL_ENTRIES_SYMBOL; rename the two
// together. The symbol is data, not a function, so a lookup gives the address of the table itself.
// The source that defines the table should include this header, so that its const definition takes
// on the linkage declared here.
extern "C" const SkKernelEntries krvSolidKernelEntries;
