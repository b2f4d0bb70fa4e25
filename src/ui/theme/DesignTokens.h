#pragma once
// Design tokens as typed QML values: the colour roles and the text-style roles of the active
// preset, one property each. QML reads them as `Design.colors.basic_3` and
// `Design.styles.small_2`; a misspelt role is an unknown property, which qmllint reports and
// the UI tests turn into a failure (they fail on every QML warning). Per-preset choices are
// written `Design.pick(basic, classic, modern)` over these values.
//
// A role the active preset does not have reads as transparent (colour) or as the 14-unit
// default style, without an error: a per-preset choice evaluates every branch.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <vector>

namespace vitrel::app::branding {
class ServiceMirvelDesign;
struct TextStyle;
}  // namespace vitrel::app::branding

namespace vitrel::ui::theme {

/// One text style as a value: font (family with fallbacks, weight, stretch, letter spacing,
/// pixel size), the unrounded size, line height, colour and caps. The size stays fractional in
/// `size`; the font's pixel size is its rounding.
class TextStyleValue {
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    /// The font to draw with.
    Q_PROPERTY(QFont font MEMBER font)
    /// Font size in pixels (font factor applied), not rounded.
    Q_PROPERTY(qreal size MEMBER size)
    /// Line height as a multiple of the size (1 when the style has none).
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight)
    /// Letter spacing in pixels.
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing)
    /// Font weight (1..1000).
    Q_PROPERTY(int weight MEMBER weight)
    /// Text colour; invalid until a colour is given with withColor.
    Q_PROPERTY(QColor color MEMBER color)
    /// A colour was given with withColor.
    Q_PROPERTY(bool hasColor READ hasColor)
    /// Captions in this style are upper-cased (the design's caps flag).
    Q_PROPERTY(bool caps MEMBER caps)

public:
    QFont font;
    qreal size = 14;
    qreal lineHeight = 1;
    qreal letterSpacing = 0;
    int weight = 400;
    QColor color;
    bool caps = true;

    bool hasColor() const { return color.isValid(); }
    /// The same style in another colour.
    Q_INVOKABLE vitrel::ui::theme::TextStyleValue withColor(const QColor& c) const;
    /// The same style in another weight.
    Q_INVOKABLE vitrel::ui::theme::TextStyleValue withWeight(int w) const;
    /// The same style on the variable-font width axis "wdth" (per cent of normal; Qt 6.4
    /// takes it as the font's stretch, which picks the nearest named width).
    Q_INVOKABLE vitrel::ui::theme::TextStyleValue withWidth(int width) const;
    /// The same style with the size multiplied (and the font resized).
    Q_INVOKABLE vitrel::ui::theme::TextStyleValue scaled(qreal factor) const;
    /// The same style with another line height.
    Q_INVOKABLE vitrel::ui::theme::TextStyleValue withLineHeight(qreal height) const;

    /// A style of the design with its size already scaled (textSwitch's result).
    static TextStyleValue from(const app::branding::TextStyle& style, bool caps);

    bool operator==(const TextStyleValue& other) const = default;
};

/// The colour roles of the active preset.
class ColorRoles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the design's colour roles come from Design.colors")
    Q_PROPERTY(QColor plain_1 READ plain_1 NOTIFY changed)
    Q_PROPERTY(QColor plain_2 READ plain_2 NOTIFY changed)
    Q_PROPERTY(QColor basic_1 READ basic_1 NOTIFY changed)
    Q_PROPERTY(QColor basic_2 READ basic_2 NOTIFY changed)
    Q_PROPERTY(QColor basic_3 READ basic_3 NOTIFY changed)
    Q_PROPERTY(QColor dark_1 READ dark_1 NOTIFY changed)
    Q_PROPERTY(QColor dark_2 READ dark_2 NOTIFY changed)
    Q_PROPERTY(QColor superdark READ superdark NOTIFY changed)
    Q_PROPERTY(QColor light READ light NOTIFY changed)
    Q_PROPERTY(QColor general READ general NOTIFY changed)
    Q_PROPERTY(QColor general_v2 READ general_v2 NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor secondary_v2 READ secondary_v2 NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor green READ green NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor hint READ hint NOTIFY changed)
    Q_PROPERTY(QColor process READ process NOTIFY changed)

public:
    explicit ColorRoles(QObject* parent = nullptr);

    /// The names of every colour role, in property order.
    static const std::vector<QString>& names();
    /// Re-reads the roles; `changed` when any differs.
    void refresh(const app::branding::ServiceMirvelDesign& design);
    /// A role by name; transparent when unknown or absent in the preset.
    QColor role(const QString& name) const;

    /// The colour rule for text on a known background, used wherever a role chosen per preset
    /// may coincide with what lies under it (a brand's palette, a dark theme): `text` itself
    /// when its contrast ratio against `background` (WCAG relative luminance, alpha ignored) is
    /// at least kMinContrast, otherwise whichever of the preset's two ink roles, basic_1 and
    /// basic_3 (light and dark in every preset and theme), contrasts more with `background`.
    /// QML: Design.readableOn(color, background).
    Q_INVOKABLE QColor readableOn(const QColor& text, const QColor& background) const;
    static QColor readableOn(const QColor& text, const QColor& background, const QColor& inkA,
                             const QColor& inkB);
    /// The contrast ratio of two colours, 1 (same luminance) to 21 (black on white).
    static qreal contrastRatio(const QColor& a, const QColor& b);
    static constexpr qreal kMinContrast = 3.0;
    /// The first candidate readable on `background` (same rule as readableOn), else black or
    /// white, whichever contrasts more: for a card whose several text roles may all fail.
    static QColor firstReadable(const QColor& background, const QList<QColor>& candidates);
    /// QML: Design.readableAmong(background, [roles…]).
    Q_INVOKABLE QColor readableAmong(const QColor& background,
                                     const QVariantList& candidates) const;
    /// True when black is hard to see on `background` (a drawn code then needs a light ground).
    Q_INVOKABLE bool isDark(const QColor& background) const;

    QColor plain_1() const { return m_values[0]; }
    QColor plain_2() const { return m_values[1]; }
    QColor basic_1() const { return m_values[2]; }
    QColor basic_2() const { return m_values[3]; }
    QColor basic_3() const { return m_values[4]; }
    QColor dark_1() const { return m_values[5]; }
    QColor dark_2() const { return m_values[6]; }
    QColor superdark() const { return m_values[7]; }
    QColor light() const { return m_values[8]; }
    QColor general() const { return m_values[9]; }
    QColor general_v2() const { return m_values[10]; }
    QColor secondary() const { return m_values[11]; }
    QColor secondary_v2() const { return m_values[12]; }
    QColor tertiary() const { return m_values[13]; }
    QColor green() const { return m_values[14]; }
    QColor error() const { return m_values[15]; }
    QColor success() const { return m_values[16]; }
    QColor hint() const { return m_values[17]; }
    QColor process() const { return m_values[18]; }

Q_SIGNALS:
    void changed();

private:
    std::vector<QColor> m_values;
};

/// The text-style roles of the active preset, font factor applied.
// (The getters carry a suffix: "small" is a macro in the Windows headers.)
class TextRoles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the design's text styles come from Design.styles")
    Q_PROPERTY(vitrel::ui::theme::TextStyleValue small READ smallStyle NOTIFY changed)
    Q_PROPERTY(vitrel::ui::theme::TextStyleValue small_2 READ small_2Style NOTIFY changed)
    Q_PROPERTY(vitrel::ui::theme::TextStyleValue g_small_2 READ g_small_2Style NOTIFY changed)
    Q_PROPERTY(vitrel::ui::theme::TextStyleValue medium READ mediumStyle NOTIFY changed)
    Q_PROPERTY(vitrel::ui::theme::TextStyleValue name READ nameStyle NOTIFY changed)
    Q_PROPERTY(vitrel::ui::theme::TextStyleValue basic READ basicStyle NOTIFY changed)
    Q_PROPERTY(vitrel::ui::theme::TextStyleValue big READ bigStyle NOTIFY changed)
    Q_PROPERTY(vitrel::ui::theme::TextStyleValue title READ titleStyle NOTIFY changed)

public:
    explicit TextRoles(QObject* parent = nullptr);

    static const std::vector<QString>& names();
    /// Re-reads the roles (after a design update or a new font factor).
    void refresh(const app::branding::ServiceMirvelDesign& design);
    TextStyleValue role(const QString& name) const;

    TextStyleValue smallStyle() const { return m_values[0]; }
    TextStyleValue small_2Style() const { return m_values[1]; }
    TextStyleValue g_small_2Style() const { return m_values[2]; }
    TextStyleValue mediumStyle() const { return m_values[3]; }
    TextStyleValue nameStyle() const { return m_values[4]; }
    TextStyleValue basicStyle() const { return m_values[5]; }
    TextStyleValue bigStyle() const { return m_values[6]; }
    TextStyleValue titleStyle() const { return m_values[7]; }

Q_SIGNALS:
    void changed();

private:
    std::vector<TextStyleValue> m_values;
};

}  // namespace vitrel::ui::theme
