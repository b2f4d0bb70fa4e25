#include "support/logging/CallerName.h"

#include <vector>

namespace vitrel::support::logging {

namespace {

struct Segment {
    std::string name;
    bool function = false;  // followed by a parameter list
    bool lambda = false;
};

bool isIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

// Index of the ')' matching the '(' at `open`, or the last index when there is none.
std::size_t matchParen(std::string_view s, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')' && --depth == 0) return i;
    }
    return s.size() - 1;
}

// Index of the '>' matching the '<' at `open`; angle brackets inside parentheses do not count.
std::size_t matchAngle(std::string_view s, std::size_t open) {
    int angles = 0;
    int parens = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '(')
            ++parens;
        else if (c == ')')
            --parens;
        else if (parens <= 0 && c == '<')
            ++angles;
        else if (parens <= 0 && c == '>' && --angles == 0)
            return i;
    }
    return s.size() - 1;
}

// Reads an operator's name starting at "operator"; returns the index of its parameter list.
std::size_t readOperator(std::string_view s, std::size_t i, std::string& name) {
    std::size_t j = i + 8;
    if (s.substr(j, 3) == "()(") {
        name = "operator()";
        return j + 2;
    }
    if (j < s.size() && s[j] == ' ') {
        // A conversion ("operator std::vector<int>"): the type's own brackets may hold a '('.
        int angles = 0;
        while (j < s.size() && (s[j] != '(' || angles != 0)) {
            if (s[j] == '<')
                ++angles;
            else if (s[j] == '>' && angles > 0)
                --angles;
            ++j;
        }
    } else {
        // Symbols: "<<", "->*", "[]", "<=>".
        while (j < s.size() && s[j] != '(') ++j;
    }
    name = std::string(s.substr(i, j - i));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return j;
}

std::string withoutTemplateArgs(const std::string& name) {
    if (name.rfind("operator", 0) == 0) return name;
    const auto lt = name.find('<');
    return lt == std::string::npos ? name : name.substr(0, lt);
}

bool looksLikeClass(const std::string& name) {
    if (name.empty()) return false;
    if (name.find('<') != std::string::npos) return name.front() != '{';
    return name.front() >= 'A' && name.front() <= 'Z';
}

std::vector<Segment> parse(std::string_view s) {
    std::vector<Segment> chain;
    Segment cur;
    std::size_t i = 0;
    const std::size_t n = s.size();

    // After a parameter list: skips qualifiers (const, &&, noexcept, a function pointer's
    // parameters) up to the next "::", and consumes it.
    auto skipToScope = [&] {
        while (i < n) {
            if (s[i] == ':' && i + 1 < n && s[i + 1] == ':') {
                i += 2;
                return;
            }
            if (s[i] == '(') i = matchParen(s, i);
            ++i;
        }
    };

    while (i < n) {
        const char c = s[i];
        if (cur.name.empty() && s.substr(i, 8) == "operator" &&
            (i + 8 >= n || !isIdentChar(s[i + 8])) && (i == 0 || !isIdentChar(s[i - 1]))) {
            i = readOperator(s, i, cur.name);
            continue;
        }
        if (c == '<') {
            const std::size_t close = matchAngle(s, i);
            if (cur.name.empty() && s.substr(i, 7) == "<lambda") {
                cur.name = "lambda";
                cur.lambda = true;
                chain.push_back(cur);
                cur = {};
                i = close + 1;
                skipToScope();
            } else {
                cur.name.append(s.substr(i, close + 1 - i));
                i = close + 1;
            }
            continue;
        }
        if (c == '{') {
            const std::size_t close = s.find('}', i);
            const std::size_t end = close == std::string_view::npos ? n : close + 1;
            cur.name.append(s.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == ':' && i + 1 < n && s[i + 1] == ':') {
            chain.push_back(cur);
            cur = {};
            i += 2;
            continue;
        }
        if (c == '(') {
            if (cur.name.empty()) {
                constexpr std::string_view anon = "(anonymous namespace)";
                if (s.substr(i, anon.size()) == anon) {
                    cur.name = "{anonymous}";
                    i += anon.size();
                } else {
                    ++i;  // a grouping parenthesis, as around "* f()" in a function pointer type
                }
                continue;
            }
            cur.function = true;
            chain.push_back(cur);
            cur = {};
            i = matchParen(s, i) + 1;
            skipToScope();
            continue;
        }
        if (c == ' ') {
            // Whatever came before a blank was a return type or a keyword (static, virtual).
            chain.clear();
            cur = {};
            ++i;
            continue;
        }
        cur.name += c;
        ++i;
    }
    if (!cur.name.empty()) chain.push_back(cur);
    return chain;
}

}  // namespace

std::string callerName(std::string_view functionName) {
    std::string_view s = functionName;
    if (const auto with = s.rfind(" [with "); with != std::string_view::npos) s = s.substr(0, with);
    if (s.empty()) return {};

    const std::vector<Segment> chain = parse(s);

    // The innermost named function; the call operator right after a lambda is the lambda itself.
    std::size_t found = chain.size();
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (!chain[k].function || chain[k].lambda) continue;
        if (k > 0 && chain[k - 1].lambda) continue;
        found = k;
    }
    if (found == chain.size()) return {};

    std::string method = withoutTemplateArgs(chain[found].name);
    if (found > 0) {
        const Segment& owner = chain[found - 1];
        if (!owner.function && !owner.lambda && looksLikeClass(owner.name))
            return withoutTemplateArgs(owner.name) + "." + method;
    }
    return method;
}

}  // namespace vitrel::support::logging
