// The console's table of seats: a row per seat with a live thumbnail of its map, its connection, run
// state, clock and figures as the console last heard them.
#pragma once

#include <QTableWidget>
#include <vector>

namespace torvex {

namespace exercise {
struct ConsoleSeat;
}
struct SeatRelief;

class SeatTable : public QTableWidget {
    Q_OBJECT
public:
    SeatTable();

    // No rows: the seats are shown again from the first (after one was removed).
    void Clear();
    // Rows for the seats that joined since; the first new row, or the row count when none is new.
    int Grow(int seats);
    // The seat's row as the console holds it now; its thumbnail is drawn again only when the map moved on.
    void ShowSeat(int row, const exercise::ConsoleSeat& seat, const SeatRelief* relief);
    // The minute of each seat's status last drawn into its thumbnail.
    const std::vector<int>& ThumbnailMinutes() const { return thumbMinute_; }

signals:
    // A row chosen in the table (by a click, the keys or SelectRow).
    void SeatSelected(int row);
    // The instructor asks to take the row's seat off the table (its context menu, or Delete).
    void RemoveAsked(int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::vector<int> thumbMinute_;
};

}  // namespace torvex
