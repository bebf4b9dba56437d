#pragma once

#include "fhtool/datadic.h"
#include "platform/file.h"
#include "platform/locations.h"
#include "services/config.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"

#include <QObject>

#include <cstdint>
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
    Data4& GetAddressTable() { return address_; }
    Data4& GetGroupTable() { return groups_; }

protected:
    Data4 address_;
    Data4 groups_;
};

/// The application's data: its settings, its table definitions and the tables and cabinets that every part of the
/// program reaches through it. The program makes one at start; while it lives it is `TSkein::Instance`.
class TSkein : public TQuilletConfig, public DataDictionary, public TAddressBase {
public:
    TSkein();
    TSkein(const TSkein&) = delete;
    TSkein& operator=(const TSkein&) = delete;
    ~TSkein() override;

    /// Null while there is none.
    static TSkein* Instance();

    /// Loads the settings of the data directory, laying the shipped files there when they are missing, and learns
    /// the types of file extensions. A directory without settings asks for the welcome message.
    bool InitAppData(const Path& moduleFileName, const Path& dataDirectory = GetDefaultDataDirectory());
    /// Makes the download directory absolute and tells the user when nothing can be written there; registers the
    /// program for mail links.
    virtual void CheckDownloadDir();
    virtual QObject* GetMainWindow() const;
    bool Shutdown();

    /// The folder the program was started from.
    const Path& GetAppDirectory() const { return appDirectory_; }
    Data4Mess& GetMessageTable() { return mess_; }
    TFilingCabinetTable& GetCabinets() { return cabinets_; }
    TSkeinSignals& Signals() { return signals_; }

    // The settings that several parts of the program share, each with its default.
    int16_t GetUseTaskBar() const;
    int16_t GetQueryDLSize() const;
    int16_t GetBallonHelpOn() const;
    int16_t GetTextWrapWidth() const;
    std::string GetDownloadDir() const;
    std::string SetDownloadDir(std::string_view directory);
    std::string GetDictionary() const;
    std::string GetCustomDic() const;
    int16_t GetUseDefaultWebBrowser() const;
    std::string GetWebBrowse() const;
    int16_t GetAutoSend() const;
    bool SetAutoSend(int16_t value);
    bool SetSendOnCheck(int16_t value);
    int16_t GetFCHighAll() const;
    int16_t GetFCHighInBox() const;
    int16_t GetFCHighOutBox() const;
    int16_t GetFCHigh() const;
    int16_t GetFCHighSent() const;

private:
    TFilingCabinetTable cabinets_;
    Data4Mess mess_;
    TSkeinSignals signals_;
    Path appDirectory_;
};

/// The files that the program ships and lays into a new data directory.
void LayShippedFiles(const Path& resourceDirectory, const Path& dataDirectory);

/// Adds the types of file extensions that a file of lines "subtype,extension,description" names; a missing file
/// adds nothing.
void LoadApplicationTypes(const Path& file);

/// Offers the program to the desktop as a handler of mailto links, in the applications folder given, without making
/// it the user's default. False when the entry cannot be written.
bool RegisterMailtoHandler(const Path& program, const Path& applicationsDirectory);
/// The name of that entry.
constexpr std::string_view kMailtoDesktopEntry = "quillet-mailto.desktop";

} // namespace quillet
