#pragma once

#include "fhtool/data4.h"
#include "fhtool/datadic.h"
#include "platform/file.h"
#include "platform/locations.h"
#include "services/config.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillet {

/// What windows broadcast to each other when the user changes how text and lists look.
class TSkeinSignals : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void TextFontChanged();
    void ListFontChanged();
    void TextWrapChanged();
    void HighlightChanged();
    /// Tool tips on controls are switched on or off.
    void BalloonHelpSwitched(bool on);
};

/// The address table ADDR and the group table GRPITEM.
class TAddressBase {
public:
    Data4& GetAddressTable() { return addresses_; }
    Data4& GetGroupTable() { return groups_; }

protected:
    Data4 addresses_;
    Data4 groups_;
};

/// The one global application data object: the settings, the data dictionary, the address tables, the message
/// table and the cabinets. Every part of the program reaches them through `Skein()`.
class TSkein : public TQuilletConfig, public DataDictionary, public TAddressBase {
public:
    TSkein();
    TSkein(const TSkein&) = delete;
    TSkein& operator=(const TSkein&) = delete;
    ~TSkein() override;

    /// The first data object that is still alive, whose tables the rules and sessions act on; null while there is
    /// none. In the program it is `Skein()`.
    static TSkein* Instance();

    /// Loads the settings of the data directory, laying the shipped files there when they are missing, makes it the
    /// working directory and registers the MIME types of file extensions, built in and from "apptype.txt". A
    /// directory without settings asks for the welcome message. Gives true.
    bool InitAppData(const Path& dataDirectory, const Path& moduleFileName = GetAppModuleFileName());
    /// Makes the download directory absolute and hands it to the MIME objects, or tells the user that it cannot be
    /// written to; registers the program for mailto links.
    virtual void CheckDownloadDir();
    virtual QObject* GetMainWindow() const { return TQuilletConfig::GetMainWindow(); }
    /// Closes the settings.
    bool Shutdown();

    /// The folder the program was started from.
    const Path& GetAppDirectory() const { return appDirectory_; }
    Data4Mess& GetMessageTable() { return *messages_; }
    /// Takes over the message table the databases were opened with; the cabinet table goes with it.
    void SetMessageTable(const Data4& table);
    TFilingCabinetTable& GetCabinets() { return cabinets_; }
    TSkeinSignals& Signals() { return signals_; }

    // Settings that several parts of the program share, each with its default.
    int16_t GetUseTaskBar() const { return Int("Config", "UseTaskBar", 1); }
    /// Kilobytes above which only the headers of a message are fetched; 0 fetches everything.
    int16_t GetQueryDLSize() const { return Int("Config", "QueryDLSize", 0); }
    int16_t GetBallonHelpOn() const { return Int("Config", "BallonHelpOn", 1); }
    int16_t GetTextWrapWidth() const { return Int("Config", "TextWrapWidth", 71); }
    /// The marker of quoted text, as stored; blanks around it are trimmed where it is used.
    std::string GetQuoteChar() const { return GetString("Config", "QuoteChar", ">>"); }
    int16_t GetQuoteStyle() const { return Int("Config", "QuoteStyle", 0); }
    /// Whether a body in the rich text control's own format is shown as rich text.
    int16_t GetViewRTF() const { return Int("Config", "ViewRTF", 1); }
    bool SetViewRTF(int16_t value);
    std::string GetDownloadDir() const { return GetString("Config", "DownloadDir", "DL"); }
    std::string SetDownloadDir(std::string_view directory);
    std::string GetDictionary() const { return GetString("Config", "Dictionary", "american"); }
    std::string GetCustomDic() const { return GetString("Config", "CustomDic", "private.dic"); }
    int16_t GetUseDefaultWebBrowser() const { return Int("Config", "UseDefaultWebBrowser", 1); }
    std::string GetWebBrowse() const { return GetString("Config", "WebBrowse", "???"); }
    int16_t GetAutoSend() const { return Int("LastEntry", "AutoSend", 0); }
    bool SetAutoSend(int16_t value);
    bool SetSendOnCheck(int16_t value);
    int16_t GetFCHighAll() const { return Int("Config", "FCHighAll", 1); }
    int16_t GetFCHighInBox() const { return Int("Config", "FCHighInBox", 1); }
    int16_t GetFCHighOutBox() const { return Int("Config", "FCHighOutBox", 1); }
    int16_t GetFCHigh() const { return Int("Config", "FCHigh", 1); }
    int16_t GetFCHighSent() const { return Int("Config", "FCHighSent", 1); }

private:
    static int16_t Int(std::string_view section, std::string_view key, int fallback)
    {
        return static_cast<int16_t>(GetInt(section, key, fallback));
    }

    std::unique_ptr<Data4Mess> messages_ = std::make_unique<Data4Mess>();
    TFilingCabinetTable cabinets_;
    TSkeinSignals signals_;
    Path appDirectory_;
    static TSkein* instance_;
};

/// The global data object.
TSkein& Skein();

/// The files that the program ships and lays into a data directory where they are missing; "DATADIC.INI" also
/// replaces one of a lower version.
void LayShippedFiles(const Path& resourceDirectory, const Path& dataDirectory);

/// Registers the MIME types of file extensions that a text names, one "subtype,extension,description" a line.
void RegisterApplicationTypes(std::string_view text);
/// Writes the desktop entry through which the desktop offers the program for mailto links, without making it the
/// user's default. False when the entry cannot be written.
bool RegisterMailtoHandler(const Path& applicationsDirectory, const Path& program = GetAppModuleFileName());
/// The name of that entry.
constexpr std::string_view kMailtoDesktopEntry = "quillet-mailto.desktop";

} // namespace quillet
