# cmake -DTOOL=<tabletool> -DWORK=<scratch folder> -DTABLES=<assets/tables> -P TableToolTest.cmake
#
# The tool's commands against the game's own loader: the cipher round trip, dump of the same
# table enciphered and plain, and check passing on a clean folder and failing on a bad cell;
# the command line: the key pair from options or from an asset folder's cipher settings, the
# messages of the wrong uses, and exit status 1 for every failure.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(iv "Sw2ytE441PC8zGwHqZo6Nw==")
set(key "0NjRDOmTPnRglFOcIKWdbKxh+Utn6JtilIKDs5SBhX0=")

function(expect_status expected)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "0" AND NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${err}")
  elseif(NOT expected STREQUAL "0" AND NOT status STREQUAL expected)
    message(FATAL_ERROR "should have failed with ${expected}, gave ${status}: ${ARGN}\n${out}${err}")
  endif()
  set(last_out "${out}" PARENT_SCOPE)
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

# A small path table: CR LF line ends, an empty line, a line without TAB.
file(WRITE ${WORK}/PathTable.tsv "id\tm_path\r\n3\tUI/Window\r\n\r\n1\tWorld/Car\r\n7\r\n2\t\r\n")

# encode, then decode, gives the same bytes back.
execute_process(COMMAND ${TOOL} encode --iv ${iv} --key ${key}
  INPUT_FILE ${WORK}/PathTable.tsv OUTPUT_FILE ${WORK}/PathTable.txt RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "encode failed")
endif()
execute_process(COMMAND ${TOOL} decode --iv ${iv} --key ${key}
  INPUT_FILE ${WORK}/PathTable.txt OUTPUT_FILE ${WORK}/PathTable.back RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "decode failed")
endif()
file(SHA256 ${WORK}/PathTable.tsv plain_hash)
file(SHA256 ${WORK}/PathTable.back back_hash)
if(NOT plain_hash STREQUAL back_hash)
  message(FATAL_ERROR "decode of encode is not the plain text")
endif()

# A wrong key pair does not decode; a bad pair does not encode; both options are needed.
execute_process(COMMAND ${TOOL} decode --iv ${iv} --key "QS0PMP3FgdBVhQkA1OMyGR9xXHlOJcb5Ym7VAILlMCQ="
  INPUT_FILE ${WORK}/PathTable.txt OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
if(status EQUAL 0)
  message(FATAL_ERROR "decode with a wrong key pair succeeded")
endif()
execute_process(COMMAND ${TOOL} encode --iv "not base64" --key ${key}
  INPUT_FILE ${WORK}/PathTable.tsv OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
if(status EQUAL 0)
  message(FATAL_ERROR "encode with a bad IV succeeded")
endif()
expect_status(1 ${TOOL} encode --iv ${iv})

# dump: rows in file order, fields by name, the same for the plain and the enciphered file.
expect_status(0 ${TOOL} dump Path ${WORK}/PathTable.tsv)
set(plain_dump "${last_out}")
expect_status(0 ${TOOL} dump Path ${WORK}/PathTable.txt --iv ${iv} --key ${key})
set(cipher_dump "${last_out}")
set(expected "{\"m_id\":3,\"m_path\":\"UI/Window\"}\n{\"m_id\":1,\"m_path\":\"World/Car\"}\n{\"m_id\":2,\"m_path\":\"\"}\n")
if(NOT plain_dump STREQUAL expected)
  message(FATAL_ERROR "dump of the plain table:\n${plain_dump}")
endif()
if(NOT cipher_dump STREQUAL expected)
  message(FATAL_ERROR "dump of the enciphered table:\n${cipher_dump}")
endif()
expect_status(1 ${TOOL} dump NoSuchTable ${WORK}/PathTable.tsv)

# An enciphered file without its pair is named as such, and nothing is printed.
expect_status(1 ${TOOL} dump Path ${WORK}/PathTable.txt)
if(NOT last_err STREQUAL "tabletool: ${WORK}/PathTable.txt is enciphered (one line of Base64): pass its key pair, --iv B64 --key B64 or --settings DIR\n"
   OR NOT last_out STREQUAL "")
  message(FATAL_ERROR "dump of an enciphered file without a pair:\n${last_out}${last_err}")
endif()

# The pair from an asset folder's cipher settings; the empty pair there reads the plain file.
file(MAKE_DIRECTORY ${WORK}/keys/Settings ${WORK}/plain/Settings)
file(WRITE ${WORK}/keys/Settings/AESSettings.json "{\"table\":{\"iv\":\"${iv}\",\"key\":\"${key}\"}}")
file(WRITE ${WORK}/plain/Settings/AESSettings.json "{\"table\":{\"iv\":\"\",\"key\":\"\"}}")
expect_status(0 ${TOOL} dump Path ${WORK}/PathTable.txt --settings ${WORK}/keys)
if(NOT last_out STREQUAL expected)
  message(FATAL_ERROR "dump with the pair of the settings:\n${last_out}")
endif()
expect_status(0 ${TOOL} dump Path ${WORK}/PathTable.tsv --settings ${WORK}/plain)
if(NOT last_out STREQUAL expected)
  message(FATAL_ERROR "dump with the empty pair of the settings:\n${last_out}")
endif()
expect_status(0 ${TOOL} decode --settings ${WORK}/keys INPUT_FILE ${WORK}/PathTable.txt)
expect_status(1 ${TOOL} dump Path ${WORK}/PathTable.txt --settings ${WORK}/keys --iv ${iv} --key ${key})
expect_status(1 ${TOOL} dump Path ${WORK}/PathTable.txt --settings ${WORK}/no-such-folder)
expect_status(1 ${TOOL} dump Path ${WORK}/PathTable.txt --settings ${WORK})
if(NOT last_err MATCHES "has no readable Settings/AESSettings")
  message(FATAL_ERROR "dump with a folder without cipher settings:\n${last_err}")
endif()

# The table name is checked first, and a wrong one lists the names.
expect_status(1 ${TOOL} dump NoSuchTable ${WORK}/no-such-file.txt)
if(NOT last_err MATCHES "^tabletool: no table named NoSuchTable; the tables are AIBattle, [A-Za-z, ]*Car, [A-Za-z, ]*Path, [A-Za-z, ]*TutorialSetting\n$")
  message(FATAL_ERROR "dump of an unknown table:\n${last_err}")
endif()

# A key that is not a key says so, for dump as for the cipher.
foreach(command dump decode encode)
  if(command STREQUAL "dump")
    expect_status(1 ${TOOL} dump Path ${WORK}/PathTable.txt --iv ${iv} --key "c2hvcnQ=")
  else()
    expect_status(1 ${TOOL} ${command} --iv ${iv} --key "c2hvcnQ=")
  endif()
  if(NOT last_err STREQUAL "tabletool: the key pair is not Base64 of a 16-byte IV and a 16, 24 or 32-byte key\n")
    message(FATAL_ERROR "${command} with a key that is not a key:\n${last_err}")
  endif()
endforeach()

# Help on stdout; every wrong use is status 1 with the usage on stderr.
expect_status(0 ${TOOL} --help)
if(NOT last_out MATCHES "^usage:\n.*--settings DIR")
  message(FATAL_ERROR "help:\n${last_out}")
endif()
expect_status(1 ${TOOL})
expect_status(1 ${TOOL} frobnicate)
expect_status(1 ${TOOL} dump Path)
expect_status(1 ${TOOL} dump Path ${WORK}/PathTable.tsv --colour)
expect_status(1 ${TOOL} check)
expect_status(1 ${TOOL} dump Path ${WORK}/PathTable.txt --iv ${iv} --key "QS0PMP3FgdBVhQkA1OMyGR9xXHlOJcb5Ym7VAILlMCQ=")
if(NOT last_err MATCHES "PathTable.txt does not decipher with the key pair" OR NOT last_out STREQUAL "")
  message(FATAL_ERROR "dump with a wrong key pair:\n${last_out}${last_err}")
endif()

# A cell that does not read fails dump, naming the file, the line and the cell.
file(WRITE ${WORK}/PoolTable.tsv "id\tm_initCount\tm_maxCount\tm_isUI\tm_isAsync\tm_reallocateCount\tm_isPreload\n4\t1\ttwo\t0\t0\t1\t1\n")
expect_status(1 ${TOOL} dump Pool ${WORK}/PoolTable.tsv)
if(NOT last_err MATCHES "^${WORK}/PoolTable.tsv: line 2: id 4, value : two, column 2")
  message(FATAL_ERROR "dump did not report the bad cell:\n${last_err}")
endif()
# A long cell with a terminal escape in it is echoed cut short, the escape written out.
string(ASCII 27 escape)
string(REPEAT "9" 300 long)
file(WRITE ${WORK}/PoolTable.tsv "id\tm_initCount\tm_maxCount\tm_isUI\tm_isAsync\tm_reallocateCount\tm_isPreload\n\n5\t1\t${escape}[2J${long}\t0\t0\t1\t1\n")
expect_status(1 ${TOOL} dump Pool ${WORK}/PoolTable.tsv)
string(FIND "${last_err}" "${escape}" raw_escape)
string(LENGTH "${last_err}" err_length)
if(NOT last_err MATCHES "line 3: id 5, value : \\\\x1B\\[2J9+\\.\\.\\. \\(304 bytes\\), column 2" OR NOT raw_escape EQUAL -1
   OR err_length GREATER 250)
  message(FATAL_ERROR "dump echoed the long cell as:\n${last_err}")
endif()

# check: every table of a folder, plain tables with an empty pair.
set(assets ${WORK}/assets)
file(MAKE_DIRECTORY ${assets}/Table ${assets}/Settings)
file(WRITE ${assets}/Settings/AESSettings.json "{\"table\":{\"iv\":\"\",\"key\":\"\"},\"db\":{\"iv\":\"\",\"key\":\"\"}}")
file(GLOB sources ${TABLES}/*.tsv)
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME_WE)
  configure_file(${source} ${assets}/Table/${name}.txt COPYONLY)
endforeach()
expect_status(0 ${TOOL} check ${assets})
if(NOT last_out MATCHES "58 tables, [0-9]+ rows, 0 failures")
  message(FATAL_ERROR "check summary:\n${last_out}")
endif()
file(APPEND ${assets}/Table/PoolTable.txt "9\t1\t2\t0\t0\t1\tyes\n")
expect_status(1 ${TOOL} check ${assets})
if(NOT last_err MATCHES "Pool \\(Table/PoolTable\\): line [0-9]+: id 9, value : yes, column 6")
  message(FATAL_ERROR "check did not name the table and the cell:\n${last_err}")
endif()
file(REMOVE ${assets}/Table/PoolTable.txt)
expect_status(1 ${TOOL} check ${assets})
expect_status(1 ${TOOL} check ${WORK}/no-such-folder)
file(REMOVE_RECURSE ${WORK})
