# The desktop installer's readers of outside bytes.
if(TARGET QvDesktopLib)
    qv_add_fuzz_target(IniFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniFileFuzz.cpp LINK QvDesktopLib)
endif()
if(TARGET QvDesktopInstaller)
    qv_add_fuzz_target(PUSReply SOURCES ${CMAKE_CURRENT_LIST_DIR}/PUSReplyFuzz.cpp LINK QvDesktopInstaller)
endif()
