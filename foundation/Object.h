// The base of nearly every class: a class record per class for kind tests by
// name, and a virtual destructor so that pooled temporaries can be freed
// without knowing their type.
#pragma once
#include <cstdint>

struct CClassInfo {
    static constexpr uint32_t kSignature = 0x52434C53;  // "SLCR"
    const CClassInfo* base;
    uint32_t signature;
    const char* name;
};

// In a class body: declares the class's record and the constructor hook that
// points the object at it. DEFINE_CLASS_RECORD(Class, Base) in one .cpp file
// gives its contents. Templates use CLASS_RECORD_INLINE(Base, "Name") in the
// class body instead: every instance then carries the one given name.
#define DECLARE_CLASS_RECORD()                    \
public:                                           \
    static const CClassInfo s_classRecord;        \
                                                  \
protected:                                        \
    constexpr void StampClassRecord() { m_classRecord = &s_classRecord; } \
                                                  \
public:

#define CLASS_RECORD_INLINE(Base, Name)                                                    \
public:                                                                                    \
    static constexpr CClassInfo s_classRecord = {&Base::s_classRecord, CClassInfo::kSignature, Name}; \
                                                                                           \
protected:                                                                                 \
    constexpr void StampClassRecord() { this->m_classRecord = &s_classRecord; }            \
                                                                                           \
public:

#define DEFINE_CLASS_RECORD(Class, Base) \
    const CClassInfo Class::s_classRecord = {&Base::s_classRecord, CClassInfo::kSignature, #Class}

#define DEFINE_CLASS_RECORD_NAMED(Class, Base, Name) \
    const CClassInfo Class::s_classRecord = {&Base::s_classRecord, CClassInfo::kSignature, Name}

class CObject {
public:
    static const CClassInfo s_classRecord;

    // constexpr, so that static objects (the pool) are ready before any dynamic initialiser runs.
    constexpr CObject() : m_classRecord(&s_classRecord) {}
    constexpr CObject(const CObject&) : m_classRecord(&s_classRecord) {}
    CObject& operator=(const CObject&) { return *this; }  // the record follows the object's own class
    virtual ~CObject() { m_classRecord = &s_classRecord; }

    // True when the name (byte for byte) is this object's class or any base up the chain.
    bool IsKindOf(const char* className) const;
    const CClassInfo* GetClassRecord() const { return m_classRecord; }

protected:
    const CClassInfo* m_classRecord;
};
