// The kernel's cylinder part of the test data, shared by the session and
// CAD update tests.
#pragma once

#include <string>

#include "platform/solidkernel/solidkernel.h"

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

}  // namespace sgmtest
