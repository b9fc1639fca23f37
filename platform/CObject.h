// Root of the framework's object classes.
#pragma once

struct CRuntimeClass;

class CObject {
public:
    virtual ~CObject() = default;
    // The class name, as the run-time class information of the framework gives it.
    virtual const char* GetClassName() const { return "CObject"; }
    // The run-time class record of a serialisable class; null for the others.
    virtual const CRuntimeClass* GetRuntimeClass() const { return nullptr; }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};
