#include "support/format/TextMaskFormatter.h"

#include <algorithm>

namespace vitrel::support::format {

TextMaskFormatter::TextMaskFormatter(const Filter& filter) {
    for (const auto& [placeholder, pattern] : filter) {
        m_filter.emplace(placeholder, Placeholder{QRegularExpression(pattern), {}});
    }
    updateMask();
}

void TextMaskFormatter::updateMask(const QString& mask) {
    const QString previous = m_unmasked;
    m_mask = mask;
    m_maskLength = placeholdersBefore(static_cast<int>(m_mask.size()));
    clear();
    if (!previous.isEmpty()) {
        const auto end = static_cast<int>(previous.size());
        formatEditUpdate(MaskEditValue{QString(), 0, 0}, MaskEditValue{previous, end, end});
    }
}

void TextMaskFormatter::clear() {
    m_unmasked.clear();
    m_masked.clear();
    m_last.reset();
}

MaskEditValue TextMaskFormatter::formatEditUpdate(const MaskEditValue& oldValue,
                                                  const MaskEditValue& newValue) {
    if (m_last && m_last->oldValue == oldValue && m_last->newValue == newValue) {
        return m_last->result;
    }
    if (oldValue.text.isEmpty()) m_unmasked.clear();
    MaskEditValue result = format(oldValue, newValue);
    m_masked = result.text;
    m_last = LastEdit{oldValue, newValue, result};
    return result;
}

int TextMaskFormatter::placeholdersBefore(int maskPosition) const {
    int count = 0;
    const int end = std::min(maskPosition, static_cast<int>(m_mask.size()));
    for (int i = 0; i < end; ++i) {
        if (m_filter.count(m_mask[i]) != 0) ++count;
    }
    return count;
}

bool TextMaskFormatter::accepts(Placeholder& placeholder, QChar c) {
    if (placeholder.verdicts.empty()) placeholder.verdicts.assign(0x10000, 0);
    signed char& verdict = placeholder.verdicts[c.unicode()];
    if (verdict == 0) {
        const bool ok =
            placeholder.pattern.isValid() && placeholder.pattern.match(QString(c)).hasMatch();
        verdict = ok ? 1 : -1;
    }
    return verdict > 0;
}

MaskEditValue TextMaskFormatter::format(const MaskEditValue& oldValue,
                                        const MaskEditValue& newValue) {
    if (m_mask.isEmpty()) {
        m_unmasked = newValue.text;
        return newValue;
    }

    // The edited range of the old text: the old selection, widened by the number of characters
    // the edit removed beyond it. Where the widening goes comes from the new caret: it stands
    // after the inserted text, so a backspace (caret moved back) removes before the old caret and
    // a forward delete (caret kept) after it. Without a usable new caret, backwards.
    const QString& before = oldValue.text;
    const QString& after = newValue.text;
    const auto beforeSize = static_cast<int>(before.size());
    int selStart = oldValue.selectionStart;
    int selEnd = oldValue.selectionEnd;
    if (selStart < 0 || selEnd < 0) selStart = selEnd = beforeSize;
    selStart = std::clamp(selStart, 0, beforeSize);
    selEnd = std::clamp(selEnd, 0, beforeSize);
    if (selStart > selEnd) std::swap(selStart, selEnd);
    const int selLength = selEnd - selStart;
    const int difference = static_cast<int>(after.size()) - (beforeSize - selLength);
    const int removedBeyond = difference < 0 ? -difference : 0;
    const int added = difference > 0 ? difference : 0;
    int removeStart = std::max(0, selStart - removedBeyond);
    const int editStart = std::min(newValue.selectionStart, newValue.selectionEnd) - added;
    if (newValue.selectionStart >= 0 && newValue.selectionEnd >= 0 && editStart >= removeStart &&
        editStart <= selStart) {
        removeStart = editStart;
    }
    const int removeEnd = std::min(beforeSize, removeStart + selLength + removedBeyond);
    const QString inserted = after.mid(removeStart, added);

    // The same edit on the unmasked text: placeholders of the removed range lose their
    // characters, the inserted characters go where the range began.
    const auto unmaskedSize = static_cast<int>(m_unmasked.size());
    const int u0 = std::min(placeholdersBefore(removeStart), unmaskedSize);
    const int u1 = std::clamp(placeholdersBefore(removeEnd), u0, unmaskedSize);
    const QString candidates = m_unmasked.left(u0) + inserted + m_unmasked.mid(u1);
    const int insertedFrom = u0;
    const int insertedTo = u0 + static_cast<int>(inserted.size());

    // Walk the mask, taking the next acceptable character at each placeholder.
    QString masked;
    QString kept;
    int takenEnd = 0;
    int caret = -1;
    int next = 0;
    const auto candidateCount = static_cast<int>(candidates.size());
    for (int i = 0; i < m_mask.size() && next < candidateCount; ++i) {
        const QChar maskChar = m_mask[i];
        auto placeholder = m_filter.find(maskChar);
        if (placeholder == m_filter.end()) {
            masked += maskChar;
            continue;
        }
        bool took = false;
        while (next < candidateCount) {
            const int index = next++;
            const QChar c = candidates[index];
            if (!accepts(placeholder->second, c)) continue;
            masked += c;
            kept += c;
            takenEnd = static_cast<int>(masked.size());
            if (index >= insertedFrom && index < insertedTo) caret = takenEnd;
            took = true;
            break;
        }
        if (!took) break;
    }
    // Literals after the last taken character are not shown.
    masked.truncate(takenEnd);
    m_unmasked = kept.left(m_maskLength);
    if (caret < 0) caret = static_cast<int>(masked.size());
    return MaskEditValue{masked, caret, caret};
}

}  // namespace vitrel::support::format
