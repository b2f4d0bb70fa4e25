#pragma once
// A QR code or linear barcode drawn in opaque black, fitted into a square of `size`. The code is
// made when the item is first shown and made again at once whenever its data or type changes,
// so a card that stays on screen between two orders never shows the previous order's code.
// Modules are drawn on whole device pixels, so the code stays crisp at any scale.

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>
#include <QString>
#include <memory>

namespace vitrel::ui::greeting {

struct BarcodeModules;

class WidgetBarcode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    /// The content to encode.
    Q_PROPERTY(QString barcodeData READ barcodeData WRITE setBarcodeData NOTIFY barcodeDataChanged)
    /// The symbology name ("qr", "ean13", …).
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    /// The side of the square the code is fitted into.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    /// After generation: the symbology used ("qr" also after a fallback), modules across, the
    /// device pixels per module, and whether nothing could be encoded.
    Q_PROPERTY(QString symbology READ symbology NOTIFY generated)
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY generated)
    Q_PROPERTY(int modulePixels READ modulePixels NOTIFY generated)
    Q_PROPERTY(bool failed READ failed NOTIFY generated)
    Q_PROPERTY(bool isGenerated READ isGenerated NOTIFY generated)

public:
    explicit WidgetBarcode(QQuickItem* parent = nullptr);
    ~WidgetBarcode() override;

    QString barcodeData() const { return m_data; }
    void setBarcodeData(const QString& data);
    QString type() const { return m_type; }
    void setType(const QString& type);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QString symbology() const;
    int moduleCount() const;
    int modulePixels() const;
    bool failed() const;
    bool isGenerated() const { return m_modules != nullptr; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void barcodeDataChanged();
    void typeChanged();
    void sizeChanged();
    void generated();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void generateOnce();
    /// Drops the code of the old data or type and makes the new one (when shown).
    void regenerate();

    QString m_data;
    QString m_type = QStringLiteral("qr");
    qreal m_size = 0;
    std::unique_ptr<BarcodeModules> m_modules;
};

}  // namespace vitrel::ui::greeting
