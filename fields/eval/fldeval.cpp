// Field evaluation at points: definition, variable placement and dispatch.
#include "fields/eval/fldeval.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/pref/dbpref.h"
#include "fields/eval/cappfield.h"
#include "fields/eval/fldexpr.h"
#include "fields/eval/fldinterp.h"
#include "fields/eval/fldtable.h"
#include "fields/femeval/fldfemvalues.h"
#include "fields/orient/fldorient.h"
#include "param/eval/paramexpand.h"
#include "utilities/message/message.h"
#include "utilities/strings/utltime.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// One field's definition as dbGetField delivers it. k holds three function sizes whose meaning
// depends on defn: the finite element branch of the driver reads them as group and result ids.
struct FldDefinition {
  char name[32] = "";
  int object = 0, type = 0, entityType = 0, entityId = 0, option = 0, cidType = 0, cid = -1, defn = 0;
  int dynVar = 0, nvar = 0, ivar[3] = {0, 0, 0}, k[3] = {0, 0, 0}, linear = 0, ndyn = 0, nx = 0, ny = 0, nz = 0;
};

// The arguments follow the same order as in cAppField::readById. Nearly all are int pointers, so a
// swapped pair would compile and fill the wrong members.
int fldReadDefinition(int id, FldDefinition* d) {
  return dbGetField(id, d->name, &d->object, &d->type, &d->entityType, &d->entityId, &d->option, &d->cidType, &d->cid,
                    &d->defn, &d->dynVar, &d->nvar, &d->ivar[0], &d->ivar[1], &d->ivar[2], &d->k[0], &d->k[1], &d->k[2],
                    &d->linear, &d->ndyn, &d->nx, &d->ny, &d->nz);
}

// The message call takes addresses, hence the local variables. The length 32 is fixed, so name
// should be a 32-byte buffer such as FldDefinition::name.
void fldPost(int code, const char* name) {
  const int type = 4, application = 30000000;
  (void)MSG_TO_FORM_FC(&code, &type, &application, nullptr, nullptr, name, 32);
}

// The points of a parametric field (stride values each, the first three
// taken as coordinates) replaced by their parameters on the field's entity.
int fldMapToParametric(const FldDefinition& d, int points, int stride, std::vector<float>* values) {
  if (points <= 0 || stride < 1) return 0;
  std::vector<float> xyz;
  try {
    xyz.assign(3 * static_cast<std::size_t>(points), 0.0f);
  } catch (const std::bad_alloc&) {
    return FLD_STS_TABLE_NO_MEMORY;
  }
  // With fewer than three values a point, the missing coordinates enter the mapping as 0 and their
  // results are dropped.
  const int width = std::min(stride, 3);
  for (int j = 0; j < points; ++j)
    for (int c = 0; c < width; ++c)
      xyz[3 * static_cast<std::size_t>(j) + c] = (*values)[static_cast<std::size_t>(j) * stride + c];
  if (int st = FLD_POINTS_TO_PARAMETRIC(&d.entityId, &d.entityType, &d.option, &points, xyz.data())) return st;
  for (int j = 0; j < points; ++j)
    for (int c = 0; c < width; ++c)
      (*values)[static_cast<std::size_t>(j) * stride + c] = xyz[3 * static_cast<std::size_t>(j) + c];
  return 0;
}

// Variables of the field: code and 1-based position within a point.
struct FldVariables {
  int count = 0;
  int codes[3] = {0, 0, 0};
  int positions[3] = {1, 1, 1};
};

// A coordinate frame read once for all points.
struct FldFrame {
  int type = 1;
  float origin[3] = {0, 0, 0};
  float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

int fldReadFrame(int frameId, FldFrame* f) {
  int id = 0;
  return DbFGetCoordinateFrame(frameId, &id, &f->type, f->origin, f->axes);
}

// One global point into the frame's own coordinates (cylindrical and
// spherical ones with angles in radians).
void fldToFrame(const FldFrame& f, float* p) {
  // The differences are saved before p is overwritten with the result.
  const float d[3] = {p[0] - f.origin[0], p[1] - f.origin[1], p[2] - f.origin[2]};
  float l[3];
  for (int i = 0; i < 3; ++i) l[i] = f.axes[3 * i] * d[0] + f.axes[3 * i + 1] * d[1] + f.axes[3 * i + 2] * d[2];
  if (f.type == 2) {
    const float r = std::sqrt(l[0] * l[0] + l[1] * l[1]);
    p[0] = r;
    // Near the axis the angle is undefined and would follow rounding noise, so it is set to 0.
    p[1] = r < 1e-6f ? 0.0f : std::atan2(l[1], l[0]);
    p[2] = l[2];
  } else if (f.type == 3) {
    const float rxy = std::sqrt(l[0] * l[0] + l[1] * l[1]);
    const float rho = std::sqrt(l[2] * l[2] + rxy * rxy);
    p[0] = rho;
    // The second coordinate is the angle from the frame's third axis, 0 to pi, and the third is
    // the angle around it. A point on that axis, l = (0, 0, 3), gives (3, 0, 0).
    p[1] = rho < 1e-6f ? 0.0f : std::atan2(rxy, l[2]);
    p[2] = rxy < 1e-6f ? 0.0f : std::atan2(l[1], l[0]);
  } else {
    p[0] = l[0];
    p[1] = l[1];
    p[2] = l[2];
  }
}

// Exact comparison: the marker is recognised if it is stored unchanged, not after arithmetic on
// it.
bool fldIsSkip(float v) { return v == FLD_SKIP_MARKER; }

// Trims blanks on both sides; the length of what is left.
int fldTrim(char* text) {
  size_t n = std::strlen(text);
  size_t start = 0;
  while (start < n && text[start] == ' ') ++start;
  while (n > start && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  std::memmove(text, text + start, n - start);
  text[n - start] = '\0';
  return static_cast<int>(n - start);
}

// Evaluates up to three expressions, one for each result component, which limits c to 1 to 3. The
// texts are read, parameters expanded, case and blanks normalised, and the evaluator then handles
// the points in one call.
int fldEvalFunction(int id, const FldDefinition& d, const FldVariables& vars, int points, int stride, int c,
                    const float* values, float* results) {
  if (c < 1 || c > 3) return FLD_STS_FEM_COMPONENTS;
  constexpr int textSize = 256;
  constexpr int expandedSize = FLD_EXPR_MAX + 1;
  char raw[3][textSize];
  // ptrs will point into these strings, so neither the vector nor a string may be resized before
  // the evaluation.
  std::vector<std::string> texts(3, std::string(expandedSize, '\0'));
  for (auto& r : raw) r[0] = '\0';
  if (int st = DbFGetFieldFunction(id, textSize - 1, textSize - 1, textSize - 1, raw[0], raw[1], raw[2])) return st;
  int lengths[3] = {0, 0, 0};
  const char* ptrs[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) {
    char* out = texts[static_cast<size_t>(i)].data();
    // Expressions beyond the requested components are copied without parameter expansion, so a
    // parameter error in them cannot fail the call.
    if (i < c) {
      const int st = ParamExpandString(raw[i], out, expandedSize);
      if (st == PARAM_STS_TOO_LONG) return FLD_STS_EXPRESSION;
      if (st) return st;
    } else {
      std::memcpy(out, raw[i], std::strlen(raw[i]) + 1);
    }
    // Done after the expansion, so that inserted parameter text is converted too. The second and
    // third expressions keep their case unless the type is 1.
    if (i == 0 || d.type == 1)
      for (char* p = out; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    lengths[i] = fldTrim(out);
    ptrs[i] = out;
  }
  return FldEvalFunctionPoints(vars.codes, vars.positions, vars.count, lengths, ptrs, values, points, c, stride,
                               results);
}

// Reads the table once, or the two steps around dynValue, and interpolates at the points. The step
// weights fLo and fHi are fixed before the loop since they do not depend on the point.
int fldEvalTable(int id, const FldDefinition& d, const FldVariables& vars, int points, int stride, int c,
                 const float* values, float dynValue, bool checks, float* results) {
  if (c < 1) return FLD_STS_FEM_COMPONENTS;
  if (vars.count < 1) return FLD_STS_BAD_VARIABLES;
  const int n1 = d.nx;
  // An axis counts only if the field has a variable for it; a missing or empty one has length 1.
  const int n2 = vars.count >= 2 ? (d.ny > 1 ? d.ny : 1) : 1;
  const int n3 = vars.count >= 3 ? (d.nz > 1 ? d.nz : 1) : 1;
  if (n1 < 1) return FLD_STS_NO_ABSCISSAE;
  const long entries = static_cast<long>(n1) * n2 * n3;
  const int nd = d.ndyn;
  const int ignored = 0;
  const int option = d.option;
  try {
    std::vector<float> x(static_cast<size_t>(n1), 0.0f), y(static_cast<size_t>(n2), 0.0f),
        z(static_cast<size_t>(n3), 0.0f);
    // The reads fill every stored component.
    const int stored = DbFieldTableComponents(d.type);
    // The read stores the components of the field's type while the loop uses c of them, so the
    // larger number sets the size. 20 entries with 3 stored components and c = 1 need 60 floats.
    // Components beyond the stored ones stay 0.
    std::vector<float> lo(static_cast<size_t>(entries * (c > stored ? c : stored)), 0.0f), hi;
    std::vector<float> converted;
    int form = 0;
    // These weights select lo alone, which is right for a table without dynamic steps.
    float fLo = 1.0f, fHi = 0.0f;
    bool zeros = false;
    if (nd < 1) {
      if (int st = DbFGetFieldTable(id, d.nvar, n1, n2, n3, x.data(), y.data(), z.data(), lo.data())) return st;
      int flag = 0, dynCode = 0;
      (void)FLD_COMPLEX_FORM_OF_TYPE(&vars.codes[0], &flag, &form, &dynCode);
      // A one-variable table in another complex form gets a second copy in real and imaginary
      // parts. lo keeps the stored form, because the interpolation below receives both.
      if (vars.count == 1 && flag == 1 && c == 2 && form != FLD_COMPLEX_RI) {
        converted = lo;
        const int one = FLD_COMPLEX_RI;
        const int n = static_cast<int>(entries);
        if (int st = FLD_COMPLEX_CONVERT(&form, &one, &n, converted.data())) return st;
      } else {
        // Zero sends the points through the interpolation by component, even if the form query set
        // a value.
        form = 0;
      }
    } else {
      std::vector<float> steps(static_cast<size_t>(nd), 0.0f);
      if (int st = DbFGetFieldDynVals(id, nd, steps.data())) return st;
      int kind = 0, sLo = 0, sHi = 0;
      float tLo = 0.0f, tHi = 0.0f;
      if (int st = FldTableLocate(nd, steps.data(), &dynValue, option, &kind, &sLo, &sHi, &tLo, &tHi)) return st;
      hi.assign(lo.size(), 0.0f);
      // The abscissae are taken from this read. The one for the upper step passes null for them
      // and fetches values alone.
      if (int st = DbFGetFieldTableRange(id, sLo, sLo, n1, n2, n3, nullptr, x.data(), y.data(), z.data(), lo.data()))
        return st;
      if (int st = DbFGetFieldTableRange(id, sHi, sHi, n1, n2, n3, nullptr, nullptr, nullptr, nullptr, hi.data()))
        return st;
      const bool outside = kind == FLD_LOC_BELOW || kind == FLD_LOC_ABOVE;
      if (kind == FLD_LOC_ON) {
        fLo = 1.0f;
      } else if (kind == FLD_LOC_BETWEEN || option == FLD_EXTRAP_LINEAR) {
        // Linear weights that add up to 1: for steps at 10 and 20, dynValue 12.5 gives fHi = 0.25
        // and fLo = 0.75. Under linear extrapolation 25 gives 1.5 and -0.5.
        fHi = (dynValue - tLo) / (tHi - tLo);
        fLo = 1.0f - fHi;
      } else if (outside && option == FLD_EXTRAP_CONSTANT) {
        // Holds the end value: the lower step below the range, the upper step above it.
        fLo = kind == FLD_LOC_BELOW ? 1.0f : 0.0f;
        fHi = 1.0f - fLo;
      } else if (outside && option == FLD_EXTRAP_ZERO) {
        zeros = true;
      }
    }
    for (int j = 0; j < points; ++j) {
      // Asks after every 20th point whether to go on. Results of the points before an interruption
      // are already written.
      if (checks && (j + 1) % 20 == 0 && !UtlContinueCheck()) return UTL_STS_INTERRUPTED;
      const float* v = values + static_cast<long>(j) * stride;
      float* r = results + static_cast<long>(j) * c;
      // A marked point could not be mapped onto the entity and gets zeros. The marker is looked
      // for in the first value of the point and only where checks are on.
      if (zeros || (checks && fldIsSkip(v[0]))) {
        for (int i = 0; i < c; ++i) r[i] = 0.0f;
        continue;
      }
      // Complex values are interpolated with both components in one call, as the two forms have to
      // be treated together.
      if (form != 0) {
        if (int st = FLD_TABLE_INTERP_MULTI(&n1, &n2, &n3, &c, x.data(), y.data(), z.data(), converted.data(), &form,
                                            lo.data(), v, vars.positions, &ignored, &option, r))
          return st;
        continue;
      }
      for (int i = 0; i < c; ++i) {
        float a = 0.0f, b = 0.0f;
        // A step with zero weight is not interpolated. Without an upper step the lower one is
        // evaluated whatever its weight.
        if (fLo != 0.0f || hi.empty()) {
          // Components are stored as consecutive blocks: with 20 entries, component 2 starts at
          // offset 40.
          if (int st = FLD_TABLE_INTERP(&n1, &n2, &n3, x.data(), y.data(), z.data(), lo.data() + i * entries, v, &a,
                                        vars.positions, &ignored, &option))
            return st;
        }
        if (fHi != 0.0f && !hi.empty()) {
          if (int st = FLD_TABLE_INTERP(&n1, &n2, &n3, x.data(), y.data(), z.data(), hi.data() + i * entries, v, &b,
                                        vars.positions, &ignored, &option))
            return st;
        }
        r[i] = hi.empty() ? a : fLo * a + fHi * b;
      }
    }
  } catch (const std::bad_alloc&) {
    return FLD_STS_TABLE_NO_MEMORY;
  }
  return 0;
}

// Common path of the evaluation entries: read the definition, copy the points, find the position
// of each variable, transform the points, then dispatch by definition type. lbc leaves out
// mapping, frame conversion, interruption and skip checks.
int fldEvalDriver(int fieldId, int points, int stride, int c, const float* values, float dynValue, float* results,
                  bool lbc) {
  // The sign of the id is a flag outside lbc mode, and the field is read under the absolute value.
  const int id = lbc ? fieldId : (fieldId < 0 ? -fieldId : fieldId);
  FldDefinition d;
  if (int st = fldReadDefinition(id, &d)) return st;
  // Comes after the read, so a bad field id is reported even when there are no points.
  if (points <= 0) return 0;
  // Points of values that are not there cannot be evaluated.
  if (!values && stride > 0) return FLD_STS_BAD_VARIABLES;
  // Mapping and frame conversion overwrite coordinates; the copy keeps the caller's values
  // unchanged.
  std::vector<float> copy;
  try {
    copy.assign(values, values + static_cast<long>(points) * (stride > 0 ? stride : 0));
  } catch (const std::bad_alloc&) {
    return FLD_STS_TABLE_NO_MEMORY;
  }
  // Gives the evaluators a valid address when stride is 0.
  if (copy.empty()) copy.assign(1, 0.0f);

  FldVariables vars;
  if (d.cidType != 0) {
    for (int i = 0; i < 3; ++i) {
      const int code = d.ivar[i];
      if (code == 0) continue;
      if (lbc) {
        // In lbc mode the slot decides, not the stored code: a variable in the third slot gets
        // code 9 and position 3.
        vars.codes[vars.count] = 6 + i + 1;
        vars.positions[vars.count++] = i + 1;
        continue;
      }
      if (code < FLD_VAR_C1 || code > FLD_VAR_C3) {
        fldPost(FLD_MSG_NOT_PARAMETRIC, d.name);
        return FLD_STS_BAD_VARIABLES;
      }
      vars.codes[vars.count] = code;
      // The position follows from the code, so a field of FLD_VAR_C3 alone reads the third value
      // of a point, not the first.
      vars.positions[vars.count++] = code - FLD_VAR_C1 + 1;
    }
    if (!lbc) {
      if (d.entityType == -1 || d.entityId == -1) {
        fldPost(FLD_MSG_NO_ENTITY, d.name);
        return FLD_STS_BAD_VARIABLES;
      }
      // A negative id declares the points parametric already; others are
      // mapped onto the entity, unmappable ones carrying the skip marker.
      if (fieldId >= 0 && fldMapToParametric(d, points, stride, &copy) != 0) return FLD_STS_NO_PARAMETRIC_MAP;
    }
  } else {
    // The variables refer to the field's own frame, so global points are converted first. This
    // takes three coordinates a point; values after the third are not touched.
    if (!lbc && d.cid > 0) {
      if (stride < 3) return FLD_STS_BAD_VARIABLES;
      FldFrame frame;
      if (int st = fldReadFrame(d.cid, &frame)) return st;
      for (int j = 0; j < points; ++j) fldToFrame(frame, copy.data() + static_cast<long>(j) * stride);
    }
    for (int i = 0; i < 3; ++i) {
      const int code = d.ivar[i];
      if (code == 0) continue;
      // Without a fixed axis the variables take the values of a point in order. A spatial field
      // goes by axis: one in Z alone reads position 3, and a code that is no spatial variable
      // gives 0 and fails below.
      int position = vars.count + 1;
      if (d.object == DB_FIELD_SPATIAL) {
        if (code == FLD_VAR_X || code == FLD_VAR_R)
          position = 1;
        else if (code == FLD_VAR_Y || code == FLD_VAR_THETA)
          position = 2;
        else if (code == FLD_VAR_Z || code == FLD_VAR_PHI)
          position = 3;
        else
          position = 0;
      }
      if (position == 0 || position > stride) {
        fldPost(FLD_MSG_NOT_SPATIAL, d.name);
        return FLD_STS_BAD_VARIABLES;
      }
      vars.codes[vars.count] = code;
      vars.positions[vars.count++] = position;
    }
  }
  if (vars.count > 0 && stride < 1) return FLD_STS_BAD_VARIABLES;
  // Needed for the parametric branch, which sets positions without comparing them with stride:
  // position 3 with stride 2 ends here.
  for (int i = 0; i < vars.count; ++i)
    if (vars.positions[i] > stride) return FLD_STS_BAD_VARIABLES;

  if (!lbc && !UtlContinueCheck()) return UTL_STS_INTERRUPTED;

  // dynValue reaches the table branch alone; the other definition types are evaluated without it.
  switch (d.defn) {
    case DB_FIELD_DEFN_FUNCTION:
      return fldEvalFunction(id, d, vars, points, stride, c, copy.data(), results);
    case DB_FIELD_DEFN_TABLE:
      return fldEvalTable(id, d, vars, points, stride, c, copy.data(), dynValue, !lbc, results);
    case DB_FIELD_DEFN_FEM: {
      // For this definition type the three sizes are ids: the first is the element group, and the
      // sum of the other two is the result id.
      const int resultIds = d.k[1] + d.k[2];
      return FLD_EVAL_FEM_FIELD(&d.k[0], &resultIds, &points, &stride, &c, copy.data(), &d.option, results, &d.cid,
                                &d.nvar);
    }
    case DB_FIELD_DEFN_GENERAL: {
      // A general field gives one value a point, so a single component can be written straight
      // into results.
      if (c == 1) return GenFldEval(id, d.nvar, d.ivar, points, stride, copy.data(), results);
      try {
        std::vector<float> one(static_cast<size_t>(points), 0.0f);
        const int st = GenFldEval(id, d.nvar, d.ivar, points, stride, copy.data(), one.data());
        for (int j = 0; j < points && c > 0; ++j) {
          // The value goes to the first component and the others become 0: with c = 3, the values
          // 5 and 7 give 5 0 0 7 0 0. This is done before the status is returned, even if it is an
          // error.
          results[static_cast<long>(j) * c] = one[static_cast<size_t>(j)];
          for (int i = 1; i < c; ++i) results[static_cast<long>(j) * c + i] = 0.0f;
        }
        return st;
      } catch (const std::bad_alloc&) {
        return FLD_STS_TABLE_NO_MEMORY;
      }
    }
    default:
      return FLD_STS_BAD_DEFINITION;
  }
}

}  // namespace

// A null dynValue counts as 0. A negative field id says that the points are parametric already.
int FldEvalValues(const int* fieldId, const int* points, const int* stride, const int* components, const float* values,
                  const float* dynValue, float* results) {
  return fldEvalDriver(*fieldId, *points, *stride, *components, values, dynValue ? *dynValue : 0.0f, results, false);
}

// Takes the points as they are: parametric coordinates for a parametric field, the field's own
// frame otherwise, since neither conversion runs.
int FldEvalValuesLbc(const int* fieldId, const int* points, const int* stride, const int* components,
                     const float* values, const float* dynValue, float* results) {
  return fldEvalDriver(*fieldId, *points, *stride, *components, values, dynValue ? *dynValue : 0.0f, results, true);
}

int FLD_EVAL_LBC_VALUES(const int* fieldId, const int* points, const int* stride, const int* components,
                        const float* values, float* results) {
  const float zero = 0.0f;
  return FldEvalValuesLbc(fieldId, points, stride, components, values, &zero, results);
}

int FLD_EVAL_LBC_VALUES_DYN(const int* fieldId, const int* points, const int* stride, const int* components,
                            const float* values, const float* dynValue, float* results) {
  return FldEvalValuesLbc(fieldId, points, stride, components, values, dynValue, results);
}

// Looks at the first nonzero variable code of a field with one variable. The outputs are zeroed
// first, so a field with several variables returns 0 with a cleared flag.
int FLD_GET_FIELD_COMPLEX_FORM(const int* fieldId, int* complexFlag, int* form, int* dynamicCode) {
  *complexFlag = 0;
  *form = 0;
  *dynamicCode = 0;
  int nvar = 0, ivar[3] = {0, 0, 0};
  if (DbFGetFieldAttributes(*fieldId, nullptr, nullptr, &nvar, &ivar[0], &ivar[1], &ivar[2]) != 0)
    return FLD_STS_COMPLEX_ATTRS;
  if (nvar != 1) return 0;
  for (int code : ivar)
    if (code != 0) return FLD_COMPLEX_FORM_OF_TYPE(&code, complexFlag, form, dynamicCode);
  return FLD_STS_COMPLEX_ATTRS;
}

// Converts packed triples in place. If the frame cannot be read, the points and frameType are left
// as they were.
int FLD_POINTS_TO_FRAME(const int* frameId, int* frameType, const int* count, float* points) {
  FldFrame frame;
  if (int st = fldReadFrame(*frameId, &frame)) return st;
  *frameType = frame.type;
  for (int j = 0; j < *count; ++j) fldToFrame(frame, points + 3 * j);
  return 0;
}

// Checks the request before the costlier point evaluation: three coordinates a point, a group with
// elements, and one or three components.
int FLD_EVAL_FEM_FIELD(const int* groupId, const int* resultIds, const int* points, const int* stride,
                       const int* components, const float* values, const int* option, float* results, const int* cid,
                       const int* nvar) {
  if (*stride != 3) return FLD_STS_FEM_DIMENSION;
  int elements = 0;
  if (DbFCountElemsInGroup(*groupId, &elements) != 0 || elements <= 0) return FLD_STS_FEM_EMPTY_GROUP;
  if (*components != 1 && *components != 3) return FLD_STS_FEM_COMPONENTS;
  // The model tolerance is database preference 303, 0.005 when it cannot be read.
  float tolerance = 0.0f;
  if (DbFGetRealPref(303, &tolerance) != 0) tolerance = 0.005f;
  return FldEvalFemPoints(*groupId, *resultIds, *points, values, *components, *option, *cid, *nvar, tolerance, results);
}

// By-value form of FldEvalValues. Its signature is that of the evaluator registered below, so the
// two have to change together.
int FldEvalGeneral(int fieldId, int n, int m, int k, const float* variables, float dynamicValue, float* out) {
  return FldEvalValues(&fieldId, &n, &m, &k, variables, &dynamicValue, out);
}

// Hands FldEvalGeneral to the database layer as a callback, which lets that layer evaluate fields
// without calling this code by name.
void FldInstallEvaluator() { (void)DbFieldSetGeneralEvaluator(&FldEvalGeneral); }

int DbFGetFieldValuesF(const int* fieldId, const int* n, const int* m, const int* k, const float* variables,
                       float* out) {
  return FldEvalGeneral(*fieldId, *n, *m, *k, variables, 0.0f, out);
}

// dynamicValue is read here directly and must not be null, unlike in FldEvalValues.
int DbFGetFieldValuesDynF(const int* fieldId, const int* n, const int* m, const int* k, const float* variables,
                          const float* dynamicValue, float* out) {
  return FldEvalGeneral(*fieldId, *n, *m, *k, variables, *dynamicValue, out);
}

namespace {

// Position of the location of one discrete entry: a node, an element's node
// at a node position, or the element's centre. False when the entity is gone.
bool fldEntryPosition(int entityType, int entityId, int nodePosition, std::vector<int>* nodes, float* xyz) {
  int nodeId = entityId;
  if (entityType == DB_FIELD_ENTITY_ELEMENT) {
    const DbElemRecord* rec = nullptr;
    if (mDbGetElement(entityId, &rec) != 0 || !rec) return false;
    // A position of 0 or beyond the element's nodes stands for the element itself, and its centre
    // is used.
    if (nodePosition <= 0 || nodePosition > static_cast<int>(rec->nodeCount)) {
      for (int a = 0; a < 3; ++a) xyz[a] = static_cast<float>(rec->centre[a]);
      return true;
    }
    // The vector belongs to the caller and is reused from row to row, which saves an allocation
    // for each element.
    nodes->assign(rec->nodeCount, 0);
    if (mDbGetElemNodeIds(entityId, static_cast<int>(nodes->size()), nodes->data()) != 0) return false;
    // Positions count from 1, so position 1 is index 0.
    nodeId = (*nodes)[static_cast<size_t>(nodePosition - 1)];
  } else if (entityType != DB_FIELD_ENTITY_NODE) {
    return false;
  }
  const DbNodeRecord* node = DbGetNodeRecordPtr(nodeId);
  if (!node) return false;
  xyz[0] = static_cast<float>(node->x);
  xyz[1] = static_cast<float>(node->y);
  xyz[2] = static_cast<float>(node->z);
  return true;
}

}  // namespace

// Reads the entries of a discrete field at its first step and finds where each one lies. values
// needs room for c floats and xyz for 3 floats a row, up to the smaller of *count and the field's
// entry count. *countOut stays 0 on an early return.
int FldEvalPointsF(const int* fieldId, const int* count, int* countOut, cAppField* record, float* values, float* xyz) {
  *countOut = 0;
  // record is filled as a side effect and keeps the definition for the caller. Its status reflects
  // this read, not later failures.
  if (int st = record->readById(*fieldId)) return st;
  if (!record->isDefnType3()) return FLD_STS_BAD_DEFINITION;
  const int c = DbFieldDFemComponents(record->getFieldType());
  if (c == 0) return FLD_STS_FEM_COMPONENTS;
  const int capacity = *count < record->getNvar() ? *count : record->getNvar();
  if (capacity <= 0) return 0;
  const size_t n = static_cast<size_t>(capacity);
  std::vector<int> ints, nodes;
  std::vector<float> rowValues;
  try {
    ints.assign(6 * n, 0);
    rowValues.assign(n * static_cast<size_t>(c), 0.0f);
  } catch (const std::bad_alloc&) {
    return FLD_STS_TABLE_NO_MEMORY;
  }
  int rows = capacity;
  int* const methods = ints.data();
  int* const entities = methods + n;
  int* const faces = entities + n;
  int* const edges = faces + n;
  int* const positions = edges + n;
  int* const nodeIds = positions + n;
  // The bounds 0 and 0 select the first step, so rowValues needs just c values a row.
  if (int st = DbFGetFieldDFemV2(*fieldId, &rows, 0, 0, methods, entities, faces, edges, positions, nodeIds,
                                 rowValues.data()))
    return st;
  if (rows > capacity) rows = capacity;
  float nul;
  UtlSetNullReal(&nul);
  for (int r = 0; r < rows; ++r) {
    for (int j = 0; j < c; ++j) values[static_cast<size_t>(r) * c + j] = rowValues[static_cast<size_t>(r) * c + j];
    float* p = xyz + 3 * static_cast<size_t>(r);
    // An entry whose node or element is gone keeps its row and values; its position is set to the
    // null real so that the rows stay aligned.
    if (!fldEntryPosition(record->getEntityType(), entities[r], positions[r], &nodes, p)) p[0] = p[1] = p[2] = nul;
  }
  *countOut = rows;
  return 0;
}

// By-value form of the function above, with the same results and status.
int FldEvalPointsC(int fieldId, int count, int* countOut, cAppField* record, float* values, float* xyz) {
  return FldEvalPointsF(&fieldId, &count, countOut, record, values, xyz);
}
