#include "app/services/scale/ServiceDisplayScale.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QLocale>
#include <QString>

#include "support/logging/Log.h"

namespace vitrel::app::services {

namespace logging = vitrel::support::logging;

namespace {
constexpr double kFourThirds = 1.3333333333333333;

std::string numberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Shortest text that reads back exactly, with ".0" on whole numbers.
    std::string text = QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

std::string sizeText(QSizeF size) {
    return "Size(" + numberText(size.width()) + ", " + numberText(size.height()) + ")";
}

bool usable(double value) {
    return std::isfinite(value) && value > 0;
}
}  // namespace

QSizeF ServiceDisplayScale::closerReference(QSizeF physical) {
    const double aspect = physical.width() / physical.height();
    const double d43 = std::abs(aspect - kFourThirds);
    const double d1 = std::abs(aspect - 1);
    const bool wide = d43 <= d1 || std::isnan(d43) || std::isnan(d1);
    return wide ? wideReference : squareReference;
}

QSizeF ServiceDisplayScale::chooseReference(QSizeF physical, double pixelRatio) {
    return closerReference(physical) * pixelRatio;
}

void ServiceDisplayScale::init(std::optional<Window> window) {
    if (!window) {
        logging::logE("Error init context is Null or not mounted");
        return;
    }
    const double w = window->width;
    const double h = window->height;
    const double r = window->pixelRatio;
    if (!usable(w) || !usable(h) || !usable(r)) {
        // A minimised or not yet laid out window would give zero or NaN factors.
        logging::logE("Error init window size w[" + numberText(w) + "] h[" + numberText(h) +
                      "] ratio[" + numberText(r) + "] is not usable");
        return;
    }
    const QSizeF physical(w * r, h * r);
    logging::logI("Display size h[" + numberText(physical.height()) + "] w[" +
                  numberText(physical.width()) + "]");

    const QSizeF reference = closerReference(physical);
    m_defaultSize = reference * r;
    logging::logI("Default size " + sizeText(m_defaultSize));

    // The ratio cancels out; dividing the logical size by the canvas itself keeps the factors
    // bit-identical for every pixel ratio.
    m_horizontal = w / reference.width();
    m_vertical = h / reference.height();
    m_font = (m_horizontal >= m_vertical || std::isnan(m_horizontal) || std::isnan(m_vertical))
                 ? m_vertical
                 : m_horizontal;
    logging::logI("ScaleFactor in app w[" + numberText(m_horizontal) + "] h[" +
                  numberText(m_vertical) + "] fs[" + numberText(m_font) + "]");

    notifyListeners();
}

ServiceDisplayScale::ListenerId ServiceDisplayScale::addListener(Listener listener) {
    const ListenerId id = m_nextId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void ServiceDisplayScale::removeListener(ListenerId id) {
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void ServiceDisplayScale::notifyListeners() {
    // Handlers may add or remove handlers (a screen going away removes its own): walk a
    // snapshot of the ids, skip those removed meanwhile, and call a copy so a handler that
    // removes itself is not destroyed while it runs. Handlers added now wait for the next init.
    std::vector<ListenerId> ids;
    ids.reserve(m_listeners.size());
    for (const auto& entry : m_listeners) ids.push_back(entry.first);
    for (const ListenerId id : ids) {
        auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                               [id](const auto& entry) { return entry.first == id; });
        if (it == m_listeners.end()) continue;
        const Listener listener = it->second;
        if (listener) listener();
    }
}

}  // namespace vitrel::app::services
