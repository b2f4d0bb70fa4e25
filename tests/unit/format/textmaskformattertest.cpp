/*
 * Plays edits of a text field against TextMaskFormatter. Each call to formatEditUpdate gets the
 * field before and after the edit, as text plus selection, and returns what the field should show
 * and where the caret goes. The formatter also remembers its content between calls, so the tests
 * pass the previous result as the next old value and compare getUnmaskedText with the visible
 * text.
 */
#include <QElapsedTimer>
#include <QtTest>

#include "support/format/TextMaskFormatter.h"

using namespace vitrel::support::format;

namespace {

// Maps "#" to one ASCII digit and gives no mask; the tests expect the formatter to start with four
// such places.
TextMaskFormatter pinFormatter() {
    return TextMaskFormatter({{QChar('#'), QStringLiteral("[0-9]")}});
}

// Equal selection start and end mean a plain caret with nothing selected.
MaskEditValue caretAtEnd(const QString& text) {
    const auto end = static_cast<int>(text.size());
    return MaskEditValue{text, end, end};
}

/// Types the characters one by one at the end of the field, as a keyboard would.
MaskEditValue typeInto(TextMaskFormatter& formatter, MaskEditValue value, const QString& typed) {
    // Each key is added to the text the formatter last returned, not to the raw input. With "7x7"
    // the field goes "7", then "7x" cut back to "7", then "77".
    for (const QChar c : typed)
        value = formatter.formatEditUpdate(value, caretAtEnd(value.text + c));
    return value;
}

}  // namespace

class TextMaskFormatterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pinKeepsFourDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters between digits") << "1a2b3c4d5"
                                                << "1234";
        QTest::newRow("only letters") << "abc"
                                      << "";
        QTest::newRow("fewer than four") << "7x7"
                                         << "77";
        // [0-9] does not match the Arabic digits, so just 3 and 4 remain.
        QTest::newRow("other scripts") << "١٢3пин4"
                                       << "34";
    }
    void pinKeepsFourDigits() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto typing = pinFormatter();
        const MaskEditValue typedResult = typeInto(typing, MaskEditValue{}, typed);
        QCOMPARE(typedResult.text, shown);
        QCOMPARE(typing.getUnmaskedText(), shown);
        // The caret counts in the text shown: after "1a2b3c4d5" it stands at 4, not 9.
        QCOMPARE(typedResult.selectionStart, static_cast<int>(shown.size()));

        // A fresh formatter gets the whole text as one edit and must end up where typing did.
        auto pasting = pinFormatter();
        QCOMPARE(pasting.formatEditUpdate(MaskEditValue{}, caretAtEnd(typed)).text, shown);
    }

    void backspaceAndSelection() {
        // An edit carries no note of what was pressed; that has to be worked out from both values.
        // Going from "123" with 1 to 3 selected to "19" with the caret at 2 means that "23" was
        // replaced by "9".
        auto formatter = pinFormatter();
        MaskEditValue value = typeInto(formatter, MaskEditValue{}, "1234");
        // Backspace at the end.
        value = formatter.formatEditUpdate(value, caretAtEnd("123"));
        QCOMPARE(value.text, QString("123"));
        // Select "23" and type "9".
        value = formatter.formatEditUpdate(MaskEditValue{"123", 1, 3}, MaskEditValue{"19", 2, 2});
        QCOMPARE(value.text, QString("19"));
        QCOMPARE(value.selectionStart, 2);
        // Insert in the middle: the caret follows the inserted digit, not the end.
        value = formatter.formatEditUpdate(MaskEditValue{"19", 1, 1}, MaskEditValue{"159", 2, 2});
        QCOMPARE(value.text, QString("159"));
        QCOMPARE(value.selectionStart, 2);
        QCOMPARE(formatter.getUnmaskedText(), QString("159"));
        // Backspace in the middle removes the digit before the caret...
        value = formatter.formatEditUpdate(MaskEditValue{"159", 2, 2}, MaskEditValue{"19", 1, 1});
        // The caret went from 2 to 1, so the character between them, the 5, is the one removed.
        QCOMPARE(value.text, QString("19"));
        QCOMPARE(formatter.getUnmaskedText(), QString("19"));
        // ...and a forward delete (caret kept) the one after it.
        formatter.formatEditUpdate(MaskEditValue{}, caretAtEnd("159"));
        // The new text and caret equal those of the backspace case; the old caret, 1 instead of 2,
        // is what differs. The call before this puts "159" back into the formatter.
        value = formatter.formatEditUpdate(MaskEditValue{"159", 1, 1}, MaskEditValue{"19", 1, 1});
        QCOMPARE(value.text, QString("19"));
    }

    void repeatedEditGivesThePreviousResult() {
        auto formatter = pinFormatter();
        const MaskEditValue old{"12", 2, 2};
        formatter.formatEditUpdate(MaskEditValue{}, caretAtEnd("12"));
        const MaskEditValue first = formatter.formatEditUpdate(old, caretAtEnd("123"));
        // The same edit arrives twice while the formatter already holds "123". Applying it again
        // would insert a second 3.
        const MaskEditValue again = formatter.formatEditUpdate(old, caretAtEnd("123"));
        QCOMPARE(again, first);
        QCOMPARE(formatter.getUnmaskedText(), QString("123"));
    }

    void literalsOfTheMask() {
        auto formatter = pinFormatter();
        formatter.updateMask("##-##");
        // Counts the places to fill, not the dash.
        QCOMPARE(formatter.maskLength(), 4);
        MaskEditValue value = typeInto(formatter, MaskEditValue{}, "12");
        QCOMPARE(value.text, QString("12"));  // no dangling literal
        value = typeInto(formatter, value, "3");
        QCOMPARE(value.text, QString("12-3"));
        // The dash came in together with the 3, and the caret moves past both.
        QCOMPARE(value.selectionStart, 4);
        // The 4 takes the last place and the 5 finds none, so it is dropped.
        value = typeInto(formatter, value, "45");
        QCOMPARE(value.text, QString("12-34"));
        QCOMPARE(formatter.getUnmaskedText(), QString("1234"));
        // Backspace over the last digit drops the literal too.
        value = formatter.formatEditUpdate(value, caretAtEnd("12-"));
        // "12-" holds no digit after the dash, so the dash goes as well.
        QCOMPARE(value.text, QString("12"));
    }

    void updateMaskReformatsTheTextSoFar() {
        auto formatter = pinFormatter();
        typeInto(formatter, MaskEditValue{}, "1234");
        formatter.updateMask("# #");
        // Two places are left for four digits: 1 and 2 stay, while 3 and 4 are gone from the
        // unmasked text too.
        QCOMPARE(formatter.getMaskedText(), QString("1 2"));
        QCOMPARE(formatter.getUnmaskedText(), QString("12"));
        formatter.clear();
        QCOMPARE(formatter.getUnmaskedText(), QString());
    }

    void emptyMaskTakesTextUnchanged() {
        auto formatter = pinFormatter();
        formatter.updateMask("");
        const MaskEditValue value = formatter.formatEditUpdate(MaskEditValue{}, caretAtEnd("abc"));
        // With no mask the digit filter does not apply, so letters pass.
        QCOMPARE(value.text, QString("abc"));
        QCOMPARE(formatter.getUnmaskedText(), QString("abc"));
    }

    void hugePasteStaysFast() {
        auto formatter = pinFormatter();
        QElapsedTimer timer;
        timer.start();
        // The digits stand at the very end, so the whole paste must be scanned to find them.
        const QString junk = QString(qsizetype{10} * 1024 * 1024, QChar('x')) + "9876";
        const MaskEditValue value = formatter.formatEditUpdate(MaskEditValue{}, caretAtEnd(junk));
        QCOMPARE(value.text, QString("9876"));
        QVERIFY2(timer.elapsed() < 5000, "pasting megabytes must stay linear");
    }
};

QTEST_GUILESS_MAIN(TextMaskFormatterTest)
#include "textmaskformattertest.moc"
