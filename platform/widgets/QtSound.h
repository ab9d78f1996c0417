// The real sound device: the window system's beep, Qt Multimedia for the wave-audio device.
#pragma once

#include "platform/Sound.h"

#include <memory>

namespace platform {

class QtSound final : public Sound {
public:
    QtSound();
    ~QtSound() override;

    void beep() override;
    void exclamation() override;
    void open(const QString& fileName) override;
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void next() override;
    void record() override;
    void save(const QString& fileName) override;
    void close() override;
    Mode mode() const override;

private:
    class Device;
    std::unique_ptr<Device> m_device;
};

} // namespace platform
