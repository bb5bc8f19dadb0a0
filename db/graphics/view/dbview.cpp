// Views and the current view.
#include "db/graphics/view/dbview.h"

#include <cstring>

#include "db/graphics/vp/dbviewport.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

DbViewXyz viewXyz(const KdbFixedArray<float>& a) { return {a.get(0), a.get(1), a.get(2)}; }
DbViewXy viewXy(const KdbFixedArray<float>& a) { return {a.get(0), a.get(1)}; }

}  // namespace

int DbGetView(DbViewRecord* view) {
  try {
    KdbRef<View> v;
    KdbResult r = View::lookup(v, view->id);
    // The fields are filled only after a successful lookup; otherwise the caller's record keeps
    // what it held.
    if (r.isOk()) {
      std::strncpy(view->name, v->name().c_str(), sizeof view->name - 1);
      // strncpy writes no terminator when the name fills the space, so the last byte is set by
      // hand and at most 31 characters are kept.
      view->name[sizeof view->name - 1] = '\0';
      view->clippingFlag = v->clippingFlag();
      view->cappingFlag = v->cappingFlag();
      view->projRefPoint = viewXyz(v->projRefPoint());
      view->refPoint = viewXyz(v->refPoint());
      view->planeNormal = viewXyz(v->planeNormal());
      view->upVector = viewXyz(v->upVector());
      view->center = viewXy(v->center());
      view->zoom = v->zoom();
      view->projectionType = v->projectionType();
      view->modelScale = viewXyz(v->modelScale());
      view->screenScale = viewXy(v->screenScale());
      view->planeDistance = v->planeDistance();
      view->backPlaneDistance = v->backPlaneDistance();
      view->frontPlaneDistance = v->frontPlaneDistance();
      view->userFlag = v->userFlag();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during get - view table", "DbAlert during get - view table",
                            DB_STS_VIEW_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetCurrentViewId(int* id) {
  // Declared outside the first try because the second one starts from it, after the control info
  // reference has gone.
  KdbRef<Viewport> vp;
  try {
    KdbRef<ControlInfo> info;
    KdbResult r =
        Db::m_current ? Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity) : KdbResult(kdbNoDatabase);
    if (r.isOk()) {
      vp = info->currentVp();
      if (vp.isNull()) return DB_STS_VIEWPORT_NOT_FOUND;
    }
    const int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - control info table",
                                        "DbAlert during select - control info table", DB_STS_VIEWPORT_NOT_FOUND);
    // Returns before *id is set to 0, so a failed control step leaves the caller's value alone,
    // while a viewport without a current view gives 13000013 with *id 0.
    if (status != 0) return status;
  }
  DB_CATCH_RETURN_ZERO
  *id = 0;
  try {
    if (vp.isNull()) return 0;  // the control step threw
    // The view is reached through the viewport's reference, so no separate lookup by id is needed.
    KdbRef<View> view = vp->currentView();
    if (view.isNull()) return DB_STS_VIEW_NOT_FOUND;
    *id = view->id();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
