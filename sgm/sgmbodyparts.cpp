// The faces of a B-rep body as surfaces of their own.
#include "sgm/sgmbodyparts.h"

#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/geometry/geomdellabel.h"
#include "db/geometry/geomlabel.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmtrimedge.h"
#include "sgm/sgmwrite.h"
#include "utilities/message/message.h"

namespace {

// Gives the faces of a body an existence of their own, either by labelling surfaces already stored
// or by writing face blobs as new surfaces. SgmUWriteBRepBodyParts picks the way by whether
// surface ids are given, and deletes the body last. Labelling stops at its first failure and so
// keeps the body, while blob writing shows its failures as messages and goes on.
constexpr int kPartsApplication = 38000000;
constexpr int kAlreadyMember = 13000004;

int bpLabelSurfaces(int count, const int* surfaceIds, int* labels) {
  int group = 0;
  if (int st = DbGetCurrentGroupId(&group)) return SGM_REPORT("status", st);
  for (int k = 0; k < count; ++k) {
    int label = 0;
    int st = DbGetSurfaceLabelFromId(surfaceIds[k], &label);
    // A surface without a label is an expected case here, not an error; `label` below 1 then leads
    // to a new one.
    if (st == 0 || st == DB_STS_GEOM_NO_LABEL) {
      st = 0;
      if (label >= 1) {
        // The minus sign tells the caller that the label was there before: a surface labelled 12
        // gives -12, a newly labelled one gives 12.
        labels[k] = -label;
      } else {
        int next = 0;
        st = DbQueryNextSurfaceLabel(&next);
        if (st == 0) st = SgmDbModifySurface(1, surfaceIds[k], next, nullptr, 0, nullptr, nullptr, nullptr);
        if (st == 0) {
          // The label is given first and the group joined second, so a failure in the group step
          // can leave the surface labelled.
          const DbGroupEntity entity{DB_GRP_SURFACE, surfaceIds[k], 0};
          st = DbAddEntityToGroup(&entity, group);
          // Giving the label may have filed it there already.
          if (st == kAlreadyMember) st = 0;
        }
        if (st == 0) labels[k] = next;
      }
    }
    if (st != 0) {
      // Earlier results stay: with four faces and a failure at k = 2, labels 0 and 1 keep their
      // values and 2 and 3 become 0.
      for (int j = k; j < count; ++j) labels[j] = 0;
      return SGM_REPORT("status", st);
    }
  }
  return 0;
}

void bpShowFailure(int status) {
  int ints[1] = {0};
  (void)MsgToFormC(status, 2, kPartsApplication, ints, nullptr, 0, nullptr);
}

void bpWriteBlobs(int count, const int* offsets, int32_t* words, float tolerance, int* labels) {
  // Declared outside the loop so that an overwrite or duplicate answer given for one face holds
  // for the following ones.
  int surface[4] = {0, 0, 0, 0}, curve[4] = {0, 0, 0, 0};
  for (int k = 0; k < count; ++k) {
    int32_t* blob = words + offsets[k];
    int status = 0;
    labels[k] = 0;
    if (SgmBlobIsTrimmed(blob)) {
      SgmDbWriteTrimmedSurface(blob, tolerance, &labels[k], &surface[0], &surface[1], &surface[2], &surface[3],
                               &status);
      if (status != 0 && status != SGM_STS_IDENTICAL) {
        bpShowFailure(status);
        (void)SgmUWriteTrimSurfParts(blob, tolerance, &curve[0], &curve[1], &curve[2], &curve[3], &surface[0],
                                     &surface[1], &surface[2], &surface[3]);
        // Cleared after the failure because the writer was handed this label to fill.
        labels[k] = 0;
      }
    } else {
      SgmDbWriteSurface(blob, tolerance, &labels[k], &surface[0], &surface[1], &surface[2], &surface[3], &status);
      if (status != 0 && status != SGM_STS_IDENTICAL) {
        bpShowFailure(status);
        labels[k] = 0;
      }
    }
  }
}

}  // namespace

int SgmUWriteBRepBodyParts(int bodyLabel, int count, const int* surfaceIds, const int* offsets, int32_t* words,
                           float tolerance, int* labels) {
  if (surfaceIds) {
    if (int st = bpLabelSurfaces(count, surfaceIds, labels)) return st;
  } else if (offsets && words && count > 0) {
    bpWriteBlobs(count, offsets, words, tolerance, labels);
  }
  if (bodyLabel != 0) return DbDeleteSolidByLabel(bodyLabel);
  return 0;
}
