// Registration of the interpreter's own built-ins, in table order: the
// only place that binds these script names to their functions.
#include "sm/interface/smblt.h"
#include "sm/misc/smbltentry.h"
#include "sm/misc/smbltfio.h"
#include "sm/misc/smbltmath.h"
#include "sm/misc/smbltrec.h"
#include "sm/misc/smbltstr.h"
#include "sm/misc/smbltstrings.h"
#include "sm/misc/smbltsysfn.h"
#include "sm/misc/smbltvirt.h"
#include "sm/misc/smexpand.h"
#include "sm/misc/smio.h"
#include "sm/misc/smuneval.h"

// Fills the registry in a fixed order: the name table, the number forms of four of its names,
// SmBltMthSetNumberForms, and last the second group in SmBltStringsRegister. To add a built-in
// here, give its function the registry calling form and add a row to the table. A number form
// needs a row of its own in the second table as well, under the same name.
void SmBltSysRegister() {
  // One script name and the function it runs. The names are string literals, so their pointers
  // stay valid for the whole run.
  struct Row {
    const char* name;
    SmBltFunction function;
  };
  // A row binds one name, so a function with several names has several rows: write, ui_write and
  // io_write all lead to SmBltIoWrite, and sqrt and mth_sqrt to SmBltMthSqrt. Removing one row
  // takes away that spelling only. The prefix does not tell which group a function belongs to:
  // str_formatc and str_formatf run functions of the SmBltIo group, and sys_list_kvs_functions
  // runs SmBltList. The three mth_random names have no short spelling.
  static const Row rows[] = {
      {"write", SmBltIoWrite},
      {"ui_write", SmBltIoWrite},
      {"io_write", SmBltIoWrite},
      {"ui_writec", SmBltIoWriteC},
      {"io_writec", SmBltIoWriteC},
      {"ui_writef", SmBltIoWriteF},
      {"io_writef", SmBltIoWriteF},
      {"write_line", SmBltIoWriteLine},
      {"ui_write_line", SmBltIoWriteLine},
      {"io_write_line", SmBltIoWriteLine},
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
      {"str_length", SmBltStrLength},
      {"str_maxlength", SmBltStrMaxLength},
      {"str_index", SmBltStrIndex},
      {"str_substr", SmBltStrSubstr},
      {"str_assign", SmBltStrAssign},
      {"str_to_upper", SmBltStrToUpper},
      {"str_to_lower", SmBltStrToLower},
      {"str_to_integer", SmBltStrToInteger},
      {"str_to_real", SmBltStrToReal},
      {"str_to_logical", SmBltStrToLogical},
      {"str_from_integer", SmBltStrFromInteger},
      {"str_from_real", SmBltStrFromReal},
      {"str_from_logical", SmBltStrFromLogical},
      {"str_datatype", SmBltStrDatatype},
      {"str_equal", SmBltStrEqual},
      {"str_formatc", SmBltIoFormatC},
      {"str_formatf", SmBltIoFormatF},
      {"str_find_match", SmBltStrFindMatch},
      {"str_find_nomatch", SmBltStrFindNoMatch},
      {"str_strip_trail", SmBltStrStripTrail},
      {"str_strip_lead", SmBltStrStripLead},
      {"str_token", SmBltStrToken},
      {"str_abbreviation", SmBltStrAbbreviation},
      {"str_to_ascii", SmBltStrToAscii},
      {"str_from_ascii", SmBltStrFromAscii},
      {"fio_openr", SmBltFioOpenR},
      {"fio_openw", SmBltFioOpenW},
      {"fio_opena", SmBltFioOpenA},
      {"fio_close", SmBltFioClose},
      {"fio_delete", SmBltFioDelete},
      {"fio_rewind", SmBltFioRewind},
      {"fio_read", SmBltFioRead},
      {"fio_write", SmBltFioWrite},
      {"fio_writec", SmBltFioWriteC},
      {"fio_writef", SmBltFioWriteF},
      {"fio_save_vars", SmBltFioSaveVars},
      {"sys_poll_option", SmBltSysPollOption},
      {"sys_product", SmBltSysProduct},
      {"sys_company", SmBltSysCompany},
      {"sys_release", SmBltSysRelease},
      {"sys_mktg_namever", SmBltSysMktgNamever},
      {"sys_date", SmBltSysDate},
      {"sys_time", SmBltSysTime},
      {"sys_clock", SmBltSysClock},
      {"sys_cputime", SmBltSysCputime},
      {"sys_move_raw", SmBltSysMoveRaw},
      {"sys_allocate_array", SmBltSysAllocateArray},
      {"sys_reallocate_array", SmBltSysReallocateArray},
      {"sys_free_array", SmBltSysFreeArray},
      {"sys_array_hbound", SmBltSysArrayHbound},
      {"sys_array_lbound", SmBltSysArrayLbound},
      {"sys_array_nbound", SmBltSysArrayNbound},
      {"sys_hash_stat", SmBltSysHashStat},
      {"sys_profile", SmBltSysProfile},
      {"sys_eval", SmBltSysEval},
      {"sys_func_where", SmBltSysFuncWhere},
      {"sys_allocate_string", SmBltSysAllocateString},
      {"sys_reallocate_string", SmBltSysReallocateString},
      {"sys_free_string", SmBltSysFreeString},
      {"sys_sf_callopt", SmBltSysSfCallopt},
      {"sys_sf_argopt", SmBltSysSfArgopt},
      {"sys_sf_write", SmBltSysSfWrite},
      {"sys_sf_vwclear", SmBltSysSfVwclear},
      {"sys_sf_undo", SmBltSysSfUndo},
      {"sys_sf_commit", SmBltSysSfCommit},
      {"sys_trace", SmBltSysTrace},
      {"sys_traceback", SmBltSysTraceback},
      {"sys_input", SmBltSysInput},
      {"sys_stop_input", SmBltSysStopInput},
      {"sys_library", SmBltSysLibrary},
      {"sys_path", SmBltSysPath},
      {"sys_error_counts", SmBltSysErrorCounts},
      {"sys_class_dump", SmBltSysClassDump},
      {"sys_function_dump", SmBltSysFunctionDump},
      {"sys_memory_dump", SmBltSysMemoryDump},
      {"sys_class_get", SmBltSysClassGet},
      {"sys_class_set", SmBltSysClassSet},
      {"sys_get_func_info", SmBltSysGetFuncInfo},
      {"sys_parse_check", SmBltSysParseCheck},
      {"sys_list_kvs_functions", SmBltList},
  };
  // Rows are registered from top to bottom. No name occurs twice in the table, so the outcome does
  // not hang on how a repeated name would be treated; keep it so when adding rows.
  for (const Row& row : rows) SmBltRegister(row.name, row.function);
  // Pairs a name with a second function of type SmBltNumberFunction, which is set beside the
  // ordinary one and does not replace its row above.
  struct NumberRow {
    const char* name;
    SmBltNumberFunction number;
  };
  // The number form is set by name and not by function, so both spellings need a row: with only
  // mth_abs listed, abs would get no number form from this table. The four names here are also in
  // the first table.
  static const NumberRow numberRows[] = {
      {"mth_abs", SmBltMthAbsNumbers},
      {"abs", SmBltMthAbsNumbers},
      {"mth_mod", SmBltMthModNumbers},
      {"mod", SmBltMthModNumbers},
  };
  // Runs after the first loop, so the name is already registered when its number form is set.
  for (const NumberRow& row : numberRows) SmBltSetNumberForm(row.name, row.number);
  // The math group sets its number forms here, again after its names have been registered by the
  // table.
  SmBltMthSetNumberForms();
  // Comes last, so these names follow the table's names in registration order. None of them is
  // also in the table.
  SmBltStringsRegister();
}

// Registers the built-ins kept outside the table: the two string functions, then the ones for
// unevaluated values and dynamic expansion. SmBltSysRegister already calls this, so a start-up
// that runs that function does not need a call of its own.
void SmBltStringsRegister() {
  SmBltRegister("string_to_lower_case", SmBltStringToLowerCase);
  SmBltRegister("string_pattern", SmBltStringPattern);
  // The second name for the same matcher; both spellings take string, pattern and mode, and a
  // change to SmBltStringPattern shows under both.
  SmBltRegister("str_pattern", SmBltStringPattern);
  SmBltRegister("sys_uneval_assign", SmBltUnevalAssign);
  SmBltRegister("sys_evaluate_value_uneval", SmBltEvaluateValueUneval);
  SmBltRegister("sys_expand_dynamic_add", SmBltExpandDynamicAdd);
}
