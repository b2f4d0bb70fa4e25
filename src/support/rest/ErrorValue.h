#pragma once
// "Any error" of the request pipeline: a caught exception of any type, or a plain text (the
// "Was Skip" of a cancelled request).

#include <exception>
#include <optional>
#include <string>
#include <type_traits>

namespace vitrel::support::rest {

class ErrorValue {
public:
    ErrorValue() = default;

    static ErrorValue fromException(const std::exception_ptr& exception,
                                    std::optional<std::string> stackTrace = std::nullopt);
    static ErrorValue fromText(std::string text);
    template <class E>
    static ErrorValue of(E error) {
        return fromException(std::make_exception_ptr(std::move(error)));
    }

    bool isText() const { return !m_exception; }
    std::exception_ptr exception() const { return m_exception; }
    /// The error's text: what() of a standard exception, or the text itself.
    const std::string& text() const { return m_text; }
    /// The error's type name without namespaces ("HttpError", "JsonFormatError"); "String" for
    /// a text.
    const std::string& typeName() const { return m_typeName; }
    /// The stack trace the error carries, when any.
    const std::optional<std::string>& stackTrace() const { return m_stackTrace; }

    /// A copy of the error as E, when it is one (ErrorValue itself matches every error).
    template <class E>
    std::optional<E> as() const {
        if constexpr (std::is_same_v<E, ErrorValue>) {
            return *this;
        } else {
            if (!m_exception) return std::nullopt;
            try {
                std::rethrow_exception(m_exception);
            } catch (const E& e) {
                return e;
            } catch (...) {
            }
            return std::nullopt;
        }
    }
    template <class E>
    bool is() const {
        return as<E>().has_value();
    }

    /// Throws the exception (or a std::runtime_error with the text).
    [[noreturn]] void rethrow() const;

private:
    std::exception_ptr m_exception;
    std::string m_text;
    std::string m_typeName;
    std::optional<std::string> m_stackTrace;
};

/// The dynamic type name of an exception without namespaces (demangled where needed).
std::string exceptionTypeName(const std::exception& e);

}  // namespace vitrel::support::rest
