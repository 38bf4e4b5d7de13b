# vestrel_ship(TARGET SHIPPED_NAME): after each link, the target's debug
# information goes into SHIPPED_NAME.debug beside it, the file itself is
# stripped and given a debug link to that file, and both are copied to dist/
# and dist/debug/. The build tree keeps the stripped file, so every test and
# benchmark runs the very bytes that ship, and a debugger in the build tree
# still finds the debug information beside it.
function(vestrel_ship target shipped_name)
  foreach(tool CMAKE_OBJCOPY CMAKE_STRIP)
    if(NOT ${tool})
      message(FATAL_ERROR "${tool} not found: shipped files cannot be stripped")
    endif()
  endforeach()
  if(NOT WIN32)
    vestrel_glibc_baseline(${target})
  endif()
  set(file $<TARGET_FILE:${target}>)
  # Named as shipped: the debug link holds this name, wherever the file lies.
  set(debug $<TARGET_FILE_DIR:${target}>/${shipped_name}.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${file} ${debug}
    COMMAND ${CMAKE_STRIP} --strip-unneeded ${file}
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${debug} ${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VESTREL_DIST_DIR}/debug
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${VESTREL_DIST_DIR}/${shipped_name}
    COMMAND ${CMAKE_COMMAND} -E copy ${debug} ${VESTREL_DIST_DIR}/debug/
    VERBATIM)
endfunction()
