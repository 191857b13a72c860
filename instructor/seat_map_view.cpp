// A seat's map as the console draws it.
#include "instructor/seat_map_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace torvex {

namespace {
inline QRgb ToRgb(uint32_t c) { return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

inline uint32_t Pixel(const MapPicture& picture, const SeatRelief* relief, int x, int y) {
    return relief ? ShownColour(relief->view, *relief->ground, picture, x, y)
                  : picture.pixels[static_cast<size_t>(y) * MapPicture::kSize + x];
}
}  // namespace

QImage PictureImage(const MapPicture& picture, const SeatRelief* relief) {
    if (relief && !relief->Shows()) relief = nullptr;
    QImage image(MapPicture::kSize, MapPicture::kSize, QImage::Format_RGB32);
    for (int y = 0; y < MapPicture::kSize; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < MapPicture::kSize; ++x) dst[x] = ToRgb(Pixel(picture, relief, x, y));
    }
    return image;
}

// Nearest pixel of each thumbnail pixel: a few thousand reads, cheap enough for every status.
QImage PictureThumbnail(const MapPicture& picture, int size, const SeatRelief* relief) {
    if (relief && !relief->Shows()) relief = nullptr;
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        const int py = (y * MapPicture::kSize + MapPicture::kSize / 2) / size;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x)
            dst[x] = ToRgb(Pixel(picture, relief, (x * MapPicture::kSize + MapPicture::kSize / 2) / size, py));
    }
    return image;
}

SeatMapView::SeatMapView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(240, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::CrossCursor);
    setToolTip("The selected seat's map. Click a cell to aim a spot fire there.");
}

void SeatMapView::Show(const MapPicture* picture, const SeatRelief* relief) {
    image_ = picture ? PictureImage(*picture, relief) : QImage();
    update();
}

void SeatMapView::MarkCell(int x, int y) {
    markX_ = x;
    markY_ = y;
    update();
}

QRect SeatMapView::Target() const {
    const int side = std::min(width(), height());
    return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

void SeatMapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect t = Target();
    if (image_.isNull()) {
        p.fillRect(t, Qt::darkGray);
        p.setPen(Qt::white);
        p.drawText(t, Qt::AlignCenter, "Select a seat to see its map");
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(t, image_);
    if (markX_ >= 0) {
        const double scale = t.width() / 256.0;
        const QPointF c(t.left() + (markX_ + 0.5) * scale, t.top() + (markY_ + 0.5) * scale);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::yellow, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 7, 7);
        p.drawLine(c - QPointF(11, 0), c + QPointF(11, 0));
        p.drawLine(c - QPointF(0, 11), c + QPointF(0, 11));
    }
}

void SeatMapView::mousePressEvent(QMouseEvent* e) {
    const QRect t = Target();
    const QPointF at = e->position();
    if (!t.contains(at.toPoint()) || !onCellClicked) return;
    const int x = std::clamp(static_cast<int>((at.x() - t.left()) * 256.0 / t.width()), 0, 255);
    const int y = std::clamp(static_cast<int>((at.y() - t.top()) * 256.0 / t.height()), 0, 255);
    onCellClicked(x, y);
}

}  // namespace torvex
