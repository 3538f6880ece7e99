# The handheld program's readers of outside bytes: the settings record over a
# per-user hive file.
if(TARGET HandheldCommon)
    qv_add_fuzz_target(SettingsHive SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsHiveFuzz.cpp
                       LINK HandheldCommon MUTATIONS 300)
endif()
# The NMEA log form over received serial data, and its saved file.
if(TARGET HandheldWnd)
    qv_add_fuzz_target(NMEALogForm SOURCES ${CMAKE_CURRENT_LIST_DIR}/NMEALogFormFuzz.cpp
                       LINK HandheldWnd MUTATIONS 300)
endif()
