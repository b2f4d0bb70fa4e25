/*
 * Draws pictures from JSON entries and stores them as PNG files. generate() compares each entry
 * with the manifest of the previous run and calls draw() for those that are new or changed. draw()
 * has readPicture() turn the entry into a checked Picture, then hands it to the routine for its
 * kind. Bad entries throw; generate() catches this per entry and goes on with the rest, while a
 * direct caller of draw() gets the exception. The routines measure in fractions of the picture's
 * size, so they scale with it.
 */
#include "pos-sim/ImageGenerator.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cmath>
#include <stdexcept>

#include "pos-sim/ImageFolder.h"

namespace vitrel::tools::possim {

using support::format::Json;

namespace {

// Raised whenever the drawing changes, so that pictures drawn before are drawn again.
constexpr int kDrawingVersion = 2;

// An entry after checking: readPicture() guarantees one of five kinds, sides from 16 to 2048 and
// valid colours, and the drawing routines rely on that without testing again.
struct Picture {
    QString kind;
    QString title;
    QString subtitle;
    QColor main;
    QColor accent;
    QSize size;
    quint32 seed = 0;
};

// A missing key gives an empty string, while a present key of another type, null included, throws.
QString textField(const Json& entry, const char* key) {
    if (!entry.contains(key)) return {};
    if (!entry.at(key).is_string()) throw std::invalid_argument(std::string(key) + " must be text");
    return QString::fromStdString(entry.at(key).get<std::string>());
}

Picture readPicture(const Json& entry) {
    if (!entry.is_object()) throw std::invalid_argument("an image entry is an object");
    Picture pic;
    pic.kind = textField(entry, "kind");
    pic.title = textField(entry, "title");
    pic.subtitle = textField(entry, "subtitle");
    QSize size;
    if (pic.kind == u"banner")
        size = {1024, 768};
    else if (pic.kind == u"dish")
        size = {480, 360};
    else if (pic.kind == u"promo")
        size = {600, 800};  // taller than the promotions page: it covers it on every canvas
    else if (pic.kind == u"logo" || pic.kind == u"avatar")
        size = {256, 256};
    else
        throw std::invalid_argument("unknown kind \"" + pic.kind.toStdString() + "\"");
    // Either side can be overridden alone: a dish with "width": 640 becomes 640 x 360.
    for (const char* key : {"width", "height"}) {
        if (!entry.contains(key)) continue;
        const Json& value = entry.at(key);
        // The type is tested before get<int>(), so text or 640.0 ends in the message below and not
        // in the JSON library's own exception.
        if (!value.is_number_integer() || value.get<int>() < 16 || value.get<int>() > 2048) {
            throw std::invalid_argument(std::string(key) + " must be an integer from 16 to 2048");
        }
        (std::string(key) == "width" ? size.rwidth() : size.rheight()) = value.get<int>();
    }
    pic.size = size;
    pic.main = QColor(0x8e, 0x1b, 0x1b);
    pic.accent = QColor(0xf4, 0xc0, 0x6a);
    if (entry.contains("colors")) {
        const Json& colors = entry.at("colors");
        if (!colors.is_array() || colors.size() != 2 || !colors[0].is_string() ||
            !colors[1].is_string()) {
            throw std::invalid_argument("colors must be a list of two colours");
        }
        pic.main = QColor(QString::fromStdString(colors[0].get<std::string>()));
        pic.accent = QColor(QString::fromStdString(colors[1].get<std::string>()));
        // QColor does not throw on text it cannot read but becomes invalid, hence the test
        // afterwards.
        if (!pic.main.isValid() || !pic.accent.isValid()) {
            throw std::invalid_argument("colors must be \"#rrggbb\" values");
        }
    }
    // Derived from the entry alone, so drawing it again scatters the garnish the same way. The
    // factor 31 tells swapped sides apart: 600 x 800 gives 19400, 800 x 600 gives 25400. Colours
    // and subtitle do not move the garnish.
    pic.seed = qHash(pic.title + pic.kind) ^ quint32(size.width() * 31 + size.height());
    return pic;
}

// Qt needs a QGuiApplication for fonts. Under a plain QCoreApplication, or with no application
// object, pictures are drawn without their text.
bool canDrawText() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

QFont font(qreal pixelSize, QFont::Weight weight) {
    QFont f(QStringLiteral("Roboto"));
    // Qt wants a pixel size above 0. On a banner 16 pixels high the subtitle comes to 0.576, which
    // truncates to 0 and is raised to 1.
    f.setPixelSize(std::max(1, int(pixelSize)));
    f.setWeight(weight);
    return f;
}

// Leaves its font and pen set on the painter, so shapes drawn afterwards must set their own pen.
void drawText(QPainter& p, const QRectF& box, const QString& text, qreal pixelSize,
              QFont::Weight weight, const QColor& color, int flags) {
    if (text.isEmpty() || !canDrawText()) return;
    p.setFont(font(pixelSize, weight));
    p.setPen(color);
    p.drawText(box, flags | Qt::TextWordWrap, text);
}

// A plate seen from above with a serving on it and a few bits of garnish.
void drawPlate(QPainter& p, QPointF centre, qreal radius, const Picture& pic) {
    // The sequence of random calls fixes the layout: adding, dropping or reordering one changes
    // the pictures, which calls for a new kDrawingVersion.
    QRandomGenerator random(pic.seed);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // The shadow goes first, shifted right and down, so the plate covers all but its rim.
    p.drawEllipse(centre + QPointF(radius * 0.06, radius * 0.08), radius, radius);
    QRadialGradient plate(centre, radius);
    plate.setColorAt(0.0, QColor(255, 255, 255));
    plate.setColorAt(0.82, QColor(246, 243, 238));
    plate.setColorAt(1.0, QColor(214, 208, 198));
    p.setBrush(plate);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 192, 180), radius * 0.015));
    p.drawEllipse(centre, radius * 0.74, radius * 0.74);

    const qreal food = radius * 0.62;
    // The gradient's centre sits up and to the left, which makes the serving look lit from there.
    QRadialGradient serving(centre - QPointF(food * 0.3, food * 0.3), food * 1.4);
    serving.setColorAt(0.0, pic.main.lighter(135));
    serving.setColorAt(1.0, pic.main.darker(125));
    p.setPen(Qt::NoPen);
    p.setBrush(serving);
    p.drawEllipse(centre, food, food);
    for (int i = 0; i < 14; ++i) {
        const qreal angle = random.bounded(360.0) * M_PI / 180.0;
        // The square root spreads the bits evenly over the area. Without it they would crowd the
        // middle: a random 0.25 gives half the distance, and the circle of that radius holds a
        // quarter of the area.
        const qreal distance = std::sqrt(random.bounded(1.0)) * food * 0.8;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * distance;
        // At most 0.13 of the serving's radius; with centres no farther out than 0.8, the garnish
        // ends at 0.93 and stays on the serving.
        const qreal size = food * (0.05 + random.bounded(0.08));
        // Indices 0, 3, 6, 9 and 12 are green, the other nine take the accent colour.
        p.setBrush(i % 3 == 0 ? QColor(86, 140, 60) : pic.accent);
        p.drawEllipse(at, size, size * 0.8);
    }
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(centre + QPointF(-food * 0.15, -food * 0.2), food * 0.28, food * 0.2);
}

void drawBanner(QPainter& p, const Picture& pic) {
    const qreal w = pic.size.width(), h = pic.size.height();
    QLinearGradient background(0, 0, w, h);
    background.setColorAt(0.0, pic.main.darker(160));
    background.setColorAt(1.0, pic.main);
    p.fillRect(QRectF(0, 0, w, h), background);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 18));
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 16; ++col) {
            // Every second dot is left out, alternating by row, which gives a chequered pattern.
            if ((row + col) % 2)
                p.drawEllipse(QPointF(col * w / 15, row * h / 11), h * 0.008, h * 0.008);
        }
    }
    // The smaller limit wins, so the plate stays inside the picture: it reaches at most 0.98 of
    // the width and 0.84 of the height. At 1024 x 768 the radius is 276.48, set by the height.
    drawPlate(p, QPointF(w * 0.7, h * 0.48), std::min(w * 0.28, h * 0.36), pic);
    // drawPlate() leaves its own brush behind but no pen, so just the brush is set again.
    p.setBrush(pic.accent);
    p.drawRect(QRectF(w * 0.06, h * 0.5, w * 0.08, h * 0.012));
    drawText(p, QRectF(w * 0.06, h * 0.53, w * 0.42, h * 0.28), pic.title, h * 0.07, QFont::Bold,
             Qt::white, Qt::AlignLeft | Qt::AlignTop);
    drawText(p, QRectF(w * 0.06, h * 0.81, w * 0.42, h * 0.14), pic.subtitle, h * 0.036,
             QFont::Medium, pic.accent, Qt::AlignLeft | Qt::AlignTop);
}

void drawDish(QPainter& p, const Picture& pic) {
    const qreal w = pic.size.width(), h = pic.size.height();
    // The table takes the dish's accent colour, so each dish's picture ends in its own colour at
    // the bottom corners (the display may colour the dish's card with it).
    QLinearGradient table(0, 0, 0, h);
    table.setColorAt(0.0, pic.accent.lighter(115));
    table.setColorAt(0.8, pic.accent);
    table.setColorAt(1.0, pic.accent);
    p.fillRect(QRectF(0, 0, w, h), table);
    p.setPen(QPen(QColor(0, 0, 0, 14), std::max(1.0, h * 0.01)));
    // Each line climbs from the bottom edge to the top while moving right by h. Starting at -h is
    // what covers the left side; from 0 the upper left corner would stay bare.
    for (qreal x = -h; x < w; x += h * 0.08) p.drawLine(QPointF(x, h), QPointF(x + h, 0));
    drawPlate(p, QPointF(w / 2, h / 2), std::min(w, h) * 0.42, pic);
}

// The display lays the promotion's labels and name over the top of the picture and crops its top
// on wide pages: the upper part stays a quiet ground in the main colour, the picture's own big
// text and its line stand in the lowest third.
void drawPromo(QPainter& p, const Picture& pic) {
    const qreal w = pic.size.width(), h = pic.size.height();
    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0.0, pic.main.darker(130));
    background.setColorAt(0.5, pic.main);
    background.setColorAt(1.0, pic.main.lighter(140));
    p.fillRect(QRectF(0, 0, w, h), background);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(w * 0.95, h * 0.55), w * 0.35, w * 0.35);
    p.drawEllipse(QPointF(w * 0.02, h * 0.98), w * 0.25, w * 0.25);
    p.setBrush(pic.accent);
    p.drawEllipse(QPointF(w * 0.84, h * 0.86), w * 0.1, w * 0.1);
    // Bounded by both sides: at 600 x 800 the candidates are 132 and 128, so 128 is used, which
    // fits the title box of 136.
    const qreal big = std::min(w * 0.22, h * 0.16);
    drawText(p, QRectF(w * 0.07, h * 0.64, w * 0.86, h * 0.17), pic.title, big, QFont::Black,
             Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    // The box ends at 0.69 of the width, short of the accent disc that begins at 0.74.
    drawText(p, QRectF(w * 0.07, h * 0.82, w * 0.62, h * 0.14), pic.subtitle, big * 0.3,
             QFont::Medium, Qt::white, Qt::AlignLeft | Qt::AlignTop);
}

// First letters of the first and the last word: "Щи да каша" gives "ЩК".
QString initials(const QString& title) {
    // Skipping empty parts matters for doubled spaces: front() must not be called on an empty
    // word.
    const QStringList words = title.split(u' ', Qt::SkipEmptyParts);
    QString letters;
    if (!words.isEmpty()) letters += words.first().front().toUpper();
    // A single word gives one letter, and an empty title gives none, which drawText() skips.
    if (words.size() > 1) letters += words.last().front().toUpper();
    return letters;
}

// Paints no background, so the corners outside the disc stay transparent.
void drawLogo(QPainter& p, const Picture& pic) {
    const qreal w = pic.size.width(), h = pic.size.height(), r = std::min(w, h) / 2;
    const QPointF centre(w / 2, h / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(pic.main);
    p.drawEllipse(centre, r * 0.98, r * 0.98);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(pic.accent, r * 0.05));
    p.drawEllipse(centre, r * 0.82, r * 0.82);
    p.setPen(QPen(pic.accent, r * 0.02, Qt::DotLine));
    p.drawEllipse(centre, r * 0.7, r * 0.7);
    drawText(p, QRectF(0, 0, w, h), initials(pic.title), r * 0.62, QFont::Bold, Qt::white,
             Qt::AlignCenter);
}

void drawAvatar(QPainter& p, const Picture& pic) {
    const qreal w = pic.size.width(), h = pic.size.height(), r = std::min(w, h) / 2;
    const QPointF centre(w / 2, h / 2);
    QPainterPath circle;
    circle.addEllipse(centre, r, r);
    // The clip cuts everything below to the circle; the lower ellipse is centred under the bottom
    // edge and would otherwise spill into the corners.
    p.setClipPath(circle);
    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0.0, pic.main.lighter(130));
    background.setColorAt(1.0, pic.main);
    p.fillRect(QRectF(0, 0, w, h), background);
    p.setPen(Qt::NoPen);
    p.setBrush(pic.accent);
    p.drawEllipse(QPointF(w / 2, h * 0.42), r * 0.36, r * 0.4);
    p.drawEllipse(QPointF(w / 2, h * 1.02), r * 0.75, r * 0.5);
}

}  // namespace

QImage ImageGenerator::draw(const Json& entry) {
    const Picture pic = readPicture(entry);
    QImage image(pic.size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and logos and avatars do not paint their corners.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The last branch takes whatever is left, which is "avatar" because readPicture() refuses
    // unknown kinds. A kind added there needs a branch here too, or it is drawn as an avatar.
    if (pic.kind == u"banner")
        drawBanner(painter, pic);
    else if (pic.kind == u"dish")
        drawDish(painter, pic);
    else if (pic.kind == u"promo")
        drawPromo(painter, pic);
    else if (pic.kind == u"logo")
        drawLogo(painter, pic);
    else
        drawAvatar(painter, pic);
    // Ends painting before the image is handed out, so that no active painter still refers to it.
    painter.end();
    return image;
}

// Returns one text per problem, and an empty list when the entries were all drawn or up to date. A
// bad list or folder ends the run at once.
QStringList ImageGenerator::generate(const Json& entries, const QString& folder) {
    QStringList problems;
    if (!entries.is_array()) return {QStringLiteral("the image list is not a list")};
    const QDir dir(folder);
    if (!QDir().mkpath(folder)) return {QStringLiteral("cannot create %1").arg(folder)};

    // What was drawn before, so a restart redraws only changed pictures. The name starts with a
    // dot, which the image server never gives out.
    const QString manifestPath = dir.filePath(QStringLiteral(".drawn.json"));
    // Stays empty when the manifest is missing, unreadable or of another drawing version, and then
    // every valid entry is drawn again.
    Json drawn = Json::object();
    {
        QFile manifest(manifestPath);
        if (manifest.open(QIODevice::ReadOnly)) {
            // A manifest above 1 MiB is cut off here, no longer parses and counts as missing.
            const QByteArray text = manifest.read(qint64{1024} * 1024);
            const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
            if (json.is_object() && json.value("version", 0) == kDrawingVersion &&
                json.contains("files") && json.at("files").is_object()) {
                drawn = json.at("files");
            }
        }
    }
    // Built afresh, so entries gone from the list drop out of the manifest, though their PNG files
    // stay. Failed entries are left out as well and are tried again next time.
    Json kept = Json::object();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Json& entry = entries[i];
        const QString where = QStringLiteral("image %1").arg(i + 1);
        try {
            const QString file = textField(entry, "file");
            // Uses the image server's own rule, so a picture is not written under a name that
            // could not be fetched. The ending is case-sensitive: "a.PNG" is refused.
            if (!ImageFolder::isServableName(file) || !file.endsWith(u".png")) {
                throw std::invalid_argument("file must be a plain name ending in .png");
            }
            const std::string key = file.toStdString();
            // The whole entry as text, so a change in any field, even one the drawing ignores,
            // leads to a redraw.
            const std::string recipe = support::format::dumpJson(entry);
            // The file must still exist too, which brings back a picture deleted by hand.
            if (drawn.contains(key) && drawn.at(key) == recipe &&
                QFile::exists(dir.filePath(file))) {
                kept[key] = recipe;
                continue;
            }
            const QImage image = draw(entry);
            // QSaveFile writes to a temporary file and replaces the target on commit(), so a
            // failed write leaves the previous picture whole.
            QSaveFile out(dir.filePath(file));
            if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit()) {
                problems << QStringLiteral("%1: cannot write %2").arg(where, file);
                continue;
            }
            kept[key] = recipe;
        } catch (const std::exception& e) {
            problems << QStringLiteral("%1: %2").arg(where, QString::fromUtf8(e.what()));
        }
    }
    // Written after the loop, so the recipes it lists belong to pictures already on disk.
    QSaveFile manifest(manifestPath);
    if (manifest.open(QIODevice::WriteOnly)) {
        manifest.write(QByteArray::fromStdString(
            support::format::dumpJson(Json{{"version", kDrawingVersion}, {"files", kept}})));
        manifest.commit();
    }
    return problems;
}

}  // namespace vitrel::tools::possim
