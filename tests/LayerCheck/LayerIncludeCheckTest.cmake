# cmake -DCHECK=<CheckLayerIncludes.cmake> -DWORK=<scratch folder> -P LayerIncludeCheckTest.cmake
#
# Runs the layer check on small source trees, one a case: a few headers of
# the layers, and one file that includes a header in a given spelling. A
# case says whether the check must pass or fail, and when it fails the
# message must name the planted file and its include.
cmake_minimum_required(VERSION 3.25)

# The headers every tree has, one or two a layer, and one outside every layer.
set(treeHeaders
    platform/Files.h platform/installer/PackageDescription.h
    QvLibC/Geometry/QvAngles.h QvLibC/Base/QvStr.h QvLibC/Geodesy/QvGeoPos.h
    QvLibC/Graphics/QvBmp32.h QvLibC/UI/QvWindow.h QvLibC/MXJ2/QvMXJ2Chart.h
    QvLibC/NavMsg/QvNavMsgGPS.h QvLibC/Nav/QvNavBoat.h QvLibC/ChartView/QvNavChartView.h
    handheld/common/Vaerlo4Settings.h handheld/wnd/MainWindow.h tests/support/TempFolder.h)

# case | layer | planted file | its include line | pass or fail
set(cases
    "toolkit from Base, quoted from the root|Base|QvLibC/Base/Planted.cpp|#include \"QvLibC/UI/QvWindow.h\"|fail"
    "toolkit from Base, angle brackets|Base|QvLibC/Base/Planted.cpp|#include <QvLibC/UI/QvWindow.h>|fail"
    "toolkit from Base, quoted relative|Base|QvLibC/Base/Planted.h|#include \"../UI/QvWindow.h\"|fail"
    "upward between lower layers, Base to Geodesy|Base|QvLibC/Base/Planted.h|#include \"QvLibC/Geodesy/QvGeoPos.h\"|fail"
    "upward, relative with a detour and spaces|Base|QvLibC/Base/Planted.cpp|  #  include \"./../Base/../Geodesy/QvGeoPos.h\"|fail"
    "from a subfolder, relative|NavMsg|QvLibC/NavMsg/NMEA/Planted.cpp|#include \"../../Graphics/QvBmp32.h\"|fail"
    "sideways, chart engine to navigation model|MXJ2|QvLibC/MXJ2/Planted.cpp|#include <QvLibC/Nav/QvNavBoat.h>|fail"
    "navigation model to the toolkit|Nav|QvLibC/Nav/Planted.h|#include \"QvLibC/UI/QvWindow.h\"|fail"
    "platform to Base|platform|platform/Planted.cpp|#include \"QvLibC/Base/QvStr.h\"|fail"
    "the settings to the shell|Settings|handheld/common/Planted.cpp|#include \"../wnd/MainWindow.h\"|fail"
    "a test helper in the program|Shell|handheld/wnd/Planted.cpp|#include \"tests/support/TempFolder.h\"|fail"
    "own header beside the file|Base|QvLibC/Base/Planted.cpp|#include \"QvStr.h\"|pass"
    "a lower layer, angle brackets|Base|QvLibC/Base/Planted.cpp|#include <platform/Files.h>|pass"
    "own folder, relative round trip|Geodesy|QvLibC/Geodesy/Planted.cpp|#include \"../Geodesy/QvGeoPos.h\"|pass"
    "a layer two below|Nav|QvLibC/Nav/Planted.cpp|#include \"QvLibC/Geodesy/QvGeoPos.h\"|pass"
    "standard and generated headers|Graphics|QvLibC/Graphics/Planted.cpp|#include <vector>\n#include \"QvVersion.h\"|pass"
    "the chart view joins the toolkit and the engine|ChartView|QvLibC/ChartView/Planted.cpp|#include \"../UI/QvWindow.h\"\n#include <QvLibC/MXJ2/QvMXJ2Chart.h>|pass"
    "the shell uses everything below|Shell|handheld/wnd/Planted.cpp|#include \"../common/Vaerlo4Settings.h\"\n#include \"QvLibC/ChartView/QvNavChartView.h\"|pass"
    "a layer inside another's folder is its own|HandheldInstaller|platform/installer/Planted.cpp|#include \"../Files.h\"|pass"
)

set(failures "")
set(number 0)
foreach(case IN LISTS cases)
    math(EXPR number "${number} + 1")
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 layer)
    list(GET fields 2 planted)
    list(GET fields 3 include)
    list(GET fields 4 expected)
    string(REPLACE "\\n" "\n" include "${include}")

    set(tree "${WORK}/case${number}")
    file(REMOVE_RECURSE "${tree}")
    foreach(header IN LISTS treeHeaders)
        file(WRITE "${tree}/${header}" "#pragma once\n")
    endforeach()
    file(WRITE "${tree}/${planted}" "// planted\n${include}\n")

    execute_process(COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} -DROOT=${tree} -P ${CHECK}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expected STREQUAL "pass" AND NOT result EQUAL 0)
        string(APPEND failures "\n${name}: the check failed:\n${output}")
    elseif(expected STREQUAL "fail")
        string(FIND "${output}" "${planted}: " named)
        if(result EQUAL 0)
            string(APPEND failures "\n${name}: the check passed ${planted}: ${include}")
        elseif(named EQUAL -1)
            string(APPEND failures "\n${name}: the message does not name ${planted}:\n${output}")
        endif()
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "The layer check judged these cases wrong:${failures}")
endif()
message(STATUS "The layer check judged every case right")
