#pragma once
// Design units: screens are laid out for a 1024 x 768 (4:3) or a 768 x 768 (square) canvas.
// The service picks the canvas whose aspect ratio is closer to the window's and derives the
// horizontal, vertical and font factors that turn design sizes into logical pixels. The
// application root calls init() on every build, so a resized window gets new factors, and
// every listener is told afterwards.

#include <QSizeF>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vitrel::app::services {

class ServiceDisplayScale {
public:
    /// What init() needs to know about the window: its logical size and device pixel ratio.
    struct Window {
        double width = 0;
        double height = 0;
        double pixelRatio = 1;
    };
    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    /// The design canvases, in order of preference at a tie.
    static constexpr QSizeF wideReference{1024, 768};
    static constexpr QSizeF squareReference{768, 768};

    /// Recomputes the factors and then calls the listeners. Without a window (the root is not
    /// mounted), or with a size or ratio that is not a positive finite number, logs an error
    /// and keeps the factors.
    void init(std::optional<Window> window);

    double scaleW(double value) const { return value * m_horizontal; }
    double scaleH(double value) const { return value * m_vertical; }
    double scaleF(double value) const { return value * m_font; }

    double horizontalFactor() const { return m_horizontal; }
    double verticalFactor() const { return m_vertical; }
    double fontFactor() const { return m_font; }
    /// The chosen canvas in physical pixels (1024 x 768 before the first init).
    QSizeF defaultSize() const { return m_defaultSize; }
    /// True when the 4:3 canvas is in use.
    bool isWideScreen() const { return m_defaultSize.width() != m_defaultSize.height(); }

    /// The canvas for a window of `physical` size: 4:3 unless the aspect ratio is strictly
    /// closer to 1 than to 4/3; then scaled by the pixel ratio.
    static QSizeF chooseReference(QSizeF physical, double pixelRatio);

    /// Adds a handler called after each init(); the id removes it again.
    ListenerId addListener(Listener listener);
    /// Removes a handler; safe from inside a handler (a removed handler is not called again,
    /// not even later in the same round). Unknown ids are ignored.
    void removeListener(ListenerId id);

private:
    static QSizeF closerReference(QSizeF physical);
    void notifyListeners();

    QSizeF m_defaultSize = wideReference;
    double m_horizontal = 1;
    double m_vertical = 1;
    double m_font = 1;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextId = 1;
};

}  // namespace vitrel::app::services
