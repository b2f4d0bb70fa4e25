#pragma once

#include <string>
#include <string_view>

namespace vitrel::support::logging {

/// The caller's "Class.method" (or "function" for a free function) taken from a compiler's
/// function signature text, as std::source_location::function_name() gives it:
///   "void vitrel::app::ServiceRabbit::start(int)"            -> "ServiceRabbit.start"
///   "vitrel::app::ServiceRabbit::start(int)::<lambda()>"     -> "ServiceRabbit.start"
///   "void vitrel::app::helper(int)"                          -> "helper"
/// Return types, parameters, qualifiers, template arguments and "[with ...]" clauses are left
/// out; a lambda names the function it is written in. Namespaces and classes look alike in that
/// text, so a qualifier counts as a class when it starts with a capital letter or carries template
/// arguments (our namespaces are lower case). Gives "" when no function can be found.
std::string callerName(std::string_view functionName);

}  // namespace vitrel::support::logging
