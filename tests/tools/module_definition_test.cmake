# cmake -DSCRIPT=<module-definition.cmake> -DWORK=<folder> -P module_definition_test.cmake
#
# The definition files made from small export lists: a well-formed list gives every
# entry at its ordinal in each form, and a list with any entry it can't read fails,
# naming that entry, rather than leave the procedure out.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures 0)

# Runs the script on a header whose export list is BODY; sets result, output, written.
function(make_definition body form)
    file(WRITE "${WORK}/header.h" "#define TINDERBOLT_EXPORTS(P, H) \\\n    ${body}\n\n#define AFTER(P) P(9, NotAnEntry)\n")
    file(REMOVE "${WORK}/out.def")
    execute_process(COMMAND "${CMAKE_COMMAND}" -DHEADER=${WORK}/header.h -DOUTPUT=${WORK}/out.def -DFORM=${form}
                            -P "${SCRIPT}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(written "")
    if(EXISTS "${WORK}/out.def")
        file(READ "${WORK}/out.def" written)
    endif()
    set(result "${code}" PARENT_SCOPE)
    # The message as one line: CMake wraps a long one where it likes.
    string(REGEX REPLACE "[ \t\n]+" " " output "${out}${err}")
    set(output "${output}" PARENT_SCOPE)
    set(written "${written}" PARENT_SCOPE)
endfunction()

function(fail why)
    message(SEND_ERROR "${why}")
endfunction()

set(good "P(1, About) P(2, Open_Win2)     \\\n    H(43, LoadDll) P(80, FindTracks)")
set(forms linker32 import32 plain)
set(expected_linker32 "LIBRARY Tinderbolt.dll\nEXPORTS\n    About = About@24 @1\n    Open_Win2 = Open_Win2@24 @2\n    LoadDll = LoadDll@4 @43\n    FindTracks = FindTracks@24 @80\n")
set(expected_import32 "LIBRARY Tinderbolt.dll\nEXPORTS\n    About@24 @1\n    Open_Win2@24 @2\n    LoadDll@4 @43\n    FindTracks@24 @80\n")
set(expected_plain "LIBRARY Tinderbolt.dll\nEXPORTS\n    About @1\n    Open_Win2 @2\n    LoadDll @43\n    FindTracks @80\n")
foreach(form IN LISTS forms)
    make_definition("${good}" ${form})
    if(NOT result EQUAL 0)
        fail("${form}: a well-formed list failed:\n${output}")
    elseif(NOT written STREQUAL expected_${form})
        fail("${form}: wrote\n${written}\nnot\n${expected_${form}}")
    endif()
endforeach()

# Each list holds one entry the script can't read, after good ones.
set(bad_entries
    "P(80,FindTracks)"
    "P( 80, FindTracks)"
    "P(80, FindTracks )"
    "P (80, FindTracks)"
    "H(43 LoadDll)"
    "P(0x50, FindTracks)"
    "P(80, Find-Tracks)"
    "P(80, 9Tracks)"
    "P(80)")
foreach(entry IN LISTS bad_entries)
    make_definition("P(1, About) ${entry} P(2, Play)" plain)
    if(result EQUAL 0)
        fail("'${entry}' was passed over without a word; wrote:\n${written}")
    elseif(NOT output MATCHES "not written as P\\(ordinal, Name\\) or H\\(ordinal, Name\\)")
        fail("'${entry}' failed without saying why:\n${output}")
    else()
        string(FIND "${output}" "${entry}" at)
        if(at LESS 0)
            fail("'${entry}' failed without naming the entry:\n${output}")
        endif()
    endif()
endforeach()

make_definition("" plain)
if(result EQUAL 0)
    fail("an empty export list made a definition file")
endif()
