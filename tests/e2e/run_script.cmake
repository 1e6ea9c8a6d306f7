# Runs one command script through kesmo in a fresh folder holding a copy of the script's
# area, and compares standard output with the .out file beside the script.
include(${CMAKE_CURRENT_LIST_DIR}/compare_output.cmake)

get_filename_component(area ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(COPY ${area}/ DESTINATION ${WORKDIR})
set(args ${name}.ktf)
if(EXISTS ${area}/${name}.args)
  file(STRINGS ${area}/${name}.args extra)
  separate_arguments(extra UNIX_COMMAND "${extra}")
  set(args ${extra} ${name}.ktf)
endif()
execute_process(COMMAND ${KESMO} ${args}
  WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE rc
  TIMEOUT 120)
file(WRITE ${WORKDIR}/${name}.actual "${actual}")
set(expected_rc 0)
if(EXISTS ${area}/${name}.rc)
  file(READ ${area}/${name}.rc expected_rc)
  string(STRIP "${expected_rc}" expected_rc)
endif()
if(NOT rc STREQUAL expected_rc)
  message(FATAL_ERROR "kesmo exited with ${rc}, expected ${expected_rc}\n${errors}")
endif()
compare_output("${actual}" ${WORKDIR}/${name}.actual output)
