#include "support/logging/MultiOutput.h"

namespace vitrel::support::logging {

MultiOutput::MultiOutput(std::vector<std::shared_ptr<LogOutput>> outputs)
    : m_outputs(std::move(outputs)) {}

void MultiOutput::output(const OutputEvent& event) {
    for (const auto& out : m_outputs) {
        if (!out) continue;
        // One failing output must not keep the event from the others.
        try {
            out->output(event);
        } catch (...) {
        }
    }
}

}  // namespace vitrel::support::logging
