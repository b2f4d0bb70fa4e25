#pragma once

#include <memory>
#include <vector>

#include "support/logging/LogOutput.h"

namespace vitrel::support::logging {

/// Several outputs acting as one: every event goes to each of them, in list order.
class MultiOutput final : public LogOutput {
public:
    explicit MultiOutput(std::vector<std::shared_ptr<LogOutput>> outputs);

    void output(const OutputEvent& event) override;
    const std::vector<std::shared_ptr<LogOutput>>& outputs() const { return m_outputs; }

private:
    std::vector<std::shared_ptr<LogOutput>> m_outputs;
};

}  // namespace vitrel::support::logging
