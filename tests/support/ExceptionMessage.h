// ExceptionMessage.h: the message of the CException an action throws, or
// "(no exception)", so that tests compare messages byte for byte.
#pragma once

#include "QvLibC/Base/QvException.h"

#include <functional>
#include <string>

inline std::string ExceptionMessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CException& e) {
        return std::string(e.Message().View());
    }
    return "(no exception)";
}
