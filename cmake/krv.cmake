# Sources that define the same names as another source of their program in an anonymous
# namespace; they compile alone.
set(KRV_UNITY_ALONE
  tests/utilities/test_message.cpp
  tests/trans/gtrac/model/model_objects_test.cpp
  tests/trans/krv7zep/deckmodel/zep_prop_set_test.cpp
  tests/trans/krv7zep/writer/mpcwriter_test.cpp
  # Also a source of other test programs of its directory, which a batch's member is not.
  tests/results/DirectAccess/stvstandin.cpp
  # Compiled with a definition of its own (utilities/CMakeLists.txt).
  utilities/message/msg_lookup.cpp)

# In a sanitized tree with the fuzz targets (CI's), the libraries carry libFuzzer's edge counters
# and, beside them, its table of the edges (two words each, 11 MB in the translator), which only
# the fuzz targets read (libFuzzer checks that the table matches the counters). The other programs
# drop the table at their link: LeakSanitizer scans every writable page of a program at its exit,
# each word that may point into the heap looked up, and the tests start the programs thousands of
# times. The counters stay (the code writes them); leak checks see the same heap pointers. The
# script (cmake/krv_no_pc_table.ld) is inserted into lld's default layout.
if(KRV_FUZZ AND KRV_SANITIZE AND KRV_HAVE_LLD)
  add_link_options("$<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<STREQUAL:$<TARGET_PROPERTY:SOURCE_DIR>,${PROJECT_SOURCE_DIR}/fuzz>>>:LINKER:${PROJECT_SOURCE_DIR}/cmake/krv_no_pc_table.ld>")
endif()

# krv_unity(<target> [<size>])
# With KRV_UNITY, compiles the C++ sources of <target> in batches of <size> (default 16), each batch
# one generated source that includes its members by their path below the source root (sources whose
# SKIP_UNITY_BUILD_INCLUSION property is set compile alone). The batch sources read alike in every
# checkout, so a compiler cache with the checkout as base directory serves other checkouts too.
function(krv_unity name)
  if(NOT KRV_UNITY)
    return()
  endif()
  set(size 16)
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  get_target_property(srcs ${name} SOURCES)
  set(batch "")
  set(count 0)
  set(index 0)
  set(members "")
  foreach(src ${srcs} "")
    set(take FALSE)
    if(src MATCHES "\\.cpp$")
      get_filename_component(abs ${src} ABSOLUTE)
      get_source_file_property(skip ${abs} SKIP_UNITY_BUILD_INCLUSION)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
      if(NOT skip AND NOT rel MATCHES "^\\.\\." AND NOT rel IN_LIST KRV_UNITY_ALONE)
        set(take TRUE)
      endif()
    endif()
    if(take)
      string(APPEND batch "#include \"${rel}\"\n")
      list(APPEND members ${abs})
      math(EXPR count "${count} + 1")
    endif()
    if(count EQUAL size OR (src STREQUAL "" AND count GREATER 0))
      set(out ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${index}.cpp)
      file(CONFIGURE OUTPUT ${out} CONTENT "${batch}" @ONLY)
      target_sources(${name} PRIVATE ${out})
      math(EXPR index "${index} + 1")
      set(batch "")
      set(count 0)
    endif()
  endforeach()
  set_source_files_properties(${members} TARGET_DIRECTORY ${name} PROPERTIES HEADER_FILE_ONLY ON)
  # A batch includes its sources like headers, so GCC reads a class that
  # derives from a file's anonymous-namespace type as a header's fault.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# krv_component(<target> [DEPS <targets>...] [EXCLUDE <regex>...])
# One static library from every .c/.cpp below the calling directory
# (sub-directories with their own CMakeLists.txt are skipped).
function(krv_component name)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE subdirs_cml CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(cml ${subdirs_cml})
    get_filename_component(sub ${cml} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  foreach(re ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${re}")
  endforeach()
  if(NOT srcs)
    # Nothing built here yet: an interface target keeps dependants linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  krv_sanitized_opt(${name})
  krv_lib_pch(${name})
  # Libraries in batches of 32: a batch parses the headers its members share once.
  krv_unity(${name} 32)
endfunction()

# The sanitized libraries optimised (-Og): those whose tests spend their time in numeric loops
# (geometry, surface fits, intersections, the solid kernel's wrapper), the layers every database
# test runs through (utilities, the page store, the database engine), which at -O0 make their tests
# half as slow again, and the interpreter, whose calls recurse on the machine's stack and whose
# frames at -O0 overrun it before its depth limit. The others compile at -O0: under
# UndefinedBehaviorSanitizer the optimiser takes about ten times the compile time of -O0 on their
# code, while their tests spend their time in the layers below them and in starting processes.
set(KRV_SANITIZE_OPTIMISED geommath geomeval geombuild geomintersect sgm sgmintersect sgmtoolkit
    pstools solidtrace solidkernel utilities kdb db_engine db_merge sm)
# Of those, the geometry libraries compile at -O2: their tests spend most of their time in the
# evaluators, integrators and marches, and take a sixth less time than with them at -Og (clang's
# -O1), for about a seventh more compile time of those libraries. Their sources read the libraries'
# precompiled header made at -Og, which an optimised compile may read at any level.
set(KRV_SANITIZE_O2 geommath geomeval geombuild geomintersect sgm sgmintersect sgmtoolkit pstools solidtrace
    solidkernel)

# The test sources that compile at -O2 in a sanitized tree, alone rather than in their program's
# batches: those whose own references (integration rules, patch splits, power-basis evaluators,
# the modelling library's inline vector algebra) take a fifth to a quarter of their suites' run
# time at -O0. Run beside the same suites built at -O0, the three suites of
# sgmsurfjoints_occt_test.cpp took 258 CPU-seconds against 319 for 18 more of compile time, and
# the suites of all four 496 against 590 for 45 more (both programs compiled cold). They read the
# test schema's header as text: a precompiled header made at -O0 serves no optimised compile.
set(KRV_SANITIZE_TEST_O2 tests/sgm/sgmsurfjoints_occt_test.cpp tests/sgm/sgmtrimwide_occt_test.cpp
    tests/sgm/sgmrandwide_occt_test.cpp tests/solidtools/pstools/psrefitarea_test.cpp)

# krv_sanitized_opt(<target>)
# In a sanitized tree, compiles the library <target> at -O0 unless KRV_SANITIZE_OPTIMISED names it,
# and at -O2 where KRV_SANITIZE_O2 does.
function(krv_sanitized_opt name)
  if(KRV_SANITIZE AND NOT name IN_LIST KRV_SANITIZE_OPTIMISED)
    target_compile_options(${name} PRIVATE -O0)
  elseif(KRV_SANITIZE AND name IN_LIST KRV_SANITIZE_O2)
    target_compile_options(${name} PRIVATE -O2)
  endif()
endfunction()

# krv_test_paths(<target> <name>...)
# Gives a test program the paths <name>... (KRV_SOURCE_DIR, KRV_TEST_DATA_DIR, KRV7ZEP_EXE,
# KDBINIT_EXE, those added by krv_test_path; krvTestPath also knows KRV_BUILD_DIR and
# CMAKE_COMMAND) as macros that read them at run time from one generated source file, so that no
# absolute path reaches the compile lines of test sources and a compiler cache serves every checkout.
function(krv_test_paths name)
  krv_test_paths_target()
  target_link_libraries(${name} PRIVATE krv_test_paths)
  foreach(p ${ARGN})
    target_compile_definitions(${name} PRIVATE "${p}=krvTestPath(\"${p}\")")
  endforeach()
endfunction()

# krv_test_path(<name> <path>)
# Adds the path <name> of the build to those krv_test_paths gives test programs.
function(krv_test_path name path)
  krv_test_paths_target()
  set_property(TARGET krv_test_paths APPEND PROPERTY KRV_TEST_PATH_ENTRIES "  {\"${name}\", \"${path}\"},\n")
endfunction()

function(krv_test_paths_target)
  if(NOT TARGET krv_test_paths)
    set(entries
      "  {\"KRV_SOURCE_DIR\", \"${PROJECT_SOURCE_DIR}\"},\n"
      "  {\"KRV_TEST_DATA_DIR\", \"${PROJECT_SOURCE_DIR}/tests/data\"},\n"
      "  {\"KRV_BUILD_DIR\", \"${PROJECT_BINARY_DIR}\"},\n"
      "  {\"CMAKE_COMMAND\", \"${CMAKE_COMMAND}\"},\n")
    foreach(prog krv7zep kdbinit)
      string(TOUPPER ${prog} up)
      if(TARGET ${prog})
        list(APPEND entries "  {\"${up}_EXE\", \"$<TARGET_FILE:${prog}>\"},\n")
      endif()
    endforeach()
    string(JOIN "" entries ${entries})
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/krv_test_paths.cpp CONTENT
"#include <cstring>\n\n#include \"cmake/krv_test_paths.h\"\n
const char* krvTestPath(const char* name) {
  static const struct { const char* name; const char* path; } paths[] = {\n${entries}$<JOIN:$<TARGET_PROPERTY:krv_test_paths,KRV_TEST_PATH_ENTRIES>,>  };
  for (const auto& p : paths)
    if (std::strcmp(p.name, name) == 0) return p.path;
  return \"\";
}\n")
    add_library(krv_test_paths STATIC ${PROJECT_BINARY_DIR}/krv_test_paths.cpp)
    target_include_directories(krv_test_paths PUBLIC ${PROJECT_SOURCE_DIR})
    # A program whose sources read the precompiled header one by one (KRV_PCH_BY_SOURCE) names the
    # header in each source's options, after the precompiled one, which comes first.
    target_compile_options(krv_test_paths INTERFACE
      "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:KRV_PCH_BY_SOURCE>>>:SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/krv_test_paths.h>")
  endif()
endfunction()

# krv_test_scratch(<var>)
# Sets <var> to a new scratch directory for a test process: <base>/<n>, where <base> is
# <temporary directory>/krv-<digest of the build directory's path>, so that the paths a test
# sees are short wherever the checkout lies (some tests check messages of bounded length that
# name their files). <build>/krv_test_scratch.txt names <base>, whose files tools/check.sh
# deletes after a passing run; the test krv.scratch (fixture krv_scratch) makes the directories
# again before the tests that need them run.
function(krv_test_scratch var)
  get_property(base GLOBAL PROPERTY KRV_TEST_SCRATCH_BASE)
  if(NOT base)
    set(tmp "$ENV{TMPDIR}")
    if(NOT tmp OR NOT IS_DIRECTORY "${tmp}")
      set(tmp /tmp)
    endif()
    string(SHA256 digest "${PROJECT_BINARY_DIR}")
    string(SUBSTRING "${digest}" 0 16 digest)
    set(base "${tmp}/krv-${digest}")
    set_property(GLOBAL PROPERTY KRV_TEST_SCRATCH_BASE "${base}")
    file(WRITE ${PROJECT_BINARY_DIR}/krv_test_scratch.txt "${base}\n")
    add_test(NAME krv.scratch COMMAND ${CMAKE_COMMAND} -P ${PROJECT_BINARY_DIR}/krv_test_scratch.cmake)
    set_tests_properties(krv.scratch PROPERTIES FIXTURES_SETUP krv_scratch)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL krv_test_scratch_script)
  endif()
  get_property(count GLOBAL PROPERTY KRV_TEST_SCRATCH_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY KRV_TEST_SCRATCH_COUNT ${count})
  file(MAKE_DIRECTORY ${base}/${count})
  set(${var} "${base}/${count}" PARENT_SCOPE)
endfunction()

# The script of the test krv.scratch: every scratch directory made (again).
function(krv_test_scratch_script)
  get_property(base GLOBAL PROPERTY KRV_TEST_SCRATCH_BASE)
  get_property(count GLOBAL PROPERTY KRV_TEST_SCRATCH_COUNT)
  file(WRITE ${PROJECT_BINARY_DIR}/krv_test_scratch.cmake
       "foreach(n RANGE 1 ${count})\n  file(MAKE_DIRECTORY \"${base}/\${n}\")\nendforeach()\n")
endfunction()

# krv_add_gtest(<target> [CASES <n>] [COST <c>] [HEAVY <suite>...])
# Registers a GoogleTest program with ctest as a few processes rather than one per test case:
# the suites found in the program's sources, in source order, go to processes of about <n>
# (default KRV_TEST_CASES_PER_PROCESS) cases each (a suite is never split); COST gives each
# process ctest's cost estimate, so that a slow program's processes start first. A process is
# named after its first suite and the count of the further ones (<target>.<Suite> or
# <target>.<Suite>+<n>) and carries its suites as labels (ctest -L <Suite>); the last one also
# runs every case no suite filter matched. A failing process's output names its failing cases.
# A HEAVY suite (a parameterised one whose cases each run the programs many times) gets a
# process of its own, started before the others.
# Each process gets a scratch directory of its own in KRV_TEST_TMP (krv_test_scratch) and runs in
# the calling directory's build folder.
set(KRV_TEST_CASES_PER_PROCESS 40 CACHE STRING "Test cases a ctest process of a test program runs")
# Each process runs its cases in an order of its own (GoogleTest's shuffle, with a seed from the
# clock that the output's first lines name: --gtest_random_seed=<seed> runs that order again), so
# that a case that leans on what an earlier one left behind fails rather than passes by its place.
option(KRV_TEST_SHUFFLE "ctest runs each test process's cases in a random order" ON)
function(krv_add_gtest name)
  cmake_parse_arguments(A "" "CASES;COST" "HEAVY" ${ARGN})
  if(NOT A_CASES)
    set(A_CASES ${KRV_TEST_CASES_PER_PROCESS})
  endif()
  get_target_property(srcs ${name} SOURCES)
  set(suites "")
  foreach(src ${srcs})
    get_filename_component(abs ${src} ABSOLUTE)
    if(abs MATCHES "\\.cpp$" AND abs MATCHES "^${PROJECT_SOURCE_DIR}/tests/")
      file(STRINGS ${abs} lines REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*[A-Za-z0-9_]+")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*([A-Za-z0-9_]+).*" "\\3" suite "${line}")
        if(NOT DEFINED cases_${suite})
          list(APPEND suites ${suite})
          set(cases_${suite} 0)
        endif()
        math(EXPR cases_${suite} "${cases_${suite}} + 1")
      endforeach()
    endif()
  endforeach()
  # Groups of suites: a heavy suite is a group of its own; a group closes once it holds the cases
  # of a process.
  set(groups "")
  set(heavy_groups "")
  set(group "")
  set(count 0)
  foreach(suite ${suites})
    if(suite IN_LIST A_HEAVY)
      list(APPEND groups ${suite})
      list(APPEND heavy_groups ${suite})
      continue()
    endif()
    list(APPEND group ${suite})
    math(EXPR count "${count} + ${cases_${suite}}")
    if(count GREATER_EQUAL A_CASES)
      string(JOIN "," joined ${group})
      list(APPEND groups ${joined})
      set(group "")
      set(count 0)
    endif()
  endforeach()
  if(group)
    string(JOIN "," joined ${group})
    list(APPEND groups ${joined})
  endif()
  if(NOT groups)
    set(groups all)
  endif()
  list(LENGTH groups ngroups)
  set(covered "")
  set(index 0)
  foreach(joined ${groups})
    math(EXPR index "${index} + 1")
    string(REPLACE "," ";" members "${joined}")
    list(GET members 0 first)
    list(LENGTH members n)
    set(test ${name}.${first})
    if(n GREATER 1)
      math(EXPR more "${n} - 1")
      set(test ${name}.${first}+${more})
    endif()
    if(index EQUAL ngroups)
      # The last process: its suites and every case the others leave.
      set(filter "*")
      if(covered)
        string(JOIN ":" filter ${covered})
        set(filter "-${filter}")
      endif()
    else()
      set(filter "")
      foreach(suite ${members})
        # Plain, fixture, parameterised (Prefix/Suite.Case/N) and typed (Suite/N.Case) cases.
        list(APPEND filter "${suite}.*" "*/${suite}.*" "${suite}/*")
      endforeach()
      list(APPEND covered ${filter})
      string(JOIN ":" filter ${filter})
    endif()
    krv_test_scratch(tmp)
    set(order "")
    if(KRV_TEST_SHUFFLE)
      set(order --gtest_shuffle)
    endif()
    add_test(NAME ${test} COMMAND ${name} --gtest_filter=${filter} ${order} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "KRV_TEST_TMP=${tmp}" LABELS "${members}"
                         FIXTURES_REQUIRED krv_scratch)
    if(joined IN_LIST heavy_groups)
      if(A_COST)
        math(EXPR heavy_cost "${A_COST} * 10")
      else()
        set(heavy_cost 1000)
      endif()
      set_tests_properties(${test} PROPERTIES COST ${heavy_cost})
    elseif(A_COST)
      set_tests_properties(${test} PROPERTIES COST ${A_COST})
    endif()
  endforeach()
endfunction()

# krv_test_program(<target>)
# Compiles a test program's own sources without optimisation (but, in a sanitized tree, those
# KRV_SANITIZE_TEST_O2 names): its run time is spent in the libraries it tests, while optimising
# its many test bodies (under the sanitizers above all) costs more compile time than the whole libraries do. In a sanitized tree they carry no line
# tables either: at -O0 those take a third of the test bodies' compile time, while a failing
# assertion names its file and line itself, UndefinedBehaviorSanitizer's reports carry theirs
# without them, and AddressSanitizer's stacks still name each function of the test program and
# the file and line of each library frame.
function(krv_test_program name)
  target_compile_options(${name} PRIVATE -O0)
  if(KRV_SANITIZE)
    target_compile_options(${name} PRIVATE -g0)
  endif()
endfunction()

# krv_pch(<name> <header>)
# Precompiles <header> (a path below the source root) as <name>: the object libraries <name>_pch
# (the header precompiled) and <name>_pp (its preprocessed text), which the caller gives the
# options of the sources that will read it, and the target <name>, which puts the precompiled
# header in <build>/pch/<name> beside a header of the same name and writes its checksum
# (cmake/krv_pch_sum.cmake). The compiler cache serves neither library, since both hold the
# checkout's paths; it finds the precompiled header through the checksum, which is the same in
# every checkout of the same sources.
function(krv_pch name header)
  set(dir ${PROJECT_BINARY_DIR}/pch/${name})
  set(src ${PROJECT_SOURCE_DIR}/${header})
  get_filename_component(base ${header} NAME)
  foreach(kind pch pp)
    add_library(${name}_${kind} OBJECT ${src})
    set_source_files_properties(${src} TARGET_DIRECTORY ${name}_${kind} PROPERTIES LANGUAGE CXX)
    target_include_directories(${name}_${kind} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name}_${kind} PRIVATE -x c++-header)
    set_target_properties(${name}_${kind} PROPERTIES CXX_COMPILER_LAUNCHER "")
  endforeach()
  target_compile_options(${name}_pch PRIVATE -fpch-instantiate-templates "SHELL:-Xclang -fno-pch-timestamp")
  target_compile_options(${name}_pp PRIVATE -E -dD -P -Wno-unused-command-line-argument)
  add_custom_command(OUTPUT ${dir}/${base} ${dir}/${base}.pch ${dir}/${base}.pch.sum
    COMMAND ${CMAKE_COMMAND} -DPCH=$<TARGET_OBJECTS:${name}_pch> -DPP=$<TARGET_OBJECTS:${name}_pp>
            -DSRC=${PROJECT_SOURCE_DIR} -DBIN=${PROJECT_BINARY_DIR} -DDIR=${dir} -DNAME=${base}
            -P ${PROJECT_SOURCE_DIR}/cmake/krv_pch_sum.cmake
    DEPENDS $<TARGET_OBJECTS:${name}_pch> $<TARGET_OBJECTS:${name}_pp> ${PROJECT_SOURCE_DIR}/cmake/krv_pch_sum.cmake
    VERBATIM)
  add_custom_target(${name} DEPENDS ${dir}/${base}.pch.sum)
  set_target_properties(${name} PROPERTIES KRV_PCH_INCLUDE ${dir}/${base})
endfunction()

# krv_pch_use(<target> <name>)
# <target>'s sources (C++ only) read the precompiled header <name> (krv_pch) first.
# With SOURCES, only the sources named read it (each a path, or a source of the calling directory).
function(krv_pch_use target name)
  cmake_parse_arguments(A "" "" "SOURCES" ${ARGN})
  add_dependencies(${target} ${name})
  get_target_property(include ${name} KRV_PCH_INCLUDE)
  if(A_SOURCES)
    set_property(SOURCE ${A_SOURCES} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
                 -include ${include})
  else()
    target_compile_options(${target} PRIVATE "SHELL:-include ${include}")
  endif()
  # A precompiled header needs the compiler cache's pch_defines and time_macros sloppiness (the
  # cache cannot see the header's macros), and the cache hashes the header's checksum in its
  # place.
  if(KRV_CCACHE)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;CCACHE_PCH_EXTSUM=true;${KRV_CCACHE}")
  endif()
endfunction()

# krv_lib_pch(<target>)
# With KRV_PCH, the C++ sources of the library <target> read cmake/krv_lib_pch.h (the standard
# library's headers the libraries read most) precompiled once for all libraries compiled alike,
# instead of parsing it in every batch. A precompiled header serves only sources of its own
# optimisation level: a sanitized tree has a second one for the libraries it compiles at -O0
# (krv_sanitized_opt).
function(krv_lib_pch name)
  if(NOT KRV_PCH)
    return()
  endif()
  set(pch krv_lib_pch)
  if(KRV_SANITIZE AND NOT name IN_LIST KRV_SANITIZE_OPTIMISED)
    set(pch krv_lib_pch_o0)
  endif()
  if(NOT TARGET ${pch})
    krv_pch(${pch} cmake/krv_lib_pch.h)
    if(pch STREQUAL "krv_lib_pch_o0")
      foreach(kind pch pp)
        target_compile_options(${pch}_${kind} PRIVATE -O0)
      endforeach()
    endif()
  endif()
  krv_pch_use(${name} ${pch})
endfunction()

# krv_test_pch(<target> [SOURCES <sources>...])
# With KRV_PCH, <target>'s sources (with SOURCES, those named) read tests/krv_test_pch.h (the
# standard library's, GoogleTest's and the test schema's headers) precompiled once for all test
# programs, instead of parsing it in every batch; without it, they read the test schema's header
# as text.
function(krv_test_pch name)
  if(NOT KRV_PCH)
    target_compile_options(${name} PRIVATE "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/platform/kdb/schema/test_schema.h")
    return()
  endif()
  if(NOT TARGET krv_test_pch)
    krv_pch(krv_test_pch tests/krv_test_pch.h)
    # The test programs' options; the libraries' fuzzer coverage (an option of code generation)
    # stays out, as in the test programs.
    foreach(kind pch pp)
      target_link_libraries(krv_test_pch_${kind} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
      krv_test_paths(krv_test_pch_${kind} KRV_SOURCE_DIR KRV_TEST_DATA_DIR)
      krv_test_program(krv_test_pch_${kind})
      if(KRV_FUZZ)
        target_compile_options(krv_test_pch_${kind} PRIVATE -fno-sanitize=fuzzer-no-link)
      endif()
    endforeach()
  endif()
  krv_pch_use(${name} krv_test_pch ${ARGN})
endfunction()

# krv_tests(<target> <dir below tests/> [DEPS <targets>...])
# One GoogleTest executable from every .cpp below tests/<dir> (sub-directories with their own
# CMakeLists.txt are skipped). Test programs run on the schema with the test entities and see
# their classes in every source (the shared database fixtures of tests/db use them). A program
# with a source that KRV_SANITIZE_TEST_O2 names gives the precompiled header and the paths' header
# to each of its other sources, not to the target: a source added to it later reads neither.
function(krv_tests name dir)
  cmake_parse_arguments(A "" "" "DEPS;HEAVY" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  file(GLOB_RECURSE subdirs_cml CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/tests/${dir}/*/CMakeLists.txt)
  foreach(cml ${subdirs_cml})
    get_filename_component(sub ${cml} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  krv_test_paths(${name} KRV_SOURCE_DIR KRV_TEST_DATA_DIR)
  set_target_properties(${name} PROPERTIES KRV_TEST_SCHEMA ON)
  krv_test_program(${name})
  # The sources KRV_SANITIZE_TEST_O2 names compile alone at -O2 in a sanitized tree.
  set(optimised "")
  if(KRV_SANITIZE)
    foreach(src ${srcs})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      if(rel IN_LIST KRV_SANITIZE_TEST_O2)
        list(APPEND optimised ${src})
      endif()
    endforeach()
  endif()
  if(optimised)
    set_property(SOURCE ${optimised} TARGET_DIRECTORY ${name} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    set_property(SOURCE ${optimised} TARGET_DIRECTORY ${name} APPEND PROPERTY COMPILE_OPTIONS -O2)
  endif()
  # Batches of 32: a batch emits its own copy of each inline function and template its members use
  # (the test framework's, the standard library's), which larger batches share; 32 took an eighth
  # less compile time than 16 in the sanitized tree, 64 no less than 32.
  krv_unity(${name} 32)
  if(optimised AND KRV_PCH)
    # The other sources (batches, and those that compile alone) read the precompiled header.
    get_target_property(compiled ${name} SOURCES)
    set(readers "")
    foreach(src ${compiled})
      get_filename_component(abs ${src} ABSOLUTE)
      get_source_file_property(header ${abs} TARGET_DIRECTORY ${name} HEADER_FILE_ONLY)
      if(abs MATCHES "\\.cpp$" AND NOT header AND NOT abs IN_LIST optimised)
        list(APPEND readers ${abs})
      endif()
    endforeach()
    set_target_properties(${name} PROPERTIES KRV_PCH_BY_SOURCE ON)
    krv_test_pch(${name} SOURCES ${readers})
    set_property(SOURCE ${readers} ${optimised} TARGET_DIRECTORY ${name} APPEND PROPERTY COMPILE_OPTIONS
                 -include ${PROJECT_SOURCE_DIR}/cmake/krv_test_paths.h)
    set_property(SOURCE ${optimised} TARGET_DIRECTORY ${name} APPEND PROPERTY COMPILE_OPTIONS
                 -include ${PROJECT_SOURCE_DIR}/tests/platform/kdb/schema/test_schema.h)
  else()
    krv_test_pch(${name})
  endif()
  if(A_HEAVY)
    krv_add_gtest(${name} HEAVY ${A_HEAVY})
  else()
    krv_add_gtest(${name})
  endif()
endfunction()
