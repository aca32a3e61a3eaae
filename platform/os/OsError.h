#pragma once

#include <stdexcept>
#include <string>

// Errors raised by the operating-system layer. They travel up to the window's default error box,
// which shows what(); every message names the file or value concerned and the reason.
class EOSError : public std::runtime_error {
public:
    explicit EOSError(const std::string& Message) : std::runtime_error(Message) {}
};

// A registry operation that failed: a value of the wrong type, a write that could not be made.
class ERegistryException : public EOSError {
public:
    explicit ERegistryException(const std::string& Message) : EOSError(Message) {}
};

// The registry file is damaged or cannot be read. Line is 0 when the fault is not tied to a line.
// Such a file is never written over.
class ERegistryFileError : public ERegistryException {
public:
    ERegistryFileError(const std::string& FileName, int Line, const std::string& Reason);
    const std::string& FileName() const { return FFileName; }
    int Line() const { return FLine; }
    const std::string& Reason() const { return FReason; }

private:
    std::string FFileName;
    int FLine;
    std::string FReason;
};

// A file that cannot be created or written.
class EFCreateError : public EOSError {
public:
    explicit EFCreateError(const std::string& Message) : EOSError(Message) {}
};

// A file that cannot be opened or read.
class EFOpenError : public EOSError {
public:
    explicit EFOpenError(const std::string& Message) : EOSError(Message) {}
};

// A package file that cannot be loaded: missing, unreadable, or not a valid image.
class EPackageError : public EOSError {
public:
    explicit EPackageError(const std::string& Message) : EOSError(Message) {}
    // "Cannot load package "FileName": Reason", with both parts kept for a front end's own words.
    EPackageError(const std::string& FileName, const std::string& Reason)
        : EOSError("Cannot load package \"" + FileName + "\": " + Reason), FFileName(FileName),
          FReason(Reason) {}
    const std::string& FileName() const { return FFileName; }
    const std::string& Reason() const { return FReason; }

private:
    std::string FFileName;
    std::string FReason;
};

// A value that cannot be carried by a command line (a double quote inside it).
class ECommandLineError : public EOSError {
public:
    explicit ECommandLineError(const std::string& Message) : EOSError(Message) {}
};
