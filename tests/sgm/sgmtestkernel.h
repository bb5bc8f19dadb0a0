// The kernel's cylinder part of the test data, shared by the session and
// CAD update tests: the received body, its lateral face and CAD face blobs
// of kernel faces.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/solidkernel/solidkernel.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmtest {

// The body of the received cylinder part; 0 when it cannot be received.
inline int receiveCylinder() {
  int n = 0;
  int* parts = nullptr;
  const std::string key = std::string(KRV_TEST_DATA_DIR) + "/sgm/cylinder.xmt_txt";
  if (PK_PART_receive(key.c_str(), &n, &parts) != 0 || n != 1) return 0;
  const int body = parts[0];
  PK_MEMORY_free(parts);
  return body;
}

// The face of the body that lies on the kernel's cylinder (the last one
// found), asserted to be there.
inline void lateralFace(int body, int* lateral) {
  int n = 0;
  int* faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
  for (int i = 0; i < n; ++i) {
    int surf = 0, cls = 0;
    ASSERT_EQ(PK_FACE_ask_surf(faces[i], &surf), 0);
    ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
    if (cls == SK_CLASS_CYL) *lateral = faces[i];
  }
  PK_MEMORY_free(faces);
  ASSERT_NE(*lateral, 0);
}

// The CAD face blob (form 1010) of a kernel face over its parameter box.
inline std::vector<int32_t> cadFaceBlob(int face) {
  double box[4];
  EXPECT_EQ(PK_FACE_find_uvbox(face, box), 0);
  std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_CAD_FACE, 1, 1, {face, 0, 0});
  blob[18] = word(static_cast<float>(box[0])), blob[19] = word(static_cast<float>(box[2]));
  blob[20] = word(static_cast<float>(box[1])), blob[21] = word(static_cast<float>(box[3]));
  return blob;
}

}  // namespace sgmtest
