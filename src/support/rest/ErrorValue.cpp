/*
 * Reduces a thrown value of whatever type to a text and a short type name, and keeps the exception
 * itself so that it can be thrown again. fromException finds the type by rethrowing inside its own
 * try block and matching the handlers from specific to general.
 */
#include "support/rest/ErrorValue.h"

#include <stdexcept>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace vitrel::support::rest {

namespace {

std::string demangle(const char* name) {
#if defined(__GNUG__)
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status == 0 && readable) {
        std::string out(readable);
        std::free(readable);
        return out;
    }
    // Reached when demangling failed; free accepts null. The raw name is then used below.
    std::free(readable);
#endif
    std::string out(name);
    // MSVC spells "class x::Y" / "struct x::Y".
    for (const char* prefix : {"class ", "struct "})
        if (out.rfind(prefix, 0) == 0) out.erase(0, std::string(prefix).size());
    return out;
}

// "a::b::C<x::Y>" -> "C<x::Y>"
std::string withoutNamespaces(const std::string& name) {
    // Searching backwards from "<" keeps namespaces inside template arguments from being taken for
    // the cut: in "a::b::C<x::Y>" the match is at 4, before "<" at 7. Without "<" the whole name
    // is searched.
    const std::size_t templateStart = name.find('<');
    const std::size_t cut = name.rfind("::", templateStart);
    return cut == std::string::npos ? name : name.substr(cut + 2);
}

}  // namespace

// typeid on a reference to a polymorphic class gives the type actually thrown, not std::exception.
std::string exceptionTypeName(const std::exception& e) {
    return withoutNamespaces(demangle(typeid(e).name()));
}

ErrorValue ErrorValue::fromException(const std::exception_ptr& exception,
                                     std::optional<std::string> stackTrace) {
    ErrorValue v;
    v.m_stackTrace = std::move(stackTrace);
    // Rethrowing a null pointer is undefined, so this case must return first. m_exception stays
    // empty, and rethrow then throws a std::runtime_error with this text.
    if (!exception) {
        v.m_text = "unknown error";
        v.m_typeName = "Null";
        return v;
    }
    v.m_exception = exception;
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        v.m_text = e.what();
        v.m_typeName = exceptionTypeName(e);
    } catch (const std::string& text) {
        v.m_text = text;
        v.m_typeName = "String";
    } catch (const char* text) {
        // Building a std::string from a null pointer is undefined, hence the check.
        v.m_text = text ? text : "";
        v.m_typeName = "String";
    } catch (...) {
        v.m_text = "unknown error";
#if defined(__GNUG__)
        // Works only inside a handler, while the exception is current. A thrown int gets the type
        // name "int" here.
        if (const std::type_info* type = abi::__cxa_current_exception_type())
            v.m_typeName = withoutNamespaces(demangle(type->name()));
        else
            v.m_typeName = "Unknown";
#else
        v.m_typeName = "Unknown";
#endif
    }
    return v;
}

ErrorValue ErrorValue::fromText(std::string text) {
    ErrorValue v;
    v.m_text = std::move(text);
    v.m_typeName = "String";
    return v;
}

void ErrorValue::rethrow() const {
    // The stored pointer keeps the original type for the catcher; values made by fromText have
    // none and arrive as std::runtime_error.
    if (m_exception) std::rethrow_exception(m_exception);
    throw std::runtime_error(m_text);
}

}  // namespace vitrel::support::rest
