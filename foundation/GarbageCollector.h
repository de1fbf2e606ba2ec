// The pool of temporary objects: things made for one expression (temporary
// strings above all) are handed here and freed at the next idle pass of the
// message loop, newest first, at most 2048 a pass; the exit frees all.
#pragma once
#include <cstddef>
#include <new>

#include "foundation/Object.h"

class CGarbageCollector : public CObject {
    DECLARE_CLASS_RECORD()
public:
    constexpr CGarbageCollector() { StampClassRecord(); }
    ~CGarbageCollector() override {}  // frees nothing: static destructors run after the exit collected

    // Raw memory for one temporary object, recorded in the pool; the caller
    // constructs a CObject-derived object in it at once. Null when out of memory.
    void* Alloc(size_t size);
    // Deletes up to n pooled objects, newest first; -1 deletes all.
    void Collect(int n);

    int Count() const { return m_count; }

    // Makes a T in the pool; null when the pool cannot allocate.
    template <class T, class... A>
    T* New(A&&... args) {
        void* p = Alloc(sizeof(T));
        return p ? new (p) T(static_cast<A&&>(args)...) : nullptr;
    }

private:
    friend struct GarbageCollectorProbe;  // tests reach the list to check the inconsistent-pool report

    struct Node {
        Node* next;
        CObject* object;
    };
    Node* m_head = nullptr;
    int m_count = 0;
};

extern constinit CGarbageCollector g_garbageCollector;
