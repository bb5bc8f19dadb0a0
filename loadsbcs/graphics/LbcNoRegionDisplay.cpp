// Display of loads/BCs without application regions and the marker vector.
#include "loadsbcs/graphics/LbcNoRegionDisplay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcdefn.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/coord/dbframevec.h"
#include "db/fem/group/displayprop.h"
#include "db/pref/dbpref.h"
#include "loadsbcs/util/LbcReport.h"
#include "loadsbcs/util/LbcUtilities.h"
#include "geom/math/mathvec.h"
#include "utilities/message/message.h"
#include "utilities/strings/utltime.h"
#include "utilities/sys/graphics.h"

namespace {

constexpr int kNoRegionModelTolPref = 303;
// Multiplies the model tolerance to give the drawing cut-off: a tolerance of 0.01 gives 0.00001.
constexpr float kNoRegionThresholdScale = 0.001f;
constexpr int kNoRegionVectorDataType = 3;
constexpr char kNoRegionCaller[] = "LbcCreateMarkersNoAppRegion";

// Segment of the last display of loads/BCs without regions; 0 when none.
int g_lbcNoRegionSegment = 0;

// Hands the status back unchanged, so callers can report and return in one statement.
int noRegionGraphicsFailure(int status) {
  const int ints[1] = {0};
  const float reals[1] = {0.0f};
  MsgToFormC(status, 4, LBC_GRAPHICS_MSG_CLASS, ints, reals, 0, nullptr);
  return status;
}

int noRegionReadFailure(const char* read, int status) {
  LbcReportCallStatus(read, kNoRegionCaller, status, 0);
  return status;
}

// What one load/BC draws with: colour, anchor kind, frame and label cut-off.
struct NoRegionPen {
  int colour;
  // 1, 2 or 3; set again for each row from the variable's display definition.
  int anchor;
  // 0 or less means the vectors are already global and the origin stays at zero.
  int frameId;
  float origin[3];
  // Tested only when components are drawn one by one.
  float threshold;
};

// Converts the vector in place when the pen has a frame, so the caller's array is global
// afterwards. The label value is passed separately because it was worked out before that
// conversion.
int noRegionDraw(const NoRegionPen& pen, float vector[3], double labelValue) {
  if (pen.frameId > 0) {
    const int one = 1;
    if (LBC_VEC_LOCAL_TO_GLOBAL(&pen.frameId, &one, pen.origin, vector) != 0)
      return noRegionReadFailure("LBC_VEC_LOCAL_TO_GLOBAL", -1);
  }
  const UtlGraphicsServices& gr = UtlGraphics();
  if (int st = gr.drawVector(pen.origin, vector, pen.colour)) return noRegionGraphicsFailure(st);
  char label[64];
  std::snprintf(label, sizeof label, "%g", labelValue);
  // Computed after the conversion, so the label sits at the end of the arrow as drawn.
  const float tip[3] = {pen.origin[0] + vector[0], pen.origin[1] + vector[1], pen.origin[2] + vector[2]};
  if (int st = gr.drawText(tip, label, LBC_NO_REGION_TEXT_SIZE, pen.colour, pen.anchor))
    return noRegionGraphicsFailure(st);
  return 0;
}

// With factor 2 and values (3, null, 4), per-component drawing gives arrows of 6 and 8 along the
// first and third axes; otherwise one arrow (6, 0, 8) is drawn and labelled 10.
int noRegionDrawRow(const NoRegionPen& pen, const DbLbcDataRecord& row, float factor, int perComponent) {
  float v[3];
  // A null or NaN component counts as zero, so it cannot spoil the length or the other components.
  for (int c = 0; c < 3; ++c)
    v[c] = UtlIsNullReal(row.realValue[c]) || std::isnan(row.realValue[c]) ? 0.0f : row.realValue[c];
  if (perComponent) {
    for (int c = 0; c < 3; ++c) {
      const float scaled = factor * v[c];
      if (scaled < pen.threshold) continue;
      float vector[3] = {0.0f, 0.0f, 0.0f};
      vector[c] = scaled;
      if (int st = noRegionDraw(pen, vector, scaled)) return st;
    }
    return 0;
  }
  float vector[3] = {factor * v[0], factor * v[1], factor * v[2]};
  // Squares are summed in double, so large float components do not overflow before the root.
  const double length =
      std::sqrt(double(vector[0]) * vector[0] + double(vector[1]) * vector[1] + double(vector[2]) * vector[2]);
  return noRegionDraw(pen, vector, length);
}

// Gathers what is common to the load/BC into one pen (colour, frame origin, cut-off) and then
// draws its rows with it. The first failing read is reported and ends the load/BC; arrows already
// drawn stay in the open segment.
int noRegionDrawLbc(int lbcId, const char* loadCase, float caseScale, float threshold) {
  int rows = 0;
  if (int st = DbCountLbcData(lbcId, &rows)) return noRegionReadFailure("DbCountLbcData", st);
  if (rows <= 0) return 0;
  DbLbcRecord* rec = nullptr;
  if (int st = DbGetLBCStruct(lbcId, &rec)) return noRegionReadFailure("DbGetLBCStruct", st);
  // Copied so that the later database reads cannot affect the fields used below.
  const DbLbcRecord lbc = *rec;
  float lbcScale = 0.0f;
  int priority = 0;
  if (int st = DbGetLbcInfoInLoadCase(loadCase, lbcId, &lbcScale, &priority))
    return noRegionReadFailure("DbGetLbcInfoInLoadCase", st);
  int cidFlag = 0, colourPref = 0;
  if (int st = DbGetLbcTypeDisplayDefn(lbc.lbcTypeId, &cidFlag, &colourPref))
    return noRegionReadFailure("DbGetLbcTypeDisplayDefn", st);
  NoRegionPen pen{0, 1, lbc.cFrameId, {0.0f, 0.0f, 0.0f}, threshold};
  if (int st = DbFGetPref(colourPref, 1, &pen.colour, nullptr, nullptr, nullptr))
    return noRegionReadFailure("DbFGetPref", st);
  // The frame read takes a label, not an id, so the label is looked up first. Only the origin is
  // kept; the axes are left to the vector conversion in noRegionDraw.
  if (pen.frameId > 0) {
    int label = 0, id = 0, type = 0;
    float axes[9];
    if (int st = DbFGetCoordFrameLabel(pen.frameId, &label)) return noRegionReadFailure("DbFGetCoordFrameLabel", st);
    if (int st = DbFGetCoordinateFrame(label, &id, &type, pen.origin, axes))
      return noRegionReadFailure("DbFGetCoordinateFrame", st);
  }
  // The three scales multiply: 2 for the case, 0.5 for the load/BC in it and 3 for its own factor
  // turn a value of 10 into 30.
  const float factor = caseScale * lbcScale * lbc.scaleFactor;
  const int dimension = lbc.targetElemDim[0];
  int perComponent = 0;
  if (lbcDisplTypeCheck(lbc.lbcTypeId, lbc.category, dimension, &perComponent) != 0)
    return noRegionReadFailure("lbcDisplTypeCheck", -1);
  if (int st = DbGetAllLbcInputData(lbcId)) return noRegionReadFailure("DbGetAllLbcInputData", st);
  // The walk's records are copied before other reads touch the relation.
  std::vector<DbLbcDataRecord> rowsRead;
  // The count only sizes the buffer; the walk itself ends at the first null record.
  rowsRead.reserve(static_cast<std::size_t>(rows));
  while (DbLbcDataRecord* r = DbGetNextLbcData()) rowsRead.push_back(*r);
  for (const DbLbcDataRecord& row : rowsRead) {
    int databox = 0, scalarOrVector = 0, nullVector = 0, normalDir = 0, symbols[3] = {}, labels[4] = {},
        anchors[3] = {}, resolve = 0, displays[3] = {}, evalFlag = 0;
    // Looked up for each row, since rows of one load/BC may belong to different variables.
    if (int st =
            DbGetLbcVarDisplayDefn(lbc.lbcTypeId, lbc.category, dimension, row.lbcVariableId, &databox, &scalarOrVector,
                                   &nullVector, &normalDir, symbols, labels, anchors, &resolve, displays, &evalFlag))
      return noRegionReadFailure("DbGetLbcVarDisplayDefn", st);
    // Skips rows whose variable is not displayed in the first place, has no evaluation flag or
    // does not hold vector data.
    if (displays[0] == 0 || evalFlag == 0 || row.dataType != kNoRegionVectorDataType) continue;
    // Anchor codes other than 2 and 3 fall back to 1.
    pen.anchor = anchors[0] == 2 || anchors[0] == 3 ? anchors[0] : 1;
    if (int st = noRegionDrawRow(pen, row, factor, perComponent)) return st;
  }
  return 0;
}

}  // namespace

// The outputs are zeroed first, so a switched-off display returns 0 with all attributes zero. The
// switch is set before the attributes are read, so after a failure it may be 1 with attributes
// missing; check the status first.
int LbcDbGetVectorStyle(int* vectorSwitch, int attributes[3]) {
  *vectorSwitch = 0;
  attributes[0] = attributes[1] = attributes[2] = 0;
  int id = 0;
  if (int st = DbGetCurrentDisplayPropId(&id)) return st;
  char name[64] = {};
  if (int st = DbGetDisplayPropName(id, name)) return st;
  int on = 0;
  if (int st = DbGetDisplayPropLoadVectorLabelFlag(name, &on)) return st;
  if (on != 1) return 0;
  *vectorSwitch = 1;
  if (int st = DbGetDisplayPropVectorColorStyle(name, &attributes[0])) return st;
  if (int st = DbGetDisplayPropVectorColor(name, &attributes[1])) return st;
  return DbGetDisplayPropVectorLength(name, &attributes[2]);
}

// Replaces the previous display: the old segment is released, a new one opened, filled and closed.
// With n of 0 or less it returns at once and the old display stays.
int LbcCreateMarkersNoAppRegion(int n, const int* lbcIds) {
  if (n <= 0) return 0;
  const UtlGraphicsServices& gr = UtlGraphics();
  if (g_lbcNoRegionSegment != 0) {
    const int old = g_lbcNoRegionSegment;
    // Cleared before the release, so a failed release is not tried again on the next call.
    g_lbcNoRegionSegment = 0;
    if (int st = gr.segmentRelease(old)) return noRegionGraphicsFailure(st);
  }
  int segment = 0;
  if (int st = gr.segmentOpen(&segment)) return noRegionGraphicsFailure(st);
  // Recorded as soon as it is open, so a partly filled segment can still be released later.
  g_lbcNoRegionSegment = segment;
  int status = 0;
  float tolerance = 0.0f;
  int vectorSwitch = 0, style[3];
  char loadCase[64] = {};
  float caseScale = 0.0f;
  // Each read runs only if the one before succeeded; a failure skips the drawing but still reaches
  // the close below.
  if ((status = DbFGetPref(kNoRegionModelTolPref, 3, nullptr, nullptr, &tolerance, nullptr)) != 0) {
    noRegionReadFailure("DbFGetPref", status);
  } else if ((status = LbcDbGetVectorStyle(&vectorSwitch, style)) != 0) {
    noRegionReadFailure("LbcDbGetVectorStyle", status);
  } else if ((status = DbFGetActiveLoadCase(loadCase)) != 0) {
    noRegionReadFailure("DbFGetActiveLoadCase", status);
  } else if ((status = DbGetLoadCaseScale(loadCase, &caseScale)) != 0) {
    noRegionReadFailure("DbGetLoadCaseScale", status);
  } else {
    const float threshold = tolerance * kNoRegionThresholdScale;
    // The first load/BC that fails stops the loop, and its status is the one returned.
    for (int i = 0; i < n && status == 0; ++i) status = noRegionDrawLbc(lbcIds[i], loadCase, caseScale, threshold);
  }
  // The segment is closed after failures too; an earlier error takes precedence over a close
  // error.
  const int closed = gr.segmentClose(segment);
  if (status == 0 && closed != 0) return noRegionGraphicsFailure(closed);
  return status;
}

// Releases the recorded segment and returns the number it had. A second call in a row returns 0
// and releases nothing.
int LbcNoAppRegionSegment() {
  const int segment = g_lbcNoRegionSegment;
  if (segment != 0) UtlGraphics().segmentRelease(segment);
  g_lbcNoRegionSegment = 0;
  return segment;
}

// The field read fills every attribute, so the unwanted ones go to locals. The two outputs are
// written only on success.
int LbcFieldObjectType(int fieldId, int* objectCode, int* valueType) {
  char name[64];
  int object = 0, type = 0, entityType = 0, entityId = 0, extrapolation = 0, cidType = 0, cid = 0, defn = 0, nvar = 0,
      iv1 = 0, iv2 = 0, iv3 = 0, k1 = 0, k2 = 0, k3 = 0, linear = 0, nx = 0, ny = 0, nz = 0;
  const int st = DbFGetField(fieldId, name, &object, &type, &entityType, &entityId, &extrapolation, &cidType, &cid,
                             &defn, &nvar, &iv1, &iv2, &iv3, &k1, &k2, &k3, &linear, &nx, &ny, &nz);
  if (st != 0) return st;
  *objectCode = object;
  *valueType = type;
  return 0;
}

// Fills the marker's vector from the scaled values; a component flag of -1 asks for orientation by
// the location. A scalarOrVector other than 0 or 1 leaves the vector as it was.
int LbcMarkerVector(int component, const LbcMarkerVectorDisplay* display, int scalarOrVector, float lengthFactor,
                    const float values[3], const float direction[3], const float frame[9], const void*,
                    MarkerRecord* marker) {
  const float s = display->scale;
  // A component outside 0 to 2 gets flag 0, which avoids reading past the flags and means no
  // orientation.
  const int f = component >= 0 && component < 3 ? display->componentFlags[component] : 0;
  if (scalarOrVector == 0) {
    // With scale 2, value 3, length factor 0.5 and direction (0, 0, 1) the vector is (0, 0, 3);
    // without orientation it is (6, 0, 0).
    if (f == -1 && lengthFactor != 0.0f) {
      for (int c = 0; c < 3; ++c) marker->vector[c] = lengthFactor * s * values[0] * direction[c];
    } else {
      marker->vector[0] = s * values[0];
      marker->vector[1] = marker->vector[2] = 0.0f;
    }
  } else if (scalarOrVector == 1) {
    float v[3];
    for (int c = 0; c < 3; ++c) v[c] = UtlIsNullReal(values[c]) ? 0.0f : s * values[c];
    if (f == -1) {
      float transposed[9];
      const int three = 3;
      // Multiplying by the transpose adds up the frame's rows weighted by v: (2, 0, 0) gives twice
      // the first row. The frame must not be null here.
      MATH_MAT_TRANSPOSE(frame, transposed, &three, &three);
      MathMatMultF(transposed, v, marker->vector, 3, 3, 1);
    } else {
      std::memcpy(marker->vector, v, sizeof v);
    }
  }
  return 0;
}

// Stops at the first value that is not null; an empty array counts as all null and gives 1.
int LbcAllNullReals(const float* reals, int n) {
  for (int i = 0; i < n; ++i)
    if (!UtlIsNullReal(reals[i])) return 0;
  return 1;
}
