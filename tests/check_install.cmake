# `cmake --install --strip` into an empty prefix puts the programs, stripped, their manual pages
# the README and the bash completions where a Unix user looks for them.
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... -DREADELF=... -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --strip
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${errors}")
endif()
set(missing "")
foreach(file bin/krvacon bin/korva-installer share/man/man1/krvacon.1
             share/man/man1/korva-installer.1 share/doc/korva/README.md
             share/doc/korva/krvacon-config.schema.json share/doc/korva/krvacon-check.schema.json
             ${COMPLETION_DIR}/krvacon ${COMPLETION_DIR}/korva-installer)
  if(NOT EXISTS ${PREFIX}/${file})
    string(APPEND missing "  ${file}\n")
  endif()
endforeach()
# A stripped program has no symbol table left (and no debugging sections).
set(unstripped "")
foreach(program krvacon korva-installer)
  if(EXISTS ${PREFIX}/bin/${program})
    execute_process(COMMAND ${READELF} --section-headers ${PREFIX}/bin/${program}
                    OUTPUT_VARIABLE sections RESULT_VARIABLE readelf_status)
    if(NOT readelf_status EQUAL 0 OR sections MATCHES "\\.symtab|\\.debug_")
      string(APPEND unstripped "  bin/${program}\n")
    endif()
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/korva-installer --version RESULT_VARIABLE status
                OUTPUT_VARIABLE version)
file(REMOVE_RECURSE ${PREFIX})
if(missing)
  message(FATAL_ERROR "Not installed:\n${missing}")
endif()
if(unstripped)
  message(FATAL_ERROR "Not stripped by --install --strip:\n${unstripped}")
endif()
if(NOT status EQUAL 0 OR NOT version MATCHES "^korva-installer ")
  message(FATAL_ERROR "The installed installer answers --version with: ${version}")
endif()
message(STATUS "Everything installed")
