# Packs the manifest and the three builds into the ZIP bundle the platform loads
# add-ins from.
#   cmake -DDIST_DIR=<folder with the builds> -DBUNDLE=<zip to write> -P packaging/bundle.cmake
foreach(required DIST_DIR BUNDLE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "bundle.cmake needs -D${required}=...")
  endif()
endforeach()

# Relative paths are taken from the working folder.
get_filename_component(dist "${DIST_DIR}" ABSOLUTE)
get_filename_component(bundle "${BUNDLE}" ABSOLUTE)

set(builds Vestrel32.dll Vestrel64.dll libVestrel64.so)
foreach(build ${builds})
  if(NOT EXISTS "${dist}/${build}")
    message(FATAL_ERROR "${DIST_DIR}/${build} is missing: build the linux64, win64 and win32 presets first")
  endif()
endforeach()

set(stage "${bundle}.stage")
file(REMOVE_RECURSE "${stage}")
file(COPY "${CMAKE_CURRENT_LIST_DIR}/MANIFEST.XML" DESTINATION "${stage}")
foreach(build ${builds})
  file(COPY "${dist}/${build}" DESTINATION "${stage}")
endforeach()

# Members at the archive's root, so it is packed from inside the stage.
file(REMOVE "${bundle}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${bundle}" --format=zip MANIFEST.XML ${builds}
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE failed)
file(REMOVE_RECURSE "${stage}")
if(failed)
  message(FATAL_ERROR "could not write ${bundle}")
endif()
message(STATUS "Bundle: ${bundle}")
