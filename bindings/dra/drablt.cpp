// Direct results-access built-ins and the contact-condition script call.
#include "bindings/dra/drablt.h"

#include <cstdint>
#include <cstring>

#include "bindings/common/dbblt.h"
#include "bindings/dra/drastream.h"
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

// Turns a capacity given by the script into a usable array room: 20 stays 20, while 0 and -5 both
// give 0. It is needed where the capacity is one argument and the array another, as in the
// external file id query.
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
  // Written out rather than built by a macro because it needs the raw third argument as well as
  // the fetched values.
  DbBltArgs a;
  // Must come before argv[2] is used, as it checks the arguments against the signature. A failed
  // check returns without storing a result. The third argument is fetched as an input text, which
  // is why a constant is let through here and sorted out below.
  if (!a.fetch("s s s i", argc, argv)) return;
  SmValue* target = SmSymbFindTarget(&argv[2]);
  // A missing target gives a null pointer here, so the single test below covers both a constant
  // and a variable without storage.
  char* storage = target ? static_cast<char*>(SmSymbDataPtr(target)) : nullptr;
  if (storage) {
    // One more than the declared length, for the end mark.
    const int room = a.maxLen(2) + 1;
    // The smaller of the script's capacity and the real room wins. With a declared length of 80
    // the room is 81, so a capacity of 200 is cut to 81 and one of 40 stays 40.
    const int capacity = a.i(3) < room ? a.i(3) : room;
    (void)DraReadJobParam(a.s(0), a.s(1), storage, capacity);
  }
  // Reached with or without a target, so a script cannot tell from the result whether a value was
  // stored.
  DbBltStoreStatus(result, 0);
}
DB_BLT_STATUS(SmBltResDraImportResults, "s", DraImportResults(a.s(0)))
DB_BLT_STATUS(SmBltResDraDetachFileByName, "s", DraDetachFileByName(a.s(0)))
DB_BLT_STATUS(SmBltResDraDetachFileByJbr, "s", DraDetachFileByJbr(a.s(0)))

// Readers of results formats this program does not read: their arguments
// are checked as for any built-in, then the message names the format.
DB_BLT_NONE(SmBltAnalysisTkvquarryReadResKvs, "s",
            DraFormatNotRead("analysis_tkvquarry_read_res_kvs", "the solver-database reader"))
DB_BLT_STATUS(SmBltAnalysisVoskReadResKvs, "s", DraFormatNotRead("analysis_vosk_read_res_kvs", "the nonlinear solver"))
DB_BLT_STATUS(SmBltAnalysisAbaqusReadResKvs, "", DraFormatNotRead("analysis_abaqus_read_res_kvs", "analysis code 8"))
DB_BLT_STATUS(SmBltAnalysisAnsysReadResKvs, "", DraFormatNotRead("analysis_ansys_read_res_kvs", "analysis code 9"))
DB_BLT_STATUS(SmBltAnalysisTkvfenwykReadResKvs, "",
              DraFormatNotRead("analysis_tkvfenwyk_read_res_kvs", "analysis code 10"))
DB_BLT_STATUS(SmBltAnalysisLsdyna3dReadResKvs, "",
              DraFormatNotRead("analysis_lsdyna3d_read_res_kvs", "analysis code 11"))
DB_BLT_STATUS(SmBltVoskInitInfoDatabase, "", DraFormatNotRead("vosk_init_info_database", "the nonlinear solver"))
DB_BLT_STATUS(SmBltVoskReadInfoFromFile, "s i", DraFormatNotRead("vosk_read_info_from_file", "the nonlinear solver"))
DB_BLT_STATUS(SmBltVoskGetQualSize, "i I", DraFormatNotRead("vosk_get_qual_size", "the nonlinear solver"))
DB_BLT_NONE(SmBltVoskGetQualData, "i s[]", DraFormatNotRead("vosk_get_qual_data", "the nonlinear solver"))
// No qualifier record is read, so none matches: the id is 1, as for any
// text that no record of the kind carries.
DB_BLT_STATUS(SmBltVoskGetQualId, "i s", ((void)a, 1))
DB_BLT_NONE(SmBltAnalysisBriselReadResult, "s",
            DraFormatNotRead("analysis_brisel_read_result", "the results-server product"))
DB_BLT_STATUS(SmBltBriselSetOptAdaptLoops, "i i",
              DraFormatNotRead("brisel_set_opt_adapt_loops", "the results-server product"))
DB_BLT_NONE(SmBltBriselServerVarSet, "s s", (BrsServerVarSet(a.s(0), a.s(1)), 0))
DB_BLT_NONE(SmBltBriselServerVarGet, "s S", (BrsServerVarGet(a.s(0), a.S(1), a.maxLen(1) + 1), 0))
DB_BLT_NONE(SmBltBriselGetAnalysisType, "I", DraFormatNotRead("brisel_get_analysis_type", "the results-server product"))
DB_BLT_STATUS(SmBltQryInitInfoDatabase, "", DraFormatNotRead("qry_init_info_database", "the solver-database reader"))
DB_BLT_STATUS(SmBltQryReadInfoFromFile, "s i",
              DraFormatNotRead("qry_read_info_from_file", "the solver-database reader"))
DB_BLT_STATUS(SmBltQryGetQualSize, "i I", DraFormatNotRead("qry_get_qual_size", "the solver-database reader"))
DB_BLT_STATUS(SmBltQryGetQualData, "i I[]", DraFormatNotRead("qry_get_qual_data", "the solver-database reader"))

namespace {

// A text type outside 1 to 10, types 7 to 9, or a value the type does not
// allow (below 0 for types 3 and 4, below 1 for the others).
bool draBltQualTextRefused(int type, int value) {
  // Leaves types 1 to 6 and 10. Type 8 is refused whatever its value, since the value is looked at
  // only after this test.
  if (type < 1 || type > 10 || (type >= 7 && type <= 9)) return true;
  // The lower limit depends on the type: value 0 passes for type 3 but is refused for type 1.
  // There is no upper limit.
  return value < ((type == 3 || type == 4) ? 0 : 1);
}

}  // namespace

// The refusal is decided first, and only one branch is evaluated. Type 8 with value 5 gives status
// 1 without calling DraFormatNotRead, while type 3 with value 0 goes on to it. The data query
// below follows the same order, so both answer a bad type alike.
DB_BLT_STATUS(SmBltQryGetTextForQualSize, "i i I",
              draBltQualTextRefused(a.i(0), a.i(1))
                  ? 1
                  : DraFormatNotRead("qry_get_text_for_qual_size", "the solver-database reader"))
DB_BLT_STATUS(SmBltQryGetTextForQualData, "i i S",
              draBltQualTextRefused(a.i(0), a.i(1))
                  ? 1
                  : DraFormatNotRead("qry_get_text_for_qual_data", "the solver-database reader"))
DB_BLT_STATUS(SmBltQryGetDqForIqSize, "i i i I",
              DraFormatNotRead("qry_get_dq_for_iq_size", "the solver-database reader"))
DB_BLT_STATUS(SmBltQryGetDqForIqData, "i i i I[]",
              DraFormatNotRead("qry_get_dq_for_iq_data", "the solver-database reader"))
DB_BLT_STATUS(SmBltQryGetNumAeroConfig, "s I",
              DraFormatNotRead("qry_get_num_aero_config", "the solver-database reader"))
DB_BLT_STATUS(SmBltQryGetNumNlinearAero, "I[] I[] I[]",
              DraFormatNotRead("qry_get_num_nlinear_aero", "the solver-database reader"))
DB_BLT_STATUS(SmBltQryGetNlinearAeroData, "i i[] i[] i[] i i i s[] s[] I[] I[] R[] R[] R[]",
              DraFormatNotRead("qry_get_nlinear_aero_data", "the solver-database reader"))

// The job-parameter stream.
DB_BLT_STATUS(SmBltTkvDraInitStream, "", DraParamsInitStream())
DB_BLT_STATUS(SmBltTkvDraAddParam, "s s", DraParamsAddParam(a.s(0), a.s(1)))
DB_BLT_STATUS(SmBltTkvDraGetParam, "s S", DraParamsGetParam(a.s(0), a.S(1), a.maxLen(1) + 1))
DB_BLT_STATUS(SmBltTkvDraFinishStream, "", DraParamsFinishStream())
DB_BLT_STATUS(SmBltTkvDraDeinitStream, "", DraParamsDeinitStream())
DB_BLT_STATUS(SmBltTkvDraReadResStreamKvs, "", DraReadResStream())
DB_BLT_STATUS(SmBltTkvDraReadDballKvs, "", DraReadResDball())

void DraBltRegister() {
  // Static storage keeps the rows valid after this function returns. The text is the name scripts
  // call, and the wrapper beside it must be the one defined for that name, because each has the
  // same function type and a mismatch would still compile.
  static const DbBltRow rows[] = {
      {"analysis_tkvquarry_read_res_kvs", SmBltAnalysisTkvquarryReadResKvs},
      {"analysis_vosk_read_res_kvs", SmBltAnalysisVoskReadResKvs},
      {"analysis_abaqus_read_res_kvs", SmBltAnalysisAbaqusReadResKvs},
      {"analysis_ansys_read_res_kvs", SmBltAnalysisAnsysReadResKvs},
      {"analysis_tkvfenwyk_read_res_kvs", SmBltAnalysisTkvfenwykReadResKvs},
      {"analysis_lsdyna3d_read_res_kvs", SmBltAnalysisLsdyna3dReadResKvs},
      {"vosk_init_info_database", SmBltVoskInitInfoDatabase},
      {"vosk_read_info_from_file", SmBltVoskReadInfoFromFile},
      {"vosk_get_qual_size", SmBltVoskGetQualSize},
      {"vosk_get_qual_data", SmBltVoskGetQualData},
      {"vosk_get_qual_id", SmBltVoskGetQualId},
      {"analysis_brisel_read_result", SmBltAnalysisBriselReadResult},
      {"brisel_set_opt_adapt_loops", SmBltBriselSetOptAdaptLoops},
      {"brisel_server_var_set", SmBltBriselServerVarSet},
      {"brisel_server_var_get", SmBltBriselServerVarGet},
      {"brisel_get_analysis_type", SmBltBriselGetAnalysisType},
      {"res_dra_detach_file_kvs", SmBltResDraDetachFileKvs},
      {"res_dra_file_name", SmBltResDraFileName},
      {"res_dra_get_res_file_by_name", SmBltResDraGetResFileByName},
      {"res_dra_get_ext_res_file_ids", SmBltResDraGetExtResFileIds},
      {"db_count_ext_res_files", SmBltDbCountExtResFiles},
      {"res_dra_read_job_param", SmBltResDraReadJobParam},
      {"res_dra_import_results", SmBltResDraImportResults},
      {"res_dra_detach_file_by_name", SmBltResDraDetachFileByName},
      {"res_dra_detach_file_by_jbr", SmBltResDraDetachFileByJbr},
      {"qry_init_info_database", SmBltQryInitInfoDatabase},
      {"qry_read_info_from_file", SmBltQryReadInfoFromFile},
      {"qry_get_qual_size", SmBltQryGetQualSize},
      {"qry_get_qual_data", SmBltQryGetQualData},
      {"qry_get_text_for_qual_size", SmBltQryGetTextForQualSize},
      {"qry_get_text_for_qual_data", SmBltQryGetTextForQualData},
      {"qry_get_dq_for_iq_size", SmBltQryGetDqForIqSize},
      {"qry_get_dq_for_iq_data", SmBltQryGetDqForIqData},
      {"qry_get_num_aero_config", SmBltQryGetNumAeroConfig},
      {"qry_get_num_nlinear_aero", SmBltQryGetNumNlinearAero},
      {"qry_get_nlinear_aero_data", SmBltQryGetNlinearAeroData},
      {"tkv_dra_init_stream", SmBltTkvDraInitStream},
      {"tkv_dra_add_param", SmBltTkvDraAddParam},
      {"tkv_dra_get_param", SmBltTkvDraGetParam},
      {"tkv_dra_finish_stream", SmBltTkvDraFinishStream},
      {"tkv_dra_deinit_stream", SmBltTkvDraDeinitStream},
      {"tkv_dra_read_res_stream_kvs", SmBltTkvDraReadResStreamKvs},
      {"tkv_dra_read_dball_kvs", SmBltTkvDraReadDballKvs},
  };
  // The row count is worked out from the array size, so it follows the table when rows are added
  // or removed.
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

// The cells hold the host's storage (storage class 0): the script may assign
// the ids; only an integer scalar result is read back.
int C2P_vosk_create_contact_lbc(const char* name, int kind, int count, int* ids) {
  // Comes first so that the script system is set up before cells are prepared and the function is
  // called.
  SmInit();
  // A null name is sent as an empty text, which keeps the strlen below valid.
  const char* text = name ? name : "";
  std::int32_t spare = 0;
  // The last bound is the count, but at least 1: a count of 3 gives 3, and a count of 0 or -2
  // gives 1, which is the size of the spare integer used in that case.
  std::int32_t bounds[3] = {1, 1, count > 0 ? count : 1};
  SmValue cells[4];
  // Each cell is initialised before its storage class is set; the other order would let SmSymbInit
  // overwrite the class.
  for (SmValue& c : cells) {
    SmSymbInit(&c);
    c.storageClass = SM_CLASS_EMPTY;
  }
  // The name cell borrows the caller's text instead of copying it. Its maxLen is the length
  // without the end mark, so "abc" gives 3.
  cells[0].dataType = SM_TYPE_STRING;
  cells[0].maxLen = static_cast<std::int32_t>(std::strlen(text));
  // The cast is needed only because the cell's pointer is not const; the text still belongs to the
  // caller.
  cells[0].value.p = const_cast<char*>(text);
  // The kind and the count are stored in the cells themselves, so a script that assigns to them
  // does not change the caller's variables.
  cells[1].dataType = SM_TYPE_INTEGER;
  cells[1].value.i = kind;
  cells[2].dataType = SM_TYPE_INTEGER;
  // The count goes over unaltered, even when it is 0 or negative, so the script sees the real
  // request although the bound was raised.
  cells[2].value.i = count;
  cells[3].dataType = SM_TYPE_INTEGER;
  // The cell only points to the local bounds array, which therefore has to stay in scope until the
  // call is over.
  cells[3].bounds = bounds;
  // With a usable list the cell points at the caller's own array, so ids assigned by the script
  // land there and need no copying back. For an empty list the spare integer gives the cell valid
  // storage, and whatever is written to it is dropped.
  cells[3].value.p = (count > 0 && ids) ? ids : &spare;
  // The 4 has to match the size of cells, and the cell order is the script function's argument
  // order: name, kind, count, ids.
  return SmCallScriptFunctionInt("C2P_vosk_create_contact_lbc", 4, cells);
}
