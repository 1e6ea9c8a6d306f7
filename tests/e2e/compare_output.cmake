# Compares `text` with ${area}/${name}.out; on a difference fails with the diff of the .out
# against `file` (where `text` was written), `what` naming what differs.
function(compare_output text file what)
  set(actual "${text}")
  file(READ ${area}/${name}.out expected)
  # Run and phase times differ from run to run: compare the rest of those lines.
  foreach(var actual expected)
    string(REGEX REPLACE "([Tt][Ii][Mm][Ee][A-Za-z ]*[:=]) *[0-9.]+" "\\1 <t>" ${var} "${${var}}")
  endforeach()
  if(NOT actual STREQUAL expected)
    execute_process(COMMAND diff -u ${area}/${name}.out ${file} OUTPUT_VARIABLE d)
    message(FATAL_ERROR "${what} differs from ${name}.out:\n${d}")
  endif()
endfunction()
