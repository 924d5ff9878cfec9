# The layer check passes the tree and fails each probe: every probe is one include the layers
# forbid, made in a scratch copy of the tree's sources that is removed afterwards, whatever the
# outcome.
# Run as: cmake -DSOURCE_DIR=... -DSCRATCH=<a folder to create> -P check_layers_test.cmake
cmake_minimum_required(VERSION 3.20)

set(check ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
file(REMOVE_RECURSE ${SCRATCH})
file(GLOB tops RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(top ${tops})
  if(NOT top MATCHES "^\\." AND IS_DIRECTORY ${SOURCE_DIR}/${top}
     AND NOT EXISTS ${SOURCE_DIR}/${top}/CMakeCache.txt)
    file(COPY ${SOURCE_DIR}/${top} DESTINATION ${SCRATCH} FILES_MATCHING PATTERN "*.cpp"
         PATTERN "*.h")
  endif()
endforeach()

set(failures "")
function(run_check out_status out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SCRATCH} -P ${check}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_status} ${status} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# probe(<why> <file> <line>): <line> added to <file> (made if new) fails the check, which names the
# file. A folder in place of the file stands for its first source other than main.cpp.
function(probe why where line)
  set(file ${where})
  if(IS_DIRECTORY ${SCRATCH}/${where})
    file(GLOB candidates RELATIVE ${SCRATCH} ${SCRATCH}/${where}/*.cpp)
    list(FILTER candidates EXCLUDE REGEX "/main\\.cpp$")
    list(SORT candidates)
    list(GET candidates 0 file)
  endif()
  set(before "")
  set(existed FALSE)
  if(EXISTS ${SCRATCH}/${file})
    set(existed TRUE)
    file(READ ${SCRATCH}/${file} before)
  endif()
  file(WRITE ${SCRATCH}/${file} "${before}${line}\n")
  run_check(status output)
  if(existed)
    file(WRITE ${SCRATCH}/${file} "${before}")
  else()
    file(REMOVE ${SCRATCH}/${file})
    get_filename_component(folder ${SCRATCH}/${file} DIRECTORY)
    file(GLOB left ${folder}/*)
    if(NOT left)
      file(REMOVE ${folder})
    endif()
  endif()
  string(FIND "${output}" "${file}" named)
  if(status EQUAL 0 OR named EQUAL -1)
    string(APPEND failures "  ${why} (${line} in ${file}) passed the check:\n${output}\n")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()

run_check(status output)
if(NOT status EQUAL 0)
  string(APPEND failures "  the tree as it is failed the check:\n${output}\n")
else()
  set(terminal "#include \"platform/terminal/terminal_pc.h\"")
  probe("an include in a new folder with no rule" configurator/widgets/widget.h
        "#include \"platform/pc/pc.h\"")
  probe("a source at the top of the tree" probe.cpp "#include \"platform/pc/pc.h\"")
  probe("an include in a new folder under a ruled one" platform/dos/posix/posix.cpp
        "#include \"platform/dos/dos.h\"")
  probe("the real terminal from the DOS files" platform/dos "${terminal}")
  probe("the in-memory PC from the DOS files" platform/dos
        "#include \"platform/testing/memory_pc.h\"")
  probe("the PC from the DOS files" platform/dos "#include \"platform/pc/screen.h\"")
  probe("curses in config" configurator/config "#include <curses.h>")
  probe("termios in the forms" configurator/forms "#include <termios.h>")
  probe("extra blanks after the hash" configurator/forms "#  include \"platform/terminal/terminal_pc.h\"")
  probe("a blank after the hash" configurator/config "# include <curses.h>")
  probe("blanks before the hash" configurator/commit "  #include <term.h>")
  probe("no blank before the name" configurator/items "#include<unistd.h>")
  probe("the real terminal from a flow file other than main.cpp" configurator/flow "${terminal}")
  probe("the real terminal from an installer file other than main.cpp" installer "${terminal}")
  probe("a private header of the terminal from a main.cpp" installer/main.cpp
        "#include \"platform/terminal/terminal_text.h\"")
  probe("POSIX file calls in the PC" platform/pc "#include <sys/stat.h>")
  probe("POSIX file calls in the terminal" platform/terminal "#include <dirent.h>")
  probe("curses beside its table" platform/terminal/terminal_paint.cpp "#include <curses.h>")
  probe("the library loader beside the curses table" platform/terminal/terminal_pc.cpp
        "#include <dlfcn.h>")
  probe("host files through the standard library in the forms" configurator/forms
        "#include <fstream>")
  probe("an include the check cannot read" configurator/screens "#include KORVA_HEADER")
  probe("the test PC from the screens" configurator/screens
        "#include \"platform/testing/memory_pc.h\"")

  # A rule whose folder is gone is out of date.
  file(RENAME ${SCRATCH}/platform/testing ${SCRATCH}/testing.away)
  run_check(status output)
  file(RENAME ${SCRATCH}/testing.away ${SCRATCH}/platform/testing)
  string(FIND "${output}" "the rule for platform/testing" named)
  if(status EQUAL 0 OR named EQUAL -1)
    string(APPEND failures "  a rule for a folder that is gone passed the check:\n${output}\n")
  endif()

  run_check(status output)
  if(NOT status EQUAL 0)
    string(APPEND failures "  the scratch tree was not put back as it was:\n${output}\n")
  endif()
endif()

file(REMOVE_RECURSE ${SCRATCH})
if(failures)
  message(FATAL_ERROR "The layer check let through:\n${failures}")
endif()
message(STATUS "The layer check passes the tree and fails every probe")
