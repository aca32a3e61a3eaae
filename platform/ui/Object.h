#pragma once

#include <functional>
#include <string>

// The root of the framework's classes. ClassName is what `dump` prints for a component; it defaults to
// the C++ class name, so a class in the global namespace needs no override.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    virtual std::string ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
