// "New from GIS Layers...": a fuel raster with an optional elevation raster, or a landscape file,
// shown whole; the 256 x 256 window dragged over it and its cell size picked, the recoding summary
// shown, and the draft built from that window as torvex-lesson build builds its description.
#pragma once

#include <QDialog>
#include <QImage>
#include <filesystem>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "authoring/lesson_build.h"
#include "authoring/lesson_draft.h"
#include "authoring/raster_overview.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace torvex {

class GisLayersDialog;

// The whole raster with the window over it; a drag moves the window.
class OverviewView : public QWidget {
    Q_OBJECT
public:
    explicit OverviewView(GisLayersDialog& dialog);
    void SetImage(QImage image);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPointF ToOverview(QPointF p) const;  // widget -> overview pixels
    QPointF Origin() const;
    GisLayersDialog& dialog_;
    QImage image_;
};

class GisLayersDialog : public QDialog {
    Q_OBJECT
public:
    explicit GisLayersDialog(QWidget* parent = nullptr);

    // The editor's DraftSource: the dialog shown; none when cancelled.
    static std::optional<lessontool::LessonDraft> Ask(QWidget* over);

    // The layers shown (as Browse... sets them); false with the reason on the message line.
    bool SetSource(const gis::OverviewSource& source);
    // The window dragged to this overview position (pixels).
    void DragTo(double px, double py);
    // Cells of this many metres; none: the raster's own.
    void SetCellSize(std::optional<double> metres);
    // The window built as it stands and its summary as torvex-lesson build prints it, refreshed
    // when a drag ends.
    void RefreshSummary();

    const std::optional<gis::RasterOverview>& Overview() const { return overview_; }
    std::pair<double, double> Centre() const { return centre_; }
    std::optional<double> CellSize() const;
    // The whole description the draft is built of: the sample records of a new lesson and the window;
    // with savedIn, the folder it is to be saved in, its rasters named relative to that folder.
    nlohmann::json Description(const std::filesystem::path& savedIn = {}) const;
    // Writes that description to path, its rasters named from path's folder; false with the reason
    // on the message line.
    bool SaveDescription(const QString& path);
    // The draft of the window as last summarised; none with the reason on the message line.
    std::optional<lessontool::LessonDraft> Build();
    std::optional<lessontool::LessonDraft>& Taken() { return taken_; }

    QPlainTextEdit* SummaryText() const { return summary_; }
    QLabel* MessageText() const { return message_; }
    QPushButton* TakeButton() const { return take_; }
    QPushButton* SaveDescriptionButton() const { return saveDescription_; }
    OverviewView* View() const { return view_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class OverviewView;
    gis::OverviewSource FromFields() const;
    void LoadFromFields();
    void Browse(QLineEdit* field, const QString& title, const QString& filter);
    void ShowError(const QString& text);

    std::optional<gis::RasterOverview> overview_;
    gis::OverviewSource source_;
    std::pair<double, double> centre_{0, 0};
    std::optional<lessontool::LessonDraft> taken_;
    std::optional<lessontool::BuiltLesson> built_;  // the window as its summary shows it

    QRadioButton* rasters_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QLineEdit* fuels_ = nullptr;
    QLineEdit* elevation_ = nullptr;
    QLineEdit* lcp_ = nullptr;
    QDoubleSpinBox* cell_ = nullptr;
    OverviewView* view_ = nullptr;
    QPlainTextEdit* summary_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* take_ = nullptr;
    QPushButton* saveDescription_ = nullptr;
};

}  // namespace torvex
