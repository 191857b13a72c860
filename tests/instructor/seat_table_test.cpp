// The console's seat table: every state a seat's row can show fits its column whole.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QStyle>

#include "exercise/messages.h"
#include "instructor/seat_table.h"

namespace torvex::test {
namespace {

// "stopped" was cut to "stopp..." in a column sized for "running".
TEST(SeatTable, TheStateColumnHoldsEveryStateWhole) {
    SeatTable table;
    const QFontMetrics fm(table.font());
    // The text's room in a cell: the column less the focus frame's margin and a pixel on each side.
    const int margins = 2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1);
    constexpr int kStateColumn = 3;
    ASSERT_EQ(table.horizontalHeaderItem(kStateColumn)->text(), "State");
    QStringList words{"joined"};
    for (auto s : {exercise::SeatState::Waiting, exercise::SeatState::Running, exercise::SeatState::Paused,
                   exercise::SeatState::Stopped})
        words << exercise::StateWord(s);
    for (const QString& word : words)
        EXPECT_LE(fm.horizontalAdvance(word) + margins, table.columnWidth(kStateColumn)) << word.toStdString();
}

}  // namespace
}  // namespace torvex::test
