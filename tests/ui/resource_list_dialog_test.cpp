// The modal "Resource List" dialog: what it shows of the list's logic and the clicks it forwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/sim.h"
#include "resources/resource_list.h"
#include "support/fake_ui.h"
#include "support/roster_builder.h"
#include "ui/qt/resource_list_dialog.h"

namespace torvex::test {
namespace {

RosterBuilder Crew(const char* name, const char* activity) {
    return RosterBuilder().Name(name).ClassName("Hand Crew").Activity(activity);
}

TEST(ResourceListDialogTest, ShowsTheListAndForwardsClicks) {
    FakeUi ui;
    FakeClock clock;
    Sim sim(ui, clock);
    sim.roster.Roster = {Resource{}, Crew("Crew 1", "Available"), Crew("Crew 2", "Deployed")};
    sim.roster.ResourceCount = 2;
    sim.roster.RequestedKind = "Crew";
    ResourceListWindow window(sim);
    window.Load();

    QWidget parent;
    parent.setGeometry(100, 80, 800, 600);
    parent.show();

    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Resource List");
        EXPECT_EQ(dialog->size(), QSize(439, 227));
        const QRect main = parent.frameGeometry();
        EXPECT_EQ(dialog->pos(), QPoint((main.width() - 439) / 2 + main.left(), (main.height() - 227) / 2 + main.top()));

        auto* tree = dialog->findChild<QTreeWidget*>("lvwResource");
        auto button = [&](const char* name) { return dialog->findChild<QPushButton*>(name); };
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->headerItem()->text(0), "CREW");
        EXPECT_EQ(tree->headerItem()->text(2), "AVAILABLE AT");
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->topLevelItem(1)->text(2), "Deployed");
        EXPECT_EQ(button("cmdCallup")->text(), "Call &Up");
        EXPECT_FALSE(button("cmdAbort")->isHidden());
        EXPECT_FALSE(button("cmdAbort")->isEnabled());

        auto clickRow = [&](int row) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(row)).center());
        };
        clickRow(1);
        EXPECT_TRUE(button("cmdAbort")->isEnabled());
        EXPECT_FALSE(button("cmdRelease")->isEnabled());
        button("cmdAbort")->click();
        EXPECT_EQ(tree->topLevelItem(1)->text(2), "Aborted");

        clickRow(0);
        EXPECT_TRUE(button("cmdRelease")->isEnabled());
        button("cmdSelect")->click();
        answered = true;
    });
    // Should the checks stop half way, the dialog must still close.
    QTimer::singleShot(5000, [] {
        if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    ShowResourceListDialog(&parent, window);

    EXPECT_TRUE(answered);
    EXPECT_EQ(sim.roster.Roster[2].Activity, "Available");
    EXPECT_EQ(sim.roster.SelectedResource, 1);
}

// The arrow keys move the selection as a click does: the buttons follow the row that is selected
// now, never the one clicked before; a double-click on a row is Select.
TEST(ResourceListDialogTest, KeyboardSelectionSetsTheButtonsAndDoubleClickSelects) {
    FakeUi ui;
    FakeClock clock;
    Sim sim(ui, clock);
    sim.roster.Roster = {Resource{}, Crew("Crew 1", "Available").Status("Callup").CallupDelay(45),
                         Crew("Crew 2", "Available").CallupDelay(30)};
    sim.roster.ResourceCount = 2;
    sim.roster.RequestedKind = "Crew";
    ResourceListWindow window(sim);
    window.Load();

    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* tree = dialog->findChild<QTreeWidget*>("lvwResource");
        auto button = [&](const char* name) { return dialog->findChild<QPushButton*>(name); };
        auto rowPoint = [&](int row) { return tree->visualItemRect(tree->topLevelItem(row)).center(); };
        // What the window system delivers for a double-click: a click, then the double-click and its release.
        auto doubleClick = [&](int row) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rowPoint(row));
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rowPoint(row));
            QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, rowPoint(row));
        };
        ASSERT_EQ(tree->topLevelItemCount(), 2);

        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rowPoint(0));
        EXPECT_TRUE(button("cmdCallup")->isEnabled());
        QTest::keyClick(tree, Qt::Key_Down);
        EXPECT_EQ(window.SelectedRow(), 1);
        EXPECT_FALSE(button("cmdCallup")->isEnabled());  // Crew 2 is "Now": Release only
        EXPECT_TRUE(button("cmdRelease")->isEnabled());
        EXPECT_FALSE(window.Enabled(ListButton::cmdCallup));
        window.CallUpClicked();  // even forwarded, the logic refuses it for this row
        EXPECT_EQ(sim.roster.Roster[2].BusyUntil, 0);
        EXPECT_EQ(tree->topLevelItem(1)->text(2), "Now");
        QTest::keyClick(tree, Qt::Key_Up);
        EXPECT_EQ(window.SelectedRow(), 0);
        EXPECT_TRUE(button("cmdCallup")->isEnabled());
        EXPECT_FALSE(button("cmdRelease")->isEnabled());

        // A double-click on a row that is not available says so and keeps the list open.
        doubleClick(0);
        EXPECT_EQ(ui.messageBoxes, std::vector<std::string>{ResourceListWindow::kMustSelect});
        EXPECT_TRUE(dialog->isVisible());
        answered = true;
        doubleClick(1);
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    ShowResourceListDialog(nullptr, window);

    EXPECT_TRUE(answered);
    EXPECT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(sim.roster.SelectedResource, 2);
    EXPECT_EQ(sim.roster.Roster[1].Status, "Callup");
}

}  // namespace
}  // namespace torvex::test
