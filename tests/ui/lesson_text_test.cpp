// Lesson texts written in the Western 8-bit code page show as the trainee expects, on the panel
// and in the resource list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include "app/sim.h"
#include "resources/resource_list.h"
#include "support/fake_ui.h"
#include "support/roster_builder.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_ui.h"
#include "ui/qt/resource_list_dialog.h"

namespace torvex::test {
namespace {

TEST(LessonTextTest, MessageLineShowsUtf8AsItIsAndOtherTextAsWindows1252) {
    QtUi ui;
    FakeClock clock;
    Sim sim(ui, clock);
    MainWindow window(sim);
    ui.Attach(&window, ".");
    ui.SetText(Control::lblMsg, "Crew \xC9quipe 1 disabled forever");
    EXPECT_EQ(window.Message()->text(), QString::fromUtf8("Crew \xC3\x89quipe 1 disabled forever"));
    ui.SetText(Control::lblMsg, "Crew \xC3\x89quipe 2 temporarily disabled");
    EXPECT_EQ(window.Message()->text(), QString::fromUtf8("Crew \xC3\x89quipe 2 temporarily disabled"));
}

TEST(LessonTextTest, ResourceListShowsWindows1252NamesAndClasses) {
    FakeUi ui;
    FakeClock clock;
    Sim sim(ui, clock);
    sim.roster.Roster = {Resource{}, RosterBuilder().Name("\xC9quipe 1").ClassName("Brigade l\xE9g\xE8re")};
    sim.roster.ResourceCount = 1;
    sim.roster.RequestedKind = "Crew";
    ResourceListWindow list(sim);
    list.Load();

    QWidget parent;
    parent.show();
    QString name, className;
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            if (auto* tree = dialog->findChild<QTreeWidget*>("lvwResource"); tree && tree->topLevelItemCount() == 1) {
                name = tree->topLevelItem(0)->text(0);
                className = tree->topLevelItem(0)->text(1);
            }
            dialog->close();
        }
    });
    ShowResourceListDialog(&parent, list);
    EXPECT_EQ(name, QString::fromUtf8("\xC3\x89quipe 1"));
    EXPECT_EQ(className, QString::fromUtf8("Brigade l\xC3\xA9g\xC3\xA8re"));
}

}  // namespace
}  // namespace torvex::test
