#pragma once

#include "richtext/ui/tx_object_windows.h"
#include "services/ui/command_table.h"
#include "store/quil_message.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace quillet {

class Data4Mess;
class TEditBox;
class TStaticBox;
class TTX;
class TTXButtonBar;
class TMessTemplate;

/// The window in which the user writes mail: a new message, a stored outgoing one opened again, a reply, a reply
/// to all or a forward. It owns the message being edited and lives as the client of its frame `skeinChild`.
class TEMailEditDlg : public QWidget, public TCommandTarget, public TQLObjectMixIn {
    Q_OBJECT

public:
    /// SetupMessage's status flag that makes a forward of the parent.
    static constexpr int32_t kForwardFlag = 8;
    /// FLAGS bit of a message held back from sending.
    static constexpr int32_t kHeldFlag = 4;

    explicit TEMailEditDlg(QWidget* parent = nullptr);
    ~TEMailEditDlg() override;

    /// Decides which message is edited and fills its headers: (-1, -1, 0, false) a new message, (-1, record, 0,
    /// false) a stored one, (parent, -1, 0, false or true) a reply or a reply to all, (parent, -1, 8, false) a
    /// forward. Called once, before the window first shows.
    void SetupMessage(int32_t parentRecord, int32_t record, int32_t statusFlags, bool toAll);
    /// Fills the controls from the message; the frame calls it when it first shows.
    void SetupWindow();
    /// Leaves the list of open editors.
    void CleanupWindow();

    /// Inserts quoted text at the caret, as rich text when both it and the message are rich.
    void InsertQuotedText(const std::string& text, bool rich);

    void ApplyPropertiesToWindow();
    void ReadFormatOptions();
    void FillSignatureCombo();

    /// Copies the window into a message: the editor's own when saving, a scratch one when printing.
    bool BuildMessage(TQuilMessage& target);
    /// Stores the message, held or queued; true when it was stored.
    bool SaveMessage(bool hold);
    bool CanClose();

    void CmQueue();
    void CmSave();
    void CmCancel();
    void CmSaveAs();
    void CmInsertFile();
    void CmWebLink();
    void CmPicture();
    /// The formats of Save As and Insert File, by the position of their filter.
    enum class TFileFormat { Html = 1, Text = 2, Enriched = 3, Rtf = 4, Any = 5 };
    bool SaveBodyAs(const Path& file, TFileFormat format);
    bool InsertBodyFile(const Path& file, TFileFormat format);
    /// Puts the template's body at the caret, and its subject where none is typed yet.
    void InsertTemplate(const TMessTemplate& chosen);
    void InsertLink(const std::string& address, const std::string& text);
    void RemoveLink(int field);
    /// Puts the picture of a file at the caret; a file that cannot be shown is reported and inserts nothing.
    bool InsertPictureFile(const Path& file);

    TTX* GetTextControl() const override { return body_; }
    const TCommandEntry* FindCommand(Command id) const override;
    TQuilMessage& Message() { return message_; }
    const QString& GetCaption() const { return caption_; }
    int32_t GetRecordNumber() const { return recordNumber_; }
    int32_t GetParentRecordNumber() const { return parentRecord_; }
    bool IsModified() const { return modified_; }
    bool GetSendRich() const { return sendRich_; }
    /// Whether the editor composes rich text; set before the window first shows, which clears the rich formats of a
    /// plain text message.
    void SetSendRich(bool rich) { sendRich_ = rich; }
    /// Makes the message plain text whatever formats the settings choose; called before the window first shows.
    void SetPlainText()
    {
        TMessProperties& properties = message_.Properties();
        properties.sendAsHtml = properties.sendAsEnriched = properties.sendAsRtf = properties.sendAsTx = false;
        sendRich_ = false;
    }

Q_SIGNALS:
    /// The editor is done, queued (true) or cancelled (false): the frame closes.
    void Finished(bool queued);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    void AddCommands();
    void SetupReply(Data4Mess& table, bool toAll);
    void SetupForward(Data4Mess& table);
    void ApplyDefaultProperties();
    void OpenEncrypted();
    void FillFromList();
    void LoadBody();
    /// Takes back a signature that a failed save appended, and the marks that named it.
    void UndoSignature(int64_t start, const std::string& sigRec, const std::string& sigStart);
    /// Whether the row still holds this message, unsent, so that it may be written over.
    bool RowStillOurs(Data4Mess& table) const;
    bool StoreMessage(bool hold);
    void ShowRecipients();
    void RepaintSubject();
    void PickRecipients(int field);
    void CmExpandAddresses();
    void CmParentMessage();
    void CmRot13();
    void CmAttachments();
    void CmProperties();
    void CmSpellCheck();
    void CmInsertTemplate();
    void CmPrint();
    void UpdateTextFont();
    void EditLink(int field);
    void ShowLinkAddress(int field);
    int32_t ChosenAccountId() const;
    Data4Mess* Table() const;

    int32_t recordNumber_ = -1;
    int32_t parentRecord_ = -1;
    int32_t statusFlags_ = 0;
    TQuilMessage message_;
    QString caption_;
    bool sendRich_ = true;
    bool modified_ = false;
    bool setUp_ = false;
    /// The body was left enciphered because the key was not given.
    bool undeciphered_ = false;
    /// The row as it was read or last written, to tell whether someone else changed it meanwhile.
    std::string rowId_;

    QPushButton* toButton_ = nullptr;
    TEditBox* to_ = nullptr;
    TStaticBox* toEntries_ = nullptr;
    TEditBox* subject_ = nullptr;
    QPushButton* ccButton_ = nullptr;
    TStaticBox* ccEntries_ = nullptr;
    QPushButton* bccButton_ = nullptr;
    TStaticBox* bccEntries_ = nullptr;
    QComboBox* signature_ = nullptr;
    QComboBox* from_ = nullptr;
    QLabel* fromLabel_ = nullptr;
    QCheckBox* attachVCard_ = nullptr;
    QCheckBox* html_ = nullptr;
    QCheckBox* etf_ = nullptr;
    QCheckBox* rtf_ = nullptr;
    QCheckBox* tx_ = nullptr;
    QGroupBox* receipt_ = nullptr;
    QCheckBox* delivery_ = nullptr;
    QCheckBox* read_ = nullptr;
    QComboBox* priority_ = nullptr;
    TTX* body_ = nullptr;
    TTXButtonBar* buttonBar_ = nullptr;
    QHBoxLayout* barRow_ = nullptr;
};

/// Letters turned by 13 places; every other byte stays.
std::string Rot13Text(std::string_view text);

} // namespace quillet
