// A seat's map as the console draws it from the seat's paint: the large live view (clicks choose a
// cell) and the small pictures of the seat table and the class view.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "base/picture.h"

namespace torvex {

// The picture as an image (0x00BBGGRR to Qt's 0xAARRGGBB), every pixel or every `step`-th one.
QImage PictureImage(const MapPicture& picture);
QImage PictureThumbnail(const MapPicture& picture, int size);

class SeatMapView : public QWidget {
    Q_OBJECT
public:
    explicit SeatMapView(QWidget* parent = nullptr);

    // Shows the picture (copied); an empty image shows the blank.
    void Show(const MapPicture* picture);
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
