/*
 * Makes a solid 320x180 JPEG whose colour comes from a hash of the file ID, so one ID always gives
 * the same picture within a run.
 */
#include "generated_thumbnail.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <functional>

namespace kovra::test {

uint32_t generatedThumbnailColour(const std::string& fileId) {
    // Hue from the ID, full saturation: never the placeholder's grey-blue.
    const int hue = static_cast<int>(std::hash<std::string>{}(fileId) % 360);
    // The mask drops the alpha byte that rgb() sets, leaving 0xRRGGBB.
    return QColor::fromHsv(hue, 255, 230).rgb() & 0xffffffu;
}

std::string generatedThumbnailJpeg(const std::string& fileId) {
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(QColor(QRgb(generatedThumbnailColour(fileId))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes.toStdString();
}

}  // namespace kovra::test
