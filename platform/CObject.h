// Root of the framework's object classes.
#pragma once

class CObject {
public:
    virtual ~CObject() = default;
    // The class name, as the run-time class information of the framework gives it.
    virtual const char* GetClassName() const { return "CObject"; }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};
