// The stored model of the results benchmarks: an n x n mesh of QUAD4
// elements with four stress tensors per element (one per node), stored in one
// result case of a database under /tmp; kept open until another size is
// asked for.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "bench/fem_bench_model.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fem/node/dbnode.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drpattern.h"
#include "results/util/femindex.h"
#include "results/util/reslayer.h"

struct StressBenchModel {
  int side = -1;
  int resultCase = 0;
  int resultType = 0;
  int layer = 0;
  char layerName[101] = {};
};
inline StressBenchModel gStressModel;

// Opens (or keeps) the model of side n in /tmp/<prefix>_<n>.db.
inline bool requestStressModel(const std::string& prefix, int n) {
  if (gStressModel.side == n) return true;
  gStressModel.side = -1;
  FEMIndexFree();
  DrPatternsClear();
  DrCoordSystemsClear();
  if (DbIsOpen()) DbCloseDatabase();
  if (!femBenchOpen("/tmp/" + prefix + "_" + std::to_string(n) + ".db")) return false;
  if (!femBenchWriteQuadPlate(n)) return false;
  const size_t elems = static_cast<size_t>(n) * n;
  SumResInfoInsert(0, 0, 0);
  int loadCase = 0, second = 0;
  if (DbCreateLoadCase("LC1", 0, "", 0, nullptr, "", 0.0f, nullptr, &loadCase) != 0) return false;
  if (DbCreateExternalSubCase(loadCase, "Static", &gStressModel.resultCase, &second) != 0) return false;
  if (ResUtlCreateLayerPosition(0, 0, "Mid", &gStressModel.layer) != 0) return false;
  if (ResUtlGetLayerLabel(gStressModel.layer, gStressModel.layerName) != 0) return false;
  char primary[80], secondary[80];
  std::memset(primary, ' ', sizeof primary);
  std::memset(secondary, ' ', sizeof secondary);
  std::memcpy(primary, "Stress", 6);
  std::memcpy(secondary, "Tensor", 6);
  int dataType = 3, form = 1, unit = 0;
  if (DbFCreateResTypes(1, primary, secondary, &dataType, &form, "bench", &unit, &gStressModel.resultType) != 0)
    return false;
  for (size_t e = 0; e < elems; ++e)
    for (int k = 0; k < 4; ++k) {
      const float t[6] = {static_cast<float>(e % 97), -5.0f + k, 2.0f, 1.0f * k, 0.5f, -1.0f};
      if (ResultsDataBulkAddElemTensor(gStressModel.resultType, gStressModel.resultCase,
                                       static_cast<int16_t>(gStressModel.layer), static_cast<int16_t>(-k),
                                       static_cast<int>(e) + 1, 0, 0, t) != 0)
        return false;
    }
  if (DbFlushResultsDataBulk() != 0 || DbCommit() != 0) return false;
  if (FEMIndexValidate() != 0) return false;
  gStressModel.side = n;
  return true;
}
