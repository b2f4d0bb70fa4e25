#pragma once
// A scripted stretch of a POS terminal's day: a sequence of steps, each either a context that the
// POS sends (built from the previous one with a few edit operations) or a terminal configuration
// update, with the time to wait before the next step.
//
// File format (JSON object):
//   "name"          text
//   "loop"          boolean, default true: start again after the last step
//   "terminal_info" object, optional: the pairing payload's terminal info
//   "images"        list of pictures to draw at start (see ImageGenerator)
//   "steps"         list of steps; each step has "title" (text), "delay_ms" (integer, default
//                   3000) and either
//                     "config": terminal configuration data of an "update_config" message, or
//                     any of these edits of the context, applied in this order to the previous
//                     step's context (an empty object before the first):
//                     "context": a whole new context,
//                     "patch":   a JSON merge patch,
//                     "set":     {"<JSON pointer>": value, ...},
//                     "append":  {"<JSON pointer to a list>": [values to add], ...},
//                     "remove":  ["<JSON pointer>", ...].
// Every "{images}" inside a text of a context is replaced, when the context is sent, by the base
// URL of the image server.

#include <QString>
#include <stdexcept>
#include <vector>

#include "support/format/Json.h"

namespace vitrel::tools::possim {

class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScenarioStep {
    enum class Kind { Context, Config };
    Kind kind = Kind::Context;
    QString title;
    int delayMs = 3000;
    /// The whole context after this step's edits, or the configuration data.
    support::format::Json data;
};

class Scenario {
public:
    static constexpr int kMaxDelayMs = 3600 * 1000;

    /// Throws ScenarioError naming the step and the fault.
    static Scenario fromJson(const support::format::Json& json);
    static Scenario load(const QString& path);

    const QString& name() const { return m_name; }
    bool loop() const { return m_loop; }
    const std::vector<ScenarioStep>& steps() const { return m_steps; }
    /// Object or null.
    const support::format::Json& terminalInfo() const { return m_terminalInfo; }
    /// The "images" list as given (an array).
    const support::format::Json& images() const { return m_images; }

    /// The context of a step ready to send: placeholders replaced, "terminalId" set to the POS
    /// terminal id unless the step names one itself.
    static support::format::Json prepareContext(const support::format::Json& context,
                                                const QString& imagesBaseUrl,
                                                const QString& posTerminalId);

private:
    QString m_name;
    bool m_loop = true;
    support::format::Json m_terminalInfo;
    support::format::Json m_images = support::format::Json::array();
    std::vector<ScenarioStep> m_steps;
};

}  // namespace vitrel::tools::possim
