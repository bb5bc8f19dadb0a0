// A geometry session with the solid modeller started, for tests over bodies
// held by the kernel: shapes of the modelling library received by the kernel
// through a transmit file, and CAD face blobs (form 1010) of their faces.
#pragma once

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <gp_Ax2.hxx>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pref/env/env_pref.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmps.h"
#include "sgm/sgmxmt.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "tests/sgm/sgmtestkernel.h"
#include "utilities/message/message.h"

namespace sgmtest {

// A 40 x 30 x 20 block with a hole of radius 6 through it: seven faces.
inline TopoDS_Shape blockWithHole() {
  const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-20, -15, 0), 40, 30, 20).Shape();
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3, 2, -5), gp_Dir(0, 0, 1)), 6, 30).Shape();
  return BRepAlgoAPI_Cut(block, hole).Shape();
}

// A geometry session with the modeller started and the surface-form hooks
// installed; the modeller stopped after.
class ModellerSession : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    if (!SgmPsKernelStarted()) {
      ASSERT_EQ(SgmPsStartModeller(), 0);
    }
    SgmRegisterSurfaceFormHooks();
  }
  void TearDown() override {
    if (SgmPsKernelStarted()) (void)SgmPsStopModeller();
    GeomSession::TearDown();
  }
};

// The session: the modeller started, the surface-form and geometry-service
// hooks installed, questions answered "keep", duplicate geometry not asked
// for.
class KernelBodySession : public ModellerSession {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ModellerSession::SetUp());
    SgmRegisterGeomServiceHooks();
    previous_ = UiSetFormHook(keepAnswer);
    EnvPrefDelete("create_dup_geometry");
  }
  void TearDown() override {
    UiSetFormHook(previous_);
    // The parts registered by the writes go with the kernel's session.
    EdsPsBlobTransmitReset();
    SgmIncongruentGeomCleanup();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    ModellerSession::TearDown();
  }
  // The kernel's body of the shape, received from a transmit file (the
  // shape's text, then the part trailer); 0 when none is received.
  int receive(const TopoDS_Shape& shape) {
    file_ = std::filesystem::temp_directory_path() /
            ("sgmkernelbody_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".xmt_txt");
    std::ostringstream text;
    BRepTools::Write(shape, text);
    const std::string brep = text.str();
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out << brep << "\n@solidkernel-part 1 1 " << brep.size() << "\n@end\n";
    out.close();
    int n = 0;
    int* parts = nullptr;
    EXPECT_EQ(PK_PART_receive(file_.string().c_str(), &n, &parts), 0);
    if (n != 1) return 0;
    const int body = parts[0];
    PK_MEMORY_free(parts);
    // The part belongs to a CAD model of its name, as a received part does:
    // its CAD-linked pieces are registered when written.
    SgmPsSetXmtName(body, "kernelbody");
    EXPECT_GT(geomtest::makeCadModel("kernelbody", 101867), 0);
    return body;
  }
  // The faces of a received body.
  static std::vector<int> faces(int body) {
    int n = 0;
    int* list = nullptr;
    EXPECT_EQ(PK_BODY_ask_faces(body, &n, &list), 0);
    std::vector<int> out(list, list + n);
    PK_MEMORY_free(list);
    return out;
  }
  // The CAD face blob (form 1010) of a kernel face over its parameter box.
  static std::vector<int32_t> cadFaceBlob(int face) { return sgmtest::cadFaceBlob(face); }

 private:
  static int keepAnswer(int, int, const char*, const char*, int, const int*, int) { return 1; }
  UiFormHook previous_ = nullptr;
  std::filesystem::path file_;
};

}  // namespace sgmtest
