/*
 * Playback shares one media player and one audio output, made when the first readable file is
 * played, while a video also gets a fresh window. Starting a file closes the one before, so the
 * stored path, the player's source and the window all belong to the same attachment.
 */
#include "msgwin/attachment_player.h"

#include "platform/qt_text.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

#include <unistd.h>

namespace quillet {

TAttachPlayer::TAttachPlayer() = default;

TAttachPlayer::~TAttachPlayer()
{
    Close();
}

bool TAttachPlayer::PlayFile(const Path& file, bool video)
{
    // Closing comes before the read check, so an unreadable file still ends whatever was playing.
    Close();
    if (access(file.c_str(), R_OK) != 0)
        return false;
    if (!player_) {
        player_ = std::make_unique<QMediaPlayer>();
        // The player is the output's parent and deletes it; the raw pointer owns nothing.
        output_ = new QAudioOutput(player_.get());
        player_->setAudioOutput(output_);
    }
    if (video) {
        screen_ = new QVideoWidget;
        screen_->setAttribute(Qt::WA_DeleteOnClose);
        screen_->setWindowTitle(ToQ(file.filename().string()));
        screen_->resize(640, 360);
        player_->setVideoOutput(screen_.data());
        screen_->show();
    }
    file_ = file;
    player_->setSource(QUrl::fromLocalFile(ToQ(file.string())));
    player_->play();
    return true;
}

void TAttachPlayer::Stop()
{
    if (player_)
        player_->stop();
}

void TAttachPlayer::Close()
{
    if (player_) {
        player_->stop();
        player_->setVideoOutput(nullptr);
        player_->setSource(QUrl());
    }
    // The window deletes itself on closing, also when the user closes it, and the QPointer is null
    // from then on.
    if (screen_)
        screen_->close();
    file_.clear();
}

} // namespace quillet
