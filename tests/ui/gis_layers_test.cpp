// "New from GIS Layers...": the window dragged over the overview with the mouse gives the draft that
// torvex-lesson build makes of the same description, byte for byte; layers it cannot read say why.
#include <gdal.h>
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cpl_string.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

#include "authoring/lesson_draft.h"
#include "lesson/lesson.h"
#include "ui/qt/gis_layers_dialog.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;
using CellValue = std::function<double(int col, int row)>;

// Albers over the conterminous states, as national rasters come.
const char* const kAlbers =
    "PROJCS[\"NAD83 / Conus Albers\",GEOGCS[\"NAD83\",DATUM[\"North_American_Datum_1983\",SPHEROID[\"GRS 1980\","
    "6378137,298.257222101]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION["
    "\"Albers_Conic_Equal_Area\"],PARAMETER[\"latitude_of_center\",23],PARAMETER[\"longitude_of_center\",-96],"
    "PARAMETER[\"standard_parallel_1\",29.5],PARAMETER[\"standard_parallel_2\",45.5],PARAMETER[\"false_easting\",0],"
    "PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]";

struct Grid {
    int w, h;
    double west, north, cellM;
};

// 16-bit bands copied out by driver.
void WriteRaster(const fs::path& path, const char* driver, const Grid& g, const std::vector<CellValue>& bands) {
    GDALAllRegister();
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", g.w, g.h, static_cast<int>(bands.size()), GDT_Int16, nullptr);
    ASSERT_NE(mem, nullptr);
    double gt[6] = {g.west, g.cellM, 0, g.north, 0, -g.cellM};
    GDALSetGeoTransform(mem, gt);
    GDALSetProjection(mem, kAlbers);
    std::vector<double> row(static_cast<size_t>(g.w));
    for (size_t b = 0; b < bands.size(); ++b) {
        GDALRasterBandH band = GDALGetRasterBand(mem, static_cast<int>(b) + 1);
        for (int y = 0; y < g.h; ++y) {
            for (int x = 0; x < g.w; ++x) row[static_cast<size_t>(x)] = bands[b](x, y);
            ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, y, g.w, 1, row.data(), g.w, 1, GDT_Float64, 0, 0), CE_None);
        }
    }
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName(driver), path.c_str(), mem, FALSE, nullptr, nullptr, nullptr);
    ASSERT_NE(out, nullptr) << CPLGetLastErrorMsg();
    GDALClose(out);
    GDALClose(mem);
}

std::string FileText(const fs::path& p) {
    std::ifstream f(p);
    return {std::istreambuf_iterator<char>(f), {}};
}

std::vector<uint8_t> FileBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

class GisLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("torvex-gis-layers-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // FBFM40 fuels: grass in the west, timber understory in the east, a lake in the south-west;
        // the ground on a coarser grid of its own, offset from the fuels'.
        const Grid fuels{700, 500, -1500000, 2000000, 30};
        WriteRaster(dir / "fuel.tif", "GTiff", fuels, {[](int c, int r) {
                        if (c < 150 && r > 380) return 98.0;
                        return c < 350 ? 102.0 : 165.0;
                    }});
        WriteRaster(dir / "dem.tif", "GTiff", {380, 280, -1500250, 2000170, 60},
                    {[](int c, int r) { return 700 + 2 * c + r; }});
        const CellValue flat = [](int, int) { return 0; };
        WriteRaster(dir / "land.lcp", "LCP", {300, 300, -1400000, 1990000, 30},
                    {[](int c, int r) { return 800 + 3 * c + 2 * r; }, flat, flat,
                     [](int c, int r) { return 1 + (c / 20 + r / 20) % 13; }, flat});
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(GisLayersTest, DraggedWindowIsWhatTorvexLessonBuildMakesOfTheDescription) {
    struct Case {
        const char* name;
        gis::OverviewSource source;
        QPoint from, to;                 // the drag, in the view's pixels from its middle
        std::optional<double> cellM;     // none: the raster's own
        bool forty;                      // FBFM40 codes, kept as themselves
    } const cases[] = {
        {"fuel and elevation rasters, larger cells", {(dir / "fuel.tif").string(), (dir / "dem.tif").string(), false},
         {0, 0}, {-60, 40}, 45.0, true},
        {"a landscape file at its own cells", {(dir / "land.lcp").string(), "", true}, {0, 0}, {30, -20}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        GisLayersDialog d;
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // Its Take button within a 1366 x 768 screen, with room for a title bar and a panel.
        EXPECT_LE(d.minimumSizeHint().height(), 768 - 60) << c.name;
        EXPECT_LE(d.minimumSizeHint().width(), 1366) << c.name;
        ASSERT_TRUE(d.SetSource(c.source)) << c.name << ": " << d.MessageText()->text().toStdString();
        d.findChild<QDoubleSpinBox*>("spnGisCellSize")->setValue(c.cellM.value_or(0));
        const QPoint middle = d.View()->rect().center();
        const auto before = d.Centre();
        QTest::mousePress(d.View(), Qt::LeftButton, {}, middle + c.from);
        EXPECT_FALSE(d.TakeButton()->isEnabled()) << c.name;  // not before its summary is shown
        QTest::mouseMove(d.View(), middle + c.to);
        QTest::mouseRelease(d.View(), Qt::LeftButton, {}, middle + c.to);
        EXPECT_NE(d.Centre(), before) << c.name;
        ASSERT_TRUE(d.TakeButton()->isEnabled()) << c.name << ": " << d.MessageText()->text().toStdString();
        EXPECT_TRUE(d.SummaryText()->toPlainText().contains(c.forty ? "the 40 Scott and Burgan fuel models, kept as themselves" : "the 13 fuel models"))
            << c.name << ": " << d.SummaryText()->toPlainText().toStdString();
        EXPECT_TRUE(d.SummaryText()->toPlainText().contains("\nelevation: ")) << c.name;  // as build prints it

        d.TakeButton()->click();
        ASSERT_TRUE(d.Taken()) << c.name << ": " << d.MessageText()->text().toStdString();
        // The description names its rasters from its own folder, so that it moves with them.
        const fs::path json = dir / "window.json", built = dir / "built.fgl", saved = dir / "saved.fgl";
        ASSERT_TRUE(d.SaveDescription(QString::fromStdString(json.string()))) << d.MessageText()->text().toStdString();
        const nlohmann::json written = nlohmann::json::parse(std::ifstream(json));
        for (const char* key : {"map", "elevation", "landscape"})
            if (written.contains(key)) {
                EXPECT_FALSE(fs::path(written[key].get<std::string>()).is_absolute()) << c.name << ": " << key;
            }
        const fs::path moved = dir / "moved";
        fs::create_directories(moved);
        // Each raster with its side files (a landscape's projection stands beside it).
        for (const std::string& file : {c.source.fuels, c.source.elevation})
            for (const auto& entry : fs::directory_iterator(dir))
                if (!file.empty() && entry.is_regular_file() &&
                    entry.path().filename().string().rfind(fs::path(file).stem().string() + ".", 0) == 0)
                    fs::copy_file(entry.path(), moved / entry.path().filename(), fs::copy_options::overwrite_existing);
        fs::copy_file(json, moved / "window.json", fs::copy_options::overwrite_existing);
        for (const fs::path& at : {json, moved / "window.json"}) {
            fs::remove(built);
            const std::string cmd = "cd / && '" TORVEX_PROGRAM_DIR "/torvex-lesson' build '" + at.string() + "' -o '" +
                                    built.string() + "' >/dev/null 2>'" + (dir / "err.txt").string() + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << c.name << ": " << at << ": " << FileText(dir / "err.txt");
            const auto taken = d.Taken()->Save(saved, false);
            ASSERT_TRUE(taken.ok) << c.name << ": " << taken.error;
            EXPECT_EQ(FileBytes(saved), FileBytes(built)) << c.name << ": " << at;
        }
        EXPECT_EQ(d.Taken()->Ground().Present(), true) << c.name;
    }
}

TEST_F(GisLayersTest, EnterInAPathFieldShowsTheLayersWithoutTakingTheWindow) {
    GisLayersDialog d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto* fuels = d.findChild<QLineEdit*>("txtFuelRaster");
    fuels->setFocus();
    QTest::keyClicks(fuels, QString::fromStdString((dir / "fuel.tif").string()));
    QTest::keyClick(fuels, Qt::Key_Return);
    EXPECT_TRUE(d.Overview().has_value()) << d.MessageText()->text().toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.Taken().has_value());
}

TEST_F(GisLayersTest, LayersItCannotReadSayWhyAndKeepTheWindowShown) {
    GisLayersDialog d;
    ASSERT_TRUE(d.SetSource({(dir / "fuel.tif").string(), "", false}));
    const auto centre = d.Centre();
    struct Case {
        const char* name;
        gis::OverviewSource source;
    } const cases[] = {
        {"no such file", {(dir / "none.tif").string(), "", false}},
        {"heights given as fuels", {(dir / "dem.tif").string(), "", false}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(d.SetSource(c.source)) << c.name;
        const QString said = d.MessageText()->text();
        EXPECT_FALSE(said.isEmpty()) << c.name;
        EXPECT_FALSE(said.contains('\n')) << c.name;
        EXPECT_EQ(d.Centre(), centre) << c.name;
        EXPECT_TRUE(d.Overview().has_value()) << c.name;
    }
}

// A laptop's 1366 x 768: the dialog opens no larger than the screen, and shrunk to the laptop's
// rows with a frame around it, Take This Window and Cancel are still inside it.
TEST_F(GisLayersTest, FitsALaptopScreenWithItsButtonsInSight) {
    GisLayersDialog d;
    ASSERT_TRUE(d.SetSource({(dir / "fuel.tif").string(), (dir / "dem.tif").string(), false}));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QSize screen = d.screen()->availableGeometry().size();
    EXPECT_LE(d.width(), screen.width());
    EXPECT_LE(d.height(), screen.height());
    const QSize least = d.minimumSizeHint().expandedTo(d.minimumSize());
    EXPECT_LE(least.width(), 1366) << "at least " << least.width() << " px wide";
    EXPECT_LE(least.height(), 768 - 60) << "at least " << least.height() << " px high";
    d.resize(1366, 768 - 60);
    QApplication::processEvents();
    for (QPushButton* b : {d.TakeButton(), d.SaveDescriptionButton()})
        EXPECT_TRUE(d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size()))) << b->text().toStdString();
}

// The cell size starts at the raster's own and steps up from it, never below it; a size too large
// for the raster says the largest that fits, and that size is taken.
TEST_F(GisLayersTest, CellSizeStepsUpFromTheRastersOwnAndSaysTheLargestThatFits) {
    GisLayersDialog d;
    ASSERT_TRUE(d.SetSource({(dir / "fuel.tif").string(), "", false}));
    auto* cell = d.findChild<QDoubleSpinBox*>("spnGisCellSize");
    EXPECT_EQ(cell->text(), "the raster's own");
    EXPECT_FALSE(d.CellSize().has_value());
    cell->stepBy(1);
    ASSERT_TRUE(d.CellSize().has_value());
    EXPECT_GT(*d.CellSize(), 30.0);
    cell->stepBy(-2);
    EXPECT_FALSE(d.CellSize().has_value());
    EXPECT_EQ(cell->text(), "the raster's own");

    // 500 rows of 30 m: 256 cells of 58 m fit, of 59 m do not.
    cell->setValue(100);
    EXPECT_FALSE(d.TakeButton()->isEnabled());
    const QString said = d.MessageText()->text();
    EXPECT_TRUE(said.contains("largest cell size that fits: 58 m")) << said.toStdString();
    EXPECT_FALSE(said.contains("covers")) << said.toStdString();
    cell->setValue(58);
    EXPECT_TRUE(d.TakeButton()->isEnabled()) << d.MessageText()->text().toStdString();
}

}  // namespace
}  // namespace torvex::test
