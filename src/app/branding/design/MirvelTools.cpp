#include "app/branding/design/MirvelTools.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/branding/design/AppBuilderException.h"

namespace vitrel::app::branding {

namespace mirvel {

void log(std::string_view message) {
    std::fprintf(stdout, "[MIRVEL SDK] %.*s\n", int(message.size()), message.data());
    std::fflush(stdout);
}

std::string stackTrace(std::source_location where) {
    return std::string(where.function_name()) + " (" + where.file_name() + ":" +
           std::to_string(where.line()) + ")";
}

void throwError(const std::string& message, std::exception_ptr error, const std::string& trace) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const AppBuilderException& wrapped) {
        throw AppBuilderException(message, wrapped.error(), wrapped.stackTrace());
    } catch (const std::exception& e) {
        throw AppBuilderException(message, e.what(), trace);
    } catch (...) {
        throw AppBuilderException(message, "unknown error", trace);
    }
    throw AppBuilderException(message, "", trace);
}

void throwError(const std::string& message, const std::string& error, const std::string& trace) {
    throw AppBuilderException(message, error, trace);
}

std::string useGlobalLinkIfNeed(const std::string& link, const std::string& base) {
    std::string lower = link.substr(0, 4);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::string result = (!link.empty() && lower != "http") ? base + link : link;
    // One left-to-right pass, as a plain replace-all: "////" becomes "///".
    for (auto pos = result.find("///"); pos != std::string::npos;
         pos = result.find("///", pos + 2))
        result.replace(pos, 3, "//");
    return result;
}

}  // namespace mirvel

std::string useGlobalLinkIfNeed(const std::string& link, const std::string& base) {
    if (base.ends_with('/') && link.starts_with('/'))
        return mirvel::useGlobalLinkIfNeed(link.substr(1), base);
    return mirvel::useGlobalLinkIfNeed(link, base);
}

}  // namespace vitrel::app::branding
