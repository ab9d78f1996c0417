// The radiograph picture box: reading the stored form, the clipboard, and telling of unreadable pictures.
#include "imaging/RadiographImage.h"

#include "imaging/StoredPicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace imaging {

// The box itself is set up by DBImage; this class adds only the report state and the clipboard
// commands.
RadiographImage::RadiographImage(QWidget* parent) : controls::DBImage(parent)
{
}

QImage RadiographImage::readPicture(const QByteArray& bytes)
{
    // Empty bytes mean the row has no picture, not an unreadable one. Like a readable picture,
    // they clear the pending report.
    const QImage picture = imaging::readPicture(bytes);
    if (!picture.isNull() || bytes.isEmpty()) {
        m_unreadable.clear();
        m_reported = false;
        return picture;
    }
    // When the same unreadable bytes are read again, the flag is kept, so redrawing one row does
    // not repeat the message; different bytes start a new report.
    if (bytes != m_unreadable) {
        m_unreadable = bytes;
        m_reported = false;
    }
    reportSoon();
    return picture;
}

// Told once the dataset has finished moving, and only while the box is on screen.
void RadiographImage::reportSoon()
{
    if (!isVisible() || m_reported)
        return;
    // The zero-delay timer runs the report later, from the event loop. Because the state may
    // change before then, the lambda checks it all again. Using this as the context drops the call
    // if the box is destroyed.
    QTimer::singleShot(0, this, [this] {
        if (m_reported || m_unreadable.isEmpty() || !isVisible() || !dataSource())
            return;
        m_reported = true;
        dataSource()->reportError(invalidPictureMessage());
    });
}

void RadiographImage::showEvent(QShowEvent* event)
{
    controls::DBImage::showEvent(event);
    if (!m_unreadable.isEmpty())
        reportSoon();
}

void RadiographImage::hideEvent(QHideEvent* event)
{
    controls::DBImage::hideEvent(event);
    // Clearing the flag on hide makes the next showEvent report the same bytes again.
    m_reported = false;
}

void RadiographImage::copyToClipboard() const
{
    if (!picture().isNull())
        QGuiApplication::clipboard()->setImage(picture());
}

void RadiographImage::cutToClipboard()
{
    if (picture().isNull())
        return;
    // The copy is taken first because picture() is null once it has been cleared. The clipboard is
    // set only if clearPicture succeeds.
    const QImage cut = picture();
    if (clearPicture())
        QGuiApplication::clipboard()->setImage(cut);
}

void RadiographImage::pasteFromClipboard()
{
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    if (!clipboard || !clipboard->hasImage())
        return;
    // The clipboard's image data arrives as a QVariant; a failed cast gives a null image, which is
    // ignored.
    const QImage pasted = qvariant_cast<QImage>(clipboard->imageData());
    if (!pasted.isNull())
        loadPicture(storedFromPicture(pasted));
}

} // namespace imaging
