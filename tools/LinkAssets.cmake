# cmake -DSOURCE=<assets> -DOUTPUT=<build>/assets -P LinkAssets.cmake
#
# Links every entry of the source asset folder into the build's asset folder, except the table
# sources ("tables") and the generated tables ("Table"), and removes generated table assets
# whose source is gone and links whose target is gone.
file(MAKE_DIRECTORY ${OUTPUT}/Table)
file(GLOB entries RELATIVE ${SOURCE} LIST_DIRECTORIES true ${SOURCE}/*)
foreach(entry IN LISTS entries)
  if(entry STREQUAL "tables" OR entry STREQUAL "Table")
    continue()
  endif()
  set(link ${OUTPUT}/${entry})
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} target)
    if(target STREQUAL ${SOURCE}/${entry})
      continue()
    endif()
    file(REMOVE ${link})
  elseif(EXISTS ${link})
    message(WARNING "${link} is not a link to the source assets; left as it is")
    continue()
  endif()
  file(CREATE_LINK ${SOURCE}/${entry} ${link} SYMBOLIC)
endforeach()

file(GLOB links LIST_DIRECTORIES true ${OUTPUT}/*)
foreach(link IN LISTS links)
  if(IS_SYMLINK ${link} AND NOT EXISTS ${link})
    file(REMOVE ${link})
  endif()
endforeach()

file(GLOB built RELATIVE ${OUTPUT}/Table ${OUTPUT}/Table/*.txt)
foreach(asset IN LISTS built)
  string(REGEX REPLACE "\\.txt$" ".tsv" source ${asset})
  if(NOT EXISTS ${SOURCE}/tables/${source})
    file(REMOVE ${OUTPUT}/Table/${asset})
  endif()
endforeach()
