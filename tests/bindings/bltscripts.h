// Scripts that call the built-ins of the bindings by name, shared by the run
// with the interpreter's own start-up and the run with the translator's: the
// names of every registration table, one call of each with one argument too
// many, and per table scripts with good and bad arguments whose outputs are
// worked by hand or from closed forms.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymtab.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "sgm/toolkit/sgmarclength.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmcurvetestutil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "geom/eval/geosolid.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/toolkit/toolkitcurves.h"
#include "tests/sm/smtestrun.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/results/resaccess/globalvar.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drsource.h"
#include "results/util/resextract.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace bltscripts {

// A built-in and its argument count; -1 for the two that take a range, whose
// row gives a count outside it.
struct Named {
  const char* name;
  int argc;
  int badCount = -1;
  // The lowest count of a range; the message names it and the highest.
  int low = -1;
};

struct Table {
  const char* library;
  std::vector<Named> names;
};

inline const std::vector<Table>& tables() {
  static const std::vector<Table> all = {
      {"strings",
       {{"string_to_lower_case", 1},
        {"string_pattern", 3},
        {"str_pattern", 3},
        {"sys_uneval_assign", 2},
        {"sys_evaluate_value_uneval", 2},
        {"sys_expand_dynamic_add", 1}}},
      {"transforms",
       {{"sgm_transform_translate", 8},
        {"sgm_transform_translate_v1", 10},
        {"sgm_transform_rotate", 10},
        {"sgm_transform_scale", 9},
        {"sgm_transform_mirror", 8},
        {"sgm_transform_mcord", 7},
        {"sgm_transform_pivot", 8},
        {"sgm_transform_position", 11},
        {"sgm_transform_mscale", 9},
        {"sgm_u_calc_mscale_mat", 8}}},
      {"toolkit",
       {{"sgm_get_curve_length", 2},
        {"sgm_get_surface_area", 2},
        {"sgm_get_solid_volume", 2},
        {"sgm_curve_evaluate", 5},
        {"sgm_solid_evaluate", 7},
        {"sgm_surface_evaluate", 6},
        {"sgm_db_get_blob_size", 4},
        {"sgm_db_get_curve", 4},
        {"sgm_db_get_surface", 4},
        {"sgm_db_get_plane", 4},
        {"sgm_db_get_solid", 4},
        {"sgm_get_arc_center_radius", 4},
        {"sgm_curve_compare", 4},
        {"sgm_intersect_curves", 7},
        {"sgm_trm_sf_true_by_id", 1},
        {"sgm_create_curve_on_surface", 4},
        {"query_pts_on_surf", 7},
        {"sgm_nearest_point_on_curve", 4},
        {"sgm_nearest_point_on_curve_aea", 4},
        {"sgm_nearest_point_on_surface", 5},
        {"sgm_nearest_point_on_surface1", 5},
        {"prj_pt_2_pln", 3},
        {"sgm_curve_convert_s_to_u", 5},
        {"sgm_curve_convert_u_to_s", 5},
        {"get_arc_center_3d", 8},
        {"curve_parm_to_arc", 5},
        {"curve_arc_to_parm", 5},
        {"closest_point_to_boundary", 8},
        {"in_out_on", 4},
        {"prj_pt_2_vec", 5},
        {"least_squares_plane", 4},
        {"sgm_boxcrv2", 2},
        {"sgm_boxsrf", 2},
        {"sgm_mdptsfx", 6},
        {"sgm_mdptsgx", 6},
        {"sgm_mdptsfqx", 6},
        {"sgm_mdptsgqx", 6},
        {"sgm_mdptcv_xlst", 7},
        {"sgm_cvcomp", 5},
        {"sgm_cvcomp1", 6},
        {"sgm_is_point_in_box", 2},
        {"sgm_does_box_intr_box", 2},
        {"sgm_is_box_subset_box", 2},
        {"sgm_is_box_not_superset_box", 2},
        {"sgm_is_box_empty", 1},
        {"sgm_set_box_big", 1},
        {"sgm_set_box_empty", 1},
        {"sgm_box_intersection", 3},
        {"sgm_box_n_intersection", 3},
        {"sgm_box_enclosing", 3},
        {"sgm_box_n_enclosing", 3},
        {"closest_pnt_surf", 7},
        {"closest_pnt_surf_dbl", 7},
        {"closest_pnt_surf1_dbl", 7}}},
      {"geometry database",
       {{"sgm_db_modify_entity_label", 3},
        {"sgm_db_get_edge_vertex_ids", 2},
        {"sgm_db_get_type_entity_num", 2},
        {"sgm_db_count_labeled_entity", 2},
        {"sgm_db_get_num_entity_types", 3},
        {"sgm_db_get_gen_face_edge_ids", 6},
        {"sgm_db_get_gen_face_vertex_ids", 3},
        {"sgm_db_get_gen_body_face_ids", 6},
        {"sgm_db_get_num_faces_body", 3},
        {"sgm_db_get_point", 3},
        {"sgm_db_get_company_of_origin", 5},
        {"sgm_db_get_num_edges_face", 2},
        {"sgm_db_get_gen_body_vertex_ids", 4},
        {"sgm_db_get_num_vertices_surface", 3},
        {"sgm_db_get_num_vertices_body", 3},
        {"sgm_db_get_num_loops_face", 6},
        {"sgm_db_get_cad_body_name", 1},
        {"sgm_db_count_iges_in_group", 2},
        {"sgm_db_get_iges_in_group", 4},
        {"sgm_db_init_global_transform", 1},
        {"sgm_db_exit_global_transform", 0},
        {"sgm_db_init_geometry_tracking", 2},
        {"sgm_db_exit_geometry_tracking", 0},
        {"sgm_db_get_gen_surface_size", 2},
        {"sgm_db_get_gen_surface", 3},
        {"sgm_db_modify_solid", 8},
        {"sgm_db_is_solid_open", 2}}},
      {"geometry utilities",
       {{"sgm_get_close_points", 8},
        {"sgm_get_UG_data_tag", -1, 4, 2},
        {"update_all_curve_lengths", 0},
        {"sgm_db_ext_edg_ts", 4},
        {"sgm_dbq_edlp", 2},
        {"sgm_dbq_ts_nlps", 1},
        {"sgm_u_surface_planar", 3}}},
      {"surface properties", {{"sgm_gen_srf_prp", 3}, {"sgm_mem_release", 1}}},
      {"intersection", {{"get_plane_plane_info", 8}, {"intersect_curve_curve", 9}, {"intersect_plane_curve", 5}}},
      {"list processor",
       {{"lp_eval", 3},
        {"lp_eval_cleanup", 1},
        {"lp_print_list", 1},
        {"lp_sublist_next", 1},
        {"lp_sublist_attribute_get_int", 3},
        {"lp_sublist_attribute_get_float", 3},
        {"lp_sublist_attribute_get_string", 5},
        {"lp_sublist_attribute_get_inta", 5},
        {"lp_sublist_attribute_get_floata", 5},
        {"lp_sublist_type", 3},
        {"lp_print_sublist", 1},
        {"lp_sublist_reset", 1},
        {"lp_sublist_fetch", 4},
        {"lp_sublist_count", 3},
        {"lp_keyword", 2},
        {"lp_keyword_text", 3},
        {"lp_geometry_text", 5},
        {"lp_picklist_string_creator", 6},
        {"lp_picklist_string_creator_v", 4},
        {"lp_sublist_attribute_get", 6},
        {"screen_picked_entities_count", 8},
        {"screen_picked_entities_get", 13},
        {"lp_sub_str_by_keyword", 4},
        {"list_rem_duplicate", 2},
        {"list_intersect", 3},
        {"list_filter_by_ent_shape", 16},
        {"list_filter_by_presence", 4},
        {"arr_int_1d_to_lp_str_as_is", 5},
        {"arr_int_1d_to_lp_str", 5}}},
      {"results utilities",
       {{"res_utl_get_result_info", 9},
        {"res_utl_clear_result", 0},
        {"res_utl_list_ids", 3},
        {"res_utl_cid_parser", 2},
        {"res_utl_rescid_parser", 2},
        {"res_utl_get_results_cids", 5},
        {"res_utl_extract_nodal_results", 10},
        {"res_utl_extract_nodal_results2", 15},
        {"res_utl_extract_nodal_results3", 17},
        {"res_utl_extract_nodal_history", 13},
        {"res_utl_extract_nodal_history2", 18},
        {"res_utl_extract_nodal_history3", 20},
        {"res_utl_extract_elem_results", 13},
        {"res_utl_extract_elem_results2", 18},
        {"res_utl_extract_elem_pos_ids", 6},
        {"res_utl_extract_elem_history", 16},
        {"res_utl_extract_elem_history2", 21},
        {"res_utl_extract_path_results", -1, 8, 9},
        {"res_utl_create_nodal_result", 8},
        {"res_utl_create_elem_result", 10},
        {"res_utl_get_loadcases", 3},
        {"res_utl_get_subcases", 3},
        {"res_utl_get_result_ids", 6},
        {"res_utl_get_result_layers", 4},
        {"res_utl_get_global_vars", 2},
        {"res_utl_get_gvs_for_rescases", 4},
        {"res_utl_get_gvs_for_loadcase", 3},
        {"res_utl_gv_minmax_for_rescases", 6},
        {"res_utl_gv_minmax_for_loadcase", 5},
        {"res_utl_get_global_var_for_lc", 5},
        {"res_utl_get_subcases_by_gv", 8},
        {"res_utl_calc_results", 4},
        {"res_utl_dot_results", 4},
        {"res_utl_cross_results", 4},
        {"res_utl_transform_results", 6},
        {"res_utl_get_result_type", 2},
        {"res_utl_get_result_entities", 2},
        {"res_utl_get_elem_pos_loc", 4},
        {"res_utl_transform_nodal_results", 5},
        {"db_count_elem_pos", 1}}},
      {"direct results access",
       {{"analysis_tkvquarry_read_res_kvs", 1},
        {"analysis_vosk_read_res_kvs", 1},
        {"analysis_abaqus_read_res_kvs", 0},
        {"analysis_ansys_read_res_kvs", 0},
        {"analysis_tkvfenwyk_read_res_kvs", 0},
        {"analysis_lsdyna3d_read_res_kvs", 0},
        {"vosk_init_info_database", 0},
        {"vosk_read_info_from_file", 2},
        {"vosk_get_qual_size", 2},
        {"vosk_get_qual_data", 2},
        {"vosk_get_qual_id", 2},
        {"analysis_brisel_read_result", 1},
        {"brisel_set_opt_adapt_loops", 2},
        {"brisel_server_var_set", 2},
        {"brisel_server_var_get", 2},
        {"brisel_get_analysis_type", 1},
        {"res_dra_detach_file_kvs", 3},
        {"res_dra_file_name", 4},
        {"res_dra_get_res_file_by_name", 4},
        {"res_dra_get_ext_res_file_ids", 3},
        {"db_count_ext_res_files", 1},
        {"res_dra_read_job_param", 4},
        {"res_dra_import_results", 1},
        {"res_dra_detach_file_by_name", 1},
        {"res_dra_detach_file_by_jbr", 1},
        {"qry_init_info_database", 0},
        {"qry_read_info_from_file", 2},
        {"qry_get_qual_size", 2},
        {"qry_get_qual_data", 2},
        {"qry_get_text_for_qual_size", 3},
        {"qry_get_text_for_qual_data", 3},
        {"qry_get_dq_for_iq_size", 4},
        {"qry_get_dq_for_iq_data", 4},
        {"qry_get_num_aero_config", 2},
        {"qry_get_num_nlinear_aero", 3},
        {"qry_get_nlinear_aero_data", 14},
        {"tkv_dra_init_stream", 0},
        {"tkv_dra_add_param", 2},
        {"tkv_dra_get_param", 2},
        {"tkv_dra_finish_stream", 0},
        {"tkv_dra_deinit_stream", 0},
        {"tkv_dra_read_res_stream_kvs", 0},
        {"tkv_dra_read_dball_kvs", 0}}},
  };
  return all;
}

// The globals the scripts below declare.
inline const std::vector<const char*>& globals() {
  static const std::vector<const char*> names = {
      "st", "k",   "n",   "t",   "s",   "b",   "r",   "r3", "r2",  "res", "bx",  "ids", "out",  "c1", "c2",  "c3",
      "sf", "pl",  "pt",  "ang", "dst", "rel", "prm", "q1", "q2",  "pts", "tr",  "v9",  "v8",   "m",  "m12", "sel",
      "b2", "d",   "rec", "a",   "c",   "u",   "v",   "h",  "job", "val", "cnt", "ss",  "lp",   "sg", "bu",  "bv",
      "bt", "ha",  "hc",  "x",   "y",   "e",   "f",   "g",  "fa",  "ia",  "w",   "tx",  "ids2", "nn", "cs",  "ct",
      "tp", "len", "hv",  "hw",  "hx",  "jc",  "jd",  "je", "jf",  "nm",  "ti",  "lg",  "mn",   "mx", "ra",  "rb",
      "ib", "ic",  "ja",  "jb",  "lcs", "rcs", "com", "rv", "tg",  "vt",  "mm",  "tv",  "fr"};
  return names;
}

inline void clean() {
  smtest::Clean({});
  for (const char* g : globals()) SmSymbDeleteGlobal(g);
  SmMsgFirstClear();
  SmMsgLastClear();
}

// Declares the global real array `name` holding the blob's words.
inline void setBlob(const char* name, const std::vector<int32_t>& words) {
  smtest::Run("REAL " + std::string(name) + "(" + std::to_string(words.size()) + ")");
  SmValue* cell = SmSymbFindGlobal(name);
  ASSERT_NE(cell, nullptr) << name;
  std::memcpy(SmSymbDataPtr(cell), words.data(), words.size() * sizeof(int32_t));
}

// Every name of every table answers in either letter case, and one argument
// too many (or a count outside the range) is refused with 7000018 before
// anything is called, leaving the variable it was to be assigned to as it
// was.
inline void checkEveryNameRegistered() {
  int count = 0;
  for (const Table& t : tables()) {
    for (const Named& b : t.names) {
      ++count;
      ASSERT_NE(SmBltFind(b.name), nullptr) << t.library << ": " << b.name;
      std::string upper = b.name;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(SmBltFind(upper.c_str()), SmBltFind(b.name)) << b.name;
      const int given = b.argc >= 0 ? b.argc + 1 : b.badCount;
      std::string args;
      for (int a = 0; a < given; ++a) args += a ? ", 1" : "1";
      clean();
      const std::vector<std::string> lines =
          smtest::Run("INTEGER st = -7\n" + std::string(b.name) + "(" + args + ")\nwrite(\">\", st)");
      EXPECT_EQ(SmMsgFirstCode(), 7000018) << b.name << ": " << SmMsgFirstText();
      const std::string counts = "[ " + std::to_string(b.argc >= 0 ? b.argc : b.low) + " , " +
                                 std::to_string(b.argc >= 0 ? given : b.low + 1) + " ]";
      EXPECT_NE(std::string(SmMsgFirstText()).find(counts), std::string::npos) << b.name << ": " << SmMsgFirstText();
      ASSERT_GE(lines.size(), 2u) << b.name;
      EXPECT_EQ(lines[lines.size() - 2] + " " + lines.back(), "> -7") << b.name;
    }
  }
  EXPECT_EQ(count, 6 + 10 + 54 + 27 + 7 + 2 + 3 + 29 + 40 + 43);
  clean();
}

// One script: the blobs it needs, its text, the lines it writes that begin
// with ">" (joined by " | "), and the first interpreter message it draws.
struct Script {
  const char* library;
  std::vector<std::pair<const char*, std::vector<int32_t>>> blobs;
  std::string text;
  std::string written;
  int code;
};

inline std::string near(const std::string& expr, const std::string& value, const char* tol = "1.0e-4") {
  return "mth_abs(" + expr + " - (" + value + ")) < " + tol;
}

// The block solid (form 2003) of sides 2, 3 and 4: (u, v, w) -> (2u, 3v, 4w),
// of volume 24, 28 words.
inline std::vector<int32_t> blockSolid() {
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = SGM_SOLID_FORM_BLOCK;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  for (int i : {19, 21, 23}) b[static_cast<size_t>(i)] = geomtest::word(1.0);
  for (double side : {2.0, 3.0, 4.0}) b.push_back(geomtest::word(side));
  // Word 27: no volume cached.
  b.push_back(geomtest::word(-1.0));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// Good-argument scripts of the toolkit built-ins not called above: the line
// C(t) = (1 + 4t, 2 + 2t, 3), the cylinder of radius 2 and height 3 (u once
// around from the x axis, v up), the plane patch (2u, 3v, 0) and that patch
// trimmed to the unit square around the hole [0.4, 0.6]^2.
inline void addToolkitScripts(std::vector<Script>& s) {
  const std::vector<int32_t> line = tktest::line(1, 2, 3, 5, 4, 3);
  const std::vector<int32_t> patch = geomtest::planePatch({0, 0, 0}, {2, 0, 0}, {0, 3, 0});
  const float outer[4] = {0, 1, 0, 1}, hole[4] = {0.4f, 0.6f, 0.4f, 0.6f};
  // The nearest points of (3, 5, 3) to the line (t = 0.7: (3.8, 3.4, 3)) and
  // of (4, 0, 1) to the cylinder ((2, 0, 1), v = 1 / 3) by every routine.
  std::string text =
      "REAL u, v, q1(3), res(12)\nINTEGER st = -1\n"
      "st = sgm_nearest_point_on_curve_aea([3.0, 5.0, 3.0], c1, u, q1)\nwrite(\">\", st, " +
      near("u", "0.7") + ", " + near("q1(1)", "3.8") + ", " + near("q1(2)", "3.4") + ")\n" +
      "u = -1.0\nsgm_mdptcv_xlst([3.0, 5.0, 3.0], c1, 0, [0.0], [0.0], u, q1)\nwrite(\">\", " + near("u", "0.7") +
      ", " + near("q1(1)", "3.8") + ", " + near("q1(3)", "3.0") + ")\n" +
      "st = sgm_nearest_point_on_surface1([4.0, 0.0, 1.0], sf, u, v, q1)\nwrite(\">\", st, " +
      near("q1(1)", "2.0", "1.0e-3") + ", " + near("q1(2)", "0.0", "1.0e-3") + ", " + near("v", "1.0 / 3.0", "1.0e-3") +
      ")\n";
  for (const char* name : {"sgm_mdptsgx", "sgm_mdptsfqx", "sgm_mdptsgqx"})
    text += "u = 0.1\nv = 0.3\n" + std::string(name) + "([4.0, 0.0, 1.0], sf, 0, u, v, res)\nwrite(\">\", " +
            near("res(1)", "2.0", "1.0e-3") + ", " + near("res(2)", "0.0", "1.0e-3") + ", " +
            near("res(3)", "1.0", "1.0e-3") + ", " + near("v", "1.0 / 3.0", "1.0e-3") + ")\n";
  for (const char* name : {"closest_pnt_surf_dbl", "closest_pnt_surf1_dbl"})
    text += "write(\">\", " + std::string(name) + "([4.0, 0.0, 1.0], sf, 0.1, 0.3, u, v, res), " +
            near("res(1)", "2.0", "1.0e-3") + ", " + near("res(2)", "0.0", "1.0e-3") + ", " +
            near("res(3)", "1.0", "1.0e-3") + ", " + near("v", "1.0 / 3.0", "1.0e-3") + ")\n";
  s.push_back(
      {"toolkit",
       {{"c1", line}, {"sf", tktest::cylinder(2, 3)}},
       text + "write(\">\", 0)",
       "> 0 TRUE TRUE TRUE | > TRUE TRUE TRUE | > 0 TRUE TRUE TRUE | > TRUE TRUE TRUE TRUE | "
       "> TRUE TRUE TRUE TRUE | > TRUE TRUE TRUE TRUE | > 0 TRUE TRUE TRUE TRUE | > 0 TRUE TRUE TRUE TRUE | > 0",
       0});
  // The line and its copy run backwards deviate by nothing, the copy a unit
  // higher by 1; the box of the patch holds [0, 2] x [0, 3] x {0}, widened
  // by at most a tenth of its extent.
  s.push_back(
      {"toolkit",
       {{"c1", line}, {"c3", tktest::line(5, 4, 3, 1, 2, 3)}, {"pl", tktest::line(1, 2, 4, 5, 4, 4)}, {"sf", patch}},
       "REAL d = -1.0, bx(6)\nINTEGER k = -1\nsgm_cvcomp1(c1, c3, 0.001, 0.001, d, k)\nwrite(\">\", " +
           near("d", "0.0") + ")\nsgm_cvcomp1(c1, pl, 0.001, 0.001, d, k)\nwrite(\">\", " + near("d", "1.0") +
           ")\nsgm_boxsrf(sf, bx)\nwrite(\">\", bx(1) <= 0.0 && bx(1) > -0.21, bx(2) <= 0.0 && bx(2) > -0.31, "
           "bx(3) <= 0.0, bx(4) >= 2.0 && bx(4) < 2.21, bx(5) >= 3.0 && bx(5) < 3.31, bx(6) >= 0.0)",
       "> TRUE | > TRUE | > TRUE TRUE TRUE TRUE TRUE TRUE",
       0});
  // The iso-curves at 0.5 of the patch (2u, 3v, 0) run through (1, 1.5, 0)
  // halfway; one starts at (1, 0, 0), the other at (0, 1.5, 0).
  s.push_back({"toolkit",
               {{"sf", patch}},
               "REAL c1(400), c2(400), res(3), q1(3)\nINTEGER st = -1, a, b\n"
               "a = sgm_create_curve_on_surface(1, 0.5, sf, c1)\nb = sgm_create_curve_on_surface(2, 0.5, sf, c2)\n"
               "sgm_curve_evaluate(c1, 0.5, 0, res, st)\nwrite(\">\", a, b, st, " +
                   near("res(1)", "1.0") + ", " + near("res(2)", "1.5") + ", " + near("res(3)", "0.0") +
                   ")\nsgm_curve_evaluate(c2, 0.5, 0, q1, st)\nwrite(\">\", st, " + near("q1(1)", "1.0") + ", " +
                   near("q1(2)", "1.5") +
                   ")\nsgm_curve_evaluate(c1, 0.0, 0, res, st)\n"
                   "sgm_curve_evaluate(c2, 0.0, 0, q1, st)\nwrite(\">\", " +
                   near("res(1) + q1(1)", "1.0") + ", " + near("res(2) + q1(2)", "1.5") + ")",
               "> 0 0 0 TRUE TRUE TRUE | > 0 TRUE TRUE | > TRUE TRUE",
               0});
  // The unit square's nearest side to (0.5, 0.2) is v = 0 (side 4, loop
  // 1): (0.5, 0). On the trimmed patch (0.2, 0.2) lies inside (0), (0.5,
  // 0.5) in the hole (-20), (0.4, 0.5) on the hole's side (-10).
  s.push_back({"toolkit",
               {{"sf", patch}, {"pl", sgmtest::trimmedWithHole(patch, outer, hole)}},
               "REAL bu, bv, bt\nINTEGER lp, sg, a = 5, b = 5, c = 5\n"
               "closest_point_to_boundary(sf, 0.5, 0.2, bu, bv, bt, lp, sg)\nwrite(\">\", " +
                   near("bu", "0.5") + ", " + near("bv", "0.0") +
                   ", lp, sg)\n"
                   "in_out_on(pl, 0.2, 0.2, a)\nin_out_on(pl, 0.5, 0.5, b)\nin_out_on(pl, 0.4, 0.5, c)\n"
                   "write(\">\", a, b, c)",
               "> TRUE TRUE 1 4 | > 0 -20 -10",
               0});
  // The arc of radius sqrt 2 from (1, 0, 0) to (-1, 0, 0) about z: centre
  // one unit off the chord's midpoint, half chord 1.
  s.push_back({"toolkit",
               {},
               "REAL c(3), ha, hc\nINTEGER st = -1\n"
               "get_arc_center_3d([1.0, 0.0, 0.0], [-1.0, 0.0, 0.0], 1.4142136, [0.0, 0.0, 1.0], c, ha, hc, st)\n"
               "write(\">\", st, " +
                   near("c(1)", "0.0") + ", " + near("mth_abs(c(2))", "1.0") + ", " + near("c(3)", "0.0") + ", " +
                   near("hc", "1.0") +
                   ")\nget_arc_center_3d([1.0, 0.0, 0.0], [-1.0, 0.0, 0.0], 0.5, "
                   "[0.0, 0.0, 1.0], c, ha, hc, st)\nwrite(\">\", st)",
               "> 0 TRUE TRUE TRUE TRUE | > 1",
               0});
  s.push_back({"toolkit",
               {{"b2", blockSolid()}},
               "REAL res(3)\nINTEGER st = -1\nsgm_solid_evaluate(b2, 0.5, 0.5, 0.5, 0, res, st)\n"
               "write(\">\", st, res(1), res(2), res(3))",
               "> 0 1. 1.5 2.",
               0});
}

// The list "Node 7 Point 8 Node 9" walked sublist by sublist: two node
// sublists (class bit 512) around the point (bit 4); each sublist's
// attribute 1 is its first id, attribute 2 its label, read in every form
// (an integer of 4 bytes, a real, a text; the list processor turns no label
// text into a real array: it prints so and answers 0 with nothing written). Texts from keyword codes, ids and
// entity records (class 4 type 1: nodes 5 and 2, sorted), and the counts of
// a screen pick (its entities need a database: without one none resolves).
inline void addListScripts(std::vector<Script>& s) {
  s.push_back({"list processor",
               {},
               "INTEGER h, n, ids(4), len, rec(12), st\nREAL r, fa(2)\nSTRING tx[64]\n"
               "st = lp_eval(\"Node 7 Point 8 Node 9\", 2, h)\n"
               "write(\">\", st, lp_sublist_count(h, 512, n), n)\n"
               "write(\">\", lp_sublist_attribute_get_int(h, 1, ids), ids(1))\n"
               "write(\">\", lp_sublist_next(h), lp_sublist_type(h, 4, n), n, lp_sublist_type(h, 512, n) != 0)\n"
               "write(\">\", lp_sublist_attribute_get_string(h, 2, 64, tx, len), tx, len)\n"
               "write(\">\", lp_sublist_attribute_get_float(h, 2, r), r)\n"
               "write(\">\", lp_sublist_attribute_get_inta(h, 2, 8, ids, len), ids(1), len)\n"
               "write(\">\", lp_sublist_attribute_get_floata(h, 2, 8, fa, len), fa(1), len)\n"
               "write(\">\", lp_sublist_fetch(h, 64, tx, len), tx)\n"
               "write(\">\", lp_sublist_attribute_get(h, 2, 1, 4, ids, len), ids(1), len)\n"
               "write(\">\", lp_print_sublist(h), lp_print_list(h))\n"
               "write(\">\", lp_sublist_reset(h), lp_sublist_attribute_get_int(h, 1, ids), ids(1), "
               "lp_eval_cleanup(h))\n"
               "n = lp_keyword(\"Curve\", 3)\nwrite(\">\", n, lp_keyword_text(n, 3, tx), tx)\n"
               "ids = [2, 3, 4, 9]\nwrite(\">\", lp_geometry_text(n, 4, ids, 64, tx), tx)\n"
               "rec(1) = 4\nrec(2) = 1\nrec(3) = 5\nrec(7) = 4\nrec(8) = 1\nrec(9) = 2\n"
               "write(\">\", lp_picklist_string_creator(rec, 2, 1, 64, tx, len), tx, len)",
               "> 0 0 2 | > 0 7 | > 0 0 4 TRUE | > 0 8 1 | > 0 8. | > 0 8 4 | > 0 0. 0 | > 0 (Point (Label 8)) | "
               "> 0 8 4 | > 0 0 | > 0 0 7 0 | > 3 0 Curve | > 0 Curve 2:4,9 | > 0 Node 2 5 8",
               0});
  s.push_back({"list processor",
               {},
               "INTEGER cs(2), ct(2), e = -1, ia(8), tp(4), ids(4)\n"
               "write(\">\", screen_picked_entities_count(\"Node 7 Point 8 Node 9\", 2, [1, 3], 0, 1, [1], cs, ct), "
               "cs(1), cs(2), ct(1))\n"
               "write(\">\", screen_picked_entities_get(\"Node 7 Point 8 Node 9\", 2, [1, 3], 0, 1, [1], 0, e, ia, "
               "cs, ct, tp, ids), e, cs(1), ct(1))",
               "> 0 1 0 2 | > 0 0 0 0",
               0});
}
// A trimmed surface's loops (the unit square, then the hole) have four
// edges each.
inline void addUtilityScripts(std::vector<Script>& s) {
  const std::vector<int32_t> patch = geomtest::planePatch({0, 0, 0}, {2, 0, 0}, {0, 3, 0});
  const float outer[4] = {0, 1, 0, 1}, hole[4] = {0.4f, 0.6f, 0.4f, 0.6f};
  s.push_back({"geometry utilities",
               {{"pl", sgmtest::trimmedWithHole(patch, outer, hole)}},
               "write(\">\", sgm_dbq_ts_nlps(pl), sgm_dbq_edlp(pl, 1), sgm_dbq_edlp(pl, 2))",
               "> 2 4 4",
               0});
}

// The transform services are stubs: each prints "invalid call to stub "
// (21 characters), its name, a blank, "!" and the line's end, and gives
// that length: 24 plus the name's length (SgmTransformTranslate 21,
// SgmTransformScale 17, SgmTransformMirror 18, SgmTransformMcord 17,
// SgmTransformPosition 20, SgmTransformMscale 18, SgmUCalcMscaleMatrix 20);
// the translate_v1 stub prints "!!!SgmTransformTranslate_v1 stub:  Stub
// should never be executed!!!" and the line's end (68).
inline void addTransformScripts(std::vector<Script>& s) {
  s.push_back({"transforms",
               {},
               "INTEGER a(8)\nSTRING out[8]\nREAL v9(9), mm(16)\n"
               "a(1) = sgm_transform_translate(\"Point 1\", \"<1 0 0>\", \"Coord 0\", \"a\", 1, FALSE, \"b\", out)\n"
               "a(2) = sgm_transform_translate_v1(\"Point 1\", \"<1 0 0>\", \"Coord 0\", 2.0, TRUE, \"a\", 1, FALSE, "
               "\"b\", out)\n"
               "a(3) = sgm_transform_scale(\"Point 1\", \"[0 0 0]\", [2.0, 2.0, 2.0], \"Coord 0\", \"a\", 1, FALSE, "
               "\"b\", out)\n"
               "a(4) = sgm_transform_mirror(\"Point 1\", \"Plane 1\", \"a\", 0.5, TRUE, FALSE, \"b\", out)\n"
               "a(5) = sgm_transform_mcord(\"Point 1\", \"Coord 0\", \"Coord 1\", \"a\", FALSE, \"b\", out)\n"
               "a(6) = sgm_transform_position(\"Point 1\", \"[0 0 0]\", \"[1 0 0]\", \"[0 1 0]\", \"[1 1 0]\", "
               "\"[2 1 0]\", \"[1 2 0]\", \"a\", FALSE, \"b\", out)\n"
               "v9 = [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]\n"
               "a(7) = sgm_transform_mscale(\"Point 1\", \"Coord 0\", \"a\", \"b\", \"c\", v9, FALSE, \"d\", out)\n"
               "a(8) = sgm_u_calc_mscale_mat([0.0, 0.0, 0.0], v9, [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], "
               "[0.0, 0.0, 1.0], [0.0, 0.0, 0.0], 2.0, mm)\n"
               "write(\">\", a(1), a(2), a(3), a(4), a(5), a(6), a(7), a(8))",
               "> 45 68 41 42 41 44 42 44",
               0});
}

// The readers of results formats that no Part gives, and their qualifier
// tables, answer 4012057 ("this results format is not read") with good
// arguments too, writing nothing.
inline void addDatabaseScripts(std::vector<Script>& s) {
  s.push_back({"direct results access",
               {},
               "INTEGER a(8), b(8), n = -1, ia(4)\nSTRING tx[32] = \"kept\", ti[80](3)\n"
               "a(1) = analysis_vosk_read_res_kvs(\"job.jbr\")\na(2) = analysis_ansys_read_res_kvs()\n"
               "a(3) = analysis_tkvfenwyk_read_res_kvs()\na(4) = analysis_lsdyna3d_read_res_kvs()\n"
               "a(5) = vosk_init_info_database()\na(6) = vosk_read_info_from_file(\"job.res\", 0)\n"
               "a(7) = brisel_set_opt_adapt_loops(1, 2)\na(8) = qry_init_info_database()\n"
               "b(1) = qry_read_info_from_file(\"job.res\", 0)\nb(2) = qry_get_qual_data(1, ia)\n"
               "b(3) = qry_get_text_for_qual_data(1, 1, tx)\nb(4) = qry_get_dq_for_iq_size(1, 1, 1, n)\n"
               "b(5) = qry_get_dq_for_iq_data(1, 1, 1, ia)\nb(6) = qry_get_num_aero_config(\"job.res\", n)\n"
               "b(7) = qry_get_num_nlinear_aero(ia, ia, ia)\nvosk_get_qual_data(1, ti)\nbrisel_get_analysis_type(n)\n"
               "analysis_brisel_read_result(\"job.jbr\")\nanalysis_tkvquarry_read_res_kvs(\"job.jbr\")\n"
               "write(\">\", a(1), a(2), a(3), a(4), a(5), a(6), a(7), a(8))\n"
               "write(\">\", b(1), b(2), b(3), b(4), b(5), b(6), b(7), n, tx)",
               "> 4012057 4012057 4012057 4012057 4012057 4012057 4012057 4012057 | "
               "> 4012057 4012057 4012057 4012057 4012057 4012057 4012057 -1 kept",
               0});
}

inline std::vector<Script> scripts() {
  using geomtest::lineBlob;
  const float a0[3] = {0, 0, 0}, a1[3] = {2, 2, 0}, b0[3] = {0, 2, 0}, b1[3] = {2, 0, 0};
  std::vector<Script> s;
  // Strings.
  s.push_back({"strings",
               {},
               "STRING t[12]\nINTEGER n = 3\nt = \"AbC  \"\nstring_to_lower_case(t)\nwrite(\">\", t // \"|\")\n"
               "write(\">\", string_pattern(\"abc\", \"*\", 0), string_pattern(\"\", \"*\", 0), "
               "string_pattern(\"abc\", \"a?c\", 1), string_pattern(\"abc\", \"a%c\", 1), "
               "string_pattern(\"abc\", \"a%c\", 2), string_pattern(\"ab\", \"ab?\", 1))\n"
               "write(\">\", str_pattern(\"ABC\", \"abc\", 1), str_pattern(\"x.y.z\", \"*.z\", 2), "
               "str_pattern(\"x.y.z\", \"x.*\", 2), str_pattern(\"x.y.z\", \"*.z\", 1.9))\n"
               "sys_uneval_assign(t, \"n=`n + 1`\")\nn = 10\nwrite(\">\", t)\n"
               "sys_evaluate_value_uneval(t, \"n=`n + 1`\")\nn = 20\nwrite(\">\", t)",
               "> abc| | > TRUE TRUE TRUE FALSE TRUE FALSE | > FALSE FALSE TRUE TRUE | > n=11 | > n=11",
               0});
  s.push_back(
      {"strings", {}, "LOGICAL b = TRUE\nb = string_pattern(\"abc\", \"a\")\nwrite(\">\", b)", "> TRUE", 7000018});
  s.push_back(
      {"strings", {}, "LOGICAL b = TRUE\nb = string_pattern(\"abc\", 3, 1)\nwrite(\">\", b)", "> TRUE", 7000019});
  s.push_back({"strings", {}, "INTEGER n = 4\nsys_uneval_assign(n, \"1, 2\")\nwrite(\">\", n)", "> 1", 7000006});
  // Transforms: the services are stubs, so what shows is the argument checking.
  s.push_back({"transforms",
               {},
               "INTEGER st = -3\nREAL v8(8)\nSTRING out[8]\n"
               "st = sgm_transform_mscale(\"a\", \"b\", \"c\", \"d\", \"e\", v8, TRUE, \"f\", out)\nwrite(\">\", st)",
               "> -3",
               7000005});
  s.push_back({"transforms",
               {},
               "INTEGER st = -3\nSTRING out[8]\nst = sgm_transform_rotate(\"a\", \"b\", \"c\", 1.0, 2.0, \"d\", \"x\", "
               "TRUE, \"e\", out)\n"
               "write(\">\", st)",
               "> -3",
               7000019});
  s.push_back(
      {"transforms",
       {},
       "INTEGER st = -3\nSTRING out[8]\nst = sgm_transform_mirror(\"a\", \"b\", \"c\", 1.0, 1, TRUE, \"e\", out)\n"
       "write(\">\", st)",
       "> -3",
       7000019});
  s.push_back({"transforms",
               {},
               "INTEGER st = -3\nREAL m12(12)\n"
               "st = sgm_u_calc_mscale_mat([0.0, 0.0, 0.0], [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0], "
               "[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0], [0.0, 0.0, 0.0], 2.0, m12)\nwrite(\">\", st)",
               "> -3",
               7000005});
  s.push_back({"transforms",
               {},
               "INTEGER st = -3\nst = sgm_transform_translate(\"a\", \"b\", \"c\", \"d\", 1, TRUE, \"e\")\n"
               "write(\">\", st)",
               "> -3",
               7000018});
  // The stubs in place of the transform services print one line to the
  // error stream and give its length: "invalid call to stub " (21), the
  // service's name and a blank, "!" and the line's end.
  s.push_back(
      {"transforms",
       {},
       "INTEGER st = -3\nSTRING out[8]\nst = sgm_transform_pivot(\"Point 1\", \"a\", \"b\", \"c\", \"d\", TRUE, "
       "\"e\", out)\nwrite(\">\", st)\n"
       "st = sgm_transform_rotate(\"a\", \"b\", \"c\", 1.0, 2, \"d\", 2.7, FALSE, \"e\", out)\nwrite(\">\", st)",
       "> 41 | > 42",
       0});
  // Without an open database every read of a stored entity fails with a
  // status; the unreadable solid leaves the answer as it was.
  s.push_back({"geometry database",
               {},
               "INTEGER st = 0, n = -5, k = -5, ids(4)\nREAL r3(3)\nSTRING t[32]\n"
               "write(\">\", sgm_db_get_edge_vertex_ids(1, ids) != 0, "
               "sgm_db_get_num_edges_face(1, n) != 0, sgm_db_is_solid_open(1, k), k)\n"
               "sgm_db_get_point(1, r3, st)\nwrite(\">\", st != 0)\nsgm_db_get_num_faces_body(1, n, st)\n"
               "write(\">\", st != 0)\n"
               "write(\">\", sgm_get_curve_length(1, r3(1)) != 0, sgm_trm_sf_true_by_id(1))",
               "> TRUE TRUE 1 -5 | > TRUE | > TRUE | > TRUE 0",
               0});
  // Toolkit: the line C(t) = (1 + 4t, 2 + 2t, 3) of length sqrt(20), the
  // cylinder of radius 2 and height 3. The box of the line is widened by
  // 2.5 per cent of its extent per axis, at least the tolerance 0.005.
  const std::vector<int32_t> line = tktest::line(1, 2, 3, 5, 4, 3);
  s.push_back({"toolkit",
               {{"c1", line}},
               "REAL res(6)\nINTEGER st = -1\nsgm_curve_evaluate(c1, 0.25, 1, res, st)\n"
               "write(\">\", st, res(1), res(2), res(3), res(4), res(5), res(6))",
               "> 0 2. 2.5 3. 4. 2. 0.",
               0});
  s.push_back({"toolkit",
               {{"sf", tktest::cylinder(2, 3)}},
               "REAL res(3)\nINTEGER st = -1\nsgm_surface_evaluate(sf, 0.25, 0.5, 0, res, st)\n"
               "write(\">\", st, " +
                   near("res(1)", "0.0") + ", " + near("res(2)", "2.0") + ", " + near("res(3)", "1.5") + ")",
               "> 0 TRUE TRUE TRUE",
               0});
  // (3, 5, 3) is nearest to the line at t = (2*4 + 3*2) / 20 = 0.7: (3.8, 3.4, 3).
  s.push_back({"toolkit",
               {{"c1", line}},
               "REAL u, q1(3)\nINTEGER st = -1\nst = sgm_nearest_point_on_curve([3.0, 5.0, 3.0], c1, u, q1)\n"
               "write(\">\", st, " +
                   near("u", "0.7") + ", " + near("q1(1)", "3.8") + ", " + near("q1(2)", "3.4") + ", " +
                   near("q1(3)", "3.0") + ")",
               "> 0 TRUE TRUE TRUE TRUE",
               0});
  // (4, 0, 1) is nearest to the cylinder at (2, 0, 1).
  s.push_back({"toolkit",
               {{"sf", tktest::cylinder(2, 3)}},
               "REAL u, v, q1(3)\nINTEGER st = -1\nst = sgm_nearest_point_on_surface([4.0, 0.0, 1.0], sf, u, v, q1)\n"
               "write(\">\", st, " +
                   near("q1(1)", "2.0") + ", " + near("q1(2)", "0.0") + ", " + near("q1(3)", "1.0") + ", " +
                   near("v", "1.0 / 3.0") + ")",
               "> 0 TRUE TRUE TRUE TRUE",
               0});
  // (1, 1, 0) onto the x axis: (1, 0, 0) at distance 1; (1, 2, 3) onto z = 0.
  s.push_back({"toolkit",
               {},
               "REAL q1(3), q2(3), d\nprj_pt_2_vec([1.0, 1.0, 0.0], [0.0, 0.0, 0.0], [2.0, 0.0, 0.0], q1, d)\n"
               "REAL pl(4)\npl(3) = 1.0\nprj_pt_2_pln([1.0, 2.0, 3.0], pl, q2)\n"
               "write(\">\", q1(1), q1(2), q1(3), d, q2(1), q2(2), q2(3))",
               "> 1. 0. 0. 1. 1. 2. 0.",
               0});
  // u = 0.5 of the line lies at half its length.
  s.push_back({"toolkit",
               {{"c1", line}},
               "REAL ss(2), prm(2)\nINTEGER st = -1\nsgm_curve_convert_u_to_s(c1, 2, [0.5, 1.0], ss, st)\n"
               "write(\">\", st, ss(1), ss(2))\nsgm_curve_convert_s_to_u(c1, 2, [0.25, 0.75], prm, st)\n"
               "write(\">\", st, prm(1), prm(2))",
               "> 0 0.5 1. | > 0 0.25 0.75",
               0});
  s.push_back({"toolkit",
               {{"c1", line}},
               "REAL bx(6)\nsgm_boxcrv2(c1, bx)\nwrite(\">\", " + near("bx(1)", "0.9") + ", " + near("bx(2)", "1.95") +
                   ", " + near("bx(3)", "2.995") + ", " + near("bx(4)", "5.1") + ", " + near("bx(5)", "4.05") + ", " +
                   near("bx(6)", "3.005") + ")",
               "> TRUE TRUE TRUE TRUE TRUE TRUE",
               0});
  s.push_back({"toolkit",
               {},
               "REAL bx(6), r(6), b2(12)\n"
               "write(\">\", sgm_is_point_in_box([1.0, 1.0, 1.0], [0.0, 0.0, 0.0, 1.0, 1.0, 1.0]), "
               "sgm_is_point_in_box([1.5, 1.0, 1.0], [0.0, 0.0, 0.0, 1.0, 1.0, 1.0]), "
               "sgm_does_box_intr_box([0.0, 0.0, 0.0, 1.0, 1.0, 1.0], [1.0, 1.0, 1.0, 2.0, 2.0, 2.0]), "
               "sgm_is_box_subset_box([0.5, 0.5, 0.5, 1.0, 1.0, 1.0], [0.0, 0.0, 0.0, 1.0, 1.0, 1.0]), "
               "sgm_is_box_not_superset_box([0.0, 0.0, 0.0, 1.0, 1.0, 1.0], [0.5, 0.5, 0.5, 1.5, 1.0, 1.0]))\n"
               "sgm_set_box_empty(bx)\nwrite(\">\", sgm_is_box_empty(bx))\nsgm_set_box_big(bx)\n"
               "write(\">\", sgm_is_box_empty(bx), sgm_is_point_in_box([1.0e30, -1.0e30, 0.0], bx))\n"
               "sgm_box_intersection(r, [0.0, 0.0, 0.0, 2.0, 2.0, 2.0], [1.0, 1.0, 1.0, 3.0, 3.0, 3.0])\n"
               "write(\">\", r(1), r(2), r(3), r(4), r(5), r(6))\n"
               "sgm_box_enclosing(r, [0.0, 0.0, 0.0, 2.0, 2.0, 2.0], [1.0, -1.0, 1.0, 3.0, 3.0, 3.0])\n"
               "write(\">\", r(1), r(2), r(3), r(4), r(5), r(6))\n"
               "b2 = [0.0, 0.0, 0.0, 4.0, 4.0, 4.0, 1.0, 2.0, 3.0, 5.0, 5.0, 5.0]\n"
               "sgm_box_n_intersection(r, 2, b2)\nwrite(\">\", r(1), r(2), r(3), r(4), r(5), r(6))\n"
               "sgm_box_n_enclosing(r, 2, b2)\nwrite(\">\", r(1), r(2), r(3), r(4), r(5), r(6))",
               "> 1 0 1 1 1 | > 1 | > 0 1 | > 1. 1. 1. 2. 2. 2. | > 0. -1. 0. 3. 3. 3. | > 1. 2. 3. 4. 4. 4. | "
               "> 0. 0. 0. 5. 5. 5.",
               0});
  // The plane patch z = 0 fits the plane z = 0, the half circle at height 1
  // the plane z = 1 (a point, then the unit normal); (4, 0, 1) is closest to the
  // cylinder at (2, 0, 1) from any start.
  s.push_back({"toolkit",
               {{"pl", geomtest::planePatch({0, 0, 0}, {2, 0, 0}, {0, 3, 0})},
                {"sf", tktest::cylinder(2, 3)},
                {"c2", tktest::arc(2, 0, tktest::kPi, 0, 0, 1)}},
               "REAL r(6), u, v, q1(3), res(12)\nINTEGER st = -1\nleast_squares_plane(pl, FALSE, r, st)\n"
               "write(\">\", st, " +
                   near("r(3)", "0.0") + ", " + near("r(4)", "0.0") + ", " + near("r(5)", "0.0") + ", " +
                   near("mth_abs(r(6))", "1.0") +
                   ")\nst = -1\nleast_squares_plane(c2, TRUE, r, st)\nwrite(\">\", st, " + near("r(3)", "1.0") + ", " +
                   near("r(4)", "0.0") + ", " + near("r(5)", "0.0") + ", " + near("mth_abs(r(6))", "1.0") +
                   ")\n"
                   "write(\">\", closest_pnt_surf([4.0, 0.0, 1.0], sf, 0.1, 0.3, u, v, q1), " +
                   near("q1(1)", "2.0", "1.0e-3") + ", " + near("q1(2)", "0.0", "1.0e-3") + ", " +
                   near("q1(3)", "1.0", "1.0e-3") + ", " + near("v", "1.0 / 3.0", "1.0e-3") +
                   ")\n"
                   "u = 0.1\nv = 0.3\nsgm_mdptsfx([4.0, 0.0, 1.0], sf, 0, u, v, res)\nwrite(\">\", " +
                   near("res(1)", "2.0", "1.0e-3") + ", " + near("res(2)", "0.0", "1.0e-3") + ", " +
                   near("res(3)", "1.0", "1.0e-3") + ", " + near("v", "1.0 / 3.0", "1.0e-3") + ")",
               "> 0 TRUE TRUE TRUE TRUE | > 0 TRUE TRUE TRUE TRUE | > 0 TRUE TRUE TRUE TRUE | > TRUE TRUE TRUE TRUE",
               0});
  // The diagonals of the square [0, 2]^2 cross at (1, 1, 0), halfway along
  // both; the same diagonal run backwards deviates from the first by nothing,
  // and its copy a unit higher by 1.
  s.push_back(
      {"toolkit",
       {{"c1", tktest::line(0, 0, 0, 2, 2, 0)},
        {"c2", tktest::line(0, 2, 0, 2, 0, 0)},
        {"c3", tktest::line(2, 2, 0, 0, 0, 0)},
        {"pl", tktest::line(0, 0, 1, 2, 2, 1)}},
       "REAL d, u, v, q1(3), q2(3)\nINTEGER st = -1, k = -1\nst = sgm_intersect_curves(c1, c2, d, u, v, q1, q2)\n"
       "write(\">\", st, d < 1.0e-5, " +
           near("u", "0.5") + ", " + near("v", "0.5") + ", " + near("q1(1)", "1.0") + ", " + near("q2(2)", "1.0") +
           ")\nsgm_cvcomp(c1, c3, 0.001, d, k)\nwrite(\">\", " + near("d", "0.0") +
           ")\nsgm_cvcomp(c1, pl, 0.001, d, k)\nwrite(\">\", " + near("d", "1.0") + ")",
       "> 0 TRUE TRUE TRUE TRUE TRUE | > TRUE | > TRUE",
       0});
  s.push_back({"toolkit",
               {},
               "REAL r2(2), q1(3), q2(3)\nINTEGER st = -3\nsgm_db_get_plane(1, r2, q1, st)\nwrite(\">\", st)",
               "> -3",
               7000005});
  s.push_back({"toolkit",
               {},
               "REAL q1(3), q2(3)\nINTEGER st = -3\nsgm_db_get_plane(1, 2.0, q1, st)\nwrite(\">\", st)",
               "> -3",
               7000075});
  s.push_back({"toolkit",
               {},
               "REAL r2(2), q2(3)\nINTEGER st = -3\nst = prj_pt_2_pln([1.0, 2.0, 3.0], r2, q2)\nwrite(\">\", st)",
               "> -3",
               7000005});
  // Geometry utilities and intersections: a plane patch is planar, the
  // cylinder is not; two diagonals of the square [0, 2]^2 cross halfway.
  s.push_back({"geometry utilities",
               {{"pl", geomtest::planePatch({0, 0, 0}, {2, 0, 0}, {0, 3, 0})}, {"sf", tktest::cylinder(2, 3)}},
               "INTEGER st = -1, k = -1, n = -1\nst = sgm_u_surface_planar(pl, 0.001, k)\n"
               "write(\">\", st, k)\nst = sgm_u_surface_planar(sf, 0.001, k)\nwrite(\">\", st, k)\n"
               "write(\">\", sgm_dbq_ts_nlps(pl))",
               "> 0 1 | > 0 0 | > 0",
               0});
  s.push_back({"geometry utilities",
               {},
               "REAL r(11)\nINTEGER st = -3\nst = sgm_db_init_global_transform(r)\nwrite(\">\", st)",
               "> -3",
               7000005});
  s.push_back({"geometry utilities", {}, "INTEGER n = -3\nsgm_get_UG_data_tag(n)\nwrite(\">\", n)", "> -3", 7000018});
  s.push_back({"surface properties", {}, "sgm_mem_release(5)\nwrite(\">\", 5)", "> 5", 7000019});
  s.push_back({"intersection",
               {{"c1", lineBlob(a0, a1)}, {"c2", lineBlob(b0, b1)}},
               "REAL prm(20), dst(10), q1(30), q2(30)\nINTEGER n, k = -1\n"
               "k = intersect_curve_curve(c1, c2, 0.001, 10, n, prm, dst, q1, q2)\n"
               "write(\">\", k, n, " +
                   near("prm(1)", "0.5") + ", " + near("prm(2)", "0.5") + ", " + near("q1(1)", "1.0") + ", " +
                   near("q1(2)", "1.0") + ")",
               "> 1 1 TRUE TRUE TRUE TRUE",
               0});
  // The line from (0, 0, 0) to (2, 2, 0) meets the plane x = 1.5 at t = 0.75.
  s.push_back({"intersection",
               {{"c1", lineBlob(a0, a1)}},
               "REAL pts(8)\nINTEGER n\nintersect_plane_curve([1.0, 0.0, 0.0, 1.5], c1, 2, n, pts)\n"
               "write(\">\", n, " +
                   near("pts(1)", "1.5") + ", " + near("pts(2)", "1.5") + ", " + near("pts(3)", "0.0") + ", " +
                   near("pts(4)", "0.75") + ")",
               "> 1 TRUE TRUE TRUE TRUE",
               0});
  // The planes z = 0 and y + z = 0 meet at 45 degrees.
  s.push_back({"intersection",
               {},
               "REAL ang, dst\nINTEGER rel, st\nst = get_plane_plane_info([0.0, 0.0, 0.0], [0.0, 0.0, 1.0], "
               "[0.0, 0.0, 0.0], [0.0, 1.0, 1.0], 0.0001, ang, dst, rel)\nwrite(\">\", " +
                   near("ang", "45.0") + ")",
               "> TRUE",
               0});
  s.push_back({"intersection",
               {},
               "REAL ang, dst\nINTEGER rel, st = -3\nst = get_plane_plane_info([0.0, 0.0], [0.0, 0.0, 1.0], "
               "[0.0, 0.0, 0.0], [0.0, 1.0, 1.0], 0.0001, ang, dst, rel)\nwrite(\">\", st)",
               "> -3",
               7000005});
  // List processor: runs are written "start:end " with a blank after each,
  // the sorting form sorts a copy and leaves the caller's ids as they were.
  s.push_back({"list processor",
               {},
               "STRING out[VIRTUAL]\nINTEGER ids(3), h, n\nids = [7, 5, 6]\n"
               "write(\">\", arr_int_1d_to_lp_str(4, 1, 3, ids, out), out, ids(1), ids(2), ids(3))\n"
               "write(\">\", arr_int_1d_to_lp_str_as_is(4, 1, 3, ids, out), out)\n"
               "write(\">\", list_intersect(\"Node 1:10\", \"Node 5:20\", out), out)\n"
               "write(\">\", list_rem_duplicate(\"Node 3 3 4\", out), out)\n"
               "write(\">\", lp_keyword(\"Node\", 15), lp_eval(\"Node 4 Node 6\", 2, h), h > 100)\n"
               "write(\">\", lp_sublist_next(h), lp_sublist_next(h), lp_eval_cleanup(h))",
               "> 0 Node 5:7  7 5 6 | > 0 Node 7 5 6  | > 0 Node 5:10 | > 0 Node 3 4 | > 0 0 TRUE | > 0 14000015 0",
               0});
  // Keyword runs, shape and presence filters, and pick-list text from entity
  // records (class, type, id and three sub-entity words each), sorted.
  s.push_back({"list processor",
               {},
               "STRING out[VIRTUAL]\nINTEGER rec(12), a, b, c, d\n"
               "a = lp_sub_str_by_keyword(\"Node 1:5 Element 3 Node 7\", \"Node\", 1, out)\nwrite(\">\", a, out)\n"
               "b = list_filter_by_ent_shape(\"Point 1 Curve 2\", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, out)\n"
               "write(\">\", b, out)\nc = list_filter_by_presence(\"Solid 5\", \"parent\", \"Solid 5.2.1\", out)\n"
               "write(\">\", c, out)\nrec(1) = 4\nrec(2) = 1\nrec(3) = 5\nrec(7) = 4\nrec(8) = 1\nrec(9) = 2\n"
               "d = lp_picklist_string_creator_v(rec, 2, 1, out)\nwrite(\">\", d, out)",
               "> 0 Node 1:5 7 | > 0 Point 1 | > 0 Solid 5 | > 0 Node 2 5",
               0});
  s.push_back({"list processor",
               {},
               "STRING out[64]\nINTEGER st = -3\nst = arr_int_1d_to_lp_str(4, 1, 3, [1.0, 2.0, 3.0], out)\n"
               "write(\">\", st)",
               "> -3",
               7000019});
  // Results utilities: element-wise arithmetic and vector products.
  s.push_back({"results utilities",
               {},
               "REAL r3(3), r(6)\nwrite(\">\", res_utl_calc_results([1.0, 2.0, 3.0], \"+\", [10.0], r3), r3(1), "
               "r3(2), r3(3))\n"
               "write(\">\", res_utl_calc_results([2.0, 3.0, 4.0], \"*\", [1.0, 2.0, 3.0], r3), r3(1), r3(2), r3(3))\n"
               "write(\">\", res_utl_calc_results([1.0, 2.0], \"+\", [1.0, 2.0, 3.0], r3))\n"
               "write(\">\", res_utl_dot_results(2, [1.0, 0.0, 0.0, 0.0, 1.0, 0.0], [2.0, 3.0, 4.0, 5.0, 6.0, 7.0], "
               "r3), r3(1), r3(2))\n"
               "write(\">\", res_utl_cross_results(1, [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], r), r(1), r(2), r(3))\n"
               "write(\">\", res_utl_transform_results(2, 3, [1.0, 2.0, 3.0], 0, 0, r))\n"
               "INTEGER sel(5)\nsel = [1, 1, 0, 0, 0]\n"
               "write(\">\", res_utl_create_nodal_result(sel, \"a\", \"b\", 0, [1], \"Coord 0\", 1, [1.0]))",
               "> 0 11. 12. 13. | > 0 2. 6. 12. | > 4500001 | > 0 2. 6. | > 0 0. 0. 1. | > 4500001 | > 4500004",
               0});
  s.push_back({"results utilities", {}, "INTEGER st = -3\nres_utl_clear_result(1)\nwrite(\">\", st)", "> -3", 7000018});
  // Direct results access: the job-parameter stream and the server variables.
  s.push_back({"direct results access",
               {},
               "STRING val[32]\nINTEGER st = -1\n"
               "write(\">\", tkv_dra_init_stream(), tkv_dra_add_param(\"JOBNAME\", \"plate\"), "
               "tkv_dra_add_param(\"UNITS\", \"mm\"))\n"
               "write(\">\", tkv_dra_get_param(\"UNITS\", val), val)\n"
               "write(\">\", tkv_dra_get_param(\"JOBNAME\", val), val, tkv_dra_finish_stream(), "
               "tkv_dra_deinit_stream())\n"
               "brisel_server_var_set(\"SERVER_DEBUG\", \"3\")\nbrisel_server_var_get(\"SERVER_DEBUG\", val)\n"
               "write(\">\", val)\nval = \"kept\"\nbrisel_server_var_get(\"OTHER\", val)\nwrite(\">\", val)\n"
               "val = \"x\"\nwrite(\">\", res_dra_read_job_param(\"/nonexistent/k.jbr\", \"KEY\", val, 32), \"[\" // "
               "val // \"]\")",
               "> 0 0 0 | > 0 mm | > 0 plate 0 0 | > 3 | > kept | > 0 []",
               0});
  s.push_back({"direct results access",
               {},
               "INTEGER n = -1, st = -1\nst = qry_get_qual_size(1, n)\nwrite(\">\", st, n)",
               "> 4012057 -1",
               0});
  // The readers of results formats that no Part gives answer 4012057; a
  // text type outside 1 to 10 has no text (1); no qualifier record is read,
  // so none matches and the id is 1.
  s.push_back({"direct results access",
               {},
               "INTEGER a, b, c, d, n = -1\na = analysis_abaqus_read_res_kvs()\nb = vosk_get_qual_size(1, n)\n"
               "c = qry_get_text_for_qual_size(11, 1, n)\nd = vosk_get_qual_id(1, \"x\")\nwrite(\">\", a, b, c, d)",
               "> 4012057 4012057 1 1",
               0});
  s.push_back({"direct results access",
               {},
               "INTEGER st = -3\nst = analysis_abaqus_read_res_kvs(1)\nwrite(\">\", st)",
               "> -3",
               7000018});
  addToolkitScripts(s);
  addListScripts(s);
  addDatabaseScripts(s);
  addTransformScripts(s);
  addUtilityScripts(s);
  return s;
}

// Runs each script, its blobs set first, and compares what it writes (each
// item one line; a record starts at its ">") and the first message it draws.
inline void runScriptsOf(const std::vector<Script>& scripts) {
  for (const Script& c : scripts) {
    clean();
    for (const auto& b : c.blobs) setBlob(b.first, b.second);
    SmMsgFirstClear();
    std::string written;
    bool inRecord = false;
    for (const std::string& l : smtest::Run(c.text)) {
      if (l.rfind("Sql error", 0) == 0) continue;
      if (l == ">") {
        written += written.empty() ? ">" : " | >";
        inRecord = true;
      } else if (inRecord) {
        written += " " + l;
      }
    }
    EXPECT_EQ(written, c.written) << c.library << ":\n" << c.text;
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.library << ":\n" << c.text << "\n" << SmMsgFirstText();
  }
  clean();
}

inline void checkScripts() { runScriptsOf(scripts()); }

// Scripts over geometry stored in an open database: a quarter arc of radius
// 3 about (1, 1, 0), of length 3 pi / 2, whose point at parameter 0.5 lies
// at 45 degrees, (1 + 3 / sqrt 2, 1 + 3 / sqrt 2, 0); and the cylinder of
// radius 2 and height 3, of area 12 pi, which is not trimmed.
inline std::vector<Script> storedScripts(int arc, int cylinder, int arcWords, int arcForm, int patch = 0,
                                         int arcCompany = 0, int cylinderWords = 0, int solid = 0) {
  const std::string a = std::to_string(arc), c = std::to_string(cylinder), w = std::to_string(arcWords);
  std::vector<Script> s;
  // The arc is the one curve of its form.
  s.push_back({"geometry database",
               {},
               "INTEGER n = -1\nwrite(\">\", sgm_db_get_type_entity_num(" + std::to_string(arcForm) + ", n), n)",
               "> 0 1",
               0});
  s.push_back({"toolkit",
               {},
               "REAL t = -1.0, r = -1.0\nINTEGER st = -1, k = -1\nst = sgm_get_curve_length(" + a +
                   ", t)\nk = sgm_get_surface_area(" + c + ", r)\nwrite(\">\", st, " + near("t", "4.712389") + ", k, " +
                   near("r", "37.699112", "2.0e-3") + ")",
               "> 0 TRUE 0 TRUE",
               0});
  s.push_back({"toolkit",
               {},
               "REAL q1(3), q2(3), r = -1.0\nINTEGER st = -1\nst = sgm_get_arc_center_radius(" + a +
                   ", q1, q2, r)\nwrite(\">\", st, " + near("q1(1)", "3.1213203") + ", " + near("q1(2)", "3.1213203") +
                   ", " + near("q2(1)", "1.0") + ", " + near("q2(2)", "1.0") + ", " + near("q2(3)", "0.0") + ", " +
                   near("r", "3.0") + ")",
               "> 0 TRUE TRUE TRUE TRUE TRUE TRUE",
               0});
  s.push_back({"toolkit",
               {},
               "INTEGER n = -1, st = -1\nREAL c1(" + w + ")\nsgm_db_get_blob_size(2, " + a +
                   ", n, st)\nwrite(\">\", st, n)\nsgm_db_get_curve(" + a + ", " + std::to_string(arcWords - 1) +
                   ", c1, st)\nwrite(\">\", st)\nsgm_db_get_curve(" + a + ", " + w +
                   ", c1, st)\nREAL res(3)\nsgm_curve_evaluate(c1, 0.0, 0, res, st)\nwrite(\">\", st, " +
                   near("res(1)", "4.0") + ", " + near("res(2)", "1.0") + ")\nwrite(\">\", sgm_trm_sf_true_by_id(" + c +
                   "), sgm_trm_sf_true_by_id(99999))",
               "> 0 " + w + " | > 38000001 | > 0 TRUE TRUE | > 0 0",
               0});
  if (patch == 0) return s;
  const std::string p = std::to_string(patch), cw = std::to_string(cylinderWords);
  // The arc's company of origin and form are words 2 and 0 of its blob; the
  // cylinder read back whole evaluates at (0.25, 0.5) to (0, 2, 1.5); the
  // arc deviates from itself by nothing; the arc's parameters 0, 0.5 and 1
  // lie at the absolute arc lengths 0, 3 pi / 4 and 3 pi / 2 (the
  // routines' own Part gives absolute lengths), 3 pi / 8 at parameter 0.25;
  // recomputed lengths keep the arc's 3 pi / 2.
  s.push_back({"geometry database",
               {},
               "INTEGER n = -1, k = -1, st = -1\nREAL sf(" + cw +
                   "), res(3), d = -1.0, fr(3), prm(3)\n"
                   "sgm_db_get_company_of_origin(2, " +
                   a +
                   ", n, k, st)\nwrite(\">\", st, n, k)\n"
                   "write(\">\", sgm_db_get_gen_surface_size(" +
                   c +
                   ", n), n)\n"
                   "write(\">\", sgm_db_get_gen_surface(" +
                   c + ", " + cw +
                   ", sf))\n"
                   "sgm_surface_evaluate(sf, 0.25, 0.5, 0, res, st)\nwrite(\">\", st, " +
                   near("res(1)", "0.0") + ", " + near("res(2)", "2.0") + ", " + near("res(3)", "1.5") + ")\n" +
                   "sf(1) = 0.0\nsgm_db_get_surface(" + c + ", " + cw +
                   ", sf, st)\n"
                   "sgm_surface_evaluate(sf, 0.5, 1.0, 0, res, st)\nwrite(\">\", st, " +
                   near("res(1)", "-2.0") + ", " + near("res(2)", "0.0") + ", " + near("res(3)", "3.0") + ")\n" +
                   "write(\">\", sgm_curve_compare(" + a + ", " + a + ", 0.001, d), " + near("d", "0.0") + ")\n" +
                   "curve_parm_to_arc(" + a + ", 3, [0.0, 0.5, 1.0], fr, st)\nwrite(\">\", st, " +
                   near("fr(1)", "0.0") + ", " + near("fr(2)", "2.3561945", "1.0e-3") + ", " +
                   near("fr(3)", "4.712389", "1.0e-3") + ")\n" + "curve_arc_to_parm(" + a +
                   ", 3, [0.0, 1.1780972, 4.712389], prm, st)\nwrite(\">\", st, " + near("prm(1)", "0.0") + ", " +
                   near("prm(2)", "0.25", "1.0e-3") + ", " + near("prm(3)", "1.0") + ")\n" +
                   "write(\">\", update_all_curve_lengths(), sgm_get_curve_length(" + a + ", d), " +
                   near("d", "4.712389") + ")\n" +
                   "write(\">\", sgm_db_init_global_transform([1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, "
                   "1.0, 0.0]), sgm_db_exit_global_transform())",
               "> 0 " + std::to_string(arcCompany) + " " + std::to_string(arcForm) + " | > 0 " + cw + " | > 0 | " +
                   "> 0 TRUE TRUE TRUE | > 0 TRUE TRUE TRUE | > 0 TRUE | > 0 TRUE TRUE TRUE | > 0 TRUE TRUE TRUE | "
                   "> 0 0 TRUE | > 0 0",
               0});
  // The one stored curve is labelled, and keeps being counted once under a
  // new label; it is the one entity of its company and form words; a
  // surface stored without topology has no vertex records.
  s.push_back({"geometry database",
               {},
               "INTEGER n = -1, k = -1, st = -1\nwrite(\">\", sgm_db_count_labeled_entity(2, n), n)\n"
               "write(\">\", sgm_db_modify_entity_label(2, " +
                   a +
                   ", 77), sgm_db_count_labeled_entity(2, n), n)\n"
                   "write(\">\", sgm_db_get_num_entity_types(" +
                   std::to_string(arcCompany) + ", " + std::to_string(arcForm) +
                   ", n), n)\nsgm_db_get_num_vertices_surface(" + c + ", k, st)\nwrite(\">\", st, k)",
               "> 0 1 | > 0 0 1 | > 0 1 | > 0 0",
               0});
  // Of (1, 1), (5, 5) and (1, 2.5) the first and the last lie on the stored
  // patch (2u, 3v, 0).
  s.push_back({"toolkit",
               {},
               "INTEGER n = -1, ids(3), st = -1\nquery_pts_on_surf(3, " + p +
                   ", [1.0, 5.0, 1.0], [1.0, 5.0, 2.5], n, ids, st)\nwrite(\">\", st, n, ids(1), ids(2))",
               "> 0 2 1 3",
               0});
  // The stored block solid: volume 24, its blob of 28 words read back
  // evaluates at (1, 1, 1) to (2, 3, 4).
  const std::string b = std::to_string(solid);
  s.push_back({"toolkit",
               {},
               "REAL vol = -1.0, b2(28), res(3)\nINTEGER st = -1, n = -1\nwrite(\">\", sgm_get_solid_volume(" + b +
                   ", vol), " + near("vol", "24.0", "1.0e-3") + ")\nsgm_db_get_blob_size(4, " + b +
                   ", n, st)\nwrite(\">\", st, n)\nsgm_db_get_solid(" + b +
                   ", 28, b2, st)\nsgm_solid_evaluate(b2, 1.0, 1.0, 1.0, 0, res, st)\n"
                   "write(\">\", st, res(1), res(2), res(3))",
               "> 0 TRUE | > 0 28 | > 0 2. 3. 4.",
               0});
  // A database without attached results files.
  s.push_back({"direct results access",
               {},
               "INTEGER n = -1, ids(4), st = -1\nwrite(\">\", db_count_ext_res_files(n), n)\n"
               "write(\">\", res_dra_get_ext_res_file_ids(4, n, ids), n)",
               "> 0 0 | > 0 0",
               0});

  return s;
}

inline int32_t realWord(float value) {
  int32_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

// A results model in the open database: nodes 1 to 9 on the grid (node k at
// x = 2 ((k - 1) mod 3), y = 2 ((k - 1) div 3)), QUAD4 elements 1 (nodes 1,
// 2, 5, 4) and 2 (2, 3, 6, 5) in the current group, load case "LC1" with
// result case "Static": displacements of node 1 (1, 2, 3) and node 2 (4, 5,
// 6) and the element-nodal stress tensor of drresults::stressAt (xx = 100 e +
// 10 k at node k of element e) at the layer "Mid"; load case "LC3" with
// result cases "T1" to "T3" whose variable "Time" is 1, 2 and 3.
struct ResultsModelIds {
  int lc1 = 0, rc = 0, layer = 0, stress = 0, disp = 0, lc3 = 0, frame = 0;
  int t[3] = {};
};

inline void storeResultsModel(ResultsModelIds* m) {
  catalogtest::insertGroupsAndCurrentViewport(3);
  ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            0);
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  const int nodes[8] = {1, 2, 5, 4, 2, 3, 6, 5};
  int tops[2] = {4, 4}, zero[2] = {0, 0}, ids[2] = {1, 2}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(2, 4, tops, zero, zero, nodes, -1, ids, &conflict), 0);
  int group = 0;
  ASSERT_EQ(DbGetCurrentGroupId(&group), 0);
  for (int e = 1; e <= 2; ++e) ASSERT_EQ(DbFAddMemberToGroup(124, e, 0, group), 0);
  int next = 0;
  const float origin[3] = {0, 0, 0}, axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  ASSERT_EQ(DbFCreateCoordinateFrame(&m->frame, 1, origin, axes, &next), 0);
  int id2 = 0;
  ASSERT_EQ(DbCreateLoadCase("LC1", 0, "", 0, nullptr, "", 0.0f, nullptr, &m->lc1), 0);
  ASSERT_EQ(DbCreateExternalSubCase(m->lc1, "Static", &m->rc, &id2), 0);
  ASSERT_EQ(ResUtlCreateLayerPosition(0, 0, "Mid", &m->layer), 0);
  m->stress = drresults::ResultType("Stress", "Tensor", 3);
  m->disp = drresults::ResultType("Displacement", "Translation", 2);
  const auto layer = static_cast<int16_t>(m->layer);
  for (int e = 1; e <= 2; ++e)
    for (int k = 0; k < 4; ++k) {
      float t[6];
      drresults::stressAt(e, k, t);
      ASSERT_EQ(ResultsDataBulkAddElemTensor(m->stress, m->rc, layer, static_cast<int16_t>(-k), e, 0, 0, t), 0);
    }
  const float d1[3] = {1, 2, 3}, d2[3] = {4, 5, 6};
  ASSERT_EQ(ResultsDataBulkAddNodalVector(m->disp, m->rc, layer, 1, 0, 0, d1), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalVector(m->disp, m->rc, layer, 2, 0, 0, d2), 0);
  ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  ASSERT_EQ(DbCreateLoadCase("LC3", 0, "", 0, nullptr, "", 0.0f, nullptr, &m->lc3), 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(DbCreateExternalSubCase(m->lc3, ("T" + std::to_string(i + 1)).c_str(), &m->t[i], &id2), 0);
    char labels[80];
    std::memset(labels, ' ', sizeof labels);
    std::memcpy(labels, "Time", 4);
    const int form = 1, type = 0, cid = m->frame;
    float values[6] = {float(i + 1), 0, 0, 0, 0, 0};
    int gv = 0;
    ASSERT_EQ(DbFCreateGlobalVariables(1, m->t[i], labels, &form, &type, &cid, "Solver", values, &gv), 0);
  }
}

inline std::vector<Script> resultScripts(const ResultsModelIds& m) {
  const std::string lc1 = std::to_string(m.lc1), rc = std::to_string(m.rc), lc3 = std::to_string(m.lc3),
                    layer = std::to_string(m.layer);
  const std::string decl =
      "INTEGER n, m, k, c, st, ia(VIRTUAL), ib(VIRTUAL), ic(VIRTUAL), ja(VIRTUAL), jb(VIRTUAL), jc(VIRTUAL), "
      "jd(VIRTUAL), je(VIRTUAL), jf(VIRTUAL), sel(5), mn(12), "
      "mx(12), lcs(2), rcs(2), com(3)\nREAL rv(VIRTUAL), hv(VIRTUAL), hw(VIRTUAL), hx(VIRTUAL), ra(8), rb(8)\nSTRING "
      "tx[80], "
      "tg[32](2), vt[VIRTUAL], ti[80](3), nm[80](VIRTUAL)\nLOGICAL lg\n";
  auto select = [&](int type) {
    int primary = 0, secondary = 0;
    EXPECT_EQ(type == 3 ? DrGetResultIds("Stress", "Tensor", &primary, &secondary)
                        : DrGetResultIds("Displacement", "Translation", &primary, &secondary),
              0);
    return "sel = [" + lc1 + ", " + rc + ", " + std::to_string(primary) + ", " + std::to_string(secondary) + ", " +
           layer +
           "]\nlcs(1) = sel(1)\nlcs(2) = sel(1)\nrcs(1) = sel(2)\nrcs(2) = sel(2)\ncom(1) = sel(3)\n"
           "com(2) = sel(4)\ncom(3) = sel(5)\n";
  };
  const std::string disp = decl + select(2), stress = decl + select(3);
  std::vector<Script> s;
  // Load cases (LC1 with one result case, LC3 with three), result cases,
  // the two results of LC1, global variables; "between" keeps 1.5 <= v <=
  // 2.5 (T2), "above" v >= the second limit 2.5 (T3).
  s.push_back({"results utilities",
               {},
               decl + "write(\">\", res_utl_get_loadcases(n, ia, ib), n, ia(1) == " + lc1 + ", ia(2) == " + lc3 +
                   ", ib(1), ib(2))\nwrite(\">\", res_utl_get_subcases(" + lc3 + ", n, ia), n, ia(3) == " +
                   std::to_string(m.t[2]) + ")\nwrite(\">\", res_utl_get_result_ids(1, [" + lc1 + "], [" + rc +
                   "], n, ia, ib), n)\n"
                   "write(\">\", res_utl_get_global_vars(n, nm), n, nm(1))\n"
                   "write(\">\", res_utl_get_gvs_for_loadcase(" +
                   lc3 +
                   ", n, nm), n, nm(1))\n"
                   "write(\">\", res_utl_get_gvs_for_rescases(2, [" +
                   std::to_string(m.t[0]) + ", " + std::to_string(m.t[1]) +
                   "], n, nm), n, nm(1))\n"
                   "write(\">\", res_utl_get_global_var_for_lc(" +
                   lc3 + ", " + std::to_string(m.t[1]) +
                   ", \"Time\", n, ra), n, ra(1))\n"
                   "write(\">\", res_utl_gv_minmax_for_loadcase(" +
                   lc3 +
                   ", \"Time\", n, ra, rb), ra(1), rb(1))\n"
                   "write(\">\", res_utl_gv_minmax_for_rescases(2, [" +
                   std::to_string(m.t[1]) + ", " + std::to_string(m.t[2]) +
                   "], \"Time\", n, ra, rb), ra(1), rb(1))\n"
                   "write(\">\", res_utl_get_subcases_by_gv(" +
                   lc3 +
                   ", \"Time\", 1, 1.5, 2.5, \"between\", n, ia), "
                   "n, ia(1) == " +
                   std::to_string(m.t[1]) +
                   ")\n"
                   "write(\">\", res_utl_get_subcases_by_gv(" +
                   lc3 + ", \"Time\", 1, 1.5, 2.5, \"Above\", n, ia), n, ia(1) == " + std::to_string(m.t[2]) + ")",
               "> 0 2 TRUE TRUE 1 3 | > 0 3 TRUE | > 0 2 | > 0 1 Time | > 0 1 Time | > 0 1 Time | > 0 1 2. | "
               "> 0 1. 3. | > 0 2. 3. | > 0 1 TRUE | > 0 1 TRUE",
               0});
  // The displacements, whose result object covers every node of the model
  // (its entity list "Node 1:9"): rows per node, a column per component; the largest x
  // is node 2's (list position 1), the smallest node 1's; magnitudes sqrt 14
  // and sqrt 77; a history of the case read twice repeats the values.
  s.push_back({"results utilities",
               {},
               disp +
                   "write(\">\", res_utl_get_result_type(sel, n), n, res_utl_get_result_layers(sel, m, ia, nm), m, "
                   "ia(1) == " +
                   layer +
                   ")\n"
                   "write(\">\", res_utl_get_result_entities(sel, vt), vt)\n"
                   "st = res_utl_extract_nodal_results(sel, \"Node 2 1\", \"\", \"Global\", n, m, ia, rv, mn, mx)\n"
                   "write(\">\", st, n, m, ia(1), rv(1, 1), rv(2, 3), mx(1), mn(1))\n"
                   "st = res_utl_extract_nodal_results2(sel, \"Node 1 2\", \"mag\", \"Global\", \"\", \"\", \"\", "
                   "\"Real\", 0.0, n, m, ia, rv, mn, mx)\nwrite(\">\", st, n, " +
                   near("rv(1)", "3.7416574") + ", " + near("rv(2)", "8.7749644") + ", mx(1))\n" +
                   "tg(1) = \"T\"\nst = res_utl_extract_nodal_results3(sel, \"Node 2\", \"\", \"Global\", \"\", \"\", "
                   "\"\", \"\", 0.0, 1, tg, n, m, ia, rv, mn, mx)\nwrite(\">\", st, m, ia(1), rv(1, 3))\n"
                   "st = res_utl_extract_nodal_history(2, lcs, rcs, com, \"Node 1 2\", \"\", \"Global\", n, m, ia, hv, "
                   "ja, jb)\nwrite(\">\", st, m, hv(1, 1, 1), hv(2, 2, 3))\n"
                   "st = res_utl_extract_nodal_history2(2, lcs, rcs, com, \"Node 2\", \"mag\", \"Global\", \"\", \"\", "
                   "\"\", \"Real\", 0.0, n, m, ia, hw, jc, jd)\nwrite(\">\", st, " +
                   near("hw(1, 1)", "8.7749644") + ", " + near("hw(2, 1)", "8.7749644") + ")\n" +
                   "st = res_utl_extract_nodal_history3(2, lcs, rcs, com, \"Node 1\", \"\", \"Global\", \"\", \"\", "
                   "\"\", \"\", 0.0, 1, tg, n, m, ia, hx, je, jf)\nwrite(\">\", st, hx(2, 1, 3))\n"
                   "write(\">\", res_utl_get_results_cids(sel, 1, 2, [1, 2], ia), ia(1), ia(2))\n"
                   "st = res_utl_get_result_info(sel, ti, n, m, k, c, lg, mn, mx)\nwrite(\">\", st, ti(2), m, k)\n"
                   "write(\">\", res_utl_clear_result())",
               "> 0 2 0 1 TRUE | > 0 Node 1:9 | > 0 2 2 2 4. 3. 1 2 | > 0 1 TRUE TRUE 2 | > 0 1 2 6. | "
               "> 0 2 1. 6. | > 0 TRUE TRUE | > 0 3. | > 0 0 0 | > 0 Displacement, Translation 2 1 | > 0",
               0});
  // The stress: element 1's xx at its nodes is 100 .. 130, mean 115;
  // element 2's 200 .. 230. The smallest xx (element 1, list position 2,
  // point 1), the largest (element 2, position 1, point 4).
  s.push_back({"results utilities",
               {},
               stress +
                   "st = res_utl_extract_elem_results(sel, \"Element 2 1\", \"xx\", \"N\", \"AsIs\", n, m, k, ia, "
                   "ib, rv, mn, mx)\nwrite(\">\", st, k, ia(1), ib(1), rv(4), rv(5), mn(1), mn(7), mx(1), mx(7))\n"
                   "st = res_utl_extract_elem_results2(sel, \"Element 1 2\", \"xx\", \"c\", \"\", \"\", \"\", \"\", "
                   "\"Real\", 0.0, n, m, k, ia, ib, rv, mn, mx)\nwrite(\">\", st, k, rv(1), rv(2))\n"
                   "st = res_utl_extract_elem_pos_ids(sel, \"Element 2 1\", n, ia, ib, ic)\n"
                   "write(\">\", st, n, ia(1), ia(2), ib(1), ib(2))\n"
                   "st = res_utl_extract_elem_history(2, lcs, rcs, com, \"Element 1\", \"xx\", \"C\", \"\", n, m, "
                   "k, ia, ib, hv, ja, jb)\nwrite(\">\", st, k, hv(1, 1), hv(2, 1))\n"
                   "st = res_utl_extract_elem_history2(2, lcs, rcs, com, \"Element 2\", \"xx\", \"N\", \"\", \"\", "
                   "\"\", \"\", \"Real\", 0.0, n, m, k, ia, ib, hw, jc, jd)\nwrite(\">\", st, ib(1), hw(2, 4))\n"
                   "write(\">\", res_utl_get_elem_pos_loc(1, 0, -2, ra), ra(1), ra(2), ra(3))",
               "> 0 2 2 4 230. 100. 2 1 1 4 | > 0 2 115. 215. | > 0 2 2 1 4 4 | > 0 1 115. 115. | > 0 4 230. | "
               "> 0 2. 2. 0.",
               0});
  // A nodal field 10 x + y created and read at points: (1, 1) in element 1
  // gives 11, (3, 0.5) in element 2 gives 30.5; an element result of one
  // value per element read back at the centroids; id lists and frame texts.
  s.push_back(
      {"results utilities",
       {},
       decl + "sel = [" + lc1 + ", " + rc + ", 0, 0, " + layer +
           "]\nst = res_utl_create_nodal_result(sel, \"Field\", \"Linear\", 9, [1, 2, 3, 4, 5, 6, 7, 8, 9], "
           "\"\", 1, [0.0, 20.0, 40.0, 2.0, 22.0, 42.0, 4.0, 24.0, 44.0])\n"
           "st = res_utl_extract_path_results(sel, 2, [1.0, 1.0, 0.0, 3.0, 0.5, 0.0], \"\", \"AsIs\", n, rv, "
           "mn, mx, ia)\nwrite(\">\", st, rv(1), rv(2), ia(1), ia(2))\n"
           "sel = [" +
           lc1 + ", " + rc + ", 0, 0, " + layer +
           "]\nst = res_utl_create_elem_result(sel, \"Plate\", \"Load\", 2, [1, 2], \"\", 1, \"c\", [1, 1], "
           "[5.0, 7.0])\nwrite(\">\", st, sel(3) > 0)\n"
           "st = res_utl_extract_elem_results(sel, \"Element 2 1\", \"\", \"C\", \"AsIs\", n, m, k, ia, ib, rv, "
           "mn, mx)\nwrite(\">\", st, n, rv(1), rv(2))\n"
           "write(\">\", res_utl_list_ids(\"Node 2:4\", n, ia), n, ia(1), ia(3))\n"
           "write(\">\", res_utl_cid_parser(\"Coord " +
           std::to_string(m.frame) + "\", n), n == " + std::to_string(m.frame) + ")",
       "> 0 11. 30.5 1 2 | > 0 TRUE | > 0 1 7. 5. | > 0 3 2 4 | > 0 TRUE",
       0});
  // The frame whose axes are global Y, -X and Z: (1, 2, 3) at node 1 is (2,
  // -1, 3) in it, (4, 5, 6) at node 2 is (5, -4, 6). A results frame on its
  // second axis gets a new id.
  const std::string f = std::to_string(m.frame);
  s.push_back({"results utilities",
               {},
               "INTEGER n = 0\nREAL tv(6)\ntv = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]\n"
               "write(\">\", res_utl_transform_nodal_results(2, [1, 2], " +
                   f +
                   ", 3, tv), tv(1), tv(2), tv(3), tv(4), tv(5), tv(6))\n"
                   "write(\">\", res_utl_rescid_parser(\"Coord " +
                   f + ".2\", n), n > 0)",
               "> 0 2. -1. 3. 5. -4. 6. | > 0 TRUE",
               0});
  return s;
}

// Stores the two entities as their writers store them and runs the scripts.
inline void checkStoredScripts() {
  std::vector<int32_t> arcBlob = tktest::arc(3, 0, tktest::kPi / 2, 1, 1, 0);
  arcBlob[20] = realWord(SgmCurveLengthFromBlob(arcBlob.data()));
  const int32_t arc = sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, arcBlob);
  const int32_t cylinder = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, tktest::cylinder(2, 3));
  ASSERT_NE(arc, 0);
  ASSERT_NE(cylinder, 0);
  const std::vector<int32_t> patchBlob = geomtest::planePatch({0, 0, 0}, {2, 0, 0}, {0, 3, 0});
  const int32_t patch = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, patchBlob);
  ASSERT_NE(patch, 0);
  const int32_t solid = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, blockSolid());
  ASSERT_NE(solid, 0);
  runScriptsOf(storedScripts(arc, cylinder, static_cast<int>(arcBlob.size()), arcBlob[0], patch, arcBlob[2],
                             static_cast<int>(tktest::cylinder(2, 3).size()), solid));
  // The results utilities over a results model in the same database.
  DrContainersReset();
  ResultsModelIds model;
  storeResultsModel(&model);
  if (testing::Test::HasFatalFailure()) return;
  runScriptsOf(resultScripts(model));
  ResUtlClearResult();
  DrContainersReset();
}

}  // namespace bltscripts
