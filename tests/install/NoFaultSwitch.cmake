# cmake -DSHIPPED=objects -DTESTED=library -DNM=nm -P NoFaultSwitch.cmake: fails when an object of the
# shipped build reads the fault variable or holds the fault hook, or when the tested build's library
# holds neither (then the search would find nothing whatever it searched).
function(fault_traces file out)
  file(STRINGS "${file}" variable REGEX "ORVL_TEST_REGISTRY_FAULT")
  execute_process(COMMAND "${NM}" -C "${file}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status
                  ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} cannot list the symbols of ${file}")
  endif()
  string(REGEX MATCHALL "[^\n]*InjectRegistryFault[^\n]*" hook "${symbols}")
  set(${out} "${variable}${hook}" PARENT_SCOPE)
endfunction()

fault_traces("${TESTED}" tested)
if(tested STREQUAL "")
  message(FATAL_ERROR "the tested build's ${TESTED} holds no fault switch: the check proves nothing")
endif()
string(REPLACE "|" ";" shipped "${SHIPPED}")
foreach(object ${shipped})
  fault_traces("${object}" found)
  if(NOT found STREQUAL "")
    message(FATAL_ERROR "the shipped build's ${object} holds the fault switch: ${found}")
  endif()
endforeach()
message(STATUS "no fault switch in the shipped build's ${shipped}")
