# Runs one command script through the desktop program in a fresh folder holding a copy of
# this area: kesmo64 -l<name>.log -t<name>.ktf, and compares the log with <name>.out.
include(${CMAKE_CURRENT_LIST_DIR}/../compare_output.cmake)

get_filename_component(area ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(COPY ${area}/ DESTINATION ${WORKDIR})
execute_process(COMMAND ${KESMO64} -l${name}.log -t${name}.ktf
  WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE out ERROR_VARIABLE errors RESULT_VARIABLE rc
  TIMEOUT 120)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "kesmo64 exited with ${rc}\n${out}\n${errors}")
endif()
if(NOT EXISTS ${WORKDIR}/${name}.log)
  message(FATAL_ERROR "kesmo64 wrote no log\n${out}\n${errors}")
endif()
file(READ ${WORKDIR}/${name}.log actual)
compare_output("${actual}" ${WORKDIR}/${name}.log log)
