// Registration of the interpreter's own built-ins, in table order.
#include "sm/interface/smblt.h"
#include "sm/misc/smbltmath.h"

void SmBltSysRegister() {
  struct Row {
    const char* name;
    SmBltFunction function;
  };
  static const Row rows[] = {
      {"mth_sind", SmBltMthSind},
      {"sind", SmBltMthSind},
      {"mth_cosd", SmBltMthCosd},
      {"cosd", SmBltMthCosd},
      {"mth_tand", SmBltMthTand},
      {"tand", SmBltMthTand},
      {"mth_asind", SmBltMthAsind},
      {"asind", SmBltMthAsind},
      {"mth_acosd", SmBltMthAcosd},
      {"acosd", SmBltMthAcosd},
      {"mth_atand", SmBltMthAtand},
      {"atand", SmBltMthAtand},
      {"mth_atan2d", SmBltMthAtan2d},
      {"atan2d", SmBltMthAtan2d},
      {"mth_sinr", SmBltMthSinr},
      {"sinr", SmBltMthSinr},
      {"mth_cosr", SmBltMthCosr},
      {"cosr", SmBltMthCosr},
      {"mth_tanr", SmBltMthTanr},
      {"tanr", SmBltMthTanr},
      {"mth_asinr", SmBltMthAsinr},
      {"asinr", SmBltMthAsinr},
      {"mth_acosr", SmBltMthAcosr},
      {"acosr", SmBltMthAcosr},
      {"mth_atanr", SmBltMthAtanr},
      {"atanr", SmBltMthAtanr},
      {"mth_atan2r", SmBltMthAtan2r},
      {"atan2r", SmBltMthAtan2r},
      {"sqrt", SmBltMthSqrt},
      {"mth_sqrt", SmBltMthSqrt},
      {"ln", SmBltMthLn},
      {"mth_ln", SmBltMthLn},
      {"mth_exp", SmBltMthExp},
      {"exp", SmBltMthExp},
      {"mth_log", SmBltMthLog},
      {"log", SmBltMthLog},
      {"mth_abs", SmBltMthAbs},
      {"abs", SmBltMthAbs},
      {"mth_sign", SmBltMthSign},
      {"sign", SmBltMthSign},
      {"mth_nint", SmBltMthNint},
      {"nint", SmBltMthNint},
      {"mth_max", SmBltMthMax},
      {"max", SmBltMthMax},
      {"mth_min", SmBltMthMin},
      {"min", SmBltMthMin},
      {"mth_mod", SmBltMthMod},
      {"mod", SmBltMthMod},
      {"mth_round", SmBltMthRound},
      {"round", SmBltMthRound},
      {"mth_random", SmBltMthRandom},
      {"mth_random_seed", SmBltMthRandomSeed},
      {"mth_random_max", SmBltMthRandomMax},
  };
  for (const Row& row : rows) SmBltRegister(row.name, row.function);
}
