# cmake -DLAYER=name -DFILES=a,b,... -DFORBIDDEN=p1,p2,... -DSTAMP=file -P CheckLayerIncludes.cmake
#
# Keeps a lower layer from reaching up: no file of it may include a header
# whose quoted path (from the repository root) starts with one of the
# FORBIDDEN prefixes ("QvLibC/UI/": the toolkit). Such an include stops the
# build with the file and the include; when all pass, STAMP is written so the
# check runs again only when a file changes.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" files "${FILES}")
string(REPLACE "," ";" forbidden "${FORBIDDEN}")
set(problems "")
foreach(file IN LISTS files)
    # Only the include lines are read: the check stays quick on big folders.
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        if(NOT line MATCHES "\"([^\"]*)\"")
            continue()
        endif()
        set(header "${CMAKE_MATCH_1}")
        foreach(prefix IN LISTS forbidden)
            string(FIND "${header}" "${prefix}" position)
            if(position EQUAL 0)
                string(APPEND problems "\n  ${file}: #include \"${header}\"")
            endif()
        endforeach()
    endforeach()
endforeach()
if(problems)
    string(REPLACE "," " or " folders "${FORBIDDEN}")
    message(FATAL_ERROR "${LAYER} sits below the toolkit and the chart view: none of its files "
                        "includes a header under ${folders}. Not allowed:${problems}")
endif()
file(TOUCH "${STAMP}")
