// QvPtrArray.h: a growable array of pointers that does not own its items
// (the exit-procedure list, for example).
#pragma once

#include "QvLibC/Base/QvGrowableArray.h"

using CPtrArray = CGrowableArray<void*>;
