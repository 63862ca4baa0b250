# cmake -DTOOL=<tabletool> -DSOURCE=<table.tsv> -DOUTPUT=<asset> -DKEYS=<AESSettings.json> -P BuildTableAsset.cmake
#
# Writes one table asset: the source enciphered with the table key pair of the settings file,
# or copied as it is when that pair is empty (either part empty) or the file is missing.
set(iv "")
set(key "")
if(EXISTS ${KEYS})
  file(READ ${KEYS} settings)
  string(JSON settings_type ERROR_VARIABLE settings_error TYPE "${settings}")
  if(settings_error)
    message(FATAL_ERROR "${KEYS} is not JSON: ${settings_error}")
  endif()
  string(JSON iv ERROR_VARIABLE iv_error GET "${settings}" table iv)
  string(JSON key ERROR_VARIABLE key_error GET "${settings}" table key)
  if(iv_error)
    set(iv "")
  endif()
  if(key_error)
    set(key "")
  endif()
endif()

get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
if(iv STREQUAL "" OR key STREQUAL "")
  configure_file(${SOURCE} ${OUTPUT} COPYONLY)
  return()
endif()

execute_process(COMMAND ${TOOL} encode --iv ${iv} --key ${key}
  INPUT_FILE ${SOURCE}
  OUTPUT_FILE ${OUTPUT}.part
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "tabletool encode failed for ${SOURCE}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
