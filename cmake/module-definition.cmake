# cmake -DHEADER=<tinderbolt.h> -DOUTPUT=<file> -DFORM=<linker32|import32|plain> -P module-definition.cmake
#
# Writes a module definition from the public header's export list (TINDERBOLT_EXPORTS:
# P(ordinal, name) for a six-argument procedure, H(ordinal, name) for LoadDll and UnloadDll),
# each export at its ordinal:
#   linker32  the i686 DLL's: "Name = Name@24", binding each undecorated export to its
#             stdcall procedure (24 bytes of arguments; LoadDll's pointer and UnloadDll's int, 4)
#   import32  the i686 import libraries': "Name@24", the decorated name that a caller's
#             compiler asks for; with --kill-at it binds to the undecorated export
#   plain     x86-64, which decorates nothing: "Name"
# The file is written only when its text changes, so that nothing relinks for nothing.
file(READ "${HEADER}" header)
if(NOT header MATCHES "#define TINDERBOLT_EXPORTS\\(P, H\\)([^\n]*\\\\\n)*[^\n]*\n")
    message(FATAL_ERROR "${HEADER}: no TINDERBOLT_EXPORTS(P, H) list")
endif()
string(REGEX MATCHALL "[PH]\\([0-9]+, [A-Za-z_][A-Za-z0-9_]*\\)" entries "${CMAKE_MATCH_0}")
set(text "LIBRARY Tinderbolt.dll\nEXPORTS\n")
foreach(entry IN LISTS entries)
    string(REGEX MATCH "^([PH])\\(([0-9]+), ([A-Za-z0-9_]+)\\)$" parsed "${entry}")
    set(name ${CMAKE_MATCH_3})
    set(ordinal ${CMAKE_MATCH_2})
    if(CMAKE_MATCH_1 STREQUAL "P")
        set(decorated ${name}@24)
    else()
        set(decorated ${name}@4)
    endif()
    if(FORM STREQUAL "linker32")
        string(APPEND text "    ${name} = ${decorated} @${ordinal}\n")
    elseif(FORM STREQUAL "import32")
        string(APPEND text "    ${decorated} @${ordinal}\n")
    elseif(FORM STREQUAL "plain")
        string(APPEND text "    ${name} @${ordinal}\n")
    else()
        message(FATAL_ERROR "FORM must be linker32, import32 or plain, not '${FORM}'")
    endif()
endforeach()
set(written "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" written)
endif()
if(NOT written STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
