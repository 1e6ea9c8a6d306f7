# Solves a model beside glpsol: runs the command script SCRIPT (NAME.ktf) through kesmo and
# the MathProg twin NAME.mod beside it through glpsol, whose "OBJ=" line gives the optimum.
# Every "Objective value:" kesmo reports must be that optimum. When the script ends with
# VECTOR, its written model is run again and must solve to the same objective.
get_filename_component(area ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
find_program(GLPSOL glpsol)
if(NOT GLPSOL)
  message(FATAL_ERROR "glpsol not found: scripts/install-deps.sh installs glpk-utils")
endif()
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(COPY ${area}/ DESTINATION ${WORKDIR})

execute_process(COMMAND ${GLPSOL} --math ${name}.mod WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE peer RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT peer MATCHES "OBJ=([-+0-9.eE]+)")
  message(FATAL_ERROR "glpsol failed on ${name}.mod:\n${peer}")
endif()
set(optimum ${CMAKE_MATCH_1})

function(objectives text out)
  string(REGEX MATCHALL "Objective value: *[-+0-9.eE]+" found "${text}")
  set(values)
  foreach(f IN LISTS found)
    string(REGEX REPLACE "Objective value: *" "" v "${f}")
    list(APPEND values ${v})
  endforeach()
  set(${out} ${values} PARENT_SCOPE)
endfunction()

function(check_all values what)
  if(NOT values)
    message(FATAL_ERROR "${what}: no objective reported")
  endif()
  foreach(v IN LISTS values)
    # |v - optimum| <= 1e-6 * (1 + |optimum|)
    execute_process(COMMAND awk -v a=${v} -v b=${optimum}
      "BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; exit !(d <= 1e-6 * (1 + m)) }"
      RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
      message(FATAL_ERROR "${what}: objective ${v}, glpsol's optimum ${optimum}")
    endif()
  endforeach()
endfunction()

execute_process(COMMAND ${KESMO} ${name}.ktf WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE actual RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kesmo exited with ${rc}")
endif()
objectives("${actual}" values)
check_all("${values}" "${name}.ktf")

# The vectorized model: from its " MODEL:" line through its " END" line.
string(FIND "${actual}" "Generating vectorized equivalent..." at)
if(at GREATER -1)
  string(SUBSTRING "${actual}" ${at} -1 rest)
  if(NOT rest MATCHES "\n MODEL:\n(.*\n) END\n")
    message(FATAL_ERROR "no vectorized model in the output")
  endif()
  file(WRITE ${WORKDIR}/${name}_vector.ktf "MODEL:\n${CMAKE_MATCH_1}END\nGO\nQUIT\n")
  execute_process(COMMAND ${KESMO} ${name}_vector.ktf WORKING_DIRECTORY ${WORKDIR}
    OUTPUT_VARIABLE again RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kesmo exited with ${rc} on the vectorized model:\n${again}")
  endif()
  objectives("${again}" values)
  check_all("${values}" "the vectorized model of ${name}.ktf")
endif()
