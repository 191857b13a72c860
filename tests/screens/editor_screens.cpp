// torvex-editor-screens: the pictures of the README's "Making a lesson", taken of the real editor,
// its GIS layers dialog and the console under a desktop at 1366 x 768 (scripts/editor-screens).
#include <gdal.h>
#include <cpl_string.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "authoring/fuel_codes.h"
#include "authoring/texts.h"
#include "instructor/console_window.h"
#include "ui/qt/editor_preview.h"
#include "ui/qt/editor_wiring.h"
#include "ui/qt/gis_layers_dialog.h"
#include "ui/qt/lesson_editor.h"

namespace fs = std::filesystem;
using namespace torvex;
using lessontool::CellPoint;

namespace {

const char* const kAlbers =
    "PROJCS[\"NAD83 / Conus Albers\",GEOGCS[\"NAD83\",DATUM[\"North_American_Datum_1983\",SPHEROID[\"GRS 1980\","
    "6378137,298.257222101]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION["
    "\"Albers_Conic_Equal_Area\"],PARAMETER[\"latitude_of_center\",23],PARAMETER[\"longitude_of_center\",-96],"
    "PARAMETER[\"standard_parallel_1\",29.5],PARAMETER[\"standard_parallel_2\",45.5],PARAMETER[\"false_easting\",0],"
    "PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]";

// A one-band 16-bit GeoTIFF in the national projection.
bool WriteRaster(const fs::path& path, int w, int h, double west, double north, double cellM,
                 const std::function<double(int, int)>& value) {
    GDALAllRegister();
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", w, h, 1, GDT_Int16, nullptr);
    if (!mem) return false;
    double gt[6] = {west, cellM, 0, north, 0, -cellM};
    GDALSetGeoTransform(mem, gt);
    GDALSetProjection(mem, kAlbers);
    std::vector<double> row(static_cast<size_t>(w));
    GDALRasterBandH band = GDALGetRasterBand(mem, 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) row[static_cast<size_t>(x)] = value(x, y);
        if (GDALRasterIO(band, GF_Write, 0, y, w, 1, row.data(), w, 1, GDT_Float64, 0, 0) != CE_None) return false;
    }
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName("GTiff"), path.c_str(), mem, FALSE, nullptr, nullptr, nullptr);
    GDALClose(mem);
    if (!out) return false;
    GDALClose(out);
    return true;
}

// Let the window system draw, then take the whole screen.
void Shot(const fs::path& out, const std::string& name) {
    QTest::qWait(700);
    const std::string cmd = "import -window root '" + (out / (name + ".png")).string() + "'";
    if (std::system(cmd.c_str()) != 0) std::cerr << "torvex-editor-screens: " << cmd << " failed\n";
    else std::cout << name << ".png\n";
}

void ShowTab(LessonEditor& e, int index) { e.findChild<QTabWidget*>("editorTabs")->setCurrentIndex(index); }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: torvex-editor-screens OUTPUT-FOLDER WORK-FOLDER\n";
        return 2;
    }
    const fs::path out = argv[1], work = argv[2];
    fs::create_directories(out);
    fs::create_directories(work);
    const std::string programDir = TORVEX_PROGRAM_DIR;

    // A valley of grass between timbered ridges, a river and a lake, on one grid; the ground on a
    // coarser grid of its own, as national rasters come.
    const fs::path fuel = work / "fuel.tif", dem = work / "dem.tif";
    const bool made =
        WriteRaster(fuel, 900, 700, -1500000, 2000000, 30,
                    [](int c, int r) {
                        const double ridge = std::abs(std::sin(c / 90.0) * 120 + 350 - r);
                        if (std::abs(c - 420 - std::sin(r / 40.0) * 25) < 3) return 98.0;  // river
                        if ((c - 150) * (c - 150) + (r - 560) * (r - 560) < 3600) return 98.0;  // lake
                        if (ridge < 60) return 102.0;                                         // grass
                        if (ridge < 110) return 142.0;                                        // shrub
                        return (c / 60 + r / 80) % 3 == 0 ? 183.0 : 165.0;                    // timber
                    }) &&
        WriteRaster(dem, 460, 360, -1500250, 2000170, 60,
                    [](int c, int r) { return 900 + 300 * std::abs(std::cos(r / 60.0)) + c / 2.0; });
    if (!made) {
        std::cerr << "torvex-editor-screens: the rasters could not be written: " << CPLGetLastErrorMsg() << "\n";
        return 1;
    }

    // 1. GIS layers: the window dragged over the ground, its summary shown.
    GisLayersDialog gis;
    gis.resize(1180, 700);
    gis.show();
    if (!QTest::qWaitForWindowExposed(&gis)) std::cerr << "torvex-editor-screens: no window shown\n";
    // The paths as typed or browsed to; the layers shown as the fields are left.
    if (auto* f = gis.findChild<QLineEdit*>("txtFuelRaster")) f->setText(QString::fromStdString(fuel.string()));
    if (auto* f = gis.findChild<QLineEdit*>("txtElevationRaster")) f->setText(QString::fromStdString(dem.string()));
    if (!gis.SetSource({fuel.string(), dem.string(), false})) {
        std::cerr << "torvex-editor-screens: " << gis.MessageText()->text().toStdString() << "\n";
        return 1;
    }
    const QPoint middle = gis.View()->rect().center();
    QTest::mousePress(gis.View(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(gis.View(), middle + QPoint(-40, 30));
    QTest::mouseRelease(gis.View(), Qt::LeftButton, {}, middle + QPoint(-40, 30));
    Shot(out, "editor-gis-layers");
    gis.TakeButton()->click();
    if (!gis.Taken()) {
        std::cerr << "torvex-editor-screens: the window was not taken\n";
        return 1;
    }

    // 2. Painting: a road across the valley, a burn scar brushed in, the brush over the map.
    auto* editor = new LessonEditor(programDir, std::move(*gis.Taken()));
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    EditorPreview& preview = CompleteLessonEditor(*editor, programDir);
    editor->show();
    if (!QTest::qWaitForWindowExposed(editor)) std::cerr << "torvex-editor-screens: no editor shown\n";
    editor->ApplyMapEdit(editor->Draft().Line({0, 200}, {255, 150}, lessontool::kRockCode), "Line");
    editor->SetFuel(1);
    editor->SetBrushSize(9);
    editor->SetTool(LessonEditor::Tool::Brush);
    editor->ApplyMapEdit(editor->Draft().Brush({60, 60}, 9, 1), "Brush");
    QTest::mouseMove(&editor->MapView(), editor->MapView().CellCentre({80, 70}));
    ShowTab(*editor, 0);
    Shot(out, "editor-painting");

    // 3. Conditions with the behaviour of each fuel on the map.
    editor->ConditionBox("StartWindSpeed")->setValue(12);
    editor->ConditionBox("RelativeHumidity")->setValue(18);
    ShowTab(*editor, 0);
    Shot(out, "editor-conditions");

    // 4. Resources: classes copied from a demo lesson, four resources, one arriving later.
    editor->CopyClassesFrom(QString::fromStdString(programDir + "/lessons/02-brush-and-timber.fgl"));
    editor->EditRecords("Roster", [](LessonEditor::Records& r) {
        const std::pair<const char*, const char*> named[] = {
            {"Crew 1", "Crew"}, {"Crew 2", "Crew"}, {"Tanker 12", "Tanker"}, {"Helicopter 7H", "Helicopter"}};
        for (int i = 0; i < 4; ++i) {
            LessonResource x;
            x.Name = named[i].first;
            x.ClassName = r.classes.front().ClassName;
            for (const ResourceClass& c : r.classes)
                if (c.ClassName.find(named[i].second) != std::string::npos) x.ClassName = c.ClassName;
            x.InitialStatus = lessontool::PadTo(i % 2 == 0 ? "Active" : "Callup", 10);
            x.CallupDelay = static_cast<int16_t>(i % 2 == 0 ? 0 : 15 * (i + 1));
            x.ResourceNote = lessontool::PadTo("", 10);
            x.HourlyCost = static_cast<int16_t>(400 + 150 * i);
            r.resources.push_back(x);
        }
    });
    ShowTab(*editor, 1);
    Shot(out, "editor-resources");

    // 5. The script: the ignition clicked on the map, arrivals, an afternoon wind change, the end.
    editor->SetTool(LessonEditor::Tool::Ignition);
    QTest::mouseClick(&editor->MapView(), Qt::LeftButton, {}, editor->MapView().CellCentre({110, 175}));
    editor->AddEvent("ARRIVAL", 13 * 60 + 20);
    editor->AddEvent("ARRIVAL", 13 * 60 + 45);
    editor->AddEvent("WIND CHANGE", 15 * 60);
    editor->EditRecords("Wind", [](LessonEditor::Records& r) {
        for (ScenarioEvent& e : r.events)
            if (e.EventType == "WIND CHANGE") {
                e.NewWindDirection = 270;
                e.NewWindSpeed = 18;
            }
    });
    editor->AddEvent("END OF SIMULATION", 19 * 60);
    ShowTab(*editor, 2);
    Shot(out, "editor-script");

    // 6. The preview of the unfought fire.
    if (!QTest::qWaitFor([&] { return !preview.Running() && preview.Shown(); }, 60000))
        std::cerr << "torvex-editor-screens: no preview\n";
    ShowTab(*editor, 0);
    Shot(out, "editor-preview");

    // 7. A refused save (an ignition moved off the map), then the lesson saved.
    editor->EditRecords("Off the map", [](LessonEditor::Records& r) { r.events.front().IgniteX = 300; });
    editor->SaveAs(QString::fromStdString((work / "ridge-valley.fgl").string()));
    ShowTab(*editor, 2);
    Shot(out, "editor-save-refused");
    if (editor->RefusalBox()) editor->RefusalBox()->close();
    editor->Undo().undo();
    const QString saved = QString::fromStdString((work / "ridge-valley.fgl").string());
    if (!editor->SaveAs(saved)) {
        std::cerr << "torvex-editor-screens: the lesson was not saved\n";
        return 1;
    }
    ShowTab(*editor, 0);
    Shot(out, "editor-saved");
    editor->close();
    delete editor;

    // 8. The console: the lesson opened in the editor from File > Edit Lesson..., Use in Exercise.
    ConsoleOptions o;
    o.programDir = QString::fromStdString(programDir);
    o.port = 0;
    o.listen = "127.0.0.1";
    o.code = "K7P2QX";
    o.recordsDir = QString::fromStdString((work / "records").string());
    o.lessonPath = saved;
    ConsoleWindow console(o);
    console.resize(1300, 720);
    console.show();
    if (!QTest::qWaitForWindowExposed(&console)) std::cerr << "torvex-editor-screens: no console shown\n";
    console.OpenLesson(saved);
    console.OpenLessonEditor(ConsoleWindow::LessonFrom::Existing);
    QTest::qWait(300);
    LessonEditor* fromConsole = console.findChild<LessonEditor*>();
    if (fromConsole) {
        QMenu* file = fromConsole->menuBar()->actions().front()->menu();
        QTimer::singleShot(200, [&] { Shot(out, "console-use-in-exercise"); file->close(); });
        file->popup(fromConsole->mapToGlobal(fromConsole->menuBar()->geometry().bottomLeft()));
        QTest::qWait(1500);
        fromConsole->UseInExerciseAction()->trigger();
        fromConsole->close();
    }
    Shot(out, "console-exercise-lesson");
    return 0;
}
