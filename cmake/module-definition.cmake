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
# An entry written in any other form fails the build: one skipped would leave its
# procedure out of the export table without a word.
# The file is written only when its text changes, so that nothing relinks for nothing.
if(NOT FORM MATCHES "^(linker32|import32|plain)$")
    message(FATAL_ERROR "FORM must be linker32, import32 or plain, not '${FORM}'")
endif()
file(READ "${HEADER}" header)
if(NOT header MATCHES "#define TINDERBOLT_EXPORTS\\(P, H\\)(([^\n]*\\\\\n)*[^\n]*)\n")
    message(FATAL_ERROR "${HEADER}: no TINDERBOLT_EXPORTS(P, H) list")
endif()
set(list_body "${CMAKE_MATCH_1}")
set(entry_form "(^|[^A-Za-z0-9_])([PH])\\(([0-9]+), ([A-Za-z_][A-Za-z0-9_]*)\\)")
string(REGEX MATCHALL "${entry_form}" entries "${list_body}")
if(NOT entries)
    message(FATAL_ERROR "${HEADER}: the TINDERBOLT_EXPORTS list has no entry")
endif()
# What is left once every readable entry is gone must hold no P( or H( at all.
string(REGEX REPLACE "${entry_form}" "\\1" rest "${list_body}")
string(REGEX MATCHALL "(^|[^A-Za-z0-9_])[PH][ \t]*\\([^)\n]*\\)?" unread "${rest}")
if(unread)
    string(REPLACE ";" "\n" unread_lines "${unread}")
    message(FATAL_ERROR "${HEADER}: TINDERBOLT_EXPORTS entries not written as P(ordinal, Name) or "
                        "H(ordinal, Name):\n${unread_lines}")
endif()
set(text "LIBRARY Tinderbolt.dll\nEXPORTS\n")
foreach(entry IN LISTS entries)
    string(REGEX MATCH "${entry_form}" parsed "${entry}")
    set(name ${CMAKE_MATCH_4})
    set(ordinal ${CMAKE_MATCH_3})
    if(CMAKE_MATCH_2 STREQUAL "P")
        set(decorated ${name}@24)
    else()
        set(decorated ${name}@4)
    endif()
    if(FORM STREQUAL "linker32")
        string(APPEND text "    ${name} = ${decorated} @${ordinal}\n")
    elseif(FORM STREQUAL "import32")
        string(APPEND text "    ${decorated} @${ordinal}\n")
    else()
        string(APPEND text "    ${name} @${ordinal}\n")
    endif()
endforeach()
set(written "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" written)
endif()
if(NOT written STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
