// Exception classes of model317 and the error-handling pattern every operation follows.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

// Base of every exception model317 throws. Never thrown itself.
class EEException {
public:
    EEException() = default;
    EEException(std::string message, double badParameter = 0.0, std::string function = "", int32_t code = 0)
        : hostrExceptionsMessage(std::move(message)), hof64BadParameter(badParameter),
          hostrFunction(std::move(function)), hoi32ExceptionCode(code) {}
    virtual ~EEException() = default;

    // One-line description: class, message, bad value, function chain and code.
    virtual std::string strMessage() const = 0;

    // Prepends the name of an operation the exception passes through: the chain lists the
    // operations outermost first, joined by "-called-".
    void voiAddBadFunction(const std::string& name);

    std::string hostrExceptionsMessage;
    double hof64BadParameter = 0.0;
    std::string hostrFunction;
    int32_t hoi32ExceptionCode = 0;

protected:
    std::string strFormat(const char* className) const;
};

// A problem after which the operation can go on.
class EEWarning : public EEException {
public:
    using EEException::EEException;
    std::string strMessage() const override;
};

// A warning about files or the machine.
class EEWarnHardwareSystem : public EEWarning {
public:
    using EEWarning::EEWarning;
    std::string strMessage() const override;
};

// A failure of the current operation.
class EEError : public EEException {
public:
    using EEException::EEException;
    std::string strMessage() const override;
};

// Input typed by the user could not be accepted.
class EEErrorUserInput : public EEError {
public:
    using EEError::EEError;
    std::string strMessage() const override;
};

// An operation was called with arguments that only a programming error produces.
class EEErrorEngineSpecific : public EEError {
public:
    using EEError::EEError;
    std::string strMessage() const override;
};

// A file or stream of the machine failed.
class EEErrorHardwareSystem : public EEError {
public:
    using EEError::EEError;
    std::string strMessage() const override;
};

// ---------------------------------------------------------------------------------------------
// Error-handling pattern. Every operation runs its body through one of the guards below:
//  - an EEWarning or EEError gets the operation's qualified name added (voiAddBadFunction) and
//    is thrown on;
//  - a standard exception is reported as what() + " = STL C++Exception in " + name + "!";
//  - anything else is reported as "Unspecified error in " + name + "()! " (or the text given);
//  after a report the operation returns its neutral value.
//
//   std::string SFoo::strBar(const std::string& a) {
//       return eeGuard("SFoo::strBar", std::string(" failed!"), [&] { ...; return reply; });
//   }
//   void SFoo::voiBaz() { eeGuardVoid("SFoo::voiBaz", [&] { ... }); }
// ---------------------------------------------------------------------------------------------

// How the guard reports exceptions it does not expect.
struct EEGuardSite {
    const char* pchaQualifiedName;         // "Class::operation"
    const char* pchaUnspecified = nullptr; // full text for "any other exception"; default
                                           // "Unspecified error in " + name + "()! "
    bool booClearInputFirst = false;       // operations that own user interaction clear cin
                                           // before an EE exception is thrown on
    EEGuardSite(const char* name) : pchaQualifiedName(name) {}
    EEGuardSite(const char* name, const char* unspecified, bool clearInput = false)
        : pchaQualifiedName(name), pchaUnspecified(unspecified), booClearInputFirst(clearInput) {}
};

// The three reactions of the pattern; used by the guards, callable on their own.
[[noreturn]] void voiRethrowWithFunction(EEException& e, const EEGuardSite& site);
void voiReportStdException(const std::exception& e, const EEGuardSite& site);
void voiReportUnknownException(const EEGuardSite& site);

template <class R, class F> R eeGuard(const EEGuardSite& site, R neutral, F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (EEException& e) {
        voiRethrowWithFunction(e, site);
    } catch (const std::exception& e) {
        voiReportStdException(e, site);
    } catch (...) {
        voiReportUnknownException(site);
    }
    return neutral;
}

template <class F> void eeGuardVoid(const EEGuardSite& site, F&& body) {
    try {
        std::forward<F>(body)();
    } catch (EEException& e) {
        voiRethrowWithFunction(e, site);
    } catch (const std::exception& e) {
        voiReportStdException(e, site);
    } catch (...) {
        voiReportUnknownException(site);
    }
}
