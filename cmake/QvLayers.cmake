# The layers of our own code: each layer's folder and the layers it may use
# directly. What a used layer may use is allowed too, and nothing else is:
# a file of a layer includes only headers of its own folder, of the layers
# below it here, and from outside the source tree (the standard library,
# GoogleTest, Qt, generated headers). A layer uses only layers written
# before it, so the table cannot hold a cycle.
#
# The chart engine (MXJ2) and the navigation model (Nav) stay off the toolkit
# (UI): only the chart view joins the three. A folder inside another layer's
# folder is a layer of its own (platform/installer is not platform).
#
# Read by the build (qv_add_layer_checks, below) and by the check itself
# (cmake/CheckLayerIncludes.cmake), so the table is written once.

set(QV_LAYERS "")
macro(qv_layer name folder)
    cmake_parse_arguments(QV_LAYER_ARG "" "" "USES" ${ARGN})
    foreach(used IN LISTS QV_LAYER_ARG_USES)
        if(NOT used IN_LIST QV_LAYERS)
            message(FATAL_ERROR "Layer ${name} uses ${used}, which is not a layer written before it")
        endif()
    endforeach()
    list(APPEND QV_LAYERS ${name})
    set(QV_LAYER_${name}_FOLDER ${folder})
    set(QV_LAYER_${name}_USES ${QV_LAYER_ARG_USES})
endmacro()

#        layer             folder               uses (directly)
qv_layer(platform          platform)
qv_layer(HandheldInstaller platform/installer   USES platform)
qv_layer(Geometry          QvLibC/Geometry)
qv_layer(Base              QvLibC/Base          USES Geometry platform)
qv_layer(Geodesy           QvLibC/Geodesy       USES Base)
qv_layer(Graphics          QvLibC/Graphics      USES Geodesy)
qv_layer(UI                QvLibC/UI            USES Graphics)
qv_layer(MXJ2              QvLibC/MXJ2          USES Graphics)
qv_layer(NavMsg            QvLibC/NavMsg        USES Geodesy)
qv_layer(Nav               QvLibC/Nav           USES NavMsg Graphics)
qv_layer(ChartView         QvLibC/ChartView     USES MXJ2 Nav UI)
qv_layer(Settings          handheld/common      USES Geodesy)
qv_layer(Shell             handheld/wnd         USES ChartView Settings)
qv_layer(SetupLibrary      setup-library        USES Base)
qv_layer(DesktopInstaller  desktop-installer    USES HandheldInstaller)

# qv_layer_allowed(layer out): the layer itself and every layer below it
# that it may use.
function(qv_layer_allowed layer out)
    set(allowed ${layer})
    set(pending ${QV_LAYER_${layer}_USES})
    while(pending)
        list(POP_FRONT pending next)
        if(NOT next IN_LIST allowed)
            list(APPEND allowed ${next})
            list(APPEND pending ${QV_LAYER_${next}_USES})
        endif()
    endwhile()
    set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# qv_layer_of(path out): the layer whose folder holds a path relative to the
# source tree (the innermost folder wins), or "" when none does.
function(qv_layer_of path out)
    set(found "")
    set(foundLength -1)
    foreach(layer IN LISTS QV_LAYERS)
        set(folder ${QV_LAYER_${layer}_FOLDER})
        string(LENGTH "${folder}" length)
        string(FIND "${path}" "${folder}/" position)
        if(position EQUAL 0 AND length GREATER foundLength)
            set(found ${layer})
            set(foundLength ${length})
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# qv_add_layer_checks(): for every layer, a build step that runs the check
# on the layer's files and must pass before any target of the layer's folder
# compiles; it runs again when a file of the folder (or the check) changes.
# Called once every folder has been added.
function(qv_add_layer_checks)
    set(script ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
    foreach(layer IN LISTS QV_LAYERS)
        set(folder ${PROJECT_SOURCE_DIR}/${QV_LAYER_${layer}_FOLDER})
        if(NOT EXISTS ${folder}/CMakeLists.txt)
            continue()
        endif()
        file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
        set(stamp ${CMAKE_BINARY_DIR}/layer-checks/${layer}.stamp)
        add_custom_command(OUTPUT ${stamp}
                           COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} -DROOT=${PROJECT_SOURCE_DIR}
                                   -DSTAMP=${stamp} -P ${script}
                           DEPENDS ${files} ${script} ${PROJECT_SOURCE_DIR}/cmake/QvLayers.cmake
                           COMMENT "Checking that ${QV_LAYER_${layer}_FOLDER} includes only what layer ${layer} may use"
                           VERBATIM)
        add_custom_target(Qv${layer}LayerCheck DEPENDS ${stamp})
        qv_targets_of_folder(${folder} targets)
        foreach(target IN LISTS targets)
            add_dependencies(${target} Qv${layer}LayerCheck)
        endforeach()
    endforeach()
endfunction()

# qv_targets_of_folder(folder out): the compiled targets defined in a folder
# and the folders below it.
function(qv_targets_of_folder folder out)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    set(compiled "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            list(APPEND compiled ${target})
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        qv_targets_of_folder(${subfolder} below)
        list(APPEND compiled ${below})
    endforeach()
    set(${out} ${compiled} PARENT_SCOPE)
endfunction()
