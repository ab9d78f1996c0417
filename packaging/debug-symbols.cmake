# Install step of klv-dbgsym: the debug information and symbols of each program, apart from the
# program and named by its build id, where gdb and debuginfod look for them. Its documentation is klv's.
# Set by the install rule: KLV_DEBUG_PROGRAMS (the built programs), KLV_OBJCOPY, KLV_READELF.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(program IN LISTS KLV_DEBUG_PROGRAMS)
  execute_process(COMMAND ${KLV_READELF} -n ${program} OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
  if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${program} has no build id: the debug symbols could not be found by it")
  endif()
  set(debug "${root}/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
  get_filename_component(directory "${debug}" DIRECTORY)
  file(MAKE_DIRECTORY "${directory}")
  message(STATUS "Debug symbols: ${debug}")
  execute_process(COMMAND ${KLV_OBJCOPY} --only-keep-debug --compress-debug-sections ${program} ${debug}
                  COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${debug}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(MAKE_DIRECTORY "${root}/share/doc")
file(CREATE_LINK klv "${root}/share/doc/klv-dbgsym" SYMBOLIC)
