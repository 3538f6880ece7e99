// QvObject.h: root of every class of the program with a virtual destructor.
//
// Objects live on the private heap. Deleting an object (`delete p`) runs its
// virtual destructor and frees its memory with MemFree; running only the
// destructor (`p->~T()`) keeps the memory, as the device's deleting destructor
// did when called without its "free" flag.
//
// While the application's out-of-memory handler is installed (from library
// start-up on), a refused request throws CException("Out of memory") from the
// heap's callback. Without it, or when a callback gives up, `new T` throws
// std::bad_alloc: a constructor never runs on a null block.
#pragma once

#include "QvLibC/Base/QvHeap.h"

#include <cstddef>
#include <new>

class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
    virtual ~CObject() = default;

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept { MemFree(block); }
    static void operator delete(void*, void*) noexcept {}
};
