/*
 * Turns scenario JSON into a list of steps that each hold a complete context or configuration.
 * load reads and parses a file, then hands the result to fromJson, which throws ScenarioError at
 * the first fault it finds. One running context passes through the steps: applyEdits changes it in
 * place and each context step stores a copy, so a step can be played without replaying those
 * before it. prepareContext works later, on a copy of such a context, to fill in the image address
 * and terminal id.
 */
#include "pos-sim/Scenario.h"

#include <QFile>

namespace vitrel::tools::possim {

using support::format::Json;

namespace {

// 8 MiB, or 8388608 bytes; qint64 matches the type of QFile::size().
constexpr qint64 kMaxFileBytes = qint64{8} * 1024 * 1024;

// Takes the zero-based index and reports it counted from one: index 0 reads "step 1: ...".
[[noreturn]] void fail(std::size_t step, const std::string& what) {
    throw ScenarioError("step " + std::to_string(step + 1) + ": " + what);
}

// A non-empty pointer must start with "/", so "items" is refused here. Empty text parses well and
// means the whole document, which callers have to handle themselves.
Json::json_pointer pointer(std::size_t step, const std::string& text) {
    try {
        return Json::json_pointer(text);
    } catch (const Json::exception&) {
        fail(step, "bad JSON pointer \"" + text + "\"");
    }
}

// Edits the caller's context in place, so a failure can leave it half changed; that does no harm
// because the exception ends the whole load.
void applyEdits(std::size_t index, const Json& step, Json& context) {
    if (step.contains("context")) {
        if (!step.at("context").is_object()) fail(index, "\"context\" must be an object");
        context = step.at("context");
    }
    if (step.contains("patch")) {
        if (!step.at("patch").is_object()) fail(index, "\"patch\" must be an object");
        // In a merge patch null deletes a member and a list replaces the old list whole: {"a": 1,
        // "b": [1, 2]} patched with {"a": null, "b": [3]} becomes {"b": [3]}.
        context.merge_patch(step.at("patch"));
    }
    if (step.contains("set")) {
        if (!step.at("set").is_object()) fail(index, "\"set\" must be an object");
        for (const auto& [where, value] : step.at("set").items()) {
            const auto ptr = pointer(index, where);
            if (ptr.empty()) fail(index, "\"set\" cannot replace the whole context");
            // Without this check operator[] would create the missing levels, and a mistyped path
            // would add a new branch. Setting "/cart/total" therefore needs "/cart" to exist,
            // while "total" itself may be new.
            if (!context.contains(ptr.parent_pointer())) fail(index, "no place " + where);
            context[ptr] = value;
        }
    }
    if (step.contains("append")) {
        if (!step.at("append").is_object()) fail(index, "\"append\" must be an object");
        for (const auto& [where, values] : step.at("append").items()) {
            const auto ptr = pointer(index, where);
            if (!values.is_array()) fail(index, "\"append\" values must be a list");
            // Unlike "set", a missing list is created along with its missing parents: appending
            // [1] at "/a/b" of {} gives {"a": {"b": [1]}}.
            if (!context.contains(ptr)) context[ptr] = Json::array();
            Json& target = context[ptr];
            if (!target.is_array()) fail(index, where + " is not a list");
            // Added one by one, since pushing the list itself would nest it: [1] with [2, 3]
            // becomes [1, 2, 3], not [1, [2, 3]].
            for (const Json& value : values) target.push_back(value);
        }
    }
    if (step.contains("remove")) {
        if (!step.at("remove").is_array()) fail(index, "\"remove\" must be a list");
        // Removals run in list order and later indexes see the shifted list: "/items/0" given
        // twice on [a, b, c] leaves [c].
        for (const Json& where : step.at("remove")) {
            if (!where.is_string()) fail(index, "\"remove\" takes JSON pointers");
            const auto ptr = pointer(index, where.get<std::string>());
            if (ptr.empty() || !context.contains(ptr)) {
                fail(index, "nothing to remove at " + where.get<std::string>());
            }
            // A member is erased through its container, by position in a list or by key in an
            // object, so the last token of the pointer is split off.
            Json& parent = context[ptr.parent_pointer()];
            if (parent.is_array()) {
                parent.erase(std::stoul(ptr.back()));
            } else {
                parent.erase(ptr.back());
            }
        }
    }
    if (!context.is_object()) fail(index, "the context is not an object");
}

// Walks lists and objects recursively and changes text values; object keys stay as they are.
void replacePlaceholders(Json& value, const std::string& imagesBase) {
    static const std::string placeholder = "{images}";
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        // The search resumes after the inserted text, so a base that itself contained the
        // placeholder could not loop forever. With base "img", "{images}/a" becomes "img/a" and
        // the search goes on at 3.
        for (auto at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + imagesBase.size())) {
            text.replace(at, placeholder.size(), imagesBase);
        }
        value = std::move(text);
    } else if (value.is_structured()) {
        for (Json& child : value) replacePlaceholders(child, imagesBase);
    }
}

}  // namespace

Scenario Scenario::fromJson(const Json& json) {
    if (!json.is_object()) throw ScenarioError("a scenario is a JSON object");
    Scenario scenario;
    try {
        // value() falls back to the default when the key is absent; a present value of the wrong
        // type, null included, throws.
        scenario.m_name = QString::fromStdString(json.value("name", std::string()));
        scenario.m_loop = json.value("loop", true);
    } catch (const Json::exception&) {
        throw ScenarioError("\"name\" must be text and \"loop\" a boolean");
    }
    if (json.contains("terminal_info")) {
        scenario.m_terminalInfo = json.at("terminal_info");
        if (!scenario.m_terminalInfo.is_object()) {
            throw ScenarioError("\"terminal_info\" must be an object");
        }
    }
    if (json.contains("images")) {
        scenario.m_images = json.at("images");
        if (!scenario.m_images.is_array()) throw ScenarioError("\"images\" must be a list");
    }
    const auto steps = json.find("steps");
    if (steps == json.end() || !steps->is_array() || steps->empty()) {
        throw ScenarioError("\"steps\" must be a non-empty list");
    }

    // Lives across the whole loop. Configuration steps leave it alone, so the next context step
    // builds on the latest context before them.
    Json context = Json::object();
    for (std::size_t i = 0; i < steps->size(); ++i) {
        const Json& raw = steps->at(i);
        if (!raw.is_object()) fail(i, "a step is an object");
        ScenarioStep step;
        try {
            step.title = QString::fromStdString(raw.value("title", std::string()));
        } catch (const Json::exception&) {
            fail(i, "\"title\" must be text");
        }
        if (raw.contains("delay_ms")) {
            const Json& delay = raw.at("delay_ms");
            // The type is tested first, so 1.5 or "3000" never reaches get. The range is tested as
            // long long before narrowing to int: 3600000 passes, 3600001 fails.
            if (!delay.is_number_integer() || delay.get<long long>() < 0 ||
                delay.get<long long>() > kMaxDelayMs) {
                fail(i, "\"delay_ms\" must be an integer from 0 to " + std::to_string(kMaxDelayMs));
            }
            step.delayMs = delay.get<int>();
        }
        if (raw.contains("config")) {
            if (!raw.at("config").is_object()) fail(i, "\"config\" must be an object");
            for (const char* edit : {"context", "patch", "set", "append", "remove"}) {
                if (raw.contains(edit)) fail(i, "a configuration step cannot edit the context");
            }
            step.kind = ScenarioStep::Kind::Config;
            step.data = raw.at("config");
        } else {
            // Two handlers are needed because the JSON library's exceptions do not derive from
            // std::logic_error. The ScenarioError thrown by fail is a runtime_error and passes
            // both, keeping its own message.
            try {
                applyEdits(i, raw, context);
            } catch (const Json::exception& e) {
                fail(i, e.what());
            } catch (const std::logic_error& e) {  // index text of a pointer into a list
                fail(i, e.what());
            }
            // A step without any edit repeats the context of the step before it.
            step.data = context;
        }
        scenario.m_steps.push_back(std::move(step));
    }
    return scenario;
}

Scenario Scenario::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ScenarioError("cannot read " + path.toStdString());
    }
    // Checked before readAll so that an oversized file is not pulled into memory; exactly 8 MiB is
    // still accepted.
    if (file.size() > kMaxFileBytes) throw ScenarioError(path.toStdString() + " is too large");
    const QByteArray text = file.readAll();
    // The last argument turns exceptions off: bad text, or an empty file, yields a discarded value
    // instead.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) throw ScenarioError(path.toStdString() + " is not valid JSON");
    return fromJson(json);
}

Json Scenario::prepareContext(const Json& context, const QString& imagesBaseUrl,
                              const QString& posTerminalId) {
    Json prepared = context;
    replacePlaceholders(prepared, imagesBaseUrl.toStdString());
    if (!prepared.contains("terminalId")) {
        // Keeps "terminalId" first, where the POS puts it.
        Json withId = Json::object();
        withId["terminalId"] = posTerminalId.toStdString();
        // Cannot overwrite the new id, since this branch runs only when the context has no
        // "terminalId".
        for (auto& [key, value] : prepared.items()) withId[key] = value;
        prepared = std::move(withId);
    }
    return prepared;
}

}  // namespace vitrel::tools::possim
