// QvScreenHandle.h: where the own-ship painter drew the end of one vector,
// so that the hit tests and the pen can find and drag it. x, y in view
// pixels (centres at whole numbers, y down); Hit is set by the last hit test
// when the pen lies on the handle.
#pragma once

#include <cstdint>

struct CScreenHandle {
    int32_t x = 0;
    int32_t y = 0;
    bool Hit = false;
};
