# Installs the vantrel package alone from the build tree BUILD into WORK/prefix, then configures and
# builds the consumer project SOURCE against it and checks that its twin answers and its microbenchmark
# reports the counters `vantrel scale` reads.
#   cmake -DBUILD=... -DSOURCE=... -DWORK=... -P package_consumer.cmake
file(REMOVE_RECURSE "${WORK}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${output}")
  endif()
endfunction()

run("${CMAKE_COMMAND}" --install "${BUILD}" --component vantrel_devel --prefix "${WORK}/prefix")
foreach(header IN ITEMS twin.h microbenchmark.h)
  if(NOT EXISTS "${WORK}/prefix/include/vantrel/${header}")
    message(FATAL_ERROR "the header ${header} was not installed")
  endif()
endforeach()
# The package's prefix only: no path into the build or source tree may reach the consumer.
run("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/build" -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_PREFIX_PATH=${WORK}/prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run("${CMAKE_COMMAND}" --build "${WORK}/build")

file(WRITE "${WORK}/commands" "press bCreateTree\nread ListBox1\nclose\n")
execute_process(COMMAND "${WORK}/build/consumer" INPUT_FILE "${WORK}/commands" RESULT_VARIABLE status
                OUTPUT_VARIABLE output)
set(expected [[{"event":"ready","window":"VTForm","caption":"consumer"}
{"reply":"press","ok":true,"control":"bCreateTree"}
]])
string(APPEND expected "{\"reply\":\"read\",\"ok\":true,\"control\":\"ListBox1\",\"lines\":[\"C: (LIST)\"")
foreach(i RANGE 1 100)
  string(APPEND expected ",\"  a\"")
endforeach()
string(APPEND expected "]}\n{\"reply\":\"close\",\"ok\":true}\n")
if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "the consumer's twin ended with ${status} and wrote:\n${output}")
endif()

# As `vantrel scale` starts it: one benchmark, Google Benchmark's JSON on standard output.
execute_process(COMMAND "${WORK}/build/consumer-bench" "--benchmark_filter=^FillTree/1000$" --benchmark_format=json
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the consumer's microbenchmark ended with ${status}:\n${errors}")
endif()
# A figure missing or not a number fails the comparisons below (string(JSON) leaves PATH-NOTFOUND).
foreach(figure IN ITEMS name entries ns_per_entry peak_rss_kib)
  string(JSON ${figure} ERROR_VARIABLE fault GET "${output}" benchmarks 0 ${figure})
endforeach()
if(NOT name STREQUAL "FillTree/1000" OR NOT entries EQUAL 1000 OR NOT ns_per_entry GREATER 0
   OR NOT peak_rss_kib GREATER 0)
  message(FATAL_ERROR "the consumer's microbenchmark did not report entries 1000, ns_per_entry and "
                      "peak_rss_kib:\n${output}")
endif()
