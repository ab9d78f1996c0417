// The stored form of a radiograph picture: bitmap file data, with or without the 8-byte graphic header.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace imaging {

// The graphic header: a 16-bit count (1), a 16-bit type (0x0100) and the 32-bit size of the data
// that follows, little-endian. Pictures placed through the picture box are stored with it; files
// loaded as they are, without.
constexpr int GraphicHeaderSize = 8;

// True when the value starts with a header that describes exactly the rest of the value.
bool hasGraphicHeader(const QByteArray& stored);
// The picture data of a stored value: after the header when it has one, otherwise all of it.
QByteArray pictureData(const QByteArray& stored);
// A picture's data with the header in front.
QByteArray withGraphicHeader(const QByteArray& data);

// A picture as bitmap (BMP) file data.
QByteArray bitmapData(const QImage& picture);
// The value stored for a picture placed through the picture box: bitmap data with the header.
QByteArray storedFromPicture(const QImage& picture);

// Reads a stored value: bitmaps, and GIF, JPEG or PNG pictures loaded as they are. A null image when
// the value is empty; a null image and the loader's message in error when no loader reads it.
QImage readPicture(const QByteArray& stored, QString* error = nullptr);
QString invalidPictureMessage();

} // namespace imaging
