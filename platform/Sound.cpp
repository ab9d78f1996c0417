// The sound device seam: the window system's beep.
#include "platform/Sound.h"

#include <QApplication>

namespace platform {

Sound::~Sound() = default;

void QtSound::beep()
{
    QApplication::beep();
}

void QtSound::exclamation()
{
    // The window system offers one warning sound: its beep.
    QApplication::beep();
}

} // namespace platform
