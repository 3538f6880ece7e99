# The platform layer's readers: PNG files, the registry hive's text file (with
# the library's typed registry readers over it) and the device profile.
qv_add_fuzz_target(Png SOURCES ${CMAKE_CURRENT_LIST_DIR}/PngFuzz.cpp LINK platform MUTATIONS 1000)
qv_add_fuzz_target(RegistryHive SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryHiveFuzz.cpp LINK QvBase)
qv_add_fuzz_target(DeviceProfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceProfileFuzz.cpp LINK platform)
