/*
 * Builds controller errors and words them for the user. Each factory fills just the fields its
 * kind uses and leaves the others at zero or empty; message() switches on the kind and reads those
 * same fields back. A new kind therefore needs its factory and its case in message() to agree.
 */
#include "hardware/SMCError.h"

namespace kestrova::hardware {

SMCError SMCError::openFailed(std::int32_t code, QString platformText) {
    SMCError e(Kind::openFailed);
    e.code_ = code;
    e.platformText_ = std::move(platformText);
    return e;
}

SMCError SMCError::callFailed(std::int32_t code, std::uint32_t selector, std::uint8_t command, QString key,
                              QString platformText) {
    SMCError e(Kind::callFailed);
    e.code_ = code;
    e.selector_ = selector;
    e.command_ = command;
    // The key shares text_ with the two invalid-input kinds, so what the text means depends on the
    // kind.
    e.text_ = std::move(key);
    e.platformText_ = std::move(platformText);
    return e;
}

SMCError SMCError::invalidKey(QString key) {
    SMCError e(Kind::invalidKey);
    e.text_ = std::move(key);
    return e;
}

SMCError SMCError::invalidValue(QString text) {
    SMCError e(Kind::invalidValue);
    e.text_ = std::move(text);
    return e;
}

SMCError SMCError::serviceNotFound() { return SMCError(Kind::serviceNotFound); }
SMCError SMCError::fanNotFound() { return SMCError(Kind::fanNotFound); }

QString SMCError::message() const {
    switch (kind_) {
    case Kind::openFailed: return QStringLiteral("Failed to open AppleSMC connection: ") + platformText_ + u'.';
    case Kind::callFailed:
        // Passing all four strings to one arg() call fills the markers in a single pass, so a "%1"
        // inside the key or platform text stays as it is. QString::number prints the 8-bit command
        // as digits, not as a character.
        return QStringLiteral("SMC call failed for key %1 (selector %2, command %3): %4.")
            .arg(text_, QString::number(selector_), QString::number(command_), platformText_);
    case Kind::invalidKey: return QStringLiteral("Invalid SMC key: ") + text_ + u'.';
    case Kind::invalidValue: return QStringLiteral("Invalid value: ") + text_ + u'.';
    case Kind::serviceNotFound: return QStringLiteral("Unable to find AppleSMC.");
    case Kind::fanNotFound: return QStringLiteral("No fans were reported by AppleSMC.");
    }
    // Reached only by a value outside the enumeration. With no default case, a compiler can warn
    // when a new kind is not handled.
    return {};
}

} // namespace kestrova::hardware
