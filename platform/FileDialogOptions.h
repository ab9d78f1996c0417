#pragma once

#include <QString>

namespace platform {

// What an open/save file dialog is asked to show.
struct FileDialogOptions {
    QString title;
    QString initialDirectory;
    QString fileName; // proposed file name, may include a directory
    // Either Qt style "Texto (*.txt);;Todos (*.*)" or Windows style "Texto|*.txt|Todos|*.*".
    QString filter;
    QString defaultExtension;      // appended when the user types a name without one; dot or "*." optional
    bool confirmOverwrite = false; // ask before replacing an existing file (save only)

    // The filter in the form QFileDialog takes.
    QString qtFilter() const;
    // defaultExtension without a leading dot or "*.".
    QString defaultSuffix() const;

    static QString toQtFilter(const QString& filter);

    friend bool operator==(const FileDialogOptions&, const FileDialogOptions&) = default;
};

} // namespace platform
