#pragma once
// Network access of the QML engine: it loads only the addresses our view-models allowed
// (EngineAddresses) and refuses every other request, whatever element or text asked for it.
// What it does load goes through the shared on-disk picture cache of the dish pictures. The
// context's pictures come through the picture provider instead (Pictures.source); what is left
// for the engine are brand pictures it loads by address itself, such as a profile placeholder
// from the debug configuration's host, which may be SVG drawn at the item's size.

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace vitrel::ui::shell {

class ImageCacheNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    /// Managers created by this factory cache in that folder (none when it is empty).
    explicit ImageCacheNetworkFactory(QString cacheFolder = {});

    /// Called by the engine on whichever thread needs a manager (the picture loader has its
    /// own); the manager and its cache belong to that thread.
    QNetworkAccessManager* create(QObject* parent) override;

    const QString& cacheFolder() const { return m_cacheFolder; }

private:
    const QString m_cacheFolder;
};

}  // namespace vitrel::ui::shell
