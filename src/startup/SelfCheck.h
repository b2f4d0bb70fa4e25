#pragma once
// `vitrel-display --self-check`: the installation checked from the inside, for installers and
// staff. Offscreen, with a data folder of its own and no backend, it reads the brand files, the
// bundle's fonts and pictures, looks for the image formats and platform plugins the display
// needs, then mounts the application root and opens every screen, dialog and overlay of the UI
// module through the display's own ways in. One line per part on standard output; any QML
// warning fails the part it came with.

#include <QCoro/QCoroTask>
#include <memory>

namespace vitrel::app {

namespace config {
class Config;
}

class SelfCheck {
public:
    /// Runs the whole check and gives the exit status: 0 when every part loaded without a QML
    /// warning, 1 otherwise. `config` names the brand folder and the (temporary) data folder.
    static QCoro::Task<int> run(std::shared_ptr<config::Config> config);
};

}  // namespace vitrel::app
