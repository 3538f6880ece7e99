# The handheld installer stand-in's reader of package descriptions.
if(TARGET HandheldInstaller)
    qv_add_fuzz_target(PackageDescription SOURCES ${CMAKE_CURRENT_LIST_DIR}/PackageDescriptionFuzz.cpp
                       LINK HandheldInstaller)
endif()
# The shell's shortcut files, which the setup library reads from the start menu.
qv_add_fuzz_target(ShortcutFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShortcutFileFuzz.cpp LINK platform
                   MUTATIONS 500)
# The record the handheld installer stand-in keeps beside the device root.
if(TARGET HandheldInstaller)
    qv_add_fuzz_target(InstallerRecord SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstallerRecordFuzz.cpp LINK HandheldInstaller)
endif()
