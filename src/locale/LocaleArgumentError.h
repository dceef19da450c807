#pragma once
// The argument errors that LocaleManager::Truncate raises to its caller, the only errors the
// localization module raises. Each carries the message and the name of the offending parameter
// (empty when the error concerns two parameters together).
#include <stdexcept>
#include <string>

class LocaleArgumentError : public std::invalid_argument {
public:
    LocaleArgumentError(const std::string& message, std::string paramName)
        : std::invalid_argument(message), message_(message), paramName_(std::move(paramName)) {}

    const std::string& Message() const { return message_; }
    const std::string& ParamName() const { return paramName_; }

private:
    std::string message_;
    std::string paramName_;
};

// A required argument was absent.
class LocaleArgumentMissingError : public LocaleArgumentError {
public:
    explicit LocaleArgumentMissingError(std::string paramName)
        : LocaleArgumentError("Value cannot be null.", std::move(paramName)) {}
};
