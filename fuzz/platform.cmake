# The platform layer's readers: PNG files, the registry hive's text file (with
# the library's typed registry readers over it), the device profile and the
# message box records the handheld installer reads from its setup library.
# The PNG reader also feeds the program's bitmaps (QvGraphics), which the target
# compares with it.
qv_add_fuzz_target(Png SOURCES ${CMAKE_CURRENT_LIST_DIR}/PngFuzz.cpp LINK QvGraphics MUTATIONS 1000)
qv_add_fuzz_target(RegistryHive SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryHiveFuzz.cpp LINK QvBase)
qv_add_fuzz_target(DeviceProfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceProfileFuzz.cpp LINK platform)
qv_add_fuzz_target(MessageBoxRecords SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageBoxRecordsFuzz.cpp LINK platform)
