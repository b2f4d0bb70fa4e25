/*
 * Stateless helpers that draw identifiers and tokens from random data, format timestamps, compare
 * secrets and pick single fields out of form bodies.
 */
#include "pos-sim/SimUtil.h"

#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>

namespace vitrel::tools::possim {

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString newToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    // Fills whole 32-bit words, 32 / 4 = 8 here; a size not divisible by 4 would leave the last
    // bytes uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::string isoTime(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    // A local-time value prints without its offset, so it is first converted to a fixed-offset
    // one.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
}

bool sameSecret(const QByteArray& a, const QByteArray& b) {
    // A length mismatch sets a bit that the OR loop can't clear.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString formValue(const QByteArray& body, const QString& key, bool* present) {
    if (present) *present = false;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Must precede percent decoding, so that "a%2Bb+c" gives "a+b c".
        name.replace('+', ' ');
        value.replace('+', ' ');
        // The first match wins; a bare "key" counts as present with an empty value.
        if (QUrl::fromPercentEncoding(name) != key) continue;
        if (present) *present = true;
        return QUrl::fromPercentEncoding(value);
    }
    return {};
}

}  // namespace vitrel::tools::possim
