#pragma once
// State of one masked text field: which characters the guest or staff may type and where the
// mask's literals go. Used by the settings PIN field (mask "####", "#" → one digit).

#include <QChar>
#include <QRegularExpression>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace vitrel::support::format {

/// Text and selection of a text field, in UTF-16 positions (a caret has start == end; -1 means
/// no selection).
struct MaskEditValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;

    bool operator==(const MaskEditValue&) const = default;
};

class TextMaskFormatter {
public:
    /// For each placeholder character of the mask, the pattern one typed character must match.
    using Filter = std::map<QChar, QString>;

    /// Mask "####" with the given filter and an empty text.
    explicit TextMaskFormatter(const Filter& filter);

    /// Sets the mask, takes the filter's keys as placeholders and reformats the text typed so far
    /// against it.
    void updateMask(const QString& mask = QStringLiteral("####"));

    /// The editing hook of the text field: the value to show after an edit from oldValue to
    /// newValue. Characters that do not fit the mask are dropped; the caret goes right after the
    /// last character taken from the inserted text (to the end when none was).
    MaskEditValue formatEditUpdate(const MaskEditValue& oldValue, const MaskEditValue& newValue);

    /// The accepted characters, without literals.
    const QString& getUnmaskedText() const { return m_unmasked; }
    /// The text as last shown.
    const QString& getMaskedText() const { return m_masked; }
    const QString& mask() const { return m_mask; }
    /// Number of placeholders in the mask.
    int maskLength() const { return m_maskLength; }

    /// Empties the text and forgets the last results.
    void clear();

private:
    struct Placeholder {
        QRegularExpression pattern;
        /// Per UTF-16 unit: 0 unknown, 1 matches, -1 does not; pasting megabytes stays linear.
        std::vector<signed char> verdicts;
    };
    struct LastEdit {
        MaskEditValue oldValue;
        MaskEditValue newValue;
        MaskEditValue result;
    };

    MaskEditValue format(const MaskEditValue& oldValue, const MaskEditValue& newValue);
    bool accepts(Placeholder& placeholder, QChar c);
    int placeholdersBefore(int maskPosition) const;

    QString m_mask;
    std::map<QChar, Placeholder> m_filter;
    int m_maskLength = 0;
    QString m_unmasked;
    QString m_masked;
    std::optional<LastEdit> m_last;
};

}  // namespace vitrel::support::format
