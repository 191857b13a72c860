// The relief over the map of a lesson with terrain, in the real window: hillshade and contour lines
// over the ground only, the View menu, the click on a cell, replay; a flat lesson's map as before.
#include <QAction>

#include <cmath>

#include "display/ground_view.h"
#include "main_window_fixture.h"

namespace torvex::test {
namespace {

constexpr int32_t kStart = 14 * 60;  // the brush-and-timber lesson's first event

class TerrainViewTest : public MainWindowTest<QtUi> {
protected:
    // A hill of 600 m over a plain at 1000 m, its top at cell (100, 180), just north of the lesson's
    // ignition (100, 205): the fire starts on its southern side. Its sides face every way.
    static Terrain Hill() {
        std::vector<float> z(256 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                z[size_t(y) * 256 + x] = float(1000 + std::max(0.0, 600 - 8 * std::hypot(x - 100, y - 180)));
        return MakeTerrain(std::move(z), 256, 256, 30);
    }

    const QImage& Shown() { return window.Map()->Shown(); }
    static QImage AsImage(const MapPicture& p) {
        QImage image(MapPicture::kSize, MapPicture::kSize, QImage::Format_RGB32);
        for (int y = 0; y < MapPicture::kSize; ++y)
            for (int x = 0; x < MapPicture::kSize; ++x) {
                const uint32_t c = p.Get(x, y);
                image.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
            }
        return image;
    }
    // The picture the run painted, without any relief.
    QImage Plain() { return AsImage(sim.picture); }
    static int Brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }
};

TEST_F(TerrainViewTest, ReliefLiesOverTheGroundAndAFlatLessonShowsAsBefore) {
    OpenLessonFile(sim, WriteWithEnd(BrushAndTimber(), kStart + 120, "hill.fgl"));
    ASSERT_EQ(Msg(), "Click [ >] to start");
    LoopPass();
    QAction* hillshade = window.HillshadeAction();
    QAction* contours = window.ContoursAction();

    // A lesson without terrain: nothing to turn on, its map exactly as composed, its click the fuel alone.
    EXPECT_FALSE(hillshade->isEnabled());
    EXPECT_FALSE(hillshade->isChecked());
    EXPECT_FALSE(contours->isEnabled());
    EXPECT_TRUE(Shown() == Plain());
    QTest::mouseClick(window.Map(), Qt::LeftButton, {}, QPoint(141, 301));
    const std::string fuel = FuelModelName(sim.fire.Cell(70, 150).FuelModel);
    EXPECT_EQ(Msg().toStdString(), fuel);

    // The same lesson on a hill: hillshade on, contour lines offered but off.
    sim.terrain = Hill();
    window.LessonGroundChanged();
    EXPECT_TRUE(hillshade->isEnabled());
    EXPECT_TRUE(hillshade->isChecked());
    EXPECT_TRUE(contours->isEnabled());
    EXPECT_FALSE(contours->isChecked());
    const QImage plain = Plain();
    const QImage fresh = Shown().copy();
    EXPECT_GT(Brightness(fresh.pixel(140, 300)), Brightness(plain.pixel(140, 300)));  // the side facing the sun
    EXPECT_LT(Brightness(fresh.pixel(260, 420)), Brightness(plain.pixel(260, 420)));  // the side turned away
    EXPECT_EQ(fresh.pixel(500, 20), plain.pixel(500, 20));                            // the plain around it
    QTest::mouseClick(window.Map(), Qt::LeftButton, {}, QPoint(141, 301));
    EXPECT_EQ(Msg().toStdString(), fuel + GroundText(sim.terrain, 70, 150));
    EXPECT_TRUE(Msg().contains(QString::fromUtf8("\u00b0, facing NW"))) << Msg().toStdString();

    // The fire burns over the hill: what it paints shows in its own colours, the ground around it shaded.
    Click(Control::btnPlay);
    RunUntil([&] { return sim.run.SimTime >= 30; }, "half an hour");
    ui.RefreshMap();
    const QImage running = Shown().copy();
    const QImage painted = Plain();
    int fire = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            if (painted.pixel(x, y) == plain.pixel(x, y)) {
                ASSERT_EQ(running.pixel(x, y), fresh.pixel(x, y)) << x << "," << y;
            } else {
                ASSERT_EQ(running.pixel(x, y), painted.pixel(x, y)) << x << "," << y;
                ++fire;
            }
        }
    EXPECT_GT(fire, 40);
    EXPECT_EQ(running.pixel(200, 410), qRgb(0, 0, 0));  // the lit cell, burned out
    // The debrief's and the saved review's pictures are the map as shown.
    EXPECT_TRUE(AsImage(window.AsShown(sim.picture)) == running);

    // Off, the map is the plain picture; on again, shaded again; the contour lines darken a few pixels more.
    hillshade->trigger();
    EXPECT_TRUE(Shown() == Plain());
    EXPECT_TRUE(AsImage(window.AsShown(sim.picture)) == Plain());
    hillshade->trigger();
    EXPECT_TRUE(Shown() == running);
    contours->trigger();
    int darker = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            if (Shown().pixel(x, y) == running.pixel(x, y)) continue;
            ASSERT_LT(Brightness(Shown().pixel(x, y)), Brightness(running.pixel(x, y))) << x << "," << y;
            ++darker;
        }
    EXPECT_GT(darker, 1000);
    contours->trigger();

    // Replayed back to the start, the ground the fire had covered shows shaded as before.
    Click(Control::btnStop);
    LoopPass();
    ASSERT_EQ(sim.run.RunState, "STOP");
    ASSERT_EQ(window.ReplayTo(0), 0);
    ui.RefreshMap();
    for (QPoint p : {QPoint(200, 410), QPoint(201, 411), QPoint(200, 400)}) {
        EXPECT_EQ(Shown().pixel(p), fresh.pixel(p)) << p.x() << "," << p.y();
        EXPECT_NE(Shown().pixel(p), plain.pixel(p)) << p.x() << "," << p.y();
    }

    // The trainee's choice is kept for the next lesson with terrain; a flat one offers nothing.
    hillshade->trigger();
    contours->trigger();
    window.LessonGroundChanged();
    EXPECT_FALSE(hillshade->isChecked());
    EXPECT_TRUE(contours->isChecked());
    sim.terrain = Terrain{};
    window.LessonGroundChanged();
    EXPECT_FALSE(hillshade->isEnabled());
    EXPECT_FALSE(contours->isChecked());
    EXPECT_TRUE(Shown() == Plain());
}

TEST_F(TerrainViewTest, ALessonWithElevationsOpensShadedAndAFlatOneAfterItAsBefore) {
    LessonFile hilly = BrushAndTimber();
    hilly.Elevation = Hill().Elevation;
    const std::string hillPath = WriteWithEnd(hilly, kStart + 120, "hill.fgl");
    const std::string flatPath = WriteWithEnd(BrushAndTimber(), kStart + 120, "flat.fgl");

    OpenLessonFile(sim, hillPath);
    ASSERT_EQ(Msg(), "Click [ >] to start");
    ASSERT_TRUE(sim.terrain.Present());
    LoopPass();
    EXPECT_TRUE(window.HillshadeAction()->isChecked());
    EXPECT_FALSE(window.ContoursAction()->isChecked());
    EXPECT_GT(Brightness(Shown().pixel(140, 300)), Brightness(Plain().pixel(140, 300)));
    QTest::mouseClick(window.Map(), Qt::LeftButton, {}, QPoint(141, 301));
    EXPECT_EQ(Msg().toStdString(), FuelModelName(sim.fire.Cell(70, 150).FuelModel) + GroundText(sim.terrain, 70, 150));
    EXPECT_TRUE(Msg().contains(QString::fromUtf8(" m, slope "))) << Msg().toStdString();

    OpenLessonFile(sim, flatPath);
    ASSERT_FALSE(sim.terrain.Present());
    LoopPass();
    EXPECT_FALSE(window.HillshadeAction()->isEnabled());
    EXPECT_FALSE(window.HillshadeAction()->isChecked());
    EXPECT_TRUE(Shown() == Plain());
    QTest::mouseClick(window.Map(), Qt::LeftButton, {}, QPoint(141, 301));
    EXPECT_EQ(Msg().toStdString(), FuelModelName(sim.fire.Cell(70, 150).FuelModel));
}

}  // namespace
}  // namespace torvex::test
