// QvGUIFolder.h: where the toolkit finds its pictures: the program folder
// followed by "GUI\" (a device path, Windows-1252). The application shell
// sets it at start, before any form exists; tests point it at a fixture
// folder. Empty until then: pictures are then looked up at the device root.
#pragma once

#include "QvLibC/Base/QvStr.h"

extern CStr GUIFolder;

// GUIFolder followed by the file name.
CStr GUIPicturePath(const char* fileName);
