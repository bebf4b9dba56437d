#pragma once

#include "platform/file.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;
class QWidget;

namespace quillet {

/// Plays one sound or video file, in the manner of a media control device: each command answers 0 or an error
/// code, which it also keeps as the last error, and with error boxes on a failure is shown over the notify window.
/// The media machinery is made when a file is first opened, since it cannot be made without its plug-ins. What
/// has no counterpart here (recording, editing, the clipboard, devices without a file) answers
/// `kUnsupportedFunction`.
class TMMPlayer {
public:
    using MCIERROR = uint32_t;

    // The error codes.
    static constexpr MCIERROR kNoError = 0;
    static constexpr MCIERROR kDeviceOpen = 265;
    static constexpr MCIERROR kUnsupportedFunction = 274;
    static constexpr MCIERROR kFileNotFound = 275;
    static constexpr MCIERROR kDeviceNotReady = 276;
    static constexpr MCIERROR kInvalidFile = 296;
    static constexpr MCIERROR kFileNameRequired = 304;

    // Command flags.
    static constexpr uint32_t kNotify = 0x1;
    static constexpr uint32_t kWait = 0x2;
    static constexpr uint32_t kSeekToStart = 0x100;
    static constexpr uint32_t kSeekToEnd = 0x200;
    static constexpr uint32_t kInfoProduct = 0x100;
    static constexpr uint32_t kInfoFile = 0x200;
    static constexpr uint32_t kSetTimeFormat = 0x400;
    static constexpr uint32_t kFormatMilliseconds = 0;

    // Status items and their modes.
    enum StatusItem : uint32_t {
        kStatusLength = 1,
        kStatusPosition = 2,
        kStatusNumberOfTracks = 3,
        kStatusMode = 4,
        kStatusMediaPresent = 5,
        kStatusTimeFormat = 6,
        kStatusReady = 7,
        kStatusCurrentTrack = 8,
    };
    enum Mode : uint32_t { kModeNotReady = 524, kModeStop = 525, kModePlay = 526, kModePause = 529 };

    // Device capabilities, and the device types that the capability query answers.
    enum Capability : uint32_t {
        kCanRecord = 1,
        kHasAudio = 2,
        kHasVideo = 3,
        kDeviceType = 4,
        kUsesFiles = 5,
        kCompoundDevice = 6,
        kCanEject = 7,
        kCanPlay = 8,
        kCanSave = 9,
    };
    static constexpr uint32_t kDeviceTypeDigitalVideo = 0x208;
    static constexpr uint32_t kDeviceTypeWaveAudio = 0x20A;

    // What the notify handler hears when a play that asked for it ends.
    enum NotifyResult : int { kNotifySuccessful = 1, kNotifySuperseded = 2, kNotifyAborted = 4, kNotifyFailure = 8 };
    using TNotifyHandler = std::function<void(int result)>;

    /// With a device type, opens it at once (which no device here allows without a file).
    explicit TMMPlayer(QWidget* notifyWindow, std::string_view deviceType = {}, bool showErrors = true);
    /// Opens the file and plays it with the flags.
    TMMPlayer(QWidget* notifyWindow, const Path& element, std::string_view deviceType, uint32_t playFlags,
              bool showErrors);
    TMMPlayer(const TMMPlayer&) = delete;
    TMMPlayer& operator=(const TMMPlayer&) = delete;
    virtual ~TMMPlayer();

    MCIERROR GetLastError() const { return lastError_; }
    bool IsOpen() const { return open_; }
    uint32_t GetDeviceId() const { return deviceId_; }
    void SetShowErrors(bool show) { showErrors_ = show; }
    /// Hears the end of each play that was asked to notify.
    void SetNotifyHandler(TNotifyHandler handler) { notify_ = std::move(handler); }

    MCIERROR Open(const Path& element, std::string_view type = {});
    /// Opens a video file with its picture in a child window of the parent.
    MCIERROR OpenInWindow(const Path& element, std::string_view type, QWidget* parent);
    MCIERROR Close();
    MCIERROR Stop();
    MCIERROR Play(uint32_t flags = 0);
    MCIERROR PlayFile(const Path& file, uint32_t flags = 0);
    /// Positions in milliseconds; a negative end plays to the end.
    MCIERROR PlayRange(int64_t from, int64_t to, uint32_t flags = 0);
    MCIERROR Record(uint32_t flags = 0);
    MCIERROR RecordRange(int64_t from, int64_t to, uint32_t flags = 0);
    /// Without a name, the file that is open.
    MCIERROR Save(const Path& file = {}, uint32_t flags = 0);
    MCIERROR Load(const Path& file, uint32_t flags = 0);
    MCIERROR Cue(uint32_t flags = 0);
    MCIERROR Delete(int64_t from, int64_t to = -1);
    /// A negative position seeks as the flags say.
    MCIERROR Seek(int64_t position, uint32_t flags = 0);
    MCIERROR Pause(uint32_t flags = 0);
    MCIERROR Resume();
    /// The item's value, or the error.
    uint32_t Status(uint32_t item);
    uint32_t GetDevCaps(uint32_t item);
    MCIERROR SysInfo(std::string& text);
    MCIERROR Info(uint32_t flags, std::string& text);
    MCIERROR Set(uint32_t flags, uint32_t value);
    MCIERROR Cut(uint32_t flags = 0);
    MCIERROR Copy(uint32_t flags = 0);
    MCIERROR Paste(uint32_t flags = 0);

    /// The volume of the open sound, in percent.
    MCIERROR SetVolume(int percent);
    /// The wave volume as two channels in percent; kept as left in the low word, right in the high word.
    MCIERROR SetWaveVolume(int right, int left);
    uint32_t GetWaveVolume();

    /// Plays a sound that the program carries with it, named without its folder; false when it has none by that
    /// name or cannot play it.
    static bool PlayResourceSound(std::string_view name);

    /// While a play waits for its end, the yield procedure runs; it lets other events through when asked to, and
    /// its hook ends the wait by answering true.
    void InstallYieldProc(bool on, uint32_t value = 0, bool pump = true);
    static int YieldProc(uint32_t deviceId, TMMPlayer* player);
    /// The text that goes with an error code.
    static std::string GetErrorString(MCIERROR error);

protected:
    /// Asked while a play waits; true stops waiting. The player itself never stops.
    virtual bool YieldHook(uint32_t /*deviceId*/, uint32_t /*value*/) { return false; }

private:
    MCIERROR Finish(MCIERROR error, std::string_view caption);
    MCIERROR RequireOpen(std::string_view caption);
    void MakePlayer();
    void WaitForEnd();
    void Notify(int result);

    QPointer<QWidget> notifyWindow_;
    std::unique_ptr<QMediaPlayer> player_;
    QAudioOutput* output_ = nullptr;
    QPointer<QVideoWidget> screen_;
    Path element_;
    MCIERROR lastError_ = kNoError;
    uint32_t deviceId_ = 0;
    bool open_ = false;
    bool showErrors_ = true;
    bool notifyPending_ = false;
    int64_t stopAt_ = -1;
    uint32_t waveVolume_ = 0xFFFFFFFF;
    TNotifyHandler notify_;
    bool yieldInstalled_ = false;
    bool yieldPumps_ = true;
    uint32_t yieldValue_ = 0;
};

/// Plays the new-mail sound file without waiting for it; false when it cannot be opened.
bool PlayNewMailSoundFile(const Path& file);

} // namespace quillet
