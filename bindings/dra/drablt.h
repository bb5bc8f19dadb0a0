// Built-ins of direct results access: registered results files named,
// detached and counted from scripts, job files read and results imported;
// and the entry through which the nonlinear-solver model import calls the
// script function that creates a contact condition.
#pragma once

// Registers the direct results-access built-ins in table order through
// SmBltRegister: the readers of the other solvers' results and their
// qualifier tables (analysis_*_read_res_kvs, vosk_*, qry_*,
// analysis_brisel_read_result, brisel_set_opt_adapt_loops,
// brisel_get_analysis_type: their formats are not read, which they report
// with 4012057), brisel_server_var_set and brisel_server_var_get,
// res_dra_detach_file_kvs, res_dra_file_name,
// res_dra_get_res_file_by_name (file id, analysis code and parameter set of
// a file's newest registration), res_dra_get_ext_res_file_ids,
// db_count_ext_res_files, res_dra_read_job_param (a job file's value of a
// key into a string variable), res_dra_import_results,
// res_dra_detach_file_by_name, res_dra_detach_file_by_jbr, the qualifier
// readers qry_*, and the job-parameter stream (tkv_dra_init_stream,
// tkv_dra_add_param, tkv_dra_get_param, tkv_dra_finish_stream,
// tkv_dra_deinit_stream, tkv_dra_read_res_stream_kvs, and
// tkv_dra_read_dball_kvs, which imports a structural-solver database's
// results with the stream's job parameters).
void DraBltRegister();

// Calls the script function "C2P_vosk_create_contact_lbc" with the contact
// body name, the kind and the count by value and the ids as an integer
// array of the count's length (one element when the count is below 1). The
// function's integer result; 0 when it gives none, a result of another
// kind, or the interpreter refuses the call.
int C2P_vosk_create_contact_lbc(const char* name, int kind, int count, int* ids);
