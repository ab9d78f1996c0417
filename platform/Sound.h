// The sound device seam: the system's default beep now, playing and recording later.
#pragma once

namespace platform {

// What the application asks of the sound device. The application owns one implementation and
// passes it by reference; tests pass a RecordingSound.
class Sound {
public:
    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    virtual ~Sound();

    // The system's default beep.
    virtual void beep() = 0;
    // The system's exclamation sound (a warning).
    virtual void exclamation() = 0;
};

// The real device: the window system's beep.
class QtSound final : public Sound {
public:
    void beep() override;
    void exclamation() override;
};

// A double that counts what was asked of it and makes no sound.
class RecordingSound final : public Sound {
public:
    void beep() override { ++beeps; }
    void exclamation() override { ++exclamations; }

    int beeps = 0;
    int exclamations = 0;
};

} // namespace platform
