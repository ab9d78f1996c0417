// The picture box of the "Raios X" page: the stored radiograph, its clipboard commands and its errors.
#pragma once

#include "controls/DBImage.h"

namespace imaging {

// Shows the current row's picture in its stored form (with or without the graphic header). A picture
// that no loader reads shows an empty box, and the loader's message is told each time the row is
// shown on screen; the row keeps its bytes.
class RadiographImage : public controls::DBImage {
    Q_OBJECT
public:
    explicit RadiographImage(QWidget* parent = nullptr);

    // Each puts the row into edit mode when it changes the picture; the change is stored with the row.
    void cutToClipboard();
    void copyToClipboard() const;
    void pasteFromClipboard(); // only when the clipboard holds a picture

protected:
    QImage readPicture(const QByteArray& bytes) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reportSoon();

    QByteArray m_unreadable; // the shown row's bytes when no loader reads them
    bool m_reported = false;
};

} // namespace imaging
