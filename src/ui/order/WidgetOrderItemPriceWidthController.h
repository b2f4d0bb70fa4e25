#pragma once
// Makes the order list's price column equally wide: after each update every price cell's width
// is reported once (measured from the fonts by OrderPriceColumn, whether or not the row is in
// view); when exactly the expected number of reports has arrived, the widest becomes every
// cell's minimum width. Until the first pass completes (and when fewer reports
// ever arrive) cells keep the 70-unit minimum; reports after completion are ignored. While a new
// pass measures, the column keeps the width of the last completed one, so an update does not make
// every price jump to the minimum and back (and lay the whole list out twice).

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace vitrel::ui::order {

class WidgetOrderItemPriceWidthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the order panel's model owns its price-width controller")
    /// Widest width reported in this pass.
    Q_PROPERTY(qreal maxWidth READ maxWidth NOTIFY completeChanged)
    /// The pass is complete and maxWidth final.
    Q_PROPERTY(bool complete READ complete NOTIFY completeChanged)
    /// Goes up by one with every new pass.
    Q_PROPERTY(int pass READ pass NOTIFY passChanged)
    /// The price cells' common minimum width: the widest width of the last completed pass; 0
    /// before any pass completed (cells then keep their own minimum).
    Q_PROPERTY(qreal columnWidth READ columnWidth NOTIFY columnWidthChanged)

public:
    explicit WidgetOrderItemPriceWidthController(QObject* parent = nullptr) : QObject(parent) {}

    /// One cell's laid-out width.
    void checkWidth(qreal width);
    /// Starts a new pass that completes at `expected` reports.
    void restart(int expected);

    qreal maxWidth() const { return m_maxWidth; }
    bool complete() const { return m_complete; }
    int pass() const { return m_pass; }
    qreal columnWidth() const { return m_columnWidth; }
    int expectedCount() const { return m_expected; }
    int reportedCount() const { return m_reported; }

Q_SIGNALS:
    void completeChanged();
    void passChanged();
    void columnWidthChanged();

private:
    qreal m_maxWidth = 0;
    int m_expected = 0;
    int m_reported = 0;
    bool m_complete = false;
    int m_pass = 0;
    qreal m_columnWidth = 0;
};

}  // namespace vitrel::ui::order
