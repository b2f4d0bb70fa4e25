#pragma once
// Base of the screens' list models: rows are values with a stable `key`, and `sync` turns the
// current rows into the next ones with the smallest change it can see (rows removed, moved,
// inserted, and dataChanged only for rows whose value differs). Delegates of unchanged rows stay
// as they are, with their state (running counters, pictures, scroll).
//
// A Row is a copyable value with `QString key` and `operator==`. A subclass keeps
// `std::vector<Row> m_rows`, answers rowCount/data/roleNames from it and calls
// `sync(m_rows, next)` when its source changes.

#include <QAbstractListModel>
#include <QSet>
#include <QString>
#include <algorithm>
#include <utility>
#include <vector>

namespace vitrel::ui::shell {

class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_count;
    }

protected:
    template <class Row>
    void sync(std::vector<Row>& rows, std::vector<Row> next) {
        // Most updates keep every row where it was (a name, a quantity or a price changed): the
        // rows that differ are announced in runs, without the keyed walk below.
        if (std::equal(rows.begin(), rows.end(), next.begin(), next.end(),
                       [](const Row& a, const Row& b) { return a.key == b.key; })) {
            for (std::size_t i = 0; i < next.size();) {
                if (rows[i] == next[i]) {
                    ++i;
                    continue;
                }
                const std::size_t first = i;
                for (; i < next.size() && !(rows[i] == next[i]); ++i) rows[i] = std::move(next[i]);
                Q_EMIT dataChanged(index(int(first)), index(int(i) - 1));
            }
            return;
        }
        QSet<QString> nextKeys;
        nextKeys.reserve(qsizetype(next.size()));
        for (const auto& row : next) nextKeys.insert(row.key);

        // 1. Rows that are gone, removed in runs from the back.
        for (int i = int(rows.size()) - 1; i >= 0;) {
            if (nextKeys.contains(rows[std::size_t(i)].key)) {
                --i;
                continue;
            }
            int first = i;
            while (first > 0 && !nextKeys.contains(rows[std::size_t(first - 1)].key)) --first;
            beginRemoveRows({}, first, i);
            rows.erase(rows.begin() + first, rows.begin() + i + 1);
            m_count = int(rows.size());
            endRemoveRows();
            i = first - 1;
        }

        // 2. Walk the next rows: keep, move up, or insert (new keys in runs).
        QSet<QString> oldKeys;
        oldKeys.reserve(qsizetype(rows.size()));
        for (const auto& row : rows) oldKeys.insert(row.key);
        int changedFirst = -1;
        int changedLast = -1;
        const auto flushChanged = [&] {
            if (changedFirst < 0) return;
            Q_EMIT dataChanged(index(changedFirst), index(changedLast));
            changedFirst = changedLast = -1;
        };
        for (std::size_t i = 0; i < next.size();) {
            if (i < rows.size() && rows[i].key == next[i].key) {
                if (!(rows[i] == next[i])) {
                    rows[i] = next[i];
                    if (changedFirst >= 0 && changedLast == int(i) - 1) {
                        changedLast = int(i);
                    } else {
                        flushChanged();
                        changedFirst = changedLast = int(i);
                    }
                }
                ++i;
                continue;
            }
            flushChanged();
            if (oldKeys.contains(next[i].key)) {
                const auto from =
                    std::size_t(std::find_if(rows.begin() + std::ptrdiff_t(i), rows.end(),
                                             [&](const Row& r) { return r.key == next[i].key; }) -
                                rows.begin());
                beginMoveRows({}, int(from), int(from), {}, int(i));
                Row moved = std::move(rows[from]);
                rows.erase(rows.begin() + std::ptrdiff_t(from));
                rows.insert(rows.begin() + std::ptrdiff_t(i), std::move(moved));
                endMoveRows();
                continue;  // compared on the next round
            }
            std::size_t end = i;
            while (end < next.size() && !oldKeys.contains(next[end].key)) ++end;
            beginInsertRows({}, int(i), int(end) - 1);
            rows.insert(rows.begin() + std::ptrdiff_t(i), next.begin() + std::ptrdiff_t(i),
                        next.begin() + std::ptrdiff_t(end));
            m_count = int(rows.size());
            endInsertRows();
            i = end;
        }
        flushChanged();
    }

private:
    // rowCount answers from here, so that it is right inside every begin/end pair.
    int m_count = 0;
};

}  // namespace vitrel::ui::shell
