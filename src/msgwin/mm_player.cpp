/*
 * Carries out MCI-style media commands with a QMediaPlayer. Open checks the file, creates the Qt
 * player on first need and marks the device open; commands that need an open device ask
 * RequireOpen first, and results pass through Finish, which keeps them in lastError_ and may tell
 * the user. A play can ask for one notification, which the Qt signals, Stop, Close or a later play
 * deliver through Notify. A waiting play runs a local event loop, in which a yield procedure can
 * end the wait. Two functions play sounds without a window, each on a player of its own.
 */
#include "msgwin/mm_player.h"

#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"

#include <QApplication>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

#include <algorithm>
#include <array>

namespace quillet {
namespace {

/// How often a waiting play asks its yield procedure.
constexpr int kYieldMilliseconds = 50;
// Full volume of one channel, which fills 16 bits so that two channels fit into one 32-bit value.
constexpr uint32_t kMaxChannelVolume = 0xFFFF;
constexpr std::string_view kProductName = "Qt Multimedia";
constexpr std::string_view kResourceSoundFolder = ":/sounds/";

// Shared by all players: each successful Open takes the next number, so a reopened player gets a
// new id.
uint32_t nextDeviceId = 1;

struct TErrorText {
    TMMPlayer::MCIERROR code;
    std::string_view text;
};

// GetErrorString searches this table by code; a code without an entry is shown as "Media error"
// with its number.
constexpr std::array kErrorTexts{
    TErrorText{TMMPlayer::kDeviceOpen, "The device is already open."},
    TErrorText{TMMPlayer::kUnsupportedFunction, "The device cannot carry out this command."},
    TErrorText{TMMPlayer::kFileNotFound, "The file cannot be found or read."},
    TErrorText{TMMPlayer::kDeviceNotReady, "No file is open."},
    TErrorText{TMMPlayer::kInvalidFile, "The file cannot be played."},
    TErrorText{TMMPlayer::kFileNameRequired, "A file name is required."},
};

// A folder fails this test as well as a missing or unreadable file.
bool IsReadableFile(const Path& file)
{
    const QFileInfo info(ToQ(file.native()));
    return info.isFile() && info.isReadable();
}

/// A player without a window that lives until the application ends, made on first use.
TMMPlayer& ApplicationPlayer(std::unique_ptr<TMMPlayer>& slot)
{
    // The cleanup handler below keeps a reference to the slot, so the slot must be a static
    // variable, as it is in both callers.
    if (!slot) {
        slot = std::make_unique<TMMPlayer>(nullptr, std::string_view(), false);
        // The media machinery goes before the application does.
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(new QObject(application), &QObject::destroyed, [&slot] { slot.reset(); });
    }
    return *slot;
}

// Scales a percentage to 16 bits and rounds down: 50 gives 50 * 65535 / 100 = 32767, and 150 is
// first clamped to 100 and gives 65535.
uint32_t ChannelVolume(int percent)
{
    return static_cast<uint32_t>(std::clamp(percent, 0, 100)) * kMaxChannelVolume / 100;
}

} // namespace

TMMPlayer::TMMPlayer(QWidget* notifyWindow, std::string_view deviceType, bool showErrors)
    : notifyWindow_(notifyWindow), showErrors_(showErrors)
{
    // An Open without a file ends with kUnsupportedFunction, so naming a type here leaves the
    // player closed with that code in lastError_. An empty type skips the attempt.
    if (!deviceType.empty() && Open({}, deviceType) != kNoError && open_)
        Close();
}

TMMPlayer::TMMPlayer(QWidget* notifyWindow, const Path& element, std::string_view deviceType, uint32_t playFlags,
                     bool showErrors)
    : notifyWindow_(notifyWindow), showErrors_(showErrors)
{
    Open(element, deviceType);
    Play(playFlags);
}

// Messages are switched off first so that closing cannot bring up a message box during
// destruction. A pending notification is still delivered, as aborted, by Close.
TMMPlayer::~TMMPlayer()
{
    if (open_) {
        showErrors_ = false;
        Close();
    }
}

std::string TMMPlayer::GetErrorString(MCIERROR error)
{
    const auto found = std::ranges::find(kErrorTexts, error, &TErrorText::code);
    return found == kErrorTexts.end() ? Format("Media error %u.", error) : std::string(found->text);
}

// Records the result in lastError_ even when messages are off, and hands it back so that commands
// can end with one return. The caption is used only for the message box.
TMMPlayer::MCIERROR TMMPlayer::Finish(MCIERROR error, std::string_view caption)
{
    lastError_ = error;
    if (error == kNoError || !showErrors_)
        return error;
    // A device that is open already is closed, to be opened afresh; that is no news for the user.
    if (error == kDeviceOpen) {
        // Close ends in Finish with kNoError and so overwrites lastError_; the code is put back
        // afterwards. The caller still gets kDeviceOpen and must call Open again. With messages
        // off this point is not reached and the device stays open.
        Close();
        lastError_ = error;
        return error;
    }
    QApplication::beep();
    ShowMessage(GetErrorString(error), caption, PromptIcon::Warning);
    return error;
}

// Success resets lastError_ to kNoError, and failure leaves kDeviceNotReady there, which is why
// callers can return lastError_ after a failed check.
TMMPlayer::MCIERROR TMMPlayer::RequireOpen(std::string_view caption)
{
    return Finish(open_ ? kNoError : kDeviceNotReady, caption);
}

// The player is made once and kept through Close and later opens, so its signals are connected a
// single time. The audio output is a child of the player and is deleted with it.
void TMMPlayer::MakePlayer()
{
    if (player_)
        return;
    player_ = std::make_unique<QMediaPlayer>();
    output_ = new QAudioOutput(player_.get());
    player_->setAudioOutput(output_);
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                         // Reaching the end completes the pending notification. Invalid media is
                         // only recorded here; the failure notice comes from the errorOccurred
                         // handler.
                         if (status == QMediaPlayer::EndOfMedia)
                             Notify(kNotifySuccessful);
                         else if (status == QMediaPlayer::InvalidMedia)
                             lastError_ = kInvalidFile;
                     });
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(), [this] {
        lastError_ = kInvalidFile;
        Notify(kNotifyFailure);
    });
    QObject::connect(player_.get(), &QMediaPlayer::positionChanged, player_.get(), [this](qint64 position) {
        // A negative stopAt_ means no limit. The limit is cleared before pausing so that later
        // position reports cannot trigger it again. Positions arrive in steps, so with a limit of
        // 5000 ms and a report of 5080 ms the pause comes at the latter.
        if (stopAt_ >= 0 && position >= stopAt_) {
            stopAt_ = -1;
            player_->pause();
            Notify(kNotifySuccessful);
        }
    });
}

void TMMPlayer::Notify(int result)
{
    // The flag is cleared before the callback runs, so each request is answered at most once, and
    // a callback that starts a new notifying play does not lose the new request.
    if (!std::exchange(notifyPending_, false))
        return;
    if (notify_)
        notify_(result);
}

// The type is ignored. The checks come before any change, so a failed Open on a closed device
// leaves it closed.
TMMPlayer::MCIERROR TMMPlayer::Open(const Path& element, std::string_view /*type*/)
{
    constexpr std::string_view caption = "MCI Open Error";
    if (open_)
        return Finish(kDeviceOpen, caption);
    // Only files are played here; a device by its type alone has no counterpart.
    if (element.empty())
        return Finish(kUnsupportedFunction, caption);
    if (!IsReadableFile(element))
        return Finish(kFileNotFound, caption);
    MakePlayer();
    // Qt loads the source asynchronously, so Open can succeed for a file that proves unplayable;
    // that shows up later through the signals.
    player_->setSource(QUrl::fromLocalFile(ToQ(element.native())));
    element_ = element;
    deviceId_ = nextDeviceId++;
    open_ = true;
    return Finish(kNoError, caption);
}

// Without a parent this is a plain Open and no video widget is made. The widget is a child of the
// parent, but Close deletes it earlier.
TMMPlayer::MCIERROR TMMPlayer::OpenInWindow(const Path& element, std::string_view type, QWidget* parent)
{
    const MCIERROR error = Open(element, type);
    if (error != kNoError || !parent)
        return error;
    screen_ = new QVideoWidget(parent);
    player_->setVideoOutput(screen_.data());
    screen_->show();
    return error;
}

TMMPlayer::MCIERROR TMMPlayer::Close()
{
    constexpr std::string_view caption = "MCI Close Error";
    if (!open_)
        return Finish(kDeviceNotReady, caption);
    player_->stop();
    // The player must let go of the video widget before the widget is deleted.
    player_->setVideoOutput(nullptr);
    delete screen_.data();
    player_->setSource(QUrl());
    // The callback runs while open_ is still set, so it sees a device that counts as open although
    // its source is already cleared.
    Notify(kNotifyAborted);
    element_.clear();
    open_ = false;
    stopAt_ = -1;
    return Finish(kNoError, caption);
}

// Ends the play but keeps the file open, so a later Play starts from the beginning without another
// Open.
TMMPlayer::MCIERROR TMMPlayer::Stop()
{
    constexpr std::string_view caption = "MCI Stop Error";
    if (RequireOpen(caption) != kNoError)
        return lastError_;
    player_->stop();
    Notify(kNotifyAborted);
    return Finish(kNoError, caption);
}

TMMPlayer::MCIERROR TMMPlayer::Play(uint32_t flags)
{
    return PlayRange(-1, -1, flags);
}

// An already open player fails with kDeviceOpen, so callers that reuse one close it first.
TMMPlayer::MCIERROR TMMPlayer::PlayFile(const Path& file, uint32_t flags)
{
    if (Open(file) != kNoError)
        return lastError_;
    return Play(flags);
}

// A negative start means the current position and a negative end means no limit, which is how Play
// uses it. Both are in milliseconds.
TMMPlayer::MCIERROR TMMPlayer::PlayRange(int64_t from, int64_t to, uint32_t flags)
{
    constexpr std::string_view caption = "MCI Play Error";
    if (RequireOpen(caption) != kNoError)
        return lastError_;
    // A play that starts while another waits for its end takes its place.
    Notify(kNotifySuperseded);
    // Set only after the earlier play has had its notice, since Notify clears this flag.
    notifyPending_ = (flags & kNotify) != 0;
    if (from >= 0)
        player_->setPosition(from);
    stopAt_ = to;
    player_->play();
    if (flags & kWait)
        WaitForEnd();
    // RequireOpen reset lastError_ above, so kInvalidFile here was reported since then, for
    // example while waiting.
    return Finish(lastError_ == kInvalidFile ? kInvalidFile : kNoError, caption);
}

// Returns when playing has ended or the yield procedure asks for it. Both are checked on a 50 ms
// timer, so the return can lag a little behind the end.
void TMMPlayer::WaitForEnd()
{
    QEventLoop loop;
    QTimer yield;
    // A paused player counts as ended too, which is what finishes the wait when a range reaches
    // its limit.
    const auto ended = [this] {
        return !player_ || player_->playbackState() != QMediaPlayer::PlayingState ||
               player_->mediaStatus() == QMediaPlayer::EndOfMedia ||
               player_->mediaStatus() == QMediaPlayer::InvalidMedia;
    };
    QObject::connect(&yield, &QTimer::timeout, &loop, [&] {
        // A nonzero answer ends only the wait; the sound plays on.
        if (ended() || (yieldInstalled_ && YieldProc(deviceId_, this) != 0))
            loop.quit();
    });
    yield.start(kYieldMilliseconds);
    // Without pumping, Qt holds back mouse and keyboard events and delivers them later, while
    // timers and media signals still run.
    loop.exec(yieldPumps_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

// Recording is refused in any case; the code only tells whether a device was open.
TMMPlayer::MCIERROR TMMPlayer::Record(uint32_t /*flags*/)
{
    return Finish(open_ ? kUnsupportedFunction : kDeviceNotReady, "MCI Record Error");
}

TMMPlayer::MCIERROR TMMPlayer::RecordRange(int64_t /*from*/, int64_t /*to*/, uint32_t flags)
{
    return Record(flags);
}

TMMPlayer::MCIERROR TMMPlayer::Save(const Path& file, uint32_t /*flags*/)
{
    constexpr std::string_view caption = "MCI Save Error";
    // Tested before the open state: Close clears element_, so a closed player without a file name
    // reports the missing name rather than kDeviceNotReady.
    if (file.empty() && element_.empty())
        return Finish(kFileNameRequired, caption);
    if (RequireOpen(caption) != kNoError)
        return lastError_;
    // Nothing is ever recorded or changed here, so there is nothing to write.
    return Finish(kUnsupportedFunction, caption);
}

// Swaps the file in an already open device, which keeps its device id and video output. An empty
// name is reported as kDeviceNotReady, like a closed device.
TMMPlayer::MCIERROR TMMPlayer::Load(const Path& file, uint32_t /*flags*/)
{
    constexpr std::string_view caption = "MCI Load Error";
    if (!open_ || file.empty())
        return Finish(kDeviceNotReady, caption);
    if (!IsReadableFile(file))
        return Finish(kFileNotFound, caption);
    player_->stop();
    player_->setSource(QUrl::fromLocalFile(ToQ(file.native())));
    element_ = file;
    return Finish(kNoError, caption);
}

TMMPlayer::MCIERROR TMMPlayer::Cue(uint32_t /*flags*/)
{
    // The file is made ready to play when it is opened.
    return RequireOpen("MCI Cue Error");
}

TMMPlayer::MCIERROR TMMPlayer::Delete(int64_t /*from*/, int64_t /*to*/)
{
    return Finish(open_ ? kUnsupportedFunction : kDeviceNotReady, "MCI Delete Error");
}

// A position of 0 or more wins over the flags. With a negative position and neither flag, nothing
// moves and the call still succeeds.
TMMPlayer::MCIERROR TMMPlayer::Seek(int64_t position, uint32_t flags)
{
    constexpr std::string_view caption = "MCI Seek Error";
    if (RequireOpen(caption) != kNoError)
        return lastError_;
    if (position >= 0)
        player_->setPosition(position);
    else if (flags & kSeekToStart)
        player_->setPosition(0);
    else if (flags & kSeekToEnd)
        player_->setPosition(player_->duration());
    return Finish(kNoError, caption);
}

// The pending notification is kept, so it can still arrive after Resume, but a waiting play stops
// waiting.
TMMPlayer::MCIERROR TMMPlayer::Pause(uint32_t /*flags*/)
{
    constexpr std::string_view caption = "MCI Pause Error";
    if (RequireOpen(caption) != kNoError)
        return lastError_;
    player_->pause();
    return Finish(kNoError, caption);
}

TMMPlayer::MCIERROR TMMPlayer::Resume()
{
    constexpr std::string_view caption = "MCI Resume Error";
    if (RequireOpen(caption) != kNoError)
        return lastError_;
    // A stopped device is not started by this, and the call still returns kNoError.
    if (player_->playbackState() == QMediaPlayer::PausedState)
        player_->play();
    return Finish(kNoError, caption);
}

// Values and error codes share the return value, so a caller must look at lastError_ to tell them
// apart: it is kNoError after a valid answer.
uint32_t TMMPlayer::Status(uint32_t item)
{
    constexpr std::string_view caption = "MCI Status Error";
    if (RequireOpen(caption) != kNoError)
        return lastError_;
    lastError_ = kNoError;
    switch (item) {
    case kStatusLength: return static_cast<uint32_t>(player_->duration());
    case kStatusPosition: return static_cast<uint32_t>(player_->position());
    case kStatusNumberOfTracks:
    case kStatusCurrentTrack: return 1;
    case kStatusMode:
        switch (player_->playbackState()) {
        case QMediaPlayer::PlayingState: return kModePlay;
        case QMediaPlayer::PausedState: return kModePause;
        case QMediaPlayer::StoppedState:
            // The player also counts as stopped while it is loading, which is reported as not
            // ready.
            return player_->mediaStatus() == QMediaPlayer::LoadingMedia ? kModeNotReady : kModeStop;
        }
        return kModeStop;
    case kStatusMediaPresent:
    // Only media known to be invalid gives 0, so this can be 1 while the mode is still
    // kModeNotReady.
    case kStatusReady: return player_->mediaStatus() != QMediaPlayer::InvalidMedia ? 1 : 0;
    case kStatusTimeFormat: return kFormatMilliseconds;
    default: return Finish(kUnsupportedFunction, caption);
    }
}

// Shares its return value with error codes, as Status does. The video answers depend on the open
// file, the others are fixed.
uint32_t TMMPlayer::GetDevCaps(uint32_t item)
{
    constexpr std::string_view caption = "MCI Error";
    if (RequireOpen(caption) != kNoError)
        return lastError_;
    lastError_ = kNoError;
    switch (item) {
    case kHasAudio:
    case kUsesFiles:
    case kCompoundDevice:
    case kCanPlay: return 1;
    case kCanRecord:
    case kCanEject:
    case kCanSave: return 0;
    case kHasVideo: return player_->hasVideo() ? 1 : 0;
    case kDeviceType: return player_->hasVideo() ? kDeviceTypeDigitalVideo : kDeviceTypeWaveAudio;
    default: return Finish(kUnsupportedFunction, caption);
    }
}

// Needs no open device, unlike Info.
TMMPlayer::MCIERROR TMMPlayer::SysInfo(std::string& text)
{
    text = kProductName;
    return Finish(kNoError, "MCI Error");
}

TMMPlayer::MCIERROR TMMPlayer::Info(uint32_t flags, std::string& text)
{
    constexpr std::string_view caption = "MCI Error";
    if (RequireOpen(caption) != kNoError)
        return lastError_;
    // The file name wins if both flags are set; with neither, text is left unchanged.
    if (flags & kInfoFile)
        text = element_.native();
    else if (flags & kInfoProduct)
        text = kProductName;
    else
        return Finish(kUnsupportedFunction, caption);
    return Finish(kNoError, caption);
}

TMMPlayer::MCIERROR TMMPlayer::Set(uint32_t flags, uint32_t value)
{
    constexpr std::string_view caption = "MCI Error";
    if (RequireOpen(caption) != kNoError)
        return lastError_;
    // Times are milliseconds, and only milliseconds.
    const bool keepsFormat = flags == kSetTimeFormat && value == kFormatMilliseconds;
    // The flags must match exactly, so the time format combined with another flag is refused.
    // Nothing is stored, as the format cannot change.
    return Finish(keepsFormat ? kNoError : kUnsupportedFunction, caption);
}

TMMPlayer::MCIERROR TMMPlayer::Cut(uint32_t /*flags*/)
{
    return Finish(kUnsupportedFunction, "MCI Clipboard Cut Error");
}

TMMPlayer::MCIERROR TMMPlayer::Copy(uint32_t /*flags*/)
{
    return Finish(kUnsupportedFunction, "MCI Clipboard Copy Error");
}

TMMPlayer::MCIERROR TMMPlayer::Paste(uint32_t /*flags*/)
{
    return Finish(kUnsupportedFunction, "MCI Clipboard Paste Error");
}

// Needs an open device, since output_ exists only after MakePlayer. It leaves waveVolume_ alone,
// so GetWaveVolume does not reflect it.
TMMPlayer::MCIERROR TMMPlayer::SetVolume(int percent)
{
    if (RequireOpen("MultiMedia Error") != kNoError)
        return lastError_;
    output_->setVolume(static_cast<float>(std::clamp(percent, 0, 100)) / 100.0F);
    return Finish(kNoError, "MultiMedia Error");
}

TMMPlayer::MCIERROR TMMPlayer::SetWaveVolume(int right, int left)
{
    // The left channel goes into the low 16 bits and the right into the high ones, although right
    // is the first parameter. Right 100 and left 50 give 0xFFFF7FFF, and the output plays at 1.0.
    // This works without an open device; before the first player exists only the value is kept.
    waveVolume_ = ChannelVolume(left) | (ChannelVolume(right) << 16);
    // The sound has one volume for both channels: the louder one.
    if (output_)
        output_->setVolume(static_cast<float>(std::clamp(std::max(left, right), 0, 100)) / 100.0F);
    return Finish(kNoError, "MCI Error");
}

uint32_t TMMPlayer::GetWaveVolume()
{
    lastError_ = kNoError;
    return waveVolume_;
}

bool TMMPlayer::PlayResourceSound(std::string_view name)
{
    const Path file = Concat(kResourceSoundFolder, name, ".wav");
    if (!IsReadableFile(file))
        return false;
    // One player serves all resource sounds, so a new one cuts off the last but not a new mail
    // sound.
    static std::unique_ptr<TMMPlayer> slot;
    TMMPlayer& player = ApplicationPlayer(slot);
    if (player.IsOpen())
        player.Close();
    return player.PlayFile(file) == kNoError;
}

void TMMPlayer::InstallYieldProc(bool on, uint32_t value, bool pump)
{
    yieldInstalled_ = on;
    yieldValue_ = on ? value : 0;
    // Switching off restores pumping, so later waits handle user input again.
    yieldPumps_ = !on || pump;
}

// Pending events are handled before the hook is asked, so the hook can react to input that has
// just arrived. A null player answers 0, which lets a wait go on.
int TMMPlayer::YieldProc(uint32_t deviceId, TMMPlayer* player)
{
    if (!player)
        return 0;
    if (player->yieldPumps_)
        QCoreApplication::processEvents();
    return player->YieldHook(deviceId, player->yieldValue_) ? 1 : 0;
}

bool PlayNewMailSoundFile(const Path& file)
{
    // Separate from the slot of the resource sounds. This player shows no errors, so an unreadable
    // file just gives false.
    static std::unique_ptr<TMMPlayer> slot;
    TMMPlayer& player = ApplicationPlayer(slot);
    if (player.IsOpen())
        player.Close();
    return player.PlayFile(file) == TMMPlayer::kNoError;
}

} // namespace quillet
