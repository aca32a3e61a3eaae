#pragma once

#include "platform/ui/Object.h"

#include <stdexcept>

// The framework's standard assignment error: "Cannot assign a TFoo to a TBar".
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An object whose content can be copied into another one. Assign asks the source to copy itself
// (AssignTo); a class that knows how to receive overrides Assign, one that knows how to give overrides
// AssignTo. When neither knows, EConvertError is raised.
class TPersistent : public TObject {
public:
    virtual void Assign(const TPersistent* Source);

protected:
    virtual void AssignTo(TPersistent* Dest) const;
    // Raises the standard assignment error for this pair of classes.
    [[noreturn]] void AssignError(const TPersistent* Source) const;
};
