# kart_add_library(NAME RANK <n> SOURCES ... [DEPS ...] [EXTERNAL ...])
#
# One library per folder. RANK is the target's place in the layering (the engine's modules
# first, then the game's subsystems in their order); a library may link only to project
# libraries of a lower rank, which keeps every dependency pointing downwards.
function(kart_add_library name)
  cmake_parse_arguments(ARG "" "RANK" "SOURCES;DEPS;EXTERNAL" ${ARGN})
  if(NOT DEFINED ARG_RANK)
    message(FATAL_ERROR "kart_add_library(${name}): RANK is required")
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    get_property(dep_rank GLOBAL PROPERTY KART_RANK_${dep})
    if("${dep_rank}" STREQUAL "")
      message(FATAL_ERROR "${name} depends on ${dep}, which is not defined yet (or not a project library)")
    endif()
    if(NOT dep_rank LESS ARG_RANK)
      message(FATAL_ERROR "${name} (rank ${ARG_RANK}) may not depend on ${dep} (rank ${dep_rank}): dependencies point downwards only")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY KART_RANK_${name} ${ARG_RANK})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_EXTERNAL})
endfunction()

# kart_add_test(NAME SOURCES ... DEPS ... [TIMEOUT seconds]): one GoogleTest binary, registered
# with CTest; each test may take TIMEOUT seconds (120 unless given).
function(kart_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # Under the sanitizers, leaks inside the GL, X and D-Bus libraries (also of the game binary
  # that some tests start) are suppressed; nothing else is.
  set(test_env)
  if(KART_SANITIZE)
    set(test_env ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan-gl.supp:print_suppressions=0")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${test_env})
endfunction()
