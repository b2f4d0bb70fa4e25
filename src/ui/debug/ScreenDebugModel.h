#pragma once
// The hidden debug screen's view-model: preset and theme overrides, the design's own
// configuration switch, loading a build configuration from a URL (and going back to the
// built-in one), the mock-up overlay's link and switch, request slow-down, the log file switch,
// the pairing reset and the way to the logs viewer. It reads the services at every change, so
// its lines always show the current state.
//
// The debug secret is kept protected at rest, like the other secrets, and never logged.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "support/events/ToolsEventBus.h"

namespace vitrel::ui::debug {

class ScreenDebugModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// "Current preset: " and the design's preset.
    Q_PROPERTY(QString currentPresetText READ currentPresetText NOTIFY stateChanged)
    /// "Current theme: " and the design's colour theme, or "null".
    Q_PROPERTY(QString currentThemeText READ currentThemeText NOTIFY stateChanged)
    /// The highlighted preset chip: the override, "Default" without one.
    Q_PROPERTY(QString presetChoice READ presetChoice NOTIFY stateChanged)
    /// The highlighted theme chip.
    Q_PROPERTY(QString themeChoice READ themeChoice NOTIFY stateChanged)
    /// The design uses its built-in default configuration; hides the URL fields when on.
    Q_PROPERTY(bool useDefaultConfig READ useDefaultConfig NOTIFY stateChanged)
    /// "Использовать встроенный конфиг" is offered (the debug source is in use).
    Q_PROPERTY(bool builtInConfigVisible READ builtInConfigVisible NOTIFY stateChanged)
    /// The fields as filled when the screen opened (or emptied by the built-in config).
    Q_PROPERTY(QString url READ url NOTIFY fieldsChanged)
    Q_PROPERTY(QString secret READ secret NOTIFY fieldsChanged)
    Q_PROPERTY(QString slowRequestsUrl READ slowRequestsUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString slowRequestsMs READ slowRequestsMs NOTIFY fieldsChanged)
    Q_PROPERTY(QString figmaUrl READ figmaUrl NOTIFY fieldsChanged)
    Q_PROPERTY(bool slowRequests READ slowRequests NOTIFY stateChanged)
    Q_PROPERTY(bool savedLogsInFile READ savedLogsInFile NOTIFY stateChanged)
    Q_PROPERTY(bool figmaEnabled READ figmaEnabled NOTIFY stateChanged)
    /// A configuration is being loaded.
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)

public:
    static constexpr const char* kDefaultChoice = "Default";

    explicit ScreenDebugModel(QObject* parent = nullptr);
    ~ScreenDebugModel() override;

    /// "Default" clears the override.
    Q_INVOKABLE void choosePreset(const QString& preset);
    Q_INVOKABLE void chooseTheme(const QString& theme);
    /// Stores the switch, rebuilds the design and announces it.
    Q_INVOKABLE void setUseDefaultConfig(bool on);
    /// "Загрузить конфиг".
    Q_INVOKABLE void loadConfig(const QString& url, const QString& secret);
    /// "Использовать встроенный конфиг": built-in source, stored source removed, configuration
    /// reloaded from the asset; then the screen asks to be closed (closeRequested).
    Q_INVOKABLE void useBuiltInConfig();
    Q_INVOKABLE void setSlowRequests(bool on);
    Q_INVOKABLE void setSlowRequestsUrl(const QString& text);
    Q_INVOKABLE void setSlowRequestsMs(const QString& text);
    Q_INVOKABLE void switchSavedLogsInFile();
    /// "Сбросить": the pairing and the session are dropped.
    Q_INVOKABLE void resetApp();
    /// The logs viewer with the chips "Request", "ToolsStorage" and an empty one.
    Q_INVOKABLE void openLogs();
    Q_INVOKABLE void setFigmaUrl(const QString& link);
    Q_INVOKABLE void setFigmaEnabled(bool on);

    /// The run of "Загрузить конфиг"; never throws.
    QCoro::Task<> load(QString url, QString secret);

    QString currentPresetText() const;
    QString currentThemeText() const;
    QString presetChoice() const;
    QString themeChoice() const;
    bool useDefaultConfig() const;
    bool builtInConfigVisible() const;
    QString url() const { return m_url; }
    QString secret() const { return m_secret; }
    QString slowRequestsUrl() const { return m_slowUrl; }
    QString slowRequestsMs() const { return m_slowMs; }
    QString figmaUrl() const { return m_figmaUrl; }
    bool slowRequests() const;
    bool savedLogsInFile() const;
    bool figmaEnabled() const;
    bool busy() const { return m_busy; }

    static QStringList presetChips();
    static QStringList themeChips();

Q_SIGNALS:
    void stateChanged();
    void fieldsChanged();
    /// The screen should close itself (after the built-in configuration was taken).
    void closeRequested();

private:
    void redesign();

    QString m_url;
    QString m_secret;
    QString m_slowUrl;
    QString m_slowMs;
    QString m_figmaUrl;
    bool m_assetRead = false;
    bool m_busy = false;
    support::events::EventSubscription m_designSubscription;
    support::events::EventSubscription m_figmaSubscription;
};

}  // namespace vitrel::ui::debug
