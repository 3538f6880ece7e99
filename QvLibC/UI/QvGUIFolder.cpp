/*
 * Joins a picture's file name to the global GUIFolder, which must already end in its separator.
 */
#include "QvLibC/UI/QvGUIFolder.h"

CStr GUIFolder;

CStr GUIPicturePath(const char* fileName)
{
    return GUIFolder.ConcatText(fileName);
}
