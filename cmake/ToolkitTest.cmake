# toolkit_test(NAME SOURCES... LIBS lib...): one GoogleTest executable, its
# cases registered with CTest when the tests run (not at build time, so that
# sanitizer builds need not run the binaries while building).
# A test finds the published data sets at EXAMPLES_DIR, an absolute path:
# the executables run from any working folder. CTest runs them in the build
# tree, so that a test which opens a path relative to the source tree fails
# there too.
function(toolkit_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} toolkit_warnings GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# toolkit_transcripts(PREFIX PROGRAM_TARGET CASES_DIR): one CTest case per
# folder below CASES_DIR, run by the transcript runner against the program.
function(toolkit_transcripts prefix program cases_dir)
  file(GLOB case_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${cases_dir}/*)
  foreach(case_dir ${case_dirs})
    if(IS_DIRECTORY ${case_dir} AND EXISTS ${case_dir}/input)
      get_filename_component(case_name ${case_dir} NAME)
      add_test(NAME ${prefix}.${case_name}
               COMMAND transcript_runner $<TARGET_FILE:${program}> ${case_dir})
    endif()
  endforeach()
endfunction()
