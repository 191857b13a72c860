// The console's table of seats.
#include "instructor/seat_table.h"

#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/formats.h"
#include "exercise/console.h"
#include "exercise/messages.h"
#include "instructor/seat_map_view.h"

namespace torvex {

namespace {
constexpr int kThumb = 64;
enum Column { ColMap, ColName, ColConnection, ColState, ColClock, ColHectares, ColCost, ColOnSite, ColOverruns, ColCount };

QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

SeatTable::SeatTable() : QTableWidget(0, ColCount) {
    setObjectName("tblSeats");
    setHorizontalHeaderLabels({"Map", "Seat", "Link", "State", "Clock", "Hectares", "Cost", "On site", "Overruns"});
    verticalHeader()->setDefaultSectionSize(kThumb + 4);
    verticalHeader()->setVisible(false);
    setIconSize(QSize(kThumb, kThumb));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths fixed from typical texts: fitting the columns to their contents would measure every
    // row again at each of the many changes a class of seats makes each second.
    // The seat's name takes what the others leave, so that every column shows at 1024 pixels with a
    // class long enough to scroll; a name too long for it wraps.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(24);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QFontMetrics fm(font());
    const char* widest[ColCount] = {"", "", "dropped", "joined", "13:59 (1 hr 00)",
                                    "12345.6", "$1,234,567", "On site", "Overruns"};
    setColumnWidth(ColMap, kThumb + 4);
    for (int c = 2; c < ColCount; ++c) {
        int w = std::max(fm.horizontalAdvance(widest[c]), fm.horizontalAdvance(model()->headerData(c, Qt::Horizontal).toString()));
        // The state column holds its longest word whole, with room for the cell's margins: "stopped"
        // was cut to "stopp...".
        if (c == ColState)
            for (auto s : {exercise::SeatState::Waiting, exercise::SeatState::Running, exercise::SeatState::Paused,
                           exercise::SeatState::Stopped})
                w = std::max(w, fm.horizontalAdvance(exercise::StateWord(s)));
        setColumnWidth(c, w + (c == ColState ? 14 : 8));
    }
    // Seats that joined and faulted, or went, would stay as rows for ever: the instructor removes them.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = rowAt(at.y());
        if (row < 0) return;
        QMenu menu(this);
        menu.addAction("Remove Seat", this, [this, row] { emit RemoveAsked(row); });
        menu.exec(viewport()->mapToGlobal(at));
    });
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = selectionModel()->selectedRows();
        if (!rows.isEmpty()) emit SeatSelected(rows.first().row());
    });
}

void SeatTable::Clear() {
    setRowCount(0);
    thumbMinute_.clear();
}

void SeatTable::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete && currentRow() >= 0) {
        emit RemoveAsked(currentRow());
        return;
    }
    QTableWidget::keyPressEvent(e);
}

int SeatTable::Grow(int seats) {
    const int from = rowCount();
    if (from >= seats) return from;
    setRowCount(seats);
    thumbMinute_.resize(static_cast<size_t>(seats), -1);
    for (int r = from; r < seats; ++r)
        for (int c = 0; c < ColCount; ++c) setItem(r, c, new QTableWidgetItem);
    return from;
}

void SeatTable::ShowSeat(int row, const exercise::ConsoleSeat& s, const SeatRelief* relief) {
    const exercise::Status& f = s.figures;
    if (thumbMinute_[row] != s.mapMinute || item(row, ColMap)->icon().isNull()) {
        item(row, ColMap)->setIcon(QIcon(QPixmap::fromImage(PictureThumbnail(s.map, kThumb, relief))));
        thumbMinute_[row] = s.mapMinute;
    }
    item(row, ColName)->setText(QString("%1  %2").arg(s.number).arg(Q(s.name)));
    // A seat whose record came (and was acknowledged) has done its part when it goes.
    item(row, ColConnection)->setText(s.connection ? "on" : s.record.empty() ? "dropped" : "left");
    item(row, ColConnection)->setToolTip(Q(s.address));
    item(row, ColState)->setText(s.reported ? exercise::StateWord(f.state) : "joined");
    item(row, ColClock)->setText(s.reported && !f.time.empty() ? Q(f.time) + " (" + Q(f.elapsed) + ")" : "");
    // Written as the trainee's panel writes them, so that the instructor reads the same figures.
    item(row, ColHectares)->setText(s.reported ? Q(HectaresText(f.hectares)) : "");
    item(row, ColCost)->setText(
        s.reported ? Q(CostText(static_cast<int32_t>(std::clamp<int64_t>(f.cost, 0, std::numeric_limits<int32_t>::max())))) : "");
    item(row, ColOnSite)->setText(s.reported ? QString::number(f.onSite) : "");
    item(row, ColOverruns)->setText(s.reported ? QString::number(f.overruns) : "");
}

}  // namespace torvex
