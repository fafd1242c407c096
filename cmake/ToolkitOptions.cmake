# toolkit_optional_part(OPTION DOC PACKAGE DEBIAN_PACKAGE [TOP_LEVEL_ONLY] [COMPONENTS c...]):
# an option that defaults to ON where PACKAGE is found (and, with
# TOP_LEVEL_ONLY, only when this is the top-level project), so that a plain
# `cmake -S . -B build` configures on a machine without it. The default is
# chosen once, when the option is first configured; set ON by hand, the part's
# own find_package(... REQUIRED) says what is missing.
function(toolkit_optional_part option doc package debian_package)
  cmake_parse_arguments(arg "TOP_LEVEL_ONLY" "" "COMPONENTS" ${ARGN})
  if(NOT DEFINED ${option})
    set(default OFF)
    if(arg_TOP_LEVEL_ONLY AND NOT PROJECT_IS_TOP_LEVEL)
      set(why "not the top-level project")
    else()
      if(arg_COMPONENTS)
        find_package(${package} QUIET COMPONENTS ${arg_COMPONENTS})
      else()
        find_package(${package} QUIET)
      endif()
      if(${package}_FOUND)
        set(default ON)
      else()
        set(why "${package} not found (Debian package ${debian_package})")
      endif()
    endif()
    if(NOT default)
      message(STATUS "${option} defaults to OFF: ${why}")
    endif()
  endif()
  option(${option} "${doc}" ${default})
endfunction()
