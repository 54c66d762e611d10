# cmake -DSOURCE=<Tinderbolt.def> -DOUTPUT=<file> -P decorated-definition.cmake
#
# Writes the module definition that the import libraries are made from: each export
# under the decorated name that a caller's compiler asks for (Name@24 for a stdcall
# procedure of 24 bytes of arguments), at its ordinal. With dlltool's --kill-at the
# library binds that name to the DLL's undecorated export. Lines without a decorated
# internal name (an x86-64 definition) stay as they are.
file(STRINGS "${SOURCE}" lines)
set(text "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*=[ \t]*([A-Za-z_][A-Za-z0-9_]*)(@[0-9]+)[ \t]+(@[0-9]+)[ \t]*$")
        if(NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
            message(FATAL_ERROR "${SOURCE}: '${CMAKE_MATCH_1}' is bound to another procedure, '${CMAKE_MATCH_2}'")
        endif()
        string(APPEND text "    ${CMAKE_MATCH_1}${CMAKE_MATCH_3} ${CMAKE_MATCH_4}\n")
    else()
        string(APPEND text "${line}\n")
    endif()
endforeach()
file(WRITE "${OUTPUT}" "${text}")
