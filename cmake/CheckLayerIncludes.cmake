# cmake -DLAYER=name -DROOT=dir -DSTAMP=file -P CheckLayerIncludes.cmake
#
# Keeps a layer's includes pointing down: every file of LAYER's folder below
# the source tree ROOT (minus the folders of other layers inside it) may
# include only headers of the layers it may use (cmake/QvLayers.cmake). An
# include is judged by the file it names, found as the compiler finds it,
# whatever its spelling:
#   "x.h"   beside the including file first, then from ROOT;
#   <x.h>   from ROOT (the one include folder of our own targets);
# paths with ".." resolved. A header found in neither place lies outside the
# source tree (the standard library, GoogleTest, Qt, generated headers) and
# passes. An include of a header of the source tree that belongs to no layer
# (tests/, tools/) fails too. The problems stop the build with the files and
# includes; when all pass, STAMP (if given) is written so the check runs
# again only when a file changes.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/QvLayers.cmake)

if(NOT LAYER IN_LIST QV_LAYERS)
    message(FATAL_ERROR "CheckLayerIncludes: no layer \"${LAYER}\" in cmake/QvLayers.cmake")
endif()
cmake_path(SET root NORMALIZE "${ROOT}/")
qv_layer_allowed(${LAYER} allowed)

# included_file(bracket header dir out): the file an include line names (its
# opening bracket, the header, the including file's folder), as an absolute
# path, or "" when it is not in the source tree.
function(included_file bracket header dir out)
    if(IS_ABSOLUTE "${header}")
        set(candidates "${header}")
    elseif(bracket STREQUAL "<")
        set(candidates "${root}${header}")
    else()
        set(candidates "${dir}/${header}" "${root}${header}")
    endif()
    foreach(candidate IN LISTS candidates)
        cmake_path(SET candidate NORMALIZE "${candidate}")
        if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
            cmake_path(IS_PREFIX root "${candidate}" NORMALIZE inTree)
            if(inTree)
                set(${out} "${candidate}" PARENT_SCOPE)
            else()
                set(${out} "" PARENT_SCOPE)
            endif()
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files "${root}${QV_LAYER_${LAYER}_FOLDER}/*.h" "${root}${QV_LAYER_${LAYER}_FOLDER}/*.cpp")
set(problems "")
foreach(file IN LISTS files)
    file(RELATIVE_PATH relativeFile "${root}" "${file}")
    qv_layer_of("${relativeFile}" fileLayer)
    if(NOT fileLayer STREQUAL LAYER)
        continue()   # a file of a layer inside this one's folder: checked as that layer
    endif()
    get_filename_component(dir "${file}" DIRECTORY)
    # Only the include lines are read: the check stays quick on big folders.
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)([>\"])")
            continue()
        endif()
        set(spelling "${CMAKE_MATCH_1}${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
        included_file("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${dir}" header)
        if(header STREQUAL "")
            continue()
        endif()
        file(RELATIVE_PATH relativeHeader "${root}" "${header}")
        qv_layer_of("${relativeHeader}" headerLayer)
        if(headerLayer STREQUAL "")
            string(APPEND problems "\n  ${relativeFile}: #include ${spelling} (${relativeHeader}, in no layer)")
        elseif(NOT headerLayer IN_LIST allowed)
            string(APPEND problems "\n  ${relativeFile}: #include ${spelling} (${relativeHeader}, layer ${headerLayer})")
        endif()
    endforeach()
endforeach()
if(problems)
    list(REMOVE_ITEM allowed ${LAYER})
    list(JOIN allowed ", " uses)
    if(uses STREQUAL "")
        set(uses "no other layer")
    endif()
    message(FATAL_ERROR "Layer ${LAYER} (${QV_LAYER_${LAYER}_FOLDER}) may include headers of its own "
                        "folder and of ${uses} (cmake/QvLayers.cmake). Not allowed:${problems}")
endif()
if(STAMP)
    file(TOUCH "${STAMP}")
endif()
