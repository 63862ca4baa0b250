# cmake -DTOOL=<tracktool> -DWORK=<scratch folder> -DBUILT=<built asset folder> -P TrackToolTest.cmake
#
# The tool's commands: generate writes the same bytes on every run (those of the built asset
# folder), check prints the two directions of a sound track and one line per problem of a
# broken one with exit status 1, and the wrong uses fail with status 1.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(expect_status expected)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL expected)
    message(FATAL_ERROR "expected status ${expected}, gave ${status}: ${ARGN}\n${out}${err}")
  endif()
  set(last_out "${out}" PARENT_SCOPE)
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

expect_status(0 ${TOOL} --help)
if(NOT last_out MATCHES "tracktool generate OUT")
  message(FATAL_ERROR "--help does not describe generate:\n${last_out}")
endif()
expect_status(1 ${TOOL})
expect_status(1 ${TOOL} generate)
expect_status(1 ${TOOL} check)
expect_status(1 ${TOOL} frobnicate x)

# Two runs, the same bytes, and those of the build's own asset folder.
expect_status(0 ${TOOL} generate ${WORK}/one)
expect_status(0 ${TOOL} generate ${WORK}/two)
if(NOT last_out STREQUAL "")
  message(FATAL_ERROR "generate printed: ${last_out}")
endif()
file(GLOB_RECURSE written RELATIVE ${WORK}/one ${WORK}/one/*)
list(LENGTH written count)
if(NOT count EQUAL 10)
  message(FATAL_ERROR "generate wrote ${count} files: ${written}")
endif()
foreach(file IN LISTS written)
  file(SHA256 ${WORK}/one/${file} one)
  file(SHA256 ${WORK}/two/${file} two)
  file(SHA256 ${BUILT}/${file} built)
  if(NOT one STREQUAL two OR NOT one STREQUAL built)
    message(FATAL_ERROR "${file} differs between runs")
  endif()
endforeach()

# A sound track: both directions, the same length.
expect_status(0 ${TOOL} check ${WORK}/one/Track/Map02_RoadPath_Forward.json ${WORK}/one/Track/Map02_StartFinish.json)
if(NOT last_out MATCHES "^Forward [0-9]+ [0-9.]+\nBackward [0-9]+ [0-9.]+\n$")
  message(FATAL_ERROR "check printed:\n${last_out}")
endif()
expect_status(0 ${TOOL} check ${WORK}/one/Track/Map01_RoadPath_Backward.json)
if(NOT last_out MATCHES "^Nodes [0-9]+ Paths 1 Cells [0-9]+\n$")
  message(FATAL_ERROR "check without a start and finish file printed:\n${last_out}")
endif()

# A broken road file: one line per problem.
file(READ ${WORK}/one/Track/Map01_RoadPath_Forward.json road)
string(REPLACE "\"m_cellSize\": 10" "\"m_cellSize\": 0" broken "${road}")
string(REPLACE "\"m_pathId\": 1," "\"m_pathId\": 7," broken "${broken}")
file(WRITE ${WORK}/broken.json "${broken}")
expect_status(1 ${TOOL} check ${WORK}/broken.json)
string(REGEX MATCHALL "[^\n]+\n" lines "${last_err}")
list(LENGTH lines problems)
if(NOT last_err MATCHES "broken.json: m_cellSize is 0: it must be above 0\n" OR
   NOT last_err MATCHES "broken.json: node 1: path id 7 names no path\n" OR problems LESS 3)
  message(FATAL_ERROR "check of a broken file said:\n${last_err}")
endif()
file(WRITE ${WORK}/notjson.json "{")
expect_status(1 ${TOOL} check ${WORK}/notjson.json)
if(NOT last_err STREQUAL "${WORK}/notjson.json: the file is not JSON\n")
  message(FATAL_ERROR "check of a text that is not JSON said:\n${last_err}")
endif()
expect_status(1 ${TOOL} check ${WORK}/missing.json)

# A start and finish file naming unknown nodes.
file(WRITE ${WORK}/startfinish.json "{\"startNodeId\": 0, \"finishNodeId\": 99999}")
expect_status(1 ${TOOL} check ${WORK}/one/Track/Map01_RoadPath_Forward.json ${WORK}/startfinish.json)
if(NOT last_err MATCHES "startNodeId is 0: it names no node\n.*finishNodeId 99999 names no node\n")
  message(FATAL_ERROR "check of a bad start and finish file said:\n${last_err}")
endif()
