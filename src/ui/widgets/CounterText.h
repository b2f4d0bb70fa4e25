#pragma once
// The text of a counting number: the value rounded to a whole number (half away from zero),
// digits grouped in threes with a blank ("1 234 567", "-20").

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace vitrel::ui::widgets {

class CounterText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CounterText(QObject* parent = nullptr) : QObject(parent) {}

    /// The whole number of the value, grouped.
    static QString format(qreal value);
    Q_INVOKABLE QString text(qreal value) const { return format(value); }
};

}  // namespace vitrel::ui::widgets
