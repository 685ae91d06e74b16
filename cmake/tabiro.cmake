# Build helpers shared by every folder. Sources are globbed so that a new
# unit needs no edit of a CMakeLists file.

# tabiro_sources(OUT DIR...): every .cpp of the folders except main.cpp.
function(tabiro_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# tabiro_library(NAME DIR... ): a static library of those folders, or an
# interface stand-in while a folder holds no source yet.
function(tabiro_library name)
  tabiro_sources(srcs ${ARGN})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# tabiro_link(NAME SCOPE LIBS...): link whatever kind the library is.
function(tabiro_link name)
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# tabiro_test(NAME DIR LIBS... [RUNS TARGETS...]): one gtest binary of
# DIR/*_test.cpp, built after the programs and dist files its cases run
# (so that building it alone tests what it says), each case its own ctest
# test. Tests find the built programs and the source tree through two
# definitions.
function(tabiro_test name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "RUNS")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_helper.cpp)
  if(NOT srcs)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TABIRO_BIN_DIR="${TABIRO_BIN_DIR}"
    TABIRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TABIRO_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  if(arg_RUNS)
    add_dependencies(${name} ${arg_RUNS})
  endif()
  tabiro_discover_tests(${name})
endfunction()

# tabiro_discover_tests(TARGET): every case of a gtest binary is one ctest
# test, named TARGET.Suite.Case so that -R TARGET picks the binary's
# cases. They are listed when ctest runs, not at build time, so a build
# costs nothing more. They run under the C locale, so the programs they
# start keep the Shift_JIS of the old system whatever the developer's
# locale; a case of another locale sets its own.
function(tabiro_discover_tests target)
  include(GoogleTest)
  gtest_discover_tests(${target} TEST_PREFIX ${target}. DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "LC_ALL=C")
endfunction()

# tabiro_layer_check(NAME): a small program holding every object of the
# library NAME, linked with only the libraries NAME names. A call into a
# layer NAME may not use fails to link here, even where the programs,
# which link every layer, would not notice.
function(tabiro_layer_check name)
  set(check ${name}_layer_check)
  add_executable(${check} ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp)
  target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  set_target_properties(${check} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer_checks)
endfunction()
