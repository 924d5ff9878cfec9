# A manual page must render without a single warning from man and groff.
# Run as: cmake -DPAGE=... -P check_manual.cmake
find_program(MAN_PROGRAM man)
if(NOT MAN_PROGRAM)
  message(FATAL_ERROR "man is missing (Debian package man-db): cannot check ${PAGE}")
endif()
set(ENV{MANWIDTH} 80)
execute_process(COMMAND ${MAN_PROGRAM} --warnings -E UTF-8 -l ${PAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR text STREQUAL "")
  message(FATAL_ERROR "${PAGE} (status ${status}):\n${warnings}")
endif()
message(STATUS "${PAGE} renders cleanly")
