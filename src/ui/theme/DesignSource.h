#pragma once
// The design service as QML sees it: colours and text styles by role per preset, the preset
// and theme, translated captions. It reads the registry's ServiceMirvelDesign at every call and
// announces each design update through `revision`; the QML singleton `Design` wraps the calls
// so that bindings using them refresh on every update.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

#include "support/events/ToolsEventBus.h"
#include "ui/theme/DesignTokens.h"

class QQmlEngine;
class QJSEngine;

namespace vitrel::app::services {
class ServiceDisplayScale;
}
namespace vitrel::app::branding {
class ServiceMirvelDesign;
struct TextStyle;
}  // namespace vitrel::app::branding

namespace vitrel::ui::theme {

class DesignSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Goes up by one at every design update.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    /// "basic", "classic" or "modern".
    Q_PROPERTY(QString preset READ preset NOTIFY presetChanged)
    /// The colour theme is dark.
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)
    /// Line thickness of the preset: 1, 1.5 or 2.
    Q_PROPERTY(qreal dividerSize READ dividerSize NOTIFY dividerSizeChanged)
    /// Captions are upper-cased ("caps" true or absent).
    Q_PROPERTY(bool caps READ caps NOTIFY capsChanged)
    /// The dimmed layer under dialogs and the progress overlay.
    Q_PROPERTY(QColor dimColor READ dimColor NOTIFY dimColorChanged)
    /// The colour roles of the active preset as typed properties.
    Q_PROPERTY(vitrel::ui::theme::ColorRoles* colors READ colors CONSTANT)
    /// The text-style roles of the active preset as typed values (font factor applied).
    Q_PROPERTY(vitrel::ui::theme::TextRoles* styles READ styles CONSTANT)

public:
    /// Subscribes to design updates on the registry's event bus.
    /// No default constructor: QML must take the registry's instance from create() (a
    /// default-constructible singleton would be made anew by every engine).
    explicit DesignSource(QObject* parent);
    ~DesignSource() override;

    /// The registry's instance, owned by C++.
    static DesignSource* create(QQmlEngine*, QJSEngine*);

    /// The colour of the role named per preset; transparent (and an error line) when the
    /// active preset has no such colour role.
    Q_INVOKABLE QColor color(const QString& basic, const QString& classic,
                             const QString& modern) const;
    /// The text style of the role named per preset as a font: family with the fallbacks, size
    /// times the font factor (14 when unset), letter spacing, "wght" as weight, "wdth" as
    /// stretch.
    Q_INVOKABLE QFont font(const QString& basic, const QString& classic,
                           const QString& modern) const;
    /// Line height of that text style as a multiple of the font size (1 when unset).
    Q_INVOKABLE qreal lineHeight(const QString& basic, const QString& classic,
                                 const QString& modern) const;
    /// A top-level colour of the design ("button_primary_text_color"); invalid when unset.
    Q_INVOKABLE QColor designColor(const QString& name) const;
    /// The design sets that top-level colour.
    Q_INVOKABLE bool hasDesignColor(const QString& key) const { return designColor(key).isValid(); }
    /// A top-level number of the design ("button_border_radius"); undefined when unset.
    Q_INVOKABLE QVariant designNumber(const QString& name) const;
    /// A top-level text of the design ("preloader_file"); empty when unset.
    Q_INVOKABLE QString designText(const QString& name) const;

    /// The translation of a key ("alertAccept"); the key itself when unknown.
    Q_INVOKABLE QString tr(const QString& name) const;
    /// The translation, upper-cased when the design asks for upper-case captions.
    Q_INVOKABLE QString trUpper(const QString& name) const;
    /// Any text, upper-cased when the design asks for upper-case captions.
    Q_INVOKABLE QString upper(const QString& text) const;

    int revision() const { return m_revision; }
    QString preset() const { return m_preset; }
    bool isDark() const { return m_isDark; }
    qreal dividerSize() const { return m_dividerSize; }
    bool caps() const { return m_caps; }
    QColor dimColor() const { return m_dimColor; }
    ColorRoles* colors() const { return m_colors; }
    TextRoles* styles() const { return m_styles; }

    /// The dimming colour of the current design: its "preloader_tone" when set, otherwise
    /// basic "plain_2" at 102/255, classic "superdark" at 204/255, modern "plain_1" at 102/255.
    static QColor dimColorOf(const app::branding::ServiceMirvelDesign& design);
    static QFont fontOf(const app::branding::TextStyle& style);

    /// Re-reads the design; what changed is announced. Called on every design update.
    void refresh();

Q_SIGNALS:
    /// A design update is about to be announced: nothing on screen has changed yet.
    void aboutToChange();
    void revisionChanged();
    void presetChanged();
    void isDarkChanged();
    void dividerSizeChanged();
    void capsChanged();
    void dimColorChanged();

private:
    std::shared_ptr<app::branding::ServiceMirvelDesign> design() const;

    support::events::EventSubscription m_subscription;
    std::weak_ptr<app::services::ServiceDisplayScale> m_scale;
    std::uint64_t m_scaleListener = 0;
    ColorRoles* m_colors;
    TextRoles* m_styles;
    int m_revision = 0;
    QString m_preset;
    bool m_isDark = false;
    qreal m_dividerSize = 1.0;
    bool m_caps = true;
    QColor m_dimColor;
};

}  // namespace vitrel::ui::theme
