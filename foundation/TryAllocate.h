// Memory that may be refused: an array that is null when memory runs out, for
// callers that report that as a failure rather than stop.
#pragma once
#include <cstddef>
#include <memory>
#include <new>

template <class T>
std::unique_ptr<T[]> TryAllocateArray(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}
