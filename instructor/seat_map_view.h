// A seat's map as the console draws it from the seat's paint: the large live view (clicks choose a
// cell) and the small pictures of the seat table and the class view.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "base/picture.h"
#include "display/ground_view.h"

namespace torvex {

// The relief laid over a seat's map where the lesson has terrain, as the trainee's window shows it
// (hillshade on, contours off); `ground` is the lesson's picture before any run painted on it.
struct SeatRelief {
    GroundView view;
    const std::vector<uint32_t>* ground = nullptr;
    bool Shows() const { return ground && view.Shows(); }
};

// The picture as an image (0x00BBGGRR to Qt's 0xAARRGGBB), with the relief where there is one.
QImage PictureImage(const MapPicture& picture, const SeatRelief* relief = nullptr);
// The nearest pixel of the picture for each pixel of a size x size image.
QImage PictureThumbnail(const MapPicture& picture, int size, const SeatRelief* relief = nullptr);

class SeatMapView : public QWidget {
    Q_OBJECT
public:
    explicit SeatMapView(QWidget* parent = nullptr);

    // Shows the picture (copied) under the relief; null shows the blank.
    void Show(const MapPicture* picture, const SeatRelief* relief = nullptr);
    // Marks the cell a spot fire would go to; (-1, -1) clears it.
    void MarkCell(int x, int y);
    const QImage& Shown() const { return image_; }

    std::function<void(int cellX, int cellY)> onCellClicked;

    QSize sizeHint() const override { return {300, 300}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QRect Target() const;

    QImage image_;
    int markX_ = -1, markY_ = -1;
};

}  // namespace torvex
