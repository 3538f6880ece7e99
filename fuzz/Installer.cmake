# The handheld installer stand-in's reader of package descriptions.
if(TARGET HandheldInstaller)
    qv_add_fuzz_target(PackageDescription SOURCES ${CMAKE_CURRENT_LIST_DIR}/PackageDescriptionFuzz.cpp
                       LINK HandheldInstaller)
endif()
