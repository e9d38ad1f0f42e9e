/*
 * Carries one controller failure as a kind plus the details belonging to it. The constructor is
 * private, so new errors are made through the named factories; a catcher checks kind() first, then
 * reads the details or message().
 */
#pragma once

#include <QString>
#include <cstdint>
#include <exception>

namespace kestrova::hardware {

// A failure of the controller client; `message()` is the text a user sees.
class SMCError : public std::exception {
public:
    enum class Kind { openFailed, callFailed, invalidKey, invalidValue, serviceNotFound, fanNotFound };

    static SMCError openFailed(std::int32_t code, QString platformText);
    static SMCError callFailed(std::int32_t code, std::uint32_t selector, std::uint8_t command, QString key,
                               QString platformText);
    static SMCError invalidKey(QString key);
    static SMCError invalidValue(QString text);
    static SMCError serviceNotFound();
    static SMCError fanNotFound();

    Kind kind() const { return kind_; }
    // Set by openFailed and callFailed; for the other kinds it stays 0, which then says nothing
    // about the failure.
    std::int32_t code() const { return code_; }
    std::uint32_t selector() const { return selector_; }
    std::uint8_t command() const { return command_; }
    // The key, or the text of invalidValue.
    const QString& key() const { return text_; }
    QString message() const;
    // A fixed literal outlives the call and cannot throw, as what() requires; the details are in
    // message().
    const char* what() const noexcept override { return "SMCError"; }

private:
    explicit SMCError(Kind kind) : kind_(kind) {}
    Kind kind_;
    std::int32_t code_ = 0;
    std::uint32_t selector_ = 0;
    std::uint8_t command_ = 0;
    // Empty for openFailed, serviceNotFound and fanNotFound.
    QString text_;
    QString platformText_;
};

} // namespace kestrova::hardware
