#pragma once
// The idle carousel's behaviour: the greeting pictures left after the failed ones, the current
// index that follows the pager while it moves, the automatic advance (every 6 s, counted from
// the last page change), pre-loading into the picture cache, and the failed-picture reports.
// QML draws the pager and moves it when `advance` asks.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <chrono>

#include "support/events/ToolsEventBus.h"

class QTimer;

namespace vitrel::ui::debug {
class DebugPayloadHandle;
}

namespace vitrel::ui::idle {

/// The arithmetic of the endless pager.
struct IdlePaging {
    /// The picture nearest to the middle of the viewport at a fractional page position: the
    /// whole part, plus one when the fraction exceeds one half (exactly a half rounds down),
    /// then taken modulo count (never negative). 0 without pictures.
    static int indexAt(qreal position, int count);

    /// One automatic step from a page position: the page jumped to first without animation
    /// (-1: none; only when the page is beyond count, to keep page numbers bounded) and the
    /// page then animated to.
    struct Step {
        int jumpTo = -1;
        int animateTo = 0;
        bool operator==(const Step&) const = default;
    };
    static Step step(qreal position, int count);
};

/// What the slide indicator draws for a count of pictures.
struct SlideIndicator {
    enum class Kind { None, Dots, Text };
    /// Nothing for one picture or none, dots for 2 to 5, a label from 6 on.
    static Kind kindFor(int count);
    /// "7 / 9" for the seventh of nine (index 6).
    static QString label(int current, int count);
};

class WidgetIdleModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The pictures of the carousel, in the order sent, without the failed ones.
    Q_PROPERTY(QStringList images READ images NOTIFY imagesChanged)
    Q_PROPERTY(int count READ count NOTIFY imagesChanged)
    /// The index of the picture nearest to the middle of the viewport.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    /// "none", "dots" or "text".
    Q_PROPERTY(QString indicatorKind READ indicatorKind NOTIFY imagesChanged)
    /// The label of the text indicator ("1 / 7").
    Q_PROPERTY(QString indicatorLabel READ indicatorLabel NOTIFY currentIndexChanged)
    /// Time between automatic advances (6 s; shorter in the benchmark).
    Q_PROPERTY(int advanceInterval READ advanceInterval WRITE setAdvanceInterval NOTIFY
                   advanceIntervalChanged)

public:
    static constexpr std::chrono::milliseconds kAdvanceInterval{6000};

    /// Reads the pictures, follows context changes and starts the automatic advance.
    explicit WidgetIdleModel(QObject* parent = nullptr);
    ~WidgetIdleModel() override;

    QStringList images() const { return m_images; }
    int count() const { return int(m_images.size()); }
    int currentIndex() const { return m_currentIndex; }
    QString indicatorKind() const;
    QString indicatorLabel() const { return SlideIndicator::label(m_currentIndex, count()); }
    int advanceInterval() const;
    void setAdvanceInterval(int ms);
    bool isAdvanceActive() const;
    qreal position() const { return m_position; }

    /// The pager moved to a fractional page position: the index follows; a change of the
    /// whole page (by hand or automatic) restarts the 6-second wait.
    Q_INVOKABLE void setPosition(qreal position);
    /// Restarts the 6-second wait.
    Q_INVOKABLE void startAutoScroll();
    /// A picture of the carousel failed to load. `source` names the report ("Failed show "
    /// from the picture's own error, "errorWidget " from the error placeholder); the address
    /// is recorded in the failed-picture list once and the carousel re-reads its pictures
    /// (at once, or after a zero delay when `deferred`). The reason logged is the picture
    /// provider's when it has one, else `error`.
    Q_INVOKABLE void reportFailure(const QString& url, const QString& source, const QString& error,
                                   bool deferred);
    /// The idle screen's debug payload: the carousel's pictures, the current index, the
    /// pictures of the context that failed (with the reason) and those the context sent.
    Q_INVOKABLE vitrel::ui::debug::DebugPayloadHandle* debugPayload() const;
    /// Re-reads the pictures from the app context.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void imagesChanged();
    void currentIndexChanged();
    void advanceIntervalChanged();
    /// An automatic step: jump to `jumpTo` without animation first (when 0 or more), then
    /// animate to `animateTo` over 500 ms.
    void advance(int jumpTo, int animateTo);

private:
    void onTick();
    void precache();

    QStringList m_images;
    int m_currentIndex = 0;
    qreal m_position = 0;
    int m_page = 0;
    QTimer* m_timer;
    support::events::EventSubscription m_contextSubscription;
};

}  // namespace vitrel::ui::idle
