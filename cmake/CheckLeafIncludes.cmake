# cmake -DLEAF=name -DFILES=a,b,... -DALLOWED=h1,h2,... -DSTAMP=file -P CheckLeafIncludes.cmake
#
# Keeps a leaf library a leaf: every file of it may include only the leaf's
# own headers (quoted, by their path from the repository root, listed in
# ALLOWED) and standard C++ headers (<cmath>, <cstdint>: angle brackets, no
# extension, no folder). Any other include stops the build with the file and
# line; when all pass, STAMP is written so the check runs again only when a
# file changes.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" files "${FILES}")
string(REPLACE "," ";" allowed "${ALLOWED}")
set(problems "")
foreach(file IN LISTS files)
    # One list item per line: characters that mean something in a CMake list
    # (';' and brackets) are blanked first.
    file(READ "${file}" content)
    string(REGEX REPLACE "[][;]" " " content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)([>\"])")
            continue()
        endif()
        set(bracket "${CMAKE_MATCH_1}")
        set(header "${CMAKE_MATCH_2}")
        set(closer "${CMAKE_MATCH_3}")
        if(bracket STREQUAL "<")
            if(header MATCHES "^[a-z_0-9]+$")
                continue()
            endif()
        elseif(header IN_LIST allowed)
            continue()
        endif()
        string(APPEND problems "\n  ${file}:${number}: #include ${bracket}${header}${closer}")
    endforeach()
endforeach()
if(problems)
    message(FATAL_ERROR "${LEAF} is a leaf library: its files include only its own headers "
                        "and standard C++ headers. Not allowed:${problems}")
endif()
file(TOUCH "${STAMP}")
