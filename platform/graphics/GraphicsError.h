#pragma once

#include <stdexcept>
#include <string>

// Raised for a picture file or resource that is missing, unreadable or damaged; the message names it.
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
