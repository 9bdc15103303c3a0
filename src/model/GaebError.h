#pragma once

// Errors of the core carry the German message that is shown to the user.

#include <stdexcept>
#include <string>

class EGaebError : public std::runtime_error {
public:
    // AMessage is UTF-8.
    explicit EGaebError(const std::string& AMessage) : std::runtime_error(AMessage) {}
};
