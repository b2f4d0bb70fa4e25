#pragma once
// What the greeting cards show, decided from the app context: the anonymous card (greeting,
// invitation with its digit runs marked, loyalty code) and the client card (greeting word,
// name, points, message), and which picture stands in for a client without a photo.

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

namespace vitrel::app::models {
class AppContext;
class Order;
}  // namespace vitrel::app::models

namespace vitrel::ui::greeting {

/// A piece of a text: a maximal run of decimal digits or the text between two such runs.
struct TextRun {
    QString text;
    bool digits = false;
    bool operator==(const TextRun&) const = default;
};

/// The text cut into alternating runs; no empty run is produced.
std::vector<TextRun> digitRuns(const QString& text);
/// The runs as styled text: digit runs in one colour, the rest in the other (escaped, line
/// breaks kept).
QString styledRuns(const std::vector<TextRun>& runs, const QString& digitColor,
                   const QString& textColor);

struct AnonymCard {
    bool visible = false;
    QString greeting;
    QString invitation;
    std::vector<TextRun> invitationRuns;
    QString qrData;

    bool operator==(const AnonymCard&) const = default;

    /// Nothing without a context or when greeting and invitation are both empty; the texts
    /// upper-cased when the design asks for capitals.
    static AnonymCard of(const app::models::AppContext* context);
};

struct ClientCard {
    bool visible = false;
    /// 208 v high (a message or the recommendations heading) rather than 100 v.
    bool tall = false;
    QString greetingWord;
    QString name;
    bool showPoints = false;
    QString pointsLabel;
    QString pointsText;
    /// The greeting message or the recommendations heading; empty: no message part.
    QString message;
    QString imageUrl;

    bool operator==(const ClientCard&) const = default;

    /// Nothing when the order (or its client) is missing.
    static ClientCard of(const app::models::Order* order);
};

/// The picture that stands in for a client without a photo.
struct ProfilePlaceholder {
    /// The asset path ("assets/images/…") or the network address; empty for the built-in one.
    QString path;
    bool network = false;
    /// Where to load it from (the bundle file or the network address).
    QUrl source;
    bool isSvg = true;
    /// The built-in picture, tinted basic_1 on general; otherwise untinted on basic_1.
    bool builtIn = true;

    bool operator==(const ProfilePlaceholder&) const = default;

    /// From the design's three avatar placeholder values; `debugUrl` is the configuration
    /// backend's address when the debug source is on. Local pictures are named
    /// "assets/images/<last segment>" and looked up in the brand bundle.
    static ProfilePlaceholder choose(const std::optional<std::string>& female,
                                     const std::optional<std::string>& male,
                                     const std::optional<std::string>& neutral,
                                     const std::optional<std::string>& debugUrl);
    /// The same for the current design and build configuration.
    static ProfilePlaceholder current();
};

}  // namespace vitrel::ui::greeting
