// Widget tests of the main window and its small windows on the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/run_control.h"
#include "app/sim.h"
#include "behaviour/adapter.h"
#include "driver/inject.h"
#include "file_dialogs.h"
#include "support/fake_ui.h"
#include "lesson/lesson.h"
#include "support/lesson_builder.h"
#include "support/lesson_bytes.h"
#include "support/map_bitmap.h"
#include "support/sim_fixture.h"
#include "ui/qt/exercise_seat.h"
#include "ui/qt/lesson_file_dialog.h"
#include "ui/qt/main_window.h"
#include "ui/qt/map_widget.h"
#include "ui/qt/program.h"
#include "ui/qt/qt_ui.h"
#include "torvex_version.h"
#include "ui/qt/small_windows.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

// A main window over a real QtUi, with the program folder in a fresh temporary directory.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              (std::string("torvex-ui-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        sim.programDir = dir.string();
        ui.recordMessageBoxes = true;
        ui.Attach(&window, dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Sizes the window so that its client area is w x h.
    void SetClient(int w, int h) {
        const QSize extra = window.size() - window.Client()->size();
        window.resize(w + extra.width(), h + extra.height());
        QCoreApplication::processEvents();
        ASSERT_EQ(window.Client()->size(), QSize(w, h));
    }
    void ShowLoaded() {
        std::ofstream(dir / "FuelMap.cfg") << "Fuels.cfg\n";
        std::ofstream(dir / "Fuels.cfg") << "0\n";
        window.Load();
        window.show();
        QCoreApplication::processEvents();
    }
    template <class T>
    T* Find(const char* name) {
        return window.findChild<T*>(name);
    }

    fs::path dir;
    QtUi ui;
    FakeClock clock;
    Sim sim{ui, clock};
    MainWindow window{sim};
};

TEST_F(WindowTest, EveryControlTheLogicNamesHasAWidget) {
    for (int i = 0; i < static_cast<int>(Control::Count); ++i) {
        auto c = static_cast<Control>(i);
        if (c == Control::mnuShow) continue;
        EXPECT_NE(window.Widget(c), nullptr) << i;
    }
    ui.SetText(Control::fraRes, "Crew Smith & Sons");
    EXPECT_EQ(Find<QGroupBox>("fraRes")->title(), "Crew Smith && Sons");  // shown literally, not as an access key
    ui.SetText(Control::frmAttack, "Torvex - a.fgl");
    EXPECT_EQ(window.windowTitle(), "Torvex - a.fgl");
    ui.SetEnabled(Control::mnuShow, true);
    EXPECT_TRUE(window.ShowMenuAction()->isEnabled());
}

// Help > About names the release; the box stands beside the window without holding up a run.
TEST_F(WindowTest, TheAboutBoxGivesTheVersionAndHoldsNothingUp) {
    QAction* about = window.findChild<QAction*>("mnuAbout");
    ASSERT_NE(about, nullptr);
    about->trigger();
    QPointer<QMessageBox> box = window.findChild<QMessageBox*>("frmAbout");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->text().contains("Torvex " TORVEX_VERSION)) << box->text().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    about->trigger();  // again: the same box, not a second one
    EXPECT_EQ(window.findChildren<QMessageBox*>("frmAbout").size(), 1);
    box->close();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

TEST_F(WindowTest, ControlsStandAtTheirDesignPlaces) {
    struct Place {
        const char* name;
        QRect rect;
    };
    const Place places[] = {
        {"btnPlay", {17, 3, 25, 25}},   {"btnPause", {57, 3, 25, 25}},  {"btnStop", {97, 3, 25, 25}},
        {"cmdReplay", {17, 7, 49, 17}}, {"spnReplay", {81, 4, 41, 23}}, {"fraSim", {8, 32, 121, 132}},
        {"lblTime", {56, 19, 57, 20}},  {"lblCost", {56, 107, 57, 17}}, {"fraWind", {8, 169, 121, 70}},
        {"lblWD", {64, 45, 41, 17}},    {"btnCrew", {96, 16, 25, 25}},  {"picFuel", {0, 44, 121, 111}},
        {"lblFuel", {24, 94, 65, 17}},  {"fraRes", {0, 44, 121, 111}},  {"optBurn1", {64, 62, 49, 17}},
        {"cmdCancel", {64, 85, 49, 17}}, {"picAir", {0, 0, 512, 512}},
    };
    for (const Place& p : places) {
        QWidget* w = window.findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.rect) << p.name;
    }
    EXPECT_EQ(Find<QAbstractButton>("optBurn1")->text(), " Right");
    EXPECT_EQ(Find<QLabel>("lblTime")->text(), "00:00");
    QStringList menus;
    for (QAction* a : window.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Show", "&View", "&Help"}));
    QStringList file;
    for (QAction* a : window.FileMenu()->actions()) file << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(file, (QStringList{"&Open Lesson", "&New Lesson...", "New Lesson from &GIS Layers...", "&Edit Lesson...",
                                 "&Join Exercise...", "-", "&Reset", "-", "Save &Debrief...", "-", "E&xit"}));
    EXPECT_FALSE(window.ShowMenuAction()->isEnabled());
}

// Joined, the run starts with the console's start: the trainee's Play only says so.
TEST_F(WindowTest, AJoinedWindowLeavesPlayToTheConsole) {
    ShowLoaded();
    std::ifstream f(fs::path(TORVEX_PROGRAM_DIR) / "lessons" / "01-grass-fire.fgl", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ReadLessonBytes(sim, bytes, "01-grass-fire.fgl", MapCopy::Scratch));
    sim.run.LessonLoaded = kTrue;
    QString error;
    // Nobody listens on the discard port: the seat keeps trying, the window keeps going.
    EXPECT_FALSE(window.Exercise().Join("127.0.0.1:9", "AB1D", "Ana", &error));
    // Typed in lower case, the code is the same code.
    ASSERT_TRUE(window.Exercise().Join("127.0.0.1:9", "abcd", "Ana", &error)) << error.toStdString();
    EXPECT_TRUE(window.Exercise().HoldsPlay());
    EXPECT_TRUE(window.windowTitle().contains("Exercise: ")) << window.windowTitle().toStdString();
    Find<QToolButton>("btnPlay")->click();
    EXPECT_EQ(sim.run.RunState, "STOP");
    EXPECT_EQ(Find<QLabel>("lblMsg")->text(), "Waiting for the instructor to start the exercise");
    EXPECT_FALSE(Find<QToolButton>("btnPlay")->isChecked());
    window.Exercise().Leave();
    EXPECT_FALSE(window.windowTitle().contains("Exercise"));
    Find<QToolButton>("btnPlay")->click();
    EXPECT_EQ(sim.run.RunState, "RUN");
}

// After a join the console refused, the dialog offers the last answers again; the code is shown as it counts.
TEST_F(WindowTest, TheJoinDialogKeepsTheLastAnswers) {
    QString error;
    ASSERT_TRUE(window.Exercise().Join("127.0.0.1:9", "fire42", "Ana Ruiz", &error)) << error.toStdString();
    window.Exercise().Leave();
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = window.findChild<QDialog*>("dlgJoin");
        if (!dialog) return;
        for (const char* name : {"txtAddress", "txtCode", "txtName"}) shown << dialog->findChild<QLineEdit*>(name)->text();
        dialog->reject();
    });
    window.Exercise().AskAndJoin();
    EXPECT_EQ(shown, (QStringList{"127.0.0.1:9", "FIRE42", "Ana Ruiz"}));
}

// An address without a port is refused at once; a console that does not answer is said on the message
// line while the seat keeps trying.
TEST_F(WindowTest, AJoinThatNobodyAnswersIsSaid) {
    QString error;
    EXPECT_FALSE(window.Exercise().Join("127.0.0.1", "ABCD", "Ana", &error));
    EXPECT_TRUE(error.contains("HOST:PORT")) << error.toStdString();
    EXPECT_FALSE(window.Exercise().Joined());
    // A name that would read otherwise than it is (a direction override) is refused as the console would.
    EXPECT_FALSE(window.Exercise().Join("127.0.0.1:9", "ABCD", QString::fromUtf8("Ana\u202eZ"), &error));
    EXPECT_EQ(error.toStdString(), "the name holds a bidirectional control character");
    EXPECT_FALSE(window.Exercise().Joined());

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString address = QString("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    ASSERT_TRUE(window.Exercise().Join(address, "ABCD", "Ana", &error)) << error.toStdString();
    auto* message = Find<QLabel>("lblMsg");
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 8000 && !message->text().contains("Nobody")) QTest::qWait(50);
    EXPECT_EQ(message->text(), "Exercise: Nobody answers at " + address + "; trying again every 2 s");
    EXPECT_TRUE(window.windowTitle().endsWith("Exercise: connecting")) << window.windowTitle().toStdString();
    window.Exercise().Leave();
}

// An instructor's message does not hold the run: the box stands beside the window, not modal.
TEST_F(WindowTest, AMessageInjectLeavesTheRunGoing) {
    std::ifstream f(fs::path(TORVEX_PROGRAM_DIR) / "lessons" / "01-grass-fire.fgl", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ReadLessonBytes(sim, bytes, "01-grass-fire.fgl", MapCopy::Scratch));
    sim.run.LessonLoaded = kTrue;
    window.show();
    ui.recordMessageBoxes = false;
    Inject message;
    message.kind = Inject::Message;
    message.text = "Crews report a spot fire across the road";
    QueueInject(sim, message);
    ApplyInjects(sim);  // returns at once, with the box open
    ASSERT_EQ(sim.injects.applied.size(), 1u);
    EXPECT_EQ(sim.injects.applied[0].effect, "done");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromStdString(message.text));
    EXPECT_EQ(Find<QLabel>("lblMsg")->text(), QString::fromStdString(message.text));
    box->accept();
}

TEST_F(WindowTest, LayoutFollowsTheClientSize) {
    ShowLoaded();
    SetClient(650, 531);
    EXPECT_TRUE(window.HScroll()->isHidden());
    EXPECT_TRUE(window.VScroll()->isHidden());
    EXPECT_EQ(window.Viewport()->geometry(), QRect(136, 0, 514, 514));
    EXPECT_EQ(window.Message()->geometry(), QRect(136, 515, 498, 17));
    EXPECT_EQ(window.Frame1()->y(), 531 - 161);

    for (QSize shorter : {QSize(649, 531), QSize(650, 530)}) {
        SetClient(shorter.width(), shorter.height());
        EXPECT_FALSE(window.HScroll()->isHidden());
        EXPECT_FALSE(window.VScroll()->isHidden());
        SetClient(650, 531);
    }

    SetClient(400 + 136 + 17, 460);
    EXPECT_EQ(window.Viewport()->width(), 400);
    EXPECT_EQ(window.HScroll()->maximum(), 114);
    EXPECT_EQ(window.HScroll()->singleStep(), 5);
    EXPECT_EQ(window.HScroll()->pageStep(), 10);
    window.HScroll()->setValue(114);
    window.VScroll()->setValue(7);
    EXPECT_EQ(window.Map()->geometry().right() + 1, window.Viewport()->width() - 2);
    EXPECT_EQ(window.Map()->y(), -7);

    // Shrinking keeps the values; bars that disappear and come back start again at 0.
    SetClient(550, 430);
    EXPECT_EQ(window.HScroll()->value(), 114);
    EXPECT_EQ(window.VScroll()->value(), 7);
    SetClient(650, 531);
    EXPECT_EQ(window.Map()->pos(), QPoint(0, 0));
    SetClient(600, 500);
    EXPECT_EQ(window.HScroll()->value(), 0);
    EXPECT_EQ(window.Map()->pos(), QPoint(0, 0));
}

TEST_F(WindowTest, SizeLimitsHoldTheClientBetweenTheDesignSizes) {
    ShowLoaded();
    const QSize extra = window.FrameExtra();
    const SizeLimits outer = window.OuterLimits();
    window.resize(100, 100);
    EXPECT_EQ(window.Client()->size(), QSize(542, 404));
    EXPECT_EQ(window.size() + extra, QSize(outer.minWidth, outer.minHeight));
    window.resize(2000, 2000);
    // The largest window shows the whole map, the menu bar's height whatever it is.
    EXPECT_EQ(window.Client()->size(), QSize(650, 531));
    EXPECT_EQ(window.size() + extra, QSize(outer.maxWidth, outer.maxHeight));
    EXPECT_TRUE(window.HScroll()->isHidden());
    window.MoveToCornerAtMinimumSize();  // what the load does on a small display
    EXPECT_EQ(window.frameGeometry().topLeft(), window.screen()->geometry().topLeft());
    EXPECT_EQ(window.Client()->size(), QSize(542, 404));
    EXPECT_FALSE(window.DisplayTooSmall());  // the offscreen screen is 800 x 600
    window.close();
    EXPECT_EQ(sim.run.EndRequested, kTrue);
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST_F(WindowTest, NoDesktopShowsBesideTheMapAtTheDesignSize) {
    ShowLoaded();
    SetClient(650, 531);
    sim.picture.Fill(Rgb(0, 200, 0));
    sim.picture.MarkDirty(0, 0, 511, 511);
    ui.RefreshMap();
    const QImage shot = window.Client()->grab().toImage();
    const QColor desktop(58, 110, 165);
    // The viewport's two spare pixels right of and below the map are its border, not the desktop.
    for (int i = 0; i < 514; i += 7) {
        for (int x : {136 + 512, 136 + 513}) EXPECT_NE(QColor(shot.pixel(x, i)), desktop) << x << "," << i;
        for (int y : {512, 513}) EXPECT_NE(QColor(shot.pixel(136 + i, y)), desktop) << i << "," << y;
    }
    // The map itself starts inside the border and shows whole.
    EXPECT_EQ(window.Map()->mapTo(window.Client(), QPoint(0, 0)), QPoint(137, 1));
    EXPECT_EQ(QColor(shot.pixel(137 + 511, 1 + 511)), QColor(0, 200, 0));
}

TEST_F(WindowTest, WheelScrollsTheMapWhileTheBarsShow) {
    ShowLoaded();
    auto wheel = [&](QPoint delta, Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(50, 50), window.Map()->mapToGlobal(QPointF(50, 50)), QPoint(), delta, Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.Map(), &e);
    };
    SetClient(560, 440);
    const int step = 5 * QApplication::wheelScrollLines();
    wheel({0, -120}, Qt::NoModifier);  // one notch towards the user: down the map
    EXPECT_EQ(window.VScroll()->value(), step);
    EXPECT_EQ(window.HScroll()->value(), 0);
    EXPECT_EQ(window.Map()->y(), -step);
    wheel({0, -120}, Qt::ShiftModifier);  // with Shift: across
    EXPECT_EQ(window.HScroll()->value(), step);
    EXPECT_EQ(window.VScroll()->value(), step);
    wheel({0, 60}, Qt::NoModifier);  // half notches add up
    wheel({0, 60}, Qt::NoModifier);
    EXPECT_EQ(window.VScroll()->value(), 0);
    wheel({0, -12000}, Qt::NoModifier);  // never past the end
    EXPECT_EQ(window.VScroll()->value(), window.VScroll()->maximum());
    // Without bars the wheel leaves the map where it is.
    SetClient(650, 531);
    wheel({0, -120}, Qt::NoModifier);
    EXPECT_EQ(window.Map()->pos(), QPoint(0, 0));
}

TEST_F(WindowTest, PictureButtonsAndTheActiveFuelPictureSayWhatTheyAre) {
    const std::pair<Control, const char*> tips[] = {
        {Control::btnPlay, "Play"},       {Control::btnPause, "Pause"},     {Control::btnStop, "Stop"},
        {Control::btnHel, "Helicopter"},  {Control::btnAT, "Air tanker"},   {Control::btnBull, "Equipment"},
        {Control::btnCrew, "Crew"},
    };
    for (auto [c, tip] : tips) EXPECT_EQ(window.Widget(c)->toolTip(), tip);
    EXPECT_FALSE(window.Widget(Control::picFuel)->toolTip().isEmpty());
}

// File > Open Lesson through Qt's real dialog, with a home folder of its own: a typed name that does
// not exist reaches the program's own message and loop, and nothing is written under the home folder.
TEST_F(WindowTest, OpenLessonTakesATypedMissingNameAndSavesNoSettings) {
    ScopedHome home(dir / "home");
    ScopedEnv mapVar("TORVEX_MAP_DIR", (dir / "maps").string());
    ShowLoaded();
    const std::string lesson = (dir / "lesson.fgl").string();
    const std::string missing = (dir / "no-such-lesson.fgl").string();
    WriteFileBytes(lesson, LessonBuilder().Ignition(600, 10, 10).Bytes());

    FileDialogAnswers answers({missing, lesson});
    window.FileMenu()->actions().first()->trigger();  // Open Lesson
    answers.Stop();

    EXPECT_EQ(answers.dialogs, 2);
    EXPECT_EQ(ui.messageBoxes, std::vector<std::string>{"File <" + missing + "> Not Found"});
    EXPECT_EQ(window.windowTitle().toStdString(), "Torvex - " + lesson);
    EXPECT_EQ(window.Message()->text().toStdString(), "Click [ >] to start");
    EXPECT_TRUE(fs::exists(dir / "maps" / "Current.Fue"));
    EXPECT_EQ(home.Written(), std::vector<std::string>{});
}

// Open Lesson asks as the editor and the console ask: their filter, starting in the program's
// lessons folder, then wherever the last lesson of the session came from.
TEST_F(WindowTest, OpenLessonStartsInTheLessonsFolderThenTheLastOneUsed) {
    ScopedHome home(dir / "home");
    ScopedEnv mapVar("TORVEX_MAP_DIR", (dir / "maps").string());
    RememberLessonFolder({});
    ShowLoaded();
    fs::create_directories(dir / "mine");
    fs::create_directories(dir / "lessons");  // the program folder's
    const std::string lesson = (dir / "mine" / "lesson.fgl").string();
    WriteFileBytes(lesson, LessonBuilder().Ignition(600, 10, 10).Bytes());
    QAction* open = window.FileMenu()->actions().first();
    for (const std::deque<std::string>& names : {std::deque<std::string>{lesson}, std::deque<std::string>{}}) {
        FileDialogAnswers answers(names);
        open->trigger();
        answers.Stop();
        ASSERT_EQ(answers.dialogs, 1);
        EXPECT_EQ(answers.filters.front(), kLessonFilter);
        EXPECT_EQ(fs::path(answers.folders.front()),
                  names.empty() ? dir / "mine" : dir / "lessons");
    }
    EXPECT_EQ(window.windowTitle().toStdString(), "Torvex - " + lesson);
    RememberLessonFolder({});
}

TEST_F(WindowTest, StartUpWithoutTheStartupFile) {
    window.Load();
    EXPECT_EQ(ui.messageBoxes, std::vector<std::string>{"Default Fuel Map must be set"});
    EXPECT_EQ(window.Message()->text(), "");
    EXPECT_TRUE(window.Widget(Control::btnPlay)->isEnabled());  // as designed
    EXPECT_TRUE(window.Widget(Control::cmdReplay)->isHidden());
    EXPECT_TRUE(window.Widget(Control::spnReplay)->isHidden());
}

TEST_F(WindowTest, StartUpWithTheStartupFileWaitsForALesson) {
    ShowLoaded();
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(window.Message()->text(), "Click File - Open a lesson");
    EXPECT_EQ(sim.display.FuelTablePath, "Fuels.cfg");
    EXPECT_FALSE(window.Widget(Control::btnPlay)->isEnabled());
    EXPECT_FALSE(window.Widget(Control::fraRes)->isVisible());
    EXPECT_TRUE(window.Widget(Control::picFuel)->isVisible());
}

TEST_F(WindowTest, MapShowsOnlyWhatChangedOnRefresh) {
    ShowLoaded();
    sim.picture.ClearDirty();
    sim.picture.Set(10, 20, Rgb(200, 100, 50));
    ui.RefreshMap();
    EXPECT_EQ(window.Map()->Shown().pixel(10, 20), qRgb(200, 100, 50));
    EXPECT_FALSE(sim.picture.Dirty());
    // A pixel written behind the picture's back is not shown until it is marked.
    sim.picture.pixels[30 * 512 + 30] = Rgb(1, 2, 3);
    ui.RefreshMap();
    EXPECT_NE(window.Map()->Shown().pixel(30, 30), qRgb(1, 2, 3));
    // The idle and pacing waits show what handlers drew without waiting for the end of the pass.
    sim.picture.Set(40, 41, Rgb(9, 8, 7));
    ui.WaitForEvents(0);
    EXPECT_EQ(window.Map()->Shown().pixel(40, 41), qRgb(9, 8, 7));
}

TEST_F(WindowTest, HandlersReceiveTheTraineesClicks) {
    ShowLoaded();
    sim.lesson.MapBitmap = UniformMapBitmap(1);
    SetMapCell(sim.lesson.MapBitmap, 50, 60, 0);
    InitialiseRun(sim);
    sim.run.LessonLoaded = kTrue;
    sim.run.RunState = "STOP";
    // A click on the map names the fuel of the cell under the pointer, in picture pixels.
    QTest::mouseClick(window.Map(), Qt::LeftButton, {}, QPoint(101, 121));
    EXPECT_EQ(window.Message()->text(), "Water/Rock");
    QTest::mouseClick(window.Map(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(window.Message()->text().toStdString(), FuelModelNames[1]);
    // A deployment button before any run pops back up.
    auto* crew = static_cast<QAbstractButton*>(window.Widget(Control::btnCrew));
    QTest::mouseClick(crew, Qt::LeftButton);
    EXPECT_FALSE(crew->isChecked());
    // Play starts the run and is released and disabled by it.
    auto* play = static_cast<QAbstractButton*>(window.Widget(Control::btnPlay));
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(sim.run.RunState, "RUN");
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(play->isEnabled());
    EXPECT_EQ(window.Message()->text(), "Simulation Started");
}

TEST_F(WindowTest, OptionButtonsCanBeClearedTogether) {
    ui.SetChecked(Control::optBurnLeft, true);
    EXPECT_TRUE(ui.IsChecked(Control::optBurnLeft));
    ui.SetChecked(Control::optBurnRight, true);
    EXPECT_FALSE(ui.IsChecked(Control::optBurnLeft));
    ui.SetChecked(Control::optBurnRight, false);
    EXPECT_FALSE(ui.IsChecked(Control::optBurnLeft));
    EXPECT_FALSE(ui.IsChecked(Control::optBurnRight));
}

TEST_F(WindowTest, LegendSwatchesTakeTheMapsColours) {
    std::vector<uint8_t> map = UniformMapBitmap(3);
    map[54 + 12] = 0;
    map[54 + 13] = 128;
    map[54 + 14] = 255;
    const fs::path file = dir / "Current.Fue";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(map.data()), std::streamsize(map.size()));
    sim.lesson.MapFilePath = file.string();
    ShowLoaded();
    window.OpenLegend();
    FuelLegendWindow* legend = window.Legend();
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->windowTitle(), "Fuel Legend");
    const QImage swatches = legend->picLegend->pixmap().toImage();
    EXPECT_EQ(swatches.size(), QSize(17, 241));
    EXPECT_EQ(QColor(swatches.pixel(8, 2 * 16 + 5)), QColor(255, 128, 0));  // swatch 3
    EXPECT_EQ(QColor(swatches.pixel(8, 2 * 16 + 13)), legend->palette().color(QPalette::Window));
    EXPECT_EQ(legend->labels[2]->text(), "Tall Grass");
    EXPECT_EQ(legend->labels[13]->objectName(), "lblWater");
    // Road and rock below water, one row further down; the rows above stay where they were.
    EXPECT_EQ(legend->labels[14]->objectName(), "lblRock");
    EXPECT_EQ(legend->labels[14]->text(), "Road/Rock");
    EXPECT_EQ(legend->labels[14]->geometry(), QRect(32, 32 + 16 * 14, 120, 17));
    EXPECT_EQ(legend->labels[0]->geometry(), QRect(32, 32, 120, 17));
    EXPECT_EQ(legend->size(), QSize(438, 292));
    const QImage cells = legend->picFuel->pixmap().toImage();
    EXPECT_EQ(cells.size(), QSize(256, 256));
    EXPECT_EQ(QColor(cells.pixel(100, 100)), QColor(255, 128, 0));
    // Asking again only brings the open window forward.
    window.OpenLegend();
    EXPECT_EQ(window.Legend(), legend);
}

TEST_F(WindowTest, LegendOfTheFortyModelsListsTheCodesTheMapHoldsByName) {
    std::vector<uint8_t> map = UniformMapBitmap(102);
    for (int x = 0; x < 256; ++x) SetMapCell(map, x, 10, 15);
    for (int y = 100; y < 256; ++y) SetMapCell(map, 5, y, 188);
    const fs::path file = dir / "Current.Fue";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(map.data()), std::streamsize(map.size()));
    sim.lesson.MapFilePath = file.string();
    ShowLoaded();
    window.OpenLegend();
    FuelLegendWindow* legend = window.Legend();
    ASSERT_NE(legend, nullptr);
    ASSERT_EQ(legend->labels.size(), 3u);
    EXPECT_EQ(legend->labels[0]->objectName(), "lblRock");
    EXPECT_EQ(legend->labels[1]->objectName(), "lblF102");
    EXPECT_EQ(legend->labels[1]->text(), "GR2 Low load, dry climate grass");
    EXPECT_EQ(legend->labels[2]->text(), "TL8 Long-needle litter");
    // Wide enough for the names: a label holds its text whole.
    for (QLabel* l : legend->labels) EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
    EXPECT_TRUE(legend->rect().contains(legend->labels[2]->mapTo(legend, legend->labels[2]->rect().bottomRight())));
    const QImage swatches = legend->picLegend->pixmap().toImage();
    EXPECT_EQ(swatches.size(), QSize(17, 3 * 16 + 1));
    EXPECT_EQ(QColor(swatches.pixel(8, 2 * 16 + 5)), QColor(188, 188, 188));  // the map's own table entry
}

TEST_F(WindowTest, InitialConditionsShowTheLessonsStart) {
    sim.lesson.Conditions.ConditionsSet = 1;
    sim.lesson.Conditions.StartWindSpeed = 20;
    sim.lesson.Conditions.StartWindDirection = 270;
    sim.lesson.Conditions.Temperature = 86;
    window.OpenInitialConditions();
    InitCondWindow* w = window.InitCond();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Initial Conditions");
    EXPECT_EQ(w->Box(InitCondBox::txtWS)->text(), "32");
    EXPECT_EQ(w->Box(InitCondBox::txtTemp)->text(), "30");
    EXPECT_EQ(w->Box(InitCondBox::txtWD)->text(), "270");
    EXPECT_TRUE(w->Box(InitCondBox::txtWS)->isReadOnly());
    // The open window keeps what it showed; reopening after closing rebuilds it.
    sim.lesson.Conditions.StartWindSpeed = 25;
    window.OpenInitialConditions();
    EXPECT_EQ(w->Box(InitCondBox::txtWS)->text(), "32");
    w->close();
    window.OpenInitialConditions();
    EXPECT_EQ(window.InitCond()->Box(InitCondBox::txtWS)->text(), "40");
}

TEST_F(WindowTest, ActiveFuelPictureOpensThePhotoOnlyForAShownFuel) {
    sim.display.FuelTable[4].FuelName = "Chaparral";
    QWidget* picFuel = window.Widget(Control::picFuel);
    window.show();
    QTest::mouseClick(picFuel, Qt::LeftButton);
    EXPECT_EQ(window.ActiveFuel(), nullptr);
    sim.clock.ShownFuel = 4;
    QTest::mouseClick(picFuel, Qt::LeftButton);
    ASSERT_NE(window.ActiveFuel(), nullptr);
    EXPECT_EQ(window.ActiveFuel()->windowTitle(), "Active Fuel - Chaparral");
}

// A run played to its end leaves its last fuel's photo; opening a lesson clears it, as a new run
// does, and the photo opens nothing until the new run shows a fuel.
TEST_F(WindowTest, OpeningALessonClearsTheLastRunsActiveFuel) {
    ScopedEnv mapVar("TORVEX_MAP_DIR", (dir / "maps").string());
    ShowLoaded();
    QImage photo(50, 50, QImage::Format_RGB32);
    photo.fill(QColor(10, 200, 30));
    photo.save(QString::fromStdString((dir / "chaparral.bmp").string()));
    sim.clock.ShownFuel = 4;
    ui.ShowFuelPhoto((dir / "chaparral.bmp").string());
    auto* pic = static_cast<QLabel*>(window.Widget(Control::picFuel));
    ASSERT_FALSE(pic->pixmap().isNull());
    const std::string lesson = (dir / "next.fgl").string();
    WriteFileBytes(lesson, LessonBuilder().Ignition(600, 10, 10).Bytes());
    OpenLessonFile(sim, lesson);
    EXPECT_EQ(window.windowTitle().toStdString(), "Torvex - " + lesson);
    EXPECT_TRUE(pic->pixmap().isNull());
    QTest::mouseClick(pic, Qt::LeftButton);
    EXPECT_EQ(window.ActiveFuel(), nullptr);
}

TEST_F(WindowTest, FuelPhotoShowsAtItsOwnSizeFromTheTopLeft) {
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(QColor(10, 200, 30));
    photo.save(QString::fromStdString((dir / "grass.bmp").string()));
    ui.ShowFuelPhoto("grass.bmp");
    auto* pic = static_cast<QLabel*>(window.Widget(Control::picFuel));
    EXPECT_EQ(pic->pixmap().size(), QSize(300, 200));
    EXPECT_EQ(pic->size(), QSize(121, 111));
    ui.ShowFuelPhoto("");
    EXPECT_TRUE(pic->pixmap().isNull());
}

TEST_F(WindowTest, WaitForEventsBlocksUntilAnEventOrTheTimeout) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();  // what the set-up left pending
    QElapsedTimer t;
    t.start();
    ui.WaitForEvents(200);
    EXPECT_GE(t.elapsed(), 100);  // blocked rather than returning at once
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    ui.WaitForEvents(5000);
    EXPECT_TRUE(handled);
}

TEST(SplashTest, AKeyOrAClickOpensTheMainWindowOnce) {
    for (bool key : {true, false}) {
        int opened = 0;
        SplashWindow splash("/nonexistent", [&] { ++opened; });
        splash.show();
        EXPECT_EQ(splash.size(), QSize(601, 458));
        if (key)
            QTest::keyClick(&splash, Qt::Key_Space);
        else
            QTest::mouseClick(&splash, Qt::LeftButton);
        EXPECT_EQ(opened, 1) << key;
        EXPECT_FALSE(splash.isVisible());
        QTest::keyClick(&splash, Qt::Key_A);
        EXPECT_EQ(opened, 1);
    }
}

// The command line: a lesson (taken from the folder the program was started in), --headless, --help, --version;
// anything else is a mistake that shows the usage and exits 2.
TEST(WindowProgramTest, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        int status;
        bool headless;
        std::string lesson, says;
    };
    const std::string here = std::filesystem::current_path().string();
    const Case cases[] = {
        {{"torvex"}, -1, false, "", ""},
        {{"torvex", "a.fgl"}, -1, false, here + "/a.fgl", ""},
        {{"torvex", "lessons/../a.fgl", "--headless"}, -1, true, here + "/a.fgl", ""},
        {{"torvex", "--headless", "/x/b.fgl"}, -1, true, "/x/b.fgl", ""},
        {{"torvex", "--help"}, 0, false, "", "Usage: torvex [options] [LESSON.fgl]"},
        {{"torvex", "--version"}, 0, false, "", "torvex " TORVEX_VERSION "\n"},
        {{"torvex", "--bogus"}, 2, false, "", "Unknown option 'bogus'"},
        {{"torvex", "a.fgl", "b.fgl"}, 2, false, "", "one lesson at a time"},
        {{"torvex", "--script"}, 2, false, "", "Missing value after '--script'"},
        {{"torvex", "--script", "splash; screenshot a.png; quit"}, 2, false, "", "unknown step 'screenshot a.png'"},
    };
    for (const Case& c : cases) {
        const std::string line = ::testing::PrintToString(c.args);
        WindowProgramOptions o;
        std::ostringstream out, err;
        EXPECT_EQ(ParseWindowProgramOptions(c.args, o, out, err), c.status) << line;
        EXPECT_EQ(o.headless, c.headless) << line;
        EXPECT_EQ(o.lessonPath, c.lesson) << line;
        const std::string said = c.status == 2 ? err.str() : out.str();
        EXPECT_NE(said.find(c.says), std::string::npos) << line << ": " << said;
        if (c.status == 2) {
            EXPECT_NE(said.find("Usage: torvex"), std::string::npos) << line;
            EXPECT_TRUE(out.str().empty()) << line;
        }
    }
}

// torvex LESSON.fgl (a double-click on a lesson) opens the lesson in the window when the splash goes.
TEST(WindowProgramTest, ALessonOnTheCommandLineOpensWhenTheSplashGoes) {
    TempDir dir;
    const std::string lesson = dir.File("meadow.fgl");
    WriteFileBytes(lesson, SerialiseLesson(LessonBuilder().Ignition(600, 20, 20).File()));
    WindowProgramOptions o;
    std::ostringstream out, err;
    ASSERT_EQ(ParseWindowProgramOptions({"torvex", lesson}, o, out, err), -1);

    WindowProgram program(TORVEX_PROGRAM_DIR, o);
    EXPECT_TRUE(program.sim().lesson.LessonPath.empty());
    program.splash().Dismiss();
    EXPECT_TRUE(program.main().isVisible());
    EXPECT_EQ(program.sim().lesson.LessonPath, lesson);
    EXPECT_EQ(program.main().windowTitle().toStdString(), "Torvex - " + lesson);
    EXPECT_EQ(program.sim().run.LessonLoaded, kTrue);
}

TEST(FileFilterTest, PairsBecomeQtFilters) {
    EXPECT_EQ(QtFileFilter("Fire Growth Lesson Files (*.fgl)|*.fgl"), "Fire Growth Lesson Files (*.fgl)");
    EXPECT_EQ(QtFileFilter("Lessons|*.fgl|All|*.*"), "Lessons (*.fgl);;All (*.*)");
}

}  // namespace
}  // namespace torvex::test
