#pragma once
// Compares JSON values through their text, so a failure prints both and QTest's overloads stay
// out of nlohmann's conversions.

#include <QString>
#include <QTest>

#include "support/format/Json.h"

#define QCOMPARE_JSON(actual, expected)                                              \
    QCOMPARE(QString::fromStdString(::vitrel::support::format::Json(actual).dump()), \
             QString::fromStdString(::vitrel::support::format::Json(expected).dump()))
