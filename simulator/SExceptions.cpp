/*
 * Builds each exception class's one-line text through strFormat and carries out the guards' three
 * reactions. An EE exception gets the site's name prepended to its chain and is rethrown. Standard
 * and unknown exceptions are only reported to eConsole.Error.
 */
#include "SExceptions.h"

#include "SConsole.h"

#include <sstream>

void EEException::voiAddBadFunction(const std::string& name) {
    // An empty chain takes the name alone; otherwise chain "SB::f" and name "SA::g" give
    // "SA::g-called-SB::f".
    if (hostrFunction.empty())
        hostrFunction = name;
    else
        hostrFunction = name + "-called-" + hostrFunction;
}

std::string EEException::strFormat(const char* className) const {
    std::ostringstream text;
    // For an EEError with message "bad size", bad value 3, chain "SA::g" and code 0 this gives:
    // EEError *bad size* (3=bad) in *SA::g* (ExceptionCode=0), with a trailing space.
    text << className << " *" << hostrExceptionsMessage << "* (" << hof64BadParameter << "=bad) in *"
         << hostrFunction << "* "
         << "(ExceptionCode=" << hoi32ExceptionCode << ") ";
    return text.str();
}

std::string EEWarning::strMessage() const {
    return strFormat("EEWarning");
}
std::string EEWarnHardwareSystem::strMessage() const {
    return strFormat("EEWarnHardwareSystem");
}
std::string EEError::strMessage() const {
    return strFormat("EEError");
}
std::string EEErrorUserInput::strMessage() const {
    return strFormat("EEErrorUserInput");
}
std::string EEErrorEngineSpecific::strMessage() const {
    return strFormat("EEErrorEngineSpecific");
}
std::string EEErrorHardwareSystem::strMessage() const {
    return strFormat("EEErrorHardwareSystem");
}

void voiRethrowWithFunction(EEException& e, const EEGuardSite& site) {
    if (site.booClearInputFirst) eConsole.voiClearCIN();
    e.voiAddBadFunction(site.pchaQualifiedName);
    // Rethrows the exception being handled with its original type, so this must be called from
    // inside a catch block.
    throw;
}

void voiReportStdException(const std::exception& e, const EEGuardSite& site) {
    eConsole.Error(std::string(e.what()) + " = STL C++Exception in " + site.pchaQualifiedName + "!");
}

void voiReportUnknownException(const EEGuardSite& site) {
    if (site.pchaUnspecified)
        eConsole.Error(site.pchaUnspecified);
    else
        eConsole.Error(std::string("Unspecified error in ") + site.pchaQualifiedName + "()! ");
}
