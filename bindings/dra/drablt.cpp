// Direct results-access built-ins and the contact-condition script call.
#include "bindings/dra/drablt.h"

#include <cstdint>
#include <cstring>

#include "bindings/common/dbblt.h"
#include "db/results/resload/dbextfile.h"
#include "results/DirectAccess/draextfiles.h"
#include "results/DirectAccess/drajobparam.h"
#include "results/DirectAccess/dratransport.h"
#include "sm/execute/smexe.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"

namespace {

// Characters of a registered results file's name.
constexpr int kDraBltPathRoom = 256;

long draBltRoom(int capacity) { return capacity > 0 ? capacity : 0; }

}  // namespace

// The second argument is not read: the detach takes the file id and the
// parameter-set id.
DB_BLT_STATUS(SmBltResDraDetachFileKvs, "i i i", DraDetachFile(a.i(0), a.i(2)))
// Argument 3 comes in as the parameter-set id to look up with and comes
// back as the file's own.
DB_BLT_STATUS(SmBltResDraFileName, "i I I S", DraGetResFileName(a.i(0), a.I(1), a.I(2), a.S(3, kDraBltPathRoom)))
DB_BLT_STATUS(SmBltResDraGetResFileByName, "s I I I", DraGetResFileByName(a.s(0), a.I(1), a.I(2), a.I(3)))
DB_BLT_STATUS(SmBltResDraGetExtResFileIds, "i I I[]", DraGetExtResFileIds(a.i(0), a.I(1), a.ia(2, draBltRoom(a.i(0)))))
DB_BLT_STATUS(SmBltDbCountExtResFiles, "I", DbCountExtResultsFiles(a.I(0)))

// The value goes into the storage of the third argument when it is an
// assignable variable, the capacity held to that storage (its declared
// length and the end mark); a constant there takes nothing. The result is
// 0 whatever was read.
void SmBltResDraReadJobParam(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("s s s i", argc, argv)) return;
  SmValue* target = SmSymbFindTarget(&argv[2]);
  char* storage = target ? static_cast<char*>(SmSymbDataPtr(target)) : nullptr;
  if (storage) {
    const int room = a.maxLen(2) + 1;
    const int capacity = a.i(3) < room ? a.i(3) : room;
    (void)DraReadJobParam(a.s(0), a.s(1), storage, capacity);
  }
  DbBltStoreStatus(result, 0);
}
DB_BLT_STATUS(SmBltResDraImportResults, "s", DraImportResults(a.s(0)))
DB_BLT_STATUS(SmBltResDraDetachFileByName, "s", DraDetachFileByName(a.s(0)))
DB_BLT_STATUS(SmBltResDraDetachFileByJbr, "s", DraDetachFileByJbr(a.s(0)))

void DraBltRegister() {
  static const DbBltRow rows[] = {
      {"res_dra_detach_file_kvs", SmBltResDraDetachFileKvs},
      {"res_dra_file_name", SmBltResDraFileName},
      {"res_dra_get_res_file_by_name", SmBltResDraGetResFileByName},
      {"res_dra_get_ext_res_file_ids", SmBltResDraGetExtResFileIds},
      {"db_count_ext_res_files", SmBltDbCountExtResFiles},
      {"res_dra_read_job_param", SmBltResDraReadJobParam},
      {"res_dra_import_results", SmBltResDraImportResults},
      {"res_dra_detach_file_by_name", SmBltResDraDetachFileByName},
      {"res_dra_detach_file_by_jbr", SmBltResDraDetachFileByJbr},
  };
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

// The cells hold the host's storage (storage class 0): the script may assign
// the ids; only an integer scalar result is read back.
int C2P_vosk_create_contact_lbc(const char* name, int kind, int count, int* ids) {
  SmInit();
  const char* text = name ? name : "";
  std::int32_t spare = 0;
  std::int32_t bounds[3] = {1, 1, count > 0 ? count : 1};
  SmValue cells[4];
  for (SmValue& c : cells) {
    SmSymbInit(&c);
    c.storageClass = SM_CLASS_EMPTY;
  }
  cells[0].dataType = SM_TYPE_STRING;
  cells[0].maxLen = static_cast<std::int32_t>(std::strlen(text));
  cells[0].value.p = const_cast<char*>(text);
  cells[1].dataType = SM_TYPE_INTEGER;
  cells[1].value.i = kind;
  cells[2].dataType = SM_TYPE_INTEGER;
  cells[2].value.i = count;
  cells[3].dataType = SM_TYPE_INTEGER;
  cells[3].bounds = bounds;
  cells[3].value.p = (count > 0 && ids) ? ids : &spare;
  return SmCallScriptFunctionInt("C2P_vosk_create_contact_lbc", 4, cells);
}
