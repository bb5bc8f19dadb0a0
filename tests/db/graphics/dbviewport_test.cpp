// Viewports, views and posted groups.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "db/graphics/view/dbview.h"
#include "db/graphics/vp/dbviewport.h"
#include "tests/db/pref/dbmodeltest.h"

using dbtest::MessageCapture;

namespace {

// Builds a small set of groups, a view and two viewports, then checks the Db query functions
// against it. Tests call makeGraphics first when they need the data, and makeCurrent afterwards to
// switch the viewport that the control record points at. The current-view queries follow that
// chain from control record to viewport to view, and the tests break it at different links to tell
// the status codes apart. The other tests cover the id list, the names, the posted-group walk and
// the full view record.
class ViewportTest : public dbmodeltest::ModelDbTest {
 protected:
  KdbRef<ControlInfo> controlInfo() {
    KdbRef<ControlInfo> info;
    EXPECT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    return info;
  }
  // Groups 3 and 5, a view, viewport 1 "main" (both groups posted, the view
  // current) and viewport 2 "side" (nothing posted, no view).
  void makeGraphics(bool current) {
    KdbRef<Group> g3, g5;
    ASSERT_TRUE(Group::insert(g3, 3).isOk());
    ASSERT_TRUE(g3->set_name("g3").isOk());
    ASSERT_TRUE(Group::insert(g5, 5).isOk());
    ASSERT_TRUE(g5->set_name("g5").isOk());
    KdbRef<View> view;
    ASSERT_TRUE(View::insert(view, 11).isOk());
    ASSERT_TRUE(view->set_name("front").isOk());
    ASSERT_TRUE(view->set_clippingFlag(1).isOk());
    ASSERT_TRUE(view->set_cappingFlag(2).isOk());
    ASSERT_TRUE(view->set_projectionType(3).isOk());
    ASSERT_TRUE(view->set_userFlag(4).isOk());
    ASSERT_TRUE(view->set_zoom(1.5f).isOk());
    ASSERT_TRUE(view->set_planeDistance(10.0f).isOk());
    ASSERT_TRUE(view->set_backPlaneDistance(20.0f).isOk());
    ASSERT_TRUE(view->set_frontPlaneDistance(-20.0f).isOk());
    for (int i = 0; i < 3; ++i) {
      // Each component gets its own value, so a swapped axis shows up: the up vector is (0, 1, 0),
      // the model scale (2, 3, 4) and the projection reference point (0, 0.5, 1). ViewRecord
      // expects 4 and 1 for the last two z values.
      ASSERT_TRUE(view->upVector().set(i, i == 1 ? 1.0f : 0.0f).isOk());
      ASSERT_TRUE(view->modelScale().set(i, 2.0f + i).isOk());
      ASSERT_TRUE(view->projRefPoint().set(i, 0.5f * i).isOk());
    }
    ASSERT_TRUE(view->center().set(0, 7.0f).isOk());
    ASSERT_TRUE(view->center().set(1, 8.0f).isOk());
    ASSERT_TRUE(view->screenScale().set(1, 0.25f).isOk());
    ASSERT_TRUE(view.update().isOk());
    KdbRef<Viewport> main, side;
    ASSERT_TRUE(Viewport::insert(main, 1).isOk());
    ASSERT_TRUE(main->set_name("main").isOk());
    ASSERT_TRUE(main->set_activeGroup(g3).isOk());
    ASSERT_TRUE(main->postedGroups().insert(g5).isOk());
    ASSERT_TRUE(main->postedGroups().insert(g3).isOk());
    ASSERT_TRUE(main->set_currentView(view).isOk());
    ASSERT_TRUE(main.update().isOk());
    ASSERT_TRUE(Viewport::insert(side, 2).isOk());
    ASSERT_TRUE(side->set_name("side").isOk());
    ASSERT_TRUE(side.update().isOk());
    // With false both viewports exist but the control record names neither, which is the state
    // NoCurrentViewport needs.
    if (current) {
      KdbRef<ControlInfo> info = controlInfo();
      ASSERT_TRUE(info->set_currentVp(main).isOk());
      ASSERT_TRUE(info.update().isOk());
    }
  }
  // Looks the viewport up instead of creating it, so makeGraphics must have run before.
  void makeCurrent(int viewportId) {
    KdbRef<Viewport> vp;
    ASSERT_TRUE(Viewport::lookup(vp, viewportId).isOk());
    KdbRef<ControlInfo> info = controlInfo();
    ASSERT_TRUE(info->set_currentVp(vp).isOk());
    ASSERT_TRUE(info.update().isOk());
  }
};

TEST_F(ViewportTest, NoCurrentViewport) {
  makeGraphics(false);
  int id = -1;
  EXPECT_EQ(DbGetCurrentViewportId(&id), 0);
  EXPECT_EQ(id, 0);
  id = -1;
  // Without a current viewport the viewport query succeeds with id 0, but the view query fails,
  // with the same status an unknown viewport name gives.
  EXPECT_EQ(DbGetCurrentViewId(&id), 13000014);
}

TEST_F(ViewportTest, CurrentViewportAndView) {
  makeGraphics(true);
  int id = -1;
  EXPECT_EQ(DbGetCurrentViewportId(&id), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(DbGetCurrentViewId(&id), 0);
  EXPECT_EQ(id, 11);
  makeCurrent(2);
  id = -1;
  // Viewport 2 exists but has no view, so the status differs from the one for no current viewport,
  // and the id is reset to 0.
  EXPECT_EQ(DbGetCurrentViewId(&id), 13000013);
  EXPECT_EQ(id, 0);
}

TEST_F(ViewportTest, MissingControlRecordIsAFailureOnlyForTheViewport) {
  KdbRef<ControlInfo> info = controlInfo();
  ASSERT_TRUE(info.remove().isOk());
  MessageCapture capture;
  int id = -1;
  // The view query has to come first: it must leave no message and no pending abort, and the
  // viewport query below sets both.
  EXPECT_EQ(DbGetCurrentViewId(&id), 13000014);
  EXPECT_TRUE(MessageCapture::lines().empty());
  EXPECT_EQ(DbIsAbortPending(), 0);
  EXPECT_EQ(DbGetCurrentViewportId(&id), 13000007);
  EXPECT_EQ(id, 0);
  ASSERT_EQ(MessageCapture::lines().size(), 1u);
  EXPECT_EQ(capture.count("code = 100 vector = []; DbAbort during record select - control_info table."), 1);
  EXPECT_EQ(DbIsAbortPending(), 1);
}

TEST_F(ViewportTest, IdsNamesAndIdList) {
  // The count starts at -1 so that the 0 expected below proves the call wrote it, even with no
  // viewports stored.
  DbIdList list{-1, nullptr};
  EXPECT_EQ(DbGetViewportIds(&list), 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.ids, nullptr);
  EXPECT_EQ(DbIdFree(&list), 0);

  makeGraphics(true);
  ASSERT_EQ(DbGetViewportIds(&list), 0);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.ids[0], 1);
  EXPECT_EQ(list.ids[1], 2);
  EXPECT_EQ(DbIdFree(&list), 0);
  EXPECT_EQ(list.ids, nullptr);
  // A list that was already freed has null ids, and freeing it again must still return 0.
  EXPECT_EQ(DbIdFree(&list), 0);

  int id = -1;
  EXPECT_EQ(DbGetViewportId("side", &id), 0);
  EXPECT_EQ(id, 2);
  id = -1;
  EXPECT_EQ(DbGetViewportId("nowhere", &id), 13000014);
  // An unknown name leaves the caller's id untouched, unlike the current-view query, which writes
  // 0 on failure.
  EXPECT_EQ(id, -1);
  char name[32] = "";
  EXPECT_EQ(DbGetViewportName(1, name), 0);
  EXPECT_STREQ(name, "main");
  EXPECT_EQ(DbGetViewportName(9, name), 13000014);
}

TEST_F(ViewportTest, PostedGroupWalk) {
  makeGraphics(true);
  int id = -1;
  ASSERT_EQ(DbGetAllPostedGroupIds(2), 0);
  // Starting a walk on a viewport without posted groups succeeds, and the first step reports it.
  // That status differs from the one that ends a walk which did return groups.
  EXPECT_EQ(DbGetNextPostedGroupId(&id), 13000085);
  ASSERT_EQ(DbGetAllPostedGroupIds(1), 0);
  std::vector<int> ids;
  int st;
  while ((st = DbGetNextPostedGroupId(&id)) == 0) ids.push_back(id);
  EXPECT_EQ(st, 13000117);
  // Sorting keeps the test independent of the order in which the walk returns the groups.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{3, 5}));
  // An unknown viewport is not reported by the return value; only the SQL code 100 shows that no
  // row was found.
  EXPECT_EQ(DbGetAllPostedGroupIds(42), 0);
  EXPECT_EQ(DbLastSqlCode, 100);
}

TEST_F(ViewportTest, ViewRecord) {
  makeGraphics(true);
  DbViewRecord view{};
  // The id is the input that selects the view; the call fills in the other fields of the same
  // record.
  view.id = 11;
  ASSERT_EQ(DbGetView(&view), 0);
  EXPECT_STREQ(view.name, "front");
  EXPECT_EQ(view.clippingFlag, 1);
  EXPECT_EQ(view.cappingFlag, 2);
  EXPECT_EQ(view.projectionType, 3);
  EXPECT_EQ(view.userFlag, 4);
  EXPECT_FLOAT_EQ(view.zoom, 1.5f);
  EXPECT_FLOAT_EQ(view.upVector.y, 1.0f);
  EXPECT_FLOAT_EQ(view.modelScale.z, 4.0f);
  EXPECT_FLOAT_EQ(view.projRefPoint.z, 1.0f);
  EXPECT_FLOAT_EQ(view.center.x, 7.0f);
  EXPECT_FLOAT_EQ(view.center.y, 8.0f);
  EXPECT_FLOAT_EQ(view.screenScale.y, 0.25f);
  EXPECT_FLOAT_EQ(view.planeDistance, 10.0f);
  EXPECT_FLOAT_EQ(view.frontPlaneDistance, -20.0f);
  // The projection type follows the zoom in the record.
  EXPECT_EQ(offsetof(DbViewRecord, projectionType), offsetof(DbViewRecord, zoom) + 4);
  DbViewRecord missing{};
  missing.id = 12;
  EXPECT_EQ(DbGetView(&missing), 13000013);
}

}  // namespace
