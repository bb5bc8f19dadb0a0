// Materials of the database an end-to-end run wrote, read through the
// access functions.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "db/fa/mp/dbmaterial.h"

// Material name -> id.
inline std::map<std::string, int> e2eMaterialIds() {
  std::map<std::string, int> out;
  EXPECT_EQ(DbFGetAllMaterialNames(), 0);
  char name[64];
  int id = 0, category = 0, linearity = 0, directionality = 0, type = 0;
  while (DbFGetNextMaterialName(name, &id, &category, &linearity, &directionality, &type) == 0) out[name] = id;
  return out;
}
