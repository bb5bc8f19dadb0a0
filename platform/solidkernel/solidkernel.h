// The solid-modelling kernel as the geometry layers call it: a session of
// parts (bodies), each entity named by an integer tag, with marks, attributes,
// transmit files, topology, geometry evaluation and an older interface of
// lists and enquiries.
//
// Conventions:
// - Every call returns 0 or one of the SK_ERR_ codes below (the older
//   interface's routines return nothing and set their fail code instead).
// - Tags are positive integers, unique for the life of a session; 0 is the
//   null tag. Entities of a part keep their tags until the part goes away
//   (a roll-back past its receipt, or the end of the session).
// - Arrays handed out through `T**` results are allocated by the kernel and
//   released by the caller with PK_MEMORY_free. A null `T**` asks for the
//   count alone.
// - The session must be started (STAMOD) before any call but STAMOD,
//   PK_MEMORY_free and the registrations of delta callbacks and of the
//   frustrum; otherwise SK_ERR_NOT_STARTED.
#pragma once

// ---- Error codes ------------------------------------------------------------
enum : int {
  SK_ERR_NONE = 0,
  SK_ERR_NOT_STARTED = 9001,     // the session is not started
  SK_ERR_STARTED = 9002,         // STAMOD while the session runs
  SK_ERR_BAD_TAG = 9003,         // no live entity has the tag
  SK_ERR_WRONG_CLASS = 9004,     // the entity is not of the class the call takes
  SK_ERR_BAD_ARGUMENT = 9005,    // a null output, a negative count, a field out of range
  SK_ERR_FILE_NOT_FOUND = 9006,  // transmit file missing or unreadable
  SK_ERR_FILE_CORRUPT = 9007,    // transmit file truncated or not a part
  SK_ERR_FILE_WRITE = 9008,      // transmit file could not be written
  SK_ERR_BAD_MARK = 9009,        // no mark has the tag
  SK_ERR_ATTDEF_EXISTS = 9010,   // an attribute definition of the name exists
  SK_ERR_FIELD_TYPE = 9011,      // the attribute field holds another type
  SK_ERR_EVAL_FAILED = 9012,     // evaluation, projection or meshing failed
  SK_ERR_NO_GEOMETRY = 9013,     // the entity has no geometry of that kind
  SK_ERR_DELTA = 9014,           // a mark's delta could not be written, read back or deleted
  SK_ERR_BAD_PARAMETER = 9015,   // a curve parameter outside the curve's interval
  SK_ERR_DERIVATIVES = 9016,     // the curve has no derivatives of the order asked at the parameter
  SK_ERR_NO_KERNEL = 9017,       // the kernel's module could not be loaded
  SK_ERR_NOT_CONVERGED = 9018,   // an integration did not settle within its work bound
};

// ---- Entity classes (PK_ENTITY_ask_class; generic classes also ENENTY) ------
enum : int {
  SK_CLASS_POINT = 2001,
  SK_CLASS_CURVE = 2002,  // generic curve
  SK_CLASS_SURF = 2003,   // generic surface
  SK_CLASS_LINE = 3001,
  SK_CLASS_CIRCLE = 3002,
  SK_CLASS_ELLIPSE = 3003,
  SK_CLASS_BCURVE = 3004,
  SK_CLASS_SPCURVE = 3005,  // a curve in a surface's parameter space
  SK_CLASS_OTHER_CURVE = 3010,
  SK_CLASS_PLANE = 4001,
  SK_CLASS_CYL = 4002,
  SK_CLASS_CONE = 4003,
  SK_CLASS_SPHERE = 4004,
  SK_CLASS_TORUS = 4005,
  SK_CLASS_BSURF = 4006,
  SK_CLASS_OFFSET = 4007,
  SK_CLASS_SWEPT = 4008,
  SK_CLASS_SPUN = 4009,
  SK_CLASS_OTHER_SURF = 4010,
  SK_CLASS_VERTEX = 5001,
  SK_CLASS_EDGE = 5002,
  SK_CLASS_LOOP = 5003,
  SK_CLASS_FACE = 5004,
  SK_CLASS_SHELL = 5005,
  SK_CLASS_BODY = 5006,
  SK_CLASS_PART = 5008,  // class IDCOEN finds a body's part under; the part is its body
  SK_CLASS_FIN = 5010,
  SK_CLASS_REGION = 5011,
  SK_CLASS_ATTDEF = 6001,
  SK_CLASS_ATTRIB = 6002,
  SK_CLASS_LIST = 7001,
  SK_CLASS_MARK = 7002,
};

// Body types (PK_BODY_ask_type).
enum : int {
  SK_BODY_EMPTY = 5601,
  SK_BODY_WIRE = 5603,
  SK_BODY_SHEET = 5604,
  SK_BODY_SOLID = 5605,
  SK_BODY_GENERAL = 5606
};
// Loop types (ENLOTY).
enum : int { SK_LOOP_OUTER = 5402, SK_LOOP_INNER = 5403, SK_LOOP_SEAM = 5404 };
// Attribute field types (PK_ATTDEF_create).
enum : int { SK_FIELD_INT = 1, SK_FIELD_DOUBLE = 2, SK_FIELD_STRING = 3 };
// Point-in-face tokens (ENPIFA).
enum : int { SK_PIF_INSIDE = 5701, SK_PIF_OUTSIDE = 5702, SK_PIF_ON_BOUNDARY = 5703 };
// Parameter properties of a curve or a surface direction (ENCUPA, ENSUPA).
enum : int {
  SK_PARAM_PERIODIC = 13701,
  SK_PARAM_BOUNDED = 13702,
  SK_PARAM_CLOSED = 13736,
  SK_PARAM_DEGENERATE_LOW = 13740,
  SK_PARAM_DEGENERATE_HIGH = 13746
};
// List types of the older interface (CRLIST).
enum : int { SK_LIST_INT = 10001, SK_LIST_REAL = 10002, SK_LIST_TAG = 10003 };

// ---- Session, errors, memory, marks -------------------------------------------
// The code of the last failing call, cleared by asking.
int PK_ERROR_ask_last(int* code);
void PK_MEMORY_free(void* array);
// A mark records the parts, tags and attributes of the session.
int PK_MARK_create(int* mark);
// Brings back the session as it was when the mark was made; the mark stays,
// marks made after it are gone.
int PK_MARK_goto(int mark);
int PK_MARK_delete(int mark);

// ---- Delta callbacks and frustrum ----------------------------------------------
// The store of mark deltas the application keeps. Each mark's delta (the
// mark, the next tag and the live tags when it was made) is written through
// open for writing, write and close when the mark is made, read back
// through open for reading, read and close when the session goes back to
// it (a delta that does not read back as written fails the roll-back with
// SK_ERR_DELTA), and deleted when the mark goes (deleted, passed by a roll-
// back, or the session stopped). Every callback returns 0 or an error code.
struct SkDeltaCallbacks {
  int (*openForWrite)(int mark, int* key) = nullptr;
  int (*openForRead)(int key) = nullptr;
  int (*close)(int key) = nullptr;
  int (*write)(int key, int nBytes, const char* bytes) = nullptr;
  int (*read)(int key, int nBytes, char* bytes) = nullptr;  // null bytes: skip
  int (*remove)(int key) = nullptr;
};
// All six or none (null callbacks: marks keep no deltas); registered before
// or during a session, forgotten when it stops.
int PK_DELTA_register_callbacks(const SkDeltaCallbacks* callbacks);
// 1 while delta callbacks are registered.
int SkDeltaCallbacksRegistered();

// The application's frustrum: 27 function slots. The kernel calls slot 1
// (start) from STAMOD and slot 3 (stop) from STOMOD, each as a
// void (*)(int* ifail): a start that fails fails STAMOD with its code. The
// kernel keeps files and memory itself; the other slots are recorded.
using SkFrustrumFn = void (*)();
struct SkFrustrum {
  SkFrustrumFn slots[27] = {};
};
using SkFrustrumSessionFn = void (*)(int* ifail);
enum : int { SK_FRU_START = 0, SK_FRU_ABORT = 1, SK_FRU_STOP = 2 };  // indices into slots
// Registered before the session starts, forgotten when it stops.
int PK_SESSION_register_frustrum(const SkFrustrum* frustrum);
// 1 while a frustrum is registered; its slot i (0-based) into fn.
int SkFrustrumRegistered();
SkFrustrumFn SkFrustrumSlot(int i);

// ---- Parts and transmit files --------------------------------------------------
// A transmit file is "<key>.xmt_txt" (the key as given when it ends so): the
// body in B-rep text, then its attributes. A key starting ".\" names the file
// in the current directory.
int PK_PART_receive(const char* key, int* nParts, int** parts);
int PK_PART_transmit(int nParts, const int* parts, const char* key);
// Parts referring to the part as instances; bodies have none.
int PK_PART_ask_ref_instances(int part, int* n, int** instances);
int PK_INSTANCE_ask(int instance, int* part, double transform[16]);

// ---- Entities -----------------------------------------------------------------
int PK_ENTITY_ask_class(int entity, int* cls);
int PK_ENTITY_ask_identifier(int entity, int* identifier);
int PK_ENTITY_is_curve(int entity, int* isCurve);
int PK_ENTITY_is_surf(int entity, int* isSurf);
// The first attribute of the definition on the entity, 0 when none.
int PK_ENTITY_ask_first_attrib(int entity, int attdef, int* attrib);
// Deletes the entity's attributes of the definition (every one with attdef 0).
int PK_ENTITY_delete_attribs(int entity, int attdef, int* nDeleted);

// ---- Attribute definitions and attributes ----------------------------------------
int PK_ATTDEF_create(const char* name, int nFields, const int* fieldTypes, int* attdef);
// 0 in attdef when no definition has the name.
int PK_ATTDEF_find(const char* name, int* attdef);
int PK_ATTRIB_create_empty(int owner, int attdef, int* attrib);
int PK_ATTRIB_set_ints(int attrib, int field, int n, const int* values);
int PK_ATTRIB_set_doubles(int attrib, int field, int n, const double* values);
int PK_ATTRIB_set_string(int attrib, int field, const char* value);
int PK_ATTRIB_ask_ints(int attrib, int field, int* n, int** values);
int PK_ATTRIB_ask_doubles(int attrib, int field, int* n, double** values);
// The string with its terminating zero, freed with PK_MEMORY_free.
int PK_ATTRIB_ask_string(int attrib, int field, char** value);

// ---- Topology -------------------------------------------------------------------
int PK_BODY_ask_type(int body, int* type);
int PK_BODY_ask_faces(int body, int* n, int** faces);
int PK_BODY_ask_vertices(int body, int* n, int** vertices);
int PK_REGION_ask_body(int region, int* body);
int PK_SHELL_ask_body(int shell, int* body);
int PK_FACE_ask_body(int face, int* body);
// The shells on the front and the back of the face (0 when none).
int PK_FACE_ask_shells(int face, int shells[2]);
// The outer loop first.
int PK_FACE_ask_loops(int face, int* n, int** loops);
int PK_FACE_ask_edges(int face, int* n, int** edges);
int PK_FACE_ask_vertices(int face, int* n, int** vertices);
int PK_FACE_ask_surf(int face, int* surf);
// orientation 1 when the face's outward normal is the surface's normal, else 0.
int PK_FACE_ask_oriented_surf(int face, int* surf, int* orientation);
// The parameter box of the face on its surface: u low, v low, u high, v high.
int PK_FACE_find_uvbox(int face, double uvbox[4]);
int PK_LOOP_ask_body(int loop, int* body);
int PK_LOOP_ask_face(int loop, int* face);
// The fins in order round the loop: the face's outward normal sees outer
// loops anticlockwise and inner loops clockwise.
int PK_LOOP_ask_fins(int loop, int* n, int** fins);
int PK_FIN_ask_body(int fin, int* body);
int PK_FIN_ask_loop(int fin, int* loop);
// 1 when the fin runs along its edge's direction.
int PK_FIN_is_positive(int fin, int* positive);
// The next fin of the same edge, round the edge; the fin itself when alone.
int PK_FIN_ask_next_of_edge(int fin, int* next);
// The curve of the fin's edge and the fin's parameter interval on it.
int PK_FIN_ask_geometry(int fin, int* curve, double interval[2]);
// The (u, v) of the fin's face surface at parameter t of the fin's curve.
int PK_FIN_find_surf_parameters(int fin, double t, double uv[2]);
int PK_EDGE_ask_body(int edge, int* body);
int PK_EDGE_ask_faces(int edge, int* n, int** faces);
int PK_EDGE_ask_fins(int edge, int* n, int** fins);
int PK_EDGE_ask_first_fin(int edge, int* fin);
// Start and end vertex into the caller's array; n is 0 to 2 (a closed edge
// has its one vertex twice).
int PK_EDGE_ask_vertices(int edge, int* n, int vertices[2]);
int PK_VERTEX_ask_body(int vertex, int* body);
int PK_VERTEX_ask_point(int vertex, int* point);
// Edges at the vertex; orientation 1 when the edge starts there.
int PK_VERTEX_ask_oriented_edges(int vertex, int* n, int** edges, int** orientations);

// ---- Geometry -----------------------------------------------------------------
int PK_POINT_create(const double xyz[3], int* point);
// The part of a point, curve or surface: its body, 0 for free geometry.
int PK_POINT_ask_part(int point, int* part);
int PK_CURVE_ask_part(int curve, int* part);
int PK_SURF_ask_part(int surf, int* part);
int PK_CURVE_ask_edges(int curve, int* n, int** edges);
// The fin whose edge the curve belongs to (the edge's first fin).
int PK_CURVE_ask_fin(int curve, int* fin);
int PK_CURVE_ask_interval(int curve, double interval[2]);
// The parameter of the point of the curve nearest to xyz.
int PK_CURVE_ask_param(int curve, const double xyz[3], double* t);
// Whether the older interface's parameter of the curve differs from this
// interface's; both use the curve's own parameter here, so 0.
int PK_CURVE_ask_parm_different(int curve, int* different);
// The parameter of this interface for one of the older interface's.
int PK_CURVE_convert_parm_to_pk(int curve, double oldParam, double* param);
// 1 when two points lie within 1e-8 of each other, or when two curves or
// surfaces are the same entity.
int PK_GEOM_is_coincident(int geom1, int geom2, int* coincident);
int PK_SURF_ask_faces(int surf, int* n, int** faces);
// Periodicity tokens of a surface parameter.
constexpr int SK_PERIODICITY_NONE = 18020;
constexpr int SK_PERIODICITY_PERIODIC = 18021;
// Ranges u low, u high, v low, v high; the periodicity token of each direction.
int PK_SURF_ask_params(int surf, double ranges[4], int periodic[2]);
// The parameters inside the surface's range where it is not infinitely
// smooth, u then v, each list increasing: every distinct inner knot of a
// B-spline, those of the curve a swept or revolved surface is made of, the
// joints of an offset's or a trimmed surface's base. The arrays are the
// caller's, freed with PK_MEMORY_free (null when empty).
int SkSurfJoints(int surf, int* nu, double** u, int* nv, double** v);
// Position and derivatives: out[3 * (j * (nu + 1) + i) + c] is component c of
// d^(i+j) S / du^i dv^j, i <= nu, j <= nv (each at most 3).
int PK_SURF_eval(int surf, double u, double v, int nu, int nv, double* out);
// As PK_SURF_eval, and the unit normal of the surface.
int PK_SURF_eval_with_normal(int surf, double u, double v, int nu, int nv, double* out, double normal[3]);
// The (u, v) of the point of the surface nearest to xyz.
int PK_SURF_parameterise_vector(int surf, const double xyz[3], double uv[2]);
int PK_SPHERE_ask(int surf, double centre[3], double axis[3], double* radius);
// The point of the face, edge, vertex or body nearest to xyz and its distance.
int PK_TOPOL_range_vector(int topol, const double xyz[3], double* distance, double closest[3]);
// Mass properties of edges (length), faces (area) or bodies (volume), one
// class a call: amount is the measure, mass weights a body's by its density
// (field 0 of its attribute of the definition named SK_DENSITY_ATTDEF when
// above 0, else 1; edges and faces at unit density); null outputs are not
// computed. inertia about the centre of gravity, row major. Faces are held
// to a relative 1e-8 whatever the accuracy (SK_ERR_NOT_CONVERGED for a face
// whose integration does not settle within its bound of work); edges and
// bodies take the library's rules, bodies at the accuracy when it is above
// 0.
constexpr const char* SK_DENSITY_ATTDEF = "SDL/TYSA_DENSITY";
int PK_TOPOL_eval_mass_props(int n, const int* topols, double accuracy, double* amount, double* mass, double cog[3],
                             double inertia[9], double* periphery);
// Facets of faces within chord and angle tolerances: each triangle goes to
// the callback with its three positions and unit normals (9 doubles each).
using SkFacetOutput = int (*)(void* data, int face, const double positions[9], const double normals[9]);
int PK_TOPOL_render_facet(int n, const int* topols, double chordTol, double angleTol, SkFacetOutput output, void* data);

// ---- Trimmed-surface output ------------------------------------------------------
// Tokens of the trimmed-surface options.
enum : int {
  SK_TRIM_SURF_OWN = 18370,      // the face's own surface carries the trimming
  SK_TRIM_CURVE_BCURVE = 13908,  // trimming curves as parameter-space B-curves
  SK_TRIM_GEOM_EDGE = 13910      // model-space geometry as the edges' own curves
};
struct SkTrimOptions {
  int version = 1;
  int surfaceForm = SK_TRIM_SURF_OWN;
  int wantGeoms = 0;   // 1: geoms holds the model-space curve of each SP-curve's edge
  int wantTopols = 0;  // 1: fins and edges hold the fin and edge of each SP-curve
  // Largest distance of an approximated parameter-space curve from the
  // fin's own (curves without an exact B-curve form, and curves of a degree
  // above 3, which come as cubics).
  double curveTolerance = 1e-5;
  int spcurvesWanted = 1;  // the trimming as SP-curves; must be 1
  int curveForm = SK_TRIM_CURVE_BCURVE;
  double geomTolerance = 2.5e-5;  // must be positive; edges' curves are exact
  int geomForm = SK_TRIM_GEOM_EDGE;
  int flags[2] = {0, 0};  // must be 0
};
// The trimming of a face: one SP-curve a fin, loop by loop (outer loop
// first) and fin by fin round each loop, each running as its fin does, its
// B-curve of degree at most 3 with a cubic's inner knots at least double.
// loops[i] is the 0-based loop of SP-curve i; sets[i] the connected loop set
// (an outer loop with the holes inside it); intervals 2 doubles a curve.
struct SkTrimData {
  int nSpcurves = 0;
  int* spcurves = nullptr;
  double* intervals = nullptr;
  int* loops = nullptr;
  int* sets = nullptr;
};
// The face's surface, sense 1 when the face's normal is the surface's, and
// its trimming. Every array is the caller's, freed with PK_MEMORY_free
// (geoms, fins and edges stay null unless asked for).
int PK_FACE_output_surf_trimmed(int face, const SkTrimOptions* options, int* surf, int* sense, SkTrimData* trim,
                                int** geoms, int** fins, int** edges);
// The surface of an SP-curve and its parameter-space B-curve.
int PK_SPCURVE_ask(int spcurve, int* surf, int* bcurve);
// Standard form of a B-curve, model-space or parameter-space. A rational
// curve's vertices hold each coordinate times the weight, then the weight
// (dimension 4 in model space, 3 in parameter space; else 3 and 2). A
// periodic curve is given clamped over one period with periodic 1.
struct SkBcurveForm {
  int degree = 0;
  int nVertices = 0;
  int vertexDim = 0;
  int rational = 0;
  double* vertices = nullptr;  // nVertices * vertexDim
  int nKnots = 0;              // distinct knots
  double* knots = nullptr;
  int* multiplicities = nullptr;
  int periodic = 0;
  int closed = 0;
};
// The arrays of the form are the caller's, freed with PK_MEMORY_free.
int PK_BCURVE_ask(int bcurve, SkBcurveForm* form);

// ---- The older interface ----------------------------------------------------------
// Fail code 0 on success, else one of the SK_ERR_ codes.
void STAMOD(const int* journal, const char* appText, const int* appTextLen, int* ifail);
void STOMOD(int* ifail);
// Interface parameters 1 to 20; their values are kept and read by SEINTP's
// callers only.
void SEINTP(const int* param, const int* ivalue, const double* rvalue, int* ifail);
// 1 while the session runs.
int SkSessionStarted();
// The last value SEINTP gave an interface parameter (0 unset or out of range).
int SkInterfaceParameter(int param);
// Receives the parts of the transmit file of the key into a list of parts.
void GETMOD(const int* keyLength, const char* key, int* partList, int* ifail);
// Enquiry about an entity: items[0] 1001 geometry, 1002 topology, 1003 other;
// items[1] its generic class; items[2] its own class; codes 5 and 9 alike.
void ENENTY(const int* code, const int* entity, const int* nMax, int* items, int* nItems, int* ifail);
// Lists: create, put, get, length (OUTLEN on a list), delete.
void CRLIST(const int* type, int* list, int* ifail);
void PTRLLI(const int* list, const int* start, const int* count, const double* values, int* ifail);
void PTTGLI(const int* list, const int* start, const int* count, const int* tags, int* ifail);
void GTINLI(const int* list, const int* start, const int* count, int* values, int* ifail);
void GTRLLI(const int* list, const int* start, const int* count, double* values, int* ifail);
void GTTGLI(const int* list, const int* start, const int* count, int* tags, int* ifail);
// The length of a list, or of an edge or curve (its arc length).
void OUTLEN(const int* entity, double* length, int* ifail);
void DELIST(const int* list, int* ifail);
// The entities of the class connected to the entity, as a tag list. A
// body's regions: the void outside first, then one a solid.
void IDCOEN(const int* entity, const int* cls, int* list, int* ifail);
// The surface of a face.
void IDSOFF(const int* face, int* surf, int* ifail);
void ENLOTY(const int* loop, int* type, int* ifail);
// The position of a point entity.
void OUTPOI(const int* point, double xyz[3], int* ifail);
// The box of an entity: low x, y, z, high x, y, z.
void ENBXEN(const int* entity, double box[6], int* ifail);
// Geometry of an edge, a fin or a curve: its curve (a fin's is its edge's),
// its parameter interval and its sense (1 along the curve; a fin's 0 when it
// runs against its edge). Option 1 also answers whether the curve closes.
void OUGEEF(const int* entity, const int* option, int* curve, double interval[2], int* sense, char* closed, int* ifail);
// Position and derivatives up to nDerivs at t: 3 (nDerivs + 1) doubles.
// SK_ERR_BAD_PARAMETER for t outside the curve's interval,
// SK_ERR_DERIVATIVES where the derivatives asked are undefined.
void ENPOPC(const int* curve, const double* t, const int* nDerivs, double* out, int* ifail);
// Interval and property of a curve (SK_PARAM_PERIODIC, SK_PARAM_CLOSED or SK_PARAM_BOUNDED).
void ENCUPA(const int* curve, double interval[2], int* kind, int* ifail);
// Per direction a list of SK_PARAM_ properties of the surface.
void ENSUPA(const int* surf, int* uList, int* vList, int* ifail);
// flag 1 when the face's surface closes in u or v.
void ENFAPR(const int* face, int* flag, int* ifail);
// Point coordinates along a curve between two parameters within a chordal
// tolerance, as a real list.
void OUCOCU(const int* curve, const double interval[2], const double* chordTol, int* list, int* ifail);
// Closest point of a face to a point (a real list of 3); the hint lists are
// not needed and may be 0. Gives the point and its face parameters.
void CLPTFA(const int* pointList, const int* face, const int* nHints, const int* hintKinds, const int* hintLists,
            double closest[3], double uv[2], int* ifail);
// Closest point of the entities of a tag list to a point: the entities found
// (tag list), the point and the curve parameter of the closest edge.
void CLPTEN(const double xyz[3], const int* tagList, const int* hint, int* found, double closest[3], double* t,
            int* ifail);
// Classifies face parameters (u, v) pairs: one SK_PIF_ token a pair.
void ENPIFA(const int* face, const int* n, const double* uv, int* tokens, int* ifail);
// The surface of a face: its tag, sense (1 when the face's normal is the
// surface's), class, the face's u and v parameter ranges, periodic flags (1
// periodic) in u and v and the number of loops.
void OUTSFA(const int* face, int* surf, int* sense, int* surfClass, double uRange[2], double vRange[2], int* uPeriodic,
            int* vPeriodic, int* nLoops, int* ifail);
// Mass properties of n entities into five real lists: amount, mass, centre
// (3), inertia (9) and periphery.
void MASSPR(const int* n, const int* entities, const double* accuracy, int lists[5], int* ifail);
