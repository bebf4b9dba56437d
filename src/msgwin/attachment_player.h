#pragma once

#include "platform/file.h"

#include <QPointer>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

namespace quillet {

/// Plays the sound and video attachments of the attachment browser, one at a time: a sound plays on while the
/// browser is open, a video in a window of its own. The media machinery is made on first use, and failures show
/// nothing.
class TAttachPlayer {
public:
    TAttachPlayer();
    TAttachPlayer(const TAttachPlayer&) = delete;
    TAttachPlayer& operator=(const TAttachPlayer&) = delete;
    ~TAttachPlayer();

    /// Starts the file; false when it cannot be read.
    bool PlayFile(const Path& file, bool video);
    void Stop();
    /// Lets go of the file, and closes a video's window.
    void Close();
    /// The file playing or paused, empty when there is none.
    const Path& GetFile() const { return file_; }
    bool IsOpen() const { return !file_.empty(); }

private:
    std::unique_ptr<QMediaPlayer> player_;
    QAudioOutput* output_ = nullptr;
    QPointer<QVideoWidget> screen_;
    Path file_;
};

} // namespace quillet
